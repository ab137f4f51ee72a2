#include "geometry/QvObjReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "geometry/QvFaceTriangulation.h"
#include "geometry/QvLargeArrays.h"
#include "geometry/QvNameText.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvTextNumbers.h"

namespace {

const char* const kScanningText = "Scanning file...";
const char* const kReadingText = "Reading file...";
// Counts of the first pass no longer match the file.
const char* const kChanged = "the file changed while it was read";

// Coordinates beyond this cannot be brought to unit size in single precision
// (the box extent would overflow), so such files are refused.
constexpr float kMaxCoordinate = 1.0e30f;

// Blocks are large so that reading costs few system calls; a line longer
// than a block grows the buffer.
constexpr size_t kBlockSize = size_t(1) << 22;

// Colour of a vertex that no "#MRGB" entry reaches.
constexpr unsigned char kUncolouredByte = 60;

// What a character is to the line scanner, by one look-up: a blank, the
// '#' that begins a comment wherever it stands, or part of a word.
enum CharKind : unsigned char { kWordChar = 0, kBlankChar = 1, kHashChar = 2 };

struct CharKinds {
  CharKind kind[256] = {};
  constexpr CharKinds() {
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) kind[c] = kBlankChar;
    kind[static_cast<unsigned char>('#')] = kHashChar;
  }
};
constexpr CharKinds kCharKinds;

inline CharKind KindOf(char c) { return kCharKinds.kind[static_cast<unsigned char>(c)]; }

inline bool IsBlank(char c) { return KindOf(c) == kBlankChar; }

inline const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

inline const char* SkipWord(const char* p, const char* end) {
  while (p < end && !IsBlank(*p)) ++p;
  return p;
}

// A corner of a face or a point of a line ends at a blank or at a comment
// glued to it ("f 1 2 3#back").
inline const char* SkipCorner(const char* p, const char* end) {
  while (p < end && KindOf(*p) == kWordChar) ++p;
  return p;
}

// The name a "g" line gives: its first word, ended as a corner is by a
// comment glued to it ("g head#lod0" names "head").
inline std::string_view GroupWord(const char* afterKeyword, const char* lineEnd) {
  const char* name = SkipBlanks(afterKeyword, lineEnd);
  return std::string_view(name, static_cast<size_t>(SkipCorner(name, lineEnd) - name));
}

// Whether more of a word follows where a number stopped: neither a blank,
// the line's end nor a comment glued to it. Blanks are tested first, as
// they are what almost always follows.
inline bool WordGoesOn(const char* p, const char* end) {
  return p < end && KindOf(*p) == kWordChar;
}

// The old way some writers put down a value that is not a number: digits and
// a point, then "#IND", "#INF", "#QNAN" or "#SNAN" ("-1.#IND00"). p is at
// the '#' after the number; such a '#' begins no comment.
bool IsOldNotANumber(const char* p, const char* end, const char* numberStart) {
  if (p == numberStart || p[-1] != '.') return false;
  for (const char* word : {"#IND", "#INF", "#QNAN", "#SNAN"}) {
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end - p) >= length && std::memcmp(p, word, length) == 0) return true;
  }
  return false;
}

// The byte-order mark some editors put before the first line.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Statements that name materials, smoothing, objects and other settings a
// reference mesh has no use for: passed over without a word. Every other
// statement the readers do not read (points, free-form curves and surfaces,
// parameter vertices, words no exporter writes) is counted as left out.
bool IsSettingStatement(std::string_view keyword) {
  for (const char* word : {"o", "s", "usemtl", "mtllib", "lod", "maplib", "usemap", "shadow_obj",
                           "trace_obj", "bevel", "c_interp", "d_interp", "ctech", "stech", "mg"}) {
    if (keyword == word) return true;
  }
  return false;
}

// The longest keyword a message quotes.
constexpr size_t kQuotedKeyword = 24;

// The statements that hold data, the only ones a backslash at the line's end
// continues onto the next line.
bool IsDataStatement(std::string_view keyword) {
  for (const char* word : {"v", "vt", "vn", "vp", "f", "l", "p"}) {
    if (keyword == word) return true;
  }
  return false;
}

