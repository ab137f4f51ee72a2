// Projects: choosing one by its marker file, creating one in a chosen
// folder, and running a command typed by the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "app/commands/QvProjectCommands.h"
#include "fixtures/QvEditFixtures.h"

namespace fs = std::filesystem;

namespace {

// Plays the user. A test sets the answer fields before it runs a command; the folder, file and
// text questions then append what they were shown to `asked` and reply from those fields. Nothing
// here empties `asked`, so a test that runs several commands clears it itself or reads an entry by
// index.
class ProjectDialogs : public QvDialogAsker {
 public:
  // The record is made before `text` is overwritten, so its last part is the text the command
  // offered, here often empty. On any answer but OK the caller's text stays as it was.
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string& message,
                              std::string& text) override {
    asked.push_back(caption + "|" + message + "|" + text);
    if (answer == kQvDialogOk) text = entered;
    return answer;
  }
  // Answers no and leaves no record, so a yes/no question would not show up in `asked`.
  bool AskYesNoBox(const std::string&, const std::string&) override { return false; }
  // An empty `file` plays the cancelled dialog: the path is set empty and false is returned.
  // AskFolder follows the same rule with `folder`.
  bool AskOpenFile(const std::string& message, const std::string& wildcard,
                   std::string& path) override {
    asked.push_back(message + "|" + wildcard);
    path = file;
    return !file.empty();
  }
  bool AskFolder(QvFrameCore*, const std::string& message, std::string& path) override {
    asked.push_back(message);
    path = folder;
    return !folder.empty();
  }
  QvDialogAnswer answer = kQvDialogOk;
  std::string entered, file, folder;
  std::vector<std::string> asked;
};

class MessageScene : public QvEditScene {
 public:
  // A null caption is recorded as an empty one, so the entry still has its bar.
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption ? caption : "") + "|" + text);
  }
  std::vector<std::string> messages;
};

// Wires a frame, a scene and a recording tool together and installs the scripted dialogs for the
// whole process, so that commands run through the dispatcher as they would for a user.
class ProjectTest : public ::testing::Test {
 protected:
  ProjectTest() {
    frame.SetScene(&scene);
    frame.RegisterCommands();
    SetMainFrame(&frame);
    QvSetDialogAsker(&dialogs);
    // Both settings files go to the scene's own folder and not to `disk`, so a test can demand
    // that `disk` is still empty while a settings file exists.
    frame.m_projectConfigPath = scene.dir.Path("qv_project.cfg");
    scene.m_historyPath = scene.dir.Path("qv_history.cfg");
    scene.m_tool = &tool;
  }
  // This body runs before the members are destroyed, so the global pointers and the scene's tool
  // pointer are cleared while what they point to still exists.
  ~ProjectTest() override {
    scene.m_tool = nullptr;
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
  }
  std::string ProjectLine() { return ReadFileText(frame.m_projectConfigPath); }
  // Each matching call adds 1. The call log is not emptied within a test, so the count runs on
  // over several commands: a count that stays 1 after a second command means the second sent no
  // notice.
  int ProjectNotices() const {
    int n = 0;
    for (const std::string& call : calls.calls) n += call == "tool Notify 43";
    return n;
  }

  MessageScene scene;
  QvTestFrame frame;
  ProjectDialogs dialogs;
  QvCallLog calls;
  // Built from `calls`, so it has to stay declared after it.
  QvRecordingTool tool{calls};
  QvTempDir disk;
};

