// The scene's side of the camera: resetting and centring it, projecting the
// records into window coordinates and casting view rays. All matrices come
// from QvCamera, so none of this needs an OpenGL context.
#include "geometry/QvGeom.h"
#include "view/QvView.h"

QvCamera QvView::Camera() const {
  QvCamera c;
  c.m_rotX = m_rotX;
  c.m_rotY = m_rotY;
  c.m_distance = m_distance;
  c.m_panX = m_panX;
  c.m_panY = m_panY;
  c.m_target.x = m_target.x;
  c.m_target.y = m_target.y;
  c.m_target.z = m_target.z;
  c.m_fov = m_fov;
  c.m_viewportWidth = m_viewportWidth;
  c.m_viewportHeight = m_viewportHeight;
  return c;
}

void QvView::SetCamera(const QvCamera& c) {
  m_rotX = c.m_rotX;
  m_rotY = c.m_rotY;
  m_distance = c.m_distance;
  m_panX = c.m_panX;
  m_panY = c.m_panY;
  m_target.x = c.m_target.x;
  m_target.y = c.m_target.y;
  m_target.z = c.m_target.z;
  m_fov = c.m_fov;
  m_viewportWidth = c.m_viewportWidth;
  m_viewportHeight = c.m_viewportHeight;
}

void QvView::ResetView() {
  QvCamera c = Camera();
  c.Reset();
  SetCamera(c);
  BroadcastNotify(NOTIFY_VIEW_RESET);
}

void QvView::CenterView() {
  double sx = 0.0, sy = 0.0, sz = 0.0;
  int count = 0;
  auto add = [&](int v) {
    sx += m_vertices[v].x;
    sy += m_vertices[v].y;
    sz += m_vertices[v].z;
    ++count;
  };
  // A vertex reached several ways counts several times: a selected edge
  // weighs its ends in as well as their own selection.
  for (int v = 0; v < m_numVertices; ++v)
    if (m_vertices[v].selected) add(v);
  for (int e = 0; e < m_numEdges; ++e) {
    if (!m_edges[e].selected) continue;
    add(m_edges[e].v1);
    add(m_edges[e].v2);
  }
  for (int f = 0; f < m_numFaces; ++f) {
    const QvFace& face = m_faces[f];
    if (!face.selected) continue;
    for (int k = 0; k < 3; ++k) add(face.v[k]);
    if (face.numVerts == 4) add(face.v[3]);
  }
  if (count == 0) {
    PickSurfaceUnderCursor(m_mouseX, m_mouseY);
    if (m_brushHitValid) {
      sx = m_brushHit.x;
      sy = m_brushHit.y;
      sz = m_brushHit.z;
      count = 1;
    }
  }
  ResetView();
  if (count != 0) {
    m_target.x = static_cast<float>(sx / count);
    m_target.y = static_cast<float>(sy / count);
    m_target.z = static_cast<float>(sz / count);
    // The target one unit ahead, whatever the field of view.
    m_distance = -1.0;
  } else {
    m_target.x = m_target.y = m_target.z = 0.0f;
  }
  m_panX = 0.0;
  m_panY = 0.0;
  BroadcastNotify(NOTIFY_VIEW_CENTERED);
}

void QvView::ProjectVertices(int clamp) {
  const QvCameraFrame frame = Camera().Frame(QvCamera::kFarDraw);
  for (int v = 0; v < m_numVertices; ++v) {
    QvVertex& p = m_vertices[v];
    QvCamera::ProjectToWindow(frame, p.x, p.y, p.z, clamp, p.screenX, p.screenY);
  }
}

void QvView::ProjectVerticesUnclamped() { ProjectVertices(0); }

void QvView::ProjectFaceCentres() {
  const QvCameraFrame frame = Camera().Frame(QvCamera::kFarDraw);
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    QvCamera::ProjectToWindow(frame, face.cx, face.cy, face.cz, 0, face.screenX, face.screenY);
  }
}

void QvView::ProjectPoint(const QvVertex& point, int clamp, int& x, int& y) {
  const QvCameraFrame frame = Camera().Frame(QvCamera::kFarDraw);
  float sx = 0.0f, sy = 0.0f;
  if (!QvCamera::ProjectToWindow(frame, point.x, point.y, point.z, clamp, sx, sy)) {
    // A point in the eye plane has no window position; report the corner
    // rather than leave the caller's integers undefined.
    sx = sy = 0.0f;
  }
  x = static_cast<int>(sx);
  y = static_cast<int>(sy);
}

void QvView::GetCameraPosition(QvVertex& eye) {
  const QvVertex e = Camera().EyePosition();
  eye.x = e.x;
  eye.y = e.y;
  eye.z = e.z;
}

void QvView::PixelRayDirection(int x, int y, QvVertex& dir) {
  Camera().RayDirection(static_cast<float>(x), static_cast<float>(y), dir);
}

void QvView::PointRayDirection(float x, float y, QvVertex& dir) {
  Camera().RayDirection(x, y, dir);
}

QvCameraFrame QvView::DrawableFrame(float farPlane) const {
  QvCameraFrame frame = Camera().Frame(farPlane);
  frame.viewport[2] = m_pixelScale.Device(m_viewportWidth);
  frame.viewport[3] = m_pixelScale.Device(m_viewportHeight);
  return frame;
}

void QvView::TransformPoint(const float m[16], QvVertex& v) {
  const float x = v.x, y = v.y, z = v.z;
  v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
  v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
  v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}