// Where the next of one byte (a line break) lies in the read buffer,
// remembered between lines: a file without CRs, or without LFs, is searched
// for them once per block instead of once per line.
class NextByte {
 public:
  explicit NextByte(char byte) : m_byte(byte) {}
  // The offset of the first `byte` at or after p, or end when there is none
  // before end.
  size_t Find(const char* buffer, size_t p, size_t end) {
    if (m_found && m_from <= p && p <= m_at) return m_at;
    if (m_found || p < m_from || p > m_at) m_from = m_at = p;
    // No byte lies in [m_from, m_at): search on from m_at.
    const void* hit = m_at < end ? std::memchr(buffer + m_at, m_byte, end - m_at) : nullptr;
    m_found = hit != nullptr;
    m_at = m_found ? static_cast<size_t>(static_cast<const char*>(hit) - buffer) : end;
    return m_at;
  }
  // The buffer's bytes moved or changed.
  void Forget() {
    m_from = m_at = 0;
    m_found = false;
  }

 private:
  char m_byte;
  size_t m_from = 0, m_at = 0;
  bool m_found = false;
};

// One corner of a face as written, before its indices are resolved.
struct RawCorner {
  long long vertex = 0, texCoord = 0, normal = 0;
  bool hasTexCoord = false, hasNormal = false;
};

struct Corner {
  int vertex = 0, texCoord = 0, normal = 0;  // 0 = not given
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair of characters read as a base-16 number the way strtol reads it:
// digits up to the first character that is not one.
unsigned char HexPair(const char* s) {
  const int high = HexDigit(s[0]);
  if (high < 0) return 0;
  const int low = HexDigit(s[1]);
  return static_cast<unsigned char>(low < 0 ? high : high * 16 + low);
}

}  // namespace

struct QvObjReader::Source {
  std::string path;
  FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;  // not zeroed: only what is read is touched
  size_t capacity = 0;
  size_t begin = 0, end = 0;
  bool eof = false;
  bool readError = false;
  bool atStart = true;  // no line returned yet
  NextByte nextLf{'\n'}, nextCr{'\r'};
  long line = 0;
  std::string error;
  int type = 1;

  // Groups by name, keyed by views of the groups' own names (stable: a group
  // is never renamed or freed while the model is being read).
  std::unordered_map<std::string_view, QvObjGroup*> groupsByName;
  // The words of "g" lines that are not spelt as the name they give (bytes
  // that are not UTF-8): the second pass finds the group by the word.
  std::deque<std::string> otherSpellings;
  // Second-pass state.
  uint32_t verticesRead = 0, normalsRead = 0, texCoordsRead = 0, colourCounter = 1;
  std::vector<Corner> corners;
  // Faces of more than three corners that name vertices not read yet: their
  // fans are looked at once every position is known.
  std::vector<std::pair<uint32_t, uint32_t>> unfittedFaces;  // first triangle, corners
  QvFaceTriangulation::Scratch scratch;

  ~Source() { Close(); }

  void Close() {
    if (file) std::fclose(file);
    file = nullptr;
  }

