#include "widgets/QvHotkeyText.h"

#include <wx/accel.h>

#include "view/QvHotkeyUtil.h"

QvHotkeyText::QvHotkeyText(wxWindow* parent, wxWindowID id, const wxString& /*value*/,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, style, validator, name) {
  // The box shows only what it captured: the value it was made with is dropped.
  Clear();
  // Every key, Tab and Return included, is captured and never typed.
  Bind(wxEVT_KEY_DOWN, &QvHotkeyText::OnKeyDown, this);
  Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
}

std::string QvHotkeyText::ModifierPrefix(int flags) {
  alt = (flags & QV_MOD_ALT) ? 1 : 0;
  ctrl = (flags & QV_MOD_CTRL) ? 1 : 0;
  shift = (flags & QV_MOD_SHIFT) ? 1 : 0;
  return QvModifierPrefix(flags);
}

std::string QvHotkeyText::KeyName(int code) {
  keyCode = code;
  return QvKeyName(code, true);
}

std::string QvHotkeyText::SpecialKeyName(int code) { return QvKeypadKeyName(code); }

std::string QvHotkeyText::CombinationText(int code, int flags) {
  std::string prefix = ModifierPrefix(flags);
  return prefix + KeyName(code);
}

std::string QvHotkeyText::KeyEventText(const wxKeyEvent& event) {
  int flags = (event.ControlDown() ? QV_MOD_CTRL : 0) | (event.AltDown() ? QV_MOD_ALT : 0) |
              (event.ShiftDown() ? QV_MOD_SHIFT : 0);
  return CombinationText(event.GetKeyCode(), flags);
}

void QvHotkeyText::OnKeyDown(wxKeyEvent& event) {
  // Not skipped: nothing reaches the native field. A read-only box (after
  // Assign) keeps what it shows.
  if (!IsEditable()) return;
  Clear();
  text = KeyEventText(event);
  ChangeValue(wxString::FromUTF8(text.c_str()));
}

void QvHotkeyText::SetKey(int code, int altHeld, int ctrlHeld, int shiftHeld) {
  Clear();
  int flags =
      (altHeld ? QV_MOD_ALT : 0) | (ctrlHeld ? QV_MOD_CTRL : 0) | (shiftHeld ? QV_MOD_SHIFT : 0);
  ChangeValue(wxString::FromUTF8(CombinationText(code, flags).c_str()));
}

void QvHotkeyText::Reset() {
  Clear();
  keyCode = alt = ctrl = shift = 0;
  text.clear();
}

std::string QvAcceleratorText(int keyCode, int alt, int ctrl, int shift) {
  if (keyCode == 0) return "";
  // The toolkit's key codes of letters are the upper-case characters.
  if (keyCode >= 'a' && keyCode <= 'z') keyCode += 'A' - 'a';
  const int flags =
      (alt ? wxACCEL_ALT : 0) | (ctrl ? wxACCEL_CTRL : 0) | (shift ? wxACCEL_SHIFT : 0);
  return wxAcceleratorEntry(flags, keyCode).ToString().utf8_string();
}
