// Rays exactly through the vertices and edges that triangles of a closed
// mesh share, and rays running exactly along a shared edge: each enters the
// mesh where it is aimed, so it must hit one of the triangles there, and
// always the same one (the lower number of those hit at the least distance,
// as a scan of every triangle finds it) whatever the leaf size, the ray
// mode, the culling, the node test and where on the line the ray starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvOctree.h"

namespace {

using ModelPtr = std::unique_ptr<QvObjModel>;

// A cube of side 1 about the origin, each face 2 x 2 quads split in two and
// wound outwards. Every coordinate is a multiple of 1/4, so that the rays
// below meet its vertices and edge midpoints exactly; its faces meet at
// right angles on the cube's edges and lie flat across its face diagonals
// and middle lines.
ModelPtr MakeSplitCube() {
  std::vector<float> p;
  std::vector<int> t;
  auto vertex = [&](float x, float y, float z) {
    for (size_t i = 0; i < p.size(); i += 3)
      if (p[i] == x && p[i + 1] == y && p[i + 2] == z) return static_cast<int>(i / 3);
    p.insert(p.end(), {x, y, z});
    return static_cast<int>(p.size() / 3 - 1);
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-0.5f, 0.5f}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      int id[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float c[3];
          c[axis] = side;
          c[a] = -0.5f + 0.5f * static_cast<float>(i);
          c[b] = -0.5f + 0.5f * static_cast<float>(j);
          id[i][j] = vertex(c[0], c[1], c[2]);
        }
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          // Along a, then b: counter-clockwise about the face's axis (a x b
          // is that axis), outwards when side > 0; reversed on the other side.
          int q[4] = {id[i][j], id[i + 1][j], id[i + 1][j + 1], id[i][j + 1]};
          if (side < 0.0f) std::swap(q[1], q[3]);
          t.insert(t.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
    }
  }
  return ModelPtr(QvMakeModel(p, t));
}

struct Aim {
  std::string what;
  float target[3];  // the shared vertex or edge point the ray enters by
  float d[3];       // direction; the line runs exactly through target
};

// Rays into the cube through each vertex and each edge midpoint, from
// directions with components of 1, 2 and 3 (exact in every product below),
// inward on each axis the point lies on a face of; and rays along each edge
// of a face that starts on the cube's rim, running in the face's plane.
std::vector<Aim> CubeAims(const QvObjModel& m) {
  std::vector<Aim> aims;
  auto corner = [&](const QvObjTriangle& tri, int k) {
    return &m.vertices[3 * static_cast<size_t>(tri.vertexIndices[k])];
  };
  auto addInto = [&](const std::string& what, const float* target) {
    const float sizes[3][3] = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}};
    for (int s = 0; s < 3; ++s)
      for (int flip = 0; flip < 2; ++flip) {
        Aim a{what, {target[0], target[1], target[2]}, {}};
        for (int k = 0; k < 3; ++k) {
          const float inward = target[k] > 0.25f ? -1.0f : target[k] < -0.25f ? 1.0f : 0.0f;
          const float free = (flip + k) % 2 ? 1.0f : -1.0f;
          a.d[k] = sizes[s][k] * (inward != 0.0f ? inward : free);
        }
        aims.push_back(a);
      }
  };
  for (uint32_t i = 0; i < m.triangleCount; ++i) {
    const QvObjTriangle& tri = m.triangles[i];
    for (int k = 0; k < 3; ++k) {
      const float* a = corner(tri, k);
      const float* b = corner(tri, (k + 1) % 3);
      std::ostringstream name;
      name << "triangle " << i << " corner " << k;
      addInto(name.str() + " (vertex)", a);
      const float mid[3] = {0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2])};
      addInto(name.str() + " (edge midpoint)", mid);
      // Along the edge from a rim vertex a to b inside the face's rim: the
      // triangles sharing the edge lie in the ray's plane and are not hit;
      // the face across the rim is entered at a.
      int rimAxes = 0, innerAxes = 0;
      for (int c = 0; c < 3; ++c) {
        rimAxes += std::fabs(a[c]) == 0.5f ? 1 : 0;
        innerAxes += std::fabs(b[c]) == 0.5f ? 1 : 0;
      }
      if (rimAxes == 2 && innerAxes == 1) {
        Aim along{name.str() + " (along the edge)",
                  {a[0], a[1], a[2]},
                  {b[0] - a[0], b[1] - a[1], b[2] - a[2]}};
        aims.push_back(along);
      }
    }
  }
  return aims;
}

// The triangle a scan of every triangle finds: the nearest hit of the mode,
// the lower number of equally near ones; -1 when none.
int ScanNearest(const QvOctree& tree, const QvObjModel& m, const QvRaySettings& s, const float* o,
                const float* d, float* tOut) {
  int best = -1;
  float bestAt = s.maxDistance;
  for (uint32_t i = 0; i < m.triangleCount; ++i) {
    float c[9], t, u, v;
    tree.GetTriangleCorners(static_cast<int>(i), c);
    if (!QvGeom::RayTriangleEps(o, d, c, c + 3, c + 6, &t, &u, &v, s.cull, s.epsilon)) continue;
    if ((s.rayMode == RAYMODE_AHEAD && !(t > 0)) || (s.rayMode == RAYMODE_BEHIND && !(t < 0)))
      continue;
    if (std::fabs(t) < bestAt) {
      bestAt = std::fabs(t);
      best = static_cast<int>(i);
      *tOut = t;
    }
  }
  return best;
}

