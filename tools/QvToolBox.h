// The tool palette's model: the tools in the order they were added, which
// one is active, and the tool event a choice sends to the main frame. The
// palette window (buttons, icons, the option panel in the "Tool Options"
// window) builds on this through the virtual operations below.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QvTool;

class QvToolBox {
 public:
  virtual ~QvToolBox() = default;

  // Remembers the tool (palette order) and gives it a button.
  void AddTool(const std::string& name, QvTool* tool);
  // Unless the tool is already active: marks it active, shows its option
  // panel and sends the tool event. Nothing for an unknown name.
  void SelectTool(const std::string& name);
  // SelectTool of the tool at index i modulo the tool count.
  void SelectToolByIndex(int i);
  int GetActiveIndex() const { return m_active; }
  // The active tool's name, "NONE" before the first choice.
  std::string GetActiveToolName() const;
  // The first tool of exactly that name, or null.
  QvTool* FindTool(const std::string& name) const;
  // Every tool's name in palette order.
  std::vector<std::string> GetToolNames() const { return m_names; }
  // Writes every tool's hotkeys file, in palette order.
  void SaveAllHotkeys();
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }
  QvTool* GetTool(int i) const;
  // 1 and "Tool:hotkey" for the first tool hotkey bound to the combination,
  // else 0 with text untouched.
  int FindHotkeyText(int keyCode, int ctrl, int alt, int shift, std::string& text) const;
  // Every tool's Cleanup in palette order, then forgets them; the tools
  // themselves are not deleted.
  void CleanupTools();

  // Where a choice goes: the main frame's tool event (queued by the window
  // side). Without a receiver the choice is only remembered.
  std::function<void(QvTool*)> m_postToolEvent;

 protected:
  // The window side: a button for a new tool, the checked button and the
  // option panel of the chosen one.
  virtual void ToolAdded(const std::string& name, QvTool* tool) { (void)name, (void)tool; }
  virtual void ToolChosen(int index) { (void)index; }
  // After every SelectTool, a choice or not: the keyboard goes back to the
  // main window.
  virtual void ToolSelectionDone() {}

  std::vector<QvTool*> m_tools;
  std::vector<std::string> m_names;
  int m_active = -1;
};
