// A named command: what a menu item, a skin button, a key binding, a
// configuration file or a plug-in runs by name through the main frame's
// dispatcher.
#pragma once

#include <string>

class QvFrameCore;

// A built-in command: a free function named after the command
// (cmd_select_loop for "select_loop") that receives the main frame.
using QvCommandCallback = void (*)(QvFrameCore* frame);

class QvCommand {
 public:
  QvCommand(const std::string& name, const std::string& label, QvCommandCallback callback)
      : m_name(name), m_label(label), m_callback(callback), m_hasCallback(callback ? 1 : 0) {}
  virtual ~QvCommand() = default;

  // The dispatcher calls this only when m_hasCallback is set.
  void Execute(QvFrameCore* frame) {
    if (m_callback) m_callback(frame);
  }
  // Note the order: alt before ctrl. A key code of 0 is no binding, whatever
  // the modifiers say.
  void SetHotkey(int keyCode, int alt, int ctrl, int shift) {
    m_keyCode = keyCode;
    m_alt = alt;
    m_ctrl = ctrl;
    m_shift = shift;
    m_hasHotkey = keyCode != 0 ? 1 : 0;
  }
  void SetMenuId(int id) { m_menuId = id; }
  void SetMenuText(const std::string& text) { m_menuText = text; }
  void SetHotkeyText(const std::string& text) { m_hotkeyText = text; }
  bool HasBinding(int keyCode, int alt, int ctrl, int shift) const {
    return m_hasHotkey && m_keyCode == keyCode && m_alt == alt && m_ctrl == ctrl &&
           m_shift == shift;
  }

  std::string m_name;        // the key of every lookup
  std::string m_label;       // kept with the record; nothing shows it
  std::string m_hotkeyText;  // the binding as the user reads it
  std::string m_menuText;    // the label of the linked menu item
  int m_ctrl = 0;
  int m_alt = 0;
  int m_shift = 0;
  int m_menuId = 0;  // 0 until a menu item is linked
  int m_hasHotkey = 0;
  int m_keyCode = 0;
  QvCommandCallback m_callback = nullptr;
  int m_hasCallback = 0;
};

// One row of the built-in command table.
struct QvCommandRow {
  const char* name;
  const char* label;
  QvCommandCallback callback;  // null until the command is built
};

// The built-in commands in registration order.
extern const QvCommandRow kQvBuiltinCommands[];
extern const int kQvBuiltinCommandCount;
// Whether the built-in command of that name is a toggle: its callback reads
// the check state of its own name into its setting.
bool QvIsToggleCommand(const std::string& name);

// Callbacks built so far.
void cmd_repeat(QvFrameCore* frame);
void cmd_list_commands(QvFrameCore* frame);
void cmd_hotkeys(QvFrameCore* frame);
void cmd_tools_hotkeys(QvFrameCore* frame);
