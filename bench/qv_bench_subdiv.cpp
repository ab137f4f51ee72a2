// Catmull-Clark subdivision the way the subdivision preview runs it between
// "Subdividing level 1" and "Done subdividing": level 1 from the face lists,
// then per level a fresh QvSubdivMesh filled from the kept lists,
// SubdividePreview(0) and the results copied back (no conforming, normals or
// wire). One thread, best of three runs.
//
//   qv_bench_subdiv [FILE.obj] [--levels N] [--box A B C]
//
// The input is a generated closed box grid of A x B x C cells (by default
// 27 x 32 x 57: 2 (27 32 + 32 57 + 57 27) = 8,454 quads, eight corners of
// valence 3), or the faces of FILE as read (faces of other than 3 or 4
// corners are left out and counted). Levels default to 4.
//
// The anchor, 0.89 s, is a figure measured on this kind of machine for a
// well-known open subdivision library's uniform Catmull-Clark refinement of
// an 8,454-face mesh to level 4 on one thread (its topology refinement and
// the positions of every level, file reading excluded); it is a fixed
// figure, not a program this benchmark runs.
//
// Output: the input, one line per level of the best run (milliseconds to
// fill the mesh, to subdivide, to copy the results back; the counts), the
// total seconds, the peak resident memory of the process (a level-5 run of
// the box 20 25 40, 4,600 quads to about 4.7 million, should stay below
// 1.5 GB), then
//   subdiv_ratio_vs_anchor R      (our seconds / 0.89, goal at most 1)
// The anchor stands only for the default box to level 4; for any other
// level, box or a file the last line says there is no ratio.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "extensions/bake/QvSubdivMesh.h"
#include "geometry/QvLargeArrays.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"

namespace {

constexpr double kAnchorSeconds = 0.89;
// What the anchor measured: the default input, 8,454 quads to level 4.
constexpr int kAnchorLevels = 4;
constexpr int kAnchorBox[3] = {27, 32, 57};
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The lists the preview keeps between levels.
struct Lists {
  std::vector<QvSubdivVertex> vertices;
  std::vector<QvSubdivFace> faces;
};

// The surface of the box [0, a] x [0, b] x [0, c] cut into unit cells, its
// quads wound outwards, scaled into [-1, 1].
Lists MakeBox(int a, int b, int c) {
  const int n[3] = {a, b, c};
  const int largest = std::max(a, std::max(b, c));
  std::vector<int> index(static_cast<size_t>(a + 1) * (b + 1) * (c + 1), -1);
  Lists box;
  auto at = [&](int i, int j, int k) -> int {
    int& slot = index[(static_cast<size_t>(k) * (b + 1) + j) * (a + 1) + i];
    if (slot < 0) {
      QvSubdivVertex v;
      v.x = 2.0f * i / largest - 1.0f;
      v.y = 2.0f * j / largest - 1.0f;
      v.z = 2.0f * k / largest - 1.0f;
      v.wire = 1;
      slot = static_cast<int>(box.vertices.size());
      box.vertices.push_back(v);
    }
    return slot;
  };
  // For each axis, the two sides across it: cells over the other two axes.
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      for (int q = 0; q < n[w]; ++q)
        for (int p = 0; p < n[u]; ++p) {
          int corner[4][3];
          const int du[4] = {0, 1, 1, 0}, dw[4] = {0, 0, 1, 1};
          for (int k = 0; k < 4; ++k) {
            corner[k][axis] = side ? n[axis] : 0;
            corner[k][u] = p + du[k];
            corner[k][w] = q + dw[k];
          }
          QvSubdivFace f;
          f.count = 4;
          for (int k = 0; k < 4; ++k) {
            const int* g = corner[side ? k : 3 - k];
            f.vertices[k] = at(g[0], g[1], g[2]);
          }
          box.faces.push_back(f);
        }
    }
  }
  return box;
}

bool ReadFaces(const char* path, Lists& lists) {
  std::string error;
  QvObjModel* model = QvObjReader::ReadObjPolygons(path, &error);
  if (!model) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  for (uint32_t v = 1; v <= model->vertexCount; ++v) {
    QvSubdivVertex vertex;
    vertex.x = model->vertices[3 * v];
    vertex.y = model->vertices[3 * v + 1];
    vertex.z = model->vertices[3 * v + 2];
    vertex.wire = 1;
    lists.vertices.push_back(vertex);
  }
  int skipped = 0;
  for (uint32_t i = 0; i < model->polygonCount; ++i) {
    const QvObjPolygon& poly = model->polygons[i];
    bool usable = poly.cornerCount == 3 || poly.cornerCount == 4;
    for (int k = 0; usable && k < poly.cornerCount; ++k)
      usable = poly.vertexIndices[k] >= 1 && poly.vertexIndices[k] <= int(model->vertexCount);
    if (!usable) {
      ++skipped;
      continue;
    }
    QvSubdivFace f;
    f.count = poly.cornerCount;
    for (int k = 0; k < f.count; ++k) f.vertices[k] = poly.vertexIndices[k] - 1;
    lists.faces.push_back(f);
  }
  QvObjModel::Delete(model);
  if (skipped) std::printf("faces left out (not 3 or 4 valid corners): %d\n", skipped);
  return true;
}

