#include "extensions/gui/QvMorpherDisplay.h"

#include <GL/glew.h>

#include <vector>

#include "api/QvAPI.h"
#include "extensions/Morpher.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

// Pass 5 is in window pixels, origin bottom left; the facade's text counts
// rows from the top.
constexpr float kMarkInset = 20.0f;

void DrawDots(const Morpher& morpher, Qv3DGLCanvas& view) {
  std::vector<QvMorphDot> dots;
  morpher.DisplayDots(dots);
  if (dots.empty()) return;
  const bool smooth = view.m_antialiasing != 0;
  if (smooth) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  }
  glDepthFunc(GL_ALWAYS);
  QvGLPointSize(view.m_borderPointSize);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  view.UseProgram(view.m_alphaMeshProgram);
  // One batch of points at the border point size; while storing or
  // applying each point has a size of its own.
  const bool sized = dots.front().size > 0.0f;
  if (!sized) glBegin(GL_POINTS);
  for (const QvMorphDot& dot : dots) {
    if (sized) {
      QvGLPointSize(dot.size);
      glBegin(GL_POINTS);
    }
    glColor4fv(dot.colour);
    glNormal3fv(dot.normal);
    glVertex3fv(dot.position);
    if (sized) glEnd();
  }
  if (!sized) glEnd();
  view.UseProgram(0);
  if (smooth) {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}

}  // namespace

void QvRenderMorpher(const Morpher& morpher, int pass) {
  QvAPI* api = morpher.m_api;
  Qv3DGLCanvas* view = api ? api->GetCanvas() : nullptr;
  if (!view) return;
  if (pass == 4 && morpher.ShowsDots()) DrawDots(morpher, *view);
  if (pass == 5 && morpher.ShowsMark()) {
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 1.0f, 0.0f);
    api->DrawText("M", static_cast<float>(view->m_viewportWidth) - kMarkInset, kMarkInset);
  }
}
