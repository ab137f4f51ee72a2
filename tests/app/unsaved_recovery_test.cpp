// The recovery offered at start after a run that ended with unsaved work,
// however it ended: a crash or a kill (no close at all), or a close that
// could not ask (a termination signal, the end of the session). A run that
// ended with nothing unsaved, or whose close the user agreed to, is followed
// by no question and no message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/QvCrashReport.h"
#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvBackupWriter.h"
#include "scene/QvFileHistory.h"
#include "scene/QvSceneFileDialogs.h"

namespace fs = std::filesystem;

namespace {

class YesAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string&, const std::string&,
                              std::string&) override {
    return kQvDialogCancel;
  }
  bool AskYesNoBox(const std::string& message, const std::string&) override {
    asked.push_back(message);
    return answer;
  }
  std::vector<std::string> asked;
  bool answer = true;
};

// Records the save dialogs it was asked for and cancels them.
class RecordingChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode, const std::string& title, const std::string&,
                  const std::string& defaultName, const std::string&, std::string&) override {
    asked.push_back(title + " \"" + defaultName + "\"");
    return false;
  }
  std::vector<std::string> asked;
};

// How the first run ends.
enum class End {
  kKilled,  // kill -9, a crash: no close at all
  kSignal,  // a close that may not ask
  kClosed,  // a close that asked, answered Yes
};

// What the first run leaves unsaved.
enum class Work {
  kNone,    // nothing edited
  kEdited,  // an edit, not saved
  kSaved,   // an edit, then saved
};

class UnsavedRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(dir.Dir());  // "untitled.bak" is a relative name
    reference = WriteBoxReference(dir.Path("ref.obj"));
  }
  void TearDown() override {
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
    fs::current_path(previous);
  }

  void Prepare(QvFileTestScene& scene) {
    scene.m_historyPath = dir.Path("qv_history.cfg");
    scene.m_countersPath = dir.Path("qv_dynamic.cfg");
    scene.m_unsavedMarkPath = dir.Path(kQvUnsavedMarkFile);
  }

  // A frame of the run hosting the scene, with its dialogs.
  void Host(QvTestFrame& frame, QvFileTestScene& scene) {
    Prepare(scene);
    frame.SetScene(&scene);
    frame.RegisterCommands();
    SetMainFrame(&frame);
    QvSetDialogAsker(&asker);
    scene.m_fileChooser = &chooser;
  }

  // One run of the program over a small scene, ended as told; with a scene
  // file, the scene is that file's, as opened from it.
  void FirstRun(Work work, End end, const std::string& sceneFile = "") {
    QvFileTestScene scene;
    QvTestFrame frame;
    Host(frame, scene);
    BuildSmallScene(scene, reference);
    if (!sceneFile.empty()) {
      ASSERT_EQ(scene.SaveScene(sceneFile.c_str()), 1);
      scene.NameLoadedScene(sceneFile);
    }
    scene.m_history.Start();
    scene.m_history.MarkAllSaved();  // as a scene just opened
    scene.OnIdle();
    if (work != Work::kNone) {
      scene.SetFaceSelected(0, 1);
      frame.ExecuteCommand("delete");
      scene.OnIdle();  // the backup and the mark
      scene.WaitForBackup();
    }
    if (work == Work::kSaved) {
      ASSERT_EQ(scene.SaveScene(dir.Path("saved.qvs").c_str()), 1);
      scene.m_history.MarkAllSaved();
      scene.OnIdle();
    }
    editedFaces = scene.m_numFaces;
    if (end == End::kSignal) {
      ASSERT_EQ(frame.PrepareClose(0), 1);
    } else if (end == End::kClosed) {
      ASSERT_EQ(frame.PrepareClose(1), 1);
    }
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
  }

  // The next start: the recovery and what it asked and told.
  int NextStart(bool answer, int sceneWasNamed = 0,
                const std::vector<std::string>& recentFiles = {}) {
    QvFileTestScene scene;
    Prepare(scene);
    scene.AddDefaultSymPlanes();
    const int loaded = Recover(scene, answer, sceneWasNamed, recentFiles);
    recovered = scene.m_numFaces;
    recoveredScene = scene.m_sceneFile;
    return loaded;
  }

  // The next start as the program makes it: the scene in its frame, with
  // its history and the save dialog; the recovery answered Yes.
  int HostedNextStart(QvTestFrame& frame, QvFileTestScene& scene) {
    Host(frame, scene);
    scene.m_history.Start();
    return Recover(scene, true, 0, {});
  }

  int Recover(QvFileTestScene& scene, bool answer, int sceneWasNamed,
              const std::vector<std::string>& recentFiles) {
    scene.m_recentFiles = recentFiles;
    scene.SetSceneName("untitled");
    QvCrashDialogs dialogs;
    dialogs.askYesNo = [&](const std::string& text, const std::string&) {
      asked.push_back(text);
      return answer;
    };
    dialogs.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    return QvRecoverUnsavedWork(scene, QvUnsavedWorkMarked(scene.m_unsavedMarkPath), sceneWasNamed,
                                dialogs, QvReadUnsavedMark(scene.m_unsavedMarkPath));
  }

  QvTempDir dir;
  fs::path previous;
  std::string reference;
  YesAsker asker;
  RecordingChooser chooser;
  std::vector<std::string> asked, told;
  int recovered = 0, editedFaces = 0;
  std::string recoveredScene;
};

}  // namespace

