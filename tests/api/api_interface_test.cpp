// The facade's user-interface services: menus and commands through the
// frame core, dialogs answered by script, progress from workers, and the GL
// services failing without a display.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api/QvApiFixture.h"
#include "app/QvDialogs.h"
#include "geometry/QvProgressChannel.h"
#include "scene/QvSceneFileDialogs.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

namespace {

// Takes the commands offered to the extensions.
class CommandExtension : public QvExtension {
 public:
  explicit CommandExtension(std::vector<std::string>& seen) : m_seen(seen) {}
  bool OnCommand(const std::string& name) override {
    m_seen.push_back(name);
    return name.rfind("ext_", 0) == 0;
  }

 private:
  std::vector<std::string>& m_seen;
};

class ScriptedAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string&,
                              std::string& text) override {
    shown.push_back(text);
    captions.push_back(caption);
    if (answer == kQvDialogOk) text = typed;
    return answer;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return yes; }
  QvDialogAnswer answer = kQvDialogOk;
  std::string typed;
  bool yes = false;
  std::vector<std::string> shown, captions;
};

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
  void SetProgress(int percent, const char* text) override {
    calls.push_back(std::to_string(percent) + " " + (text ? text : "null"));
  }
  QvProgressChannel* WorkerChannel() override { return &channel; }
  std::vector<std::string> calls;
  QvProgressChannel channel;
};

class InterfaceTest : public ApiTest {
 protected:
  InterfaceTest() {
    QvExtensionClasses::Register("Recorder", [this] { return new CommandExtension(offered); });
    QvSetDialogAsker(&asker);
    scene.m_fileChooser = &chooser;
  }
  ~InterfaceTest() override {
    QvSetDialogAsker(nullptr);
    scene.m_fileChooser = nullptr;
    scene.m_progress = nullptr;
    QvExtensionClasses::Unregister("Recorder");
  }
  std::vector<std::string> offered;
  ScriptedAsker asker;
  ScriptedChooser chooser;
};

}  // namespace

TEST_F(InterfaceTest, CheckMenuItemRunsItsCommandOnceWhenSet) {
  frame.AddExtension("Recorder");
  api->AddMenu("ext_menu", "&Extra");
  api->AddCheckMenuItem("ext_menu", "ext_toggle", "Toggle");
  const QvMenuItem* item = frame.FindMenuItem("ext_toggle");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_kind, kQvMenuCheck);
  EXPECT_EQ(item->m_buttonLabel, "Toggle");
  const QvCommand* command = frame.FindCommand("ext_toggle");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->m_hasCallback, 0);
  offered.clear();
  EXPECT_EQ(api->SetCheckState("ext_toggle", 1), 1);
  EXPECT_TRUE(item->m_checked);
  EXPECT_EQ(api->GetCheckState("ext_toggle"), 1);
  EXPECT_EQ(offered, std::vector<std::string>({"ext_toggle"}));
  EXPECT_EQ(api->RunCommand("ext_toggle"), 1);
  EXPECT_EQ(api->GetCheckState("no_such_item"), 0);
}

TEST_F(InterfaceTest, ToolsAndExtensionsAreMadeThroughTheFrame) {
  // The tools write to it until the frame is gone, after this body.
  static QvCallLog calls;
  QvToolClasses::Register("Pen", [] { return new QvRecordingTool(calls, "Pen"); });
  QvToolClasses::Register("Brush", [] { return new QvRecordingTool(calls, "Brush"); });
  api->AddMenu("tools_menu", "&Tools");
  api->AddExtension("Recorder");
  api->AddExtension("NoSuchClass");
  api->AddTool("Pen");
  api->AddTool("Brush");
  api->SetActiveTool("Brush");
  QvToolClasses::Unregister("Pen");
  QvToolClasses::Unregister("Brush");
  ASSERT_EQ(frame.GetExtensions().size(), 1u);
  EXPECT_EQ(frame.GetExtensions()[0]->GetName(), "Recorder");
  ASSERT_NE(scene.m_tool, nullptr);
  EXPECT_EQ(scene.m_tool->GetName(), "Brush");
  EXPECT_EQ(api->GetCheckState("activetool_Brush"), 1);
  EXPECT_EQ(api->GetCheckState("activetool_Pen"), 0);
  // A name nobody handles.
  offered.clear();
  EXPECT_EQ(api->RunCommand("nobody_handles_this"), 0);
  EXPECT_EQ(offered, std::vector<std::string>({"nobody_handles_this"}));
}

TEST_F(InterfaceTest, MenuItemFormsPlaceTheirItems) {
  api->AddMenu("a_menu", "&A");
  api->InsertMenuAt(0, "b_menu", "&B");
  api->InsertMenuBefore("a_menu", "c_menu", "&C");
  EXPECT_EQ(api->GetMenuCount(), 3);
  EXPECT_EQ(frame.GetBarMenu(0)->m_name, "b_menu");
  EXPECT_EQ(frame.GetBarMenu(1)->m_name, "c_menu");
  api->AddMenuItem("a_menu", "one", "One");
  api->AddRadioMenuItem("a_menu", "three", "Three");
  api->InsertMenuItemBefore("a_menu", "Three", "two", "Two");
  api->InsertCheckMenuItemAt("a_menu", 0, "zero", "Zero");
  api->AddMenuSeparator("a_menu", "sep");
  api->InsertMenuSeparatorAt("a_menu", 1, "sep2");
  const QvMenu* menu = frame.FindMenu("a_menu");
  ASSERT_EQ(api->GetMenuItemCount("a_menu"), 6);
  const char* const order[] = {"zero", nullptr, "one", "two", "three", nullptr};
  for (int i = 0; i < 6; ++i) {
    const QvMenuItem* item = menu->GetItem(i);
    if (!order[i]) {
      EXPECT_EQ(item, nullptr) << i;
      continue;
    }
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->m_commandName, order[i]);
  }
}

TEST_F(InterfaceTest, UnknownMenusAreReportedAndTheirCommandsStillRegistered) {
  NewLog();
  EXPECT_EQ(api->GetMenuItemCount("nowhere_menu"), -1);
  EXPECT_EQ(NewLog().rfind("couldn't find menu\n", 0), 0u);
  api->AddMenuItem("nowhere_menu", "lost", "Lost");
  EXPECT_NE(frame.FindCommand("lost"), nullptr);
  EXPECT_EQ(frame.FindMenuItem("lost"), nullptr);
}

TEST_F(InterfaceTest, TextEntryStartsFromTheValueAndCancelGivesNone) {
  std::string value = "current";
  asker.typed = "typed";
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 1);
  EXPECT_EQ(asker.shown.back(), "current");
  EXPECT_EQ(asker.captions.back(), "Name");
  EXPECT_EQ(value, "typed");
  asker.answer = kQvDialogCancel;
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 0);
  EXPECT_EQ(value, "NONE");
  value = "kept";
  asker.answer = kQvDialogOther;
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 0);
  EXPECT_EQ(value, "kept");
  asker.yes = true;
  EXPECT_EQ(api->AskYesNo("Sure?", "Question"), 1);
}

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

TEST_F(InterfaceTest, ProgressFromAWorkerOnlyReachesTheChannel) {
  ProgressRecorder progress;
  scene.m_progress = &progress;
  api->SetProgress(150, "Baking");
  api->SetProgress(-4, nullptr);
  EXPECT_EQ(progress.calls, std::vector<std::string>({"100 Baking", "0 null"}));
  progress.calls.clear();
  std::thread worker([this] { api->SetProgress(40, "Rays"); });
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
  EXPECT_EQ(api->ReturnTrue(), 1);
}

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
