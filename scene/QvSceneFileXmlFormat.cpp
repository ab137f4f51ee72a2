// The XML scene file ("qorvanescene") to and from QvSceneFileData. The text is
// written directly in the layout TinyXML prints (declaration, four-blank
// indentation, empty elements closed with " />"), with TinyXML's own escaping,
// because building a TinyXML tree of a large scene costs more than the whole
// rest of the save; reading has TinyXML parse every element.
#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>

#include "geometry/QvNameText.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvXmlMarkup.h"

namespace {

// Every element and attribute name of the file, spelt once for the writer
// and the reader alike.
namespace Xml {
const char* const kRoot = "qorvanescene";
const char* const kGroups = "groups";
const char* const kGroupElement = "group";
const char* const kSymPlanes = "symplanes";
const char* const kSymPlane = "symplane";
const char* const kWarps = "warps";
const char* const kWarp = "warp";
const char* const kVertices = "vertices";
const char* const kVertex = "vertex";
const char* const kUVs = "uvs";
const char* const kUVElement = "uv";
const char* const kEdges = "edges";
const char* const kEdge = "edge";
const char* const kFaces = "faces";
const char* const kFace = "face";

const char* const kAppVersion = "appversion";
const char* const kSceneVersion = "sceneversion";
const char* const kYUp = "yup";
const char* const kRefMesh = "refmesh";
const char* const kName = "name";
const char* const kSelected = "selected";
const char* const kRadius = "radius";
const char* const kEnabled = "enabled";
const char* const kGroup = "group";
const char* const kNumVerts = "numverts";
const char* const kU = "u";
const char* const kV = "v";
const char* const kPos[3] = {"posx", "posy", "posz"};
const char* const kNormal[3] = {"normalx", "normaly", "normalz"};
const char* const kXYZ[3] = {"x", "y", "z"};
const char* const kNXYZ[3] = {"nx", "ny", "nz"};
const char* const kWarpTarget[3] = {"wx", "wy", "wz"};
const char* const kHandle1[2] = {"p1x", "p1y"};
const char* const kHandle2[2] = {"p2x", "p2y"};
const char* const kCorner[4] = {"v1", "v2", "v3", "v4"};
const char* const kCornerUV[4] = {"uv1", "uv2", "uv3", "uv4"};
}  // namespace Xml

// One element's start tag, built attribute by attribute.
class QvXmlTag {
 public:
  QvXmlTag(std::string& out, int depth, const char* name) : m_out(out) {
    m_out.append(static_cast<size_t>(depth) * 4, ' ');
    m_out += '<';
    m_out += name;
  }
  // Escaped as TinyXML escapes, except that an '&' is always written as
  // "&amp;": TinyXML passes "&#x" through as a character reference already
  // made, so a name holding that text would read back as another.
  QvXmlTag& Text(const char* name, const std::string& value) {
    Begin(name);
    for (const char c : value) {
      switch (c) {
        case '&':
          m_out += "&amp;";
          break;
        case '<':
          m_out += "&lt;";
          break;
        case '>':
          m_out += "&gt;";
          break;
        case '"':
          m_out += "&quot;";
          break;
        case '\'':
          m_out += "&apos;";
          break;
        default:
          if (static_cast<unsigned char>(c) < 32) {
            static const char kHex[] = "0123456789ABCDEF";
            m_out += "&#x";
            m_out += kHex[(c >> 4) & 15];
            m_out += kHex[c & 15];
            m_out += ';';
          } else {
            m_out += c;
          }
      }
    }
    m_out += '"';
    return *this;
  }
  // A name, as held: never bytes that are not UTF-8, which the parser would
  // take with the quote after them.
  QvXmlTag& Name(const char* name, const std::string& value) {
    return QvIsHeldName(value) ? Text(name, value) : Text(name, QvHeldName(value));
  }
  QvXmlTag& Int(const char* name, long value) {
    Begin(name);
    QvAppendInt(m_out, value);
    m_out += '"';
    return *this;
  }
  QvXmlTag& Real(const char* name, double value) {
    Begin(name);
    QvAppendSceneReal(m_out, value);
    m_out += '"';
    return *this;
  }
  QvXmlTag& Position(const char* name, double value, const QvSceneAxis& axis) {
    Begin(name);
    QvAppendScenePosition(m_out, value, axis);
    m_out += '"';
    return *this;
  }
  void Empty() { m_out += " />\n"; }
  void Open() { m_out += ">\n"; }

