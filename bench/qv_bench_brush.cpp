// One Brush dab as a painting motion runs it: the gathering of the vertices
// in reach, the relax stroke, their reprojection onto the reference and the
// position update, over a flat reference of about 1M triangles. The scene is
// a quad grid of about 50k vertices, then one of about 200k at the same
// spacing (four times the area); the dab sits at the same spot with the same
// radius in both, so it touches the same vertices. Prints the milliseconds
// per dab for each (after untimed dabs that build the scene's index, best of
// three rounds) and, last, the ratio of the two: a gathering that looks
// only near the brush stays near 1, a scan of every vertex per motion grows
// with the mesh.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "api/QvAPI.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "tools/Brush.h"

namespace {

constexpr int kReferenceSide = 707;  // 2 x 707^2: about 1M triangles

double MillisecondsPerDab(int side, int dabs) {
  QvTestScene scene;
  scene.m_logPath = "/dev/null";
  scene.ReleaseReference();
  scene.m_reference = QvMakeGridModel(kReferenceSide, kReferenceSide);
  scene.m_referenceLoaded = 1;
  scene.m_octreeHalfWidth = 720.0f;
  BuildQuadGrid(scene, side, side);
  // Off the reference's vertices and edges, a little above it.
  for (int v = 0; v < scene.m_numVertices; ++v) {
    QvVertex& p = scene.m_vertices[v];
    p.x += 10.37f, p.y += 10.41f, p.z = 0.2f;
  }
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  Brush brush;
  brush.Create(&api, "Brush");
  brush.Activate();  // builds the octree and sets its query
  brush.m_mode = 2;
  brush.m_effStrength = 0.5f;
  // A radius of 12 grid steps with a falloff of 6.
  brush.m_inner2 = 12.0f * 12.0f;
  brush.m_outer2 = 18.0f * 18.0f;
  brush.m_hit = QvVertex(10.37f + 100.0f, 10.41f + 100.0f, 0.0f);
  auto dab = [&]() {
    brush.m_affected.clear();
    brush.GatherAffected();
    brush.StrokeRelax();
  };
  // Untimed: the vertex index is built on the first gathering, and the
  // first strokes settle the moved vertices into it.
  for (int i = 0; i < 10; ++i) dab();
  const size_t touched = brush.m_affected.size();
  // The best of three rounds: the machine is shared.
  double ms = 1e30;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < dabs; ++i) dab();
    ms = std::min(
        ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                dabs);
  }
  std::printf("brush_ms_per_dab %d vertices: %.3f (%zu vertices in reach)\n", scene.m_numVertices,
              ms, touched);
  return ms;
}

}  // namespace

int main() {
  const double small = MillisecondsPerDab(223, 300);  // 50k vertices
  const double large = MillisecondsPerDab(447, 300);  // 200k vertices
  std::printf("brush_dab_ratio_200k_vs_50k %.2f\n", large / small);
  return 0;
}
