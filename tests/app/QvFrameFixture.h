// A headless main frame over a test scene: a stopwatch that reads 0, the
// window operations counted, and what the scene logged since the last look.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QvFrameCore.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingTool.h"

class QvTestFrame : public QvFrameCore {
 public:
  QvTestFrame() {
    m_milliseconds = [] { return 0L; };
  }
  void RefreshFrame() override { ++refreshes; }
  void FocusFrame() override { ++focuses; }
  void RaiseFrame() override { ++raises; }
  void LoadRecentScene(const std::string& path) override { loaded.push_back(path); }
  void MoveToolOptionsWindow() override { ++toolOptionMoves; }
  int refreshes = 0, focuses = 0, raises = 0, toolOptionMoves = 0;
  std::vector<std::string> loaded;
};

// A skin button whose click and check state the test sets.
class QvTestSkinButton : public QvSkinButton {
 public:
  explicit QvTestSkinButton(std::string name) : m_name(std::move(name)) {}
  std::string GetName() const override { return m_name; }
  bool IsClicked() const override { return clicked; }
  void ClearClicked() override { clicked = false; }
  bool IsChecked() const override { return checked; }
  void SetChecked(bool c) override { checked = c; }
  void RefreshButton() override { ++refreshes; }
  bool clicked = false, checked = false;
  int refreshes = 0;

 private:
  std::string m_name;
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    m_logStart = scene.LogText().size();
  }
  ~FrameTest() override { SetMainFrame(nullptr); }

  // What was logged since the last call.
  std::string NewLog() {
    const std::string all = scene.LogText();
    const std::string part = all.substr(m_logStart);
    m_logStart = all.size();
    return part;
  }

  QvTestScene scene;
  QvTestFrame frame;

 private:
  size_t m_logStart = 0;
};
