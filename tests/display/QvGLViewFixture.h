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
#include "display/QvTestViewWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

class QvGLViewTest : public testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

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
    m_view = QvMakeTestView(m_frame, m_dir, kWidth, kHeight, "view under test");
    m_core.SetScene(m_view);
    m_api = m_core.CreateHostFacade();
    m_api->SetGraphics(std::make_unique<QvAPIGraphicsGL>(m_api));
    QvStartTestViewGL(m_frame, m_view);
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
  }
  void TearDown() override {
    m_core.SetScene(nullptr);
    delete m_frame;
    QvLetEventsThrough();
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
