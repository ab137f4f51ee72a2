// The ray-cast workers on fixtures whose baked values follow from the
// geometry: planes under plane cages, slopes, a sphere, the view factor of a
// square above a plane; and results that do not depend on the worker count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extensions/bake/BakeRaster.h"
#include "extensions/bake/BakeRecordingReport.h"
#include "extensions/bake/BakeWorkers.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvTestNames.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvProgressChannel.h"
#include "geometry/QvThreadPool.h"

namespace {

constexpr int kInside = RULE_INSIDE_CAGE;
constexpr int kBoth = RULE_BOTH_SIDES;
// Degrees per radian, 180 / pi: multiply to get degrees, divide to get radians.
constexpr float kDegrees = 57.29577951f;

// Lets unique_ptr release a model through QvObjModel::Delete instead of a plain delete expression.
struct ModelDeleter {
  void operator()(QvObjModel* m) const { QvObjModel::Delete(m); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;
using Reference = QvBakeReference;

// Options for a size x size map of the given maps, LOW sampling.
BakeMapOptions Options(int size, std::initializer_list<BakeMapKind> maps) {
  // Whatever is not set here keeps the default of BakeMapOptions, sampling and cage distance
  // included. Tests whose surfaces lie further apart than 0.5 raise the search distance
  // themselves.
  BakeMapOptions o;
  o.width = o.height = size;
  for (BakeMapKind m : maps) o.generate[m] = 1;
  o.searchDistance = 0.5f;
  return o;
}

// The buffers of the options' maps, as the bake allocates them.
BakeMaps Buffers(const BakeMapOptions& o, int colourChannels = 3) {
  // Takes the same options as the run that follows: they decide which buffers exist and, through
  // the last call, how many samples a texel gets. A run needs both the mask and the sampling set
  // up here.
  BakeMaps maps;
  maps.width = o.width;
  maps.height = o.height;
  EXPECT_TRUE(maps.AllocateMask());
  using Allocate = bool (BakeMaps::*)();
  // Pairs each map with the member function that makes its buffer, so one loop serves the five.
  // The colour map stays out because its allocator takes a channel count and so has another
  // signature.
  const std::pair<BakeMapKind, Allocate> buffers[] = {
      {kBakeNormalMap, &BakeMaps::AllocateNormal},
      {kBakeCavityMap, &BakeMaps::AllocateCavityInput},
      {kBakeDisplacementMap, &BakeMaps::AllocateDisplacement},
      {kBakeOcclusionMap, &BakeMaps::AllocateOcclusion},
      {kBakeSoftOcclusionMap, &BakeMaps::AllocateSoftOcclusion}};
  for (const auto& buffer : buffers) {
    if (o.generate[buffer.first]) {
      EXPECT_TRUE((maps.*buffer.second)());
    }
  }
  if (o.generate[kBakeColourMap]) {
    EXPECT_TRUE(maps.AllocateColour(colourChannels));
  }
  // Without a report the choice of sampling is stored in the maps and no log line is recorded.
  BakeSetSampling(nullptr, o, maps);
  return maps;
}

// One bake set-up that a test can run several times, changing threads, pool or texture in between.
// It holds plain pointers to what it is given and owns none of it, so cage, reference, dummies and
// pool must outlive each Run.
struct Baker {
  Baker(const std::vector<BakeTriangle>& c, const Reference& r, int ruleOfRays = kBoth)
      : cage(&c), reference(&r), rule(ruleOfRays) {}
  const std::vector<BakeTriangle>* cage;
  const Reference* reference;
  const BakeOccluder* dummies = nullptr;
  int rule;
  int threads = 1;
  QvThreadPool* pool = nullptr;
  BakeTextureView texture;
  BakeReport* report = nullptr;
  QvProgressChannel* channel = nullptr;

  // Copies the fields into a fresh worker input and expects success. Runs that are meant to stop
  // or to be refused therefore call BakeRunWorkers directly.
  BakeWorkerResult Run(const BakeMapOptions& o, BakeMaps& maps) const {
    BakeWorkerInput in;
    in.cage = cage;
    in.model = reference->model;
    in.reference = reference->target.get();
    in.dummies = dummies;
    in.options = &o;
    in.rule = rule;
    in.texture = texture;
    in.threads = threads;
    in.pool = pool;
    in.report = report;
    in.channel = channel;
    BakeWorkerResult r = BakeRunWorkers(in, maps);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
};

// Counts the texels whose mask equals kBakeCovered; any other mask value counts as not covered.
size_t Covered(const BakeMaps& maps) {
  size_t n = 0;
  for (unsigned char m : maps.mask) n += m == kBakeCovered ? 1 : 0;
  return n;
}

// Both vectors must have unit length, since the dot product is taken for the cosine. Rounding can
// push it slightly past 1, for which acos gives NaN, hence the clamp.
float AngleDegrees(const float* a, const float* b) {
  const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::max(-1.0f, std::min(1.0f, d))) * kDegrees;
}

// ---- planes ---------------------------------------------------------------------------------

struct PlaneCase {
  float height;        // the reference plane above the cage
  float cageDistance;  // > height
  int sampling;        // BakeSampling
};

class PlaneUnderPlane : public testing::TestWithParam<PlaneCase> {};

// The expected displacement is the reference height less the cage distance: 0.02 - 0.05 = -0.03 in
// the first case, negative because the surface lies behind the plane at the cage distance. The
// normal must stay (0, 0, 1) in tangent space, as both planes are level.
TEST_P(PlaneUnderPlane, BakesUpNormalsAndTheDistanceBehindTheCage) {
  const PlaneCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(3, 0.5f, 0.0f);
  const Reference reference(QvMakePlaneReference(4, 0.8f, c.height));
  BakeMapOptions o = Options(32, {kBakeNormalMap, kBakeDisplacementMap});
  o.tangentSpace = 1;
  o.cageDistance = c.cageDistance;
  o.sampling = c.sampling;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  bake.Run(o, maps);

  // The cage spans the whole of texture space: every texel is covered.
  EXPECT_EQ(Covered(maps), maps.TexelCount());
  // Normals take three floats per texel and displacements one, hence the two ways of indexing.
  for (size_t t = 0; t < maps.TexelCount(); ++t) {
    ASSERT_NEAR(maps.normal[3 * t], 0.0f, 1e-5f) << t;
    ASSERT_NEAR(maps.normal[3 * t + 1], 0.0f, 1e-5f) << t;
    ASSERT_NEAR(maps.normal[3 * t + 2], 1.0f, 1e-5f) << t;
    ASSERT_NEAR(maps.displacement[t], c.height - c.cageDistance, 1e-5f) << t;
  }
}

// Height 0 puts the reference exactly in the cage plane, where a start on the cage itself would be
// a borderline hit. The other cases vary the gap and go through each sampling level, which must
// not change a constant result.
INSTANTIATE_TEST_SUITE_P(Cases, PlaneUnderPlane,
                         testing::Values(PlaneCase{0.02f, 0.05f, kBakeSamplingLow},
                                         PlaneCase{0.0f, 0.03f, kBakeSamplingLow},
                                         PlaneCase{0.1f, 0.25f, kBakeSamplingMedium},
                                         PlaneCase{0.02f, 0.05f, kBakeSamplingHigh}),
                         [](const testing::TestParamInfo<PlaneCase>& info) {
                           const PlaneCase& c = info.param;
                           return QvTestName("height", c.height, "cage", c.cageDistance,
                                             QvSamplingWord(c.sampling));
                         });

struct SlopeCase {
  float slope;  // rise per unit along u (or v)
  bool alongV;
};

class SlopedReference : public testing::TestWithParam<SlopeCase> {};

// A plane z = s * u has the normal (-s, 0, 1) / sqrt(1 + s * s). A slope of 1 gives about (-0.707,
// 0, 0.707), and -0.75 along v gives (0, 0.6, 0.8).
TEST_P(SlopedReference, LeansTheTangentSpaceNormalAgainstTheRise) {
  const SlopeCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(2, 0.5f, 0.0f);
  const Reference reference(
      QvMakePlaneReference(4, 0.8f, 0.0f, c.alongV ? 0.0f : c.slope, c.alongV ? c.slope : 0.0f));
  BakeMapOptions o = Options(24, {kBakeNormalMap});
  o.tangentSpace = 1;
  // The steepest case rises 1 per unit, so over a cage of half width 0.5 it reaches 0.5. A cage
  // distance of 0.6 stays above that. The lowest point is then 1.1 away, which the 0.5 of Options
  // would miss and 2.0 reaches.
  o.cageDistance = 0.6f;
  o.searchDistance = 2.0f;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  bake.Run(o, maps);

  const float l = std::sqrt(1.0f + c.slope * c.slope);
  const float expected[3] = {c.alongV ? 0.0f : -c.slope / l, c.alongV ? -c.slope / l : 0.0f,
                             1.0f / l};
  // Full coverage comes first: the loop below reads every texel's normal, and an empty texel would
  // hold no baked one.
  EXPECT_EQ(Covered(maps), maps.TexelCount());
  for (size_t t = 0; t < maps.TexelCount(); ++t)
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(maps.normal[3 * t + k], expected[k], 1e-5f) << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopedReference,
                         testing::Values(SlopeCase{0.25f, false}, SlopeCase{1.0f, false},
                                         SlopeCase{0.5f, true}, SlopeCase{-0.75f, true}),
                         [](const testing::TestParamInfo<SlopeCase>& info) {
                           const SlopeCase& c = info.param;
                           return QvTestName("slope", c.slope, c.alongV ? "along_v" : "along_u");
                         });

// ---- sphere ---------------------------------------------------------------------------------

TEST(BakeWorkers, SphereCageBakesTheSphereNormalWhereEachRayMeetsIt) {
  const std::vector<BakeTriangle> cage =
      QvMakeLatLongCage(24, 12, [](float, float, float) { return 0.6f; });
  const Reference reference(QvMakeSphere(4, 0.5f));
  BakeMapOptions o = Options(64, {kBakeNormalMap, kBakeOcclusionMap});
  o.searchDistance = 0.3f;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  bake.Run(o, maps);

  // More than 80 percent of the 4096 texels, that is over 3276, must be covered; otherwise the
  // loop, which skips empty texels, could pass on next to nothing.
  EXPECT_GT(Covered(maps), maps.TexelCount() * 8 / 10);
  float worst = 0.0f;
  for (size_t t = 0; t < maps.TexelCount(); ++t) {
    if (maps.mask[t] != kBakeCovered) continue;
    // Four floats per texel, the first three being the point hit. Its distance from the origin may
    // differ from 0.5 by 0.01, since the flat triangles of the mesh do not follow the sphere
    // exactly.
    const float* p = &maps.occlusionSamples[4 * t];
    const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    ASSERT_NEAR(r, 0.5f, 0.01f) << t;
    const float analytic[3] = {p[0] / r, p[1] / r, p[2] / r};
    // Keeps the largest error so that one check after the loop speaks for the whole map.
    worst = std::max(worst, AngleDegrees(&maps.normal[3 * t], analytic));
  }
  EXPECT_LT(worst, 0.5f);
}

// ---- ray-cast ambient occlusion ---------------------------------------------------------------

// The centre texel of a 33 x 33 map over a cage plane of half width 1 lies
// at the origin.
constexpr int kCentreMap = 33;
// Row 16, column 16, or index 544. Texel i lies at i / (33 - 1) of texture space, so 16 falls on
// 0.5 exactly; an even map size would have no texel there.
constexpr size_t kCentreTexel = 16 * kCentreMap + 16;

// The small cage distance starts the primary rays at 0.01, well under the lowest square at 0.2, so
// they meet the plane and not the box. The search distance limits these first rays; how far the
// occlusion rays look is softOcclusionDistance, which OpenPlane sets for itself.
BakeMapOptions OcclusionOptions(int spread, int lambertian) {
  BakeMapOptions o = Options(kCentreMap, {kBakeSoftOcclusionMap});
  o.cageDistance = 0.01f;
  o.searchDistance = 0.1f;
  o.softOcclusionSamples = 512;
  o.softOcclusionSpread = spread;
  o.softOcclusionLambertian = lambertian;
  o.softOcclusionHemisphere = 0;
  return o;
}

// With r the ratio and q = sqrt(1 + r * r), the view factor is (4 / pi) * (r / q) * atan(r / q).
// For r = 1 that is 1.2732 * 0.7071 * 0.6155 = 0.5541, which leaves 0.4459 open.
struct ViewFactorCase {
  float ratio;     // half width of the square / its height
  float height;    // of the square above the plane
  float expected;  // 1 - the view factor of the square from under its centre
  bool asDummy;    // the box is an occlusion dummy instead of part of the reference
};

class SquareAbovePlane : public testing::TestWithParam<ViewFactorCase> {};

// The view factor weights directions by their cosine to the normal, so it is compared with a bake
// whose softOcclusionLambertian is 0. The same box is used once as part of the reference and once
// as a dummy beside it, and both must darken the centre alike.
TEST_P(SquareAbovePlane, OcclusionUnderTheCentreIsOneMinusTheViewFactor) {
  const ViewFactorCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(2, 1.0f, 0.0f);
  ModelPtr plane(QvMakePlaneReference(4, 1.5f, 0.0f));
  // The box stands from the given height to 0.1 above it, and its underside is the square seen
  // from the plane. The half width follows from the ratio: 2.0 at height 0.6 makes 1.2.
  ModelPtr box(QvMakeBoxReference(c.ratio * c.height, c.height, c.height + 0.1f));
  const Reference reference(c.asDummy ? QvMakePlaneReference(4, 1.5f, 0.0f)
                                      : QvMergeModels(*plane, *box));
  // Built from the box in either case but handed to the bake for dummy cases alone. It must stay
  // alive until the run has ended, since the bake holds a bare pointer to its occluder.
  const QvBakeDummies dummies(*box);
  BakeMapOptions o = OcclusionOptions(180, 0);
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  if (c.asDummy) bake.dummies = dummies.occluder.get();
  bake.Run(o, maps);
  ASSERT_EQ(maps.mask[kCentreTexel], kBakeCovered);
  EXPECT_NEAR(maps.softOcclusion[kCentreTexel], c.expected, 0.03f);
}

// The same ratio at heights 0.2 and 0.6 expects the same value, because a view factor depends on
// proportions and not on size. A stray limit on the length of the occlusion rays would show as a
// difference between the two.
INSTANTIATE_TEST_SUITE_P(Cases, SquareAbovePlane,
                         testing::Values(ViewFactorCase{0.5f, 0.2f, 0.7605f, false},
                                         ViewFactorCase{1.0f, 0.2f, 0.4459f, false},
                                         ViewFactorCase{2.0f, 0.2f, 0.1690f, false},
                                         ViewFactorCase{0.5f, 0.6f, 0.7605f, false},
                                         ViewFactorCase{1.0f, 0.6f, 0.4459f, false},
                                         ViewFactorCase{2.0f, 0.6f, 0.1690f, false},
                                         ViewFactorCase{1.0f, 0.2f, 0.4459f, true},
                                         ViewFactorCase{2.0f, 0.6f, 0.1690f, true}),
                         [](const testing::TestParamInfo<ViewFactorCase>& info) {
                           const ViewFactorCase& c = info.param;
                           return QvTestName("ratio", c.ratio, "height", c.height,
                                             c.asDummy ? "dummy" : "reference");
                         });

// Openness expected where nothing stands above the plane. With the Lambertian setting the value is
// 2/3, the mean cosine under cosine-weighted directions: the integral of cos^2 over the hemisphere
// divided by that of cos, or (1/3) / (1/2). A spread of 360 also covers the half below the
// surface, which the plane blocks, leaving 0.5.
struct OpenPlaneCase {
  int spread;
  int lambertian;
  float expected;
};

class OpenPlane : public testing::TestWithParam<OpenPlaneCase> {};

TEST_P(OpenPlane, OcclusionOfAnUnblockedSurface) {
  const OpenPlaneCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(2, 1.0f, 0.0f);
  const Reference reference(QvMakePlaneReference(4, 1.5f, 0.0f));
  BakeMapOptions o = OcclusionOptions(c.spread, c.lambertian);
  o.softOcclusionDistance = 0.4f;  // the plane reaches past it in every direction
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  bake.Run(o, maps);
  EXPECT_NEAR(maps.softOcclusion[kCentreTexel], c.expected, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenPlane,
                         testing::Values(OpenPlaneCase{180, 0, 1.0f},
                                         OpenPlaneCase{180, 1, 2.0f / 3.0f},
                                         OpenPlaneCase{360, 0, 0.5f}),
                         [](const testing::TestParamInfo<OpenPlaneCase>& info) {
                           const OpenPlaneCase& c = info.param;
                           return QvTestName("spread", c.spread,
                                             c.lambertian ? "lambertian" : "uniform");
                         });

// ---- the same result whatever the worker count ------------------------------------------------

// A sphere cage and a second, larger copy whose texture coordinates are
// moved so that the two overlap in part; the larger copy is interleaved so
// that overlapping texels go to either. Its rays reach the reference only in
// part, so texels pass from a triangle that missed to the next.
std::vector<BakeTriangle> OverlappingCage() {
  // The inner cage lies 3 percent inside the bumpy radius, so its rays have to go outwards to meet
  // the reference. The outer radius runs from 0.65 at x = -1 to 1.05 at x = 1 and so crosses the
  // surface.
  const std::vector<BakeTriangle> inner = QvMakeLatLongCage(
      16, 8, [](float x, float y, float z) { return 0.97f * QvBumpySphereRadius(x, y, z); });
  const std::vector<BakeTriangle> outer =
      QvMakeLatLongCage(12, 6, [](float x, float, float) { return 0.85f + 0.2f * x; });
  std::vector<BakeTriangle> cage;
  // Takes one triangle of each in turn, outer first, until the shorter list ends and the rest of
  // the longer follows. The order matters: the lower index is tried first where two triangles
  // cover a texel, and the stored digests depend on it.
  for (size_t i = 0; i < std::max(inner.size(), outer.size()); ++i) {
    if (i < outer.size()) {
      BakeTriangle t = outer[i];
      for (BakeUv& uv : t.uv) {
        // The shift makes the two layouts overlap without matching. Outer coordinates above 0.87
        // in u or 0.93 in v end up beyond 1.
        uv.u += 0.13f;
        uv.v += 0.07f;
      }
      cage.push_back(t);
    }
    if (i < inner.size()) cage.push_back(inner[i]);
  }
  return cage;
}

// Turns on every kind of map that Buffers allocates, so that a comparison covers each buffer the
// workers fill. The short search distance of 0.12 makes part of the rays miss.
BakeMapOptions AllMaps(int size) {
  BakeMapOptions o = Options(size, {kBakeNormalMap, kBakeDisplacementMap, kBakeOcclusionMap,
                                    kBakeSoftOcclusionMap, kBakeColourMap, kBakeCavityMap});
  o.searchDistance = 0.12f;
  o.tangentSpace = 1;
  o.softOcclusionSamples = 16;
  o.softOcclusionSpread = 160;
  o.softOcclusionLambertian = 1;
  o.softOcclusionDistance = 0.5f;
  o.colourSource = kBakeColourGroups;
  o.exaggerateDetails = 20;
  o.sampling = kBakeSamplingMedium;
  return o;
}

// Bytes are compared, so 0.0f and -0.0f count as different and a NaN equals its own copy. The size
// is tested first because memcmp reads as many bytes from b as a holds.
template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Covers the same eight buffers as MapsDigest. A buffer added to BakeMaps needs a line in both, or
// a difference in it goes unnoticed.
void ExpectSameMaps(const BakeMaps& a, const BakeMaps& b) {
  EXPECT_TRUE(SameBytes(a.mask, b.mask));
  EXPECT_TRUE(SameBytes(a.normal, b.normal));
  EXPECT_TRUE(SameBytes(a.cavityInput, b.cavityInput));
  EXPECT_TRUE(SameBytes(a.displacement, b.displacement));
  EXPECT_TRUE(SameBytes(a.occlusionSamples, b.occlusionSamples));
  EXPECT_TRUE(SameBytes(a.occlusionNormals, b.occlusionNormals));
  EXPECT_TRUE(SameBytes(a.softOcclusion, b.softOcclusion));
  EXPECT_TRUE(SameBytes(a.colour, b.colour));
}

// A run on one worker without a pool is the yardstick. Runs on a pool of four and on the shared
// pool must repeat it byte for byte, ray count included.
TEST(BakeWorkers, OneWorkerAndAllWorkersGiveTheSameBytes) {
  const std::vector<BakeTriangle> cage = OverlappingCage();
  const Reference reference(QvMakeBumpySphere(3));
  QvObjModel::VertexNormals(reference.model);
  const BakeMapOptions o = AllMaps(96);

  BakeMaps one = Buffers(o);
  Baker bake(cage, reference);
  const BakeWorkerResult first = bake.Run(o, one);
  // Between half and all of the map must be covered, so that the comparison takes in baked and
  // empty texels alike.
  EXPECT_GT(Covered(one), one.TexelCount() / 2);
  EXPECT_LT(Covered(one), one.TexelCount());

  QvThreadPool four(4);
  for (QvThreadPool* pool : {&four, &QvThreadPool::Shared()}) {
    BakeMaps many = Buffers(o);
    bake.threads = pool->ThreadCount();
    bake.pool = pool;
    const BakeWorkerResult again = bake.Run(o, many);
    ExpectSameMaps(one, many);
    // Each texel is cast for a triangle only when the lower ones covering
    // it missed, so the rays are those of one worker too.
    EXPECT_EQ(first.raysFired, again.raysFired);
  }
  // One worker again after the parallel runs: a difference here would mean that an earlier run had
  // left something changed in the cage or the reference.
  BakeMaps twice = Buffers(o);
  bake.threads = 1;
  bake.Run(o, twice);
  ExpectSameMaps(one, twice);
}

// FNV-1a over the bytes of every buffer the workers write, and the rays.
uint64_t MapsDigest(const BakeMaps& maps, uint64_t rays) {
  uint64_t h = 1469598103934665603ull;
  auto bytes = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<const unsigned char*>(p)[i];
      h *= 1099511628211ull;
    }
  };
  bytes(maps.mask.data(), maps.mask.size());
  for (const std::vector<float>* buffer :
       {&maps.normal, &maps.cavityInput, &maps.displacement, &maps.occlusionSamples,
        &maps.occlusionNormals, &maps.softOcclusion, &maps.colour})
    bytes(buffer->data(), buffer->size() * sizeof(float));
  bytes(&rays, sizeof rays);
  return h;
}

// Digests of bakes made before the workers were reorganised for speed: a
// change that is meant to keep every result must keep these.
struct DigestCase {
  int sampling;
  int rule;
  int tangentSpace;
  int exaggeration;
  uint64_t digest;
};

class StoredDigests : public testing::TestWithParam<DigestCase> {};

// Complements the comparison of worker counts: that one finds runs that disagree with each other,
// this one finds a change that alters them all in the same way.
TEST_P(StoredDigests, TheWorkersBakeTheSameBytesAsBefore) {
  const DigestCase c = GetParam();
  const std::vector<BakeTriangle> cage = OverlappingCage();
  // Group colours depend on the groups made before in the run: the triangles
  // get colours of their own, the same in any run.
  QvObjModel* model = QvMakeBumpySphere(3);
  // Derives the colour from the triangle's index, with a different step per channel and wrapped to
  // a byte. Triangle 100 gets 300, 400 and 500 modulo 256, which is 44, 144 and 244.
  for (size_t t = 0; t < model->triangles.size(); ++t)
    for (int k = 0; k < 3; ++k)
      model->triangles[t].colour[k] = static_cast<unsigned char>((t * (k + 3)) & 255);
  const Reference reference(model);
  QvObjModel::VertexNormals(reference.model);
  BakeMapOptions o = AllMaps(96);
  o.sampling = c.sampling;
  o.tangentSpace = c.tangentSpace;
  o.exaggerateDetails = c.exaggeration;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, c.rule);
  // Three workers, although a digest names no worker count: the maps must not depend on it, so any
  // number would have to give the same digest.
  bake.threads = 3;
  QvThreadPool pool(3);
  bake.pool = &pool;
  const BakeWorkerResult r = bake.Run(o, maps);
  // On failure the digest found is printed in hexadecimal, the form used in the table, together
  // with the ray count, which helps to tell changed casting from changed values.
  EXPECT_EQ(MapsDigest(maps, r.raysFired), c.digest)
      << std::hex << MapsDigest(maps, r.raysFired) << " rays " << std::dec << r.raysFired;
}

// Together the four cases take in each sampling level, the three ray rules, both normal spaces,
// and exaggeration that is zero, positive and negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDigests,
    testing::Values(DigestCase{kBakeSamplingLow, kBoth, 1, 0, 0x8aef4c002addfd68ull},
                    DigestCase{kBakeSamplingMedium, kBoth, 1, 20, 0x304a4cdc3c5967d8ull},
                    DigestCase{kBakeSamplingHigh, kInside, 0, 0, 0x781309f24001a122ull},
                    DigestCase{kBakeSamplingLow, RULE_OUTSIDE_CAGE, 1, -30, 0x1e28507d3ceeea93ull}),
    [](const testing::TestParamInfo<DigestCase>& info) {
      const DigestCase& c = info.param;
      return QvTestName(QvSamplingWord(c.sampling), "rule", c.rule,
                        c.tangentSpace ? "tangent" : "object", "exaggeration", c.exaggeration);
    });

