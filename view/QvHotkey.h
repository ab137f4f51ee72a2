// A named key binding of a tool or an extension, and the key walk both
// kinds share. A tool or an extension registers its hotkeys by name; the
// user binds keys to them, and the main frame feeds key events through the
// walk below, which finds the first bound hotkey of the combination.
#pragma once

#include <string>
#include <vector>

class QvHotkey {
 public:
  QvHotkey(const std::string& name, const std::string& description)
      : m_name(name), m_description(description) {}
  virtual ~QvHotkey() = default;

  void SetText(const std::string& name, const std::string& description) {
    m_name = name;
    m_description = description;
  }
  // Note the order: alt before ctrl. A key code of 0 is no binding.
  void SetKey(int keyCode, int alt, int ctrl, int shift) {
    m_keyCode = keyCode;
    m_alt = alt;
    m_ctrl = ctrl;
    m_shift = shift;
    m_assigned = keyCode != 0 ? 1 : 0;
  }
  bool Matches(int keyCode, int ctrl, int alt, int shift) const {
    return m_assigned && m_keyCode == keyCode && m_ctrl == ctrl && m_alt == alt && m_shift == shift;
  }

  std::string m_name;
  int m_ctrl = 0;
  int m_alt = 0;
  int m_shift = 0;
  int m_assigned = 0;
  int m_keyCode = 0;
  int m_down = 0;    // matched by the latest key-down
  int m_repeat = 0;  // was already down at the latest key-down (auto-repeat)
  std::string m_description;
};

// The records live until the program ends; the list only points at them.
using QvHotkeyArray = std::vector<QvHotkey*>;

// Key-down walk: every hotkey up to the first match passes its down flag to
// its repeat flag and loses down; the match is marked down. Returns the
// match, or null (every hotkey walked) when none.
inline QvHotkey* QvWalkHotkeysDown(QvHotkeyArray& hotkeys, int keyCode, int ctrl, int alt,
                                   int shift) {
  for (QvHotkey* h : hotkeys) {
    h->m_repeat = h->m_down ? 1 : 0;
    h->m_down = 0;
    if (h->Matches(keyCode, ctrl, alt, shift)) {
      h->m_down = 1;
      return h;
    }
  }
  return nullptr;
}

// Key-up walk: down and repeat cleared up to the first match.
inline QvHotkey* QvWalkHotkeysUp(QvHotkeyArray& hotkeys, int keyCode, int ctrl, int alt,
                                 int shift) {
  for (QvHotkey* h : hotkeys) {
    h->m_down = 0;
    h->m_repeat = 0;
    if (h->Matches(keyCode, ctrl, alt, shift)) return h;
  }
  return nullptr;
}
