// Hostile scene files: markup that would break the XML parser, indices that
// would wrap, files that are no files. Each is refused with a reason naming
// what and where, and the scene, its reference and its files stay as they
// were. (A record holding a number that is not one is left out, the rest
// loading: scene_file_numbers_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneFileData.h"

namespace {

class SceneFileRefusal : public QvSmallSceneTest {
 protected:
  void SetUp() override {
    QvSmallSceneTest::SetUp();
    good = dir.Path("good.qvs");
    ASSERT_EQ(scene.SaveScene(good.c_str()), 1);
    text = ReadFileText(good);
  }

  // The file with its first occurrence of from replaced by to.
  std::string With(const std::string& from, const std::string& to) const {
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  }

  // Loads, then merges, the text and expects both refused with the scene
  // unchanged and a log line holding reason after the path.
  void ExpectRefused(const std::string& content, const std::string& reason) {
    const std::string path = dir.Path("bad.qvs");
    WriteFileText(path, content);
    ExpectPathRefused(path, reason);
  }
  void ExpectPathRefused(const std::string& path, const std::string& reason) {
    const QvObjModel* model = scene.m_reference;
    const int vertices = scene.m_numVertices, edges = scene.m_numEdges, faces = scene.m_numFaces,
              uvs = scene.m_numUVs;
    const size_t planes = scene.m_symPlanes.size();
    const float x = scene.m_vertices[1].x;
    const std::vector<std::string> recent = scene.m_recentFiles;
    for (int merge = 0; merge < 2; ++merge) {
      const size_t logStart = scene.LogText().size();
      scene.messages.clear();
      EXPECT_EQ(merge ? scene.MergeScene(path.c_str()) : scene.LoadScene(path.c_str()), 0)
          << reason;
      EXPECT_EQ(scene.m_reference, model) << reason;
      EXPECT_EQ(scene.m_numVertices, vertices) << reason;
      EXPECT_EQ(scene.m_numEdges, edges) << reason;
      EXPECT_EQ(scene.m_numFaces, faces) << reason;
      EXPECT_EQ(scene.m_numUVs, uvs) << reason;
      EXPECT_EQ(scene.m_symPlanes.size(), planes) << reason;
      EXPECT_EQ(scene.m_vertices[1].x, x) << reason;
      EXPECT_EQ(scene.m_recentFiles, recent) << reason;
      // The message's own first line, then the file and the reason.
      ASSERT_EQ(scene.messages.size(), 1u) << reason;
      const std::string failure = merge ? "Error merging scene" : "Error loading scene";
      EXPECT_EQ(scene.messages[0].rfind(failure + "\n\n" + path + "\n", 0), 0u)
          << scene.messages[0];
      const std::string log = scene.LogText().substr(logStart);
      const std::string first = merge ? "Error merging scene " : "Error loading scene ";
      EXPECT_NE(log.find(first + path + "\n" + reason), std::string::npos) << log;
    }
  }

  std::string good, text;
};

// ---- markup ---------------------------------------------------------------------------

std::string ManyAttributes(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text;
}

TEST_F(SceneFileRefusal, MarkupThatWouldBreakTheParserIsRefusedBeforeIt) {
  const struct {
    std::string content;
    const char* reason;
  } cases[] = {
      // 15 bytes that reached an assertion inside the XML library.
      {"<qorvanescene><", "the file ends with '<'"},
      {std::string("<qorvanescene><\0<a/>", 20), "a NUL byte at line 1"},
      // A character's first byte at the end sent the parser past the text
      // (a fuzzing finding): the first of four bytes, and of three.
      {"<qorvanescene>\n<groups>\n<group name=\"\xF3\xF3",
       "a character cut short by the end of the file at line 3"},
      {"<qorvanescene>\n\xE2\x82", "a character cut short by the end of the file at line 2"},
      {"<qorvanescene>\n\n< qorvanescene>", "a '<' that starts no element at line 3"},
      {"<qorvanescene>\n<vertices>\n</ >", "a '<' that starts no element at line 3"},
      {"<qorvanescene>\n<vertices a=\"1>2\"", "a tag that is never closed at line 2"},
      {"<qorvanescene><!-- open", "a comment that is never closed at line 1"},
      {"<qorvanescene></vertices></qorvanescene>", "an end tag that closes no element"},
      {"<qorvanescene>\n<![CDATA[ <", "a character data section that is never closed at line 2"},
      // The parser's time grows with the square of a tag's attributes.
      {"<qorvanescene>\n<vertices><vertex" + ManyAttributes(65) + "/>",
       "a tag of more than 64 attributes at line 2"},
  };
  for (const auto& c : cases) ExpectRefused(c.content, c.reason);
}

TEST_F(SceneFileRefusal, DeepNestingIsRefusedBeforeTheParserRecursesIntoIt) {
  // 40 000 levels overflowed the parser's stack; 17 are already more than a
  // scene file has.
  for (int depth : {17, 40000}) {
    std::string deep = "<qorvanescene sceneversion=\"1.0\">\n<groups>\n";
    for (int i = 0; i < depth; ++i) deep += "<a>";
    ExpectRefused(deep, "elements nested more than 16 deep at line 3");
  }
  // Sixteen levels of elements the program does not read are passed over.
  std::string nested = "<x>";
  for (int i = 0; i < 14; ++i) nested = "<x>" + nested + "</x>";
  nested += "</x>";
  const std::string path = dir.Path("nested.qvs");
  WriteFileText(path, With("<groups>", nested + "<groups>"));
  QvFileTestScene loaded;
  loaded.m_historyPath = dir.Path("h2.cfg");
  loaded.m_countersPath = dir.Path("c2.cfg");
  EXPECT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.m_numFaces, scene.m_numFaces);
}

TEST_F(SceneFileRefusal, AFileThatIsNoRegularFileIsNotRead) {
  // A device would be read without end.
  ExpectPathRefused("/dev/zero", "not a regular file");
  ExpectPathRefused(dir.Dir(), "is a folder");
}

// ---- numbers --------------------------------------------------------------------------

TEST_F(SceneFileRefusal, MergedIndicesNearTheIntLimitAreRefusedNotWrapped) {
  // The merge shifts every index by the scene's vertex count; an index near
  // the limit must not overflow into a valid one.
  const std::string path = dir.Path("edge.qvs");
  WriteFileText(path, With("<edge group=\"1\" v1=\"0\" v2=\"1\"",
                           "<edge group=\"1\" v1=\"2147483647\" v2=\"1\""));
  const int vertices = scene.m_numVertices, edges = scene.m_numEdges;
  ASSERT_EQ(scene.MergeScene(path.c_str()), 1);
  EXPECT_EQ(scene.m_numVertices, 2 * vertices);
  EXPECT_EQ(scene.m_numEdges, 2 * edges - 1);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

}  // namespace
