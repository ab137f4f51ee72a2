/*
 * Shows a Brush from unit circles compiled into display lists, which are moved and scaled to the
 * cursor. QvRenderBrush makes the lists on first use, then sends pass 4 to the vertex dots and
 * pass 5 to the circles. The list ids live in the Brush, with 0 meaning none, and
 * QvReleaseBrushDisplay sets them back to 0 so that a later draw compiles them again. Compiling
 * and deleting both need the view's context current.
 */
#include "tools/gui/BrushDisplay.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "tools/Brush.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"
#include "view/gui/QvGeomGL.h"

namespace {

using QvGeom::Smoothing;

// Degrees to radians as the circle lists have always used it: 360 times
// this is not exactly 2 pi, and the strip closes with the angle 0 again.
constexpr float kDegree = 0.017453277f;

// The unit circle (72 points, 360 degrees, then 0 again) and the unit half
// circle, compiled once while the view's context is current.
void MakeLists(Brush& tool) {
  if (tool.m_circleList != 0) return;
  // glGenLists returns consecutive ids, so the second list is the first plus one and a single
  // delete of two frees both. On failure the id stays 0 and the next draw tries again.
  tool.m_circleList = glGenLists(2);
  if (tool.m_circleList == 0) return;
  tool.m_halfCircleList = tool.m_circleList + 1;
  glNewList(tool.m_circleList, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int a = 0; a < 360; a += 5)
    glVertex2f(std::cos(static_cast<float>(a) * kDegree),
               std::sin(static_cast<float>(a) * kDegree));
  glVertex2f(std::cos(360.0f * kDegree), std::sin(360.0f * kDegree));
  glVertex2f(1.0f, 0.0f);
  glEnd();
  glEndList();
  glNewList(tool.m_halfCircleList, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int a = 0; a < 180; a += 5)
    glVertex2f(std::cos(static_cast<float>(a) * kDegree),
               std::sin(static_cast<float>(a) * kDegree));
  glVertex2f(std::cos(180.0f * kDegree), std::sin(180.0f * kDegree));
  glEnd();
  glEndList();
}

void DrawCircle(const Brush& tool, float x, float y, float r) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(r, r, 1.0f);
  glCallList(tool.m_circleList);
  glPopMatrix();
}

// Runs from the smaller to the larger angle in degrees, whichever comes first. The end angle is
// emitted on its own, so the arc reaches it even when the step does not divide the span: 0 to 135
// by 4 gives 0, 4 and so on to 132, then 135.
void DrawArc(float x, float y, float r, int from, int to, int step) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(r, r, 1.0f);
  glBegin(GL_LINE_STRIP);
  const int lo = std::min(from, to), hi = std::max(from, to);
  for (int a = lo; a < hi; a += step)
    glVertex2f(std::cos(static_cast<float>(a) * kDegree),
               std::sin(static_cast<float>(a) * kDegree));
  glVertex2f(std::cos(static_cast<float>(hi) * kDegree),
             std::sin(static_cast<float>(hi) * kDegree));
  glEnd();
  glPopMatrix();
}

void RenderVertices(Brush& tool, Qv3DGLCanvas* canvas) {
  const QvView& v = *tool.m_view;
  if (canvas) canvas->UseProgram(canvas->m_alphaMeshProgram);
  Smoothing(true, v.m_antialiasing);
  QvGLPointSize(v.m_pointSize);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_POINTS);
  for (const BrushWeight& w : tool.m_affected) {
    // An index outside the mesh is skipped rather than read past the vertex array.
    if (w.vertex < 0 || w.vertex >= v.m_numVertices) continue;
    const QvVertex& p = v.m_vertices[w.vertex];
    const QvVertex n = tool.VertexNormal(w.vertex);
    // The weight goes in as alpha, so weakly affected vertices blend in fainter.
    glColor4f(1.0f, 0.0f, 0.0f, w.weight);
    glNormal3f(n.x, n.y, n.z);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  Smoothing(false, v.m_antialiasing);
  if (canvas) canvas->UseProgram(0);
}

void RenderCircles(Brush& tool) {
  const QvView& v = *tool.m_view;
  const bool aa = v.m_antialiasing != 0;
  QvGLLineWidth(1.0f);
  glDisable(GL_LIGHTING);
  const float x = tool.m_cursorX, y = tool.m_cursorY;
  // The outer circle is drawn at r1 + r2, so r2 is a width beyond the inner radius, not a radius
  // of its own.
  const float r1 = tool.m_animTablet ? tool.m_radius : tool.m_size;
  const float r2 = tool.m_animTablet ? tool.m_falloffWidth : tool.m_falloff;
  if (tool.m_buttonState == 3) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    QvGLLineWidth(8.0f);
    Smoothing(true, aa);
    // Strength decides how much of the half turn is green: 0.25 gives k = 45, so red runs from 0
    // to 135 and green from 135 to 180.
    const int k = static_cast<int>(tool.m_strength * 180.0f);
    const float r = tool.m_falloffWidth + tool.m_radius + 10.0f;
    glColor3f(1.0f, 0.0f, 0.0f);
    DrawArc(x, y, r, 0, 180 - k, 4);
    glColor3f(0.0f, 1.0f, 0.0f);
    DrawArc(x, y, r, 180 - k, 180, 4);
    Smoothing(false, aa);
    glDisable(GL_BLEND);
    QvGLLineWidth(1.0f);
  }
  if (tool.m_hover) {
    if (tool.m_animTablet && tool.m_painting) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      Smoothing(true, aa);
      // Size and opacity both follow the effective strength: 0.5 with a radius of 40 draws radius
      // 20 at alpha 0.25.
      glColor4f(1.0f, 0.0f, 0.0f, tool.m_effStrength * 0.5f);
      DrawCircle(tool, x, y, tool.m_radius * tool.m_effStrength);
      Smoothing(false, aa);
    }
    // The circles invert what lies under them.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    // A white source makes the result one minus the destination, so the colour above must stay
    // white.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
    DrawCircle(tool, x, y, r1);
    DrawCircle(tool, x, y, r1 + r2);
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Smoothing(true, aa);
    glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
    DrawCircle(tool, x, y, r1);
    DrawCircle(tool, x, y, r1 + r2);
    glDisable(GL_BLEND);
    Smoothing(false, aa);
  }
}

}  // namespace

void QvRenderBrush(Brush& tool, int pass) {
  if (!tool.m_view || (pass != 4 && pass != 5)) return;
  MakeLists(tool);
  if (tool.m_circleList == 0) return;
  auto* canvas = (tool.m_api ? tool.m_api->GetCanvas() : nullptr);
  if (pass == 4) {
    if (tool.m_showVerts) RenderVertices(tool, canvas);
    return;
  }
  if (!tool.m_view->m_navigating) RenderCircles(tool);
}

void QvReleaseBrushDisplay(Brush& tool) {
  if (tool.m_circleList == 0) return;
  auto* canvas = (tool.m_api ? tool.m_api->GetCanvas() : nullptr);
  // Without a current context the ids are kept, so a later call can still delete the lists.
  if (!canvas || !canvas->MakeCurrent()) return;
  glDeleteLists(tool.m_circleList, 2);
  tool.m_circleList = tool.m_halfCircleList = 0;
}
