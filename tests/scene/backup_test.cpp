// The backup writer: where backups go, that they come from a copy taken at
// the start, one at a time, and what they hold; and the recent-file list.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvBackupWriter.h"

TEST(BackupName, ReplacesOnlyTheExtensionInAnyCase) {
  const struct {
    const char* scene;
    const char* backup;
  } cases[] = {
      {"/w/s.qvs", "/w/s.bak"},     {"/w/qvs/my.qvs/s.qvs", "/w/qvs/my.qvs/s.bak"},
      {"/w/S.QVS", "/w/S.bak"},     {"/w/s.Qvs", "/w/s.bak"},
      {"/w/s.bak", "/w/s.bak.bak"}, {"/w/s.BAK", "/w/s.BAK.bak"},
      {"/w/qvs", "/w/qvs.bak"},     {"/w/s.obj", "/w/s.obj.bak"},
      {"/w.qvs/s", "/w.qvs/s.bak"}, {"/w/.qvs", "/w/.qvs.bak"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QvBackupFileName(c.scene), c.backup) << c.scene;
    EXPECT_NE(QvBackupFileName(c.scene), c.scene);
  }
}

namespace {

class Backup : public ::testing::Test {
 protected:
  void SetUp() override {
    reference = WriteBoxReference(dir.Path("ref.obj"));
    scene.m_historyPath = dir.Path("qv_history.cfg");
    scene.m_countersPath = dir.Path("qv_dynamic.cfg");
  }
  QvTempDir dir;
  std::string reference;
  QvFileTestScene scene;
};

}  // namespace

TEST_F(Backup, ANamedSceneIsBackedUpBesideItsFile) {
  BuildSmallScene(scene, reference);
  scene.m_sceneFile = dir.Path("work.QVS");
  scene.m_hasSceneFile = 1;
  scene.m_modified = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  EXPECT_EQ(scene.m_modified.load(), 0);
  const std::string backup = dir.Path("work.bak");
  ASSERT_TRUE(std::filesystem::exists(backup));
  EXPECT_FALSE(std::filesystem::exists(scene.m_sceneFile));

  // The backup loads as the scene; its planes carry no selection.
  QvFileTestScene loaded;
  loaded.m_historyPath = dir.Path("h2.cfg");
  loaded.m_countersPath = dir.Path("d2.cfg");
  loaded.AddDefaultSymPlanes();
  ASSERT_EQ(loaded.LoadScene(backup.c_str()), 1);
  ExpectSameScene(scene, loaded);
  for (const QvSymPlane& p : loaded.m_symPlanes) {
    if (!p.readOnly) {
      EXPECT_EQ(p.selected, 0);
    }
  }
  EXPECT_EQ(ReadFileText(backup).find("selected="), std::string::npos);
}

TEST_F(Backup, ANamedSceneEditedDownToNothingIsBackedUpEmpty) {
  // A named scene backed up with its vertices, then emptied (every vertex
  // deleted, or undone back to the start): the backup must hold the empty
  // scene, or a crash would recover the vertices the user took away.
  BuildSmallScene(scene, reference);
  scene.m_sceneFile = dir.Path("work.qvs");
  scene.m_modified = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  const std::string backup = dir.Path("work.bak");
  QvSceneFileData before;
  ASSERT_EQ(QvReadSceneXml(backup, before), QvSceneReadStatus::kOk);
  ASSERT_FALSE(before.vertices.empty());

  while (scene.m_numVertices > 0) scene.DeleteVertexWithEdges(scene.m_numVertices - 1, 1);
  scene.m_modified = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  EXPECT_EQ(scene.m_modified.load(), 0);
  QvSceneFileData after;
  ASSERT_EQ(QvReadSceneXml(backup, after), QvSceneReadStatus::kOk);
  EXPECT_TRUE(after.vertices.empty());
  EXPECT_TRUE(after.faces.empty());

  // and it loads as the empty scene it is
  QvFileTestScene loaded;
  loaded.m_historyPath = dir.Path("h2.cfg");
  loaded.m_countersPath = dir.Path("d2.cfg");
  loaded.AddDefaultSymPlanes();
  ASSERT_EQ(loaded.LoadScene(backup.c_str()), 1);
  EXPECT_EQ(loaded.m_numVertices, 0);
}

TEST_F(Backup, TheWriterWorksOnACopyTakenWhenItStarts) {
  BuildSmallScene(scene, reference);
  scene.m_sceneFile = dir.Path("s.qvs");
  const int vertices = scene.m_numVertices;
  scene.m_modified = 1;
  scene.OnIdle();
  // Edits and even a clear on the GUI thread while the writer runs do not
  // reach the file being written, and mark the scene again.
  scene.ClearScene();
  scene.m_modified = 1;
  scene.WaitForBackup();
  EXPECT_EQ(scene.m_modified.load(), 1);
  QvSceneFileData data;
  ASSERT_EQ(QvReadSceneXml(dir.Path("s.bak"), data), QvSceneReadStatus::kOk);
  EXPECT_EQ(static_cast<int>(data.vertices.size()), vertices);
}