 private:
  void Begin(const char* name) {
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
  }
  std::string& m_out;
};

void Close(std::string& out, int depth, const char* name) {
  out.append(static_cast<size_t>(depth) * 4, ' ');
  out += "</";
  out += name;
  out += ">\n";
}

// A list element: empty form when it has no children.
template <typename List, typename WriteChild>
void WriteList(std::string& out, const char* name, const List& list, WriteChild child) {
  QvXmlTag tag(out, 1, name);
  if (list.empty()) {
    tag.Empty();
    return;
  }
  tag.Open();
  for (const auto& item : list) child(item);
  Close(out, 1, name);
}

}  // namespace

std::string QvWriteSceneXml(const QvSceneFileData& data, bool withSelected) {
  std::string out;
  // Room for the usual line lengths, so that the text is not moved as it grows.
  out.reserve(1024 + data.vertices.size() * 180 + data.edges.size() * 64 + data.faces.size() * 160 +
              data.uvs.size() * 56);
  out += "<?xml version=\"1.0\" ?>\n";
  QvXmlTag(out, 0, Xml::kRoot)
      .Text(Xml::kAppVersion, data.appVersion)
      .Text(Xml::kSceneVersion, data.sceneVersion)
      .Int(Xml::kYUp, data.yUp)
      .Text(Xml::kRefMesh, data.refMesh)
      .Open();

  WriteList(out, Xml::kGroups, data.groupNames, [&](const std::string& name) {
    QvXmlTag(out, 2, Xml::kGroupElement).Name(Xml::kName, name).Empty();
  });

  WriteList(out, Xml::kSymPlanes, data.planes, [&](const QvSymPlane& plane) {
    QvXmlTag tag(out, 2, Xml::kSymPlane);
    if (withSelected) tag.Int(Xml::kSelected, plane.selected);
    tag.Name(Xml::kName, plane.name)
        .Real(Xml::kPos[0], plane.point[0])
        .Real(Xml::kPos[1], plane.point[1])
        .Real(Xml::kPos[2], plane.point[2])
        .Real(Xml::kNormal[0], plane.normal[0])
        .Real(Xml::kNormal[1], plane.normal[1])
        .Real(Xml::kNormal[2], plane.normal[2])
        .Open();
    QvXmlTag warps(out, 3, Xml::kWarps);
    if (plane.warps.empty()) {
      warps.Empty();
    } else {
      warps.Open();
      for (const QvSymWarp& w : plane.warps) {
        QvXmlTag(out, 4, Xml::kWarp)
            .Name(Xml::kName, w.name)
            .Real(Xml::kRadius, w.radius)
            .Real(Xml::kXYZ[0], w.centre[0])
            .Real(Xml::kXYZ[1], w.centre[1])
            .Real(Xml::kXYZ[2], w.centre[2])
            .Real(Xml::kWarpTarget[0], w.target[0])
            .Real(Xml::kWarpTarget[1], w.target[1])
            .Real(Xml::kWarpTarget[2], w.target[2])
            .Real(Xml::kHandle1[0], w.handle1[0])
            .Real(Xml::kHandle1[1], w.handle1[1])
            .Real(Xml::kHandle2[0], w.handle2[0])
            .Real(Xml::kHandle2[1], w.handle2[1])
            .Int(Xml::kEnabled, w.enabled)
            .Empty();
      }
      Close(out, 3, Xml::kWarps);
    }
    Close(out, 2, Xml::kSymPlane);
  });

  WriteList(out, Xml::kVertices, data.vertices, [&](const QvSceneFileVertex& v) {
    QvXmlTag(out, 2, Xml::kVertex)
        .Int(Xml::kGroup, v.group)
        .Position(Xml::kXYZ[0], v.x, data.axes[0])
        .Position(Xml::kXYZ[1], v.y, data.axes[1])
        .Position(Xml::kXYZ[2], v.z, data.axes[2])
        .Real(Xml::kNXYZ[0], v.nx)
        .Real(Xml::kNXYZ[1], v.ny)
        .Real(Xml::kNXYZ[2], v.nz)
        .Empty();
  });

  WriteList(out, Xml::kUVs, data.uvs, [&](const QvSceneFileUV& uv) {
    QvXmlTag(out, 2, Xml::kUVElement).Real(Xml::kU, uv.u).Real(Xml::kV, uv.v).Empty();
  });

  WriteList(out, Xml::kEdges, data.edges, [&](const QvSceneFileEdge& e) {
    QvXmlTag(out, 2, Xml::kEdge)
        .Int(Xml::kGroup, e.group)
        .Int(Xml::kCorner[0], e.v1)
        .Int(Xml::kCorner[1], e.v2)
        .Empty();
  });

  WriteList(out, Xml::kFaces, data.faces, [&](const QvSceneFileFace& f) {
    QvXmlTag(out, 2, Xml::kFace)
        .Int(Xml::kNumVerts, f.numVerts)
        .Int(Xml::kGroup, f.group)
        .Int(Xml::kCorner[0], f.v[0])
        .Int(Xml::kCorner[1], f.v[1])
        .Int(Xml::kCorner[2], f.v[2])
        .Int(Xml::kCorner[3], f.v[3])
        .Int(Xml::kCornerUV[0], f.uv[0])
        .Int(Xml::kCornerUV[1], f.uv[1])
        .Int(Xml::kCornerUV[2], f.uv[2])
        .Int(Xml::kCornerUV[3], f.uv[3])
        .Empty();
  });

  Close(out, 0, Xml::kRoot);
  return out;
}

