// Which sides of a reference's triangles can be seen from outside it.
//
// Scans and modelled garments are rarely one clean closed surface: a second
// wall lies behind the first (an inner shell, a garment's thickness, a scan
// merged from passes inside and out), patches are wound the other way, and
// holes, cracks and open ends let a view ray or a nearest-point search
// through to surfaces the user never looks at. A side of a triangle is
// exposed when rays leaving its middle on that side, within a wide cone
// round its normal, meet nothing at all, a few of them: the eye could stand
// out there, not only at a pinhole, and see it. The outer wall of a limb is
// exposed on its outer side however it is wound, and so is its wall facing a
// limb close beside (the cone reaches past it); a second wall inside it, and
// the inner side of any closed wall, are exposed on neither side.
//
// Each triangle is worked out on its first asking and kept; the answers may
// be asked for on many threads at once. The object serves one octree and
// must not outlive it.
#pragma once

#include <atomic>
#include <memory>

class QvOctree;

class QvSurfaceExposure {
 public:
  // The sides, as bits of Sides(): the side the triangle's winding faces
  // (its facet normal, corners counterclockwise) and the other one.
  enum Side : int { kFront = 1, kBack = 2 };

  // Over the triangles the octree lists (its model's numbering).
  explicit QvSurfaceExposure(const QvOctree& octree);
  ~QvSurfaceExposure();
  QvSurfaceExposure(const QvSurfaceExposure&) = delete;
  QvSurfaceExposure& operator=(const QvSurfaceExposure&) = delete;

  const QvOctree& Octree() const { return m_octree; }
  // The exposed sides of a triangle; 0 for none, or for a triangle the
  // octree does not know or that has no area.
  int Sides(int triangle) const;
  // Whether the side of the triangle that faces along -direction (the side
  // a ray along `direction` meets) is exposed.
  bool SeenAlong(int triangle, const float* direction) const;
  // The unit normal of the triangle turned toward its exposed side (the
  // front when both or neither are); false for a triangle without area.
  bool OutwardNormal(int triangle, float* n) const;

 private:
  int Compute(int triangle) const;

  const QvOctree& m_octree;
  unsigned m_count = 0;
  // Per triangle: 0 not yet worked out, else kKnown | the exposed sides.
  std::unique_ptr<std::atomic<unsigned char>[]> m_sides;
};
