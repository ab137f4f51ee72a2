#include "qv_bench_draw_trace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "tools/DrawSection.h"
#include "tools/QvSketch.h"

namespace {

// Traces the horizontal line through the view's middle, `pixels` long, on
// a square viewport sized so that the line always covers the same part of
// the torus; the best of `runs` in milliseconds per section made.
double MillisecondsPerSection(QvTestScene& scene, int pixels, int runs, int& sections) {
  const int size = pixels * 5 / 4;
  scene.m_viewportWidth = scene.m_viewportHeight = size;
  scene.ResetView();
  QvSketch strokes;
  DrawSection trace;
  trace.m_view = &scene;
  trace.m_strokes = &strokes;
  trace.m_threshold = 0.05f;
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    strokes.Clear();
    const int x0 = (size - pixels) / 2, y = size / 2 + 3;
    const auto start = std::chrono::steady_clock::now();
    trace.TraceLine(x0, y, x0 + pixels, y);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sections = strokes.GetCount();
    best = std::min(best, ms / std::max(1, sections));
  }
  std::printf("draw_trace_ms_per_section %d px: %.2f (%d sections, %d walk passes)\n", pixels, best,
              sections, trace.m_walkPasses);
  return best;
}

}  // namespace

double QvRunDrawTraceBench() {
  QvTestScene scene;
  scene.ReleaseReference();
  scene.m_reference = QvMakeTorus(1000, 500, 0.6f, 0.25f);  // 1,000,000 triangles
  scene.m_referenceLoaded = 1;
  scene.m_octreeHalfWidth = 1.0f;
  scene.m_rotX = 0;
  scene.m_rotY = 0;
  scene.m_viewportWidth = scene.m_viewportHeight = 500;
  scene.ResetView();
  const auto start = std::chrono::steady_clock::now();
  scene.EnsureReferenceOctree();
  std::printf(
      "draw_trace_octree_ms %.0f\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  int small = 0, large = 0;
  const double one = MillisecondsPerSection(scene, 400, 3, small);
  const double two = MillisecondsPerSection(scene, 800, 3, large);
  // Both lines make the same sections; the ratio compares the work for them.
  const double ratio = (two * std::max(1, large)) / (one * std::max(1, small));
  std::printf("draw_trace_ratio_2x_vs_1x %.2f\n", ratio);
  return ratio;
}

