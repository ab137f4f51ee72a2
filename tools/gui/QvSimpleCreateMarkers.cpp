/*
 * Draws the list of markers that SimpleCreate supplies, each with its own colour and size. A
 * marker holds an index rather than a position, and its edge flag decides whether that index is
 * looked up among the view's edges or its vertices. The tool must have a view before this is
 * called.
 */
#include "tools/gui/QvSimpleCreateMarkers.h"

#include <GL/glew.h>

#include "tools/SimpleCreate.h"
#include "view/QvView.h"
#include "view/gui/QvGLPixels.h"

void QvRenderSimpleCreate(const SimpleCreate& tool, int pass) {
  const QvView& v = *tool.m_view;
  const int smooth = v.m_antialiasing;
  if (smooth) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  }
  if (pass == 4) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const SimpleCreate::Marker& m : tool.Markers()) {
      glDepthFunc(GL_ALWAYS);
      glDisable(GL_LIGHTING);
      glColor3f(m.colour[0], m.colour[1], m.colour[2]);
      if (m.edge) {
        const QvEdge& e = v.m_edges[m.index];
        // Skipping happens before glBegin, so a bad edge leaves no primitive open.
        if (e.v1 < 0 || e.v2 < 0 || e.v1 >= v.m_numVertices || e.v2 >= v.m_numVertices) continue;
        const QvVertex& a = v.m_vertices[e.v1];
        const QvVertex& b = v.m_vertices[e.v2];
        QvGLLineWidth(m.size);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
      } else {
        const QvVertex& p = v.m_vertices[m.index];
        // The same size field serves as line width for an edge and as point size here.
        QvGLPointSize(m.size);
        glBegin(GL_POINTS);
        glVertex3f(p.x, p.y, p.z);
        glEnd();
      }
    }
  }
  if (smooth) {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}
