#include "extensions/bake/BakeWorkers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>

#include "extensions/bake/BakeExaggerate.h"
#include "extensions/bake/BakeOcclusionSamples.h"
#include "extensions/bake/BakeRaster.h"
#include "extensions/bake/BakeReport.h"
#include "extensions/bake/BakeVectorMath.h"
#include "geometry/QvLargeArrays.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvProgressChannel.h"
#include "geometry/QvThreadPool.h"

namespace {

// Each task of a run owns the rows of one band; a pool thread gets about
// this many bands, so that the last ones to finish are short even where the
// texture's islands leave many rows empty.
constexpr int kBandsPerThread = 32;
constexpr int kMinBands = 32;

// Progress is published when the share of bands done has grown by
// more than this since the last report.
constexpr float kProgressStep = 0.05f;

// The maps a run writes: switched on, with a buffer of the right size.
struct Writes {
  bool normal = false;
  bool cavity = false;
  bool displacement = false;
  bool occlusion = false;      // the graphics-card pass's samples and normals
  bool softOcclusion = false;  // the ray-cast occlusion
  bool colour = false;
};

// A cage triangle's pixel corners, doubled area and cage points.
struct TriangleSetup {
  float x[3] = {0.0f, 0.0f, 0.0f};
  float y[3] = {0.0f, 0.0f, 0.0f};
  float area = 0.0f;
  bool degenerate = true;
  BakeVec3 cagePoint[3];
};

struct Run {
  Run(const BakeWorkerInput& input, BakeMaps& buffers)
      : in(input), options(*input.options), maps(buffers) {}
  const BakeWorkerInput& in;
  const BakeMapOptions& options;
  BakeMaps& maps;
  Writes writes;
  int colourMode = kBakeColourNone;
  int colourChannels = 0;
  int exaggeration = 0;
  float exaggerationFactor = 0.0f;
  BakeSampleSets sets;
  BakeOcclusionSettings occlusion;
  std::vector<TriangleSetup> setups;
};

BakeVec3 Add(const BakeVec3& a, const BakeVec3& b) {
  return BakeVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

BakeVec3 Scale(const BakeVec3& a, float s) { return BakeVector(a.x * s, a.y * s, a.z * s); }

// w - floor(w), kept below 1 where the subtraction rounds up to it.
float Wrap(float w) {
  const float f = w - std::floor(w);
  return f < 1.0f ? f : 0.0f;
}

// Whether any sample of texel (x, y) lies in the closed triangle.
bool AnySampleInside(const TriangleSetup& s, const std::vector<BakeJitterOffset>& offsets, int x,
                     int y) {
  for (const BakeJitterOffset& offset : offsets) {
    float b[3];
    RasterBarycentric(s.x, s.y, s.area, static_cast<float>(x) + offset.dx,
                      static_cast<float>(y) + offset.dy, b);
    if (RasterInside(b)) return true;
  }
  return false;
}

// How far the samples reach from their texel, a little more: a superset,
// rounding never drops a candidate.
float SampleReach(const std::vector<BakeJitterOffset>& offsets) {
  float reach = 0.0f;
  for (const BakeJitterOffset& offset : offsets)
    reach = std::max(reach, std::max(std::fabs(offset.dx), std::fabs(offset.dy)));
  return reach + 1e-3f;
}

// Visits, row by row, every texel of rows [rowBegin, rowEnd) with a sample
// in the closed triangle: the texels whose rays the triangle casts. The
// candidates come from the triangle's exact extent on each row, widened by
// the samples' reach; the barycentric test decides. (A scanline walk from
// rounded corners can miss a texel on an edge that two triangles share,
// leaving a hole that neither fills.) What a row visits does not depend on
// the band of rows asked for.
template <class Visit>
void VisitCoveredTexels(const TriangleSetup& s, const std::vector<BakeJitterOffset>& offsets,
                        int width, int height, int rowBegin, int rowEnd, Visit&& visit) {
  const float reach = SampleReach(offsets);
  const float top = std::min(s.y[0], std::min(s.y[1], s.y[2]));
  const float bottom = std::max(s.y[0], std::max(s.y[1], s.y[2]));
  const float first = std::max(std::ceil(top - reach), static_cast<float>(rowBegin));
  const float last =
      std::min(std::floor(bottom + reach), static_cast<float>(std::min(rowEnd, height) - 1));
  if (!(first <= last)) return;
  for (int y = static_cast<int>(first); y <= static_cast<int>(last); ++y) {
    // The triangle's columns within the slab [y - reach, y + reach]: its
    // corners inside the slab and its edges' crossings of the slab's sides.
    const float lo = static_cast<float>(y) - reach, hi = static_cast<float>(y) + reach;
    float left = 1e30f, right = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      const float ya = s.y[k], yb = s.y[n], xa = s.x[k], xb = s.x[n];
      if (ya >= lo && ya <= hi) {
        left = std::min(left, xa);
        right = std::max(right, xa);
      }
      for (const float line : {lo, hi}) {
        if ((ya - line) * (yb - line) > 0.0f || ya == yb) continue;
        const float x = xa + (xb - xa) * ((line - ya) / (yb - ya));
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // Nothing on the map (or corners too far to count on): no columns.
    if (!(left <= right) || !(left - reach <= static_cast<float>(width - 1)) ||
        !(right + reach >= 0.0f))
      continue;
    const int start = static_cast<int>(std::max(std::ceil(left - reach), 0.0f));
    const float end = std::min(std::floor(right + reach), static_cast<float>(width - 1));
    for (int x = start; x <= static_cast<int>(end); ++x)
      if (AnySampleInside(s, offsets, x, y)) visit(x, y);
  }
}

bool OccludedAnywhere(const Run& run, const BakeVec3& origin, const BakeVec3& direction,
                      float minDistance) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float reach = run.options.softOcclusionDistance;
  if (run.in.reference->Occluded(o, d, minDistance, reach)) return true;
  return run.in.dummies && run.in.dummies->Occluded(o, d, minDistance, reach);
}

// Casts the samples of texel (x, y) for cage triangle j and, when any hit,
// writes the texel's values and marks it covered. The caller owns the texel.
bool BakeTexel(const Run& run, int j, int x, int y, uint64_t* raysFired) {
  const BakeTriangle& tri = (*run.in.cage)[static_cast<size_t>(j)];
  const TriangleSetup& s = run.setups[static_cast<size_t>(j)];
  const QvObjModel& model = *run.in.model;
  float b[3];
  RasterBarycentric(s.x, s.y, s.area, static_cast<float>(x), static_cast<float>(y), b);

  int count = 0;
  float tSum = 0.0f;
  BakeVec3 normalSum, pointSum, frame;
  float uvSum[2] = {0.0f, 0.0f};
  float colourSum[3] = {0.0f, 0.0f, 0.0f};
  for (const BakeJitterOffset& offset : run.maps.offsets) {
    // The sample at the texel itself (x + 0 is x) has the texel's weights.
    float sb[3] = {b[0], b[1], b[2]};
    if (offset.dx != 0.0f || offset.dy != 0.0f)
      RasterBarycentric(s.x, s.y, s.area, static_cast<float>(x) + offset.dx,
                        static_cast<float>(y) + offset.dy, sb);
    if (!RasterInside(sb)) continue;
    const BakeVec3 origin =
        InterpolateWeighted(s.cagePoint[0], s.cagePoint[1], s.cagePoint[2], sb[0], sb[1], sb[2]);
    BakeVec3 direction =
        InterpolateWeighted(tri.normal[0], tri.normal[1], tri.normal[2], sb[0], sb[1], sb[2]);
    NormalizeOrX(direction);
    frame = direction;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    QvOctreeHit hit;
    if (!run.in.reference->CastRay(o, d, run.options.searchDistance, run.in.rule, &hit, raysFired))
      continue;
    tSum += hit.t;
    const BakeVec3 point = Add(origin, Scale(direction, hit.t));
    BakeVec3 normals[3];
    GetReferenceNormals(model, hit.triangle, normals);
    BakeVec3 hitNormal = InterpolateBarycentric(normals[0], normals[1], normals[2], hit.u, hit.v);
    NormalizeOrX(hitNormal);
    if (run.writes.colour) {
      const BakeTriangle r = GetReferenceTriangle(model, hit.triangle);
      const BakeUv uv = InterpolateBarycentricUv(r.uv[0], r.uv[1], r.uv[2], hit.u, hit.v);
      uvSum[0] += uv.u;
      uvSum[1] += uv.v;
      if (run.colourMode == kBakeColourGroups) {
        for (int c = 0; c < 3; ++c) colourSum[c] += static_cast<float>(hit.colour[c]);
      } else if (run.colourMode == kBakeColourVertex) {
        const float w0 = 1.0f - hit.u - hit.v;
        colourSum[0] += w0 * r.colour[0].r + hit.u * r.colour[1].r + hit.v * r.colour[2].r;
        colourSum[1] += w0 * r.colour[0].g + hit.u * r.colour[1].g + hit.v * r.colour[2].g;
        colourSum[2] += w0 * r.colour[0].b + hit.u * r.colour[1].b + hit.v * r.colour[2].b;
      }
    }
    if (run.exaggeration != 0)
      hitNormal = ExaggerateNormal(direction, hitNormal, run.exaggerationFactor);
    ++count;
    normalSum = Add(normalSum, hitNormal);
    pointSum = Add(pointSum, point);
  }
  if (count == 0) return false;

  const float inverse = 1.0f / static_cast<float>(count);
  BakeVec3 normal = Scale(normalSum, inverse);
  NormalizeOrX(normal);
  const BakeVec3 meanPoint = Scale(pointSum, inverse);
  // The texel's tangent frame, only where a map reads it.
  BakeVec3 tangentNormal;
  if ((run.writes.normal && run.options.tangentSpace) || run.writes.cavity) {
    BakeVec3 tangent =
        InterpolateWeighted(tri.tangent[0], tri.tangent[1], tri.tangent[2], b[0], b[1], b[2]);
    NormalizeOrX(tangent);
    BakeVec3 bitangent =
        InterpolateWeighted(tri.bitangent[0], tri.bitangent[1], tri.bitangent[2], b[0], b[1], b[2]);
    NormalizeOrX(bitangent);
    tangentNormal =
        BakeVector(BakeDot(normal, tangent), BakeDot(normal, bitangent), BakeDot(normal, frame));
    NormalizeOrX(tangentNormal);
  }

  const size_t texel =
      static_cast<size_t>(y) * static_cast<size_t>(run.maps.width) + static_cast<size_t>(x);
  BakeMaps& maps = run.maps;
  if (run.writes.normal) {
    const BakeVec3& value = run.options.tangentSpace ? tangentNormal : normal;
    maps.normal[3 * texel] = value.x;
    maps.normal[3 * texel + 1] = value.y;
    maps.normal[3 * texel + 2] = value.z;
  }
  if (run.writes.cavity) {
    const BakeVec3 shifted =
        BakeVector((tangentNormal.x + 1.0f) / 2.0f, (tangentNormal.y + 1.0f) / 2.0f,
                   (tangentNormal.z + 1.0f) / 2.0f);
    maps.cavityInput[texel] = BakeDot(shifted, BakeVector(0.0f, 1.0f, 0.0f));
  }
  if (run.writes.displacement) maps.displacement[texel] = tSum * inverse;
  if (run.writes.occlusion) {
    float* sample = &maps.occlusionSamples[4 * texel];
    sample[0] = meanPoint.x;
    sample[1] = meanPoint.y;
    sample[2] = meanPoint.z;
    sample[3] = 1.0f;
    float* sampleNormal = &maps.occlusionNormals[4 * texel];
    sampleNormal[0] = normal.x;
    sampleNormal[1] = normal.y;
    sampleNormal[2] = normal.z;
    sampleNormal[3] = 1.0f;
  }
  if (run.writes.softOcclusion) {
    maps.softOcclusion[texel] = EvaluateOcclusion(
        run.sets, BakeSampleSets::SetForTexel(texel), meanPoint, normal, run.occlusion,
        [&run](const BakeVec3& origin, const BakeVec3& direction, float minDistance) {
          return OccludedAnywhere(run, origin, direction, minDistance);
        });
  }
  if (run.writes.colour) {
    float* out = &maps.colour[texel * static_cast<size_t>(run.colourChannels)];
    if (run.colourMode == kBakeColourTexture) {
      const BakeTextureView& image = run.in.texture;
      SampleTextureBilinear(Wrap(uvSum[0] * inverse), Wrap(uvSum[1] * inverse), image.pixels,
                            image.width, image.height, image.channels, out);
    } else {
      for (int c = 0; c < 3; ++c) out[c] = colourSum[c] * inverse;
    }
  }
  maps.mask[texel] = kBakeCovered;
  return true;
}

bool Sized(const std::vector<float>& buffer, size_t texels, size_t perTexel) {
  return !buffer.empty() && buffer.size() == texels * perTexel;
}

// Checks the input and decides what the run writes; false with the reason.
bool Prepare(Run& run, std::string* error) {
  const BakeWorkerInput& in = run.in;
  const BakeMapOptions& o = run.options;
  BakeMaps& maps = run.maps;
  const size_t texels = maps.TexelCount();
  if (!in.cage || !in.model || !in.reference) {
    *error = "The bake has no cage or no reference.";
    return false;
  }
  if (texels == 0 || maps.mask.size() != texels) {
    *error = "The bake's map size or coverage mask is not set.";
    return false;
  }
  if (maps.offsets.empty()) {
    *error = "The bake's sampling pattern is not set.";
    return false;
  }
  Writes& w = run.writes;
  w.normal = o.generate[kBakeNormalMap] && Sized(maps.normal, texels, 3);
  w.cavity = o.generate[kBakeCavityMap] && Sized(maps.cavityInput, texels, 1);
  w.displacement = o.generate[kBakeDisplacementMap] && Sized(maps.displacement, texels, 1);
  w.occlusion = o.generate[kBakeOcclusionMap] && Sized(maps.occlusionSamples, texels, 4) &&
                Sized(maps.occlusionNormals, texels, 4);
  w.softOcclusion = o.generate[kBakeSoftOcclusionMap] && o.softOcclusionSamples > 0 &&
                    Sized(maps.softOcclusion, texels, 1);
  if (o.generate[kBakeColourMap]) {
    run.colourMode = o.colourSource;
    if (o.colourSource == kBakeColourTexture) {
      const BakeTextureView& t = in.texture;
      run.colourChannels =
          t.pixels && t.width > 0 && t.height > 0 && t.channels > 0 ? t.channels : 0;
    } else if (o.colourSource == kBakeColourGroups || o.colourSource == kBakeColourVertex) {
      run.colourChannels = 3;
    }
    w.colour = run.colourChannels > 0 && maps.colourChannels == run.colourChannels &&
               Sized(maps.colour, texels, static_cast<size_t>(run.colourChannels));
  }
  run.exaggeration = o.exaggerateDetails;
  run.exaggerationFactor = ExaggerationFactor(o.exaggerateDetails);
  run.occlusion.samples = o.softOcclusionSamples;
  run.occlusion.hemisphere = o.softOcclusionHemisphere;
  run.occlusion.lambertian = o.softOcclusionLambertian;
  if (w.softOcclusion && !run.sets.Build(o.softOcclusionSamples, maps.halfSpread)) {
    *error = "Software ambient occlusion sample sets creation failed.";
    return false;
  }
  try {
    run.setups.resize(in.cage->size());
  } catch (const std::bad_alloc&) {
    *error = "Bake worker buffer creation failed.";
    return false;
  } catch (const std::length_error&) {
    *error = "Bake worker buffer creation failed.";
    return false;
  }
  for (size_t j = 0; j < in.cage->size(); ++j) {
    const BakeTriangle& tri = (*in.cage)[j];
    TriangleSetup& s = run.setups[j];
    RasterPixelCorners(tri, maps.width, maps.height, s.x, s.y);
    s.area = RasterDoubledArea(s.x, s.y);
    s.degenerate = !(std::fabs(s.area) >= 1e-12f);
    for (int k = 0; k < 3; ++k)
      s.cagePoint[k] = Add(tri.position[k], Scale(tri.normal[k], o.cageDistance));
  }
  return true;
}

// Runs tasks 0 .. count - 1 on the calling thread (one thread) or on the
// pool while the calling thread polls; false with the first error.
bool RunTasks(QvThreadPool* pool, int count, const std::function<void(int)>& task,
              const std::function<void()>& poll, std::string* error) {
  if (!pool) {
    try {
      for (int i = 0; i < count; ++i) {
        task(i);
        poll();
      }
    } catch (const std::exception& e) {
      *error = e.what();
      return false;
    }
    return true;
  }
  return pool->Run(count, task, error, poll);
}

}  // namespace

void BakeSetSampling(BakeReport* report, const BakeMapOptions& options, BakeMaps& maps) {
  const int level = std::min(std::max(options.sampling, 0), 2);
  if (report) {
    const std::string line = std::string("Sampling: ") + BakeSamplingText(level) + "\n";
    report->Log(line.c_str());
  }
  maps.sampleCount = BuildJitterGrid(level, &maps.offsets);
  if (report) {
    char line[64];
    std::snprintf(line, sizeof line, "Using %d samples per pixel\n", maps.sampleCount);
    report->Log(line);
  }
  if (options.generate[kBakeSoftOcclusionMap])
    maps.halfSpread = static_cast<float>(options.softOcclusionSpread) * 0.5f;
}

int BakeChooseThreads(BakeReport* report, int multithreading, int processorCount,
                      const QvThreadPool& pool) {
  char line[64];
  std::snprintf(line, sizeof line, "Found %d CPU's.\n", processorCount);
  if (report) report->Log(line);
  int threads = 1;
  if (multithreading) {
    if (report) report->Log("Using multithreading.\n");
    threads = std::max(1, pool.ThreadCount());
  } else if (report) {
    report->Log("Not using multithreading.\n");
  }
  std::snprintf(line, sizeof line, "Using %d threads.\n", threads);
  if (report) report->Log(line);
  return threads;
}

BakeWorkerResult BakeRunWorkers(const BakeWorkerInput& in, BakeMaps& maps) {
  BakeWorkerResult result;
  if (!in.options) {
    result.error = "The bake has no options.";
    return result;
  }
  Run run(in, maps);
  if (!Prepare(run, &result.error)) return result;

  QvThreadPool* pool = nullptr;
  if (in.threads > 1) pool = in.pool ? in.pool : &QvThreadPool::Shared();
  QvProgressChannel ownChannel;
  QvProgressChannel* channel = in.channel ? in.channel : &ownChannel;
  auto poll = [&] {
    int percent = 0;
    std::string text;
    if (channel->Take(&percent, &text) && in.report)
      in.report->SetProgress(percent, text.empty() ? kBakeGeneratingText : text.c_str());
  };

  // The map is cut into bands of rows, one task each. A band walks the
  // triangles that reach its rows in index order and casts each free texel
  // a triangle covers; a texel the rays hit is covered, one they all miss
  // stays free for the next triangle. So a texel takes the values of the
  // lowest triangle whose rays hit it, and is cast for a triangle only when
  // the lower ones covering it missed, whatever the band and worker count.
  const int width = maps.width, height = maps.height;
  // Enough bands for the progress to move in steps on one thread too.
  const int threads = pool ? std::max(1, pool->ThreadCount()) : 1;
  const int bands = std::max(1, std::min(height, std::max(kMinBands, kBandsPerThread * threads)));
  auto bandStart = [&](int band) {
    return static_cast<int>(static_cast<long long>(height) * band / bands);
  };
  auto bandOf = [&](int row) {
    int band = static_cast<int>(static_cast<long long>(row) * bands / height);
    while (band + 1 < bands && bandStart(band + 1) <= row) ++band;
    while (band > 0 && bandStart(band) > row) --band;
    return band;
  };
  std::vector<std::vector<int>> bandTriangles(static_cast<size_t>(bands));
  const float reach = SampleReach(maps.offsets);
  const int triangles = static_cast<int>(in.cage->size());
  for (int j = 0; j < triangles; ++j) {
    const TriangleSetup& setup = run.setups[static_cast<size_t>(j)];
    if (setup.degenerate) continue;
    // Rows the triangle may reach, widened; a position that is not a
    // number reaches every row.
    const float top = std::min(setup.y[0], std::min(setup.y[1], setup.y[2])) - reach - 1.0f;
    const float bottom = std::max(setup.y[0], std::max(setup.y[1], setup.y[2])) + reach + 1.0f;
    const int first = !(top > 0.0f)                       ? 0
                      : top >= static_cast<float>(height) ? height
                                                          : static_cast<int>(top);
    const int last = !(bottom < static_cast<float>(height - 1)) ? height - 1
                     : bottom < 0.0f                            ? -1
                                                                : static_cast<int>(bottom);
    if (first > last) continue;
    for (int band = bandOf(first), end = bandOf(last); band <= end; ++band)
      bandTriangles[static_cast<size_t>(band)].push_back(j);
  }

  std::atomic<uint64_t> raysFired{0};
  std::atomic<int> done{0};
  // Set once the stop is seen; each texel looks at it, so a worker leaves
  // its band within one texel's rays.
  std::atomic<bool> stopping{false};
  auto stopped = [&] {
    if (stopping.load(std::memory_order_relaxed)) return true;
    if (!in.stopRequested || !in.stopRequested()) return false;
    stopping.store(true, std::memory_order_relaxed);
    return true;
  };
  std::atomic<float> lastProgress{0.0f};
  std::mutex progressLock;
  unsigned char* mask = maps.mask.data();
  auto castBand = [&](int band) {
    if (stopped()) return;
    const int rowBegin = bandStart(band), rowEnd = bandStart(band + 1);
    uint64_t rays = 0;
    for (int j : bandTriangles[static_cast<size_t>(band)]) {
      if (stopped()) break;
      VisitCoveredTexels(run.setups[static_cast<size_t>(j)], maps.offsets, width, height, rowBegin,
                         rowEnd, [&](int x, int y) {
                           const size_t t = static_cast<size_t>(y) * width + x;
                           if (mask[t] != 0) return;  // a lower triangle hit it
                           if (stopped()) return;
                           BakeTexel(run, j, x, y, &rays);
                         });
    }
    raysFired.fetch_add(rays, std::memory_order_relaxed);
    const float f = static_cast<float>(done.fetch_add(1) + 1) / static_cast<float>(bands);
    if (f - lastProgress.load(std::memory_order_relaxed) <= kProgressStep) return;
    // Under the lock, so that the published values only grow.
    std::lock_guard<std::mutex> lock(progressLock);
    if (f - lastProgress.load(std::memory_order_relaxed) > kProgressStep) {
      lastProgress.store(f, std::memory_order_relaxed);
      channel->Publish(static_cast<int>(f * 100.0f), kBakeGeneratingText);
    }
  };
  if (!RunTasks(pool, bands, castBand, poll, &result.error)) return result;
  poll();
  result.raysFired = raysFired.load();
  if (stopping.load()) {
    result.stopped = true;
    result.error = "The bake was stopped.";
    return result;
  }
  result.ok = true;
  return result;
}
