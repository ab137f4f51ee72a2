// The XML and text scene files: golden output, round trips, merging, and the
// failures that must leave the user's scene and files alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fixtures/QvLocaleFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvObjModel.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reference = WriteBoxReference(dir.Path("ref.obj"));
    scene.m_historyPath = dir.Path("qv_history.cfg");
    scene.m_countersPath = dir.Path("qv_dynamic.cfg");
    BuildSmallScene(scene, reference);
  }
  // A second scene with its own files in the same folder.
  void Prepare(QvFileTestScene& other) {
    other.m_historyPath = dir.Path("qv_history2.cfg");
    other.m_countersPath = dir.Path("qv_dynamic2.cfg");
    other.AddDefaultSymPlanes();
  }
  bool Sent(const QvFileTestScene& s, int code) {
    return std::find(s.recorder.codes.begin(), s.recorder.codes.end(), code) !=
           s.recorder.codes.end();
  }
  QvTempDir dir;
  std::string reference;
  QvFileTestScene scene;
};

// Answers every dialog with a fixed path, or cancels when it is empty.
class FixedChooser : public QvFileChooser {
 public:
  explicit FixedChooser(std::string answer) : m_answer(std::move(answer)) {}
  bool ChooseFile(Mode, const std::string& title, const std::string& folder, const std::string&,
                  const std::string&, std::string& path) override {
    titles.push_back(title);
    folders.push_back(folder);
    if (m_answer.empty()) return false;
    path = m_answer;
    return true;
  }
  std::vector<std::string> titles;
  std::vector<std::string> folders;

 private:
  std::string m_answer;
};

// A scene whose Yes/No questions are answered from `answer` and recorded.
class AnsweringScene : public QvFileTestScene {
 public:
  int OnAskYesNo(const char* caption, const char* text) override {
    questions.push_back(std::string(caption) + ": " + text);
    return answer;
  }
  int answer = 0;
  std::vector<std::string> questions;
};

}  // namespace

TEST_F(SceneFile, XmlMatchesGolden) {
  scene.m_referencePath = "ref.obj";  // a path independent of the test folder
  ExpectMatchesGolden(QvWriteSceneXml(scene.TakeSceneFileData(1), true), "scene_small.qvs");
  ExpectMatchesGolden(QvWriteSceneXml(scene.TakeSceneFileData(1), false), "scene_small_backup.qvs");
}

TEST_F(SceneFile, TextMatchesGolden) {
  scene.m_referencePath = "ref.obj";
  ExpectMatchesGolden(QvWriteSceneText(scene.TakeSceneFileData(0)), "scene_small_text.qvs");
}

TEST_F(SceneFile, SaveThenLoadGivesTheSameScene) {
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  EXPECT_TRUE(Sent(scene, NOTIFY_SCENE_SAVED));
  EXPECT_EQ(scene.m_hasSceneFile, 1);

  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  ExpectSameScene(scene, loaded);
  EXPECT_TRUE(loaded.TopologyCachesConsistent());
  EXPECT_EQ(loaded.m_hasSceneFile, 1);
  EXPECT_EQ(loaded.m_toolChainMode, 3);
  // The loaded custom plane is the selected one; the built-ins are not doubled.
  const int active = loaded.GetActiveSymPlane();
  ASSERT_GE(active, 0);
  EXPECT_EQ(loaded.m_symPlanes[active].name, "mirror");
  EXPECT_EQ(loaded.m_symPlanes.size(), scene.m_symPlanes.size());
  // Group names come back in the reference's order of groups with triangles.
  const std::vector<QvObjGroup*> groups = loaded.GroupsWithTriangles();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->name, "top");
  EXPECT_EQ(groups[1]->name, "rest");
  // Faces are taken as stored: no dirty vertex is left for a cycle search.
  for (const QvVertex& v : loaded.m_vertices) EXPECT_EQ(v.dirty, 0);
  EXPECT_TRUE(Sent(loaded, NOTIFY_SCENE_LOADED));
  const long uvSets =
      std::count(loaded.recorder.codes.begin(), loaded.recorder.codes.end(), NOTIFY_FACE_UV_SET);
  EXPECT_EQ(uvSets, 4 * loaded.m_numFaces);
}

// A scene records the axis its reference was read with, not the view's
// setting: a scene over a Z-up reference, saved while the setting says Y,
// opens again on the same turned reference with its vertices in place.
TEST_F(SceneFile, TheFileKeepsTheAxisItsReferenceWasReadWith) {
  QvFileTestScene zUp;
  Prepare(zUp);
  ASSERT_EQ(zUp.m_yUp, 1);
  ASSERT_EQ(zUp.LoadReferenceMesh(reference.c_str(), 0), 1);
  zUp.AddVertexAt(0.25f, 0.5f, -0.75f);
  const std::string path = dir.Path("zup.qvs");
  ASSERT_EQ(zUp.SaveScene(path.c_str()), 1);
  EXPECT_NE(ReadFileText(path).find(" yup=\"0\" "), std::string::npos);

  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.m_referenceYUp, 0);
  ASSERT_EQ(loaded.m_numVertices, 1);
  EXPECT_NEAR(loaded.m_vertices[0].x, 0.25f, 1e-5f);
  EXPECT_NEAR(loaded.m_vertices[0].y, 0.5f, 1e-5f);
  EXPECT_NEAR(loaded.m_vertices[0].z, -0.75f, 1e-5f);
  // Saved again from there, it still says Z.
  ASSERT_EQ(loaded.SaveScene(path.c_str()), 1);
  EXPECT_NE(ReadFileText(path).find(" yup=\"0\" "), std::string::npos);
}

