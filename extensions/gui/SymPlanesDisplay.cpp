#include "extensions/gui/SymPlanesDisplay.h"

#include <GL/glew.h>

#include <random>

#include "api/QvAPI.h"
#include "extensions/SymPlanes.h"
#include "extensions/SymPlanesDrawing.h"
#include "tools/QvManipulator.h"
#include "tools/gui/QvManipulatorDraw.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"
#include "view/gui/QvGeomGL.h"

namespace {

// The plane, its marks and the cursor points: orange; the snap marker the
// same, opaque; the sparks cyan.
constexpr float kPlaneColour[4] = {1.0f, 0.55f, 0.0f, 0.1f};
constexpr float kSnapColour[4] = {1.0f, 0.55f, 0.0f, 1.0f};
constexpr float kSparkColour[3] = {0.5f, 1.0f, 1.0f};
// Half the side of the plane's square, the size of the plane's point, the
// part of the normal its marks show, the size of the symmetry cursor.
constexpr float kSquareHalf = 5.0f;
constexpr float kPlanePointSize = 8.0f;
constexpr float kNormalMark = 0.1f;
constexpr float kCursorSnapSize = 6.0f;
constexpr float kCursorPointSize = 2.0f;
// The sharpest anisotropic filtering the plane's texture asks for: the
// square is mostly seen at a slant.
constexpr float kMaxAnisotropy = 8.0f;

// Smoothing as the "ANTIALIASING" setting asks.
void Smoothing(const Qv3DGLCanvas& view, bool on) {
  QvGeom::Smoothing(on, view.m_antialiasing != 0);
}

void Point(const float* p) { glVertex3f(p[0], p[1], p[2]); }

// From p along a tenth of d (the direction's length kept).
void Mark(const float* p, const float* d, float sign = 1.0f) {
  glVertex3f(p[0], p[1], p[2]);
  glVertex3f(p[0] + sign * d[0] * kNormalMark, p[1] + sign * d[1] * kNormalMark,
             p[2] + sign * d[2] * kNormalMark);
}

int SparkRandom() {
  static std::minstd_rand generator(20240611u);
  static std::uniform_int_distribution<int> values(0, 99);
  return values(generator);
}

// Pass 1: the active plane as a square of 10 x 10 carrying the texture once.
void DrawPlaneSquare(SymPlanes& s) {
  const QvSymPlane* plane = s.ActivePlane();
  if (!plane) return;
  const float* p = plane->point;
  const float* n = plane->normal;
  const QvSymPlaneAxes axes = QvSymPlaneSquareAxes(n);
  const QvVertexView& u = axes.u;
  const QvVertexView& v = axes.v;
  const GLfloat frame[16] = {u.x,  u.y,  u.z,  0.0f, v.x,  v.y,  v.z,  0.0f,
                             n[0], n[1], n[2], 0.0f, p[0], p[1], p[2], 1.0f};
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(frame);
  s.m_api->UseShader(nullptr);
  s.m_api->BindTexture(s.m_texture.name > 0 ? &s.m_texture : nullptr);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A veil over the scene: the mesh behind it must still draw.
  glDepthMask(GL_FALSE);
  glColor4fv(kPlaneColour);
  const float h = kSquareHalf;
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(h, h, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(h, -h, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(-h, -h, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(-h, h, 0.0f);
  glEnd();
  s.m_api->BindTexture(nullptr);
  glPopMatrix();
}

// Pass 3: the plane's point and normal, the warp's mirrored centre, and the
// cursor's point with its warped mirror image.
void DrawPlaneMarks(SymPlanes& s, Qv3DGLCanvas& view) {
  const QvSymPlane* plane = s.ActivePlane();
  if (!plane) return;
  const float* p = plane->point;
  const float* n = plane->normal;
  Smoothing(view, true);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_LIGHTING);
  glColor4fv(kPlaneColour);
  QvGLPointSize(kPlanePointSize);
  float mirror[3];
  const bool warp = s.m_warpEditing && s.SelectedWarpMirror(mirror);
  glBegin(GL_POINTS);
  Point(p);
  if (warp) Point(mirror);
  glEnd();
  QvGLLineWidth(1.0f);
  glBegin(GL_LINES);
  Mark(p, n);
  Mark(p, n, -1.0f);
  glEnd();
  Smoothing(view, false);
}

void DrawCursorPreview(SymPlanes& s, Qv3DGLCanvas& view) {
  const QvSymPlane* plane = s.ActivePlane();
  if (!plane || !s.m_lastPick.mark || view.m_navigating) return;
  const float h[3] = {s.m_lastPick.x, s.m_lastPick.y, s.m_lastPick.z};
  const float hn[3] = {s.m_lastPick.nx, s.m_lastPick.ny, s.m_lastPick.nz};
  float m[3] = {h[0], h[1], h[2]};
  view.MirrorPointWarped(m, h[0], h[1], h[2], view.GetActiveSymPlane());
  float mn[3];
  QvSymMirrorDirection(hn, plane->normal, mn);

  Smoothing(view, true);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_LIGHTING);
  glColor4fv(kPlaneColour);
  QvGLPointSize(view.m_borderPointSize);
  glBegin(GL_POINTS);
  Point(h);
  Point(m);
  glEnd();
  QvGLLineWidth(1.0f);
  glBegin(GL_LINES);
  Mark(h, hn);
  Mark(m, mn);
  glEnd();

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const QvSymSparks sparks =
      QvSymMakeSparks(h, m, static_cast<float>(view.m_symZeroSnap) * 0.001f, SparkRandom);
  if (sparks.count > 0) {
    for (int i = 0; i < sparks.count; ++i) {
      const QvSymSpark& spark = sparks.sparks[static_cast<size_t>(i)];
      QvGLLineWidth(spark.width);
      glColor4f(kSparkColour[0], kSparkColour[1], kSparkColour[2], spark.alpha);
      glBegin(GL_LINES);
      Point(spark.from);
      Point(spark.to);
      glEnd();
    }
    glColor4fv(kSnapColour);
    QvGLPointSize(2.0f * view.m_borderPointSize);
    glBegin(GL_POINTS);
    Point(sparks.mid);
    glEnd();
  }
  Smoothing(view, false);
}

// Pass 4: the handles while the window is open.
void DrawHandles(SymPlanes& s, Qv3DGLCanvas& view) {
  Smoothing(view, true);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_ALWAYS);
  glColor3f(1.0f, 0.0f, 0.0f);
  QvGLLineWidth(1.0f);
  glDisable(GL_LIGHTING);
  view.UseProgram(0);
  if (view.m_usePlaneShading) s.Handles().Draw();
  Smoothing(view, false);
}

// Pass 4 with the window closed: the mirror image of the cursor's surface
// point, drawn inverting what lies under it, and a marker where the two
// points meet within the zero snap.
void DrawSymmetryCursor(SymPlanes& s, Qv3DGLCanvas& view) {
  if (view.m_usePlaneShading || !view.m_symmetryOn || !s.ReferenceLoaded()) return;
  Smoothing(view, true);
  glDepthFunc(GL_ALWAYS);
  QvGLPointSize(kCursorSnapSize);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  QvVertex mid;
  if (view.VerticesWithinSnap(view.m_brushHit, view.m_mirrorBrushHit, &mid)) {
    glColor4fv(kSnapColour);
    glBegin(GL_POINTS);
    glVertex3f(mid.x, mid.y, mid.z);
    glEnd();
  }
  QvGLPointSize(kCursorPointSize);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  glBegin(GL_POINTS);
  glVertex3f(view.m_mirrorBrushHit.x, view.m_mirrorBrushHit.y, view.m_mirrorBrushHit.z);
  glEnd();
  Smoothing(view, false);
}

}  // namespace

