/*
 * Connects a tool to its named hotkeys and to the controls of its option panel. Hotkey calls work
 * on the list AddHotkey fills, so a hotkey must be registered before SetHotkey can give it a key.
 * Option calls go to the panel set by SetOptions, and a setter reports to OnOptionChanged only
 * when the panel accepted the value.
 */
#include "view/QvTool.h"

#include "view/QvHotkeyFile.h"

void QvTool::AddHotkey(const char* name, const char* description) {
  m_hotkeyRecords.push_back(
      std::make_unique<QvHotkey>(name ? name : "", description ? description : ""));
  // The list holds plain pointers into the owned records, so clearing it in Cleanup leaves
  // pointers handed out earlier valid. Names are not checked for duplicates; FindHotkey returns
  // the first.
  m_hotkeys.push_back(m_hotkeyRecords.back().get());
}

QvHotkey* QvTool::FindHotkey(const char* name) const {
  if (!name) return nullptr;
  for (QvHotkey* h : m_hotkeys)
    if (h->m_name == name) return h;
  return nullptr;
}

void QvTool::SetHotkey(const char* name, const char* description, int keyCode, int alt, int ctrl,
                       int shift) {
  QvHotkey* h = FindHotkey(name);
  // An unknown or null name ends here, so name is not null when it reaches SetText.
  if (!h) return;
  h->SetText(name, description ? description : "");
  h->SetKey(keyCode, alt, ctrl, shift);
}

void QvTool::SaveHotkeys() {
  const std::string path = GetToolDir() + "hotkeys";
  // Checked first so that a folder that cannot take the file logs nothing.
  if (!QvWriteHotkeysFile(path, m_hotkeys)) return;
  Log("Saving " + std::to_string(m_hotkeys.size()) + " tool hotkeys for " + m_name + "\n");
  Log("Done\n");
}

void QvTool::LoadHotkeys() {
  const std::string path = GetToolDir() + "hotkeys";
  bool opened = false;
  // The reader's messages are held back until the file is known to have opened, so that the
  // heading comes before them in the log.
  std::vector<std::string> lines;
  opened =
      QvReadHotkeysFile(path, m_hotkeys, [&lines](const std::string& t) { lines.push_back(t); });
  if (!opened) return;
  Log("Loading tool hotkeys for " + m_name + "\n");
  for (const std::string& line : lines) Log(line);
  Log("Done\n");
}

int QvTool::IsHotkeyDown(const char* name) const {
  const QvHotkey* h = FindHotkey(name);
  return h ? h->m_down : 0;
}

int QvTool::IsHotkeyRepeat(const char* name) const {
  const QvHotkey* h = FindHotkey(name);
  return h ? h->m_repeat : 0;
}

int QvTool::FindHotkeyName(int keyCode, int alt, int ctrl, int shift, std::string& out) const {
  for (const QvHotkey* h : m_hotkeys) {
    // Modifiers are compared as plain ints, so callers must pass the same values the hotkeys
    // store.
    if (h->m_keyCode == keyCode && h->m_alt == alt && h->m_ctrl == ctrl && h->m_shift == shift) {
      out = h->m_name;
      return 1;
    }
  }
  out = "NONE";
  return 0;
}

bool QvTool::GetBool(const char* option) const {
  bool value = false;
  if (m_options && option) m_options->GetBool(option, value);
  return value;
}

void QvTool::SetBool(const char* option, bool value) {
  if (m_options && option && m_options->SetBool(option, value)) OnOptionChanged(option);
}

int QvTool::GetInt(const char* option) const {
  int value = 0;
  if (m_options && option) m_options->GetInt(option, value);
  return value;
}

void QvTool::SetInt(const char* option, int value) {
  if (!m_options || !option) return;
  if (m_options->SetInt(option, value)) OnOptionChanged(option);
  // The repaint happens even when no control took the value, unlike in SetBool and SetColour,
  // which request none.
  m_options->Refresh();
}

QvOptionColour QvTool::GetColour(const char* option) const {
  QvOptionColour colour;
  // A failed read gives the default colour, whatever the panel left in the variable.
  if (m_options && option && !m_options->GetColour(option, colour)) colour = QvOptionColour();
  return colour;
}

void QvTool::SetColour(const char* option, const QvOptionColour& colour) {
  if (m_options && option && m_options->SetColour(option, colour)) OnOptionChanged(option);
}

void QvTool::EnableOption(const char* option, bool enable) {
  if (!m_options || !option) return;
  m_options->Enable(option, enable);
  m_options->Refresh();
}
