/*
 * Draws what the Draw tool holds, one kind of feedback per pass, and changes nothing in the tool.
 * Strokes go through the shared sketch drawing, while the target dots, eraser circle and section
 * line are emitted here. Depth testing is set to always pass for the sketches, dots and section
 * line, so the mesh does not hide them. Each pass sets the GL state it needs itself.
 */
#include "tools/gui/DrawDisplay.h"

#include <GL/glew.h>

#include "tools/Draw.h"
#include "tools/gui/QvSketchDraw.h"
#include "view/QvView.h"
#include "view/gui/QvGLPixels.h"
#include "view/gui/QvGeomGL.h"

namespace {

void DrawTarget(const QvSketchPoint& p) {
  glEnable(GL_POINT_SMOOTH);
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_ALWAYS);
  glColor3f(1.0f, 0.0f, 0.0f);
  QvGLPointSize(5.0f);
  glBegin(GL_POINTS);
  glVertex3f(p.x, p.y, p.z);
  glEnd();
}

void DrawEraser(const Draw& tool) {
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The outline inverts what lies behind it, so it shows on any colour.
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  const float* c = tool.m_eraserCentre;
  glMatrixMode(GL_MODELVIEW);
  // The push and pop keep the eye-facing frame from reaching whatever is drawn next.
  glPushMatrix();
  // A frame at the centre whose z axis points at the eye.
  QvVertex eye, up;
  QvGeom::CameraFromModelview(eye, up);
  QvGeom::MultLookAtMatrix(QvVertex(c[0], c[1], c[2]), eye, up);
  QvGLLineWidth(1.0f);
  glBegin(GL_LINE_STRIP);
  for (const DrawPoint& p : Draw::CirclePoints(c[2], tool.m_eraserRadius))
    glVertex3f(p.x, p.y, p.z);
  glEnd();
  glPopMatrix();
}

}  // namespace

void QvRenderDraw(const Draw& tool, int pass) {
  if (!tool.m_view) return;
  const QvView& v = *tool.m_view;
  if (pass == 2) {
    glEnable(GL_BLEND);
    glDepthFunc(GL_ALWAYS);
    // Pointers avoid copying the sketches. Since the depth test always passes, later entries cover
    // earlier ones and the sections end up on top.
    for (const QvSketch* s : {&tool.m_strokes, &tool.m_preview, &tool.m_loftPoints,
                              &tool.m_intersectionPoints, &tool.m_sections})
      QvDrawSketch(*s);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glUseProgram(0);
    glDisable(GL_BLEND);
  }
  // Holding Alt hides the eraser circle, as does the lack of a valid brush hit.
  if (pass == 3 && tool.m_mode == Draw::kModeEraser && v.m_brushHitValid && !tool.KeysNow().alt)
    DrawEraser(tool);
  if (pass == 4) {
    // Extending and merging share one target point, but the snap point is separate, so two dots
    // can show at once.
    if (tool.m_extendTarget || tool.m_mergeTarget) DrawTarget(tool.m_targetPoint);
    if (tool.m_snap) DrawTarget(tool.m_snapPoint);
  }
  if (pass == 5) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    QvGLLineWidth(1.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glDepthFunc(GL_ALWAYS);
    glColor3f(1.0f, 0.2f, 0.2f);
    glDisable(GL_LIGHTING);
    if (tool.m_buttonState == 1 && tool.m_sectionDrag == 1) {
      glBegin(GL_LINES);
      glVertex2i(tool.m_sectionStart[0], tool.m_sectionStart[1]);
      glVertex2i(tool.m_sectionEnd[0], tool.m_sectionEnd[1]);
      glEnd();
    }
    glDisable(GL_LINE_SMOOTH);
  }
}