TEST_F(SceneFile, RenamedGroupsTravelWithTheFile) {
  scene.GroupsWithTriangles()[1]->name = "lid";
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.GroupsWithTriangles()[1]->name, "lid");
}

TEST_F(SceneFile, TextSaveThenLoadGivesTheSameRecords) {
  const std::string path = dir.Path("t.qvs");
  ASSERT_EQ(scene.SaveSceneText(path.c_str()), 1);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadSceneText(path.c_str()), 1);
  QvSceneComparison how;
  how.tolerance = 1e-6f;
  how.cornersAsSets = true;
  how.planes = false;
  ExpectSameScene(scene, loaded, how);
  EXPECT_TRUE(loaded.TopologyCachesConsistent());
}

TEST_F(SceneFile, VersionTwoTextFilesCarryNoUVs) {
  const std::string path = dir.Path("v2.qvs");
  WriteFileText(path, "2\n" + reference +
                          "\n1\n2\nrest\ntop\n3\n3\n1\n"
                          "0 1 0.1 0.1 0 0 0 1\n1 0 0.5 0.1 0 0 0 1\n2 2 0.1 0.5 0 0 0 1\n"
                          "0 0 0 1\n1 0 1 2\n2 0 2 0\n"
                          "3 1 0 1 2 2\n");
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadSceneText(path.c_str()), 1);
  EXPECT_EQ(loaded.m_numVertices, 3);
  EXPECT_EQ(loaded.m_numEdges, 3);
  EXPECT_EQ(loaded.m_numFaces, 1);
  EXPECT_EQ(loaded.m_numUVs, 0);
  EXPECT_EQ(loaded.m_faces[0].group, 1);
  EXPECT_EQ(loaded.m_vertices[2].group, 2);
  EXPECT_EQ(
      std::count(loaded.recorder.codes.begin(), loaded.recorder.codes.end(), NOTIFY_FACE_UV_SET),
      0);
}

