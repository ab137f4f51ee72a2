#include "view/QvCamera.h"

#include <cmath>
#include <cstdlib>

#include "geometry/QvGeom.h"

namespace {

const double kPi = 3.14159265358979323846;

// Column-major 4 x 4 products in double, as the GL utility library does
// them, so a point projects the same whether the matrices were loaded into
// OpenGL or not.
void MultiplyD(const double a[16], const double b[16], double out[16]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[4 * k + r] * b[4 * c + k];
      out[4 * c + r] = s;
    }
  }
}

void IdentityD(double m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void ToFloat(const double in[16], float out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(in[i]);
}

void ToDouble(const float in[16], double out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = in[i];
}

// m * (x, y, z, w) for a column-major matrix.
void Transform(const double m[16], const double in[4], double out[4]) {
  for (int r = 0; r < 4; ++r)
    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

// The perspective as gluPerspective builds it; like it, a degenerate set-up
// (zero aspect, zero angle, zero depth range) leaves the identity.
void Perspective(double fovy, double aspect, double zNear, double zFar, double m[16]) {
  IdentityD(m);
  const double radians = fovy / 2.0 * kPi / 180.0;
  const double deltaZ = zFar - zNear;
  const double sine = std::sin(radians);
  if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
  const double cotangent = std::cos(radians) / sine;
  m[0] = cotangent / aspect;
  m[5] = cotangent;
  m[10] = -(zFar + zNear) / deltaZ;
  m[11] = -1.0;
  m[14] = -2.0 * zNear * zFar / deltaZ;
  m[15] = 0.0;
}

}  // namespace

void QvCamera::Reset() {
  const float half = m_fov * 0.5f * 3.14159265f / 180.0f;
  const float s = std::sin(half);
  const float c = std::cos(half);
  m_distance = -6.0;
  if (s != 0.0f) m_distance = -(c / s * 1.1);
  m_panX = 0.0;
  m_panY = 0.0;
  m_target.x = m_target.y = m_target.z = 0.0f;
}

double QvCamera::AspectRatio() const {
  if (m_viewportWidth == 0 || m_viewportHeight == 0) return 0.0;
  return static_cast<double>(m_viewportWidth) / static_cast<double>(m_viewportHeight);
}

void QvCamera::ProjectionMatrix(float farPlane, float out[16]) const {
  double m[16];
  Perspective(m_fov, AspectRatio(), kNear, farPlane, m);
  ToFloat(m, out);
}

void QvCamera::PickProjectionMatrix(double x, double y, double w, double h, float farPlane,
                                    float out[16]) const {
  double pick[16];
  IdentityD(pick);
  const double vw = m_viewportWidth, vh = m_viewportHeight;
  if (w > 0.0 && h > 0.0) {
    // Scales the pick region up to the whole clip volume around (x, y).
    pick[0] = vw / w;
    pick[5] = vh / h;
    pick[12] = (vw - 2.0 * x) / w;
    pick[13] = (vh - 2.0 * y) / h;
  }
  double persp[16], m[16];
  Perspective(m_fov, AspectRatio(), kNear, farPlane, persp);
  MultiplyD(pick, persp, m);
  ToFloat(m, out);
}

void QvCamera::ModelviewMatrix(float out[16]) const {
  // The translations take single-precision values, as glTranslatef would.
  const double tx = -static_cast<float>(m_panX);
  const double ty = -static_cast<float>(m_panY);
  const double tz = static_cast<float>(m_distance);
  const double ax = m_rotX * kPi / 180.0, ay = m_rotY * kPi / 180.0;
  const double cx = std::cos(ax), sx = std::sin(ax);
  const double cy = std::cos(ay), sy = std::sin(ay);
  // R = Rx * Ry, written out.
  double m[16];
  IdentityD(m);
  m[0] = cy;
  m[1] = sx * sy;
  m[2] = -cx * sy;
  m[4] = 0.0;
  m[5] = cx;
  m[6] = sx;
  m[8] = sy;
  m[9] = -sx * cy;
  m[10] = cx * cy;
  const double px = -m_target.x, py = -m_target.y, pz = -m_target.z;
  m[12] = m[0] * px + m[4] * py + m[8] * pz + tx;
  m[13] = m[1] * px + m[5] * py + m[9] * pz + ty;
  m[14] = m[2] * px + m[6] * py + m[10] * pz + tz;
  ToFloat(m, out);
}

QvCameraFrame QvCamera::Frame(float farPlane) const {
  QvCameraFrame f;
  f.viewport[0] = 0;
  f.viewport[1] = 0;
  f.viewport[2] = m_viewportWidth;
  f.viewport[3] = m_viewportHeight;
  ProjectionMatrix(farPlane, f.projection);
  ModelviewMatrix(f.modelview);
  return f;
}

bool QvCamera::ProjectGL(const QvCameraFrame& frame, float x, float y, float z, double& wx,
                         double& wy, double& wz) {
  double mv[16], pr[16];
  ToDouble(frame.modelview, mv);
  ToDouble(frame.projection, pr);
  const double in[4] = {x, y, z, 1.0};
  double eye[4], clip[4];
  Transform(mv, in, eye);
  Transform(pr, eye, clip);
  if (clip[3] == 0.0) return false;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  wx = frame.viewport[0] + (nx * 0.5 + 0.5) * frame.viewport[2];
  wy = frame.viewport[1] + (ny * 0.5 + 0.5) * frame.viewport[3];
  wz = nz * 0.5 + 0.5;
  return true;
}

bool QvCamera::ProjectToWindow(const QvCameraFrame& frame, float x, float y, float z, int clamp,
                               float& sx, float& sy) {
  double wx, wy, wz;
  if (!ProjectGL(frame, x, y, z, wx, wy, wz)) return false;
  if (clamp) {
    const double maxX = frame.viewport[2] - 1, maxY = frame.viewport[3] - 1;
    if (wx > maxX) wx = maxX;
    if (wx < 0.0) wx = 0.0;
    if (wy > maxY) wy = maxY;
    if (wy < 0.0) wy = 0.0;
  }
  sx = static_cast<float>(wx);
  sy = static_cast<float>(frame.viewport[3] - wy);
  return true;
}

bool QvCamera::UnprojectGL(const QvCameraFrame& frame, double wx, double wy, double wz,
                           QvVertex& out) {
  if (frame.viewport[2] == 0 || frame.viewport[3] == 0) return false;
  double mv[16], pr[16], both[16], inv[16];
  ToDouble(frame.modelview, mv);
  ToDouble(frame.projection, pr);
  MultiplyD(pr, mv, both);
  if (!Invert(both, inv)) return false;
  const double in[4] = {(wx - frame.viewport[0]) / frame.viewport[2] * 2.0 - 1.0,
                        (wy - frame.viewport[1]) / frame.viewport[3] * 2.0 - 1.0, wz * 2.0 - 1.0,
                        1.0};
  double o[4];
  Transform(inv, in, o);
  if (o[3] == 0.0) return false;
  out.x = static_cast<float>(o[0] / o[3]);
  out.y = static_cast<float>(o[1] / o[3]);
  out.z = static_cast<float>(o[2] / o[3]);
  return true;
}

QvVertex QvCamera::EyePosition() const {
  float mv[16];
  ModelviewMatrix(mv);
  QvVertex eye, up;
  QvGeom::CameraFromMatrix(mv, eye, up);
  return eye;
}

void QvCamera::RayDirection(float x, float y, QvVertex& dir) const {
  const QvCameraFrame frame = Frame(kFarPick);
  QvVertex far;
  if (!UnprojectGL(frame, x, static_cast<double>(m_viewportHeight) - y, 1.0, far)) {
    // An empty view has no rays; look along the viewing axis instead.
    far = m_target;
  }
  QvVertex eye, up;
  QvGeom::CameraFromMatrix(frame.modelview, eye, up);
  QvGeom::Sub(dir, far, eye);
  QvGeom::Normalize(dir);
}

void QvCamera::Rotate(int dx, int dy, float speed) {
  m_rotX += 0.01 * speed * dy;
  m_rotY += 0.01 * speed * dx;
  if (m_rotX > 360.0) m_rotX = 0.0;
  if (m_rotX < 0.0) m_rotX = 360.0;
}

void QvCamera::Zoom(int dx, int dy, float speed) {
  const int d = std::abs(dx) > std::abs(dy) ? dx : dy;
  m_distance += 0.001 * speed * d;
}

void QvCamera::Pan(int dx, int dy, float speed) {
  m_panY += 0.0002 * speed * dy;
  m_panX -= 0.0002 * speed * dx;
}

void QvCamera::Wheel(int rotation, float speed) { m_distance += 0.0005 * speed * rotation; }

void QvCamera::Navigate(int mode, int dx, int dy, float rotateSpeed, float zoomSpeed,
                        float panSpeed) {
  switch (mode) {
    case NAV_ROTATE:
      Rotate(dx, dy, rotateSpeed);
      break;
    case NAV_ZOOM:
      Zoom(dx, dy, zoomSpeed);
      break;
    case NAV_PAN:
      Pan(dx, dy, panSpeed);
      break;
    default:
      break;
  }
}

int QvCamera::ChooseNavigationMode(int mouseType, int button, int buttonHeld, bool alt, bool ctrl) {
  switch (mouseType) {
    case 1:
      if (button == BUTTON_LEFT) return buttonHeld == BUTTON_MIDDLE ? NAV_ZOOM : NAV_ROTATE;
      if (button == BUTTON_RIGHT) return NAV_ZOOM;
      if (button == BUTTON_MIDDLE) return buttonHeld == BUTTON_LEFT ? NAV_ZOOM : NAV_PAN;
      break;
    case 2:
      if (button == BUTTON_LEFT) return NAV_PAN;
      if (button == BUTTON_RIGHT) return NAV_ROTATE;
      if (button == BUTTON_MIDDLE) return NAV_ZOOM;
      break;
    case 3:
      if (button == BUTTON_MIDDLE) {
        if (!alt) return NAV_PAN;
        return ctrl ? NAV_ZOOM : NAV_ROTATE;
      }
      break;
    default:
      break;
  }
  return NAV_NONE;
}

void QvCamera::Identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void QvCamera::Multiply(const float a[16], const float b[16], float out[16]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a[4 * k + r] * b[4 * c + k];
      out[4 * c + r] = s;
    }
  }
}

bool QvCamera::Invert(const double m[16], double out[16]) {
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}
