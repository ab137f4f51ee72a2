/*
 * Draws the Extrude tool's feedback with the fixed pipeline. QvRenderExtrude sets the shared
 * state, lets the manipulator draw itself if it is shown, then draws the hovered edge and its
 * mirror as one batch of lines through EdgeSegment.
 */
#include "tools/gui/ExtrudeDraw.h"

#include <GL/glew.h>

#include "tools/Extrude.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

void EdgeSegment(const QvView& v, int edge) {
  if (edge < 0 || edge >= v.m_numEdges) return;
  const QvEdge& e = v.m_edges[static_cast<size_t>(edge)];
  // Emits both ends or neither, because a lone vertex would shift the pairs of GL_LINES and join
  // this edge to the next one.
  if (e.v1 < 0 || e.v2 < 0 || e.v1 >= v.m_numVertices || e.v2 >= v.m_numVertices) return;
  const QvVertex& a = v.m_vertices[static_cast<size_t>(e.v1)];
  const QvVertex& b = v.m_vertices[static_cast<size_t>(e.v2)];
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
}

}  // namespace

void QvRenderExtrude(const Extrude& tool, Qv3DGLCanvas& view, int pass) {
  if (pass != 4) return;
  const int smooth = view.m_antialiasing;
  if (smooth) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  }
  glEnable(GL_BLEND);
  glDepthFunc(GL_ALWAYS);
  glColor3f(1.0f, 0.0f, 0.0f);
  QvGLLineWidth(1.0f);
  glDisable(GL_LIGHTING);
  view.UseProgram(0);
  if (tool.m_shown && tool.m_manipulator) tool.m_manipulator->Draw();
  if (tool.m_hoverEdge >= 0 && tool.m_hoverEdge < view.m_numEdges) {
    // Width and colour are set again because the manipulator's handles can change them.
    QvGLLineWidth(view.m_borderEdgeWidth);
    glDepthFunc(GL_ALWAYS);
    glColor3f(1.0f, 0.2f, 0.2f);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    EdgeSegment(view, tool.m_hoverEdge);
    if (view.m_symmetryOn) EdgeSegment(view, tool.m_hoverMirrorEdge);
    glEnd();
  }
  if (smooth) {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}