// ---- which triangle a texel takes its values from ----------------------------------------------

// Two copies of a plane cage over the same texture space at two heights;
// the reference plane lies 0.1 below the lower one.
struct StackedCase {
  float firstHeight, secondHeight;  // of the copy numbered first and second
  float expected;                   // displacement everywhere
  int castsPerTexel;                // primary rays per texel
};

// The expected displacement is the reference height less that of the copy that wins. With copies
// at 0.05 and 0.0 the first wins, giving -0.1 - 0.05 = -0.15. With the first at 0.5 the reference
// is 0.6 away, beyond the search distance of 0.3, so the second gives -0.1.
class StackedCages : public testing::TestWithParam<StackedCase> {};

// "Lowest" means the lowest index in the cage, not the lowest height: the second case expects the
// upper copy because it comes first.
TEST_P(StackedCages, TheLowestTriangleThatHitsWins) {
  const StackedCase c = GetParam();
  std::vector<BakeTriangle> cage = QvMakePlaneCage(1, 0.5f, c.firstHeight);
  for (const BakeTriangle& t : QvMakePlaneCage(1, 0.5f, c.secondHeight)) cage.push_back(t);
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.1f));
  BakeMapOptions o = Options(16, {kBakeDisplacementMap});
  o.searchDistance = 0.3f;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference, kInside);
  QvThreadPool pool(3);
  for (int threads : {1, 3}) {
    bake.threads = threads;
    bake.pool = &pool;
    // Fresh buffers for each thread count, so that values left by the run on one thread cannot
    // stand in for those of three.
    maps = Buffers(o);
    const BakeWorkerResult r = bake.Run(o, maps);
    EXPECT_EQ(Covered(maps), maps.TexelCount());
    for (size_t t = 0; t < maps.TexelCount(); ++t)
      ASSERT_NEAR(maps.displacement[t], c.expected, 1e-5f) << t;
    // Where the first copy hits, each of the 256 texels costs exactly one ray, even on the
    // diagonal that two triangles share. Where it misses, a diagonal texel may be tried by both of
    // its triangles before the second copy, so two rays per texel is a lower bound.
    if (c.castsPerTexel == 1) {
      EXPECT_EQ(r.raysFired, maps.TexelCount());
    } else {
      EXPECT_GE(r.raysFired, 2 * maps.TexelCount());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StackedCages,
                         testing::Values(StackedCase{0.0f, 0.05f, -0.1f, 1},
                                         StackedCase{0.05f, 0.0f, -0.15f, 1},
                                         // The first copy is out of reach: the second fills in.
                                         StackedCase{0.5f, 0.0f, -0.1f, 2}),
                         [](const testing::TestParamInfo<StackedCase>& info) {
                           const StackedCase& c = info.param;
                           return QvTestName("first", c.firstHeight, "second", c.secondHeight,
                                             "casts", c.castsPerTexel);
                         });

// The walk over a triangle offers candidate texels, and the barycentric test then decides. The
// same raster functions are used here to sort the candidates, and the mask must agree with them at
// every one.
TEST(BakeWorkers, ATexelOutsideItsTriangleButInItsWalkStaysEmptyWithLowSampling) {
  // A thin triangle: its rows' spans reach texels whose centres lie outside it.
  std::vector<BakeTriangle> cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  cage.resize(1);
  cage[0].uv[0] = {0.11f, 0.13f};
  cage[0].uv[1] = {0.87f, 0.31f};
  cage[0].uv[2] = {0.52f, 0.36f};
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  BakeMapOptions o = Options(32, {kBakeDisplacementMap});
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference);
  bake.Run(o, maps);

  float x[3], y[3];
  RasterPixelCorners(cage[0], 32, 32, x, y);
  // Twice the signed area, worked out once for the triangle and passed to each barycentric
  // computation below.
  const float area = RasterDoubledArea(x, y);
  int outside = 0, inside = 0;
  RasterVisitTexels(cage[0], 32, 32, [&](int px, int py) {
    float b[3];
    RasterBarycentric(x, y, area, static_cast<float>(px), static_cast<float>(py), b);
    const size_t t = static_cast<size_t>(py) * 32 + px;
    // The whole-number position px, py counts as the texel's centre. With one sample per texel,
    // that point alone decides whether a ray is cast.
    if (RasterInside(b)) {
      ++inside;
      EXPECT_EQ(maps.mask[t], kBakeCovered);
    } else {
      // An empty texel is recognised in two ways that must agree: a mask of 0 and the displacement
      // left at its empty value.
      ++outside;
      EXPECT_EQ(maps.mask[t], 0);
      EXPECT_EQ(maps.displacement[t], kBakeEmptyDisplacement);
    }
  });
  // Both kinds must occur. If the walk visited no texel outside the triangle, the case in question
  // would never have been tried.
  EXPECT_GT(outside, 0);
  EXPECT_GT(inside, 0);
}

