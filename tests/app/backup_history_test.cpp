// The automatic backup and the mark of unsaved work follow undo, redo and
// the history window's clicks as they follow an edit: after every step,
// once the program has gone idle, the backup read back is the scene the
// view shows, a run killed then recovers exactly that scene, and the mark
// says unsaved work exactly when the scene is not the one last saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/QvCrashReport.h"
#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvEditStep.h"
#include "scene/QvFileHistory.h"
#include "scene/QvSceneFileData.h"

namespace fs = std::filesystem;

namespace {

const char kBackup[] = "untitled.bak";  // the backup of an untitled scene, in the working folder

class BackupFollowsHistory : public ::testing::Test {
 public:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(dir.Dir());  // "untitled.bak" is a relative name
    reference = WriteBoxReference(dir.Path("ref.obj"));
    Prepare(scene);
    frame.SetScene(&scene);
    frame.RegisterCommands();
    SetMainFrame(&frame);
    // A scene as opened: its one entry is the state saved.
    BuildSmallScene(scene, reference);
    scene.m_history.Clear();
    scene.m_history.Start();
    Idle();
    startText = SceneText(scene);
  }
  void TearDown() override {
    SetMainFrame(nullptr);
    fs::current_path(previous);
  }

  void Prepare(QvFileTestScene& s) {
    s.m_historyPath = dir.Path("qv_history.cfg");
    s.m_countersPath = dir.Path("qv_dynamic.cfg");
    s.m_unsavedMarkPath = dir.Path(kQvUnsavedMarkFile);
  }

  // What the program does whenever it has handled an event: it goes idle,
  // which starts the backup (waited for here) and, at the next idle, keeps
  // the mark of unsaved work.
  void Idle() {
    scene.OnIdle();
    scene.WaitForBackup();
    scene.OnIdle();
  }

  // The scene as a backup of it holds it, byte for byte.
  static std::string SceneText(const QvScene& s) {
    return QvWriteSceneXml(s.TakeSceneFileData(1), false);
  }

  // A vertex made as SimpleCreate makes one, joined to the one made before:
  // one undo step, the scene marked for the backup.
  void MakeVertex(float x, float y) {
    QvEditStep step(scene, "SimpleCreate", 1);
    const int made = scene.AddVertexAt(x, y, 0.5f);
    if (lastMade >= 0 && lastMade < made) scene.AddEdge(lastMade, made, 0);
    lastMade = made;
    step.Changed(kQvEditTopology);
  }

  int Undo() { return frame.ExecuteCommand("undo"); }
  int Redo() { return frame.ExecuteCommand("redo"); }

  // The backup read back, as the recovery reads it, is the scene.
  void ExpectBackupIsScene(const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(fs::exists(dir.Path(kBackup)));
    EXPECT_TRUE(ReadFileText(dir.Path(kBackup)) == SceneText(scene))
        << "the backup holds another scene than the view";
    QvFileTestScene loaded;
    Prepare(loaded);
    loaded.AddDefaultSymPlanes();
    ASSERT_EQ(loaded.LoadScene(dir.Path(kBackup).c_str()), 1);
    ExpectSameScene(scene, loaded);
  }

  // The program killed now, started again and its recovery answered Yes:
  // the scene it brings back is the one the view showed.
  void ExpectRecoveredIsScene(const std::string& what) {
    SCOPED_TRACE(what);
    QvFileTestScene next;
    Prepare(next);
    next.AddDefaultSymPlanes();
    next.SetSceneName("untitled");
    QvCrashDialogs dialogs;
    int asked = 0;
    dialogs.askYesNo = [&](const std::string&, const std::string&) { return ++asked, true; };
    dialogs.tell = [&](const std::string& text, const std::string&) { ADD_FAILURE() << text; };
    ASSERT_EQ(QvRecoverUnsavedWork(next, QvUnsavedWorkMarked(next.m_unsavedMarkPath), 0, dialogs,
                                   QvReadUnsavedMark(next.m_unsavedMarkPath)),
              1);
    EXPECT_EQ(asked, 1);
    ExpectSameScene(scene, next);
  }

