/*
 * Draws the current stroke in red, then for each section its line, a large point at its mean and
 * small points at its samples, blue for a hit and red for a miss. Depth testing is set to let
 * everything through, so later items cover earlier ones.
 */
#include "tools/gui/QvTubesDraw.h"

#include <GL/glew.h>

#include "tools/Tubes.h"
#include "view/gui/QvGLPixels.h"

namespace {

void StrokeLine(const TubePixel& a, const TubePixel& b) {
  glBegin(GL_LINES);
  glVertex2i(a.x, a.y);
  glVertex2i(b.x, b.y);
  glEnd();
}

}  // namespace

void QvRenderTubes(const Tubes& tool, int pass) {
  if (pass != 5) return;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  QvGLLineWidth(1.0f);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_LIGHTING);
  if (tool.m_buttonState == 1 && tool.m_strokeState == 1) {
    glColor3f(1.0f, 0.2f, 0.2f);
    StrokeLine(tool.m_strokeStart, tool.m_strokeEnd);
  }
  for (const TubeSection& s : tool.m_sections) {
    glColor3f(0.2f, 0.8f, 1.0f);
    StrokeLine(s.start, s.end);
    // OpenGL takes no point size change between glBegin and glEnd, so each size needs its own
    // batch; colours may change inside one.
    QvGLPointSize(10.0f);
    glBegin(GL_POINTS);
    glVertex2i(s.mean.x, s.mean.y);
    glEnd();
    QvGLPointSize(3.0f);
    glBegin(GL_POINTS);
    // hits runs parallel to samples and must be at least as long.
    for (size_t i = 0; i < s.samples.size(); ++i) {
      if (s.hits[i])
        glColor3f(0.2f, 0.8f, 1.0f);
      else
        glColor3f(1.0f, 0.2f, 0.2f);
      glVertex2i(s.samples[i].x, s.samples[i].y);
    }
    glEnd();
  }
  glDisable(GL_LINE_SMOOTH);
}