TEST_F(SceneFile, MergeShiftsIndicesAndKeepsThePlanes) {
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  const int n = scene.m_numVertices, m = scene.m_numUVs, e = scene.m_numEdges, f = scene.m_numFaces;
  const size_t planes = scene.m_symPlanes.size();
  ASSERT_EQ(scene.MergeScene(path.c_str()), 1);
  ASSERT_EQ(scene.m_numVertices, 2 * n);
  ASSERT_EQ(scene.m_numUVs, 2 * m);
  ASSERT_EQ(scene.m_numFaces, 2 * f);
  EXPECT_EQ(scene.m_numEdges, 2 * e);
  EXPECT_EQ(scene.m_symPlanes.size(), planes);
  for (int i = 0; i < f; ++i) {
    const QvFace& a = scene.m_faces[i];
    const QvFace& b = scene.m_faces[f + i];
    for (int k = 0; k < a.numVerts; ++k) {
      EXPECT_EQ(b.v[k], a.v[k] + n);
      EXPECT_EQ(b.uv[k], a.uv[k] == -1 ? -1 : a.uv[k] + m);
    }
  }
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST_F(SceneFile, RefusedVersionsLeaveTheSceneAlone) {
  const std::string base =
      ReadFileText((scene.SaveScene(dir.Path("s.qvs").c_str()), dir.Path("s.qvs")));
  const std::string tag = "sceneversion=\"1.0\"";
  ASSERT_NE(base.find(tag), std::string::npos);
  for (const std::string replacement :
       {"sceneversion=\"1.00\"", "sceneversion=\"\"", "", "sceneversion=\"2.0\""}) {
    std::string text = base;
    text.replace(text.find(tag), tag.size(), replacement);
    const std::string path = dir.Path("v.qvs");
    WriteFileText(path, text);
    const int before = scene.m_numVertices;
    scene.messages.clear();
    scene.captions.clear();
    EXPECT_EQ(scene.LoadScene(path.c_str()), 0) << replacement;
    EXPECT_EQ(scene.m_numVertices, before);
    ASSERT_EQ(scene.messages.size(), 1u);
    EXPECT_EQ(scene.messages[0], "Error: Invalid file version");
    EXPECT_EQ(scene.captions[0], "Load Scene");
    // A merge says the same under its own caption.
    scene.messages.clear();
    scene.captions.clear();
    EXPECT_EQ(scene.MergeScene(path.c_str()), 0) << replacement;
    EXPECT_EQ(scene.m_numVertices, before);
    EXPECT_EQ(scene.messages, std::vector<std::string>{"Error: Invalid file version"});
    EXPECT_EQ(scene.captions, std::vector<std::string>{"Merge Scene"});
  }
}

TEST_F(SceneFile, UnreadableFilesLeaveTheSceneAlone) {
  const std::string good = dir.Path("good.qvs");
  ASSERT_EQ(scene.SaveScene(good.c_str()), 1);
  const std::string text = ReadFileText(good);
  // Each message box opens with its own line, then names the file and why.
  auto names = [](const std::string& message, const std::string& first, const std::string& file) {
    return message.rfind(first + "\n\n" + file + "\n", 0) == 0 &&
           message.size() > first.size() + file.size() + 3;
  };
  const struct {
    std::string content;
    const char* what;
  } cases[] = {{text.substr(0, text.size() / 2), "truncated"},
               {"<other/>", "wrong root"},
               {"not xml at all <", "not XML"},
               {"", "empty"}};
  for (const auto& c : cases) {
    const std::string path = dir.Path("bad.qvs");
    WriteFileText(path, c.content);
    const int vertices = scene.m_numVertices, faces = scene.m_numFaces;
    scene.messages.clear();
    scene.captions.clear();
    EXPECT_EQ(scene.LoadScene(path.c_str()), 0) << c.what;
    EXPECT_EQ(scene.m_numVertices, vertices) << c.what;
    EXPECT_EQ(scene.m_numFaces, faces) << c.what;
    ASSERT_EQ(scene.messages.size(), 1u) << c.what;
    EXPECT_TRUE(names(scene.messages[0], "Error loading scene", path)) << scene.messages[0];
    EXPECT_EQ(scene.captions, std::vector<std::string>{"Load Scene"}) << c.what;
    scene.messages.clear();
    scene.captions.clear();
    EXPECT_EQ(scene.MergeScene(path.c_str()), 0) << c.what;
    EXPECT_EQ(scene.m_numVertices, vertices) << c.what;
    ASSERT_EQ(scene.messages.size(), 1u) << c.what;
    EXPECT_TRUE(names(scene.messages[0], "Error merging scene", path)) << scene.messages[0];
    EXPECT_EQ(scene.captions, std::vector<std::string>{"Merge Scene"}) << c.what;
  }
  scene.messages.clear();
  const std::string missing = dir.Path("missing.qvs");
  EXPECT_EQ(scene.LoadScene(missing.c_str()), 0);
  ASSERT_EQ(scene.messages.size(), 1u);
  EXPECT_EQ(scene.messages[0], "Error loading scene\n\n" + missing + "\n" + std::strerror(ENOENT));
}

TEST_F(SceneFile, TruncatedTextFilesAreRefusedWhole) {
  const std::string good = dir.Path("t.qvs");
  ASSERT_EQ(scene.SaveSceneText(good.c_str()), 1);
  const std::string text = ReadFileText(good);
  for (size_t cut : {size_t(1), size_t(30), text.size() / 2, text.size() - 8}) {
    const std::string path = dir.Path("cut.qvs");
    WriteFileText(path, text.substr(0, cut));
    const int vertices = scene.m_numVertices;
    EXPECT_EQ(scene.LoadSceneText(path.c_str()), 0) << cut;
    EXPECT_EQ(scene.m_numVertices, vertices) << cut;
  }
  WriteFileText(dir.Path("v9.qvs"), "9\n");
  scene.messages.clear();
  EXPECT_EQ(scene.LoadSceneText(dir.Path("v9.qvs").c_str()), 0);
  EXPECT_EQ(scene.messages, std::vector<std::string>{"Incorrect file version"});
}

TEST_F(SceneFile, AMissingReferenceLeavesSceneAndReferenceAlone) {
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  std::string text = ReadFileText(path);
  const size_t at = text.find(reference);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, reference.size(), dir.Path("gone.obj"));
  WriteFileText(path, text);

  const QvObjModel* model = scene.m_reference;
  const int vertices = scene.m_numVertices;
  const float x = scene.m_vertices[1].x;
  EXPECT_EQ(scene.LoadScene(path.c_str()), 0);
  EXPECT_EQ(scene.m_reference, model);
  EXPECT_EQ(scene.m_referenceLoaded, 1);
  EXPECT_EQ(scene.m_referencePath, reference);
  EXPECT_EQ(scene.m_numVertices, vertices);
  EXPECT_EQ(scene.m_vertices[1].x, x);
  // The text form likewise.
  WriteFileText(dir.Path("t.qvs"), "3\n" + dir.Path("gone.obj") + "\n1\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(scene.LoadSceneText(dir.Path("t.qvs").c_str()), 0);
  EXPECT_EQ(scene.m_numVertices, vertices);
  EXPECT_EQ(scene.m_reference, model);
}

TEST_F(SceneFile, AFailedSaveReportsFailureAndChangesNothing) {
  const std::string regular = dir.Path("plain.txt");
  WriteFileText(regular, "x");
  std::vector<std::string> paths = {dir.Path("missing/s.qvs"), regular + "/s.qvs"};
  if (std::filesystem::exists("/dev/full")) paths.push_back("/dev/full");
  for (const std::string& path : paths) {
    scene.recorder.codes.clear();
    scene.messages.clear();
    scene.m_hasSceneFile = 0;
    EXPECT_EQ(scene.SaveScene(path.c_str()), 0) << path;
    EXPECT_EQ(scene.SaveSceneText(path.c_str()), 0) << path;
    EXPECT_EQ(scene.ExportOBJ(path.c_str()), 0) << path;
    EXPECT_EQ(scene.m_hasSceneFile, 0) << path;
    EXPECT_FALSE(Sent(scene, NOTIFY_SCENE_SAVED)) << path;
    EXPECT_FALSE(Sent(scene, NOTIFY_OBJ_EXPORTED)) << path;
    ASSERT_EQ(scene.messages.size(), 3u) << path;
    // Each names the file, and the system's reason after it.
    for (const std::string& m : scene.messages) {
      const size_t at = m.find("\n\n" + path + "\n");
      ASSERT_NE(at, std::string::npos) << m;
      EXPECT_GT(m.size(), at + path.size() + 3) << m;
    }
    EXPECT_TRUE(scene.m_recentFiles.empty()) << path;
  }
}

TEST_F(SceneFile, SavingWithoutAReferenceWritesNothingAndSaysSo) {
  QvFileTestScene empty;
  Prepare(empty);
  const std::string path = dir.Path("old.qvs");
  WriteFileText(path, "previous");
  EXPECT_EQ(empty.SaveScene(path.c_str()), 0);
  EXPECT_EQ(empty.m_hasSceneFile, 0);
  EXPECT_EQ(ReadFileText(path), "previous");
  EXPECT_EQ(empty.messages.size(), 1u);
}

TEST_F(SceneFile, ASaveReplacesTheFileRatherThanOverwritingIt) {
  // A hard link to the old file still holds the old content afterwards: the
  // new file was written beside it and renamed over, never truncated in place.
  const std::string path = dir.Path("s.qvs");
  WriteFileText(path, "previous");
  ASSERT_EQ(::link(path.c_str(), dir.Path("old-link").c_str()), 0);
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  EXPECT_EQ(ReadFileText(dir.Path("old-link")), "previous");
  EXPECT_NE(ReadFileText(path).find("<qorvanescene"), std::string::npos);
}

TEST_F(SceneFile, ImpossibleRecordsAreRefusedWithALogLineAndTheUserIsTold) {
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  {
    QvFileTestScene clean;
    Prepare(clean);
    ASSERT_EQ(clean.LoadScene(path.c_str()), 1);
    EXPECT_TRUE(clean.messages.empty());
    EXPECT_EQ(clean.LogText().find("Warning"), std::string::npos);
  }
  std::string text = ReadFileText(path);
  const std::string end = "    </faces>";
  ASSERT_NE(text.find(end), std::string::npos);
  text.insert(text.find(end),
              "        <face numverts=\"5\" group=\"0\" v1=\"0\" v2=\"1\" v3=\"2\" v4=\"3\" "
              "uv1=\"-1\" uv2=\"-1\" uv3=\"-1\" uv4=\"-1\" />\n"
              "        <face numverts=\"3\" group=\"0\" v1=\"0\" v2=\"1\" v3=\"99\" v4=\"99\" "
              "uv1=\"-1\" uv2=\"-1\" uv3=\"-1\" uv4=\"-1\" />\n"
              "        <face numverts=\"4\" group=\"0\" v1=\"-3\" v2=\"1\" v3=\"2\" v4=\"3\" "
              "uv1=\"-1\" uv2=\"-1\" uv3=\"-1\" uv4=\"-1\" />\n");
  const std::string edgesEnd = "    </edges>";
  text.insert(text.find(edgesEnd), "        <edge group=\"2\" v1=\"0\" v2=\"70\" />\n");
  WriteFileText(path, text);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.m_numFaces, scene.m_numFaces);
  EXPECT_EQ(loaded.m_numEdges, scene.m_numEdges);
  // The refused edge's group did not land on the edge before it.
  EXPECT_EQ(loaded.m_edges.back().group, scene.m_edges.back().group);
  const std::string log = loaded.LogText();
  EXPECT_NE(log.find("Refused face 3: 5 corners"), std::string::npos);
  EXPECT_NE(log.find("Refused face 4: corner out of range"), std::string::npos);
  EXPECT_NE(log.find("Refused face 5: corner out of range"), std::string::npos);
  EXPECT_TRUE(loaded.TopologyCachesConsistent());
  // What was left out is told in the log and in a box, for a load and a merge.
  const std::string told = "1 edge and 3 faces were not valid and left out.\n";
  EXPECT_NE(log.find("Warning: not all of " + path + " could be taken in:\n" + told),
            std::string::npos)
      << log;
  ASSERT_EQ(loaded.messages.size(), 1u);
  EXPECT_NE(loaded.messages[0].find(path + "\n\n" + told), std::string::npos) << loaded.messages[0];
  loaded.messages.clear();
  ASSERT_EQ(loaded.MergeScene(path.c_str()), 1);
  ASSERT_EQ(loaded.messages.size(), 1u);
  // Merged, the corner -3 names a vertex of the scene before it.
  EXPECT_NE(loaded.messages[0].find("1 edge and 2 faces were not valid and left out.\n"),
            std::string::npos)
      << loaded.messages[0];
}