struct HoleCase {
  int width, height;
};

class SharedEdges : public testing::TestWithParam<HoleCase> {};

// Rounding can put a texel on a shared diagonal just outside both neighbours, which would leave a
// hole. Each texel well inside the layout is therefore required to be covered, and each one well
// outside to be empty.
TEST_P(SharedEdges, EveryTexelInsideTheCageIsCovered) {
  // A cage over part of texture space: the texels along the diagonals its
  // triangles share must go to one of the two, whatever the map's shape.
  const HoleCase c = GetParam();
  std::vector<BakeTriangle> cage = QvMakePlaneCage(3, 0.5f, 0.0f);
  for (BakeTriangle& t : cage)
    for (BakeUv& uv : t.uv) {
      // Squeezes the layout into u from 0.1 to 0.9 and v from 0.25 to 0.75, so that the map has
      // empty texels on every side.
      uv.u = 0.1f + 0.8f * uv.u;
      uv.v = 0.25f + 0.5f * uv.v;
    }
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  BakeMapOptions o = Options(c.width, {kBakeDisplacementMap});
  o.height = c.height;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference);
  bake.Run(o, maps);
  for (int y = 0; y < c.height; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(c.height - 1);
    for (int x = 0; x < c.width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(c.width - 1);
      // A margin of 0.0001 on each side leaves texels on the border itself unchecked, since
      // rounding may send them either way. In the 33 x 17 map row 4 has v = 4 / 16 = 0.25 and is
      // skipped, while row 5 at 0.3125 is checked.
      const bool inside = u > 0.1001f && u < 0.8999f && v > 0.2501f && v < 0.7499f;
      const bool outside = u < 0.0999f || u > 0.9001f || v < 0.2499f || v > 0.7501f;
      const size_t t = static_cast<size_t>(y) * c.width + x;
      if (inside) {
        ASSERT_EQ(maps.mask[t], kBakeCovered) << x << " " << y;
      }
      if (outside) {
        ASSERT_EQ(maps.mask[t], 0) << x << " " << y;
      }
    }
  }
}

