#include "view/QvScreenPick.h"

#include <algorithm>
#include <cmath>

#include "geometry/QvGeom.h"
#include "view/QvView.h"

namespace {

// How far from the point in the scene an element drawn within reach may
// lie, in pixel reaches at the point's depth: enough for a surface seen up
// to about 70 degrees from straight on, while the far side of a thin part
// stays out.
constexpr float kSlantReach = 3.0f;

}  // namespace

QvScreenPick::QvScreenPick(QvView& view, const QvVertex& at, float pixels)
    : m_view(view), m_pixels(pixels) {
  m_valid = Make(view.Camera(), at, pixels);
}

bool QvScreenPick::Make(const QvCamera& camera, const QvVertex& at, float pixels) {
  if (!(pixels >= 0.0f) || camera.m_viewportHeight <= 0 || !(camera.m_fov > 0.0f)) return false;
  const QvCameraFrame frame = camera.Frame(QvCamera::kFarDraw);
  const float* mv = frame.modelview;
  const float depth = -(mv[2] * at.x + mv[6] * at.y + mv[10] * at.z + mv[14]);
  // The far point of a pointer off the reference is beyond the picks' reach.
  if (!(depth > QvCamera::kNear && depth < QvCamera::kFarPick)) return false;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += static_cast<double>(frame.projection[k * 4 + r]) * mv[c * 4 + k];
      m_matrix[c * 4 + r] = sum;
    }
  m_left = frame.viewport[0], m_bottom = frame.viewport[1];
  m_width = frame.viewport[2], m_height = frame.viewport[3];
  m_at = at;
  if (!Project(at.x, at.y, at.z, m_x, m_y)) return false;
  const float pixelSize = 2.0f * depth * std::tan(camera.m_fov * 0.5f * 3.14159265f / 180.0f) /
                          static_cast<float>(camera.m_viewportHeight);
  m_radius = kSlantReach * (pixels + 1.0f) * pixelSize;
  return true;
}

bool QvScreenPick::Project(float x, float y, float z, float& sx, float& sy) const {
  const double* m = m_matrix;
  const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(w > 0.0)) return false;
  const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  sx = static_cast<float>(m_left + (cx / w * 0.5 + 0.5) * m_width);
  sy = static_cast<float>(m_height - (m_bottom + (cy / w * 0.5 + 0.5) * m_height));
  return true;
}

float QvScreenPick::PixelsTo(float x, float y, float z) const {
  const float dx = x - m_at.x, dy = y - m_at.y, dz = z - m_at.z;
  float sx = 0.0f, sy = 0.0f;
  if (dx * dx + dy * dy + dz * dz > m_radius * m_radius || !Project(x, y, z, sx, sy))
    return HUGE_VALF;
  return std::hypot(sx - m_x, sy - m_y);
}

float QvScreenPick::PixelsToSegment(const QvVertex& a, const QvVertex& b) const {
  const QvVertex ab(b.x - a.x, b.y - a.y, b.z - a.z), ap(m_at.x - a.x, m_at.y - a.y, m_at.z - a.z);
  const float len2 = QvVertex::Dot(ab, ab);
  const float t = len2 > 0.0f ? std::min(1.0f, std::max(0.0f, QvVertex::Dot(ap, ab) / len2)) : 0.0f;
  const QvVertex off(ap.x - t * ab.x, ap.y - t * ab.y, ap.z - t * ab.z);
  if (QvVertex::Dot(off, off) > m_radius * m_radius) return HUGE_VALF;
  QvVertex pa, pb;
  if (!Project(a.x, a.y, a.z, pa.x, pa.y) || !Project(b.x, b.y, b.z, pb.x, pb.y)) return HUGE_VALF;
  pa.z = pb.z = 0.0f;
  float d = 0.0f;
  return QvGeom::PointSegmentDistance(QvVertex(m_x, m_y, 0.0f), pa, pb, &d, nullptr) ? d
                                                                                     : HUGE_VALF;
}