namespace {

// Elements of the scene file nest five deep (the root, "symplanes",
// "symplane", "warps", "warp"). Others' elements are passed over, but never
// to a depth at which the XML parser's recursion would exhaust the stack or
// its time grow out of bounds.
constexpr int kMaxDepth = 16;

// The attributes of one record ("vertex 12"). A missing attribute reads as 0
// as it always has; one that is present must hold a number, whole, in its
// field's range (and a real a finite one of a sensible size), or the record
// is not valid: Bad() then holds, and the first problem is kept to be named.
class QvRecordReader {
 public:
  QvRecordReader(const TiXmlElement* e, const char* what, size_t index)
      : m_e(e), m_what(what), m_index(index) {}

  int Int(const char* name) {
    const char* text = m_e->Attribute(name);
    int value = 0;
    const char* why = nullptr;
    if (text && !QvParseSceneInt(text, text + std::strlen(text), value, &why)) {
      Refuse(name, text, why);
      return 0;
    }
    return value;
  }

  // A stored position, in double precision: the load rounds it into the
  // view once.
  double Position(const char* name) {
    const char* text = m_e->Attribute(name);
    double value = 0.0;
    const char* why = nullptr;
    if (text && !QvParseScenePosition(text, text + std::strlen(text), value, &why)) {
      Refuse(name, text, why);
      return 0.0;
    }
    return value;
  }

  // Any other real, held in single precision.
  float Real(const char* name) { return static_cast<float>(Position(name)); }

  std::string Text(const char* name) {
    const char* text = m_e->Attribute(name);
    return text ? std::string(text) : std::string();
  }

  // A name as held (valid UTF-8). Name values are made UTF-8 before the
  // parser sees them, but a character reference can still name no character
  // (a surrogate), and a file of another writer may spell an attribute so
  // that the repair does not find it.
  std::string Name(const char* name) { return QvHeldName(Text(name)); }

  bool Bad() const { return !m_problem.empty(); }

  // Refuses the record for a problem of its own, put after its name.
  void Note(const std::string& problem) {
    if (Bad()) return;
    m_problem = std::string(m_what) + (m_index != kNoIndex ? " " + std::to_string(m_index) : "") +
                ": " + problem;
  }