// Wide, odd-sized, square and tall maps: width and height scale the diagonals differently, so
// their texels meet the shared edges under different rounding.
INSTANTIATE_TEST_SUITE_P(Cases, SharedEdges,
                         testing::Values(HoleCase{256, 128}, HoleCase{33, 17}, HoleCase{64, 64},
                                         HoleCase{128, 512}),
                         [](const testing::TestParamInfo<HoleCase>& info) {
                           const HoleCase& c = info.param;
                           return QvTestName(c.width, "x", c.height);
                         });

// Converting such a coordinate to an integer texel position is undefined in C++, so it has to be
// dealt with before any texel range is formed. The finite triangles lie wholly beside or below the
// map; the other two have an infinite or NaN corner.
TEST(BakeWorkers, TexturePositionsFarOffOrNotNumbersCoverNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BakeUv corners[][3] = {{{1e20f, 0.0f}, {2e20f, 1.0f}, {1e20f, 1.0f}},
                               {{-1e20f, -1e20f}, {1e20f, -1e20f}, {0.0f, -1e19f}},
                               {{0.0f, 0.0f}, {inf, 0.5f}, {0.5f, 1.0f}},
                               {{nan, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}};
  std::vector<BakeTriangle> cage;
  for (const auto& uv : corners) {
    BakeTriangle t = QvMakePlaneCage(1, 0.5f, 0.0f)[0];
    for (int k = 0; k < 3; ++k) t.uv[k] = uv[k];
    cage.push_back(t);
  }
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  BakeMapOptions o = Options(16, {kBakeDisplacementMap});
  // High sampling tests nine points per texel instead of one, which gives a bad triangle more
  // chances to claim a texel.
  o.sampling = kBakeSamplingHigh;
  BakeMaps maps = Buffers(o);
  Baker bake(cage, reference);
  const BakeWorkerResult r = bake.Run(o, maps);
  EXPECT_EQ(Covered(maps), 0u);
  // Not a single ray may be cast: an empty mask alone could also mean that rays went out and
  // missed.
  EXPECT_EQ(r.raysFired, 0u);
}

// ---- exaggeration and colours ------------------------------------------------------------------

struct ExaggerationCase {
  float slopeDegrees;
  int amount;  // "exaggeratedetails"
  float expectedDegrees;
};

// An amount of 0 keeps the slope's own 10 degrees. An amount of 30 turns 10 into 51.9 and 30 into
// 96.2 degrees, the latter past the horizontal, so that normal points slightly below the cage
// plane.
class Exaggeration : public testing::TestWithParam<ExaggerationCase> {};

TEST_P(Exaggeration, PushesTheHitNormalAwayFromTheRay) {
  const ExaggerationCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  // The plane is given as rise per unit, so the angle is turned into radians and then into its
  // tangent: 10 degrees make about 0.176.
  const float slope = std::tan(c.slopeDegrees / kDegrees);
  const Reference reference(QvMakePlaneReference(2, 0.8f, 0.0f, slope));
  BakeMapOptions o = Options(8, {kBakeNormalMap});
  o.exaggerateDetails = c.amount;
  o.searchDistance = 2.0f;
  BakeMaps maps = Buffers(o);
  // Keeps the default rule of both sides, which is needed here: the sloped plane cuts through the
  // cage at height 0, so the reference lies above one half of it and below the other. The angle
  // must come out the same on both.
  Baker bake(cage, reference);
  bake.Run(o, maps);
  const float up[3] = {0.0f, 0.0f, 1.0f};
  for (size_t t = 0; t < maps.TexelCount(); ++t)
    ASSERT_NEAR(AngleDegrees(&maps.normal[3 * t], up), c.expectedDegrees, 0.1f) << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, Exaggeration,
                         testing::Values(ExaggerationCase{10.0f, 0, 10.0f},
                                         ExaggerationCase{10.0f, 30, 51.9f},
                                         ExaggerationCase{30.0f, 30, 96.2f}),
                         [](const testing::TestParamInfo<ExaggerationCase>& info) {
                           const ExaggerationCase& c = info.param;
                           return QvTestName("slope", c.slopeDegrees, "amount", c.amount);
                         });

struct WrapCase {
  float uv;       // the reference's texture coordinate everywhere
  float sampled;  // where the texture is read
};

class TextureWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(TextureWrap, ReferenceTextureCoordinatesWrapIntoTheImage) {
  const WrapCase c = GetParam();
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f, 0.0f, 0.0f, 0.0f, c.uv));
  // The first channel grows with the column and the second with the row, in steps of 30 up to 210,
  // so a wrong position in either direction changes the colour. The third is constant and must
  // come back as 7.
  std::vector<unsigned char> image(8 * 8 * 3);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      image[3 * (j * 8 + i)] = static_cast<unsigned char>(30 * i);
      image[3 * (j * 8 + i) + 1] = static_cast<unsigned char>(30 * j);
      image[3 * (j * 8 + i) + 2] = 7;
    }
  BakeMapOptions o = Options(8, {kBakeColourMap});
  o.colourSource = kBakeColourTexture;
  BakeMaps maps = Buffers(o, 3);
  Baker bake(cage, reference);
  bake.texture = BakeTextureView{image.data(), 8, 8, 3};
  bake.Run(o, maps);
  float expected[3];
  // The expected colour is read with the bilinear sampler at the wrapped position, so the check is
  // about the wrapping and takes the sampler's filtering as given.
  SampleTextureBilinear(c.sampled, c.sampled, image.data(), 8, 8, 3, expected);
  EXPECT_EQ(Covered(maps), maps.TexelCount());
  for (size_t t = 0; t < maps.TexelCount(); ++t)
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(maps.colour[3 * t + k], expected[k], 0.01f) << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureWrap,
                         testing::Values(WrapCase{1.25f, 0.25f}, WrapCase{-0.25f, 0.75f},
                                         WrapCase{0.5f, 0.5f}),
                         [](const testing::TestParamInfo<WrapCase>& info) {
                           const WrapCase& c = info.param;
                           return QvTestName("uv", c.uv);
                         });

