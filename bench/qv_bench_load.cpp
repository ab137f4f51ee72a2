// Loads a reference mesh exactly as the view's reference load does (read,
// unit size, facet and vertex normals) and reports its size, the time and the
// peak memory of the process:
//
//   qv_bench_load FILE [--vs-tinyobj]
//   vertices N triangles N groups N seconds S peak_mb M
//   model_mb M
//
// "groups" counts the groups that hold triangles, as the groups window
// lists them: the default group the reader starts with is left out when
// every face lies in a named group.
//
// With --vs-tinyobj the same OBJ is also loaded with tinyobjloader
// (triangulated) and the last line is "load_ratio_vs_tinyobj R", our time
// divided by theirs, each the best of several alternating runs, every run in
// a fresh process and on a warm file cache.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvPlyReader.h"

#ifdef QV_HAVE_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

constexpr int kComparisonRuns = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char a = text[text.size() - n + i];
    if ((a | 0x20) != (suffix[i] | 0x20)) return false;
  }
  return true;
}

// Reads the whole file once so that every timed load starts from the cache.
void WarmCache(const std::string& path) {
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    static char block[1 << 20];
    while (std::fread(block, 1, sizeof block, file) == sizeof block) {
    }
    std::fclose(file);
  }
}

// Times one load in a fresh child process, so that neither loader profits
// from memory the other (or an earlier run) has already made resident.
// Returns a negative number when the load fails.
double TimeInChild(const std::function<bool()>& load) {
  int channel[2];
  if (pipe(channel) != 0) return -1.0;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const auto start = std::chrono::steady_clock::now();
    const double seconds = load() ? Seconds(start) : -1.0;
    const bool written = write(channel[1], &seconds, sizeof seconds) == sizeof seconds;
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  double seconds = -1.0;
  if (child < 0 || read(channel[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1.0;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return seconds;
}

// The reference load: returns the model (owned by the caller) or null.
QvObjModel* LoadReference(const std::string& path, std::string& error) {
  QvObjModel* model = EndsWithNoCase(path, ".ply") ? QvPlyReader::ReadPly(path, nullptr, &error)
                                                   : QvObjReader::ReadObj(path, nullptr, &error);
  if (!model) return nullptr;
  float centre[3];
  QvObjModel::Unitize(model, centre);
  QvObjModel::FacetNormals(model);
  QvObjModel::VertexNormals(model);
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--vs-tinyobj") != 0)) {
    std::fprintf(stderr, "usage: qv_bench_load FILE [--vs-tinyobj]\n");
    return 2;
  }
  const std::string path = argv[1];
  const bool compare = argc == 3;
  if (compare && EndsWithNoCase(path, ".ply")) {
    std::fprintf(stderr, "--vs-tinyobj compares OBJ loads; tinyobjloader does not read %s\n",
                 path.c_str());
    return 2;
  }
#ifndef QV_HAVE_TINYOBJ
  if (compare) {
    std::fprintf(stderr, "qv_bench_load was built without tinyobjloader\n");
    return 2;
  }
#endif
  WarmCache(path);

  std::string error;
  auto start = std::chrono::steady_clock::now();
  QvObjModel* model = LoadReference(path, error);
  double ours = Seconds(start);
  if (!model) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double peak = PeakMegabytes();
  unsigned groups = 0;
  for (const QvObjGroup* g = model->groups; g; g = g->next) groups += g->triangleCount > 0;
  std::printf("vertices %u triangles %u groups %u seconds %.3f peak_mb %.1f\n", model->vertexCount,
              model->triangleCount, groups, ours, peak);
  std::printf("model_mb %.1f\n",
              static_cast<double>(QvObjModel::MemoryBytes(model)) / (1024.0 * 1024.0));
  QvObjModel::Delete(model);

#ifdef QV_HAVE_TINYOBJ
  if (compare) {
    // The two loaders take turns so that both see the same machine load.
    double theirs = -1.0;
    ours = -1.0;
    for (int run = 0; run < kComparisonRuns; ++run) {
      const double tiny = TimeInChild([&path]() {
        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.vertex_color = false;
        tinyobj::ObjReader reader;
        return reader.ParseFromFile(path, config);
      });
      const double mine = TimeInChild([&path]() {
        std::string childError;
        QvObjModel* loaded = LoadReference(path, childError);
        QvObjModel::Delete(loaded);
        return loaded != nullptr;
      });
      if (tiny < 0.0 || mine < 0.0) {
        std::fprintf(stderr, "%s: a comparison load failed\n", path.c_str());
        return 1;
      }
      theirs = theirs < 0.0 ? tiny : std::min(theirs, tiny);
      ours = ours < 0.0 ? mine : std::min(ours, mine);
    }
    std::printf("ours_seconds %.3f tinyobj_seconds %.3f\n", ours, theirs);
    std::printf("load_ratio_vs_tinyobj %.3f\n", ours / theirs);
  }
#endif
  return 0;
}
