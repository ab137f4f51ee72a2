/*
 * Reads or changes the current context's state directly, so results depend on what the caller has
 * set. The matrix helpers only move values between GL and the pure arithmetic; the rest set
 * smoothing or draw at once.
 */
#include "view/gui/QvGeomGL.h"

#include <GL/glew.h>

#include <cmath>

#include "geometry/QvGeom.h"

namespace QvGeom {

void CameraFromModelview(QvVertex& eye, QvVertex& up) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  CameraFromMatrix(m, eye, up);
}

void MultLookAtMatrix(const QvVertex& position, const QvVertex& target, const QvVertex& up) {
  float m[16];
  LookAtMatrix(m, position, target, up);
  glMultMatrixf(m);
}

void Smoothing(bool on, bool antialias) {
  // Without antialias the smoothing state stays as it was, even when on is false.
  if (!antialias) return;
  if (on) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
  } else {
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }
}

// Three quads and four quarter fans meet without overlapping, so a translucent colour is not
// blended twice. This needs r to be at most half of width and height: with width 100 and r 10, the
// middle quad spans x + 10 to x + 90.
void DrawRoundedRect(float x, float y, float r, float width, float height, float red, float green,
                     float blue, float alpha) {
  glColor4f(red, green, blue, alpha);
  glBegin(GL_QUADS);
  glVertex2f(x + r, y);
  glVertex2f(x + width - r, y);
  glVertex2f(x + width - r, y + height);
  glVertex2f(x + r, y + height);
  glVertex2f(x, y + r);
  glVertex2f(x + r, y + r);
  glVertex2f(x + r, y + height - r);
  glVertex2f(x, y + height - r);
  glVertex2f(x + width - r, y + r);
  glVertex2f(x + width, y + r);
  glVertex2f(x + width, y + height - r);
  glVertex2f(x + width - r, y + height - r);
  glEnd();
  const double pi = 3.14159265358979323846;
  const struct {
    float cx, cy;
    double start, end;
  } fans[4] = {{x + r, y + r, pi, 1.5 * pi},
               {x + width - r, y + r, 1.5 * pi, 2.0 * pi},
               {x + width - r, y + height - r, 0.0, 0.5 * pi},
               {x + r, y + height - r, 0.5 * pi, pi}};
  for (const auto& f : fans) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(f.cx, f.cy);
    // Steps of 0.05 radians put 32 points on each quarter arc.
    for (double a = f.start; a <= f.end; a += 0.05)
      glVertex2f(f.cx + r * static_cast<float>(std::cos(a)),
                 f.cy + r * static_cast<float>(std::sin(a)));
    glEnd();
  }
}

}  // namespace QvGeom
