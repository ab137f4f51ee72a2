#include "geometry/QvSurfaceExposure.h"

#include <cmath>

#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"

namespace {

constexpr unsigned char kKnown = 0x80;

// The cone of rays a side is looked at along: straight out, then rings of
// eight round the normal, the last nearly along the surface, so that a wall
// with another part close in front of it still sees out past that part's
// side. Each ring is turned half a step against the one before.
constexpr float kRingTilts[] = {0.52f, 0.96f, 1.31f, 1.48f};  // 30, 55, 75, 85 degrees
constexpr int kPerRing = 8;
// A side is seen when this many of those rays escape: from a fair spread of
// places, not only through a pinhole. The inside of a limb's far wall seen
// through a hole of the near one, or a shell under a crack, lets one or two
// out.
constexpr int kEscapes = 3;

struct Frame {
  float centre[3];
  float n[3];  // unit facet normal
  float u[3], w[3];
  float lift;  // how far off the triangle the rays start
};

bool MakeFrame(const QvOctree& octree, int triangle, Frame& f) {
  float c[9];
  octree.GetTriangleCorners(triangle, c);
  const float a[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
  const float b[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
  float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(twiceArea > 0.0f) || !std::isfinite(twiceArea)) return false;
  for (int k = 0; k < 3; ++k) {
    f.n[k] = n[k] / twiceArea;
    f.centre[k] = (c[k] + c[3 + k] + c[6 + k]) / 3.0f;
  }
  // Any unit vector across the normal, and the third axis.
  const float* axis = std::fabs(f.n[0]) < 0.6f ? nullptr : f.n;
  const float pick[3] = {axis ? 0.0f : 1.0f, axis ? 1.0f : 0.0f, 0.0f};
  float u[3] = {pick[1] * f.n[2] - pick[2] * f.n[1], pick[2] * f.n[0] - pick[0] * f.n[2],
                pick[0] * f.n[1] - pick[1] * f.n[0]};
  const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (int k = 0; k < 3; ++k) f.u[k] = u[k] / ul;
  f.w[0] = f.n[1] * f.u[2] - f.n[2] * f.u[1];
  f.w[1] = f.n[2] * f.u[0] - f.n[0] * f.u[2];
  f.w[2] = f.n[0] * f.u[1] - f.n[1] * f.u[0];
  // Off the triangle by a hair of its own size, and of where it lies (the
  // corners' rounding), so that no ray meets the triangle it leaves.
  const float size = std::sqrt(0.5f * twiceArea);
  const float far = std::fabs(f.centre[0]) + std::fabs(f.centre[1]) + std::fabs(f.centre[2]);
  f.lift = 1e-3f * size + 1e-6f * (1.0f + far);
  return true;
}

// Whether enough rays of the cone round sign * n escape.
bool SeesOut(const QvOctree& octree, const Frame& f, float sign) {
  QvRaySettings settings;
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = 0;
  settings.maxDistance = 1e9f;
  float origin[3];
  for (int k = 0; k < 3; ++k) origin[k] = f.centre[k] + sign * f.lift * f.n[k];
  float direction[3] = {sign * f.n[0], sign * f.n[1], sign * f.n[2]};
  int escaped = octree.RayCastAny(settings, origin, direction) ? 0 : 1;
  int ring = 0;
  for (const float tilt : kRingTilts) {
    const float up = std::cos(tilt), out = std::sin(tilt);
    for (int i = 0; i < kPerRing; ++i) {
      const float a = (static_cast<float>(i) + 0.5f * static_cast<float>(ring & 1)) *
                      (6.28318530718f / kPerRing);
      const float cu = out * std::cos(a), cw = out * std::sin(a);
      for (int k = 0; k < 3; ++k) direction[k] = sign * up * f.n[k] + cu * f.u[k] + cw * f.w[k];
      if (!octree.RayCastAny(settings, origin, direction) && ++escaped >= kEscapes) return true;
    }
    ++ring;
  }
  return false;
}

}  // namespace

QvSurfaceExposure::QvSurfaceExposure(const QvOctree& octree) : m_octree(octree) {
  m_count = octree.model ? static_cast<unsigned>(octree.model->triangles.size()) : 0u;
  m_sides.reset(new std::atomic<unsigned char>[m_count]);
  for (unsigned i = 0; i < m_count; ++i) m_sides[i].store(0, std::memory_order_relaxed);
}

QvSurfaceExposure::~QvSurfaceExposure() = default;

int QvSurfaceExposure::Sides(int triangle) const {
  if (triangle < 0 || static_cast<unsigned>(triangle) >= m_count) return 0;
  const unsigned char known = m_sides[triangle].load(std::memory_order_relaxed);
  if (known & kKnown) return known & (kFront | kBack);
  // Two threads asking at once work out the same answer.
  const int sides = Compute(triangle);
  m_sides[triangle].store(static_cast<unsigned char>(kKnown | sides), std::memory_order_relaxed);
  return sides;
}

int QvSurfaceExposure::Compute(int triangle) const {
  Frame f;
  if (!MakeFrame(m_octree, triangle, f)) return 0;
  int sides = 0;
  if (SeesOut(m_octree, f, 1.0f)) sides |= kFront;
  if (SeesOut(m_octree, f, -1.0f)) sides |= kBack;
  return sides;
}

bool QvSurfaceExposure::SeenAlong(int triangle, const float* direction) const {
  Frame f;
  if (!MakeFrame(m_octree, triangle, f)) return false;
  const float along = f.n[0] * direction[0] + f.n[1] * direction[1] + f.n[2] * direction[2];
  return (Sides(triangle) & (along <= 0.0f ? kFront : kBack)) != 0;
}

bool QvSurfaceExposure::OutwardNormal(int triangle, float* n) const {
  Frame f;
  if (!MakeFrame(m_octree, triangle, f)) return false;
  const float sign = Sides(triangle) == kBack ? -1.0f : 1.0f;
  for (int k = 0; k < 3; ++k) n[k] = sign * f.n[k];
  return true;
}
