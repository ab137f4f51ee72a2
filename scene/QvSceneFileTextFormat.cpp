// The plain-text scene form to and from QvSceneFileData. A header of lines
// (version, reference path, up axis, group names), then whitespace-separated
// numbers, one record per line as written. The whole file is parsed before
// anything reaches the scene, so a file cut short is refused as a whole.
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"

std::string QvWriteSceneText(const QvSceneFileData& data) {
  std::string out;
  out.reserve(256 + data.vertices.size() * 80 + data.edges.size() * 24 + data.faces.size() * 40 +
              data.uvs.size() * 20);
  out += "3\n";
  out += data.refMesh;
  out += '\n';
  QvAppendInt(out, data.yUp);
  out += '\n';
  QvAppendInt(out, static_cast<long>(data.groupNames.size()));
  out += '\n';
  for (const std::string& name : data.groupNames) {
    out += name;
    out += '\n';
  }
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
    for (double value : {v.x, v.y, v.z, static_cast<double>(v.nx), static_cast<double>(v.ny),
                         static_cast<double>(v.nz)}) {
      out += ' ';
      QvAppendFixed(out, value);
    }
    out += '\n';
  }
  for (const QvSceneFileUV& uv : data.uvs) {
    QvAppendFixed(out, uv.u);
    out += ' ';
    QvAppendFixed(out, uv.v);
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

locale_t CLocale() {
  static const locale_t c = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Reads whitespace-separated numbers from a position in the text. Every read
// fails once the text is used up or a token does not start with a number,
// and the failure sticks, so a caller checks once after a record.
class QvNumberReader {
 public:
  QvNumberReader(const std::string& text, size_t pos) : m_p(text.c_str() + pos) {}
  int Int() {
    if (!m_ok) return 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(m_p, &end, 10);
    if (end == m_p || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) {
      m_ok = false;
      return 0;
    }
    m_p = end;
    return static_cast<int>(v);
  }
  // Read as single precision; a value that is not finite there, or beyond
  // any position or normal, fails like a missing one.
  double Real() {
    if (!m_ok) return 0.0;
    char* end = nullptr;
    const double v = ::strtod_l(m_p, &end, CLocale());
    const float f = static_cast<float>(v);
    if (end == m_p || !std::isfinite(v) || std::fabs(v) > 1.0e30 || !std::isfinite(f)) {
      m_ok = false;
      return 0.0;
    }
    m_p = end;
    return f;
  }
  bool Ok() const { return m_ok; }
  // Whether at least n more tokens could follow (a cheap bound that keeps a
  // damaged count from reserving absurd amounts of memory).
  bool CouldHold(long records, long perRecord) const {
    const long bytes = static_cast<long>(std::strlen(m_p));
    return records >= 0 && records <= bytes / (2 * perRecord) + 1;
  }

 private:
  const char* m_p;
  bool m_ok = true;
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
  if (!NextLine(text, pos, data.refMesh)) return Malformed(error, "no reference path");
  if (!data.refMesh.empty() && data.refMesh.back() == '\r') data.refMesh.pop_back();
  {
    QvNumberReader header(text, pos);
    data.yUp = header.Int();
    const int groups = header.Int();
    if (!header.Ok() || groups < 0) return Malformed(error, "no group count");
    // The group names are the lines after the group count's line.
    if (!NextLine(text, pos, line) || !NextLine(text, pos, line)) {
      return Malformed(error, "no group count");
    }
    for (int k = 0; k < groups; ++k) {
      if (!NextLine(text, pos, line)) return Malformed(error, "group names cut short");
      data.groupNames.push_back(line);
    }
  }
  QvNumberReader in(text, pos);
  const int numVertices = in.Int();
  const int numUVs = version == 3 ? in.Int() : 0;
  const int numEdges = in.Int();
  const int numFaces = in.Int();
  if (!in.Ok()) return Malformed(error, "counts cut short");
  if (!in.CouldHold(numVertices, 8) || !in.CouldHold(numUVs, 2) || !in.CouldHold(numEdges, 4) ||
      !in.CouldHold(numFaces, 6)) {
    return Malformed(error, "counts larger than the file");
  }
  // Each record is checked as it is read, so that a refusal names it.
  std::string record;
  auto bad = [&](const char* what, size_t index) {
    if (!in.Ok() && record.empty()) record = std::string(what) + " " + std::to_string(index);
    return !in.Ok();
  };
  data.vertices.resize(static_cast<size_t>(numVertices));
  for (size_t i = 0; i < data.vertices.size() && in.Ok(); ++i) {
    QvSceneFileVertex& v = data.vertices[i];
    in.Int();
    v.group = in.Int();
    v.x = in.Real();
    v.y = in.Real();
    v.z = in.Real();
    v.nx = static_cast<float>(in.Real());
    v.ny = static_cast<float>(in.Real());
    v.nz = static_cast<float>(in.Real());
    bad("vertex", i);
  }
  data.uvs.resize(static_cast<size_t>(numUVs));
  for (size_t i = 0; i < data.uvs.size() && in.Ok(); ++i) {
    data.uvs[i].u = static_cast<float>(in.Real());
    data.uvs[i].v = static_cast<float>(in.Real());
    bad("uv", i);
  }
  data.edges.resize(static_cast<size_t>(numEdges));
  for (size_t i = 0; i < data.edges.size() && in.Ok(); ++i) {
    QvSceneFileEdge& e = data.edges[i];
    in.Int();
    e.group = in.Int();
    e.v1 = in.Int();
    e.v2 = in.Int();
    bad("edge", i);
  }
  data.faces.resize(static_cast<size_t>(numFaces));
  for (size_t i = 0; i < data.faces.size() && in.Ok(); ++i) {
    QvSceneFileFace& f = data.faces[i];
    f.numVerts = in.Int();
    f.group = in.Int();
    for (int& v : f.v) v = in.Int();
    if (version == 3) {
      for (int& uv : f.uv) uv = in.Int();
    }
    bad("face", i);
  }
  if (!in.Ok()) {
    if (error) {
      *error = record + ": cut short, or a number that is not one, out of range or not finite";
    }
    return QvSceneReadStatus::kMalformed;
  }
  return QvSceneReadStatus::kOk;
}

}  // namespace

QvSceneReadStatus QvReadSceneText(const std::string& path, QvSceneFileData& data,
                                  std::string* error) {
  return QvReadSceneGuarded(ReadSceneText, path, data, error);
}
