// The only file of the benchmark that includes CGAL.
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <chrono>
#include <vector>

#include "qv_bench_octree_anchors.h"

namespace {
using Kernel = CGAL::Simple_cartesian<double>;
using Triangles = std::vector<Kernel::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>;
using Traits = CGAL::AABB_traits<Kernel, Primitive>;
using Tree = CGAL::AABB_tree<Traits>;
}  // namespace

struct QvCgalTree {
  Triangles triangles;
  Tree tree;
};

QvCgalTree* QvCgalCreate(const float* positions, const int* triangles, size_t triangleCount,
                         double* seconds) {
  QvCgalTree* t = new QvCgalTree;
  t->triangles.reserve(triangleCount);
  auto point = [&](int v) {
    return Kernel::Point_3(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
  };
  for (size_t i = 0; i < triangleCount; ++i)
    t->triangles.emplace_back(point(triangles[3 * i]), point(triangles[3 * i + 1]),
                              point(triangles[3 * i + 2]));
  const auto t0 = std::chrono::steady_clock::now();
  t->tree.insert(t->triangles.cbegin(), t->triangles.cend());
  t->tree.build();
  t->tree.accelerate_distance_queries();
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return t;
}

void QvCgalClosest(QvCgalTree* t, const float* points, size_t count, double* closest,
                   double* distance2) {
  for (size_t i = 0; i < count; ++i) {
    const Kernel::Point_3 p(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    const Kernel::Point_3 q = t->tree.closest_point(p);
    closest[3 * i] = q.x();
    closest[3 * i + 1] = q.y();
    closest[3 * i + 2] = q.z();
    distance2[i] = CGAL::squared_distance(p, q);
  }
}

void QvCgalDestroy(QvCgalTree* t) { delete t; }