TEST_F(ProjectTest, SetProjectTakesTheMarkersFolderAndWritesItForTheNextStart) {
  const std::string folder = disk.Path("my projects/head job");
  fs::create_directories(folder);
  // Just the path is given; no marker is written to disk. The expected project folder is the part
  // of the path before the last separator, spaces included.
  dialogs.file = folder + "/head job.qvproj";
  frame.ExecuteCommand("set_project");
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{
                               "Choose a file to open|Qorvane project files (*.qvproj)|*.qvproj"});
  EXPECT_EQ(scene.m_projectFolder, folder);
  EXPECT_EQ(ProjectLine(), "<PROJECT " + folder + " PROJECT>\n");
  EXPECT_EQ(ProjectNotices(), 1);

  // Cancelled: nothing changes.
  dialogs.file.clear();
  // Text the command would not write itself, so any rewriting of the file would show.
  WriteFileText(frame.m_projectConfigPath, "kept");
  frame.ExecuteCommand("set_project");
  EXPECT_EQ(ProjectLine(), "kept");
  EXPECT_EQ(scene.m_projectFolder, folder);
  EXPECT_EQ(ProjectNotices(), 1);
}

TEST_F(ProjectTest, CreateProjectMakesTheFoldersAndTheMarker) {
  dialogs.folder = disk.Dir();
  dialogs.entered = "Robot";
  frame.ExecuteCommand("create_project");
  const std::string project = disk.Path("Robot");
  for (const char* sub : {"Meshes", "Scenes", "Textures"})
    EXPECT_TRUE(fs::is_directory(project + "/" + sub)) << sub;
  EXPECT_EQ(ReadFileText(project + "/Robot.qvproj"), "Qorvane Project\n");
  EXPECT_EQ(scene.m_projectFolder, project);
  EXPECT_EQ(ProjectLine(), "<PROJECT " + project + " PROJECT>\n");
  EXPECT_EQ(ProjectNotices(), 1);
  // The folder is asked for first, then the name, and the name box starts out empty.
  EXPECT_EQ(dialogs.asked,
            std::vector<std::string>(
                {"Choose a folder", "Create Project|Enter a name for the new project|"}));
}

TEST_F(ProjectTest, CreateProjectOnAnExistingOneKeepsItsFilesAndRewritesTheMarker) {
  const std::string project = disk.Path("Robot");
  fs::create_directories(project + "/Scenes");
  WriteFileText(project + "/Scenes/arm.qvs", "scene");
  // Other text than a marker holds, so the check below tells a rewritten marker from one left
  // alone.
  WriteFileText(project + "/Robot.qvproj", "something else");
  dialogs.folder = disk.Dir() + "/";  // a trailing separator is not doubled
  dialogs.entered = "Robot";
  frame.ExecuteCommand("create_project");
  EXPECT_EQ(ReadFileText(project + "/Scenes/arm.qvs"), "scene");
  EXPECT_EQ(ReadFileText(project + "/Robot.qvproj"), "Qorvane Project\n");
  EXPECT_TRUE(fs::is_directory(project + "/Meshes"));
  EXPECT_EQ(scene.m_projectFolder, project);
}

