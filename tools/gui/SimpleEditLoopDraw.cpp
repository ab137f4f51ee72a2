#include "tools/gui/SimpleEditLoopDraw.h"

#include <GL/glew.h>

#include "tools/SimpleEdit.h"
#include "tools/gui/QvSketchDraw.h"

void QvDrawSimpleEditLoopPreview(const SimpleEdit& tool, int pass) {
  if (pass != 4 || tool.m_loopPreview.GetCount() == 0) return;
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_LIGHTING);
  QvDrawSketch(tool.m_loopPreview);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
