// SimpleEdit's pointer move: the surface pick under the pointer, then the
// hover update (nearest vertex, edge and face) and, with symmetry on, the
// hovered element's mirror partner. A reference of about a million
// triangles (a gently rolling height field) carries quad grids of about 50k
// and 200k vertices lying on it, mirrored across x = 0; the pointer also
// wanders over the bare reference around them. Prints the first move (which
// builds the spatial index), the index rebuild alone (best of five), the
// microseconds per move for each grid and,
// last, the ratio of the two (a search that does not scan the whole mesh per
// move stays near 1).
//
//   qv_bench_hover [MOVES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "api/QvAPI.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvObjModel.h"
#include "tools/SimpleEdit.h"

namespace {

constexpr int kReferenceCells = 708;  // 2 * 708^2: about a million triangles
constexpr float kExtent = 0.7f;       // the new mesh spans [-kExtent, kExtent]^2

float Height(float x, float y) { return 0.04f * std::sin(3.0f * x) * std::cos(2.0f * y); }

QvObjModel* MakeRollingReference() {
  QvModelDesc desc;
  const int n = kReferenceCells;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = -1.0f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
      desc.vertices.push_back({x, y, Height(x, y)});
      desc.texCoords.push_back({static_cast<float>(i) / n, static_cast<float>(j) / n});
    }
  auto id = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      desc.triangles.push_back({{a, b, c}, {a, b, c}, "ground"});
      desc.triangles.push_back({{a, c, d}, {a, c, d}, "ground"});
    }
  return QvMakeModel(desc);
}

// A side x side quad grid laid on the reference, as a retopology of part
// of it.
void LayGrid(QvView& scene, int side) {
  scene.m_vertices.clear();
  scene.m_edges.clear();
  scene.m_faces.clear();
  scene.m_numVertices = scene.m_numEdges = scene.m_numFaces = 0;
  scene.InvalidateTopologyCaches();
  BuildQuadGrid(scene, side, side);
  ReshapeMesh(scene, [side](QvVertex& v) {
    v.x = -kExtent + 2.0f * kExtent * v.x / side;
    v.y = -kExtent + 2.0f * kExtent * v.y / side;
    v.z = Height(v.x, v.y);
  });
}

double MicrosecondsPerMove(QvView& scene, int side, int moves) {
  LayGrid(scene, side);
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  SimpleEdit edit;
  edit.Create(&api, "SimpleEdit");
  edit.m_selVerts = edit.m_selEdges = edit.m_selFaces = true;
  edit.m_symSelect = true;
  // Pixels over the whole reference and a little past it.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  scene.ProjectPoint(QvVertex(-1.05f, -1.05f, 0.0f), 0, x0, y0);
  scene.ProjectPoint(QvVertex(1.05f, 1.05f, 0.0f), 0, x1, y1);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> px(std::min(x0, x1), std::max(x0, x1));
  std::uniform_int_distribution<int> py(std::min(y0, y1), std::max(y0, y1));

  auto t0 = std::chrono::steady_clock::now();
  edit.OnMouseMove(px(random), py(random));
  std::printf(
      "first move with %d vertices (builds the index): %.1f ms\n", scene.m_numVertices,
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  // The rebuild alone, as after an undo step or a brush stroke: every tree
  // built again at its first query. Best of five.
  double rebuild = 1e30;
  for (int k = 0; k < 5; ++k) {
    QvSceneIndex& index = scene.SpatialIndex();
    const QvVertex p(0.1f, 0.2f, Height(0.1f, 0.2f));
    float distance = 0.0f;
    index.Invalidate();
    t0 = std::chrono::steady_clock::now();
    index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance);
    index.NearestEdge(p, 1000.0f, &distance);
    index.NearestFace(p, 1000.0f, QvIndexMetric::kDistance);
    rebuild = std::min(
        rebuild,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("index rebuild with %d vertices (vertex, edge and face trees): %.1f ms\n",
              scene.m_numVertices, rebuild);
  int hovered = 0, partnered = 0;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < moves; ++i) {
    edit.OnMouseMove(px(random), py(random));
    hovered += edit.m_hoverType != 0;
    partnered += edit.m_hoverType == 1 && edit.m_partnerVertex >= 0;
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
      moves;
  std::printf(
      "hover_us_per_move %d vertices: %.2f (%d of %d moves hovered something, %d a vertex with "
      "its partner)\n",
      scene.m_numVertices, us, hovered, moves, partnered);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::atoi(argv[1]) : 20000;
  QvView scene;
  scene.m_logPath = "/dev/null";
  scene.m_reference = MakeRollingReference();
  scene.m_referenceLoaded = 1;
  scene.m_octreeHalfWidth = 1.1f;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.m_rotX = 0;
  scene.m_rotY = 0;
  scene.ResetView();
  scene.m_viewNet = 1;
  scene.m_viewMesh = 1;
  scene.AddSymmetryPlane(0, 0, 0, 1, 0, 0, "mid", 1, 0);
  scene.ActivateSymPlaneByName("mid");
  scene.m_symmetryOn = 1;
  std::printf("reference triangles: %u\n", scene.m_reference->triangleCount);
  auto t0 = std::chrono::steady_clock::now();
  scene.EnsureReferenceOctree();
  std::printf("octree build: %.2f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  const double small = MicrosecondsPerMove(scene, 223, moves);  // 50k vertices
  const double large = MicrosecondsPerMove(scene, 447, moves);  // 200k vertices
  std::printf("hover_ratio_200k_vs_50k %.2f\n", large / small);
  return 0;
}