TEST_F(SceneFile, AFileWithoutSomeListsLoadsTheOthers) {
  const std::string path = dir.Path("lean.qvs");
  WriteFileText(
      path,
      "<?xml version=\"1.0\" ?>\n<qorvanescene appversion=\"2.00\" sceneversion=\"1.0\" yup=\"1\" "
      "refmesh=\"" +
          reference +
          "\">\n<vertices><vertex x=\"1\" y=\"1\" z=\"1\" /><vertex x=\"2\" y=\"1\" z=\"1\" "
          "/></vertices>\n<edges><edge v1=\"0\" v2=\"1\" /></edges>\n</qorvanescene>\n");
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.m_numVertices, 2);
  EXPECT_EQ(loaded.m_numEdges, 1);
  EXPECT_EQ(loaded.m_numFaces, 0);
  // Stored (1, 1, 1) is the reference's centre: the view's origin.
  EXPECT_FLOAT_EQ(loaded.m_vertices[0].x, 0.0f);
  EXPECT_FLOAT_EQ(loaded.m_vertices[1].x, 1.0f);
}

// ---- commands ---------------------------------------------------------------------

TEST_F(SceneFile, TitleNamesTheFileAfterTwoBlanksAndADash) {
  scene.SetSceneName("/home/a/s.qvs");
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - /home/a/s.qvs");
  ASSERT_FALSE(scene.titles.empty());
  EXPECT_EQ(scene.titles.back(), scene.m_sceneName);
}

