// A Bake started against a recording host whose windows are tables filled
// from the shipped panel files, with a scripted file chooser, message boxes
// written down, and the steps other parts of the bake provide replaced by
// hooks that write down that they ran.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "BakePanelTables.h"
#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "scene/QvSceneFileDialogs.h"

namespace bake_windows {

using Table = QvTableExtWindow;

// The dialogs asked, one line each: "open|save <title> [<folder>] [<default>] <wildcard>";
// answered from `answers` in order (an empty answer or none cancels).
class ScriptedChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode mode, const std::string& title, const std::string& folder,
                  const std::string& defaultName, const std::string& wildcard,
                  std::string& path) override {
    asked.push_back(std::string(mode == kSave ? "save " : "open ") + title + " [" + folder + "] [" +
                    defaultName + "] " + wildcard);
    if (answers.empty()) return false;
    const std::string answer = answers.front();
    answers.pop_front();
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  std::deque<std::string> answers;
  std::vector<std::string> asked;
};

// A scene that writes down its message boxes and redraws.
class MessageScene : public QvTestScene {
 public:
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
    logAtMessages.push_back(LogText());
  }
  void OnRender() override { ++renders; }
  std::vector<std::string> messages;
  std::vector<std::string> logAtMessages;  // the whole log as each box came up
  int renders = 0;
};

class BakeWindowsTest : public ::testing::Test {
 protected:
  BakeWindowsTest() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    scene.m_basePath = "/base";
    scene.m_fileChooser = &chooser;
    for (const char* file : bake_panels::kPanelFiles)
      host.windows.panels[file] = [file](Table& w) { bake_panels::FillFromPanelFile(w, file); };
    bake.SetAPIAndName(&facade, "Bake");
    bake.m_extensionsDir = std::string(QV_SOURCE_DIR) + "/Data/Extensions/";
    bake.Init();
    // Open, as the user sees them; a hidden window's events change nothing.
    for (QvExtWindow* w : {bake.m_windows.generateMaps, bake.m_windows.advancedParameters,
                           bake.m_windows.octreeParameters})
      w->ShowWindow(true);
    BakeSteps& s = bake.m_steps;
    s.gatherCage = [this] {
      steps.push_back("GatherCage");
      return gatherResult;
    };
    s.prepareReference = [this] {
      steps.push_back("PrepareReference");
      return prepareResult;
    };
    s.loadOcclusionDummies = [this] { steps.push_back("LoadOcclusionDummies"); };
    s.generateMaps = [this] { steps.push_back("GenerateMaps"); };
    s.deleteCageLists = [this] { steps.push_back("DeleteCageLists"); };
    s.deletePreviewBuffers = [this] { steps.push_back("DeletePreviewBuffers"); };
    s.subdivisionCommand = [this](const std::string& n) { steps.push_back("command " + n); };
    s.subdivisionControl = [this](const std::string& n) { steps.push_back("control " + n); };
    scene.NewLogText();
  }
  ~BakeWindowsTest() override { scene.m_fileChooser = nullptr; }

  Table* Maps() { return static_cast<Table*>(bake.m_windows.generateMaps); }
  Table* Advanced() { return static_cast<Table*>(bake.m_windows.advancedParameters); }
  Table* Octree() { return static_cast<Table*>(bake.m_windows.octreeParameters); }
  // The steps since the last call.
  std::vector<std::string> TakeSteps() {
    std::vector<std::string> out;
    out.swap(steps);
    return out;
  }
  size_t Count(const std::vector<std::string>& list, const std::string& item) {
    size_t n = 0;
    for (const std::string& s : list) n += s == item;
    return n;
  }

  MessageScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  ScriptedChooser chooser;
  // Before the Bake: its destructor still runs steps.
  std::vector<std::string> steps;
  int gatherResult = 1;
  bool prepareResult = true;
  Bake bake;
};

}  // namespace bake_windows
