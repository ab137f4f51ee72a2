// A 3D view in a small frame of its own with its GL context ready (GLEW
// started), the host facade with its GL half, and a fresh folder for the
// log; for tests of GL work through the facade.
#pragma once

#include <GL/glew.h>  // before any other GL header
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "api/QvAPI.h"
#include "api/gui/QvAPIGraphicsGL.h"
#include "app/QvFrameCore.h"
#include "display/QvFreshFolder.h"
#include "view/gui/Qv3DGLCanvas.h"

class QvGLViewTest : public testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  static void LetEventsThrough() {
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 protected:
  void SetUp() override {
    m_dir = QvFreshFolder("qv_gl_view_");
    ASSERT_FALSE(m_dir.empty());
    m_frame = new wxFrame(nullptr, wxID_ANY, "view under test");
    m_frame->SetClientSize(kWidth, kHeight);
    m_view = new Qv3DGLCanvas(m_frame, kQvViewWindowId, wxDefaultPosition, wxSize(kWidth, kHeight));
    m_view->m_logPath = m_dir + "/log.txt";
    m_view->m_historyPath = m_dir + "/qv_history.cfg";
    m_view->m_countersPath = m_dir + "/qv_dynamic.cfg";
    m_view->StartLog();
    m_core.SetScene(m_view);
    m_api = m_core.CreateHostFacade();
    m_api->SetGraphics(std::make_unique<QvAPIGraphicsGL>(m_api));
    m_frame->Show();
    for (int i = 0; i < 50 && !m_view->InitGL(); ++i) LetEventsThrough();
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
  }
  void TearDown() override {
    m_core.SetScene(nullptr);
    delete m_frame;
    LetEventsThrough();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Log() const { return ReadAll(m_view->m_logPath); }

  std::string m_dir;
  wxFrame* m_frame = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  QvFrameCore m_core;
  QvAPI* m_api = nullptr;
};