TEST_F(SceneFile, LoadDialogNamesOnlyAFileThatLoaded) {
  const std::string good = dir.Path("good.qvs");
  ASSERT_EQ(scene.SaveScene(good.c_str()), 1);
  scene.m_sceneFile = good;
  scene.m_hasSceneFile = 1;
  const std::string bad = dir.Path("bad.qvs");
  WriteFileText(bad, "<qorvanescene sceneversion=\"1.0\"");  // cut short
  const std::vector<std::string> recentBefore = scene.m_recentFiles;
  scene.LoadSceneDialog(bad.c_str());
  EXPECT_EQ(scene.m_sceneFile, good);
  EXPECT_EQ(scene.m_recentFiles, recentBefore);
  EXPECT_TRUE(Sent(scene, NOTIFY_SCENE_OPENED));
  // A quick save still writes the scene's own file, not the one that failed.
  scene.QuickSave();
  EXPECT_EQ(ReadFileText(bad), "<qorvanescene sceneversion=\"1.0\"");

  scene.LoadSceneDialog(good.c_str());
  EXPECT_EQ(scene.m_sceneFile, good);
  EXPECT_EQ(scene.m_recentFiles.back(), good);
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - " + good);
}

// A scene file as loaded is its saved state: leaving at once asks nothing,
// and the next edit is unsaved again. A backup, and a file that did not
// load, leave the question as it was.
TEST_F(SceneFile, AScenesOwnLoadCountsAsSaved) {
  const std::string good = dir.Path("good.qvs");
  ASSERT_EQ(scene.SaveScene(good.c_str()), 1);
  const std::string bak = dir.Path("good.bak");
  ASSERT_EQ(scene.SaveScene(bak.c_str()), 1);
  const std::string bad = dir.Path("bad.qvs");
  WriteFileText(bad, "any text");
  scene.m_history.Start();
  scene.AddHistoryStep("edit", 1);
  ASSERT_EQ(scene.m_history.IsCurrentSaved(), 0);

  EXPECT_EQ(scene.LoadSceneDialog(good.c_str()), 1);
  EXPECT_EQ(scene.m_history.Name(scene.m_history.Current()), "load components");
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);
  // The steps before it keep their marks: the edit stays unsaved.
  const int load = scene.m_history.Current();
  ASSERT_GE(load, 2);
  EXPECT_EQ(scene.m_history.Name(load - 2), "edit");
  EXPECT_EQ(scene.m_history.Entry(load - 2).m_saved, 0);
  scene.AddHistoryStep("edit", 1);
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);
  EXPECT_EQ(scene.LoadSceneDialog(bad.c_str()), 0);
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);
  EXPECT_EQ(scene.LoadSceneDialog(bak.c_str()), 1);
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 0);
}

TEST_F(SceneFile, ABackupLoadsAsAnUnnamedScene) {
  const std::string bak = dir.Path("untitled.bak");
  ASSERT_EQ(scene.SaveScene(bak.c_str()), 1);
  QvFileTestScene loaded;
  Prepare(loaded);
  loaded.LoadSceneDialog(bak.c_str());
  EXPECT_EQ(loaded.m_numVertices, scene.m_numVertices);
  EXPECT_EQ(loaded.m_hasSceneFile, 0);
  EXPECT_TRUE(loaded.m_sceneFile.empty());
  EXPECT_EQ(loaded.m_sceneName, "Qorvane 2.00 Linux  - untitled");
  EXPECT_TRUE(loaded.m_recentFiles.empty());
}

