#include "tools/gui/SimpleEditGizmoDraw.h"

#include <GL/glew.h>

#include <cmath>

#include "tools/SimpleEdit.h"
#include "tools/SimpleEditGizmo.h"
#include "view/QvView.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

constexpr float kRingWidth = 1.3f;

// A closed line strip of 362 points, one a degree and back to the start.
void Circle(float x, float y, float radius) {
  const float degree = 3.14159265358979f / 180.0f;
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < 362; ++i) {
    const float r = static_cast<float>(i < 361 ? i : 0) * degree;
    glVertex3f(x + radius * std::cos(r), y + radius * std::sin(r), 0.0f);
  }
  glEnd();
}

}  // namespace

void QvDrawSimpleEditGizmo(const SimpleEdit& tool) {
  const QvGizmoDrawing d = QvBuildGizmoDrawing(tool);
  if (d.shapes.empty()) return;
  glDepthFunc(GL_ALWAYS);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (const QvGizmoShape& s : d.shapes) {
    glColor4f(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    switch (s.kind) {
      case QvGizmoShape::kArm:
        // The arms invert what lies beneath, in the line width pass 5 has.
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        glBegin(GL_LINES);
        glVertex3f(s.x[0], s.y[0], 0.0f);
        glVertex3f(s.x[1], s.y[1], 0.0f);
        glEnd();
        break;
      case QvGizmoShape::kCircle:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        QvGLLineWidth(kRingWidth);
        Circle(s.x[0], s.y[0], s.radius);
        break;
      case QvGizmoShape::kTriangle:
      case QvGizmoShape::kQuad:
        glBegin(s.kind == QvGizmoShape::kTriangle ? GL_TRIANGLES : GL_QUADS);
        for (int i = 0; i < s.count; ++i) glVertex3f(s.x[i], s.y[i], 0.0f);
        glEnd();
        break;
    }
  }
  if (!d.label.empty() && tool.m_api) {
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    tool.m_api->DrawText(d.label.c_str(), d.labelX, d.labelY);
  }
}
