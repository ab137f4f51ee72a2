#include <gtest/gtest.h>

#include <string>

#include "view/QvHotkeyUtil.h"

namespace {

struct KeyCase {
  int code;
  int alt, ctrl, shift;
  const char* text;
};

// Texts of stored bindings: the prefix always in the order Ctrl, Alt, Shift;
// keys without a name leave the prefix alone.
const KeyCase kBindingTexts[] = {
    {65, 0, 1, 1, "Ctrl+Shift+A"},
    {65, 1, 0, 0, "Alt+A"},
    {83, 1, 1, 1, "Ctrl+Alt+Shift+S"},
    {55, 0, 0, 0, "7"},
    {340, 0, 0, 0, "F1"},
    {363, 0, 0, 0, "F24"},
    {371, 0, 0, 0, "F1 (numpad)"},
    {326, 0, 0, 0, "2 (numpad)"},
    {380, 0, 0, 0, "PRIOR (numpad)"},
    {368, 0, 0, 0, ""},       // keypad space
    {32, 0, 1, 0, "Ctrl+"},   // Space has no name
    {308, 0, 1, 0, "Ctrl+"},  // Ctrl alone
    {307, 1, 0, 0, "Alt+"},
    {200, 0, 0, 0, ""},
    {44, 0, 0, 0, ""},  // punctuation is unnamed in stored bindings
    {61, 0, 0, 0, ""},  // '=' has no name
    {8, 0, 0, 0, "BACK"},
    {127, 0, 1, 0, "Ctrl+DELETE"},
    {366, 0, 0, 1, "Shift+PAGEUP"},
    {367, 0, 0, 0, "PAGEDOWN"},
    {386, 0, 0, 0, "= (numpad)"},
    {392, 0, 0, 0, "/ (numpad)"},
    {335, 0, 0, 0, "+"},
};

TEST(HotkeyUtil, BindingTextsFollowTheNameTable) {
  for (const KeyCase& c : kBindingTexts) {
    QvHotkeyUtil util;
    util.SetKey(c.code, c.alt, c.ctrl, c.shift);
    EXPECT_EQ(util.text, c.text) << "code " << c.code;
    EXPECT_EQ(util.keyCode, c.code);
    EXPECT_EQ(util.alt, c.alt);
    EXPECT_EQ(util.ctrl, c.ctrl);
    EXPECT_EQ(util.shift, c.shift);
  }
}

TEST(HotkeyUtil, ANewObjectHoldsNoKey) {
  QvHotkeyUtil util;
  EXPECT_EQ(util.keyCode, 0);
  EXPECT_EQ(util.alt + util.ctrl + util.shift, 0);
  EXPECT_TRUE(util.text.empty());
}

TEST(HotkeyUtil, TheCaptureBoxNamesPunctuation) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{39, "'"}, {43, "="}, {44, ","},  {45, "-"}, {46, "."},  {47, "/"},
               {59, ";"}, {91, "["}, {92, "\\"}, {93, "]"}, {126, "~"}, {61, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(QvKeyName(c.code, true), c.name) << c.code;
  }
  EXPECT_EQ(QvKeyName(65, true), "A");
  EXPECT_EQ(QvKeyName(340, true), "F1");
}

TEST(HotkeyUtil, EveryFunctionAndKeypadKeyHasAName) {
  for (int code = 340; code <= 363; ++code) {
    EXPECT_EQ(QvKeyName(code, false), "F" + std::to_string(code - 339));
  }
  for (int code = 324; code <= 333; ++code) {
    EXPECT_EQ(QvKeypadKeyName(code), std::string(1, char('0' + code - 324)));
  }
  for (int code = 369; code <= 392; ++code) {
    EXPECT_FALSE(QvKeypadKeyName(code).empty()) << code;
  }
  EXPECT_EQ(QvKeypadKeyName(368), "");
  EXPECT_EQ(QvKeypadKeyName(393), "");
  EXPECT_EQ(QvKeypadKeyName(65), "");
}

TEST(HotkeyUtil, ModifierPrefixSetsTheFlagsItNames) {
  QvHotkeyUtil util;
  util.alt = util.ctrl = util.shift = 1;
  EXPECT_EQ(util.ModifierPrefix(QV_MOD_SHIFT), "Shift+");
  EXPECT_EQ(util.alt, 0);
  EXPECT_EQ(util.ctrl, 0);
  EXPECT_EQ(util.shift, 1);
  EXPECT_EQ(util.ModifierPrefix(QV_MOD_ALT | QV_MOD_CTRL | QV_MOD_SHIFT), "Ctrl+Alt+Shift+");
}

}  // namespace