// A copy into one block taken at once, as the preview's lists should be.
template <class T>
void CopyLarge(const std::vector<T>& from, std::vector<T>& to) {
  std::vector<T> fresh;
  fresh.reserve(from.size());
  QvLargeArrays::Prefault(fresh.data(), from.size() * sizeof(T));
  fresh.assign(from.begin(), from.end());
  to.swap(fresh);
}

struct LevelTimes {
  double fill = 0, subdivide = 0, copy = 0;
  size_t vertices = 0, faces = 0;
};

// One level as the preview runs it: the mesh filled from the kept lists
// (every corner on the single uv 0), one pass, the results copied back.
LevelTimes RunLevel(Lists& lists) {
  LevelTimes t;
  const auto start = Clock::now();
  QvSubdivMesh mesh;
  mesh.Reserve(static_cast<int>(lists.vertices.size()), 1, static_cast<int>(lists.faces.size()));
  mesh.AddUv(0.0f, 0.0f);
  for (const QvSubdivVertex& v : lists.vertices) mesh.AddVertex(v.x, v.y, v.z, v.wire);
  const int noUvs[4] = {0, 0, 0, 0};
  for (const QvSubdivFace& f : lists.faces) mesh.AddFace(f.count, f.vertices, noUvs, f.selected);
  const auto filled = Clock::now();
  mesh.SubdividePreview(0);
  const auto subdivided = Clock::now();
  std::vector<QvSubdivVertex>().swap(lists.vertices);
  std::vector<QvSubdivFace>().swap(lists.faces);
  CopyLarge(mesh.vertices, lists.vertices);
  CopyLarge(mesh.newFaces, lists.faces);
  const auto copied = Clock::now();
  t.fill = Ms(start, filled);
  t.subdivide = Ms(filled, subdivided);
  t.copy = Ms(subdivided, copied);
  t.vertices = lists.vertices.size();
  t.faces = lists.faces.size();
  return t;
}

int Usage() {
  std::fprintf(stderr, "usage: qv_bench_subdiv [FILE.obj] [--levels N] [--box A B C]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  int levels = kAnchorLevels;
  int box[3] = {kAnchorBox[0], kAnchorBox[1], kAnchorBox[2]};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) {
      levels = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--box") && i + 3 < argc) {
      for (int k = 0; k < 3; ++k) box[k] = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-' && !file) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (levels < 1 || levels > 8 || box[0] < 1 || box[1] < 1 || box[2] < 1) return Usage();

  Lists input;
  if (file) {
    if (!ReadFaces(file, input)) return 1;
    std::printf("input: %s, %zu vertices, %zu faces\n", file, input.vertices.size(),
                input.faces.size());
  } else {
    input = MakeBox(box[0], box[1], box[2]);
    std::printf("input: box %d x %d x %d cells, %zu vertices, %zu quads\n", box[0], box[1], box[2],
                input.vertices.size(), input.faces.size());
  }
  std::printf("levels %d, one thread, best of %d\n", levels, kRuns);

  double best = 0.0;
  std::vector<LevelTimes> bestLevels;
  for (int run = 0; run < kRuns; ++run) {
    Lists lists = input;
    std::vector<LevelTimes> times;
    const auto start = Clock::now();
    for (int level = 1; level <= levels; ++level) times.push_back(RunLevel(lists));
    const double seconds = Ms(start, Clock::now()) / 1000.0;
    if (run == 0 || seconds < best) {
      best = seconds;
      bestLevels = times;
    }
  }
  for (size_t i = 0; i < bestLevels.size(); ++i) {
    const LevelTimes& t = bestLevels[i];
    std::printf(
        "level %zu: fill %.1f ms, subdivide %.1f ms, copy %.1f ms; vertices %zu faces %zu\n", i + 1,
        t.fill, t.subdivide, t.copy, t.vertices, t.faces);
  }
  std::printf("seconds %.3f\n", best);
  std::printf("peak_rss_mb %.1f\n", PeakMegabytes());
  const bool anchored = !file && levels == kAnchorLevels && box[0] == kAnchorBox[0] &&
                        box[1] == kAnchorBox[1] && box[2] == kAnchorBox[2];
  if (anchored)
    std::printf("subdiv_ratio_vs_anchor %.3f\n", best / kAnchorSeconds);
  else
    std::printf("subdiv_ratio_vs_anchor none (the anchor is the box %d x %d x %d to level %d)\n",
                kAnchorBox[0], kAnchorBox[1], kAnchorBox[2], kAnchorLevels);
  return 0;
}
