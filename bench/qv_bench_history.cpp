// Every undo step copies the whole scene, and every undo or redo copies one
// back and re-derives the geometry. This builds a 224 x 224 grid of quads
// (50176 faces), records named steps with a small edit between them until
// the history is full and as many again (each then dropping the oldest),
// then undoes and redoes them all, timing each snapshot and restore.
//
// The anchor is a plain copy of the four record arrays into storage that
// stays alive, the least any snapshot has to do; restoring also rebuilds
// the topology caches and runs the geometry update's inner-face pass over
// every face.
//
// Output: the scene size, one line per measurement (median milliseconds per
// step), then
//   restore_vs_plain_copy_ratio R
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "view/QvView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 224;
constexpr int kSteps = 12;

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The quad grid the way tools build it: every vertex and edge without an
// update, then one geometry update.
void BuildGrid(QvScene& scene, int w, int h) {
  for (int j = 0; j <= h; ++j) {
    for (int i = 0; i <= w; ++i) {
      scene.m_brushHit = QvVertex(static_cast<float>(i), static_cast<float>(j), 0.0f);
      scene.m_brushHit.nz = 1.0f;
      scene.AddVertexAtPick(0);
    }
  }
  auto at = [w](int i, int j) { return j * (w + 1) + i; };
  for (int j = 0; j <= h; ++j) {
    for (int i = 0; i <= w; ++i) {
      if (i < w) scene.AddEdge(at(i, j), at(i + 1, j), 0);
      if (j < h) scene.AddEdge(at(i, j), at(i, j + 1), 0);
    }
  }
  scene.UpdateGeometry(0, 0);
}

// A host that does nothing, so that steps are recorded, as they are once
// the main frame exists.
using SilentHost = QvSceneHost;

}  // namespace

int main() {
  QvScene scene;
  scene.m_logPath = "/dev/null";
  SilentHost host;
  const auto buildStart = Clock::now();
  BuildGrid(scene, kSide, kSide);
  const double buildMs = Ms(buildStart);
  if (scene.m_numFaces != kSide * kSide) {
    std::fprintf(stderr, "grid has %d faces, expected %d\n", scene.m_numFaces, kSide * kSide);
    return 1;
  }
  scene.m_host = &host;
  scene.m_history.SetMaximum(kSteps);
  scene.m_history.Start();

  // Anchor: copying the four arrays into storage that stays alive, as the
  // steps of a history do, and nothing else.
  struct Copy {
    std::vector<QvVertex> v;
    std::vector<QvEdge> e;
    std::vector<QvFace> f;
    std::vector<QvUV> u;
  };
  std::vector<double> plain;
  {
    std::vector<Copy> kept;
    kept.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
      const auto start = Clock::now();
      kept.push_back(Copy{scene.m_vertices, scene.m_edges, scene.m_faces, scene.m_uvs});
      plain.push_back(Ms(start));
    }
  }

  // Steps into fresh memory while the history fills, then steps that each
  // drop the oldest entry and reuse its storage.
  std::vector<double> fresh, recycled;
  for (int i = 0; i < 2 * kSteps - 1; ++i) {
    // A small edit between steps: one vertex moves.
    scene.m_vertices[static_cast<size_t>(i) * 97].z += 0.01f;
    const auto start = Clock::now();
    scene.AddHistoryStep("step " + std::to_string(i + 1), 1);
    (i < kSteps - 1 ? fresh : recycled).push_back(Ms(start));
  }

  std::vector<double> undo, redo;
  for (int i = 0; i < kSteps - 1; ++i) {
    const auto start = Clock::now();
    if (!scene.m_history.Undo()) return 1;
    undo.push_back(Ms(start));
  }
  for (int i = 0; i < kSteps - 1; ++i) {
    const auto start = Clock::now();
    if (!scene.m_history.Redo()) return 1;
    redo.push_back(Ms(start));
  }
  if (scene.m_numFaces != kSide * kSide || !scene.TopologyCachesConsistent()) {
    std::fprintf(stderr, "restored scene differs: %d faces\n", scene.m_numFaces);
    return 1;
  }

  std::printf("grid %dx%d vertices %d edges %d faces %d build_ms %.1f steps %d\n", kSide, kSide,
              scene.m_numVertices, scene.m_numEdges, scene.m_numFaces, buildMs, kSteps);
  std::printf("plain_copy_ms %.3f\n", Median(plain));
  std::printf("snapshot_fresh_ms %.3f\n", Median(fresh));
  std::printf("snapshot_full_history_ms %.3f\n", Median(recycled));
  std::printf("undo_restore_ms %.3f\n", Median(undo));
  std::printf("redo_restore_ms %.3f\n", Median(redo));
  std::printf("snapshot_full_history_vs_plain_copy_ratio %.3f\n", Median(recycled) / Median(plain));
  std::printf("restore_vs_plain_copy_ratio %.3f\n",
              std::max(Median(undo), Median(redo)) / Median(plain));
  return 0;
}
