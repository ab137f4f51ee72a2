// Names as held: valid UTF-8 without NUL, read from whatever bytes a file
// spelt them with.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fixtures/QvNameBytes.h"
#include "geometry/QvNameText.h"

namespace {

// The number of characters of valid UTF-8.
size_t Characters(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += QvUtf8CharacterAt(s, i)) ++n;
  return n;
}

bool HasMultiByteCharacter(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = QvUtf8CharacterAt(s, i);
    if (n > 1) return true;
    i += n ? n : 1;
  }
  return false;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string held;
};

TEST(HeldName, ReadsEachKindOfBytesByTheRule) {
  const Case cases[] = {
      {"café with é as one byte", "caf\xE9", "caf\xC3\xA9"},
      {"Fuß with ß as one byte", "Fu\xDF", "Fu\xC3\x9F"},
      {"tête with ê as one byte", "t\xEAte", "t\xC3\xAAte"},
      {"café in UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"the euro sign of Windows-1252", "\x80", "\xE2\x82\xAC"},
      {"a code Windows-1252 leaves unused", "\x81", "\xC2\x81"},
      {"y with diaeresis at 0x9F", "\x9F", "\xC5\xB8"},
      {"a UTF-8 character cut short", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"a stray byte beside a UTF-8 character", "\xC3\xA9\xE9", "\xC3\xA9\xEF\xBF\xBD"},
      {"a lone continuation byte beside the euro", "\xE2\x82\xAC\x80", "\xE2\x82\xAC\xEF\xBF\xBD"},
      {"NUL", std::string("a\0!", 3), "a\xEF\xBF\xBD!"},
      {"NUL beside a one-byte letter", std::string("\xE9\0", 2), "\xC3\xA9\xEF\xBF\xBD"},
      {"line breaks, tab and markup stay", "a\r\n\t&<>\"' ", "a\r\n\t&<>\"' "},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvHeldName(c.bytes), c.held) << c.what;
    EXPECT_TRUE(QvIsHeldName(c.held)) << c.what;
  }
}

TEST(HeldName, EveryByteAloneIsOneCharacterAndDistinctFromTheOthers) {
  std::set<std::string> seen;
  for (int b = 1; b < 256; ++b) {
    const std::string held = QvHeldName(std::string(1, static_cast<char>(b)));
    EXPECT_TRUE(QvIsHeldName(held)) << b;
    EXPECT_EQ(Characters(held), 1u) << b;
    EXPECT_TRUE(seen.insert(held).second) << b;
  }
}

TEST(HeldName, RandomBytesGiveAHeldNameThatReadsAsItself) {
  std::mt19937 rng(20261215);
  for (int i = 0; i < 4000; ++i) {
    const QvNameBytesKind kind = i % 2 ? QvNameBytesKind::kAny : QvNameBytesKind::kUtf8;
    const std::string bytes = QvRandomNameBytes(rng, kind);
    const std::string held = QvHeldName(bytes);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ASSERT_TRUE(QvIsHeldName(held));
    EXPECT_EQ(QvHeldName(held), held);
    EXPECT_EQ(QvUtf8FromBytes(held), held);
    if (QvIsUtf8(bytes)) {
      // Valid UTF-8 comes through unchanged but for its NULs.
      EXPECT_EQ(QvUtf8FromBytes(bytes), bytes);
      std::string withoutNul;
      for (const char c : bytes) withoutNul += c ? std::string(1, c) : "\xEF\xBF\xBD";
      EXPECT_EQ(held, withoutNul);
    } else if (!HasMultiByteCharacter(bytes)) {
      // One byte, one letter.
      EXPECT_EQ(Characters(held), bytes.size());
    } else {
      // The characters stay; only the stray bytes are replaced.
      EXPECT_LE(Characters(held), bytes.size());
      EXPECT_NE(held.find("\xEF\xBF\xBD"), std::string::npos);
    }
  }
}

}  // namespace