TEST_F(Backup, OnlyOneWriterRunsAtATime) {
  QvBackupWriter writer;
  QvSceneFileData big;
  big.vertices.resize(200000);
  ASSERT_TRUE(writer.Start(dir.Path("a.bak"), big, true));
  // While the first is running a second start is refused; it may already
  // have finished on a fast machine, in which case the start is allowed.
  const bool second = writer.Start(dir.Path("b.bak"), big, true);
  writer.Wait();
  EXPECT_TRUE(std::filesystem::exists(dir.Path("a.bak")));
  EXPECT_EQ(std::filesystem::exists(dir.Path("b.bak")), second);
  EXPECT_FALSE(writer.Busy());
}

TEST_F(Backup, NothingWorthABackupWritesNothing) {
  // Unnamed and empty: no writer, the mark stays.
  scene.m_modified = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  EXPECT_EQ(scene.m_modified.load(), 1);
  // Unnamed with a uv but no vertices (and no reference): a writer runs,
  // clears the mark and writes nothing.
  QvUV uv;
  scene.m_uvs.push_back(uv);
  scene.m_numUVs = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  EXPECT_EQ(scene.m_modified.load(), 0);
  EXPECT_EQ(scene.BackupFileName(), "untitled.bak");
  EXPECT_FALSE(std::filesystem::exists("untitled.bak"));
}

TEST_F(Backup, AFailedBackupIsLoggedOnTheNextIdle) {
  BuildSmallScene(scene, reference);
  scene.m_sceneFile = dir.Path("missing/s.qvs");
  scene.m_modified = 1;
  scene.OnIdle();
  scene.WaitForBackup();
  scene.OnIdle();
  EXPECT_NE(scene.LogText().find("Backup to " + dir.Path("missing/s.bak") + " failed"),
            std::string::npos);
}

// A backup that cannot be written leaves the work unprotected: the user is
// told, once for one reason, and again after a backup was written.
TEST_F(Backup, AFailedBackupIsToldToTheUserOnce) {
  BuildSmallScene(scene, reference);
  auto backUp = [&](const std::string& file) {
    scene.m_sceneFile = file;
    scene.m_modified = 1;
    scene.OnIdle();
    scene.WaitForBackup();
    scene.OnIdle();
  };
  const std::string failing = dir.Path("missing/s.qvs");
  backUp(failing);
  ASSERT_EQ(scene.messages.size(), 1u);
  EXPECT_NE(scene.messages[0].find("backup"), std::string::npos) << scene.messages[0];
  EXPECT_NE(scene.messages[0].find(dir.Path("missing/s.bak")), std::string::npos);
  backUp(failing);
  EXPECT_EQ(scene.messages.size(), 1u) << "the same failure told again";
  backUp(dir.Path("s.qvs"));
  EXPECT_EQ(scene.messages.size(), 1u) << "a written backup told as a failure";
  backUp(failing);
  EXPECT_EQ(scene.messages.size(), 2u) << "a failure after a written backup not told";
}

TEST_F(Backup, DestroyingTheSceneWaitsForTheWriter) {
  {
    QvFileTestScene s;
    s.m_historyPath = dir.Path("h.cfg");
    s.m_countersPath = dir.Path("d.cfg");
    BuildSmallScene(s, reference);
    s.m_sceneFile = dir.Path("gone.qvs");
    s.m_modified = 1;
    s.OnIdle();
  }
  QvSceneFileData data;
  EXPECT_EQ(QvReadSceneXml(dir.Path("gone.bak"), data), QvSceneReadStatus::kOk);
}

// ---- recent files ----------------------------------------------------------------

TEST_F(Backup, RecentFilesMoveAUsedPathToTheEnd) {
  scene.AddToFileHistory("/a.qvs");
  scene.AddToFileHistory("/b.qvs");
  scene.AddToFileHistory("/A.qvs");
  scene.AddToFileHistory("/a.qvs");
  EXPECT_EQ(ReadFileText(scene.m_historyPath), "/b.qvs\n/A.qvs\n/a.qvs\n");
  EXPECT_EQ(ReadFileText(scene.m_countersPath), "NE 0\nNC 0\nWS 1\n");

  QvFileTestScene other;
  other.m_historyPath = scene.m_historyPath;
  other.LoadFileHistory();
  EXPECT_EQ(other.m_recentFiles, (std::vector<std::string>{"/b.qvs", "/A.qvs", "/a.qvs"}));
}

TEST_F(Backup, RecentFilesKeepEmptyLinesAndSurviveAMissingFile) {
  WriteFileText(scene.m_historyPath, "/x.qvs\n\n/y.qvs\r\n");
  scene.LoadFileHistory();
  EXPECT_EQ(scene.m_recentFiles, (std::vector<std::string>{"/x.qvs", "", "/y.qvs"}));
  QvFileTestScene other;
  other.m_historyPath = dir.Path("none.cfg");
  other.LoadFileHistory();
  EXPECT_TRUE(other.m_recentFiles.empty());
  EXPECT_NE(other.LogText().find("Done with errors"), std::string::npos);
}

TEST_F(Backup, CountersAreWrittenWithTheList) {
  scene.m_startCount = 12;
  scene.m_crashCount = 3;
  scene.m_countersPath = dir.Path("missing/qv_dynamic.cfg");
  scene.AddToFileHistory("/a.qvs");
  EXPECT_NE(scene.LogText().find("Save qv_dynamic.cfg\nDone with errors\n"), std::string::npos);
  scene.m_countersPath = dir.Path("qv_dynamic.cfg");
  scene.SaveFileHistory();
  EXPECT_EQ(ReadFileText(scene.m_countersPath), "NE 12\nNC 3\nWS 1\n");
}