  bool Open() {
    file = std::fopen(path.c_str(), "rb");
    if (!file) {
      error = "Cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    // A small file needs no block of the full size (a longer line grows
    // the buffer as it would anyway).
    struct stat st {};
    capacity = kBlockSize;
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<unsigned long long>(st.st_size) < kBlockSize)
      capacity = std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096);
    buffer.reset(new char[capacity]);
    return true;
  }

  bool Rewind() {
    if (std::fseek(file, 0, SEEK_SET) != 0) {
      error = "Cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
    begin = end = 0;
    eof = false;
    line = 0;
    atStart = true;
    nextLf.Forget();
    nextCr.Forget();
    return true;
  }

  // The next line, its line break included when there is one. A line ends
  // at LF, at CR LF or at a CR alone (older Mac programs). A backslash
  // right before the break joins the next line to a statement that holds
  // data ("v", "vt", "vn", "vp", "f", "l", "p"), unless it stands in a
  // comment: the backslash and the break become blanks in the buffer, and
  // the line number counts every line of the file. Elsewhere ("# C:\Models\",
  // "g", "usemtl" ...) a closing backslash is only text. A byte-order mark
  // before the first line is passed over.
  bool NextLine(const char*& lineBegin, const char*& lineEnd) {
    size_t scanned = 0;   // bytes after begin that hold no line break ending this line
    size_t physical = 0;  // where the line's last physical line starts, after begin
    for (;;) {
      char* start = buffer.get() + begin;
      const size_t at = std::min(nextLf.Find(buffer.get(), begin + scanned, end),
                                 nextCr.Find(buffer.get(), begin + scanned, end));
      // A CR closing what is read so far may be the first half of a CR LF.
      if (at < end && !(buffer[at] == '\r' && at + 1 == end && !eof)) {
        char* lineBreak = buffer.get() + at;
        char* after = lineBreak + 1;
        if (*lineBreak == '\r' && after < buffer.get() + end && *after == '\n') ++after;
        ++line;
        if (lineBreak > start + physical && lineBreak[-1] == '\\' &&
            JoinsNextLine(start, start + physical, lineBreak - 1)) {
          std::memset(lineBreak - 1, ' ', static_cast<size_t>(after - lineBreak) + 1);
          scanned = physical = static_cast<size_t>(after - start);
          continue;
        }
        lineBegin = start;
        lineEnd = after;
        begin = static_cast<size_t>(lineEnd - buffer.get());
        SkipByteOrderMark(lineBegin, lineEnd);
        return true;
      }
      if (eof) {
        if (begin == end) return false;
        lineBegin = start;
        lineEnd = buffer.get() + end;
        begin = end;
        ++line;
        // A backslash closing the file has no line to join.
        char* last = buffer.get() + end;
        if (last > start + physical && last[-1] == '\\' &&
            JoinsNextLine(start, start + physical, last - 1))
          last[-1] = ' ';
        SkipByteOrderMark(lineBegin, lineEnd);
        return true;
      }
      scanned = at - begin;
      if (begin > 0) {
        std::memmove(buffer.get(), start, end - begin);
        end -= begin;
        begin = 0;
        nextLf.Forget();
        nextCr.Forget();
      }
      if (end == capacity) {
        std::unique_ptr<char[]> larger(new char[2 * capacity]);
        std::memcpy(larger.get(), buffer.get(), end);
        buffer.swap(larger);
        capacity *= 2;
      }
      const size_t got = std::fread(buffer.get() + end, 1, capacity - end, file);
      end += got;
      if (got == 0) {
        if (std::ferror(file)) {
          readError = true;
          error = "Cannot read " + path + ": read error";
          return false;
        }
        eof = true;
      }
    }
  }

  // Whether the backslash at `backslash` continues the statement that starts
  // the line at lineStart onto the next line: the statement holds data and
  // the backslash is not in a comment of the line's last physical line
  // (earlier ones held none, or they would not have been joined).
  bool JoinsNextLine(const char* lineStart, const char* physicalStart,
                     const char* backslash) const {
    const char* p = lineStart;
    if (atStart && backslash - p >= 3 && std::memcmp(p, kByteOrderMark, 3) == 0) p += 3;
    p = SkipBlanks(p, backslash);
    const char* keywordEnd = SkipWord(p, backslash);
    if (!IsDataStatement(std::string_view(p, static_cast<size_t>(keywordEnd - p)))) return false;
    for (const char* c = std::max(physicalStart, keywordEnd); c < backslash; ++c) {
      if (*c == '#' && !IsOldNotANumber(c, backslash, physicalStart)) return false;
    }
    return true;
  }

  void SkipByteOrderMark(const char*& lineBegin, const char* lineEnd) {
    if (!atStart) return;
    atStart = false;
    if (lineEnd - lineBegin >= 3 && std::memcmp(lineBegin, kByteOrderMark, 3) == 0) lineBegin += 3;
  }

  bool Fail(const std::string& message) {
    error = path + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  std::string_view KeyOf(std::string_view word, const QvObjGroup* group) {
    if (word == group->name) return group->name;
    return otherSpellings.emplace_back(word);
  }

  QvObjGroup* LookUp(std::string_view name) const {
    const auto found = groupsByName.find(name);
    return found == groupsByName.end() ? nullptr : found->second;
  }

  // Resolves one index as OBJ defines it: positive numbers count from 1 in
  // the whole file, negative ones back from the last element read so far.
  // `element` is "face" or "line", for the messages.
  bool Resolve(long long raw, uint32_t readSoFar, uint32_t total, const char* kind,
               const char* kinds, const char* element, int& out) {
    long long index = raw;
    if (raw < 0) index = static_cast<long long>(readSoFar) + 1 + raw;
    if (raw == 0) {
      return Fail(std::string(kind) + " index 0 in a " + element + " (indices count from 1)");
    }
    if (index < 1 || index > static_cast<long long>(total)) {
      return Fail(std::string(kind) + " index " + std::to_string(raw) + " in a " + element +
                  " is out of range (" + std::to_string(raw < 0 ? readSoFar : total) + " " + kinds +
                  (raw < 0 ? " read so far)" : " in the file)"));
    }
    out = static_cast<int>(index);
    return true;
  }

  // Reads n numbers of a "v", "vn" or "vt" line into out; at least need of
  // them must be there, values past n are left unread. A value that is
  // missing, not a number or out of range refuses the file when the program
  // keeps it (`kept`); otherwise the whole entry reads as zeros.
  bool ReadFloats(const char* p, const char* lineEnd, int n, int need, float* out, const char* what,
                  float limit, bool kept = true, const char** rest = nullptr) {
    if (rest) *rest = lineEnd;
    for (int i = 0; i < n; ++i) {
      p = SkipBlanks(p, lineEnd);
      if (p == lineEnd || *p == '#') {
        if (i >= need) {
          for (; i < n; ++i) out[i] = 0.0f;
          return true;
        }
        if (!kept) return Zero(out, n);
        return Fail(std::string(what) + " has " + std::to_string(i) + " of its " +
                    std::to_string(need) + " values");
      }
      const char* start = p;
      float value;
      const bool number = QvTextNumbers::ParseReal(p, lineEnd, value);
      if (!number ||
          (p < lineEnd && !IsBlank(*p) && (*p != '#' || IsOldNotANumber(p, lineEnd, start)))) {
        if (!kept) return Zero(out, n);
        return Fail(std::string(what) + " value \"" + std::string(start, SkipWord(start, lineEnd)) +
                    "\" is not a number");
      }
      if (!std::isfinite(value) || std::fabs(value) > limit) {
        if (!kept) return Zero(out, n);
        return Fail(std::string(what) + " value " + std::string(start, p) + " is out of range");
      }
      out[i] = value;
    }
    if (rest) *rest = p;
    return true;
  }

  static bool Zero(float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = 0.0f;
    return true;
  }

  // The statements both second passes read alike: "#MRGB" colours and the
  // "v", "vn" and "vt" arrays.
  bool ReadAttribute(QvObjModel* model, const char* p, const char* tokenEnd, const char* lineEnd) {
    if (*p == '#') {
      if (tokenEnd - p >= 5 && std::memcmp(p + 1, "MRGB", 4) == 0) {
        const std::string_view rest(tokenEnd, static_cast<size_t>(lineEnd - tokenEnd));
        colourCounter += static_cast<uint32_t>(
            QvObjReader::ParseMrgb(model->colours.data(), rest, colourCounter, model->vertexCount));
      }
      return true;
    }
    if (tokenEnd - p == 1) {
      if (verticesRead == model->vertexCount) return Fail(kChanged);
      ++verticesRead;
      const char* rest;
      if (!ReadFloats(tokenEnd, lineEnd, 3, 3, &model->vertices[3 * size_t(verticesRead)], "vertex",
                      kMaxCoordinate, true, &rest))
        return false;
      // Three values more are a colour ("v x y z r g b", as scanning
      // programs write them); a fourth value alone is a weight.
      int more = 0;
      for (const char* q = SkipBlanks(rest, lineEnd); q < lineEnd && *q != '#' && more < 3;
           q = SkipBlanks(SkipCorner(q, lineEnd), lineEnd))
        ++more;
      if (more == 3) ++model->unreadColourCount;
      return true;
    }
    if (p[1] == 'n') {
      if (normalsRead == model->normalCount) return Fail(kChanged);
      ++normalsRead;
      // Normals of the file are rebuilt from the faces on every load, so one
      // that is not a number (a scan's degenerate face) leaves a zero normal
      // instead of refusing the mesh.
      return ReadFloats(tokenEnd, lineEnd, 3, 3, &model->normals[3 * size_t(normalsRead)], "normal",
                        FLT_MAX, false);
    }
    if (p[1] == 't') {
      if (texCoordsRead == model->texCoordCount) return Fail(kChanged);
      ++texCoordsRead;
      return ReadFloats(tokenEnd, lineEnd, 2, 1, &model->texCoords[2 * size_t(texCoordsRead)],
                        "texture coordinate", FLT_MAX);
    }
    return true;
  }

  // Parses the corners of a face line, or the points of an "l" line (`line`),
  // into `corners`, with every index resolved and tested against the
  // model's arrays.
  bool ReadFace(const char* p, const char* lineEnd, const QvObjModel* model, bool line = false) {
    const char* const element = line ? "line" : "face";
    const std::string corner = line ? "line point \"" : "face corner \"";
    corners.clear();
    for (;;) {
      p = SkipBlanks(p, lineEnd);
      if (p == lineEnd || *p == '#') break;
      const char* start = p;
      RawCorner raw;
      bool tooLarge = false;
      bool ok = QvTextNumbers::ParseInt(p, lineEnd, raw.vertex, &tooLarge);
      if (ok && p < lineEnd && *p == '/') {
        ++p;
        if (p < lineEnd && *p != '/' && WordGoesOn(p, lineEnd)) {
          ok = raw.hasTexCoord = QvTextNumbers::ParseInt(p, lineEnd, raw.texCoord, &tooLarge);
        }
        if (ok && p < lineEnd && *p == '/') {
          ++p;
          if (WordGoesOn(p, lineEnd)) {
            ok = raw.hasNormal = QvTextNumbers::ParseInt(p, lineEnd, raw.normal, &tooLarge);
          }
        }
      }
      if (tooLarge) {
        return Fail(corner + std::string(start, SkipWord(start, lineEnd)) +
                    "\" holds an index too large to be read");
      }
      if (!ok || WordGoesOn(p, lineEnd)) {
        return Fail(corner + std::string(start, SkipWord(start, lineEnd)) +
                    (line ? "\" is not of the form v or v/vt"
                          : "\" is not of the form v, v/vt, v//vn or v/vt/vn"));
      }
      if (line && raw.hasNormal) {
        return Fail(corner + std::string(start, SkipWord(start, lineEnd)) +
                    "\" is not of the form v or v/vt");
      }
      Corner read;
      if (!Resolve(raw.vertex, verticesRead, model->vertexCount, "vertex", "vertices", element,
                   read.vertex))
        return false;
      if (raw.hasTexCoord) {
        if (!Resolve(raw.texCoord, texCoordsRead, model->texCoordCount, "texture coordinate",
                     "texture coordinates", element, read.texCoord))
          return false;
      }
      if (raw.hasNormal) {
        if (!Resolve(raw.normal, normalsRead, model->normalCount, "normal", "normals", element,
                     read.normal))
          return false;
      }
      corners.push_back(read);
    }
    return true;
  }
};

int QvObjReader::ParseMrgb(unsigned char* colours, std::string_view rest, uint32_t firstVertex,
                           uint32_t vertexCount) {
  if (rest.size() < 1) return 0;
  const int entries = static_cast<int>((rest.size() - 1) / 8);
  for (int j = 0; j < entries; ++j) {
    const uint64_t vertex = static_cast<uint64_t>(firstVertex) + static_cast<uint64_t>(j);
    if (vertex > vertexCount) break;
    const char* entry = rest.data() + 1 + 8 * j;  // mask pair first, ignored
    unsigned char* out = colours + 3 * vertex;
    out[0] = HexPair(entry + 2);
    out[1] = HexPair(entry + 4);
    out[2] = HexPair(entry + 6);
  }
  return entries;
}

bool QvObjReader::FirstPass(Source& file, QvObjModel* model) {
  QvObjGroup* current = QvObjModel::FindOrAddGroup(model, "world");
  file.groupsByName.emplace(current->name, current);
  uint64_t vertices = 0, normals = 0, texCoords = 0, triangles = 0, faces = 0;
  uint64_t wideCorners = 0, lines = 0, lineEdges = 0, shortFaces = 0, unread = 0;
  // A statement left out: counted, and the first one's keyword kept for the
  // message.
  auto leaveOut = [&](const char* keyword, const char* keywordEnd) {
    if (unread++ == 0) {
      const std::string_view word(keyword, static_cast<size_t>(keywordEnd - keyword));
      model->firstUnreadStatement = QvHeldName(word.substr(0, kQuotedKeyword));
    }
  };
  const char* lineBegin;
  const char* lineEnd;
  while (file.NextLine(lineBegin, lineEnd)) {
    const char* p = SkipBlanks(lineBegin, lineEnd);
    if (p == lineEnd) continue;
    const char* tokenEnd = SkipWord(p, lineEnd);
    switch (*p) {
      case '#':
        if (tokenEnd - p >= 5 && std::memcmp(p + 1, "MRGB", 4) == 0) model->hasColours = 1;
        break;
      case 'v':
        if (tokenEnd - p == 1) {
          ++vertices;
        } else if (p[1] == 'n') {
          ++normals;
        } else if (p[1] == 't') {
          ++texCoords;
        } else {
          leaveOut(p, tokenEnd);
        }
        break;
      case 'g': {
        const std::string_view word = GroupWord(tokenEnd, lineEnd);
        current = file.LookUp(word);
        if (!current) {
          current = QvObjModel::FindOrAddGroup(model, QvHeldName(word));
          file.groupsByName.emplace(file.KeyOf(word, current), current);
        }
        break;
      }
      case 'f': {
        uint64_t cornerCount = 0;
        for (const char* c = SkipBlanks(tokenEnd, lineEnd); c < lineEnd && *c != '#';
             c = SkipBlanks(SkipCorner(c, lineEnd), lineEnd)) {
          ++cornerCount;
        }
        // A face of fewer than three corners has no area: it is left out and
        // counted, and the rest of the file loads.
        if (cornerCount < 3) {
          ++shortFaces;
          break;
        }
        if (file.type == 2 && cornerCount > static_cast<uint64_t>(kQvObjMaxCorners)) {
          wideCorners += cornerCount;
          if (wideCorners > INT_MAX) return file.Fail("too many corners in faces");
        }
        ++faces;
        triangles += cornerCount - 2;
        current->triangleCount += static_cast<uint32_t>(cornerCount - 2);
        // Every number is later held in an int; refuse files beyond that.
        if (triangles > INT_MAX) return file.Fail("too many triangles");
        break;
      }
      case 'l': {
        // "l" alone: "lod" and other words are not lines.
        if (tokenEnd - p != 1) {
          if (!IsSettingStatement(std::string_view(p, static_cast<size_t>(tokenEnd - p))))
            leaveOut(p, tokenEnd);
          break;
        }
        uint64_t points = 0;
        for (const char* c = SkipBlanks(tokenEnd, lineEnd); c < lineEnd && *c != '#';
             c = SkipBlanks(SkipCorner(c, lineEnd), lineEnd)) {
          ++points;
        }
        // The reference reads faces only; its lines are counted for the log,
        // never refused.
        if (file.type == 2 && points < 2) {
          return file.Fail("line with " + std::to_string(points) +
                           " points (a line needs at least 2)");
        }
        ++lines;
        if (points > 1) lineEdges += points - 1;
        if (file.type == 2 && 2 * lineEdges > INT_MAX) return file.Fail("too many lines");
        break;
      }
      default:
        if (!IsSettingStatement(std::string_view(p, static_cast<size_t>(tokenEnd - p))))
          leaveOut(p, tokenEnd);
        break;
    }
  }
  if (file.readError) return false;
  if (vertices >= INT_MAX || normals >= INT_MAX || texCoords >= INT_MAX) {
    return file.Fail("too many vertices, normals or texture coordinates");
  }
  model->vertexCount = static_cast<uint32_t>(vertices);
  model->normalCount = static_cast<uint32_t>(normals);
  model->texCoordCount = static_cast<uint32_t>(texCoords);
  model->triangleCount = static_cast<uint32_t>(triangles);
  model->polygonCount = static_cast<uint32_t>(faces);
  model->shortFaceCount = static_cast<uint32_t>(std::min<uint64_t>(shortFaces, UINT32_MAX));
  model->unreadStatementCount = static_cast<uint32_t>(std::min<uint64_t>(unread, UINT32_MAX));
  model->lineCount = static_cast<uint32_t>(std::min<uint64_t>(lines, UINT32_MAX));
  model->lineEdgeCount = static_cast<uint32_t>(std::min<uint64_t>(lineEdges, UINT32_MAX));
  if (file.type == 2) {
    QvLargeArrays::Resize(model->wideCorners, static_cast<size_t>(wideCorners));
    QvLargeArrays::Resize(model->lineEdges, 2 * static_cast<size_t>(lineEdges));
  }
  for (QvObjGroup* group = model->groups; group; group = group->next) {
    if (file.type == 1) QvLargeArrays::Resize(group->triangles, group->triangleCount);
    group->triangleCount = 0;
    group->visible = 1;
    group->active = 1;
  }
  return true;
}

bool QvObjReader::ReadTriangles(QvObjModel* model, Source& file) {
  QvObjGroup* current = file.LookUp("world");
  uint32_t triangle = 0;
  const char* lineBegin;
  const char* lineEnd;
  while (file.NextLine(lineBegin, lineEnd)) {
    const char* p = SkipBlanks(lineBegin, lineEnd);
    if (p == lineEnd) continue;
    const char* tokenEnd = SkipWord(p, lineEnd);
    switch (*p) {
      case '#':
      case 'v':
        if (!file.ReadAttribute(model, p, tokenEnd, lineEnd)) return false;
        break;
      case 'g': {
        current = file.LookUp(GroupWord(tokenEnd, lineEnd));
        if (!current) return file.Fail(kChanged);
        break;
      }
      case 'f': {
        if (!file.ReadFace(tokenEnd, lineEnd, model)) return false;
        const size_t n = file.corners.size();
        if (n < 3) break;  // left out; the first pass counted it
        if (model->triangleCount - triangle < n - 2 ||
            current->triangles.size() - current->triangleCount < n - 2) {
          return file.Fail(kChanged);
        }
        // Fan: every further corner makes a triangle with the first corner
        // and the previous triangle's last corner.
        const uint32_t faceFirst = triangle;
        const Corner& first = file.corners[0];
        for (size_t k = 2; k < n; ++k) {
          const Corner* c[3] = {&first, &file.corners[k - 1], &file.corners[k]};
          QvObjTriangle& tri = model->triangles[triangle];
          for (int i = 0; i < 3; ++i) {
            tri.vertexIndices[i] = c[i]->vertex;
            tri.texCoordIndices[i] = c[i]->texCoord;
            tri.normalIndices[i] = c[i]->normal;
          }
          current->triangles[current->triangleCount++] = static_cast<int>(triangle);
          ++triangle;
        }
        // A concave face is split inside itself instead, as soon as all its
        // corners' positions are known.
        if (n > 3) {
          int last = 0;  // the highest vertex the face names
          for (const Corner& c : file.corners) last = std::max(last, c.vertex);
          const float* v = model->vertices.data();
          const Corner* c = file.corners.data();
          if (static_cast<uint32_t>(last) > file.verticesRead) {
            file.unfittedFaces.emplace_back(faceFirst, static_cast<uint32_t>(n));
          } else if (n > 4 || !QvFaceTriangulation::QuadFanPlainlyFits(
                                  &v[3 * size_t(c[0].vertex)], &v[3 * size_t(c[1].vertex)],
                                  &v[3 * size_t(c[2].vertex)], &v[3 * size_t(c[3].vertex)])) {
            QvFaceTriangulation::RefitFace(model, faceFirst, static_cast<uint32_t>(n),
                                           file.scratch);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  if (file.readError) return false;
  if (triangle != model->triangleCount || file.verticesRead != model->vertexCount) {
    return file.Fail(kChanged);
  }
  for (const auto& [first, cornerCount] : file.unfittedFaces)
    QvFaceTriangulation::RefitFace(model, first, cornerCount, file.scratch);
  return true;
}

bool QvObjReader::ReadPolygons(QvObjModel* model, Source& file) {
  uint32_t polygon = 0, lines = 0;
  size_t wide = 0, lineEnds = 0;
  const char* lineBegin;
  const char* lineEnd;
  while (file.NextLine(lineBegin, lineEnd)) {
    const char* p = SkipBlanks(lineBegin, lineEnd);
    if (p == lineEnd) continue;
    const char* tokenEnd = SkipWord(p, lineEnd);
    switch (*p) {
      case '#':
      case 'v':
        if (!file.ReadAttribute(model, p, tokenEnd, lineEnd)) return false;
        break;
      case 'f': {
        if (!file.ReadFace(tokenEnd, lineEnd, model)) return false;
        const size_t n = file.corners.size();
        if (n < 3) break;  // left out; the first pass counted it
        const bool wider = n > static_cast<size_t>(kQvObjMaxCorners);
        if (polygon == model->polygonCount || (wider && model->wideCorners.size() - wide < n)) {
          return file.Fail(kChanged);
        }
        QvObjPolygon& poly = model->polygons[polygon++];
        if (wider) {
          poly.wideFirst = static_cast<int>(wide);
          for (const Corner& c : file.corners) model->wideCorners[wide++] = c.vertex;
        }
        for (size_t k = 0; k < std::min(n, static_cast<size_t>(kQvObjMaxCorners)); ++k) {
          const Corner& c = file.corners[k];
          poly.vertexIndices[k] = c.vertex;
          poly.texCoordIndices[k] = c.texCoord != 0 ? c.texCoord : -1;
          poly.normalIndices[k] = c.normal != 0 ? c.normal : -1;
        }
        poly.cornerCount = static_cast<int>(n);
        break;
      }
      case 'l': {
        if (tokenEnd - p != 1) break;
        if (!file.ReadFace(tokenEnd, lineEnd, model, true)) return false;
        const size_t n = file.corners.size();
        if (lines == model->lineCount || n < 2 || model->lineEdges.size() - lineEnds < 2 * (n - 1))
          return file.Fail(kChanged);
        ++lines;
        for (size_t k = 0; k + 1 < n; ++k) {
          model->lineEdges[lineEnds++] = file.corners[k].vertex;
          model->lineEdges[lineEnds++] = file.corners[k + 1].vertex;
        }
        break;
      }
      default:
        break;
    }
  }
  if (file.readError) return false;
  if (polygon != model->polygonCount || file.verticesRead != model->vertexCount ||
      lines != model->lineCount || wide != model->wideCorners.size() ||
      lineEnds != model->lineEdges.size()) {
    return file.Fail(kChanged);
  }
  return true;
}

QvObjModel* QvObjReader::Read(const std::string& path, int type, QvProgressSink* progress,
                              std::string* error) {
  Source file;
  file.path = path;
  file.type = type;
  std::unique_ptr<QvObjModel> model;
  bool ok = false;
  try {
    if (file.Open()) {
      model = std::make_unique<QvObjModel>();
      model->type = type;
      if (progress) progress->SetProgress(0, kScanningText);
      ok = FirstPass(file, model.get());
      if (ok && model->vertexCount == 0) {
        ok = false;
        file.error = path + ": the file holds no vertices";
      }
      if (ok) {
        const size_t vertexSlots = static_cast<size_t>(model->vertexCount) + 1;
        QvLargeArrays::Assign(model->vertices, 3 * vertexSlots, 0.0f);
        if (model->normalCount != 0)
          QvLargeArrays::Assign(model->normals, 3 * (size_t(model->normalCount) + 1), 0.0f);
        if (model->texCoordCount != 0) {
          QvLargeArrays::Assign(model->texCoords, 2 * (size_t(model->texCoordCount) + 1), 0.0f);
        }
        if (model->hasColours)
          QvLargeArrays::Assign(model->colours, 3 * vertexSlots, kUncolouredByte);
        if (type == 1) {
          QvLargeArrays::Resize(model->triangles, model->triangleCount);
        } else {
          QvLargeArrays::Resize(model->polygons, model->polygonCount);
        }
        ok = file.Rewind();
      }
      if (ok) {
        if (progress) progress->SetProgress(50, kReadingText);
        ok = type == 1 ? ReadTriangles(model.get(), file) : ReadPolygons(model.get(), file);
      }
      file.Close();
      // The window is hidden on every path, not only after a good read.
      if (progress) progress->SetProgress(100, kReadingText);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    file.error = path + ": not enough memory to read the file";
  } catch (const std::length_error&) {
    ok = false;
    file.error = path + ": not enough memory to read the file";
  }
  if (!ok) {
    if (error) *error = file.error;
    return nullptr;
  }
  QvObjModel::ApplyGroupColours(model.get());
  if (error) error->clear();
  return model.release();
}

QvObjModel* QvObjReader::ReadObj(const std::string& path, QvProgressSink* progress,
                                 std::string* error) {
  return Read(path, 1, progress, error);
}

QvObjModel* QvObjReader::ReadObjPolygons(const std::string& path, std::string* error) {
  return Read(path, 2, nullptr, error);
}
