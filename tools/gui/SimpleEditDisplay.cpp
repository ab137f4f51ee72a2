/*
 * Draws the SimpleEdit tool's overlay, with QvRenderSimpleEdit as the entry that picks the parts
 * by pass: face dots in 3 or 4, loop preview, soft colours, snap target and hover highlight in 4,
 * marquee and gizmo in 5. The helpers read the view's vertex, edge and face arrays by indices the
 * tool keeps. They set OpenGL state and largely leave it set, so the order of the calls decides
 * what depth test and blending a later part meets.
 */
#include "tools/gui/SimpleEditDisplay.h"

#include <GL/glew.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "tools/SimpleEdit.h"
#include "tools/gui/QvSketchDraw.h"
#include "tools/gui/SimpleEditGizmoDraw.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

const float kHighlight[3] = {1.0f, 0.2f, 0.2f};

// Does nothing for a view that is not a Qv3DGLCanvas. Callers pair a true call with a false one,
// which passes program 0, so what is drawn next does not run under the mesh program.
void UseProgram(QvView& view, bool alphaMesh) {
  if (auto* canvas = dynamic_cast<Qv3DGLCanvas*>(&view))
    canvas->UseProgram(alphaMesh ? canvas->m_alphaMeshProgram : 0);
}

bool ValidVertex(const QvView& v, int i) { return i >= 0 && i < v.m_numVertices; }
// Checks both ends as well, because DrawHoverEdge indexes the vertices with them directly.
bool ValidEdge(const QvView& v, int i) {
  return i >= 0 && i < v.m_numEdges && ValidVertex(v, v.m_edges[i].v1) &&
         ValidVertex(v, v.m_edges[i].v2);
}
// Does not look at the face's corners; DrawHoverFace checks those one by one.
bool ValidFace(const QvView& v, int i) { return i >= 0 && i < v.m_numFaces; }

// White dots at the centres of the shown faces, with the view's depth test.
void DrawFaceDots(QvView& v) {
  UseProgram(v, true);
  QvGLPointSize(4.0f);
  glEnable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_POINTS);
  for (int i = 0; i < v.m_numFaces; ++i) {
    const QvFace& f = v.m_faces[i];
    if (!f.visible) continue;
    glNormal3fv(f.normal);
    glVertex3f(f.cx, f.cy, f.cz);
  }
  glEnd();
  UseProgram(v, false);
}

