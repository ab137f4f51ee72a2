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

const char* const kRoot = "qorvanescene";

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
  QvXmlTag(out, 0, kRoot)
      .Text("appversion", data.appVersion)
      .Text("sceneversion", data.sceneVersion)
      .Int("yup", data.yUp)
      .Text("refmesh", data.refMesh)
      .Open();

  WriteList(out, "groups", data.groupNames,
            [&](const std::string& name) { QvXmlTag(out, 2, "group").Text("name", name).Empty(); });

  WriteList(out, "symplanes", data.planes, [&](const QvSymPlane& plane) {
    QvXmlTag tag(out, 2, "symplane");
    if (withSelected) tag.Int("selected", plane.selected);
    tag.Text("name", plane.name)
        .Real("posx", plane.point[0])
        .Real("posy", plane.point[1])
        .Real("posz", plane.point[2])
        .Real("normalx", plane.normal[0])
        .Real("normaly", plane.normal[1])
        .Real("normalz", plane.normal[2])
        .Open();
    QvXmlTag warps(out, 3, "warps");
    if (plane.warps.empty()) {
      warps.Empty();
    } else {
      warps.Open();
      for (const QvSymWarp& w : plane.warps) {
        QvXmlTag(out, 4, "warp")
            .Text("name", w.name)
            .Real("radius", w.radius)
            .Real("x", w.centre[0])
            .Real("y", w.centre[1])
            .Real("z", w.centre[2])
            .Real("wx", w.target[0])
            .Real("wy", w.target[1])
            .Real("wz", w.target[2])
            .Real("p1x", w.handle1[0])
            .Real("p1y", w.handle1[1])
            .Real("p2x", w.handle2[0])
            .Real("p2y", w.handle2[1])
            .Int("enabled", w.enabled)
            .Empty();
      }
      Close(out, 3, "warps");
    }
    Close(out, 2, "symplane");
  });

  WriteList(out, "vertices", data.vertices, [&](const QvSceneFileVertex& v) {
    QvXmlTag(out, 2, "vertex")
        .Int("group", v.group)
        .Real("x", v.x)
        .Real("y", v.y)
        .Real("z", v.z)
        .Real("nx", v.nx)
        .Real("ny", v.ny)
        .Real("nz", v.nz)
        .Empty();
  });

  WriteList(out, "uvs", data.uvs, [&](const QvSceneFileUV& uv) {
    QvXmlTag(out, 2, "uv").Real("u", uv.u).Real("v", uv.v).Empty();
  });

  WriteList(out, "edges", data.edges, [&](const QvSceneFileEdge& e) {
    QvXmlTag(out, 2, "edge").Int("group", e.group).Int("v1", e.v1).Int("v2", e.v2).Empty();
  });

  WriteList(out, "faces", data.faces, [&](const QvSceneFileFace& f) {
    QvXmlTag(out, 2, "face")
        .Int("numverts", f.numVerts)
        .Int("group", f.group)
        .Int("v1", f.v[0])
        .Int("v2", f.v[1])
        .Int("v3", f.v[2])
        .Int("v4", f.v[3])
        .Int("uv1", f.uv[0])
        .Int("uv2", f.uv[1])
        .Int("uv3", f.uv[2])
        .Int("uv4", f.uv[3])
        .Empty();
  });

  Close(out, 0, kRoot);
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
  plane.selected = IntAttr(e, "selected");
  plane.name = TextAttr(e, "name");
  plane.point[0] = RealAttr(e, "posx");
  plane.point[1] = RealAttr(e, "posy");
  plane.point[2] = RealAttr(e, "posz");
  plane.normal[0] = RealAttr(e, "normalx");
  plane.normal[1] = RealAttr(e, "normaly");
  plane.normal[2] = RealAttr(e, "normalz");
  if (const TiXmlElement* warps = e->FirstChildElement("warps")) {
    for (const TiXmlElement* we = warps->FirstChildElement("warp"); we;
         we = we->NextSiblingElement("warp")) {
      QvSymWarp w;
      w.name = TextAttr(we, "name");
      w.radius = RealAttr(we, "radius");
      w.handle1[0] = RealAttr(we, "p1x");
      w.handle1[1] = RealAttr(we, "p1y");
      w.handle2[0] = RealAttr(we, "p2x");
      w.handle2[1] = RealAttr(we, "p2y");
      w.centre[0] = RealAttr(we, "x");
      w.centre[1] = RealAttr(we, "y");
      w.centre[2] = RealAttr(we, "z");
      w.target[0] = RealAttr(we, "wx");
      w.target[1] = RealAttr(we, "wy");
      w.target[2] = RealAttr(we, "wz");
      w.enabled = IntAttr(we, "enabled");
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
  if (walker.TagName() != kRoot) return Unreadable(error, "no qorvanescene element");

  TiXmlElement root("");
  bool open = false;
  if (!walker.StartTag(root, open)) return Unreadable(error, walker.Error());
  data.appVersion = TextAttr(&root, "appversion");
  data.sceneVersion = TextAttr(&root, "sceneversion");
  data.refMesh = TextAttr(&root, "refmesh");
  data.yUp = IntAttr(&root, "yup");

  bool closed = !open;
  while (open && walker.SkipToTag()) {
    if (walker.AtEndTag()) {
      closed = walker.EndTag(kRoot);
      break;
    }
    const std::string name = walker.TagName();
    if (name == "groups") {
      WalkList(walker, name, "group",
               [&](const TiXmlElement* e) { data.groupNames.push_back(TextAttr(e, "name")); });
    } else if (name == "symplanes") {
      WalkList(walker, name, "symplane",
               [&](const TiXmlElement* e) { data.planes.push_back(ReadPlane(e)); });
    } else if (name == "vertices") {
      WalkList(walker, name, "vertex", [&](const TiXmlElement* e) {
        QvSceneFileVertex v;
        v.group = IntAttr(e, "group");
        // Stored positions are read in single precision, as they were held.
        v.x = RealAttr(e, "x");
        v.y = RealAttr(e, "y");
        v.z = RealAttr(e, "z");
        v.nx = RealAttr(e, "nx");
        v.ny = RealAttr(e, "ny");
        v.nz = RealAttr(e, "nz");
        data.vertices.push_back(v);
      });
    } else if (name == "uvs") {
      WalkList(walker, name, "uv", [&](const TiXmlElement* e) {
        data.uvs.push_back(QvSceneFileUV{RealAttr(e, "u"), RealAttr(e, "v")});
      });
    } else if (name == "edges") {
      WalkList(walker, name, "edge", [&](const TiXmlElement* e) {
        data.edges.push_back(
            QvSceneFileEdge{IntAttr(e, "group"), IntAttr(e, "v1"), IntAttr(e, "v2")});
      });
    } else if (name == "faces") {
      WalkList(walker, name, "face", [&](const TiXmlElement* e) {
        static const char* const kV[4] = {"v1", "v2", "v3", "v4"};
        static const char* const kUV[4] = {"uv1", "uv2", "uv3", "uv4"};
        QvSceneFileFace f;
        f.numVerts = IntAttr(e, "numverts");
        f.group = IntAttr(e, "group");
        for (int k = 0; k < 4; ++k) {
          f.v[k] = IntAttr(e, kV[k]);
          f.uv[k] = IntAttr(e, kUV[k]);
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
