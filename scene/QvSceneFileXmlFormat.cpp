// The XML scene file ("qorvanescene") to and from QvSceneFileData. The text is
// written directly in the layout TinyXML prints (declaration, four-blank
// indentation, empty elements closed with " />"), with TinyXML's own escaping,
// because building a TinyXML tree of a large scene costs more than the whole
// rest of the save; reading has TinyXML parse every element.
#include <tinyxml.h>

#include <cctype>
#include <cstring>

#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"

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
  QvXmlTag& Text(const char* name, const std::string& value) {
    Begin(name);
    std::string encoded;
    TiXmlBase::EncodeString(value, &encoded);
    m_out += encoded;
    m_out += '"';
    return *this;
  }
  QvXmlTag& Int(const char* name, long value) {
    Begin(name);
    QvAppendInt(m_out, value);
    m_out += '"';
    return *this;
  }
  QvXmlTag& Real(const char* name, double value) {
    Begin(name);
    QvAppendFixed(m_out, value);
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
    QvXmlTag(out, 2, Xml::kGroupElement).Text(Xml::kName, name).Empty();
  });

  WriteList(out, Xml::kSymPlanes, data.planes, [&](const QvSymPlane& plane) {
    QvXmlTag tag(out, 2, Xml::kSymPlane);
    if (withSelected) tag.Int(Xml::kSelected, plane.selected);
    tag.Text(Xml::kName, plane.name)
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
            .Text(Xml::kName, w.name)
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
        .Real(Xml::kXYZ[0], v.x)
        .Real(Xml::kXYZ[1], v.y)
        .Real(Xml::kXYZ[2], v.z)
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

int IntAttr(const TiXmlElement* e, const char* name) {
  return static_cast<int>(QvParseLong(e->Attribute(name)));
}

float RealAttr(const TiXmlElement* e, const char* name) {
  return static_cast<float>(QvParseDouble(e->Attribute(name)));
}

std::string TextAttr(const TiXmlElement* e, const char* name) {
  const char* text = e->Attribute(name);
  return text ? std::string(text) : std::string();
}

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
  bool StartTag(TiXmlElement& element, bool& open) {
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

QvSymPlane ReadPlane(const TiXmlElement* e) {
  QvSymPlane plane;
  plane.selected = IntAttr(e, Xml::kSelected);
  plane.name = TextAttr(e, Xml::kName);
  plane.point[0] = RealAttr(e, Xml::kPos[0]);
  plane.point[1] = RealAttr(e, Xml::kPos[1]);
  plane.point[2] = RealAttr(e, Xml::kPos[2]);
  plane.normal[0] = RealAttr(e, Xml::kNormal[0]);
  plane.normal[1] = RealAttr(e, Xml::kNormal[1]);
  plane.normal[2] = RealAttr(e, Xml::kNormal[2]);
  if (const TiXmlElement* warps = e->FirstChildElement(Xml::kWarps)) {
    for (const TiXmlElement* we = warps->FirstChildElement(Xml::kWarp); we;
         we = we->NextSiblingElement(Xml::kWarp)) {
      QvSymWarp w;
      w.name = TextAttr(we, Xml::kName);
      w.radius = RealAttr(we, Xml::kRadius);
      w.handle1[0] = RealAttr(we, Xml::kHandle1[0]);
      w.handle1[1] = RealAttr(we, Xml::kHandle1[1]);
      w.handle2[0] = RealAttr(we, Xml::kHandle2[0]);
      w.handle2[1] = RealAttr(we, Xml::kHandle2[1]);
      w.centre[0] = RealAttr(we, Xml::kXYZ[0]);
      w.centre[1] = RealAttr(we, Xml::kXYZ[1]);
      w.centre[2] = RealAttr(we, Xml::kXYZ[2]);
      w.target[0] = RealAttr(we, Xml::kWarpTarget[0]);
      w.target[1] = RealAttr(we, Xml::kWarpTarget[1]);
      w.target[2] = RealAttr(we, Xml::kWarpTarget[2]);
      w.enabled = IntAttr(we, Xml::kEnabled);
      plane.warps.push_back(w);
    }
  }
  return plane;
}

QvSceneReadStatus Unreadable(std::string* error, const std::string& why) {
  if (error) *error = why;
  return QvSceneReadStatus::kUnreadable;
}

}  // namespace

QvSceneReadStatus QvReadSceneXml(const std::string& path, QvSceneFileData& data,
                                 std::string* error) {
  data = QvSceneFileData();
  std::string text;
  if (!QvReadWholeFile(path, text, error)) return QvSceneReadStatus::kUnreadable;
  // A UTF-8 byte order mark is not part of the document.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  QvXmlWalker walker(text.c_str() + start);
  if (!walker.SkipToTag() || walker.AtEndTag()) return Unreadable(error, "no root element");
  if (walker.TagName() != Xml::kRoot) return Unreadable(error, "no qorvanescene element");

  TiXmlElement root("");
  bool open = false;
  if (!walker.StartTag(root, open)) return Unreadable(error, walker.Error());
  data.appVersion = TextAttr(&root, Xml::kAppVersion);
  data.sceneVersion = TextAttr(&root, Xml::kSceneVersion);
  data.refMesh = TextAttr(&root, Xml::kRefMesh);
  data.yUp = IntAttr(&root, Xml::kYUp);

  bool closed = !open;
  while (open && walker.SkipToTag()) {
    if (walker.AtEndTag()) {
      closed = walker.EndTag(Xml::kRoot);
      break;
    }
    const std::string name = walker.TagName();
    if (name == Xml::kGroups) {
      WalkList(walker, name, Xml::kGroupElement,
               [&](const TiXmlElement* e) { data.groupNames.push_back(TextAttr(e, Xml::kName)); });
    } else if (name == Xml::kSymPlanes) {
      WalkList(walker, name, Xml::kSymPlane,
               [&](const TiXmlElement* e) { data.planes.push_back(ReadPlane(e)); });
    } else if (name == Xml::kVertices) {
      WalkList(walker, name, Xml::kVertex, [&](const TiXmlElement* e) {
        QvSceneFileVertex v;
        v.group = IntAttr(e, Xml::kGroup);
        // Stored positions are read in single precision, as they were held.
        v.x = RealAttr(e, Xml::kXYZ[0]);
        v.y = RealAttr(e, Xml::kXYZ[1]);
        v.z = RealAttr(e, Xml::kXYZ[2]);
        v.nx = RealAttr(e, Xml::kNXYZ[0]);
        v.ny = RealAttr(e, Xml::kNXYZ[1]);
        v.nz = RealAttr(e, Xml::kNXYZ[2]);
        data.vertices.push_back(v);
      });
    } else if (name == Xml::kUVs) {
      WalkList(walker, name, Xml::kUVElement, [&](const TiXmlElement* e) {
        data.uvs.push_back(QvSceneFileUV{RealAttr(e, Xml::kU), RealAttr(e, Xml::kV)});
      });
    } else if (name == Xml::kEdges) {
      WalkList(walker, name, Xml::kEdge, [&](const TiXmlElement* e) {
        data.edges.push_back(QvSceneFileEdge{IntAttr(e, Xml::kGroup), IntAttr(e, Xml::kCorner[0]),
                                             IntAttr(e, Xml::kCorner[1])});
      });
    } else if (name == Xml::kFaces) {
      WalkList(walker, name, Xml::kFace, [&](const TiXmlElement* e) {
        QvSceneFileFace f;
        f.numVerts = IntAttr(e, Xml::kNumVerts);
        f.group = IntAttr(e, Xml::kGroup);
        for (int k = 0; k < 4; ++k) {
          f.v[k] = IntAttr(e, Xml::kCorner[k]);
          f.uv[k] = IntAttr(e, Xml::kCornerUV[k]);
        }
        data.faces.push_back(f);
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
