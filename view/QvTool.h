// The base of every modelling tool. The 3D view keeps a pointer to the
// current tool and calls these operations with window coordinates (origin
// top-left, y down). The virtual operations keep their fixed order: tools
// built against this header override them by name, and the order is part of
// the plug-in protocol.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/QvCursorHandle.h"
#include "view/QvHotkey.h"
#include "view/QvToolOptions.h"

class QvAPI;

class QvTool {
 public:
  virtual ~QvTool() = default;

  virtual void OnOptionChanged(const std::string& name) { (void)name; }
  virtual int OnOptionCommand(const std::string& name) {
    (void)name;
    return 0;
  }
  // Their results become those of HandleKeyDown and HandleKeyUp.
  virtual int OnHotkeyDown(const std::string& name) {
    (void)name;
    return 0;
  }
  virtual int OnHotkeyUp(const std::string& name) {
    (void)name;
    return 0;
  }
  // Reads the hotkeys file. A tool's own Init runs again when its panel is
  // first built: what it makes, it makes once.
  virtual void Init() { LoadHotkeys(); }
  virtual void Cleanup() { m_hotkeys.clear(); }
  virtual void Activate() {}
  virtual void Deactivate() {}
  // Passes 1 to 5, first in each pass, inside a save and restore of every GL
  // attribute group.
  virtual void Render(int pass) { (void)pass; }
  // After every command the main frame runs.
  virtual void OnUpdate() {}
  virtual void OnMouseDClick(int x, int y) {
    (void)x, (void)y;
    LogMouse(": dclick\n");
  }
  virtual void OnLMouseDown(int x, int y) {
    (void)x, (void)y;
    LogMouse(": lmousedown\n");
  }
  virtual void OnLMouseUp(int x, int y) {
    (void)x, (void)y;
    LogMouse(": lmouseup\n");
  }
  virtual void OnMMouseDown(int x, int y) {
    (void)x, (void)y;
    LogMouse(": mmousedown\n");
  }
  virtual void OnMMouseUp(int x, int y) {
    (void)x, (void)y;
    LogMouse(": mmouseup\n");
  }
  virtual void OnRMouseDown(int x, int y) {
    (void)x, (void)y;
    LogMouse(": rmousedown\n");
  }
  virtual void OnRMouseUp(int x, int y) {
    (void)x, (void)y;
    LogMouse(": rmouseup\n");
  }
  // Every motion, camera drags included, and the wheel.
  virtual void OnMouseMove(int x, int y) { (void)x, (void)y; }
  virtual void OnNotify(int code) { (void)code; }
  // Before every command the main frame runs, a button perhaps still held:
  // a drag whose edit is recorded on its release is recorded now and ends,
  // as the release would end it, so that the edit keeps an undo step of its
  // own ahead of whatever the command changes or takes back.
  virtual void EndDrag() {}

  // Called by the main frame before Init: keeps the facade and the name.
  // The tool's cursor comes from its data folder on the window side.
  void Create(QvAPI* api, const char* name) {
    m_api = api;
    m_name = name ? name : "";
  }
  std::string GetName() const { return m_name; }
  QvAPI* GetAPI() const { return m_api; }
  // The tool's data folder: "Data/Tools/<name>/" below the working folder.
  std::string GetToolDir() const { return m_toolsDir + m_name + "/"; }
  // Through the facade's log (QvAPI::Log); nothing without a facade. Defined
  // with the facade.
  void Log(const std::string& text) const;

  // A further cursor from an image of the tool's folder, hot spot given;
  // made once per file and hot spot by the window side, so calling it again
  // (a second Init) makes nothing new. Null (the default cursor) headless.
  QvCursorHandle LoadCursor(const std::string& file, int hotX, int hotY) const {
    return m_loadCursor ? m_loadCursor(file, hotX, hotY) : QvCursorHandle();
  }

  // ---- hotkeys ----
  // Registers a hotkey without a key; tools call it in their constructor.
  void AddHotkey(const char* name, const char* description);
  QvHotkey* FindHotkey(const char* name) const;
  void SetHotkey(const char* name, const char* description, int keyCode, int alt, int ctrl,
                 int shift);
  void SaveHotkeys();
  void LoadHotkeys();
  // The key walk over the hotkeys: the hotkey's OnHotkeyDown/Up result on a
  // match, else the number of hotkeys (0 for a tool without any).
  int HandleKeyDown(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysDown(m_hotkeys, keyCode, ctrl, alt, shift))
      return OnHotkeyDown(h->m_name);
    return static_cast<int>(m_hotkeys.size());
  }
  int HandleKeyUp(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysUp(m_hotkeys, keyCode, ctrl, alt, shift))
      return OnHotkeyUp(h->m_name);
    return static_cast<int>(m_hotkeys.size());
  }
  int IsHotkeyDown(const char* name) const;
  int IsHotkeyRepeat(const char* name) const;
  // The first hotkey with exactly this key and these modifiers, bound or
  // not: 1 and its name, else 0 and "NONE".
  int FindHotkeyName(int keyCode, int alt, int ctrl, int shift, std::string& out) const;

  // ---- options, by control name on the tool's panel ----
  // Without a panel there is nothing to find: getters give false, 0 and
  // opaque black, setters do nothing.
  bool GetBool(const char* option) const;
  // Sets the value and calls OnOptionChanged, also when it was already set.
  void SetBool(const char* option, bool value);
  int GetInt(const char* option) const;
  // Sets the value (clamped by the control) and calls OnOptionChanged; the
  // panel is repainted in any case.
  void SetInt(const char* option, int value);
  QvOptionColour GetColour(const char* option) const;
  void SetColour(const char* option, const QvOptionColour& colour);
  void EnableOption(const char* option, bool enable);
  QvToolOptions* GetOptions() const { return m_options; }
  void SetOptions(QvToolOptions* options) { m_options = options; }

  QvAPI* m_api = nullptr;  // set before Init runs
  std::string m_name;      // class name, also the tool's data folder name
  // The cursor the view shows while this tool is current; null for the
  // window's default. The cursor itself is owned by the tool's GUI side.
  QvCursorHandle m_cursor;
  QvHotkeyArray m_hotkeys;  // registration order decides between equal bindings
  std::function<QvCursorHandle(const std::string&, int, int)> m_loadCursor;
  // The folder holding every tool's data folder.
  std::string m_toolsDir = "Data/Tools/";
  // The panel file once the panel is built; empty before.
  std::string m_panelFile;

 private:
  void LogMouse(const char* what) const {
    Log(m_name);
    Log(what);
  }

  QvToolOptions* m_options = nullptr;  // the panel's controls; owned by the window side
  // The records behind m_hotkeys; they outlive the list's emptying.
  std::vector<std::unique_ptr<QvHotkey>> m_hotkeyRecords;
};
