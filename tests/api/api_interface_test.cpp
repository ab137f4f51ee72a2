// The facade's user-interface services on the view's side: the file
// dialogs, progress from workers, the log and view flags, and the GL
// services failing without a display. What goes to the host is in
// api_host_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api/QvApiFixture.h"
#include "geometry/QvProgressChannel.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

// Takes the place of the file dialog and answers at once. With choose false it acts as a cancelled
// dialog and leaves the path alone; the mode and title are recorded before that, so a cancelled
// call can be checked too.
class ScriptedChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode m, const std::string& title, const std::string&, const std::string&,
                  const std::string&, std::string& path) override {
    mode = m;
    titles.push_back(title);
    if (!choose) return false;
    path = chosen;
    return true;
  }
  bool choose = true;
  std::string chosen;
  Mode mode = kOpen;
  std::vector<std::string> titles;
};

class ProgressRecorder : public QvProgressSink {
 public:
  // A null text is written as "null", because a null pointer must not be appended to a
  // std::string.
  void SetProgress(int percent, const char* text) override {
    calls.push_back(std::to_string(percent) + " " + (text ? text : "null"));
  }
  QvProgressChannel* WorkerChannel() override { return &channel; }
  std::vector<std::string> calls;
  QvProgressChannel channel;
};

class InterfaceTest : public ApiTest {
 protected:
  InterfaceTest() { scene.m_fileChooser = &chooser; }
  // The scene belongs to the base class and outlives the chooser, and a recorder set by a test is
  // a local that is already gone here. Both pointers are cleared so that the scene's destruction
  // cannot follow them.
  ~InterfaceTest() override {
    scene.m_fileChooser = nullptr;
    scene.m_progress = nullptr;
  }
  ScriptedChooser chooser;
};

}  // namespace

// The name is cut at the last dot, so "scene.v2.QVS" gives "scene.v2" and "qvs". Only the
// extension is put in lower case; the full path keeps its spelling. The last call fills in the
// path pointer alone, so the other outputs are optional.
TEST_F(InterfaceTest, FileDialogsSplitTheChosenPath) {
  struct Case {
    std::string chosen, folder, name, extension;
  } const cases[] = {
      {"/home/me/maps/Normal.TGA", "/home/me/maps", "Normal", "tga"},
      {"/data/scene.v2.QVS", "/data", "scene.v2", "qvs"},
      {"/data/README", "/data", "README", ""},
  };
  for (const Case& c : cases) {
    chooser.chosen = c.chosen;
    std::string path, folder, name, extension;
    QvFileDialogArgs args;
    args.message = "Save Map";
    args.path = &path;
    args.directory = &folder;
    args.name = &name;
    args.extension = &extension;
    EXPECT_EQ(api->FileSaveDialog(args), 1);
    EXPECT_EQ(chooser.mode, QvFileChooser::kSave);
    EXPECT_EQ(path, c.chosen);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
  }
  chooser.choose = false;
  std::string path = "unchanged";
  QvFileDialogArgs args;
  args.path = &path;
  EXPECT_EQ(api->FileOpenDialog(args), 0);
  EXPECT_EQ(chooser.mode, QvFileChooser::kOpen);
  EXPECT_EQ(path, "unchanged");
}

// Percentages are held to 0..100, so 150 becomes 100 and -4 becomes 0. The calling thread decides
// the route: the test's own thread reaches the sink directly, while a worker only leaves its value
// in the channel for Take.
TEST_F(InterfaceTest, ProgressFromAWorkerOnlyReachesTheChannel) {
  ProgressRecorder progress;
  scene.m_progress = &progress;
  api->SetProgress(150, "Baking");
  api->SetProgress(-4, nullptr);
  EXPECT_EQ(progress.calls, std::vector<std::string>({"100 Baking", "0 null"}));
  progress.calls.clear();
  std::thread worker([this] { api->SetProgress(40, "Rays"); });
  // The join guarantees that the worker's report is in the channel before Take looks for it.
  worker.join();
  EXPECT_TRUE(progress.calls.empty());
  int percent = 0;
  std::string text;
  ASSERT_TRUE(progress.channel.Take(&percent, &text));
  EXPECT_EQ(percent, 40);
  EXPECT_EQ(text, "Rays");
}

TEST_F(InterfaceTest, LogAndViewFlagsForward) {
  NewLog();
  api->Log("line\n");
  api->Log(nullptr);
  // Level 1 lets messages of level 1 through and drops those of level 2. The null text passed to
  // Log before it adds nothing.
  scene.m_logLevel = 1;
  api->LogVerbose(2, "hidden\n");
  api->LogVerbose(1, "shown\n");
  EXPECT_EQ(NewLog(), "line\nshown\n");
  api->SetRenderSuspended(1);
  EXPECT_EQ(scene.m_renderSuspended, 1);
  scene.m_navigating = 1;
  scene.m_pressure = 0.25f;
  EXPECT_EQ(api->IsNavigating(), 1);
  EXPECT_EQ(api->GetTabletPressure(), 0.25f);
  EXPECT_GE(QvAPI::GetProcessorCount(), 1);
}

// A texture that could not be loaded has the name -1, and a failed shader has 0 for all three of
// its names. DeleteTexture resets the name but leaves the width at 64, so the name alone tells
// whether a texture is there. The calls at the end have no result to check; they only have to
// return.
TEST_F(InterfaceTest, GLServicesFailClearlyWithoutADisplay) {
  QvTextureView texture = api->LoadTexture("Data/Images/qv.tex");
  EXPECT_EQ(texture.name, -1);
  texture.name = 12;
  texture.width = 64;
  api->DeleteTexture(&texture);
  EXPECT_EQ(texture.name, -1);
  EXPECT_EQ(texture.width, 64);
  EXPECT_EQ(api->GetReferenceTexture().name, -1);
  api->SetReferenceTexture(nullptr);
  const QvShaderProgram program = api->LoadShader("a.vert", "a.frag");
  EXPECT_EQ(program.program, 0);
  EXPECT_EQ(program.vertexShader, 0);
  EXPECT_EQ(program.fragmentShader, 0);
  api->DrawText("nothing", 10, 10);
  api->PushCameraTransform(0, 0, 0, 1);
  api->PushCameraTransform(0, 0, 0, 0);
  api->UseShader(&program);
  api->BindTexture(nullptr);
  api->Redraw();
}