TEST_F(UnsavedRecovery, OnlyARunThatEndedWithUnsavedWorkIsFollowedByTheQuestion) {
  const struct {
    Work work;
    End end;
    bool offered;
    const char* what;
  } cases[] = {
      {Work::kEdited, End::kSignal, true, "a signal with unsaved edits"},
      {Work::kEdited, End::kKilled, true, "a kill with unsaved edits"},
      {Work::kNone, End::kSignal, false, "a signal with nothing edited"},
      {Work::kNone, End::kKilled, false, "a kill with nothing edited"},
      {Work::kSaved, End::kSignal, false, "a signal after saving"},
      {Work::kSaved, End::kKilled, false, "a kill after saving"},
      {Work::kEdited, End::kClosed, false, "a close the user agreed to"},
      {Work::kNone, End::kClosed, false, "a clean close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(dir.Path("untitled.bak"), ec);
    fs::remove(dir.Path(kQvUnsavedMarkFile), ec);
    asked.clear();
    told.clear();
    FirstRun(c.work, c.end);
    const int loaded = NextStart(true);
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
    if (c.offered) {
      EXPECT_EQ(asked, std::vector<std::string>{
                           "Would you like to recover the last scene you were working on?"});
      EXPECT_EQ(loaded, 1);
      EXPECT_EQ(recovered, editedFaces);  // the scene as edited, a face fewer
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(loaded, 0);
    }
  }
}

TEST_F(UnsavedRecovery, MarkedWorkWhoseBackupIsGoneIsToldOnce) {
  FirstRun(Work::kEdited, End::kKilled);
  ASSERT_TRUE(fs::remove(dir.Path("untitled.bak")));
  EXPECT_EQ(NextStart(true), 0);
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("untitled.bak\ndoes not exist."), std::string::npos) << told[0];
}

