// A whole Draw evaluation on a generated torus: a loft across 20 line
// strokes of 15 points each and three sweeps along the tube, built first into
// an empty scene, then into scenes that already hold 50k and 200k vertices
// elsewhere (the loft alone first, then loft and sweeps). The scene rebuilds its display data after
// every structural edit, as the 3D view does. Prints the milliseconds per evaluation (best of
// several, each into a fresh scene) and, last, the ratio of the two full
// scenes: an evaluation should cost what it builds, not what the scene holds.
// The undo step (a copy of the scene) is left out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "qv_bench_draw_scene.h"
#include "view/QvDisplayData.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMajor = 10.0f, kMinor = 3.0f;
constexpr int kRepeats = 3;
constexpr int kLines = 20, kPoints = 15, kSweeps = 3;

// A scene that keeps its display arrays current the way the 3D view does,
// through a host that records no undo steps.
class DisplayScene : public QvTestScene {
 public:
  class Host : public QvSceneHost {
   public:
    explicit Host(DisplayScene& scene) : m_scene(scene) {}
    void RebuildDisplayData() override {
      QvBuildDisplayData(m_scene, m_scene.GetActiveGroup(), m_scene.m_display);
    }
    bool RecordsHistory() const override { return false; }

   private:
    DisplayScene& m_scene;
  };
  QvDisplayData m_display;
  Host m_displayHost{*this};
};

void AddPoint(Draw& draw, float x, float y, float z) {
  draw.m_strokes.AddPoint(x, y, z, 0, 0, 1, 1, 1, 1, 0, nullptr);
}

// The height of the top of the tube at distance r from the torus axis.
float Top(float r) {
  const float d = r - kMajor;
  return std::sqrt(std::max(0.0f, kMinor * kMinor - d * d));
}

void AddStrokes(Draw& draw, bool sweeps) {
  // Radial lines across the top of the tube, and one loft stroke along it
  // crossing them all.
  for (int i = 0; i < kLines; ++i) {
    const float u = kPi * (0.3f + 0.02f * static_cast<float>(i));
    const float values[10] = {static_cast<float>(Draw::kLine)};
    draw.m_strokes.AddLine(1.5f, 3, values);
    for (int k = 0; k <= 40; ++k) {
      const float r = kMajor - 2.0f + 4.0f * static_cast<float>(k) / 40.0f;
      AddPoint(draw, r * std::cos(u), r * std::sin(u), Top(r));
    }
  }
  const float loft[10] = {static_cast<float>(Draw::kLoft)};
  draw.m_strokes.AddLine(1.5f, 3, loft);
  for (int k = 0; k <= 200; ++k) {
    const float u = kPi * (0.29f + 0.4f * static_cast<float>(k) / 200.0f);
    AddPoint(draw, kMajor * std::cos(u), kMajor * std::sin(u), kMinor);
  }
  // Sweeps along the top of the tube, elsewhere on the ring.
  for (int s = 0; sweeps && s < kSweeps; ++s) {
    const float u0 = 1.0f + 0.3f * static_cast<float>(s);
    const float values[10] = {static_cast<float>(Draw::kSweep)};
    draw.m_strokes.AddLine(1.5f, 3, values);
    for (int k = 0; k <= 200; ++k) {
      const float u = kPi * (u0 + 0.15f * static_cast<float>(k) / 200.0f);
      AddPoint(draw, kMajor * std::cos(u), kMajor * std::sin(u), kMinor);
    }
  }
}

// One evaluation into a fresh scene holding a grid of `side` x `side` quads
// far from the torus (none when side is 0); its milliseconds.
double EvaluateInto(QvObjModel* torus, int side, bool sweeps, int& built) {
  DisplayScene scene;
  QvLendReference(scene, torus, 20.0f, side, 500.0f);
  scene.m_host = &scene.m_displayHost;
  // The scene's edge tables and display exist before the evaluation, as in
  // a session.
  scene.UpdateGeometry(0, 0);
  scene.RebuildDisplayData();
  QvTableOptions options;
  QvDrawBenchOptions(options, kPoints, 16);
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  Draw draw;
  draw.SetOptions(&options);
  draw.Create(&api, "Draw");
  draw.Activate();
  draw.OnOptionChanged("numpoints");
  draw.OnOptionChanged("sweepsteps");
  draw.OnOptionChanged("clearall");
  AddStrokes(draw, sweeps);
  const int before = scene.m_numVertices;
  const auto start = std::chrono::steady_clock::now();
  draw.Evaluate(1);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  built = scene.m_numVertices - before;
  QvTakeBackReference(scene);
  return ms;
}

double Best(QvObjModel* torus, int side, bool sweeps) {
  double best = 1e30;
  int built = 0, vertices = side > 0 ? (side + 1) * (side + 1) : 0;
  for (int repeat = 0; repeat < kRepeats; ++repeat)
    best = std::min(best, EvaluateInto(torus, side, sweeps, built));
  std::printf("draw_eval_ms%s %d vertices before: %.1f (%d vertices built)\n",
              sweeps ? "" : "_loft_only", vertices, best, built);
  return best;
}

}  // namespace

int main() {
  QvObjModel* torus = QvMakeTorus(600, 300, kMajor, kMinor);  // 360,000 triangles
  // The loft alone first: it has no walks on the reference to hide the
  // scene's part of the cost.
  for (int side : {0, 223, 447}) Best(torus, side, false);
  Best(torus, 0, true);
  const double small = Best(torus, 223, true);  // 50k vertices
  const double large = Best(torus, 447, true);  // 200k vertices
  QvObjModel::Delete(torus);
  std::printf("draw_eval_ratio_200k_vs_50k %.2f\n", large / small);
  return 0;
}
