// Handles drawn in immediate mode inside their container's frame, scaled by
// the container's two size factors; the warp disc is compiled once into a
// display list at its first draw, when the view's context is current. Depth
// and blending are the owner's.
#include "tools/gui/QvManipulatorDraw.h"

#include <GL/glew.h>

#include <cmath>

#include "view/gui/QvGLPixels.h"
#include "view/gui/QvGeomGL.h"

namespace {

// Half the side of the square outlines.
constexpr float kSquareHalf = 0.1f;
// The disc's rim: every 5 degrees, with the conversion factor the handles
// have always used.
constexpr int kDiscStepDegrees = 5;
constexpr float kDegreesToRadians = 0.017453277f;
constexpr float kFullTurn = 6.28318f;

// The outline of the square with corners (+-0.1, 0, +-0.1) in the local XZ
// plane, as four separate segments.
void SquareOutline() {
  const float h = kSquareHalf;
  const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  glBegin(GL_LINES);
  for (int i = 0; i < 4; ++i) {
    const float* a = corners[i];
    const float* b = corners[(i + 1) % 4];
    glVertex3f(a[0], 0.0f, a[1]);
    glVertex3f(b[0], 0.0f, b[1]);
  }
  glEnd();
}

GLuint MakeDiscList() {
  const GLuint list = glGenLists(1);
  if (!list) return 0;
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3f(0.0f, 0.0f, 0.0f);
  for (int a = 0; a < 360; a += kDiscStepDegrees) {
    const float r = static_cast<float>(a) * kDegreesToRadians;
    glVertex3f(std::cos(r), std::sin(r), 0.0f);
  }
  // Closing the rim at a full turn and again at 0.
  glVertex3f(std::cos(kFullTurn), std::sin(kFullTurn), 0.0f);
  glVertex3f(1.0f, 0.0f, 0.0f);
  glEnd();
  glEndList();
  return list;
}

class GLPainter : public QvManipulatorPainter {
 public:
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  void LoadName(int name) override { glLoadName(static_cast<GLuint>(name)); }

  void DrawWidget(ManipulatorWidget& w, bool colour) override {
    glPushMatrix();
    if (w.m_containerMatrix) glMultMatrixf(w.m_containerMatrix->m);
    auto* warp = dynamic_cast<WarpMoveManipulatorWidget*>(&w);
    if (warp) {
      // The modelview already holds the container's frame, so the eye comes
      // out in that frame too.
      QvVertex eye, up;
      QvGeom::CameraFromModelview(eye, up);
      QvGeom::MultLookAtMatrix(QvVertex(w.m_origin[0], w.m_origin[1], w.m_origin[2]), eye, up);
    }
    const float scale = w.m_containerScale ? *w.m_containerScale : 1.0f;
    const float viewScale = w.m_viewScale ? *w.m_viewScale : 1.0f;
    glScalef(scale, scale, scale);
    glScalef(viewScale, viewScale, viewScale);
    if (colour) {
      const float* c = w.CurrentColour();
      glColor3f(c[0], c[1], c[2]);
    }
    QvGLLineWidth(w.m_lineWidth);
    if (warp) {
      if (!warp->m_displayList) warp->m_displayList = MakeDiscList();
      if (warp->m_displayList) glCallList(warp->m_displayList);
    } else if (auto* planar = dynamic_cast<PlanarMoveManipulatorWidget*>(&w)) {
      const float* x = planar->m_xAxis;
      const float* y = planar->m_direction;
      const float* z = planar->m_zAxis;
      const float frame[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0,
                               z[0], z[1], z[2], 0, 0,    0,    0,    1};
      glPushMatrix();
      glMultMatrixf(frame);
      SquareOutline();
      glPopMatrix();
    } else if (dynamic_cast<ScreenMoveManipulatorWidget*>(&w)) {
      glPushMatrix();
      SquareOutline();
      glPopMatrix();
    } else {
      const float* o = w.m_origin;
      const float* d = w.m_direction;
      glBegin(GL_LINES);
      glVertex3f(o[0], o[1], o[2]);
      glVertex3f(o[0] + d[0], o[1] + d[1], o[2] + d[2]);
      glEnd();
    }
    glPopMatrix();
  }
};

}  // namespace

QvManipulatorPainter& QvManipulatorGLPainter() {
  static GLPainter painter;
  return painter;
}