// ---- log lines and progress --------------------------------------------------------------------

struct SamplingCase {
  int level;
  const char* lines;
};

class SamplingLines : public testing::TestWithParam<SamplingCase> {};

// The maps have neither size nor buffers here: choosing the sampling needs the options alone. The
// number of sample offsets stored must match the count announced in the log.
TEST_P(SamplingLines, SamplesPerPixel) {
  BakeMapOptions o;
  o.sampling = GetParam().level;
  BakeMaps maps;
  BakeRecordingReport report;
  BakeSetSampling(&report, o, maps);
  EXPECT_EQ(report.log, GetParam().lines);
  EXPECT_EQ(static_cast<int>(maps.offsets.size()), maps.sampleCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamplingLines,
    testing::Values(SamplingCase{kBakeSamplingLow, "Sampling: LOW\nUsing 1 samples per pixel\n"},
                    SamplingCase{kBakeSamplingMedium,
                                 "Sampling: MEDIUM\nUsing 4 samples per pixel\n"},
                    SamplingCase{kBakeSamplingHigh, "Sampling: HIGH\nUsing 9 samples per pixel\n"}),
    [](const testing::TestParamInfo<SamplingCase>& info) {
      const SamplingCase& c = info.param;
      return QvTestName(QvSamplingWord(c.level));
    });

// Half of the 150 degrees is 75, and it is stored once the soft occlusion map is asked for. The
// same maps object is used twice, so the second call also has to replace the 0 left by the first.
TEST(BakeWorkers, HalfTheSpreadIsKeptOnlyForTheRayCastOcclusion) {
  BakeMapOptions o;
  o.softOcclusionSpread = 150;
  BakeMaps maps;
  BakeSetSampling(nullptr, o, maps);
  EXPECT_EQ(maps.halfSpread, 0.0f);
  o.generate[kBakeSoftOcclusionMap] = 1;
  BakeSetSampling(nullptr, o, maps);
  EXPECT_EQ(maps.halfSpread, 75.0f);
}

// With the switch at 0 the answer is one thread whatever the pool holds. With it on, the pool's
// three threads decide, not the eight processors named in the log.
TEST(BakeWorkers, ThreadLines) {
  QvThreadPool pool(3);
  BakeRecordingReport off, on;
  EXPECT_EQ(BakeChooseThreads(&off, 0, 4, pool), 1);
  EXPECT_EQ(off.log, "Found 4 CPU's.\nNot using multithreading.\nUsing 1 threads.\n");
  EXPECT_EQ(BakeChooseThreads(&on, 1, 8, pool), 3);
  EXPECT_EQ(on.log, "Found 8 CPU's.\nUsing multithreading.\nUsing 3 threads.\n");
}

// Progress must rise strictly, stay within 100 and carry the generating text, with one thread as
// with two. The channel and the report are new for each run, so the percentages start afresh.
TEST(BakeWorkers, ProgressComesThroughTheChannelInStepsOfAtLeastFivePercent) {
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(8, 0.5f, 0.0f);
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  BakeMapOptions o = Options(32, {kBakeNormalMap});
  QvThreadPool pool(2);
  for (int threads : {1, 2}) {
    BakeMaps maps = Buffers(o);
    BakeRecordingReport report;
    QvProgressChannel channel;
    Baker bake(cage, reference);
    bake.threads = threads;
    bake.pool = &pool;
    bake.report = &report;
    bake.channel = &channel;
    bake.Run(o, maps);
    ASSERT_FALSE(report.progress.empty());
    // Starts below 0 so that a first report of 0 percent would still count as a rise.
    int last = -1;
    for (const auto& p : report.progress) {
      EXPECT_EQ(p.second, kBakeGeneratingText);
      EXPECT_GT(p.first, last);
      EXPECT_LE(p.first, 100);
      last = p.first;
    }
    // Steps of at least 5 percent allow no more than 100 / 5 = 20 reports. A remainder smaller
    // than a step may go unreported, so the last one need not be 100 but must reach 95.
    EXPECT_LE(report.progress.size(), 20u);
    EXPECT_GE(last, 95);
  }
}

// A stop asked for while the workers run (the program is ending): no band
// starts after it and the bands under way cast no further texel; the run
// reports itself stopped, not done.
TEST(BakeWorkers, AStopEndsTheRunAtTheNextBand) {
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(8, 0.5f, 0.0f);
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  const BakeMapOptions o = Options(32, {kBakeNormalMap});
  QvThreadPool pool(2);
  // Makes a new input for each run, so that a stop condition or pool set for one case does not
  // carry over to the next. It points at the cage, reference and options of this test.
  auto input = [&] {
    BakeWorkerInput in;
    in.cage = &cage;
    in.model = reference.model;
    in.reference = reference.target.get();
    in.options = &o;
    in.rule = kBoth;
    return in;
  };
  // The whole run, for comparison: one band per row on one thread.
  BakeMaps whole = Buffers(o);
  const BakeWorkerResult all = Baker(cage, reference).Run(o, whole);
  ASSERT_GT(Covered(whole), 32u * 32u / 2);

  struct Case {
    const char* what;
    int threads;
    // Given the calls so far and the progress shown, whether to stop.
    bool (*stop)(int calls, const BakeRecordingReport& report);
    // Upper bounds, not exact counts: two finished rows of 32 texels make 64, and ten looks allow
    // ten texels at most, within row 0.
    size_t mostCovered;  // texels
    int lastRow;         // the last row with a covered texel (-1: none)
  } const cases[] = {
      {"asked before the start", 2, [](int, const BakeRecordingReport&) { return true; }, 0, -1},
      // One thread shows the first progress after two bands of one row:
      // the third does not start.
      {"asked once progress shows", 1,
       [](int, const BakeRecordingReport& r) { return !r.progress.empty(); }, 64, 1},
      // Asked at the tenth look: the band under way stops within a texel.
      {"asked inside a band", 1, [](int calls, const BakeRecordingReport&) { return calls >= 10; },
       10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BakeMaps maps = Buffers(o);
    BakeRecordingReport report;
    QvProgressChannel channel;
    // The question may be asked from several pool threads at once, so the count is atomic. It is
    // raised before the condition sees it, which makes the first look number 1.
    std::atomic<int> calls{0};
    BakeWorkerInput in = input();
    in.threads = c.threads;
    in.pool = &pool;
    in.report = &report;
    in.channel = &channel;
    in.stopRequested = [&] { return c.stop(++calls, report); };
    const BakeWorkerResult r = BakeRunWorkers(in, maps);
    EXPECT_FALSE(r.ok);
    // A stopped run is marked apart from a failed one: ok is false in both, and stopped tells them
    // apart.
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.raysFired, all.raysFired);
    EXPECT_LE(Covered(maps), c.mostCovered);
    // Rows are visited from the top index 0 upwards, so the value left at the end is the highest
    // row with a covered texel, or -1 when the mask is empty.
    int lastRow = -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (maps.mask[static_cast<size_t>(y) * 32 + x] == kBakeCovered) lastRow = y;
    EXPECT_LE(lastRow, c.lastRow);
  }
  // Never asked to stop: the whole map, as without the question.
  BakeMaps maps = Buffers(o);
  // Having a stop function that answers no must cost nothing in the result: the same rays, mask
  // and normals as the run that had none.
  BakeWorkerInput in = input();
  in.stopRequested = [] { return false; };
  const BakeWorkerResult r = BakeRunWorkers(in, maps);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.raysFired, all.raysFired);
  EXPECT_EQ(maps.mask, whole.mask);
  EXPECT_EQ(maps.normal, whole.normal);
}

