#include "scene/QvXmlMarkup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "geometry/QvNameText.h"

namespace {

// The line of a position in the text, for messages. Positions are asked for
// in increasing order, so the counting is linear over a whole scan.
class QvLineCounter {
 public:
  explicit QvLineCounter(const std::string& text) : m_text(text) {}
  long LineAt(size_t pos) {
    for (; m_pos < pos && m_pos < m_text.size(); ++m_pos)
      if (m_text[m_pos] == '\n') ++m_line;
    return m_line;
  }

 private:
  const std::string& m_text;
  size_t m_pos = 0;
  long m_line = 1;
};

// No element of the program's files has more than 14; the parser's cost
// grows with the square of their number.
constexpr int kMaxAttributes = 64;

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }

// The bytes the parser takes for a character starting with c: it steps over
// them whatever they are, stopping at no end of text.
int CharacterBytes(unsigned char c) {
  if (c >= 0xC0 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

// Where a character whose first byte asks for more bytes than the text has
// left begins; npos when the text ends on a whole character.
size_t CharacterCutAtEnd(const std::string& text, size_t start) {
  const size_t n = text.size();
  for (size_t k = 1; k <= 3 && k <= n - start; ++k)
    if (static_cast<size_t>(CharacterBytes(static_cast<unsigned char>(text[n - k]))) > k)
      return n - k;
  return std::string::npos;
}

}  // namespace

std::string QvCheckXmlMarkup(const std::string& text, size_t start, int maxDepth) {
  QvLineCounter lines(text);
  auto at = [&](size_t pos) { return " at line " + std::to_string(lines.LineAt(pos)); };
  const size_t nul = text.find('\0', start);
  if (nul != std::string::npos) return "a NUL byte" + at(nul);
  // A multi-byte character cut short by the end would take the parser past
  // the end of the text.
  const size_t cut = start < text.size() ? CharacterCutAtEnd(text, start) : std::string::npos;
  if (cut != std::string::npos) return "a character cut short by the end of the file" + at(cut);
  int depth = 0;
  size_t i = start;
  while ((i = text.find('<', i)) != std::string::npos) {
    if (i + 1 >= text.size()) return "the file ends with '<'";
    const char next = text[i + 1];
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t end = text.find("-->", i + 4);
      if (end == std::string::npos) return "a comment that is never closed" + at(i);
      i = end + 3;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const size_t end = text.find("]]>", i + 9);
      if (end == std::string::npos) return "a character data section that is never closed" + at(i);
      i = end + 3;
      continue;
    }
    if (next == '?' || next == '!') {
      const size_t end = text.find(next == '?' ? "?>" : ">", i + 2);
      if (end == std::string::npos) return "a declaration that is never closed" + at(i);
      i = end + (next == '?' ? 2 : 1);
      continue;
    }
    const bool endTag = next == '/';
    if (!IsNameStart(static_cast<unsigned char>(text[i + (endTag ? 2 : 1)])))
      return "a '<' that starts no element" + at(i);
    // The tag's end, past '>' inside quoted attribute values, and its
    // attributes (the parser looks each new one up among those before it).
    size_t j = i + 1;
    char quote = 0;
    int attributes = 0;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=') {
        ++attributes;
      } else if (c == '>') {
        break;
      }
    }
    if (j >= text.size()) return "a tag that is never closed" + at(i);
    if (attributes > kMaxAttributes) {
      return "a tag of more than " + std::to_string(kMaxAttributes) + " attributes" + at(i);
    }
    if (endTag) {
      if (--depth < 0) return "an end tag that closes no element" + at(i);
    } else if (text[j - 1] != '/' && ++depth > maxDepth) {
      return "elements nested more than " + std::to_string(maxDepth) + " deep" + at(i);
    }
    i = j + 1;
  }
  return std::string();
}

namespace {

const char* const kNamedEntities[][2] = {
    {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}};

// The character a reference "&#...;" at text[at] names, and its length;
// false when none is spelt there. code is -1 when the digits name no
// character (zero, a surrogate, too large).
bool CharacterReference(const std::string& text, size_t at, long& code, size_t& length) {
  if (text.compare(at, 2, "&#") != 0) return false;
  size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digits = i;
  long value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && std::isxdigit(c)) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      break;
    }
    value = std::min(value * (hex ? 16 : 10) + digit, 0x110000L);
  }
  if (i == digits || i >= text.size() || text[i] != ';') return false;
  length = i + 1 - at;
  code = value == 0 || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF) ? -1 : value;
  return true;
}

// The length of a named entity at text[at] ('&' included), 0 when none.
size_t NamedEntity(const std::string& text, size_t at, const char** meaning) {
  for (const auto& entity : kNamedEntities) {
    const size_t n = std::strlen(entity[0]);
    if (text.compare(at + 1, n, entity[0]) == 0) {
      if (meaning) *meaning = entity[1];
      return n + 1;
    }
  }
  return 0;
}

}  // namespace

std::string QvRegularEntities(const std::string& text) {
  std::string out;
  size_t copied = 0;
  for (size_t at = 0; (at = text.find('&', at)) != std::string::npos;) {
    long code = 0;
    size_t length = 0;
    if (NamedEntity(text, at, nullptr) != 0) {
      ++at;
      continue;
    }
    const bool reference = CharacterReference(text, at, code, length);
    if (reference && code >= 0) {
      at += length;
      continue;
    }
    out.append(text, copied, at - copied);
    out += reference ? "&#xFFFD;" : "&amp;";
    at += reference ? length : 1;
    copied = at;
  }
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

bool QvTakeRawAttribute(std::string& tag, const char* name, std::string& value) {
  const size_t nameLength = std::strlen(name);
  // Past the element's name, then attribute by attribute: name, '=', a
  // quoted value.
  size_t i = tag.find_first_of(" \t\r\n");
  while (i != std::string::npos && i < tag.size()) {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    const size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && tag[i] != '>' && tag[i] != '/' &&
           !std::isspace(static_cast<unsigned char>(tag[i])))
      ++i;
    const size_t nameEnd = i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (nameEnd == nameStart || i >= tag.size() || tag[i] != '=') return false;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
    const char quote = tag[i];
    const size_t valueStart = i + 1;
    const size_t valueEnd = tag.find(quote, valueStart);
    if (valueEnd == std::string::npos) return false;
    if (nameEnd - nameStart == nameLength && tag.compare(nameStart, nameLength, name) == 0) {
      const std::string raw = tag.substr(valueStart, valueEnd - valueStart);
      value.clear();
      for (size_t k = 0; k < raw.size();) {
        const char* meaning = nullptr;
        long code = 0;
        size_t length = 0;
        if (raw[k] != '&') {
          value += raw[k++];
        } else if ((length = NamedEntity(raw, k, &meaning)) != 0) {
          value += meaning;
          k += length;
        } else if (CharacterReference(raw, k, code, length)) {
          QvAppendUtf8(value, code < 0 ? 0xFFFDul : static_cast<unsigned long>(code));
          k += length;
        } else {
          value += raw[k++];
        }
      }
      tag.erase(valueStart, valueEnd - valueStart);
      return true;
    }
    i = valueEnd + 1;
  }
  return false;
}
