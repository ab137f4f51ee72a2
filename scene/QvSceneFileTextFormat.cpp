// The plain-text scene form to and from QvSceneFileData. A header of lines
// (version, reference path, up axis, group names), then whitespace-separated
// numbers, one record per line as written. The whole file is parsed before
// anything reaches the scene, so a file cut short is refused as a whole.
#include <string>

#include "geometry/QvNameText.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"

namespace {

// A group name and the reference path are lines of their own, so what a
// line cannot hold is escaped: a line break as "\n", a carriage return as
// "\r" (a line's last one is taken for the end of a DOS line), a backslash
// as "\\". A backslash before anything else stands for itself, so names and
// paths of older files read as they always did unless they hold one of
// those three pairs.
void AppendEscapedLine(std::string& out, const std::string& bytes) {
  for (const char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  out += '\n';
}

std::string UnescapedLine(const std::string& line) {
  std::string bytes;
  bytes.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (line[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
      bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
    } else {
      bytes += line[i];
    }
  }
  return bytes;
}

void AppendNameLine(std::string& out, const std::string& held) {
  AppendEscapedLine(out, QvIsHeldName(held) ? held : QvHeldName(held));
}

std::string NameOfLine(const std::string& line) { return QvHeldName(UnescapedLine(line)); }

}  // namespace

std::string QvWriteSceneText(const QvSceneFileData& data) {
  std::string out;
  out.reserve(256 + data.vertices.size() * 80 + data.edges.size() * 24 + data.faces.size() * 40 +
              data.uvs.size() * 20);
  out += "3\n";
  AppendEscapedLine(out, data.refMesh);
  QvAppendInt(out, data.yUp);
  out += '\n';
  QvAppendInt(out, static_cast<long>(data.groupNames.size()));
  out += '\n';
  for (const std::string& name : data.groupNames) AppendNameLine(out, name);
  for (size_t count :
       {data.vertices.size(), data.uvs.size(), data.edges.size(), data.faces.size()}) {
    QvAppendInt(out, static_cast<long>(count));
    out += '\n';
  }
  // The leading field of vertex and edge lines is the record's index; readers
  // skip it.
  long index = 0;
  for (const QvSceneFileVertex& v : data.vertices) {
    QvAppendInt(out, index++);
    out += ' ';
    QvAppendInt(out, v.group);
    const double position[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
      out += ' ';
      QvAppendScenePosition(out, position[k], data.axes[k]);
    }
    for (float value : {v.nx, v.ny, v.nz}) {
      out += ' ';
      QvAppendSceneReal(out, value);
    }
    out += '\n';
  }
  for (const QvSceneFileUV& uv : data.uvs) {
    QvAppendSceneReal(out, uv.u);
    out += ' ';
    QvAppendSceneReal(out, uv.v);
    out += '\n';
  }
  index = 0;
  for (const QvSceneFileEdge& e : data.edges) {
    QvAppendInt(out, index++);
    for (int value : {e.group, e.v1, e.v2}) {
      out += ' ';
      QvAppendInt(out, value);
    }
    out += '\n';
  }
  for (const QvSceneFileFace& f : data.faces) {
    QvAppendInt(out, f.numVerts);
    for (int value :
         {f.group, f.v[0], f.v[1], f.v[2], f.v[3], f.uv[0], f.uv[1], f.uv[2], f.uv[3]}) {
      out += ' ';
      QvAppendInt(out, value);
    }
    out += '\n';
  }
  return out;
}

namespace {

// Reads whitespace-separated numbers from a position in the text, one token
// at a time. A token that is not wholly a number of its kind (or out of its
// range, or not finite) marks the record being read as not valid, with the
// first such token kept to be named; the reading goes on with the next token.
// Once the text is used up every read fails, and that failure sticks, so a
// caller checks once after a record.
class QvNumberReader {
 public:
  QvNumberReader(const std::string& text, size_t pos)
      : m_p(text.c_str() + pos), m_end(text.c_str() + text.size()) {}
  int Int() {
    int value = 0;
    const char* why = nullptr;
    if (NextToken() && !QvParseSceneInt(m_token, m_p, value, &why)) {
      Refuse(why);
      return 0;
    }
    return value;
  }
  // Read as single precision, as the positions were held.
  double Real() {
    double value = 0.0;
    const char* why = nullptr;
    if (NextToken() && !QvParseSceneReal(m_token, m_p, value, &why)) {
      Refuse(why);
      return 0.0;
    }
    return static_cast<float>(value);
  }
  bool Ok() const { return m_ok; }
  // Starts a record: forgets the previous record's problem.
  void BeginRecord() { m_problem.clear(); }
  bool RecordBad() const { return !m_problem.empty(); }
  const std::string& Problem() const { return m_problem; }
  // Whether at least n more tokens could follow (a cheap bound that keeps a
  // damaged count from reserving absurd amounts of memory).
  bool CouldHold(long records, long perRecord) const {
    const long bytes = static_cast<long>(m_end - m_p);
    return records >= 0 && records <= bytes / (2 * perRecord) + 1;
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  // The next token as [m_token, m_p); false, and failing for good, at the end.
  bool NextToken() {
    if (!m_ok) return false;
    while (m_p < m_end && IsBlank(*m_p)) ++m_p;
    if (m_p == m_end || *m_p == '\0') {
      m_ok = false;
      return false;
    }
    m_token = m_p;
    while (m_p < m_end && !IsBlank(*m_p) && *m_p != '\0') ++m_p;
    return true;
  }
  void Refuse(const char* why) {
    if (!m_problem.empty()) return;
    std::string value(m_token, m_p);
    if (value.size() > 40) value = value.substr(0, 40) + "...";
    m_problem = "\"" + value + "\" " + why;
  }

  const char* m_p;
  const char* m_end;
  const char* m_token = nullptr;
  bool m_ok = true;
  std::string m_problem;
};

// The line starting at pos without its line break (and a carriage return
// before it); pos moves past the break. False at the end of the text.
bool NextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  size_t end = text.find('\n', pos);
  const size_t next = end == std::string::npos ? text.size() : end + 1;
  if (end == std::string::npos) end = text.size();
  line.assign(text, pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos = next;
  return true;
}

QvSceneReadStatus Malformed(std::string* error, const char* what) {
  if (error) *error = what;
  return QvSceneReadStatus::kMalformed;
}

}  // namespace

namespace {

QvSceneReadStatus ReadSceneText(const std::string& path, QvSceneFileData& data,
                                std::string* error) {
  std::string text;
  if (!QvReadRegularFile(path, text, static_cast<size_t>(-1), error))
    return QvSceneReadStatus::kUnreadable;
  size_t pos = 0;
  std::string line;
  if (!NextLine(text, pos, line)) return Malformed(error, "empty file");
  const long version = QvParseLong(line.c_str());
  if (version != 2 && version != 3) {
    if (error) *error = "file version " + std::to_string(version);
    return QvSceneReadStatus::kBadVersion;
  }
  data.textVersion = static_cast<int>(version);
  if (!NextLine(text, pos, line)) return Malformed(error, "no reference path");
  data.refMesh = UnescapedLine(line);
  {
    QvNumberReader header(text, pos);
    const int yUp = header.Int();
    if (header.RecordBad()) {
      // The axis keeps its default.
      ++data.invalid.settings;
      data.invalid.Note("up axis " + header.Problem() + ": the default 1 kept");
    } else {
      data.yUp = yUp;
    }
    header.BeginRecord();
    const int groups = header.Int();
    if (!header.Ok() || header.RecordBad() || groups < 0) return Malformed(error, "no group count");
    // The group names are the lines after the group count's line.
    if (!NextLine(text, pos, line) || !NextLine(text, pos, line)) {
      return Malformed(error, "no group count");
    }
    for (int k = 0; k < groups; ++k) {
      if (!NextLine(text, pos, line)) return Malformed(error, "group names cut short");
      data.groupNames.push_back(NameOfLine(line));
    }
  }
  QvNumberReader in(text, pos);
  const int numVertices = in.Int();
  const int numUVs = version == 3 ? in.Int() : 0;
  const int numEdges = in.Int();
  const int numFaces = in.Int();
  if (!in.Ok()) return Malformed(error, "counts cut short");
  if (in.RecordBad()) return Malformed(error, "a count that is not one");
  if (!in.CouldHold(numVertices, 8) || !in.CouldHold(numUVs, 2) || !in.CouldHold(numEdges, 4) ||
      !in.CouldHold(numFaces, 6)) {
    return Malformed(error, "counts larger than the file");
  }
  // A record cut short refuses the file, naming it; one holding a number
  // that cannot be read is counted, noted and left out.
  QvSceneFileInvalid& invalid = data.invalid;
  std::string record;
  auto leftOut = [&](const char* what, size_t index, const char* outcome = "left out") {
    if (!in.Ok()) {
      if (record.empty()) record = std::string(what) + " " + std::to_string(index);
      return false;
    }
    if (!in.RecordBad()) return false;
    invalid.Note(std::string(what) + " " + std::to_string(index) + ": " + in.Problem() + ": " +
                 outcome);
    return true;
  };
  data.vertices.resize(static_cast<size_t>(numVertices));
  for (size_t i = 0; i < data.vertices.size() && in.Ok(); ++i) {
    QvSceneFileVertex& v = data.vertices[i];
    in.BeginRecord();
    in.Int();
    v.group = in.Int();
    v.x = in.Real();
    v.y = in.Real();
    v.z = in.Real();
    v.nx = static_cast<float>(in.Real());
    v.ny = static_cast<float>(in.Real());
    v.nz = static_cast<float>(in.Real());
    if (leftOut("vertex", i)) {
      v.valid = false;
      ++invalid.vertices;
    }
  }
  data.uvs.resize(static_cast<size_t>(numUVs));
  for (size_t i = 0; i < data.uvs.size() && in.Ok(); ++i) {
    in.BeginRecord();
    data.uvs[i].u = static_cast<float>(in.Real());
    data.uvs[i].v = static_cast<float>(in.Real());
    if (leftOut("uv", i, "left out, its corners without a uv")) {
      data.uvs[i].valid = false;
      ++invalid.uvs;
    }
  }
  data.edges.reserve(static_cast<size_t>(numEdges));
  for (int i = 0; i < numEdges && in.Ok(); ++i) {
    QvSceneFileEdge e;
    in.BeginRecord();
    in.Int();
    e.group = in.Int();
    e.v1 = in.Int();
    e.v2 = in.Int();
    if (leftOut("edge", static_cast<size_t>(i))) {
      ++invalid.edges;
    } else if (in.Ok()) {
      data.edges.push_back(e);
    }
  }
  data.faces.reserve(static_cast<size_t>(numFaces));
  for (int i = 0; i < numFaces && in.Ok(); ++i) {
    QvSceneFileFace f;
    in.BeginRecord();
    f.numVerts = in.Int();
    f.group = in.Int();
    for (int& v : f.v) v = in.Int();
    if (version == 3) {
      for (int& uv : f.uv) uv = in.Int();
    }
    if (leftOut("face", static_cast<size_t>(i))) {
      ++invalid.faces;
    } else if (in.Ok()) {
      data.faces.push_back(f);
    }
  }
  if (!in.Ok()) {
    if (record.empty()) record = "the counts";
    if (error) *error = record + ": cut short";
    return QvSceneReadStatus::kMalformed;
  }
  return QvSceneReadStatus::kOk;
}

}  // namespace

QvSceneReadStatus QvReadSceneText(const std::string& path, QvSceneFileData& data,
                                  std::string* error) {
  return QvReadSceneGuarded(ReadSceneText, path, data, error);
}
