// The XML scene file ("qorvanescene") to and from QvSceneFileData. The text is
// written directly in the layout TinyXML prints (declaration, four-blank
// indentation, empty elements closed with " />"), with TinyXML's own escaping,
// because building a TinyXML tree of a large scene costs more than the whole
// rest of the save; reading goes through TinyXML.
#include <tinyxml.h>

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
  out.reserve(256 + data.vertices.size() * 140 + data.edges.size() * 60 +
              data.faces.size() * 130 + data.uvs.size() * 50);
  out += "<?xml version=\"1.0\" ?>\n";
  QvXmlTag(out, 0, kRoot)
      .Text("appversion", data.appVersion)
      .Text("sceneversion", data.sceneVersion)
      .Int("yup", data.yUp)
      .Text("refmesh", data.refMesh)
      .Open();

  WriteList(out, "groups", data.groupNames, [&](const std::string& name) {
    QvXmlTag(out, 2, "group").Text("name", name).Empty();
  });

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

// The children called childName of the list element listName under root;
// nothing when the list is missing.
template <typename Visit>
void ForEachChild(const TiXmlElement* parent, const char* listName, const char* childName,
                  Visit visit) {
  const TiXmlElement* list = parent->FirstChildElement(listName);
  if (!list) return;
  for (const TiXmlElement* e = list->FirstChildElement(childName); e;
       e = e->NextSiblingElement(childName)) {
    visit(e);
  }
}

}  // namespace

QvSceneReadStatus QvReadSceneXml(const std::string& path, QvSceneFileData& data,
                                 std::string* error) {
  data = QvSceneFileData();
  std::string text;
  if (!QvReadWholeFile(path, text, error)) return QvSceneReadStatus::kUnreadable;
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (doc.Error()) {
    if (error) *error = doc.ErrorDesc();
    return QvSceneReadStatus::kUnreadable;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root || root->ValueStr() != kRoot) {
    if (error) *error = "no qorvanescene element";
    return QvSceneReadStatus::kUnreadable;
  }
  data.appVersion = TextAttr(root, "appversion");
  data.sceneVersion = TextAttr(root, "sceneversion");
  if (data.sceneVersion != "1.0") {
    if (error) *error = "scene version \"" + data.sceneVersion + "\"";
    return QvSceneReadStatus::kBadVersion;
  }
  data.refMesh = TextAttr(root, "refmesh");
  data.yUp = IntAttr(root, "yup");

  ForEachChild(root, "groups", "group",
               [&](const TiXmlElement* e) { data.groupNames.push_back(TextAttr(e, "name")); });

  ForEachChild(root, "symplanes", "symplane", [&](const TiXmlElement* e) {
    QvSymPlane plane;
    plane.selected = IntAttr(e, "selected");
    plane.name = TextAttr(e, "name");
    plane.point[0] = RealAttr(e, "posx");
    plane.point[1] = RealAttr(e, "posy");
    plane.point[2] = RealAttr(e, "posz");
    plane.normal[0] = RealAttr(e, "normalx");
    plane.normal[1] = RealAttr(e, "normaly");
    plane.normal[2] = RealAttr(e, "normalz");
    ForEachChild(e, "warps", "warp", [&](const TiXmlElement* we) {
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
    });
    data.planes.push_back(plane);
  });

  ForEachChild(root, "vertices", "vertex", [&](const TiXmlElement* e) {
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

  ForEachChild(root, "uvs", "uv", [&](const TiXmlElement* e) {
    data.uvs.push_back(QvSceneFileUV{RealAttr(e, "u"), RealAttr(e, "v")});
  });

  ForEachChild(root, "edges", "edge", [&](const TiXmlElement* e) {
    data.edges.push_back(QvSceneFileEdge{IntAttr(e, "group"), IntAttr(e, "v1"), IntAttr(e, "v2")});
  });

  ForEachChild(root, "faces", "face", [&](const TiXmlElement* e) {
    QvSceneFileFace f;
    f.numVerts = IntAttr(e, "numverts");
    f.group = IntAttr(e, "group");
    static const char* const kV[4] = {"v1", "v2", "v3", "v4"};
    static const char* const kUV[4] = {"uv1", "uv2", "uv3", "uv4"};
    for (int k = 0; k < 4; ++k) {
      f.v[k] = IntAttr(e, kV[k]);
      f.uv[k] = IntAttr(e, kUV[k]);
    }
    data.faces.push_back(f);
  });
  return QvSceneReadStatus::kOk;
}