TEST_F(ProjectTest, CreateProjectCancelledOrRefusedCreatesNothing) {
  WriteFileText(frame.m_projectConfigPath, "kept");
  struct Case {
    const char* folder;
    QvDialogAnswer answer;
    const char* name;
    bool message;
  };
  // The rows keep pointers into this string, so it must outlive the table.
  const std::string dir = disk.Dir();
  const std::vector<Case> cases = {
      {"", kQvDialogOk, "Robot", false},               // folder dialog cancelled
      {dir.c_str(), kQvDialogCancel, "Robot", false},  // name dialog cancelled
      {dir.c_str(), kQvDialogOk, "", true},            // refused names, with a message
      {dir.c_str(), kQvDialogOk, ".", true},
      {dir.c_str(), kQvDialogOk, "..", true},
      {dir.c_str(), kQvDialogOk, "a/b", true},
      {dir.c_str(), kQvDialogOk, "../escape", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
    // One fixture serves all the rows, so the records are emptied before each; otherwise the
    // counts below would add up.
    scene.messages.clear();
    dialogs.folder = c.folder;
    dialogs.answer = c.answer;
    dialogs.entered = c.name;
    dialogs.asked.clear();
    frame.ExecuteCommand("create_project");
    // A cancel is silent, while a refused name gives exactly one message.
    EXPECT_EQ(scene.messages.size(), c.message ? 1u : 0u);
    // A cancelled folder dialog asks for no name.
    EXPECT_EQ(dialogs.asked.size(), c.folder[0] ? 2u : 1u);
    EXPECT_TRUE(fs::is_empty(disk.Dir()));
    EXPECT_EQ(ProjectLine(), "kept");
    EXPECT_EQ(scene.m_projectFolder, "NONE");
    EXPECT_EQ(ProjectNotices(), 0);
  }
}

// Whatever part of the project cannot be made is told, naming it and the
// reason; the project is not chosen and the one before stays.
TEST_F(ProjectTest, CreateProjectThatCannotBeMadeIsTold) {
  WriteFileText(frame.m_projectConfigPath, "kept");
  const std::string project = disk.Path("Robot");
  struct Case {
    const char* what;
    std::string inTheWay;  // a file where the command makes a folder, or the reverse
    bool isFolder;
  };
  const std::vector<Case> cases = {
      {"the project folder", project, false},
      {"a sub-folder", project + "/Scenes", false},
      {"the marker", project + "/Robot.qvproj", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the obstacle of the row before.
    fs::remove_all(project);
    // In the first row the project path itself is the obstacle, a plain file, so no folder may be
    // made there.
    if (c.inTheWay != project) fs::create_directories(project);
    if (c.isFolder)
      fs::create_directories(c.inTheWay);
    else
      WriteFileText(c.inTheWay, "in the way");
    scene.messages.clear();
    dialogs.folder = disk.Dir();
    dialogs.entered = "Robot";
    frame.ExecuteCommand("create_project");
    ASSERT_EQ(scene.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message. The reason after the bracket is left out, as its wording comes
    // from the system.
    EXPECT_EQ(scene.messages[0].rfind("Create Project|The project could not be made: \"" +
                                          c.inTheWay + "\" could not be created (",
                                      0),
              0u)
        << scene.messages[0];
    EXPECT_EQ(ProjectLine(), "kept");
    EXPECT_EQ(scene.m_projectFolder, "NONE");
    EXPECT_EQ(ProjectNotices(), 0);
  }
}

// An empty result means the name is accepted. "v1.2" shows that a dot within a name is fine,
// though "." and ".." as whole names are not.
TEST(ProjectName, ProblemsAreNamed) {
  EXPECT_EQ(QvProjectNameProblem("Head job"), "");
  EXPECT_EQ(QvProjectNameProblem("v1.2"), "");
  for (const char* bad : {"", ".", "..", "a/b", "/"})
    EXPECT_NE(QvProjectNameProblem(bad), "") << bad;
}

TEST_F(ProjectTest, ExecRunsTheTypedCommand) {
  // Set beforehand, so that the 0 checked below must come from running the command.
  scene.m_renderSuspended = 1;
  dialogs.entered = "save_scene";
  frame.ExecuteCommand("exec");
  EXPECT_EQ(scene.m_renderSuspended, 0);
  EXPECT_EQ(dialogs.asked.at(0), "Qorvane|Exec Command:|");
  // The typed name went through the dispatcher: "save_scene" was logged and
  // run (its quick save announced itself).
  EXPECT_NE(scene.LogText().find("exec\nsave_scene\n"), std::string::npos);
  EXPECT_NE(std::find(calls.calls.begin(), calls.calls.end(), "tool Notify 27"), calls.calls.end());

  // Unknown names reach the error line; Cancel runs nothing.
  dialogs.entered = "no_such_command";
  frame.ExecuteCommand("exec");
  EXPECT_NE(scene.LogText().find("Error: no_such_command not found.\n"), std::string::npos);
  dialogs.answer = kQvDialogCancel;
  // The log already holds "save_scene" from the first run, so the search below starts at this
  // length.
  const size_t logged = scene.LogText().size();
  frame.ExecuteCommand("exec");
  EXPECT_EQ(scene.LogText().find("save_scene", logged), std::string::npos);
}

}  // namespace
