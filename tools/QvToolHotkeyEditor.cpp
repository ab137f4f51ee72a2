/*
 * Edits the hotkeys of one tool at a time. Choosing a tool or hotkey copies its combination into
 * the key fields, CaptureKey or Clear replaces them, and only Assign and Clear change the hotkey
 * itself. Nothing is written to disk until SaveAll.
 */
#include "tools/QvToolHotkeyEditor.h"

#include "tools/QvToolBox.h"
#include "view/QvTool.h"

namespace {
const char* const kQuestionCaption = "Qorvane";
}

std::vector<std::string> QvToolHotkeyEditor::ToolNames() const { return m_toolBox.GetToolNames(); }

void QvToolHotkeyEditor::ChooseTool(const std::string& name) {
  m_descriptions.clear();
  m_selected = -1;
  m_tool = m_toolBox.FindTool(name);
  if (!m_tool) return;
  // Without this reset the loop would keep the previous tool's hotkey, as it takes the first one
  // only while m_hotkey is null.
  m_hotkey = nullptr;
  for (QvHotkey* h : m_tool->m_hotkeys) {
    m_descriptions.push_back(h->m_description);
    if (!m_hotkey) m_hotkey = h;
  }
  m_selected = 0;
  if (m_hotkey) ShowHotkeyKey();
}

void QvToolHotkeyEditor::ChooseHotkey(int index) {
  if (!m_tool || index < 0 || index >= static_cast<int>(m_tool->m_hotkeys.size())) return;
  m_selected = index;
  m_hotkey = m_tool->m_hotkeys[static_cast<size_t>(index)];
  ShowHotkeyKey();
}

void QvToolHotkeyEditor::ShowHotkeyKey() {
  m_keyCode = m_hotkey->m_keyCode;
  m_alt = m_hotkey->m_alt;
  m_ctrl = m_hotkey->m_ctrl;
  m_shift = m_hotkey->m_shift;
}

void QvToolHotkeyEditor::CaptureKey(int keyCode, int alt, int ctrl, int shift) {
  m_keyCode = keyCode;
  m_alt = alt;
  m_ctrl = ctrl;
  m_shift = shift;
}

void QvToolHotkeyEditor::Assign() {
  // An empty box (after Clear) holds no combination to give: binding key
  // code 0 would only unbind, and would ask about whichever hotkey happens
  // to be unbound.
  if (!m_tool || !m_hotkey || m_keyCode == 0) return;
  std::string command;
  if (m_commandForKey && m_commandForKey(m_keyCode, m_ctrl, m_alt, m_shift, command)) {
    if (m_tell)
      m_tell("This hotkey is already assigned to the " + command + " command, can't overwrite.");
    return;
  }
  std::string other;
  // Searches the chosen tool only, and takes alt before ctrl, unlike m_commandForKey above.
  const int found = m_tool->FindHotkeyName(m_keyCode, m_alt, m_ctrl, m_shift, other);
  QvHotkey* holder = found ? m_tool->FindHotkey(other.c_str()) : nullptr;
  if (holder && holder != m_hotkey) {
    const std::string question = "This shortcut is already assigned to " + other + ". Overwrite?";
    // With no callback to ask, the answer counts as no and both hotkeys keep their keys.
    if (!m_askYesNo || !m_askYesNo(question, kQuestionCaption)) return;
    // Unbinds the old holder first, so the combination doesn't end up on both hotkeys.
    holder->SetKey(0, 0, 0, 0);
  }
  m_hotkey->SetKey(m_keyCode, m_alt, m_ctrl, m_shift);
}

void QvToolHotkeyEditor::Clear() {
  if (m_hotkey) m_hotkey->SetKey(0, 0, 0, 0);
  CaptureKey(0, 0, 0, 0);
}

void QvToolHotkeyEditor::SaveAll() { m_toolBox.SaveAllHotkeys(); }