void DrawSoftColours(const SimpleEdit& tool, QvView& v) {
  UseProgram(v, true);
  glDepthFunc(GL_ALWAYS);
  QvGLPointSize(v.m_pointSize + 2.2f);
  glDisable(GL_LIGHTING);
  glBegin(GL_POINTS);
  for (int i = 0; i < v.m_numVertices; ++i) {
    const QvVertex& p = v.m_vertices[i];
    // Skips vertices without an anchor (-1) and selected ones. softanchor needs an entry for each
    // vertex of the view.
    if (tool.softanchor[i] == -1 || p.selected) continue;
    // softcolor holds four floats per vertex, of which three are read here: vertex 2 starts at
    // index 8.
    glColor3fv(&tool.softcolor[static_cast<size_t>(i) * 4]);
    glNormal3f(p.nx, p.ny, p.nz);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  UseProgram(v, false);
}

void DrawPoint(const QvVertex& p, float size) {
  QvGLPointSize(size);
  glBegin(GL_POINTS);
  glVertex3f(p.x, p.y, p.z);
  glEnd();
}

void DrawHoverVertex(QvView& v, int i) {
  glDepthFunc(GL_ALWAYS);
  glColor3fv(kHighlight);
  glDisable(GL_LIGHTING);
  // The extra 1.0 is added for border and plain vertices alike, so the highlight is larger than
  // the point it covers.
  DrawPoint(v.m_vertices[i], (v.IsBorderVertex(i) ? v.m_borderPointSize : v.m_pointSize) + 1.0f);
}

void DrawHoverEdge(QvView& v, int i) {
  const QvEdge& e = v.m_edges[i];
  glDepthFunc(GL_ALWAYS);
  glColor3fv(kHighlight);
  QvGLLineWidth((v.IsBorderEdge(i) ? v.m_borderEdgeWidth : v.m_edgeWidth) + 1.0f);
  glDisable(GL_LIGHTING);
  const QvVertex& a = v.m_vertices[e.v1];
  const QvVertex& b = v.m_vertices[e.v2];
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

void DrawHoverFace(QvView& v, int i) {
  const QvFace& f = v.m_faces[i];
  glDepthFunc(GL_ALWAYS);
  glEnable(GL_BLEND);
  glColor4f(kHighlight[0], kHighlight[1], kHighlight[2], 0.3f);
  glDisable(GL_LIGHTING);
  // Any count other than 3 is drawn as a quad and reads four corners.
  const int corners = f.numVerts == 3 ? 3 : 4;
  glBegin(corners == 3 ? GL_TRIANGLES : GL_QUADS);
  glNormal3fv(f.normal);
  for (int c = 0; c < corners; ++c) {
    // A skipped corner leaves the triangle or quad incomplete, and OpenGL then draws no fill; the
    // centre dot still appears.
    if (!ValidVertex(v, f.v[c])) continue;
    const QvVertex& p = v.m_vertices[f.v[c]];
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  DrawPoint(QvVertex(f.cx, f.cy, f.cz), v.m_pointSize + 2.2f);
}

void DrawHover(const SimpleEdit& tool, QvView& v) {
  // Partners need the view's symmetry and at least one of the tool's two symmetry switches. Each
  // partner index is checked apart from the hovered one, so without a valid partner the hovered
  // element is still drawn.
  const bool partners = v.m_symmetryOn && (tool.m_symSelect || tool.m_symTrans);
  switch (tool.m_hoverType) {
    case 1:
      if (!ValidVertex(v, tool.m_hoverVertex)) return;
      DrawHoverVertex(v, tool.m_hoverVertex);
      if (partners && ValidVertex(v, tool.m_partnerVertex))
        DrawHoverVertex(v, tool.m_partnerVertex);
      return;
    case 2:
      if (!ValidEdge(v, tool.m_hoverEdge)) return;
      DrawHoverEdge(v, tool.m_hoverEdge);
      if (partners && ValidEdge(v, tool.m_partnerEdge)) DrawHoverEdge(v, tool.m_partnerEdge);
      return;
    case 3:
      if (!ValidFace(v, tool.m_hoverFace)) return;
      DrawHoverFace(v, tool.m_hoverFace);
      if (partners && ValidFace(v, tool.m_partnerFace)) DrawHoverFace(v, tool.m_partnerFace);
      return;
    default:
      return;
  }
}

// Only the partner's index is checked here; m_snapTarget must already be a valid vertex index when
// this is called.
void DrawSnapTarget(const SimpleEdit& tool, QvView& v) {
  glDepthFunc(GL_ALWAYS);
  glColor3fv(kHighlight);
  const bool border = ValidVertex(v, tool.m_hoverVertex) && v.IsBorderVertex(tool.m_hoverVertex);
  const float size = (border ? v.m_borderPointSize : v.m_pointSize) + 1.0f;
  glDisable(GL_LIGHTING);
  DrawPoint(v.m_vertices[tool.m_snapTarget], size);
  if (v.m_symmetryOn && tool.m_symTrans && ValidVertex(v, tool.m_partnerSnapTarget))
    DrawPoint(v.m_vertices[tool.m_partnerSnapTarget], size);
}

// The outline in OpenGL window coordinates (y up), drawn white over an
// inverting blend, so it shows on light and dark alike where the view
// blends.
void DrawMarquee(const SimpleEdit& tool, QvView& v) {
  const float h = static_cast<float>(v.m_viewportHeight);
  const float x0 = static_cast<float>(tool.m_marqueeStartX);
  const float y0 = static_cast<float>(tool.m_marqueeStartY);
  const float x1 = static_cast<float>(tool.m_marqueeX);
  const float y1 = static_cast<float>(tool.m_marqueeY);
  // With white as the source, the result is one minus what is there: 0.2 becomes 0.8.
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  QvGLLineWidth(1.0f);
  switch (tool.m_marqueeMode) {
    case 1: {
      glEnable(GL_BLEND);
      const float left = std::min(x0, x1), right = std::max(x0, x1);
      // Flipping y swaps which end is lower, so min and max come after it: with h 600, y0 100 and
      // y1 400 the flipped values are 500 and 200, giving bottom 200 and top 500.
      const float bottom = std::min(h - y0, h - y1), top = std::max(h - y0, h - y1);
      glBegin(GL_LINES);
      glVertex3f(left, bottom, 0), glVertex3f(right, bottom, 0);
      glVertex3f(right, bottom, 0), glVertex3f(right, top, 0);
      glVertex3f(right, top, 0), glVertex3f(left, top, 0);
      glVertex3f(left, top, 0), glVertex3f(left, bottom, 0);
      glEnd();
      break;
    }
    case 2: {
      // The circle is centred on the start point and passes through the current one: from (100,
      // 100) to (130, 140) the radius is 50.
      const float dx = x1 - x0, dy = (h - y1) - (h - y0);
      QvSimpleEditDrawCircle(tool, x0, h - y0, 0.0f, std::sqrt(dx * dx + dy * dy));
      break;
    }
    case 3: {
      const QvSketchLine* line = tool.m_lasso.GetCurrentLine();
      // The test for an empty line also protects points[0], which is used below to close the
      // outline. The points are drawn unflipped, so they must already have y upwards.
      if (!line || line->points.empty()) break;
      glBegin(GL_LINE_STRIP);
      for (const QvSketchPoint& p : line->points) glVertex3f(p.x, p.y, 0.0f);
      glVertex3f(line->points[0].x, line->points[0].y, 0.0f);
      glEnd();
      break;
    }
    case 4:
      // The brush centre is kept in upward coordinates already.
      QvSimpleEditDrawCircle(tool, x0, y0, 0.0f, static_cast<float>(tool.m_brushRadius));
      break;
    default:
      break;
  }
}

}  // namespace

void QvSimpleEditDrawCircle(const SimpleEdit& tool, float x, float y, float z, float radius) {
  glBegin(GL_LINE_STRIP);
  // Step 361 uses angle 0 again, so the strip ends exactly on its first vertex with no rounding
  // gap. m_degree is the step between vertices, in radians as std::cos and std::sin take them.
  for (int a = 0; a <= 361; ++a) {
    const float angle = static_cast<float>(a == 361 ? 0 : a) * tool.m_degree;
    glVertex3f(x + radius * std::cos(angle), y + radius * std::sin(angle), z);
  }
  glEnd();
}

void QvRenderSimpleEdit(const SimpleEdit& tool, int pass) {
  QvView* view = tool.GetView();
  if (!view) return;
  QvView& v = *view;
  const bool smooth = v.m_antialiasing != 0;
  if (smooth) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  }
  // The dots are drawn in pass 3 when m_viewRef is set and in pass 4 otherwise, so never in both.
  const bool dots = tool.m_selFaces && v.m_viewNet && v.m_viewMesh;
  if (pass == 3 && dots && v.m_viewRef) DrawFaceDots(v);
  if (pass == 4) {
    // Has to come before the GL_ALWAYS below, or dots on hidden faces would show through the mesh.
    if (dots && !v.m_viewRef) DrawFaceDots(v);
    glDepthFunc(GL_ALWAYS);
    QvDrawSketch(tool.m_loopPreview);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (tool.SoftColoursShown()) DrawSoftColours(tool, v);
    // Control is read at the moment of drawing, so pressing or releasing it shows only with the
    // next redraw.
    if (tool.SnapTargetShown(wxGetKeyState(WXK_CONTROL))) DrawSnapTarget(tool, v);
    // Drawn last in this pass with no depth test, so the hover highlight lies over the soft
    // colours and the snap target.
    DrawHover(tool, v);
  }
  if (pass == 5 && tool.m_marqueeActive) DrawMarquee(tool, v);
  if (pass == 5) QvDrawSimpleEditGizmo(tool);
  if (smooth) {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}
