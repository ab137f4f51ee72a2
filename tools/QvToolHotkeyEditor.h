// The tools' keyboard-shortcut editor without its window: the chosen tool
// and hotkey, the combination in the capture box, and the rules of Assign
// (never a menu command's combination; another hotkey of the same tool only
// after asking), Clear and saving every tool's hotkeys file. The window
// (QvToolHotkeysFrm) shows this state and forwards its controls here.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QvHotkey;
class QvTool;
class QvToolBox;

class QvToolHotkeyEditor {
 public:
  explicit QvToolHotkeyEditor(QvToolBox& toolBox) : m_toolBox(toolBox) {}

  // The tools in palette order, as the combo box lists them.
  std::vector<std::string> ToolNames() const;
  // Chooses the tool by name and lists its hotkey descriptions; the first
  // hotkey becomes the chosen one and its key goes into the box. An unknown
  // name empties the list and keeps the chosen hotkey.
  void ChooseTool(const std::string& name);
  // The chosen tool's hotkey at a list index; its key goes into the box.
  void ChooseHotkey(int index);
  // The user pressed a combination in the box.
  void CaptureKey(int keyCode, int alt, int ctrl, int shift);

  void Assign();
  // Unbinds the chosen hotkey and empties the box.
  void Clear();
  // Writes every tool's hotkeys file.
  void SaveAll();

  QvTool* m_tool = nullptr;
  QvHotkey* m_hotkey = nullptr;
  std::vector<std::string> m_descriptions;
  int m_selected = -1;  // the list's selection
  // The combination in the capture box.
  int m_keyCode = 0, m_alt = 0, m_ctrl = 0, m_shift = 0;

  // The frame's command bound to a combination: 1 and its name, else 0.
  std::function<int(int keyCode, int ctrl, int alt, int shift, std::string& name)> m_commandForKey;
  // A message box with the default caption, and a Yes/No question.
  std::function<void(const std::string& text)> m_tell;
  std::function<bool(const std::string& text, const std::string& caption)> m_askYesNo;

 private:
  void ShowHotkeyKey();

  QvToolBox& m_toolBox;
};