  // Refuses the record for what several attributes say together, each read
  // on its own (a plane's normal): named, with their texts as the file spells
  // them. Missing ones (which read as 0) are named as missing, not given a
  // text the file does not hold.
  void RefuseTogether(const char* name, const char* const* attributes, int count, const char* why) {
    std::string value, missing;
    for (int k = 0; k < count; ++k) {
      const char* text = m_e->Attribute(attributes[k]);
      std::string& list = text ? value : missing;
      if (!list.empty()) list += text ? " " : ", ";
      list += text ? text : attributes[k];
    }
    if (missing.empty()) {
      Refuse(name, value.c_str(), why);
    } else if (value.empty()) {
      Note(std::string("no ") + name + " (" + missing + " missing) " + why);
    } else {
      Note(std::string(name) + " \"" + Shortened(value) + "\" (" + missing + " missing) " + why);
    }
  }

  // True when the record is not valid; its problem then goes to the notes.
  bool LeftOut(QvSceneFileInvalid& invalid, const char* outcome = "left out") const {
    if (!Bad()) return false;
    invalid.Note(m_problem + ": " + outcome);
    return true;
  }

 private:
  void Refuse(const char* name, const char* text, const char* why) {
    Note(std::string(name) + " \"" + Shortened(text ? text : "") + "\" " + why);
  }
  static std::string Shortened(std::string value) {
    if (value.size() > 40) value = value.substr(0, 40) + "...";
    return value;
  }

 public:
  static constexpr size_t kNoIndex = static_cast<size_t>(-1);

 private:
  const TiXmlElement* m_e;
  const char* m_what;
  size_t m_index;
  std::string m_problem;
};

// Walks the document between elements and has TinyXML parse each element.
// A scene of 50 000 faces holds millions of attributes: built as one TinyXML
// tree they cost more than a second in allocations, while one element at a
// time reuses the same few blocks. Every element is still parsed by TinyXML;
// this only finds where elements start and end.
class QvXmlWalker {
 public:
  explicit QvXmlWalker(const char* text) : m_p(text) {}

  bool Failed() const { return m_failed; }
  const std::string& Error() const { return m_error; }

  // Skips blanks, comments, processing instructions, declarations and text
  // up to the next start or end tag; false at the end of the text.
  bool SkipToTag() {
    while (!m_failed) {
      while (*m_p && *m_p != '<') ++m_p;  // blanks and character data
      if (!*m_p) return false;
      if (Starts("<!--")) {
        if (!SkipPast("-->")) return Fail("unterminated comment");
      } else if (Starts("<?")) {
        if (!SkipPast("?>")) return Fail("unterminated declaration");
      } else if (Starts("<!")) {
        if (!SkipPast(">")) return Fail("unterminated declaration");
      } else {
        return true;
      }
    }
    return false;
  }

  bool AtEndTag() const { return Starts("</"); }

  // The name of the tag at the cursor ('<' or "</" included).
  std::string TagName() const {
    const char* q = m_p + (AtEndTag() ? 2 : 1);
    const char* start = q;
    while (*q && !std::isspace(static_cast<unsigned char>(*q)) && *q != '>' && *q != '/') ++q;
    return std::string(start, q);
  }

  // Consumes the end tag "</name>" at the cursor.
  bool EndTag(const std::string& name) {
    if (!AtEndTag() || TagName() != name) return Fail("expected </" + name + ">");
    if (!SkipPast(">")) return Fail("unterminated end tag");
    return true;
  }

  // Parses the whole element at the cursor (start tag, children, end tag)
  // into element.
  bool Element(TiXmlElement& element) {
    const char* next = element.Parse(m_p, nullptr, TIXML_ENCODING_UTF8);
    if (!next) return Fail("malformed element <" + TagName() + ">");
    m_p = next;
    return true;
  }

