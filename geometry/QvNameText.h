// Names as the program holds them: valid UTF-8 without NUL, whatever file
// they came from. Older OBJ files spell names one byte a letter ("café" with
// é as the byte E9), and such a byte, written unchecked into an XML scene,
// made the scene unreadable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 character at i (shortest form, no
// surrogate, at most U+10FFFF), 0 where none starts.
size_t QvUtf8CharacterAt(std::string_view s, size_t i);

// Appends the UTF-8 of a character (at most U+10FFFF, no surrogate).
void QvAppendUtf8(std::string& out, unsigned long code);

// Whether the bytes are valid UTF-8.
bool QvIsUtf8(std::string_view bytes);

// Whether the bytes are a name as held: valid UTF-8 holding no NUL.
bool QvIsHeldName(std::string_view bytes);

// The text the bytes spell, as valid UTF-8:
// - valid UTF-8 is kept as it is;
// - bytes holding no valid multi-byte character at all are the one-byte
//   encoding they plainly are, every byte of 0x80 and above read as
//   Windows-1252 (which is Latin-1 but for 0x80 to 0x9F; its five unused
//   codes there keep their Latin-1 control characters), so "caf\xE9" is
//   "café";
// - bytes mixing valid multi-byte characters with stray bytes keep the
//   characters, and each byte that starts none becomes U+FFFD.
// Valid UTF-8 is its own result, so reading a text twice changes nothing.
std::string QvUtf8FromBytes(std::string_view bytes);

// The name the bytes spell, as held: QvUtf8FromBytes, then every NUL
// becomes U+FFFD, since no scene file can hold one. A held name is its own
// result.
std::string QvHeldName(std::string_view bytes);
