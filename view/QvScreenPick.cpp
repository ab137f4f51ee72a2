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
  // The rows of clip x, y and w, and the pointer in normalised device
  // coordinates, for the bounds of boxes.
  for (int k = 0; k < 4; ++k) {
    m_clip[k] = static_cast<float>(m_matrix[4 * k]);
    m_clip[4 + k] = static_cast<float>(m_matrix[4 * k + 1]);
    m_clip[8 + k] = static_cast<float>(m_matrix[4 * k + 3]);
  }
  m_halfWidth = static_cast<float>(m_width * 0.5),
  m_halfHeight = static_cast<float>(m_height * 0.5);
  m_ndcX = static_cast<float>((m_x - m_left) / m_halfWidth - 1.0);
  m_ndcY = static_cast<float>((m_height - m_y - m_bottom) / m_halfHeight - 1.0);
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
  const float ex = sx - m_x, ey = sy - m_y;
  return std::sqrt(ex * ex + ey * ey);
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
  // The corners' clip x, y and w from the lowest one and a step along each
  // axis, in single precision: the margin below covers its rounding.
  const float* m = m_clip;
  float base[3], step[3][3];
  for (int r = 0; r < 3; ++r) {
    const float* row = m + 4 * r;
    base[r] = row[0] * lo[0] + row[1] * lo[1] + row[2] * lo[2] + row[3];
    for (int a = 0; a < 3; ++a) step[a][r] = row[a] * (hi[a] - lo[a]);
  }
  float x0 = HUGE_VALF, y0 = HUGE_VALF, x1 = -HUGE_VALF, y1 = -HUGE_VALF;
  for (int k = 0; k < 8; ++k) {
    float c[3] = {base[0], base[1], base[2]};
    for (int a = 0; a < 3; ++a)
      if (k & (1 << a))
        for (int r = 0; r < 3; ++r) c[r] += step[a][r];
    // Reaching behind the eye: no bound.
    if (!(c[2] > 0.0f)) return 0.0f;
    const float inverse = 1.0f / c[2];
    const float nx = c[0] * inverse, ny = c[1] * inverse;
    x0 = std::min(x0, nx), x1 = std::max(x1, nx);
    y0 = std::min(y0, ny), y1 = std::max(y1, ny);
  }
  // Normalised device coordinates to pixels (y down flips only the sign).
  const float dx = std::max({0.0f, x0 - m_ndcX, m_ndcX - x1}) * m_halfWidth;
  const float dy = std::max({0.0f, y0 - m_ndcY, m_ndcY - y1}) * m_halfHeight;
  // Rounding apart, so that no element is passed over.
  const float reach = std::sqrt(dx * dx + dy * dy) - 0.01f;
  if (reach > 0.0f) return reach;
  // Boxes drawn under the pointer are searched nearest to the point in the
  // scene first, the bound below any distance on screen: a negative reach,
  // the nearer the more.
  return -1.0f + std::sqrt(d2) / m_radius;
}

template <typename Search, typename KeyOf>
int QvScreenPick::Nearest(Search search, KeyOf key, float& pixelDistance) {
  if (!m_valid) return -1;
  const int found = search(
      m_pixels, [&](const float* lo, const float* hi) { return Reach(lo, hi); }, key);
  if (found >= 0) pixelDistance = key(found);
  return found;
}

int QvScreenPick::Vertex(float& pixelDistance, int skip, int skipToo) {
  const QvView& v = m_view;
  QvSceneIndex& index = m_view.SpatialIndex();
  return Nearest([&](auto... a) { return index.NearestVertexBy(a...); },
                 [&](int i) {
                   if (i == skip || i == skipToo) return HUGE_VALF;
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
