// Numbers in scene files that are not numbers: text, a number with more
// after it, an empty value, values that are not finite or out of their
// field's range. The record holding one is left out (a scene setting keeps
// its default), the rest of the file loads, and the scene is partly loaded:
// the log names the record, a box counts what was left out, the title says
// so. Both the XML file and the text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/QvLocaleFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneFileData.h"

namespace {

// Bad spellings for every numeric field, and those only an integer refuses.
const char* const kBadNumbers[] = {"abc",  "1.5x",  "",     "nan", "NAN", "-inf",
                                   "inf",  "1e999", "0x1A", "1,5", "1 2", "infinity",
                                   "1e39", "-3e30", "--1",  "1e"};
const char* const kBadIntegers[] = {"1.5", "4294967296", "-99999999999999999999", "3000000000",
                                    "1e2"};

class SceneFileNumbers : public QvSmallSceneTest {
 protected:
  void SetUp() override {
    QvSmallSceneTest::SetUp();
    xmlPath = dir.Path("n.qvs");
    ASSERT_EQ(scene.SaveScene(xmlPath.c_str()), 1);
    xml = ReadFileText(xmlPath);
    textPath = dir.Path("n_text.qvs");
    ASSERT_EQ(scene.SaveSceneText(textPath.c_str()), 1);
    text = ReadFileText(textPath);
  }

  // A fresh scene with its own files in the test's folder.
  void Prepare(QvFileTestScene& s) {
    s.m_historyPath = dir.Path("h2.cfg");
    s.m_countersPath = dir.Path("c2.cfg");
  }

  // The XML text with attribute of the nth element called element set to value.
  std::string XmlWith(const char* element, int nth, const char* attribute,
                      const std::string& value) const {
    return XmlWithAttribute(xml, element, nth, attribute, value);
  }