  bool Marked() const { return QvUnsavedWorkMarked(scene.m_unsavedMarkPath); }

  QvTempDir dir;
  fs::path previous;
  std::string reference;
  QvFileTestScene scene;
  QvTestFrame frame;
  std::string startText;
  int lastMade = -1;
};

}  // namespace

// The cases a user met: the backup kept the scene from before the undo, and
// the recovery brought back the undone work or left out what the undo
// brought back.
TEST_F(BackupFollowsHistory, UndoRedoAndHistoryClicksLeaveTheBackupTheScene) {
  const int base = scene.m_numVertices;
  const int baseFaces = scene.m_numFaces;
  struct Case {
    const char* what;
    int made;                                          // vertices made first, each backed up
    std::function<void(BackupFollowsHistory&)> steps;  // then these, as a user takes them
    int shown;  // the vertices made that the view shows after them
  };
  const std::vector<Case> cases = {
      {"five made, one undo", 5, [](BackupFollowsHistory& t) { t.Undo(); }, 4},
      {"six made, two undos and a redo", 6,
       [](BackupFollowsHistory& t) {
         t.Undo();
         t.Undo();
         t.Redo();
       },
       5},
      {"a delete undone", 2,
       [](BackupFollowsHistory& t) {
         // The quad grid's middle vertices: both quads and the triangle go.
         t.scene.ClearSelection();
         t.scene.SelectVertex(1);
         t.scene.SelectVertex(4);
         t.frame.ExecuteCommand("delete");
         t.Idle();
         ASSERT_EQ(t.scene.m_numFaces, 0);
         t.Undo();
       },
       2},
      // Row k holds the scene with k vertices made.
      {"a click on a row of the history", 4,
       [](BackupFollowsHistory& t) { t.frame.JumpInHistory(2, 0); }, 2},
      {"a double click on a row, then clicks on the first and the newest left", 4,
       [](BackupFollowsHistory& t) {
         t.frame.JumpInHistory(3, 1);
         t.frame.JumpInHistory(0, 0);
         t.frame.JumpInHistory(3, 0);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case from the scene as opened.
    frame.JumpInHistory(0, 1);
    Idle();
    lastMade = -1;
    for (int k = 0; k < c.made; ++k) {
      MakeVertex(-0.8f + 0.3f * static_cast<float>(k), -0.5f);
      Idle();
    }
    ASSERT_EQ(scene.m_numVertices, base + c.made);
    ExpectBackupIsScene("after the vertices were made");
    c.steps(*this);
    Idle();
    EXPECT_EQ(scene.m_numVertices, base + c.shown);
    EXPECT_EQ(scene.m_numFaces, baseFaces);
    ExpectBackupIsScene("after the steps");
    EXPECT_TRUE(Marked());
    ExpectRecoveredIsScene("recovered");
  }
}

// A save makes the state saved, and only that state: undo and redo away from
// it leave unsaved work, back to it nothing unsaved, so that a run killed
// there offers nothing to recover and leaving asks nothing.
TEST_F(BackupFollowsHistory, TheMarkOfUnsavedWorkFollowsUndoBackToTheSavedState) {
  EXPECT_FALSE(Marked());
  MakeVertex(-0.5f, -0.5f);
  Idle();
  EXPECT_TRUE(Marked());
  Undo();  // back to the scene as opened
  Idle();
  EXPECT_FALSE(Marked());
  EXPECT_EQ(scene.m_history.IsCurrentSaved(), 1);
  EXPECT_TRUE(SceneText(scene) == startText) << "the undo did not go back to the scene opened";
  Redo();
  Idle();
  EXPECT_TRUE(Marked());

  MakeVertex(0.0f, -0.5f);
  const std::string saved = dir.Path("saved.qvs");
  ASSERT_EQ(scene.SaveScene(saved.c_str()), 1);
  scene.m_history.MarkAllSaved();
  Idle();
  EXPECT_FALSE(Marked());
  const struct {
    const char* step;
    bool unsaved;
  } steps[] = {
      {"undo", true}, {"undo", true},  {"redo", true}, {"redo", false},  // the state saved again
      {"undo", true}, {"redo", false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    frame.ExecuteCommand(s.step);
    Idle();
    EXPECT_EQ(Marked(), s.unsaved);
    EXPECT_EQ(scene.m_history.IsCurrentSaved(), s.unsaved ? 0 : 1);
    ExpectBackupIsScene(s.step);
  }
  // A click on the saved row is the saved state too; the first row is not.
  frame.JumpInHistory(0, 0);
  Idle();
  EXPECT_TRUE(Marked());
  frame.JumpInHistory(scene.m_history.Count() - 1, 0);
  Idle();
  EXPECT_FALSE(Marked());
  // The file holds what the view shows whenever nothing is marked unsaved.
  QvFileTestScene file;
  Prepare(file);
  file.AddDefaultSymPlanes();
  ASSERT_EQ(file.LoadScene(saved.c_str()), 1);
  ExpectSameScene(scene, file);
}

// Random sequences of edits, undos, redos, history clicks and saves, from a
// fixed seed: after every step the backup is the scene, a run killed then
// recovers it, and when nothing is marked unsaved the scene is the one last
// saved (the scene as opened before any save).
TEST_F(BackupFollowsHistory, RandomStepsKeepTheBackupTheSceneAfterEveryOne) {
  std::mt19937 random(9804);
  auto pick = [&random](int count) {
    return static_cast<int>(random() % static_cast<uint32_t>(count));
  };
  const std::string saved = dir.Path("saved.qvs");
  std::string savedText = startText;
  int undos = 0, redos = 0, jumps = 0, saves = 0;
  for (int step = 0; step < 160; ++step) {
    std::string what;
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        what = "make a vertex";
        MakeVertex(-0.9f + 1.8f * static_cast<float>(pick(1000)) / 1000.0f,
                   -0.9f + 1.8f * static_cast<float>(pick(1000)) / 1000.0f);
        break;
      case 3: {
        what = "delete a vertex";
        const int v = pick(scene.m_numVertices);
        if (scene.m_numVertices > 3) {
          scene.ClearSelection();
          scene.SelectVertex(v);
          frame.ExecuteCommand("delete");
          lastMade = -1;
        }
        break;
      }
      case 4:
      case 5: {
        what = "undo";
        const int before = scene.m_history.Current();
        Undo();
        undos += scene.m_history.Current() != before;
        break;
      }
      case 6: {
        what = "redo";
        const int before = scene.m_history.Current();
        Redo();
        redos += scene.m_history.Current() != before;
        break;
      }
      case 7:
      case 8:
        what = "history click";
        jumps += frame.JumpInHistory(pick(scene.m_history.Count()), pick(4) == 0 ? 1 : 0);
        break;
      case 9:
        what = "save";
        ASSERT_EQ(scene.SaveScene(saved.c_str()), 1);
        scene.m_history.MarkAllSaved();
        savedText = SceneText(scene);
        ++saves;
        break;
    }
    // The vertex made next is joined to none of the ones a step took away.
    if (lastMade >= scene.m_numVertices) lastMade = -1;
    Idle();
    const std::string trace = "step " + std::to_string(step) + ": " + what;
    if (!fs::exists(dir.Path(kBackup))) {
      // No backup yet: nothing has changed since the scene was opened.
      EXPECT_TRUE(SceneText(scene) == startText) << trace << ": a change left no backup";
      EXPECT_FALSE(Marked()) << trace;
      continue;
    }
    ExpectBackupIsScene(trace);
    if (Marked()) {
      ExpectRecoveredIsScene(trace);
    } else {
      EXPECT_TRUE(SceneText(scene) == savedText)
          << trace << ": nothing is marked unsaved, yet the scene is not the one saved";
    }
    if (::testing::Test::HasFailure()) return;
  }
  // The sequence went everywhere it should.
  EXPECT_GT(undos, 10);
  EXPECT_GT(redos, 5);
  EXPECT_GT(jumps, 10);
  EXPECT_GT(saves, 5);
}