TEST_F(SceneFile, SaveAsChoosesTheWriterByExtension) {
  const struct {
    const char* name;
    bool written;
    bool named;
    int text;  // through the text form's dialog
  } cases[] = {{"a.qvs", true, true, 0},   {"b.QVS", true, true, 0},  {"c.obj", true, false, 0},
               {"d.txt", false, false, 0}, {"e", false, false, 0},    {"f.qvs", true, true, 1},
               {"g.obj", true, false, 1},  {"h.qvt", false, false, 1}};
  for (const auto& c : cases) {
    QvFileTestScene s;
    Prepare(s);
    BuildSmallScene(s, reference);
    const std::string path = dir.Path(c.name);
    FixedChooser chooser(path);
    s.m_fileChooser = &chooser;
    EXPECT_EQ(c.text ? s.SaveSceneAsTextDialog() : s.SaveSceneAsDialog(nullptr), c.written ? 1 : 0)
        << c.name;
    EXPECT_EQ(std::filesystem::exists(path), c.written) << c.name;
    EXPECT_EQ(s.m_hasSceneFile, c.named ? 1 : 0) << c.name;
    EXPECT_TRUE(Sent(s, NOTIFY_SAVED_AS)) << c.name;
    ASSERT_EQ(chooser.titles.size(), 1u);
    EXPECT_EQ(chooser.titles[0], "Save Scene As");
    // A name neither writer takes is told, in a box and in the log, not
    // passed over in silence; a written file tells nothing.
    if (c.written) {
      EXPECT_TRUE(s.messages.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(s.messages.size(), 1u) << c.name;
    EXPECT_EQ(s.messages[0], "Nothing was saved:\n\n" + path +
                                 "\na scene file name ends in .qvs, an OBJ export's in .obj")
        << c.name;
    EXPECT_EQ(s.captions[0], "Save Scene As");
    EXPECT_NE(s.LogText().find("Not saved " + path + ": "), std::string::npos) << c.name;
  }
}

// A save dialog as the user answers it: the name typed in the dialog's
// folder under a chosen filter, the path made of them as the main window's
// dialog makes it; what the dialog offered is kept.
class TypingChooser : public QvFileChooser {
 public:
  TypingChooser(std::string typed, int filter) : m_typed(std::move(typed)), m_filter(filter) {}
  bool ChooseFile(Mode, const std::string&, const std::string& folder,
                  const std::string& defaultName, const std::string& wildcard,
                  std::string& path) override {
    offered = defaultName;
    path = QvPathForChosenFilter(folder + "/" + m_typed, wildcard, m_filter);
    return true;
  }
  std::string offered;

 private:
  std::string m_typed;
  int m_filter;
};

TEST_F(SceneFile, SaveAsWritesTheTypedNameInTheFormatItsEndingNames) {
  enum Format { kScene, kObj };
  const struct {
    const char* typed;
    int filter;  // 0 scenes, 1 OBJ
    const char* written;
    Format format;
  } cases[] = {
      {"work.qvs", 0, "work.qvs", kScene},
      {"work.qvs", 1, "work.qvs", kScene},
      {"export.obj", 0, "export.obj", kObj},
      {"export.obj", 1, "export.obj", kObj},
      {"Export.OBJ", 0, "Export.OBJ", kObj},
      {"WORK.Qvs", 1, "WORK.Qvs", kScene},
      {"work", 0, "work.qvs", kScene},
      {"export", 1, "export.obj", kObj},
      {"work.v2", 0, "work.v2.qvs", kScene},
      {"export.v2", 1, "export.v2.obj", kObj},
      {"work.obj.qvs", 1, "work.obj.qvs", kScene},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
    QvTempDir folder;
    QvFileTestScene s;
    Prepare(s);
    BuildSmallScene(s, reference);
    const std::string current = folder.Path("patch.qvs");
    ASSERT_EQ(s.SaveSceneAsDialog(current.c_str()), 1);
    TypingChooser chooser(c.typed, c.filter);
    s.m_fileChooser = &chooser;
    EXPECT_EQ(s.SaveSceneAsDialog(nullptr), 1);
    EXPECT_EQ(chooser.offered, "patch");
    const std::string path = folder.Path(c.written);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // Nothing else was written beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    const std::string text = ReadFileText(path);
    if (c.format == kScene) {
      EXPECT_NE(text.find("<qorvanescene"), std::string::npos);
      EXPECT_EQ(s.m_sceneFile, path);  // the scene is now that file
    } else {
      EXPECT_EQ(text.find("<qorvanescene"), std::string::npos);
      EXPECT_NE(text.find("\nv "), std::string::npos);
      EXPECT_NE(text.find("\nf "), std::string::npos);
      EXPECT_EQ(s.m_sceneFile, current);  // an export names nothing
    }
    EXPECT_EQ(s.m_hasSceneFile, 1);
  }
}

TEST_F(SceneFile, QuickSaveOfAnUnnamedSceneAsksAndSendsBothCodes) {
  FixedChooser cancel("");
  scene.m_fileChooser = &cancel;
  scene.recorder.codes.clear();
  scene.QuickSave();
  EXPECT_EQ(cancel.titles, std::vector<std::string>{"Save Scene As"});
  const std::vector<int> expected = {NOTIFY_SAVED_AS, NOTIFY_QUICK_SAVED};
  EXPECT_EQ(scene.recorder.codes, expected);

  QvFileTestScene bare;
  Prepare(bare);
  FixedChooser never(dir.Path("x.qvs"));
  bare.m_fileChooser = &never;
  bare.SaveSceneAsDialog(nullptr);  // without a reference no dialog is shown
  EXPECT_TRUE(never.titles.empty());
  EXPECT_EQ(bare.recorder.codes, std::vector<int>{NOTIFY_SAVED_AS});
}

// A scene file whose bad records were left out is not the file as stored:
// the title says so, and the first quick save asks before replacing the
// file with less; No goes to Save As instead.
TEST_F(SceneFile, APartlyLoadedSceneAsksBeforeAQuickSaveReplacesItsFile) {
  const std::string path = dir.Path("patch.qvs");
  const std::string partial = "Qorvane 2.00 Linux  - " + path + " (partly loaded)";
  for (const int textForm : {0, 1}) {
    SCOPED_TRACE(textForm ? "text form" : "XML");
    // The scene with one record no load takes: an edge to a vertex that is
    // not there, or a face of five corners (the text form's last line).
    std::string text;
    if (textForm) {
      ASSERT_EQ(scene.SaveSceneText(path.c_str()), 1);
      text = ReadFileText(path);
      text[text.rfind('\n', text.size() - 2) + 1] = '5';
    } else {
      ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
      text = ReadFileText(path);
      text.insert(text.find("    </edges>"), "        <edge group=\"0\" v1=\"0\" v2=\"70\" />\n");
    }
    WriteFileText(path, text);
    AnsweringScene loaded;
    Prepare(loaded);
    FixedChooser cancel("");
    loaded.m_fileChooser = &cancel;
    if (textForm) {
      ASSERT_EQ(loaded.LoadSceneText(path.c_str()), 1);
      loaded.NameLoadedScene(path);
    } else {
      ASSERT_EQ(loaded.LoadSceneDialog(path.c_str()), 1);
    }
    EXPECT_EQ(loaded.m_partlyLoaded, 1);
    EXPECT_EQ(loaded.m_sceneName, partial);

    loaded.answer = 0;  // No: Save As, cancelled here; the file stays as it was
    EXPECT_EQ(loaded.QuickSave(), 0);
    ASSERT_EQ(loaded.questions.size(), 1u);
    EXPECT_EQ(loaded.questions[0],
              "Save Scene: " + path +
                  " was loaded without the records it holds that were not valid.\n\nReplace "
                  "the file with the scene as it is now? No saves it under another name.");
    EXPECT_EQ(cancel.titles, std::vector<std::string>{"Save Scene As"});
    EXPECT_EQ(ReadFileText(path), text);
    EXPECT_EQ(loaded.m_sceneName, partial);

    loaded.answer = 1;  // Yes: the file is replaced, and is then the scene as stored
    EXPECT_EQ(loaded.QuickSave(), 1);
    EXPECT_NE(ReadFileText(path), text);
    EXPECT_EQ(loaded.m_partlyLoaded, 0);
    EXPECT_EQ(loaded.m_sceneName, "Qorvane 2.00 Linux  - " + path);
    loaded.questions.clear();
    EXPECT_EQ(loaded.QuickSave(), 1);  // asked once only
    EXPECT_TRUE(loaded.questions.empty());
  }
}

// A whole load asks nothing, and a Save As under a scene name, or a new
// scene, ends the partly loaded state.
TEST_F(SceneFile, AWholeLoadOrASaveAsLeavesNothingToAsk) {
  const std::string whole = dir.Path("whole.qvs");
  ASSERT_EQ(scene.SaveScene(whole.c_str()), 1);
  std::string text = ReadFileText(whole);
  text.insert(text.find("    </edges>"), "        <edge group=\"0\" v1=\"0\" v2=\"70\" />\n");
  const std::string part = dir.Path("part.qvs");
  WriteFileText(part, text);
  const std::string other = dir.Path("other.qvs");
  const struct {
    const char* what;
    std::function<void(AnsweringScene&)> after;
    int partly;
  } cases[] = {
      {"nothing", [](AnsweringScene&) {}, 1},
      {"a whole load", [&](AnsweringScene& s) { s.LoadSceneDialog(whole.c_str()); }, 0},
      {"a Save As", [&](AnsweringScene& s) { s.SaveSceneAsDialog(other.c_str()); }, 0},
      {"an OBJ export",
       [&](AnsweringScene& s) { s.SaveSceneAsDialog(dir.Path("other.obj").c_str()); }, 1},
      {"a cleared scene", [](AnsweringScene& s) { s.ClearScene(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnsweringScene s;
    Prepare(s);
    ASSERT_EQ(s.LoadSceneDialog(part.c_str()), 1);
    c.after(s);
    EXPECT_EQ(s.m_partlyLoaded, c.partly);
    EXPECT_EQ(s.m_sceneName.find("(partly loaded)") != std::string::npos, c.partly == 1)
        << s.m_sceneName;
    s.questions.clear();  // a load and a clear may ask about the planes
    EXPECT_EQ(s.MayReplaceSceneFile(), c.partly == 0);
    EXPECT_EQ(s.questions.size(), c.partly ? 1u : 0u);
  }
}

// Save As opens where the scene's file is; an unnamed scene in the
// project's scenes folder.
TEST_F(SceneFile, SaveAsOpensInTheScenesFolder) {
  scene.m_projectFolder = dir.Path("project");
  FixedChooser cancel("");
  scene.m_fileChooser = &cancel;
  scene.SaveSceneAsDialog(nullptr);
  const std::string saved = dir.Path("work/head.qvs");
  std::filesystem::create_directories(dir.Path("work"));
  ASSERT_EQ(scene.SaveSceneAsDialog(saved.c_str()), 1);
  scene.SaveSceneAsDialog(nullptr);
  scene.SaveSceneAsTextDialog();
  scene.LoadSceneDialog(nullptr);  // a load still starts in the project
  const std::vector<std::string> expected = {dir.Path("project/Scenes"), dir.Path("work"),
                                             dir.Path("work"), dir.Path("project/Scenes")};
  EXPECT_EQ(cancel.folders, expected);
}

TEST_F(SceneFile, InvalidGroupNumbersAreCleared) {
  // The box has three groups ("top", "rest", and "world" without triangles).
  scene.m_vertices[0].group = 3;
  scene.m_vertices[1].group = 4;
  scene.m_edges[0].group = 9;
  scene.m_faces[0].group = 4;
  scene.ResetInvalidGroups();
  EXPECT_EQ(scene.m_vertices[0].group, 3);
  EXPECT_EQ(scene.m_vertices[1].group, 0);
  EXPECT_EQ(scene.m_edges[0].group, 0);
  EXPECT_EQ(scene.m_faces[0].group, 0);

  // With empty groups the numbers of every group of the list stay: it runs
  // top 1, full 2, empty2 3, empty1 4, rest 5, world 6, and three groups
  // have triangles, so "rest" is numbered past their count plus one.
  const std::string path = dir.Path("empty_groups.obj");
  WriteFileText(path,
                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                "g rest\nf 1 2 3 4\ng empty1\ng empty2\ng full\nf 2 3 5\ng top\nf 1 2 5\n");
  QvFileTestScene other;
  Prepare(other);
  ASSERT_EQ(other.LoadReferenceMesh(path.c_str(), 1), 1);
  ASSERT_EQ(other.m_reference->groupCount, 6u);
  ASSERT_EQ(other.GroupsWithTriangles().size(), 3u);
  const struct { int group, kept; } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 6}, {7, 0}};
  for (const auto& c : cases) {
    const int v = other.AddVertexAt(0.0f, 0.0f, 0.0f);
    other.m_vertices[v].group = c.group;
  }
  other.AddEdge(0, 1, 0);
  other.m_edges[0].group = 7;
  other.AddEdge(1, 2, 0);
  other.m_edges[1].group = 5;
  other.ResetInvalidGroups();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(other.m_vertices[i].group, cases[i].kept) << "group " << cases[i].group;
  }
  EXPECT_EQ(other.m_edges[0].group, 0);
  EXPECT_EQ(other.m_edges[1].group, 5);

  // Loading the same reference again keeps the work in "rest".
  ASSERT_EQ(other.LoadReferenceMesh(path.c_str(), 1), 1);
  EXPECT_EQ(other.m_vertices[3].group, 5);
  EXPECT_EQ(other.m_edges[1].group, 5);
}

TEST_F(SceneFile, NamesKeepTheirBytesAndMarkup) {
  scene.GroupsWithTriangles()[0]->name = "t\xC3\xAAte <1> & 'x'";
  scene.m_symPlanes.back().name = "\xC3\xA9paule \"L\"";
  const std::string path = dir.Path("names.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  QvFileTestScene loaded;
  Prepare(loaded);
  ASSERT_EQ(loaded.LoadScene(path.c_str()), 1);
  EXPECT_EQ(loaded.GroupsWithTriangles()[0]->name, "t\xC3\xAAte <1> & 'x'");
  EXPECT_EQ(loaded.m_symPlanes.back().name, "\xC3\xA9paule \"L\"");
}

TEST_F(SceneFile, FilesAreTheSameUnderADecimalCommaLocale) {
  const std::string xmlBefore = QvWriteSceneXml(scene.TakeSceneFileData(1), true);
  const std::string textBefore = QvWriteSceneText(scene.TakeSceneFileData(0));
  QvCommaLocale comma(LC_ALL);
  const char* found = comma.Name();
  if (!found) GTEST_SKIP() << kQvNoCommaLocale;
  const std::string xmlAfter = QvWriteSceneXml(scene.TakeSceneFileData(1), true);
  const std::string textAfter = QvWriteSceneText(scene.TakeSceneFileData(0));
  const std::string path = dir.Path("c.qvs");
  const int savedOk = scene.SaveScene(path.c_str());
  QvFileTestScene loaded;
  Prepare(loaded);
  const int loadedOk = loaded.LoadScene(path.c_str());
  comma.Restore();
  EXPECT_EQ(xmlAfter, xmlBefore) << found;
  EXPECT_EQ(textAfter, textBefore) << found;
  ASSERT_EQ(savedOk, 1);
  ASSERT_EQ(loadedOk, 1);
  ExpectSameScene(scene, loaded);
}

TEST_F(SceneFile, MergingWithoutAReferenceLoadsTheFilesReference) {
  const std::string path = dir.Path("s.qvs");
  ASSERT_EQ(scene.SaveScene(path.c_str()), 1);
  QvFileTestScene fresh;
  Prepare(fresh);
  ASSERT_EQ(fresh.MergeScene(path.c_str()), 1);
  EXPECT_EQ(fresh.m_referenceLoaded, 1);
  EXPECT_EQ(fresh.m_referencePath, reference);
  EXPECT_EQ(fresh.m_numVertices, scene.m_numVertices);
  EXPECT_EQ(fresh.m_hasSceneFile, 0);
}

TEST_F(SceneFile, AnImportedObjEntersTheRecentFilesButNamesNothing) {
  const std::string obj = dir.Path("mesh.obj");
  ASSERT_EQ(scene.ExportOBJ(obj.c_str()), 1);
  scene.LoadSceneDialog(obj.c_str());
  ASSERT_FALSE(scene.m_recentFiles.empty());
  EXPECT_EQ(scene.m_recentFiles.back(), obj);
  EXPECT_EQ(scene.m_hasSceneFile, 0);
  EXPECT_EQ(ReadFileText(scene.m_countersPath), "NE 0\nNC 0\nWS 1\n");
  // A file that does not import enters nothing.
  scene.LoadSceneDialog(dir.Path("missing.obj").c_str());
  EXPECT_EQ(scene.m_recentFiles.back(), obj);
}
