// Rays with exact zero direction components through vertices that lie on the
// tree's cell planes: the poles of a UV sphere on the y axis, its equator on
// y = 0 and its quarter meridians on x = 0 and z = 0, along every axis, both
// ways, with +0 and -0 components. Such a line runs along cell faces, meets
// the pole's fan of triangles (some of zero area) exactly at their shared
// corner, and has reciprocal components of +-infinity. Every query must
// answer as a scan of every triangle with QvGeom::RayTriangleEps does, in
// every mode and culling, with the node test the machine picks and with
// each one forced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvOctree.h"

namespace {

using ModelPtr = std::unique_ptr<QvObjModel>;

struct Ray {
  float o[3], d[3];
  std::string Describe() const {
    std::ostringstream s;
    s << "origin (" << o[0] << ", " << o[1] << ", " << o[2] << ") direction (" << d[0] << ", "
      << d[1] << ", " << d[2] << ")";
    if (std::signbit(d[0]) || std::signbit(d[1]) || std::signbit(d[2])) {
      s << " signs";
      for (float c : d) s << (std::signbit(c) ? " -" : " +");
    }
    return s.str();
  }
};

// Every hit of the line on the model's triangles, as the scan finds them:
// triangle -> t.
std::map<int, float> ScanHits(const QvOctree& tree, const QvObjModel& m, const Ray& r, int cull) {
  std::map<int, float> hits;
  for (uint32_t i = 0; i < m.triangleCount; ++i) {
    float c[9], t, u, v;
    tree.GetTriangleCorners(static_cast<int>(i), c);
    if (QvGeom::RayTriangleEps(r.o, r.d, c, c + 3, c + 6, &t, &u, &v, cull, 1e-12f))
      hits[static_cast<int>(i)] = t;
  }
  return hits;
}

bool ModeTakes(int mode, float t) {
  return mode == RAYMODE_AHEAD ? t > 0.0f : mode == RAYMODE_BEHIND ? t < 0.0f : true;
}

// The rays: through each vertex with a coordinate within 1e-12 of zero,
// both as stored and with such coordinates made zero (where the edges that
// the triangle test forms in single precision put it), along each axis both
// ways where the line then lies in one of the planes x, y, z = 0 (the root's
// middle planes, faces of cells at every depth): from 1.5 before the point,
// from the plane through the origin across the axis and from the point
// itself; each with its zero components +0 and -0.
std::vector<Ray> AxisRays(const QvObjModel& m) {
  std::vector<Ray> rays;
  std::vector<std::array<float, 3>> seen;
  for (uint32_t i = 1; i <= m.vertexCount; ++i) {
    const float* v = &m.vertices[3 * static_cast<size_t>(i)];
    std::array<float, 3> points[2] = {{v[0], v[1], v[2]}, {}};
    for (int k = 0; k < 3; ++k) points[1][k] = std::fabs(v[k]) < 1e-12f ? 0.0f : v[k];
    for (const std::array<float, 3>& p : points) {
      if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
      seen.push_back(p);
      for (int axis = 0; axis < 3; ++axis) {
        if (p[(axis + 1) % 3] != 0.0f && p[(axis + 2) % 3] != 0.0f) continue;
        for (float way : {1.0f, -1.0f})
          for (float zeroSign : {0.0f, -0.0f})
            for (int start = 0; start < 3; ++start) {
              Ray r;
              for (int k = 0; k < 3; ++k) {
                r.d[k] = k == axis ? way : zeroSign;
                r.o[k] = p[static_cast<size_t>(k)];
              }
              if (start == 0) r.o[axis] -= 1.5f * way;
              if (start == 1) r.o[axis] = 0.0f;
              rays.push_back(r);
            }
      }
    }
  }
  return rays;
}

class FourLanes {
 public:
  explicit FourLanes(bool on) { QvOctree::UseFourLaneNodeTestForTesting(on); }
  ~FourLanes() { QvOctree::UseFourLaneNodeTestForTesting(false); }
};

struct TreeConfig {
  float halfWidth;
  int maxTriangles;
  float minHalfSize;
};
// The view's defaults, the benchmark's leaves, and the bake's root.
const TreeConfig kTrees[] = {
    {1.1f, 32, 1.0f / 128}, {1.1f, 16, 1.0f / 1024}, {1.0f, 4, 1.0f / 256}};

// Every ray, mode, culling, tree and node test: the nearest hit, the any-hit
// answer and the all-hits list against the scan. Returns the number of
// disagreements (each one also a test failure).
int ExpectAxisRaysAsScan(const QvObjModel& m, const std::vector<Ray>& rays) {
  std::vector<unsigned char> mask(m.triangleCount, 1);
  std::vector<std::unique_ptr<QvOctree>> trees;
  for (const TreeConfig& c : kTrees) {
    trees.push_back(std::make_unique<QvOctree>(&m, mask.data()));
    EXPECT_TRUE(
        trees.back()->Build(nullptr, m.triangleCount, c.halfWidth, c.maxTriangles, c.minHalfSize));
  }
  int wrong = 0;
  for (const Ray& r : rays) {
    for (int cull : {0, 1}) {
      const std::map<int, float> line = ScanHits(*trees[0], m, r, cull);
      for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
        int nearest = -1;
        float nearestT = 0.0f;
        std::map<int, float> all;
        for (const auto& [triangle, t] : line) {
          if (!ModeTakes(mode, t)) continue;
          all[triangle] = t;
          if (nearest < 0 || std::fabs(t) < std::fabs(nearestT)) {
            nearest = triangle;
            nearestT = t;
          }
        }
        for (size_t k = 0; k < trees.size(); ++k)
          for (bool four : {false, true}) {
            const FourLanes lanes(four);
            QvRaySettings s;
            s.rayMode = mode;
            s.cull = cull;
            const std::string what = r.Describe() + ", mode " + std::to_string(mode) +
                                     ", cull " + std::to_string(cull) + ", tree " +
                                     std::to_string(k) + (four ? ", four lanes" : "");
            QvOctreeHit h;
            const int hit = trees[k]->RayCastHit(s, r.o, r.d, &h);
            const int any = trees[k]->RayCastAny(s, r.o, r.d);
            std::vector<QvOctreeHit> hits;
            trees[k]->RayCastAll(s, r.o, r.d, hits);
            std::map<int, float> got;
            for (const QvOctreeHit& x : hits) got[x.triangle] = x.t;
            const bool ok = hit == (nearest >= 0 ? 1 : 0) && any == hit &&
                            (nearest < 0 || (h.triangle == nearest && h.t == nearestT)) &&
                            got == all;
            if (!ok) {
              ++wrong;
              ADD_FAILURE() << what << ": scan nearest " << nearest << " t " << nearestT
                            << ", " << all.size() << " hits; octree nearest "
                            << (hit ? h.triangle : -1) << " t " << h.t << ", any " << any << ", "
                            << got.size() << " hits";
              if (wrong >= 20) return wrong;
            }
          }
      }
    }
  }
  return wrong;
}

// The pole of the bottom cap, whose corners sin(pi) leaves 1e-16 off the y
// axis, from the centre and from below.
TEST(OctreeAxisRays, PoleOfAUvSphereOnTheAxisIsHitAsTheScanHitsIt) {
  ModelPtr sphere(QvMakeUvSphere(64, 32, 0.9f));
  ASSERT_EQ(sphere->triangleCount, 4096u);
  const std::vector<Ray> rays = {{{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
                                 {{0.0f, -1.5f, 0.0f}, {0.0f, 1.0f, 0.0f}}};
  EXPECT_EQ(ExpectAxisRaysAsScan(*sphere, rays), 0);
}

TEST(OctreeAxisRays, AxisRaysThroughVerticesOnCellPlanesAnswerAsTheScan) {
  ModelPtr sphere(QvMakeUvSphere(64, 32, 0.9f));
  const std::vector<Ray> rays = AxisRays(*sphere);
  ASSERT_GT(rays.size(), 1000u);
  EXPECT_EQ(ExpectAxisRaysAsScan(*sphere, rays), 0);
}

}  // namespace