  // Parses only the start tag at the cursor into element (its attributes),
  // leaving the cursor after it. open is false for an empty element "<x/>".
  // The attribute rawName, when given, is taken out before the parser sees
  // the tag and handed back in rawValue byte for byte (QvTakeRawAttribute).
  bool StartTag(TiXmlElement& element, bool& open, const char* rawName = nullptr,
                std::string* rawValue = nullptr) {
    const char* q = m_p;
    char quote = 0;
    for (; *q; ++q) {
      if (quote) {
        if (*q == quote) quote = 0;
      } else if (*q == '"' || *q == '\'') {
        quote = *q;
      } else if (*q == '>') {
        break;
      }
    }
    if (!*q) return Fail("unterminated start tag");
    open = q[-1] != '/';
    std::string tag(m_p, q);
    if (open) tag += '/';
    tag += '>';
    if (rawName) QvTakeRawAttribute(tag, rawName, *rawValue);
    if (!element.Parse(tag.c_str(), nullptr, TIXML_ENCODING_UTF8)) {
      return Fail("malformed start tag <" + TagName() + ">");
    }
    m_p = q + 1;
    return true;
  }

  bool Fail(const std::string& error) {
    if (!m_failed) m_error = error;
    m_failed = true;
    return false;
  }

 private:
  bool Starts(const char* prefix) const {
    return std::strncmp(m_p, prefix, std::strlen(prefix)) == 0;
  }
  bool SkipPast(const char* end) {
    const char* q = std::strstr(m_p, end);
    if (!q) return false;
    m_p = q + std::strlen(end);
    return true;
  }

