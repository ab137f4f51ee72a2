// Draw's sweeps on a generated torus of about a million triangles: a sweep
// stroke along the tube is walked and built into rings, first into an empty
// scene, then into scenes that already hold 50k and 200k vertices elsewhere.
// Prints the milliseconds per ring (walk and build) for each and, last, the
// ratio of the two full scenes: the welding passes and the edge updates look
// only near the new vertices, so it stays near 1. The undo step the
// evaluation records (a copy of the scene) is left out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "qv_bench_draw_scene.h"
#include "qv_bench_draw_trace.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMajor = 1.0f, kMinor = 0.3f;
constexpr int kRepeats = 5;

struct Result {
  double msPerRing = 0.0;
  int rings = 0;
};

// One evaluation of the sweep into a scene holding a grid of `side` x
// `side` quads far from the torus (none when side is 0).
Result SweepInto(QvObjModel* torus, int side, int rings, int steps) {
  QvTestScene scene;
  QvLendReference(scene, torus, 2.0f, side, 50.0f);
  QvTableOptions options;
  QvDrawBenchOptions(options, rings, steps);
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  Draw draw;
  draw.SetOptions(&options);
  draw.Create(&api, "Draw");
  draw.Activate();
  draw.OnOptionChanged("numpoints");
  // A sweep along the top of the tube over 0.15 pi from u0.
  auto sweep = [&](float u0) {
    draw.OnOptionChanged("clearall");
    const float values[10] = {static_cast<float>(Draw::kSweep)};
    draw.m_strokes.AddLine(1.5f, 3, values);
    for (int k = 0; k <= 200; ++k) {
      const float u = kPi * (u0 + 0.15f * static_cast<float>(k) / 200.0f);
      draw.m_strokes.AddPoint(kMajor * std::cos(u), kMajor * std::sin(u), kMinor, 0, 0, 1, 1, 1, 1,
                              0, nullptr);
    }
    draw.Evaluate(1);
  };
  // The first edit of a scene builds its edge tables once; that is not the
  // sweep's cost.
  sweep(0.3f);
  // The best of several sweeps at fresh places along the ring: the machine
  // may be busy with other work.
  const int before = scene.m_numVertices;
  double best = 1e30;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    sweep(0.5f + 0.2f * static_cast<float>(repeat));
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  Result r;
  r.rings = (scene.m_numVertices - before) / steps / kRepeats;
  r.msPerRing = r.rings > 0 ? best / r.rings : best;
  std::printf("draw_ms_per_ring %d vertices before: %.2f (%d rings of %d points per sweep)\n",
              before, r.msPerRing, r.rings, steps);
  QvTakeBackReference(scene);
  return r;
}

}  // namespace

int main() {
  QvObjModel* torus = QvMakeTorus(1000, 500, kMajor, kMinor);  // 1,000,000 triangles
  const int rings = 24, steps = 16;
  SweepInto(torus, 0, rings, steps);
  const Result small = SweepInto(torus, 223, rings, steps);  // 50k vertices
  const Result large = SweepInto(torus, 447, rings, steps);  // 200k vertices
  std::printf("draw_ring_ratio_200k_vs_50k %.2f\n", large.msPerRing / small.msPerRing);
  QvObjModel::Delete(torus);
  QvRunDrawTraceBench();
  return 0;
}