float QvScreenPick::Reach(const float lo[3], const float hi[3]) const {
  const float at[3] = {m_at.x, m_at.y, m_at.z};
  float d2 = 0.0f;
  for (int a = 0; a < 3; ++a) {
    const float out = std::max({0.0f, lo[a] - at[a], at[a] - hi[a]});
    d2 += out * out;
  }
  if (d2 > m_radius * m_radius) return HUGE_VALF;
  // The corners' clip coordinates from the lowest one and a step along
  // each axis.
  const double* m = m_matrix;
  double base[4], step[3][4];
  for (int r = 0; r < 4; ++r) {
    base[r] = m[r] * lo[0] + m[4 + r] * lo[1] + m[8 + r] * lo[2] + m[12 + r];
    for (int a = 0; a < 3; ++a) step[a][r] = m[4 * a + r] * (static_cast<double>(hi[a]) - lo[a]);
  }
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int k = 0; k < 8; ++k) {
    double c[4] = {base[0], base[1], base[2], base[3]};
    for (int a = 0; a < 3; ++a)
      if (k & (1 << a))
        for (int r = 0; r < 4; ++r) c[r] += step[a][r];
    // Reaching behind the eye: no bound.
    if (!(c[3] > 0.0)) return 0.0f;
    const double nx = c[0] / c[3], ny = c[1] / c[3];
    x0 = std::min(x0, nx), x1 = std::max(x1, nx);
    y0 = std::min(y0, ny), y1 = std::max(y1, ny);
  }
  // Normalised device coordinates to window pixels (y down).
  const double sx0 = m_left + (x0 * 0.5 + 0.5) * m_width;
  const double sx1 = m_left + (x1 * 0.5 + 0.5) * m_width;
  const double sy0 = m_height - (m_bottom + (y1 * 0.5 + 0.5) * m_height);
  const double sy1 = m_height - (m_bottom + (y0 * 0.5 + 0.5) * m_height);
  const double dx = std::max({0.0, sx0 - m_x, m_x - sx1});
  const double dy = std::max({0.0, sy0 - m_y, m_y - sy1});
  // Rounding apart, so that no element is passed over.
  return static_cast<float>(std::max(0.0, std::hypot(dx, dy) - 0.01));
}

template <typename Search, typename KeyOf>
int QvScreenPick::Nearest(Search search, KeyOf key, float& pixelDistance) {
  if (!m_valid) return -1;
  const int found = search(
      m_pixels, [&](const float* lo, const float* hi) { return Reach(lo, hi); }, key);
  if (found >= 0) pixelDistance = key(found);
  return found;
}

int QvScreenPick::Vertex(float& pixelDistance) {
  const QvView& v = m_view;
  QvSceneIndex& index = m_view.SpatialIndex();
  return Nearest([&](auto... a) { return index.NearestVertexBy(a...); },
                 [&](int i) {
                   const QvVertex& p = v.m_vertices[static_cast<size_t>(i)];
                   return PixelsTo(p.x, p.y, p.z);
                 },
                 pixelDistance);
}

int QvScreenPick::Edge(float& pixelDistance) {
  const QvView& v = m_view;
  QvSceneIndex& index = m_view.SpatialIndex();
  return Nearest([&](auto... a) { return index.NearestEdgeBy(a...); },
                 [&](int i) {
                   const QvEdge& e = v.m_edges[static_cast<size_t>(i)];
                   return PixelsToSegment(v.m_vertices[static_cast<size_t>(e.v1)],
                                          v.m_vertices[static_cast<size_t>(e.v2)]);
                 },
                 pixelDistance);
}

int QvScreenPick::Face(float& pixelDistance) {
  const QvView& v = m_view;
  QvSceneIndex& index = m_view.SpatialIndex();
  return Nearest([&](auto... a) { return index.NearestFaceBy(a...); },
                 [&](int i) {
                   const QvFace& f = v.m_faces[static_cast<size_t>(i)];
                   return PixelsTo(f.cx, f.cy, f.cz);
                 },
                 pixelDistance);
}
