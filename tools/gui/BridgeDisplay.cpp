/*
 * Turns the corner indices held by a Bridge into GL points and lines. Pass 4 draws once each
 * corner the mode needs is set, and the mirror follows only when symmetry is on and its own
 * corners are complete. Positions are read from the view at each draw, so the outline follows
 * moved vertices.
 */
#include "tools/gui/BridgeDisplay.h"

#include <GL/glew.h>

#include "tools/Bridge.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

bool AllSet(const int* q, int n) {
  for (int k = 0; k < n; ++k)
    if (q[k] < 0) return false;
  return true;
}

// Points at the corners and the lines between them, closed for a quad.
void Outline(const QvView& v, const int* q, int n) {
  // All indices are checked before glBegin, so one corner past the vertex array drops the whole
  // outline.
  for (int k = 0; k < n; ++k)
    if (q[k] >= v.m_numVertices) return;
  glBegin(GL_POINTS);
  for (int k = 0; k < n; ++k) {
    const QvVertex& p = v.m_vertices[q[k]];
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  // A loop over two points would draw the same segment twice.
  glBegin(n == 2 ? GL_LINES : GL_LINE_LOOP);
  for (int k = 0; k < n; ++k) {
    const QvVertex& p = v.m_vertices[q[k]];
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

}  // namespace

void QvRenderBridge(const Bridge& tool, int pass) {
  if (!tool.m_view) return;
  const QvView& v = *tool.m_view;
  const bool aa = v.m_antialiasing != 0;
  if (aa) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  }
  if (pass == 4) {
    if (auto* canvas = (tool.m_api ? tool.m_api->GetCanvas() : nullptr)) canvas->UseProgram(0);
    const int n = tool.m_mode == 1 ? 2 : 4;
    if (AllSet(tool.m_corners, n)) {
      QvGLLineWidth(v.m_borderEdgeWidth);
      glDepthFunc(GL_ALWAYS);
      glColor3f(1.0f, 0.2f, 0.2f);
      QvGLPointSize(v.m_borderPointSize);
      glDisable(GL_LIGHTING);
      Outline(v, tool.m_corners, n);
      if (v.m_symmetryOn && AllSet(tool.m_mirrorCorners, n)) Outline(v, tool.m_mirrorCorners, n);
    }
  }
  if (aa) {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}