void QvStartSymPlanesGL(SymPlanes& s) {
  // The handles draw in the view's context, whoever installed the painter.
  if (!Manipulator::GetPainter()) Manipulator::SetPainter(&QvManipulatorGLPainter());
  if (s.m_texture.name <= 0 || !s.m_api || !s.m_api->GetCanvas()) return;
  // The square shows the whole texture over ten units, mostly at a slant:
  // mipmapped, clamped at its transparent rim.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.m_texture.name));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (glGenerateMipmap) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  if (GLEW_EXT_texture_filter_anisotropic) {
    GLfloat largest = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    largest < kMaxAnisotropy ? largest : kMaxAnisotropy);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void QvRenderSymPlanes(SymPlanes& s, int pass) {
  Qv3DGLCanvas* view = s.m_api ? s.m_api->GetCanvas() : nullptr;
  if (!view) return;
  const bool planeEdit = view->m_usePlaneShading != 0;
  switch (pass) {
    case 1:
      if (planeEdit) DrawPlaneSquare(s);
      break;
    case 3:
      if (planeEdit) {
        DrawPlaneMarks(s, *view);
        DrawCursorPreview(s, *view);
      }
      break;
    case 4:
      DrawHandles(s, *view);
      DrawSymmetryCursor(s, *view);
      break;
    default:
      break;
  }
}
