// qv_bench_seen_pick [AROUND]: the pick of the surface seen from outside
// (what SimpleCreate, Bridge, Draw and Brush ask on each pointer move)
// against the plain pick of the nearest surface, over a scan-like
// reference: two limbs side by side, the first with a shell just inside
// (at 0.97 of its radius) and slots and holes facing the other, AROUND
// quads round each wall (default 720: about a million triangles in all).
// The pointer sweeps rows across an 800 x 600 view as a user moves it, a
// pixel a move, over the limbs, the holes and the open round them.
// Prints the microseconds per move of each pick (best of three sweeps, one
// thread), how many moves each found a surface and how many the seen pick
// answered otherwise (an inner wall seen through a hole, an opening),
// last line `seen_pick_ratio_vs_plain R` (seen / plain time per move).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "fixtures/QvCylinderFixture.h"
#include "view/QvView.h"

namespace {

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Sweep {
  double seconds = 0.0;
  size_t hits = 0;
  std::vector<char> valid;
  std::vector<float> depth;
};

}  // namespace

int main(int argc, char** argv) {
  const int around = argc > 1 ? std::max(16, std::atoi(argv[1])) : 720;
  const int along = around / 2;
  QvHoledTube limb;
  limb.r0 = 0.35f;
  limb.r1 = 0.3f;
  limb.around = around;
  limb.along = along;
  limb.inner = 0.97f;
  // Slots along the side facing the limb beside (+x, angle 0) and holes
  // of a few quads' width across the front.
  const auto slot = QvTubeQuads(around - around / 16, around / 8, along / 4, along / 2, around);
  const auto front = QvTubeQuads(around / 4 - around / 40, around / 20, along / 3, along / 10, around);
  const auto low = QvTubeQuads(around / 5, around / 30, along / 8, along / 12, around);
  limb.missing = [slot, front, low](int i, int j) { return slot(i, j) || front(i, j) || low(i, j); };
  QvHoledTube beside;
  beside.cx = 0.8f;
  beside.r0 = beside.r1 = 0.3f;
  beside.around = around;
  beside.along = along;
  beside.missing = QvTubeQuads(around / 2 - around / 16, around / 8, along / 4, along / 2, around);

  QvView scene;
  scene.m_logPath = "/dev/null";
  scene.m_reference = QvMakeHoledTubes({limb, beside});
  scene.m_referenceLoaded = 1;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.m_rotY = 30.0;
  scene.ResetView();
  std::printf("reference triangles: %u\n", scene.m_reference->triangleCount);
  scene.EnsureReferenceOctree();

  // Rows across the view, a pixel a move, every sixteenth row.
  std::vector<int> px, py;
  for (int y = 8; y < 600; y += 16)
    for (int x = 0; x < 800; ++x) {
      px.push_back((y / 16) % 2 ? 799 - x : x);
      py.push_back(y);
    }
  const size_t n = px.size();

  auto sweep = [&](bool seen) {
    Sweep best;
    best.seconds = 1e30;
    for (int round = 0; round < 3; ++round) {
      Sweep s;
      s.valid.assign(n, 0);
      s.depth.assign(n, 0.0f);
      const double t0 = ThreadSeconds();
      for (size_t i = 0; i < n; ++i) {
        if (seen)
          scene.PickSeenSurfaceUnderCursor(px[i], py[i]);
        else
          scene.PickSurfaceUnderCursor(px[i], py[i]);
        s.valid[i] = static_cast<char>(scene.m_brushHitValid);
        s.depth[i] = scene.m_brushHit.z;
        s.hits += scene.m_brushHitValid ? 1u : 0u;
      }
      s.seconds = ThreadSeconds() - t0;
      if (s.seconds < best.seconds) best = s;
    }
    return best;
  };
  const Sweep plain = sweep(false);
  const Sweep seen = sweep(true);
  size_t otherwise = 0;
  for (size_t i = 0; i < n; ++i)
    if (plain.valid[i] != seen.valid[i] ||
        (plain.valid[i] && std::abs(plain.depth[i] - seen.depth[i]) > 1e-4f))
      ++otherwise;
  std::printf("pointer moves: %zu, on a surface: %zu (plain), %zu (seen), seen otherwise: %zu\n",
              n, plain.hits, seen.hits, otherwise);
  std::printf("pick per move: %.2f us (plain), %.2f us (seen)\n",
              1e6 * plain.seconds / static_cast<double>(n),
              1e6 * seen.seconds / static_cast<double>(n));
  std::printf("seen_pick_ratio_vs_plain %.2f\n", seen.seconds / plain.seconds);
  return 0;
}
