// For the display tests that look at what the 3D view draws: one frame of
// the view drawn into its back buffer and read back, and a file chooser
// that answers the next dialog with a path set beforehand.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "scene/QvSceneFileDialogs.h"
#include "view/gui/Qv3DGLCanvas.h"

// The back buffer after a frame drawn without swapping, rows from the
// bottom, three bytes a pixel.
inline std::vector<unsigned char> QvDrawAndReadView(Qv3DGLCanvas& view) {
  view.MakeCurrent();
  view.DrawScene();
  glFinish();
  std::vector<unsigned char> rgb(static_cast<size_t>(view.m_viewportWidth) *
                                 static_cast<size_t>(view.m_viewportHeight) * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, view.m_viewportWidth, view.m_viewportHeight, GL_RGB, GL_UNSIGNED_BYTE,
               rgb.data());
  return rgb;
}

// Chooses path, or cancels when it is empty.
class QvScriptedChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode, const std::string&, const std::string&, const std::string&,
                  const std::string&, std::string& out) override {
    out = path;
    return !path.empty();
  }
  std::string path;
};