  const char* m_p;
  bool m_failed = false;
  std::string m_error;
};

// The children called childName of the list element at the walker's cursor,
// each handed to visit; other children are parsed and skipped.
template <typename Visit>
bool WalkList(QvXmlWalker& walker, const std::string& listName, const char* childName,
              Visit visit) {
  TiXmlElement list("");
  bool open = false;
  if (!walker.StartTag(list, open)) return false;
  if (!open) return true;
  while (walker.SkipToTag()) {
    if (walker.AtEndTag()) return walker.EndTag(listName);
    TiXmlElement child("");
    if (!walker.Element(child)) return false;
    if (child.ValueStr() == childName) visit(&child);
  }
  return walker.Fail("the file ends inside <" + listName + ">");
}

// A plane with its warps; false when the plane's own numbers are not valid
// or its normal gives it no direction. A warp that is not valid is left out
// of it.
bool ReadPlane(const TiXmlElement* e, size_t index, QvSymPlane& plane,
               QvSceneFileInvalid& invalid) {
  QvRecordReader r(e, "symplane", index);
  plane.selected = r.Int(Xml::kSelected);
  plane.name = r.Name(Xml::kName);
  for (int k = 0; k < 3; ++k) {
    plane.point[k] = r.Real(Xml::kPos[k]);
    plane.normal[k] = r.Real(Xml::kNormal[k]);
  }
  // A plane that mirrors nothing, whatever its warps say.
  if (!r.Bad() && !QvSymPlaneNormalHasDirection(plane.normal))
    r.RefuseTogether("normal", Xml::kNormal, 3, "gives the plane no direction");
  // The plane is held with a normal of unit length: only the direction
  // mirrors, and a unit normal is written and read back as it is held,
  // where a normal as small as 4e-7 was written as 0 and a slanted one of
  // that size came back turned. With it, and the point within the scene's
  // range, mirroring any point of the range stays finite; the test below
  // keeps that the rule for any plane taken.
  if (!r.Bad()) QvSymPlaneMakeUnitNormal(plane.normal);
  if (!r.Bad() && !QvSymPlaneMirrorsFinitely(plane, kQvSceneRange))
    r.Note("point and normal mirror points of the scene to no finite place");
  const TiXmlElement* warps = e->FirstChildElement(Xml::kWarps);
  if (r.LeftOut(invalid, "left out with its warps")) {
    ++invalid.planes;
    if (warps) {
      for (const TiXmlElement* we = warps->FirstChildElement(Xml::kWarp); we;
           we = we->NextSiblingElement(Xml::kWarp))
        ++invalid.planeWarps;
    }
    return false;
  }
  if (warps) {
    size_t n = 0;
    for (const TiXmlElement* we = warps->FirstChildElement(Xml::kWarp); we;
         we = we->NextSiblingElement(Xml::kWarp), ++n) {
      QvRecordReader w(we, "warp", n);
      QvSymWarp warp;
      warp.name = w.Name(Xml::kName);
      warp.radius = w.Real(Xml::kRadius);
      warp.handle1[0] = w.Real(Xml::kHandle1[0]);
      warp.handle1[1] = w.Real(Xml::kHandle1[1]);
      warp.handle2[0] = w.Real(Xml::kHandle2[0]);
      warp.handle2[1] = w.Real(Xml::kHandle2[1]);
      for (int k = 0; k < 3; ++k) {
        warp.centre[k] = w.Real(Xml::kXYZ[k]);
        warp.target[k] = w.Real(Xml::kWarpTarget[k]);
      }
      warp.enabled = w.Int(Xml::kEnabled);
      if (w.LeftOut(invalid)) {
        ++invalid.warps;
      } else {
        plane.warps.push_back(warp);
      }
    }
  }
  return true;
}

// Scenes saved before names were held as UTF-8 hold a name as the bytes its
// reference spelt it with, which the parser takes for the start of a longer
// character, the closing quote with it. Each name attribute's value is read
// as the text it spells, so such a scene loads with its names; nothing else
// is touched (a reference path names a file by its bytes).
std::string Utf8Names(const std::string& text) {
  const char* const kNameStart = " name=\"";
  const size_t startLength = std::strlen(kNameStart);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t copied = 0;
  for (size_t pos = 0; (pos = text.find(kNameStart, pos)) != std::string::npos;) {
    const size_t value = pos + startLength;
    const size_t end = text.find('"', value);
    if (end == std::string::npos) break;
    const std::string_view bytes = std::string_view(text).substr(value, end - value);
    if (!QvIsUtf8(bytes)) {
      out.append(text, copied, value - copied);
      out += QvUtf8FromBytes(bytes);
      copied = end;
    }
    pos = end + 1;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

QvSceneReadStatus Unreadable(std::string* error, const std::string& why) {
  if (error) *error = why;
  return QvSceneReadStatus::kUnreadable;
}

}  // namespace

namespace {

QvSceneReadStatus ReadSceneXml(const std::string& path, QvSceneFileData& data, std::string* error) {
  std::string text;
  std::string why;
  if (!QvReadRegularFile(path, text, static_cast<size_t>(-1), &why)) return Unreadable(error, why);
  if (!QvIsUtf8(text)) text = Utf8Names(text);
  text = QvRegularEntities(text);
  // A UTF-8 byte order mark is not part of the document.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const std::string shape = QvCheckXmlMarkup(text, start, kMaxDepth);
  if (!shape.empty()) return Unreadable(error, shape);
  QvXmlWalker walker(text.c_str() + start);
  if (!walker.SkipToTag() || walker.AtEndTag()) return Unreadable(error, "no root element");
  if (walker.TagName() != Xml::kRoot) return Unreadable(error, "no qorvanescene element");

  TiXmlElement root("");
  bool open = false;
  // The reference path names a file by its bytes, which need not be UTF-8.
  std::string refMesh;
  if (!walker.StartTag(root, open, Xml::kRefMesh, &refMesh)) {
    return Unreadable(error, walker.Error());
  }
  // A record whose numbers cannot be read is counted and left out; the axis
  // keeps its default.
  QvSceneFileInvalid& invalid = data.invalid;
  QvRecordReader r(&root, Xml::kRoot, QvRecordReader::kNoIndex);
  data.appVersion = r.Text(Xml::kAppVersion);
  data.sceneVersion = r.Text(Xml::kSceneVersion);
  data.refMesh = refMesh;
  const int yUp = r.Int(Xml::kYUp);
  if (r.LeftOut(invalid, "the default 1 kept")) {
    ++invalid.settings;
  } else {
    data.yUp = yUp;
  }

  bool closed = !open;
  while (open && walker.SkipToTag()) {
    if (walker.AtEndTag()) {
      closed = walker.EndTag(Xml::kRoot);
      break;
    }
    const std::string name = walker.TagName();
    if (name == Xml::kGroups) {
      WalkList(walker, name, Xml::kGroupElement, [&](const TiXmlElement* e) {
        data.groupNames.push_back(
            QvRecordReader(e, "group", data.groupNames.size()).Name(Xml::kName));
      });
    } else if (name == Xml::kSymPlanes) {
      WalkList(walker, name, Xml::kSymPlane, [&](const TiXmlElement* e) {
        QvSymPlane plane;
        if (ReadPlane(e, data.planes.size() + invalid.planes, plane, invalid))
          data.planes.push_back(plane);
      });
    } else if (name == Xml::kVertices) {
      WalkList(walker, name, Xml::kVertex, [&](const TiXmlElement* e) {
        QvRecordReader v(e, Xml::kVertex, data.vertices.size());
        QvSceneFileVertex vertex;
        vertex.group = v.Int(Xml::kGroup);
        vertex.x = v.Position(Xml::kXYZ[0]);
        vertex.y = v.Position(Xml::kXYZ[1]);
        vertex.z = v.Position(Xml::kXYZ[2]);
        vertex.nx = v.Real(Xml::kNXYZ[0]);
        vertex.ny = v.Real(Xml::kNXYZ[1]);
        vertex.nz = v.Real(Xml::kNXYZ[2]);
        if (v.LeftOut(invalid)) {
          vertex.valid = false;
          ++invalid.vertices;
        }
        data.vertices.push_back(vertex);
      });
    } else if (name == Xml::kUVs) {
      WalkList(walker, name, Xml::kUVElement, [&](const TiXmlElement* e) {
        QvRecordReader uv(e, Xml::kUVElement, data.uvs.size());
        QvSceneFileUV record;
        record.u = uv.Real(Xml::kU);
        record.v = uv.Real(Xml::kV);
        if (uv.LeftOut(invalid, "left out, its corners without a uv")) {
          record.valid = false;
          ++invalid.uvs;
        }
        data.uvs.push_back(record);
      });
    } else if (name == Xml::kEdges) {
      WalkList(walker, name, Xml::kEdge, [&](const TiXmlElement* e) {
        QvRecordReader rec(e, Xml::kEdge, data.edges.size() + invalid.edges);
        QvSceneFileEdge edge;
        edge.group = rec.Int(Xml::kGroup);
        edge.v1 = rec.Int(Xml::kCorner[0]);
        edge.v2 = rec.Int(Xml::kCorner[1]);
        if (rec.LeftOut(invalid)) {
          ++invalid.edges;
        } else {
          data.edges.push_back(edge);
        }
      });
    } else if (name == Xml::kFaces) {
      WalkList(walker, name, Xml::kFace, [&](const TiXmlElement* e) {
        QvRecordReader rec(e, Xml::kFace, data.faces.size() + invalid.faces);
        QvSceneFileFace f;
        f.numVerts = rec.Int(Xml::kNumVerts);
        f.group = rec.Int(Xml::kGroup);
        for (int k = 0; k < 4; ++k) {
          f.v[k] = rec.Int(Xml::kCorner[k]);
          f.uv[k] = rec.Int(Xml::kCornerUV[k]);
        }
        if (rec.LeftOut(invalid)) {
          ++invalid.faces;
        } else {
          data.faces.push_back(f);
        }
      });
    } else {
      TiXmlElement other("");
      walker.Element(other);  // an element this program does not read
    }
    if (walker.Failed()) break;
  }
  if (walker.Failed()) return Unreadable(error, walker.Error());
  if (!closed) return Unreadable(error, "the file ends inside <qorvanescene>");
  if (data.sceneVersion != "1.0") {
    if (error) *error = "scene version \"" + data.sceneVersion + "\"";
    return QvSceneReadStatus::kBadVersion;
  }
  return QvSceneReadStatus::kOk;
}

}  // namespace

QvSceneReadStatus QvReadSceneGuarded(QvSceneReader read, const std::string& path,
                                     QvSceneFileData& data, std::string* error) {
  data = QvSceneFileData();
  try {
    return read(path, data, error);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  data = QvSceneFileData();
  if (error) *error = "not enough memory to read the file";
  return QvSceneReadStatus::kUnreadable;
}

QvSceneReadStatus QvReadSceneXml(const std::string& path, QvSceneFileData& data,
                                 std::string* error) {
  return QvReadSceneGuarded(ReadSceneXml, path, data, error);
}
