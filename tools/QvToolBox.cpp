/*
 * Keeps each tool and its name in two parallel vectors, which AddTool fills and CleanupTools
 * empties together, so one index, m_active included, serves both. Choices by index are turned into
 * names and go through SelectTool, which updates m_active and tells the window side and the main
 * frame.
 */
#include "tools/QvToolBox.h"

#include "view/QvTool.h"

void QvToolBox::AddTool(const std::string& name, QvTool* tool) {
  m_tools.push_back(tool);
  m_names.push_back(name);
  ToolAdded(name, tool);
}

QvTool* QvToolBox::GetTool(int i) const {
  if (i < 0 || i >= GetToolCount()) return nullptr;
  return m_tools[static_cast<size_t>(i)];
}

void QvToolBox::SelectTool(const std::string& name) {
  for (int i = 0; i < GetToolCount(); ++i) {
    if (m_names[static_cast<size_t>(i)] != name) continue;
    if (i == m_active) break;
    // Set before the two calls below, so that code they run already sees the new tool as active.
    m_active = i;
    ToolChosen(i);
    if (m_postToolEvent) m_postToolEvent(m_tools[static_cast<size_t>(i)]);
    break;
  }
  ToolSelectionDone();
}

std::string QvToolBox::GetActiveToolName() const {
  return m_active >= 0 && m_active < GetToolCount() ? m_names[static_cast<size_t>(m_active)]
                                                    : "NONE";
}

QvTool* QvToolBox::FindTool(const std::string& name) const {
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name) return m_tools[i];
  return nullptr;
}

void QvToolBox::SaveAllHotkeys() {
  for (QvTool* tool : m_tools) tool->SaveHotkeys();
}

void QvToolBox::SelectToolByIndex(int i) {
  const int count = GetToolCount();
  if (count == 0) return;
  // Wraps at both ends, as % keeps the sign in C++: with 7 tools, -1 gives (-1 + 7) % 7 = 6, and 7
  // gives 0.
  const int index = ((i % count) + count) % count;
  SelectTool(m_names[static_cast<size_t>(index)]);
}

int QvToolBox::FindHotkeyText(int keyCode, int ctrl, int alt, int shift, std::string& text) const {
  for (size_t t = 0; t < m_tools.size(); ++t) {
    for (const QvHotkey* h : m_tools[t]->m_hotkeys) {
      if (!h->Matches(keyCode, ctrl, alt, shift)) continue;
      text = m_names[t] + ":" + h->m_name;
      return 1;
    }
  }
  return 0;
}

void QvToolBox::CleanupTools() {
  for (QvTool* tool : m_tools) tool->Cleanup();
  m_tools.clear();
  m_names.clear();
  m_active = -1;
}
