// Builds a 200 x 200 grid of quads the way an artist does, one edge and one
// geometry update at a time, and measures what adding an edge costs when the
// mesh holds 10k faces and when it holds 40k. The cost should follow the
// vertices an edge touches, not the size of the mesh.
//
// Output: one line per measuring point, then
//   edge_cost_ratio_40k_vs_10k R
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "view/QvView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 200;
constexpr int kRows = 200;

int At(int i, int j) { return j * (kWidth + 1) + i; }

void AddPoint(QvScene& scene, int i, int j) {
  scene.m_brushHit = QvVertex(static_cast<float>(i), static_cast<float>(j), 0.0f);
  scene.m_brushHit.nz = 1.0f;
  scene.AddVertexAtPick(0);
}

void AddEdgeAndUpdate(QvScene& scene, int a, int b) {
  scene.AddEdge(a, b, 0);
  scene.UpdateGeometry(0, 0);
}

// Adds row j (its points, then for every column the rung down to row j - 1
// and the rail along row j) and returns the seconds spent per edge.
double AddRow(QvScene& scene, int j) {
  for (int i = 0; i <= kWidth; ++i) AddPoint(scene, i, j);
  const auto start = Clock::now();
  int edges = 0;
  for (int i = 0; i <= kWidth; ++i) {
    AddEdgeAndUpdate(scene, At(i, j - 1), At(i, j));
    ++edges;
    if (i > 0) {
      AddEdgeAndUpdate(scene, At(i - 1, j), At(i, j));
      ++edges;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / edges;
}

// Splits quads in the middle of a finished w x w grid with diagonals: the
// faces deleted there sit low in the face array, so every face above them is
// renumbered. Returns the seconds per edge.
double InteriorDiagonals(int w) {
  QvScene scene;
  scene.m_logPath = "/dev/null";
  const int stride = w + 1;
  for (int j = 0; j <= w; ++j) {
    for (int i = 0; i <= w; ++i) {
      scene.m_brushHit = QvVertex(static_cast<float>(i), static_cast<float>(j), 0.0f);
      scene.m_brushHit.nz = 1.0f;
      scene.AddVertexAtPick(0);
    }
  }
  for (int j = 0; j <= w; ++j) {
    for (int i = 0; i <= w; ++i) {
      if (i < w) scene.AddEdge(j * stride + i, j * stride + i + 1, 0);
      if (j < w) scene.AddEdge(j * stride + i, (j + 1) * stride + i, 0);
    }
  }
  scene.UpdateGeometry(0, 0);
  const int count = 50;
  const auto start = Clock::now();
  for (int k = 0; k < count; ++k) {
    const int i = w / 4 + (k * 7) % (w / 2), j = w / 4 + (k * 13) % (w / 2);
    AddEdgeAndUpdate(scene, j * stride + i, (j + 1) * stride + i + 1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  QvScene scene;
  scene.m_logPath = "/dev/null";
  for (int i = 0; i <= kWidth; ++i) AddPoint(scene, i, 0);
  for (int i = 1; i <= kWidth; ++i) AddEdgeAndUpdate(scene, At(i - 1, 0), At(i, 0));

  std::vector<double> at10k, at40k;
  const auto buildStart = Clock::now();
  for (int j = 1; j <= kRows; ++j) {
    const double perEdge = AddRow(scene, j);
    // Rows 51-60 are added to a mesh of 10k faces, rows 191-200 to 38k-40k.
    if (j > 50 && j <= 60) at10k.push_back(perEdge);
    if (j > kRows - 10) at40k.push_back(perEdge);
  }
  const double buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();
  if (scene.m_numFaces != kWidth * kRows) {
    std::fprintf(stderr, "grid has %d faces, expected %d\n", scene.m_numFaces, kWidth * kRows);
    return 1;
  }
  const double cost10k = Median(at10k), cost40k = Median(at40k);
  std::printf("grid %dx%d faces %d edges %d build_s %.3f\n", kWidth, kRows, scene.m_numFaces,
              scene.m_numEdges, buildSeconds);
  std::printf("faces 10000 per_edge_us %.3f\n", cost10k * 1e6);
  std::printf("faces 40000 per_edge_us %.3f\n", cost40k * 1e6);
  // For the record: edits far from the newest faces pay for renumbering the
  // faces above the ones they delete.
  std::printf("interior faces 10000 per_edge_us %.3f\n", InteriorDiagonals(100) * 1e6);
  std::printf("interior faces 40000 per_edge_us %.3f\n", InteriorDiagonals(200) * 1e6);
  std::printf("edge_cost_ratio_40k_vs_10k %.3f\n", cost40k / cost10k);
  return 0;
}
