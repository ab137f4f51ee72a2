// Key bindings as text: a key code of the toolkit with its Ctrl, Alt and
// Shift flags becomes "Ctrl+Alt+Shift+" followed by the key's name. The names
// are the program's own and are what the menus and the shortcut editors
// show; the accelerator a menu item really gets is made from the numbers.
#pragma once

#include <string>

// Modifier flags of a combination.
enum QvKeyModifier { QV_MOD_ALT = 1, QV_MOD_CTRL = 2, QV_MOD_SHIFT = 4 };

// The name of a key code, empty for keys that have none (modifiers, mouse
// buttons, Space). Punctuation keys have names only when namePunctuation is
// set: the capture box names them, the text made for stored bindings does not.
std::string QvKeyName(int code, bool namePunctuation);
// The name of a keypad key code (324..392), empty for any other code.
std::string QvKeypadKeyName(int code);
// "Ctrl+", "Alt+" and "Shift+" for the flags given, always in that order.
std::string QvModifierPrefix(int flags);

// Computes the text of a stored binding (the configuration's BIND lines).
class QvHotkeyUtil {
 public:
  QvHotkeyUtil() = default;
  virtual ~QvHotkeyUtil() = default;

  // text = the text of the combination; sets keyCode and the flags.
  void SetKey(int keyCode, int alt, int ctrl, int shift);
  // The prefix of the flags (Alt 1, Ctrl 2, Shift 4) and the key's name.
  std::string KeyEventText(int keyCode, int flags);
  std::string KeyName(int code);
  std::string ModifierPrefix(int flags);
  std::string SpecialKeyName(int code) { return QvKeypadKeyName(code); }

  int keyCode = 0;
  int alt = 0;
  int ctrl = 0;
  int shift = 0;
  std::string text;
};