  // The text form with token `token` of a record's line set to value. The
  // records follow a header of version, reference, axis, group count, the
  // group names and four counts.
  std::string TextWith(int line, int token, const std::string& value) const {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t end = text.find('\n', pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    std::string& l = lines.at(static_cast<size_t>(line));
    size_t start = 0;
    for (int k = 0; k < token; ++k) start = l.find(' ', start) + 1;
    const size_t end = l.find(' ', start);
    l.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
    std::string t;
    for (const std::string& each : lines) t += each + "\n";
    return t;
  }
  int RecordLine(char kind, int index) const {
    const int groups = static_cast<int>(scene.GroupsWithTriangles().size());
    const int vertices = 4 + groups + 4;
    const int uvs = vertices + scene.m_numVertices;
    const int edges = uvs + scene.m_numUVs;
    const int faces = edges + scene.m_numEdges;
    return index + (kind == 'v' ? vertices : kind == 'u' ? uvs : kind == 'e' ? edges : faces);
  }

  std::string xmlPath, xml, textPath, text;
};

struct Counts {
  int vertices, uvs, edges, faces, planes, warps;
};

Counts CountsOf(const QvScene& s) {
  int planes = 0, warps = 0;
  for (const QvSymPlane& p : s.m_symPlanes) {
    if (p.readOnly) continue;
    ++planes;
    warps += static_cast<int>(p.warps.size());
  }
  return {s.m_numVertices, s.m_numUVs, s.m_numEdges, s.m_numFaces, planes, warps};
}

// Where a bad number lands, what the load then lacks, and what it tells.
struct Site {
  const char* element;
  int nth;
  const char* attribute;
  bool integer;
  Counts lost;
  const char* told;  // the line of the box and the warning
  const char* note;  // the start of the log's line naming the record
};

// Vertex 2 is a corner of two edges and the second quad; vertex 0 of two
// edges and the first quad.
const char* const kVertexLost = "1 vertex, 2 edges and 1 face were not valid and left out.\n";
const Site kXmlSites[] = {
    {"vertex", 2, "x", false, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 2: x \""},
    {"vertex", 2, "nz", false, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 2: nz \""},
    {"vertex", 0, "group", true, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 0: group \""},
    {"uv", 1, "u", false, {0, 1, 0, 0, 0, 0}, "1 uv was not valid and left out.\n", "uv 1: u \""},
    {"uv", 3, "v", false, {0, 1, 0, 0, 0, 0}, "1 uv was not valid and left out.\n", "uv 3: v \""},
    {"edge",
     0,
     "group",
     true,
     {0, 0, 1, 0, 0, 0},
     "1 edge was not valid and left out.\n",
     "edge 0: group \""},
    {"edge",
     7,
     "v2",
     true,
     {0, 0, 1, 0, 0, 0},
     "1 edge was not valid and left out.\n",
     "edge 7: v2 \""},
    {"face",
     1,
     "numverts",
     true,
     {0, 0, 0, 1, 0, 0},
     "1 face was not valid and left out.\n",
     "face 1: numverts \""},
    {"face",
     2,
     "v4",
     true,
     {0, 0, 0, 1, 0, 0},
     "1 face was not valid and left out.\n",
     "face 2: v4 \""},
    {"face",
     0,
     "uv3",
     true,
     {0, 0, 0, 1, 0, 0},
     "1 face was not valid and left out.\n",
     "face 0: uv3 \""},
    {"symplane",
     0,
     "posx",
     false,
     {0, 0, 0, 0, 1, 2},
     "1 symmetry plane was not valid and left out.\n",
     "symplane 0: posx \""},
    {"symplane",
     0,
     "selected",
     true,
     {0, 0, 0, 0, 1, 2},
     "1 symmetry plane was not valid and left out.\n",
     "symplane 0: selected \""},
    {"warp",
     1,
     "radius",
     false,
     {0, 0, 0, 0, 0, 1},
     "1 warp was not valid and left out.\n",
     "warp 1: radius \""},
    {"warp",
     0,
     "p2y",
     false,
     {0, 0, 0, 0, 0, 1},
     "1 warp was not valid and left out.\n",
     "warp 0: p2y \""},
    {"warp",
     0,
     "enabled",
     true,
     {0, 0, 0, 0, 0, 1},
     "1 warp was not valid and left out.\n",
     "warp 0: enabled \""},
    {"qorvanescene",
     0,
     "yup",
     true,
     {0, 0, 0, 0, 0, 0},
     "1 scene setting was not valid and kept its default.\n",
     "qorvanescene: yup \""},
};

void ExpectLost(const Counts& before, const Counts& after, const Counts& lost,
                const std::string& what) {
  EXPECT_EQ(after.vertices, before.vertices - lost.vertices) << what;
  EXPECT_EQ(after.uvs, before.uvs - lost.uvs) << what;
  EXPECT_EQ(after.edges, before.edges - lost.edges) << what;
  EXPECT_EQ(after.faces, before.faces - lost.faces) << what;
  EXPECT_EQ(after.planes, before.planes - lost.planes) << what;
  EXPECT_EQ(after.warps, before.warps - lost.warps) << what;
}

std::vector<std::string> BadValuesFor(bool integer) {
  std::vector<std::string> values(std::begin(kBadNumbers), std::end(kBadNumbers));
  if (integer) values.insert(values.end(), std::begin(kBadIntegers), std::end(kBadIntegers));
  return values;
}

TEST_F(SceneFileNumbers, AnXmlRecordWithANumberThatIsNotOneIsLeftOutAndTheLoadIsPartial) {
  const Counts whole = CountsOf(scene);
  for (const Site& site : kXmlSites) {
    for (const std::string& bad : BadValuesFor(site.integer)) {
      const std::string what = std::string(site.element) + " " + std::to_string(site.nth) + " " +
                               site.attribute + "=\"" + bad + "\"";
      WriteFileText(xmlPath, XmlWith(site.element, site.nth, site.attribute, bad));
      QvFileTestScene loaded;
      Prepare(loaded);
      ASSERT_EQ(loaded.LoadSceneDialog(xmlPath.c_str()), 1) << what;
      ExpectLost(whole, CountsOf(loaded), site.lost, what);
      EXPECT_EQ(loaded.m_partlyLoaded, 1) << what;
      EXPECT_NE(loaded.m_sceneName.find(" (partly loaded)"), std::string::npos) << what;
      EXPECT_FALSE(loaded.MayReplaceSceneFile()) << what;  // asks first; answered No here
      ASSERT_EQ(loaded.messages.size(), 1u) << what;
      EXPECT_NE(loaded.messages[0].find(xmlPath + "\n\n" + site.told), std::string::npos)
          << what << "\n"
          << loaded.messages[0];
      const std::string log = loaded.LogText();
      EXPECT_NE(log.find("could be taken in:\n" + std::string(site.told)), std::string::npos)
          << what;
      EXPECT_NE(log.find(std::string("  ") + site.note + bad + "\" "), std::string::npos)
          << what << "\n"
          << log;
      EXPECT_EQ(loaded.m_referenceYUp, 1) << what;
      EXPECT_TRUE(loaded.TopologyCachesConsistent()) << what;
    }
  }
}

TEST_F(SceneFileNumbers, TheRecordsAroundALeftOutOneKeepTheirPlacesAndUVs) {
  // Vertex 2 and uv 1 left out: the vertices and uvs after them close up,
  // and every edge, face and corner uv kept still names the same point.
  std::string t = XmlWith("vertex", 2, "y", "abc");
  xml = t;
  t = XmlWith("uv", 1, "v", "nan");
  WriteFileText(xmlPath, t);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(xmlPath.c_str()), 1);
  ASSERT_EQ(loaded.m_numVertices, scene.m_numVertices - 1);
  for (int i = 0; i < loaded.m_numVertices; ++i) {
    const QvVertex& a = scene.m_vertices[i < 2 ? i : i + 1];
    const QvVertex& b = loaded.m_vertices[i];
    EXPECT_NEAR(a.x, b.x, 1e-5f) << i;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << i;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << i;
    EXPECT_EQ(a.group, b.group) << i;
  }
  auto position = [](const QvScene& s, int v) {
    return std::vector<float>{s.m_vertices[v].x, s.m_vertices[v].y, s.m_vertices[v].z};
  };
  // Edges: those without vertex 2, in order.
  std::vector<std::vector<float>> want, got;
  for (int e = 0; e < scene.m_numEdges; ++e) {
    const QvEdge& edge = scene.m_edges[e];
    if (edge.v1 == 2 || edge.v2 == 2) continue;
    want.push_back(position(scene, edge.v1));
    want.push_back(position(scene, edge.v2));
  }
  for (int e = 0; e < loaded.m_numEdges; ++e) {
    got.push_back(position(loaded, loaded.m_edges[e].v1));
    got.push_back(position(loaded, loaded.m_edges[e].v2));
  }
  EXPECT_EQ(got, want);
  // The first quad and the triangle stay; the quad's second corner lost its uv.
  ASSERT_EQ(loaded.m_numFaces, 2);
  ASSERT_EQ(loaded.m_numUVs, 3);
  const QvFace& quad = loaded.m_faces[0];
  ASSERT_EQ(quad.numVerts, 4);
  const float uvs[4][2] = {{0.0f, 1.0f}, {-1.0f, -1.0f}, {0.5f, 0.75f}, {0.75f, 0.625f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(position(loaded, quad.v[k]), position(scene, scene.m_faces[0].v[k])) << k;
    if (uvs[k][0] < 0.0f) {
      EXPECT_EQ(quad.uv[k], -1) << k;
      continue;
    }
    ASSERT_GE(quad.uv[k], 0) << k;
    EXPECT_EQ(loaded.m_uvs[quad.uv[k]].u, uvs[k][0]) << k;
    EXPECT_EQ(loaded.m_uvs[quad.uv[k]].v, uvs[k][1]) << k;
  }
  // Merged, the same file is told the same way.
  loaded.messages.clear();
  ASSERT_EQ(loaded.MergeScene(xmlPath.c_str()), 1);
  ASSERT_EQ(loaded.messages.size(), 1u);
  EXPECT_NE(loaded.messages[0].find("1 vertex, 1 uv, 2 edges and 1 face were not valid"),
            std::string::npos)
      << loaded.messages[0];
  EXPECT_EQ(loaded.m_numVertices, 2 * (scene.m_numVertices - 1));
  EXPECT_TRUE(loaded.TopologyCachesConsistent());
}

TEST_F(SceneFileNumbers, NumbersWithBlanksOrAnotherSpellingStillLoadWhole) {
  const struct {
    const char* element;
    const char* attribute;
    const char* value;
  } cases[] = {
      {"vertex", "x", " 2.5 "}, {"vertex", "x", "+2.5"},  {"vertex", "x", "25e-1"},
      {"vertex", "x", "2.50"},  {"vertex", "x", ".25e1"}, {"vertex", "x", "\t2.5"},
      {"edge", "group", " 2 "}, {"edge", "group", "+2"},  {"edge", "group", "002"},
  };
  for (const auto& c : cases) {
    WriteFileText(xmlPath, XmlWith(c.element, 1, c.attribute, c.value));
    QvFileTestScene loaded;
    Prepare(loaded);
    ASSERT_EQ(loaded.LoadScene(xmlPath.c_str()), 1) << c.value;
    EXPECT_EQ(loaded.m_partlyLoaded, 0) << c.value;
    EXPECT_TRUE(loaded.messages.empty()) << c.value;
    EXPECT_EQ(CountsOf(loaded).vertices, scene.m_numVertices);
    if (std::string(c.element) == "vertex") {
      EXPECT_FLOAT_EQ(loaded.m_vertices[1].x, scene.m_vertices[1].x + 0.5f) << c.value;
    } else {
      EXPECT_EQ(loaded.m_edges[1].group, 2) << c.value;
    }
  }
}

TEST_F(SceneFileNumbers, ADecimalCommaLocaleReadsThePointAndRefusesTheComma) {
  QvCommaLocale comma(LC_ALL);
  if (!comma.Name()) GTEST_SKIP() << kQvNoCommaLocale;
  WriteFileText(xmlPath, XmlWith("vertex", 1, "x", "2.5"));
  QvFileTestScene point;
  Prepare(point);
  const int pointOk = point.LoadScene(xmlPath.c_str());
  WriteFileText(xmlPath, XmlWith("vertex", 1, "x", "2,5"));
  QvFileTestScene commaScene;
  Prepare(commaScene);
  const int commaOk = commaScene.LoadScene(xmlPath.c_str());
  comma.Restore();
  ASSERT_EQ(pointOk, 1);
  EXPECT_EQ(point.m_partlyLoaded, 0);
  EXPECT_FLOAT_EQ(point.m_vertices[1].x, scene.m_vertices[1].x + 0.5f);
  ASSERT_EQ(commaOk, 1);
  EXPECT_EQ(commaScene.m_partlyLoaded, 1);
  EXPECT_EQ(commaScene.m_numVertices, scene.m_numVertices - 1);
}

// ---- the text form --------------------------------------------------------------------

TEST_F(SceneFileNumbers, ATextRecordWithANumberThatIsNotOneIsLeftOutAndTheLoadIsPartial) {
  const Counts whole = CountsOf(scene);
  const struct {
    char kind;  // 'v', 'u', 'e', 'f', or 'a' for the axis line
    int record, token;
    bool integer;
    Counts lost;
    const char* told;
    const char* note;
  } sites[] = {
      {'v', 2, 2, false, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 2: \""},
      {'v', 2, 7, false, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 2: \""},
      {'v', 0, 0, true, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 0: \""},
      {'v', 0, 1, true, {1, 0, 2, 1, 0, 0}, kVertexLost, "vertex 0: \""},
      {'u', 1, 0, false, {0, 1, 0, 0, 0, 0}, "1 uv was not valid and left out.\n", "uv 1: \""},
      {'e', 0, 1, true, {0, 0, 1, 0, 0, 0}, "1 edge was not valid and left out.\n", "edge 0: \""},
      {'e', 7, 3, true, {0, 0, 1, 0, 0, 0}, "1 edge was not valid and left out.\n", "edge 7: \""},
      {'f', 1, 0, true, {0, 0, 0, 1, 0, 0}, "1 face was not valid and left out.\n", "face 1: \""},
      {'f', 0, 7, true, {0, 0, 0, 1, 0, 0}, "1 face was not valid and left out.\n", "face 0: \""},
      {'a',
       0,
       0,
       true,
       {0, 0, 0, 0, 0, 0},
       "1 scene setting was not valid and kept its default.\n",
       "up axis \""},
  };
  for (const auto& site : sites) {
    // A token cannot be empty, nor hold a blank, in a text of blank-separated
    // numbers.
    for (const std::string& bad : BadValuesFor(site.integer)) {
      if (bad.empty() || bad.find(' ') != std::string::npos) continue;
      const std::string what = std::string(1, site.kind) + " " + std::to_string(site.record) +
                               " token " + std::to_string(site.token) + " \"" + bad + "\"";
      const int line = site.kind == 'a' ? 2 : RecordLine(site.kind, site.record);
      WriteFileText(textPath, TextWith(line, site.token, bad));
      QvFileTestScene loaded;
      Prepare(loaded);
      ASSERT_EQ(loaded.LoadSceneText(textPath.c_str()), 1) << what;
      Counts lost = site.lost;
      lost.planes = lost.warps = 0;
      ExpectLost(Counts{whole.vertices, whole.uvs, whole.edges, whole.faces, 0, 0},
                 CountsOf(loaded), lost, what);
      EXPECT_EQ(loaded.m_partlyLoaded, 1) << what;
      EXPECT_NE(loaded.m_sceneName.find(" (partly loaded)"), std::string::npos) << what;
      ASSERT_EQ(loaded.messages.size(), 1u) << what;
      EXPECT_NE(loaded.messages[0].find(textPath + "\n\n" + site.told), std::string::npos)
          << what << "\n"
          << loaded.messages[0];
      EXPECT_NE(loaded.LogText().find(std::string("  ") + site.note + bad + "\" "),
                std::string::npos)
          << what << "\n"
          << loaded.LogText();
      EXPECT_EQ(loaded.m_referenceYUp, 1) << what;
      EXPECT_TRUE(loaded.TopologyCachesConsistent()) << what;
    }
  }
}

TEST_F(SceneFileNumbers, ATextFileCutShortOrWithABadCountIsStillRefusedWhole) {
  const struct {
    std::string content;
    const char* reason;
  } cases[] = {
      {text.substr(0, text.rfind(' ')), "face 2: cut short"},
      {TextWith(4 + 2, 0, "seven"), "a count that is not one"},
      {TextWith(3, 0, "2x"), "no group count"},
  };
  for (const auto& c : cases) {
    WriteFileText(textPath, c.content);
    const int vertices = scene.m_numVertices;
    const size_t logStart = scene.LogText().size();
    EXPECT_EQ(scene.LoadSceneText(textPath.c_str()), 0) << c.reason;
    EXPECT_EQ(scene.m_numVertices, vertices) << c.reason;
    EXPECT_NE(scene.LogText().find(c.reason, logStart), std::string::npos)
        << scene.LogText().substr(logStart);
  }
}

// The log of a load or merge that goes on without some records says what it
// left out and why, and ends by saying the scene came in partly: the edges
// and faces on a vertex left out are left out with it, a record that names
// no vertex is refused, and nothing reads as if the load had stopped or had
// taken the whole file. A whole file ends as it always did.
TEST_F(SceneFileNumbers, TheLogOfAPartLoadSaysWhatWasLeftOutAndThatTheLoadWasPartial) {
  // The lines for the edges and faces the small scene has on vertex 2.
  std::vector<std::string> onVertex2;
  for (int e = 0; e < scene.m_numEdges; ++e) {
    if (scene.m_edges[e].v1 == 2 || scene.m_edges[e].v2 == 2)
      onVertex2.push_back("Edge " + std::to_string(e) + " left out: its vertex 2 was left out\n");
  }
  for (int f = 0; f < scene.m_numFaces; ++f) {
    const QvFace& face = scene.m_faces[f];
    if (std::find(face.v, face.v + face.numVerts, 2) != face.v + face.numVerts)
      onVertex2.push_back("Face " + std::to_string(f) + " left out: its vertex 2 was left out\n");
  }
  ASSERT_EQ(onVertex2.size(), 3u);  // two edges and the second quad
  const int lastEdge = scene.m_numEdges - 1;
  const std::string refusedEdge =
      "Refused edge " + std::to_string(lastEdge) + ": end out of range\n";

  const std::string wholePath = dir.Path("whole.qvs");
  WriteFileText(wholePath, xml);

  enum Form { kXml, kMerge, kText };
  const struct {
    const char* what;
    Form form;
    std::string content;
    std::vector<std::string> lines;  // in this order, before the warning
    const char* last;                // the load's last line
  } cases[] = {
      {"xml vertex x", kXml, XmlWith("vertex", 2, "x", "abc"), onVertex2, "Scene loaded partly\n"},
      {"merged vertex x", kMerge, XmlWith("vertex", 2, "x", "abc"), onVertex2,
       "Scene merged partly\n"},
      {"text vertex x", kText, TextWith(RecordLine('v', 2), 2, "abc"), onVertex2,
       "Scene loaded partly\n"},
      {"xml edge past the vertices",
       kXml,
       XmlWith("edge", lastEdge, "v2", "99"),
       {refusedEdge},
       "Scene loaded partly\n"},
      {"merged edge before the vertices",
       kMerge,
       XmlWith("edge", lastEdge, "v1", "-99"),
       {refusedEdge},
       "Scene merged partly\n"},
      {"text edge past the vertices",
       kText,
       TextWith(RecordLine('e', lastEdge), 3, "99"),
       {refusedEdge},
       "Scene loaded partly\n"},
      {"xml uv", kXml, XmlWith("uv", 1, "u", "abc"), {}, "Scene loaded partly\n"},
      {"xml whole", kXml, xml, {}, "Scene loaded successfully\n"},
      {"merged whole", kMerge, xml, {}, "Scene merged successfully\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& path = c.form == kText ? textPath : xmlPath;
    WriteFileText(path, c.content);
    QvFileTestScene loaded;
    Prepare(loaded);
    // A merge goes into the whole scene: the file's indices are shifted.
    if (c.form == kMerge) {
      ASSERT_EQ(loaded.LoadScene(wholePath.c_str()), 1);
    }
    const size_t logStart = loaded.LogText().size();
    const int ok = c.form == kText    ? loaded.LoadSceneText(path.c_str())
                   : c.form == kMerge ? loaded.MergeScene(path.c_str())
                                      : loaded.LoadScene(path.c_str());
    ASSERT_EQ(ok, 1);
    const std::string log = loaded.LogText().substr(logStart);
    EXPECT_EQ(log.find("aborting"), std::string::npos) << log;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = log.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The list of what was left out comes after the records' own lines.
    const bool partly = std::string(c.last).find("partly") != std::string::npos;
    const size_t warning = log.find("Warning: not all of " + path + " could be taken in:\n");
    EXPECT_EQ(warning != std::string::npos, partly) << log;
    if (partly) {
      EXPECT_GT(warning, at) << log;
      EXPECT_EQ(log.find("successfully"), std::string::npos) << log;
    }
    const size_t lineStart = log.rfind('\n', log.size() - 2);
    EXPECT_EQ(log.substr(lineStart == std::string::npos ? 0 : lineStart + 1), c.last) << log;
  }
}

}  // namespace
