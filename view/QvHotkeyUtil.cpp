#include "view/QvHotkeyUtil.h"

namespace {

// Toolkit key codes of the special keys that have names.
struct QvNamedKey {
  int code;
  const char* name;
};

const QvNamedKey kFixedNames[] = {
    {8, "BACK"},     {9, "TAB"},       {13, "RETURN"},     {27, "ESCAPE"},  {127, "DELETE"},
    {303, "CANCEL"}, {309, "MENU"},    {311, "CAPITAL"},   {312, "END"},    {313, "HOME"},
    {314, "LEFT"},   {315, "UP"},      {316, "RIGHT"},     {317, "DOWN"},   {318, "SELECT"},
    {319, "PRINT"},  {320, "EXECUTE"}, {321, "SNAPSHOT"},  {322, "INSERT"}, {323, "HELP"},
    {334, "*"},      {335, "+"},       {336, "SEPARATOR"}, {337, "-"},      {338, "."},
    {339, "/"},      {366, "PAGEUP"},  {367, "PAGEDOWN"},
};

// Space, the mouse buttons and the lock and modifier keys have no name of
// their own: a binding on them shows its prefix alone.
const int kUnnamed[] = {32, 300, 301, 302, 304, 305, 306, 308, 310, 364, 365};

const QvNamedKey kPunctuation[] = {
    {39, "'"}, {43, "="}, {44, ","},  {45, "-"}, {46, "."},  {47, "/"},
    {59, ";"}, {91, "["}, {92, "\\"}, {93, "]"}, {126, "~"},
};

const QvNamedKey kKeypad[] = {
    {369, "TAB"},   {370, "ENTER"},     {375, "HOME"},   {376, "LEFT"}, {377, "UP"},
    {378, "RIGHT"}, {379, "DOWN"},      {380, "PRIOR"},  {381, "NEXT"}, {382, "END"},
    {383, "BEGIN"}, {384, "INSERT"},    {385, "DELETE"}, {386, "="},    {387, "*"},
    {388, "+"},     {389, "SEPARATOR"}, {390, "-"},      {391, "."},    {392, "/"},
};

template <size_t N>
const char* Lookup(const QvNamedKey (&table)[N], int code) {
  for (const QvNamedKey& key : table) {
    if (key.code == code) return key.name;
  }
  return nullptr;
}

// Letters and digits as the "C" locale classes them, whatever the user's.
bool IsPlainAlnum(int code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
         (code >= '0' && code <= '9');
}

}  // namespace

std::string QvKeypadKeyName(int code) {
  if (code >= 324 && code <= 333) return std::string(1, char('0' + code - 324));
  if (code >= 371 && code <= 374) return "F" + std::to_string(code - 370);
  const char* name = Lookup(kKeypad, code);
  return name ? name : "";
}

std::string QvKeyName(int code, bool namePunctuation) {
  if (const char* name = Lookup(kFixedNames, code)) return name;
  for (int unnamed : kUnnamed) {
    if (code == unnamed) return "";
  }
  if (code >= 340 && code <= 363) return "F" + std::to_string(code - 339);
  if (namePunctuation) {
    if (const char* name = Lookup(kPunctuation, code)) return name;
  }
  if (code >= 0 && code <= 255 && IsPlainAlnum(code)) return std::string(1, char(code));
  std::string keypad = QvKeypadKeyName(code);
  return keypad.empty() ? keypad : keypad + " (numpad)";
}

std::string QvModifierPrefix(int flags) {
  std::string prefix;
  if (flags & QV_MOD_CTRL) prefix += "Ctrl+";
  if (flags & QV_MOD_ALT) prefix += "Alt+";
  if (flags & QV_MOD_SHIFT) prefix += "Shift+";
  return prefix;
}

std::string QvHotkeyUtil::ModifierPrefix(int flags) {
  alt = (flags & QV_MOD_ALT) ? 1 : 0;
  ctrl = (flags & QV_MOD_CTRL) ? 1 : 0;
  shift = (flags & QV_MOD_SHIFT) ? 1 : 0;
  return QvModifierPrefix(flags);
}

std::string QvHotkeyUtil::KeyName(int code) {
  keyCode = code;
  return QvKeyName(code, false);
}

std::string QvHotkeyUtil::KeyEventText(int code, int flags) {
  std::string prefix = ModifierPrefix(flags);
  return prefix + KeyName(code);
}

void QvHotkeyUtil::SetKey(int code, int altHeld, int ctrlHeld, int shiftHeld) {
  int flags =
      (altHeld ? QV_MOD_ALT : 0) | (ctrlHeld ? QV_MOD_CTRL : 0) | (shiftHeld ? QV_MOD_SHIFT : 0);
  text = KeyEventText(code, flags);
}