// Three preconditions of BakeRunWorkers, each answered with ok = false instead of a bake: a mask,
// a sampling choice and a reference to cast against. They are checked through the return value, so
// a caller has to look at ok before using the maps.
TEST(BakeWorkers, RefusesARunWithoutMaskOrSampling) {
  const std::vector<BakeTriangle> cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  const Reference reference(QvMakePlaneReference(2, 0.8f, -0.05f));
  const BakeMapOptions o = Options(8, {kBakeNormalMap});
  BakeWorkerInput in;
  in.cage = &cage;
  in.model = reference.model;
  in.reference = reference.target.get();
  in.options = &o;
  BakeMaps noMask;
  noMask.width = noMask.height = 8;
  BakeSetSampling(nullptr, o, noMask);
  EXPECT_FALSE(BakeRunWorkers(in, noMask).ok);
  BakeMaps noSampling;
  noSampling.width = noSampling.height = 8;
  noSampling.AllocateMask();
  EXPECT_FALSE(BakeRunWorkers(in, noSampling).ok);
  in.reference = nullptr;
  // Mask, buffers and sampling are complete this time, which leaves the null reference as the
  // reason to refuse.
  BakeMaps maps = Buffers(o);
  EXPECT_FALSE(BakeRunWorkers(in, maps).ok);
}

}  // namespace