// Whether the point lies on the triangle's rim: one of its corners, or the
// midpoint of one of its edges.
bool OnRim(const QvOctree& tree, int triangle, const float* point) {
  float c[9];
  tree.GetTriangleCorners(triangle, c);
  for (int k = 0; k < 3; ++k) {
    const float* a = c + 3 * k;
    const float* b = c + 3 * ((k + 1) % 3);
    bool corner = true, mid = true;
    for (int i = 0; i < 3; ++i) {
      corner = corner && a[i] == point[i];
      mid = mid && 0.5f * (a[i] + b[i]) == point[i];
    }
    if (corner || mid) return true;
  }
  return false;
}

struct TreeConfig {
  float halfWidth;
  int maxTriangles;
  float minHalfSize;
};
const TreeConfig kTrees[] = {{1.1f, 16, 1.0f / 1024}, {1.1f, 1, 1.0f / 64}, {0.6f, 2, 1.0f / 256}};

class FourLanes {
 public:
  explicit FourLanes(bool on) { QvOctree::UseFourLaneNodeTestForTesting(on); }
  ~FourLanes() { QvOctree::UseFourLaneNodeTestForTesting(false); }
};

// Casts every aim from two origins on its line, in the modes that accept a
// hit ahead, with and without culling (the mesh is wound outwards), through
// every tree and both node tests: all must name the same triangle, the
// scan's, and it must be one the aim passes through. With exact coordinates
// the triangles there are hit at the very same distance from both origins;
// otherwise each one's distance rounds its own way, and the nearest may
// change with the origin (sameFromBothOrigins false).
void ExpectSharedCornersHitAlike(const QvObjModel& m, const std::vector<Aim>& aims,
                                 bool sameFromBothOrigins) {
  std::vector<unsigned char> mask(m.triangleCount, 1);
  std::vector<std::unique_ptr<QvOctree>> trees;
  for (const TreeConfig& c : kTrees) {
    trees.push_back(std::make_unique<QvOctree>(&m, mask.data()));
    ASSERT_TRUE(
        trees.back()->Build(nullptr, m.triangleCount, c.halfWidth, c.maxTriangles, c.minHalfSize));
  }
  for (const Aim& aim : aims) {
    int first = -2;
    for (float back : {4.0f, 2.0f}) {
      if (!sameFromBothOrigins) first = -2;
      const float o[3] = {aim.target[0] - back * aim.d[0], aim.target[1] - back * aim.d[1],
                          aim.target[2] - back * aim.d[2]};
      for (int mode : {RAYMODE_AHEAD, RAYMODE_EITHER}) {
        for (int cull : {0, 1}) {
          QvRaySettings s;
          s.rayMode = mode;
          s.cull = cull;
          float scanT = 0.0f;
          const int scan = ScanNearest(*trees[0], m, s, o, aim.d, &scanT);
          ASSERT_GE(scan, 0) << aim.what << ": the scan finds no hit";
          EXPECT_NEAR(scanT, back, 1e-6f * back) << aim.what;
          EXPECT_TRUE(OnRim(*trees[0], scan, aim.target)) << aim.what << ": triangle " << scan;
          if (first == -2) first = scan;
          EXPECT_EQ(scan, first) << aim.what << " from " << back << ", mode " << mode << ", cull "
                                 << cull;
          for (size_t k = 0; k < trees.size(); ++k) {
            for (bool four : {false, true}) {
              const FourLanes lanes(four);
              QvOctreeHit h;
              ASSERT_EQ(trees[k]->RayCastHit(s, o, aim.d, &h), 1)
                  << aim.what << " from " << back << ", mode " << mode << ", cull " << cull
                  << ", tree " << k << (four ? ", four lanes" : "");
              EXPECT_EQ(h.triangle, scan)
                  << aim.what << " from " << back << ", mode " << mode << ", cull " << cull
                  << ", tree " << k << (four ? ", four lanes" : "");
              EXPECT_EQ(h.t, scanT) << aim.what;
              EXPECT_EQ(trees[k]->RayCastAny(s, o, aim.d), 1) << aim.what;
            }
          }
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(OctreeSharedCorners, RaysThroughSharedVerticesAndEdgesOfACubeHitTheSameTriangle) {
  ModelPtr cube = MakeSplitCube();
  ASSERT_EQ(cube->triangleCount, 48u);
  const std::vector<Aim> aims = CubeAims(*cube);
  ExpectSharedCornersHitAlike(*cube, aims, true);
}

// On a closed icosphere of arbitrary float coordinates, an axis-parallel ray
// keeps two coordinates of the vertex it is aimed at exactly, so its line
// runs through the vertex whatever the rounding of its origin; along the
// axis the vertex leans most towards, it enters the sphere there.
TEST(OctreeSharedCorners, AxisRaysThroughEverySphereVertexHitTheSameTriangle) {
  ModelPtr sphere(QvMakeSphere(3, 0.5f));
  std::vector<Aim> aims;
  for (uint32_t i = 1; i <= sphere->vertexCount; ++i) {
    const float* v = &sphere->vertices[3 * static_cast<size_t>(i)];
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(v[k]) > std::fabs(v[axis])) axis = k;
    Aim a{"vertex " + std::to_string(i), {v[0], v[1], v[2]}, {0.0f, 0.0f, 0.0f}};
    a.d[axis] = v[axis] > 0.0f ? -1.0f : 1.0f;
    aims.push_back(a);
  }
  ExpectSharedCornersHitAlike(*sphere, aims, false);
}

}  // namespace