TEST_F(UnsavedRecovery, ADeclinedOfferIsNotMadeAgainOnceTheNextRunHasStarted) {
  FirstRun(Work::kEdited, End::kSignal);
  EXPECT_EQ(NextStart(false), 0);
  EXPECT_EQ(asked.size(), 1u);
  // The second run goes idle with nothing unsaved, then is killed.
  {
    QvFileTestScene scene;
    Prepare(scene);
    scene.OnIdle();
  }
  asked.clear();
  EXPECT_EQ(NextStart(true), 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(told.empty());
  // The backup itself stays where it was.
  EXPECT_TRUE(fs::exists(dir.Path("untitled.bak")));
}

// A named scene whose path is in no recent list (opened from the command
// line), or not the newest entry, is the one whose backup is offered: the
// newest recent scene's own backup is older work of another scene.
TEST_F(UnsavedRecovery, TheBackupOfTheSceneThatWasOpenIsOfferedWhateverTheRecentFilesSay) {
  const std::string open = dir.Path("open.qvs"), other = dir.Path("other.qvs");
  {
    QvFileTestScene scene;
    QvTestFrame frame;
    Host(frame, scene);
    BuildSmallScene(scene, reference);
    ASSERT_EQ(scene.SaveScene(open.c_str()), 1);
    // The other scene: saved with the same faces, its backup there too.
    ASSERT_EQ(scene.SaveScene(other.c_str()), 1);
    fs::copy_file(other, QvBackupFileName(other));
    scene.NameLoadedScene(open);
    scene.m_history.Start();
    scene.m_history.MarkAllSaved();
    scene.OnIdle();
    scene.SetFaceSelected(0, 1);
    frame.ExecuteCommand("delete");
    scene.OnIdle();
    scene.WaitForBackup();
    editedFaces = scene.m_numFaces;
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
  }  // killed: no close
  const std::string question =
      "Would you like to recover the last scene you were working on? (" + open + ")";
  const struct {
    int sceneWasNamed;
    std::vector<std::string> recent;
    const char* what;
  } cases[] = {
      {1, {}, "no recent files"},
      {1, {open, other}, "another scene newest"},
      {0, {other}, "the counters not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    told.clear();
    EXPECT_EQ(NextStart(false, c.sceneWasNamed, c.recent), 0);
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
  }
  asked.clear();
  ASSERT_EQ(NextStart(true, 1, {open, other}), 1);
  EXPECT_EQ(recovered, editedFaces);
  EXPECT_EQ(recoveredScene, open);
}

// After Yes the recovered scene is the scene it was a backup of, with the
// recovered edits not yet saved to its file: the title names the file, a
// quit asks, and a save writes the file without a dialog, the way any save
// does (the file replaced whole, the mark of unsaved work gone, the next
// backup the scene's own). An untitled scene's backup still asks for a name.
TEST_F(UnsavedRecovery, ARecoveredSceneIsSavedToTheFileItWasOpenedFrom) {
  const std::string named = dir.Path("work/merge2.qvs");
  fs::create_directories(dir.Path("work"));
  const struct {
    std::string sceneFile;  // "" for an untitled scene
    End end;
  } cases[] = {
      {named, End::kSignal},
      {named, End::kKilled},
      {"", End::kSignal},
  };
  for (const auto& c : cases) {
    const bool isNamed = !c.sceneFile.empty();
    SCOPED_TRACE(isNamed ? c.sceneFile : "untitled");
    std::error_code ec;
    fs::remove(dir.Path(kQvUnsavedMarkFile), ec);
    asked.clear();
    asker.asked.clear();
    chooser.asked.clear();
    FirstRun(Work::kEdited, c.end, c.sceneFile);
    const std::string stored = isNamed ? ReadFileText(c.sceneFile) : "";

    QvFileTestScene scene;
    QvTestFrame frame;
    ASSERT_EQ(HostedNextStart(frame, scene), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(scene.m_numFaces, editedFaces);
    EXPECT_EQ(scene.m_sceneName,
              std::string("Qorvane 2.00 Linux  - ") + (isNamed ? c.sceneFile : "untitled"));
    // The edits are not in the file yet: they are marked for recovery under
    // the file's name, leaving asks, and the file is as it was stored
    // before them.
    scene.OnIdle();
    EXPECT_EQ(QvReadUnsavedMark(scene.m_unsavedMarkPath).sceneFile, c.sceneFile);
    asker.asked.clear();
    asker.answer = false;
    EXPECT_EQ(frame.PrepareClose(1), 0);
    asker.answer = true;
    EXPECT_EQ(asker.asked, std::vector<std::string>{"The scene is not saved, quit anyway?"});
    if (isNamed) {
      EXPECT_EQ(ReadFileText(c.sceneFile), stored);
    }

    asker.asked.clear();
    frame.ExecuteCommand("save_scene");  // Ctrl+S
    if (!isNamed) {
      EXPECT_EQ(chooser.asked, std::vector<std::string>{"Save Scene As \"\""});
      EXPECT_TRUE(scene.HasUnsavedWork());
      QvSetDialogAsker(nullptr);
      SetMainFrame(nullptr);
      continue;
    }
    EXPECT_TRUE(chooser.asked.empty()) << chooser.asked[0];
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_EQ(scene.m_sceneFile, c.sceneFile);
    EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - " + c.sceneFile);
    // The file holds the recovered scene, and nothing else was written
    // beside it.
    QvFileTestScene reread;
    Prepare(reread);
    ASSERT_EQ(reread.LoadScene(c.sceneFile.c_str()), 1);
    EXPECT_EQ(reread.m_numFaces, editedFaces);
    for (const auto& entry : fs::directory_iterator(dir.Path("work")))
      EXPECT_EQ(entry.path().filename().string().find(".merge2.qvs.tmp"), std::string::npos);
    // Saved: nothing is marked for recovery, the next edit is backed up
    // beside the scene's file, and leaving asks nothing.
    scene.OnIdle();
    EXPECT_FALSE(QvUnsavedWorkMarked(scene.m_unsavedMarkPath));
    EXPECT_EQ(scene.BackupFileName(), dir.Path("work/merge2.bak"));
    EXPECT_EQ(frame.PrepareClose(1), 1);
    EXPECT_TRUE(asker.asked.empty());
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
  }
}
