// A whole bake without a display: options, cage and reference in, map files
// out, read back and compared with values that follow from the geometry;
// the log of a run, the maps a headless bake leaves out and the failures
// that stop one map but not the others.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeGenerate.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeRaster.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvTestNames.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvTgaCodec.h"
#include "geometry/QvThreadPool.h"

namespace {

// Bakes small maps into a temporary folder and compares the files, log and message boxes with
// values worked out from simple geometry. Each test sets up a GenerateFixture with options, a cage
// and a reference model, calls Run, then reads the written maps back as TGA or TIFF. The bake
// input borrows the cage, octree and thread pool by pointer, so the fixture has to outlive the
// run. The smart pointer deleters release loaded images and source models through their own
// functions, not plain delete.
struct ImageDeleter {
  void operator()(QvTgaImage* image) const { QvTgaDestroy(image); }
};
using ImagePtr = std::unique_ptr<QvTgaImage, ImageDeleter>;

struct ModelDeleter {
  void operator()(QvObjModel* m) const { QvObjModel::Delete(m); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

// The red, green and blue bytes of map texel (x, y) of a 24-bit file.
const unsigned char* Texel(const QvTgaImage& image, int x, int y) {
  // Rows are packed without padding, three bytes to a pixel. In a 16 wide image texel (5, 5)
  // starts at byte 3 * (5 * 16 + 5) = 255. The cast makes the index size_t before it is
  // multiplied.
  return image.pixels + 3 * (static_cast<size_t>(y) * image.width + x);
}

// A bake of one map kind into a temporary folder.
struct GenerateFixture {
  QvTempDir dir;
  BakeRecordingReport report;
  BakeGenerateInput in;
  std::vector<BakeTriangle> cage;
  std::unique_ptr<QvBakeReference> reference;
  QvThreadPool pool{3};
  std::vector<std::string> boxes;  // message boxes shown

  // The input keeps the address of the pool and the message lambda captures this, so a fixture has
  // to stay where it was built. Copying or moving one would leave both pointing at the old object.
  GenerateFixture(int size, std::initializer_list<BakeMapKind> maps) {
    in.options.width = in.options.height = size;
    for (BakeMapKind m : maps) in.options.generate[m] = 1;
    // Every map kind gets a path, selected or not, under its default file name. A test that needs
    // another name or extension overrides the entry before Run.
    for (int m = 0; m < kBakeMapKindCount; ++m)
      in.options.outputPath[m] = dir.Path(BakeMapControlsOf(m).defaultFile);
    in.options.searchDistance = 0.5f;
    in.options.multithreading = 1;
    in.rule = RULE_INSIDE_CAGE;
    in.pool = &pool;
    // A fixed count keeps the "Found 4 CPU's." line of the log the same on every machine.
    in.processorCount = 4;
    in.messageBox = [this](const char* text, const char* caption) {
      boxes.push_back(std::string(caption) + ": " + text);
    };
  }
  // The input gets a bare pointer to an octree that the reference member keeps alive. Call this
  // before Run; a second call replaces the first reference.
  void Reference(QvObjModel* model) {
    reference.reset(new QvBakeReference(model));
    in.reference = reference->octree.get();
  }
  BakeGenerateResult Run() {
    // Only the address is handed over, so a test may fill or alter the cage at any time before
    // Run.
    in.cage = &cage;
    return BakeGenerateMaps(in, report);
  }
  std::string Path(BakeMapKind map) const { return in.options.outputPath[map]; }
  // Callers check both the pointer and the status before they touch the pixels.
  ImagePtr Load(BakeMapKind map) const { return ImagePtr(QvTgaLoad(Path(map).c_str())); }
};

// ---- normal maps ---------------------------------------------------------------------------

struct SlopeCase {
  float slope;  // along u
  // A plane rising by a along u has a normal along (-a, 0, 1), and its first component is mapped
  // from -1..1 to 0..255. For a = 0.5 that is 255 * (1 - 0.4472) / 2 = 70.5, cut to 70.
  int red;      // trunc(255 (1 - a / sqrt(1 + a^2)) / 2)
};

class NormalMapFile : public testing::TestWithParam<SlopeCase> {};

TEST_P(NormalMapFile, PlaneOverPlaneInTangentSpace) {
  const SlopeCase c = GetParam();
  GenerateFixture f(32, {kBakeNormalMap});
  f.in.options.tangentSpace = 1;
  // At slope 1 the reference stands 0.5 above the cage at its edge, so a cage distance of 0.6
  // still clears it. The search distance of 2 then reaches the lowest part on the other side.
  f.in.options.cageDistance = 0.6f;
  f.in.options.searchDistance = 2.0f;
  f.cage = QvMakePlaneCage(2, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(4, 0.8f, 0.0f, c.slope));
  ASSERT_TRUE(f.Run().ran);
  const ImagePtr image = f.Load(kBakeNormalMap);
  ASSERT_TRUE(image && image->status == kQvTgaOk);
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->depth, 24);
  // The cage fills the whole map, so every texel is checked without an exception for gaps.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const unsigned char* p = Texel(*image, x, y);
      ASSERT_NEAR(p[0], c.red, 1) << x << " " << y;
      ASSERT_NEAR(p[1], 127, 1) << x << " " << y;
      // Only a lower bound. 255 / 2 is an integer division giving 127, so at slope 1 blue has to
      // be at least 127 + 89.8 - 1 = 215.8.
      ASSERT_GE(p[2], 127 + 255 / 2 / std::sqrt(1.0f + c.slope * c.slope) - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalMapFile,
                         testing::Values(SlopeCase{0.0f, 127}, SlopeCase{0.5f, 70},
                                         SlopeCase{1.0f, 37}, SlopeCase{-1.0f, 217}),
                         [](const testing::TestParamInfo<SlopeCase>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ from each other, so a slope such as -1.0 cannot be used as it
                           // stands.
                           const SlopeCase& c = info.param;
                           return QvTestName("slope", c.slope);
                         });

// Where the ray of texel (x, y) of the lowest cage triangle that holds it
// meets the sphere of that radius about the origin; false when none does.
bool SphereHit(const std::vector<BakeTriangle>& cage, int size, int x, int y, float radius,
               float* p) {
  // The first triangle that holds the texel decides, even when its ray misses the sphere. On a
  // shared edge this settles which of the two neighbours counts.
  for (const BakeTriangle& t : cage) {
    float px[3], py[3], b[3];
    RasterPixelCorners(t, size, size, px, py);
    const float area = RasterDoubledArea(px, py);
    // A triangle with next to no area on the map has no usable barycentric coordinates, so it is
    // passed over before they are computed.
    if (std::fabs(area) < 1e-12f) continue;
    // The sample point is the whole-number texel position, without a half-texel offset.
    RasterBarycentric(px, py, area, static_cast<float>(x), static_cast<float>(y), b);
    if (!RasterInside(b)) continue;
    const BakeVec3 o =
        InterpolateWeighted(t.position[0], t.position[1], t.position[2], b[0], b[1], b[2]);
    BakeVec3 d = InterpolateWeighted(t.normal[0], t.normal[1], t.normal[2], b[0], b[1], b[2]);
    // Blending unit normals gives a vector shorter than 1. The quadratic below leaves out the
    // factor |d|^2, so the direction has to be normalised first.
    NormalizeOrX(d);
    // |o + s d| = radius, the root nearest the cage.
    const double od = o.x * d.x + o.y * d.y + o.z * d.z;
    const double oo = o.x * o.x + o.y * o.y + o.z * o.z;
    // Squaring |o + s d| = radius gives s^2 + 2 od s + (oo - radius^2) = 0, solved here in its
    // halved form. With the cage point at 0.6 looking straight out and a radius of 0.5, disc is
    // 0.36 - 0.11 = 0.25.
    const double disc = od * od - (oo - radius * radius);
    if (disc < 0.0) return false;
    const double s1 = -od - std::sqrt(disc), s2 = -od + std::sqrt(disc);
    // In that example the roots are -1.1 and -0.1. The smaller magnitude, -0.1, is the near side
    // of the sphere; the other is the far side.
    const double s = std::fabs(s1) < std::fabs(s2) ? s1 : s2;
    p[0] = static_cast<float>(o.x + s * d.x);
    p[1] = static_cast<float>(o.y + s * d.y);
    p[2] = static_cast<float>(o.z + s * d.z);
    return true;
  }
  return false;
}

TEST(GenerateMaps, SphereOverSphereInObjectSpace) {
  const int size = 64;
  GenerateFixture f(size, {kBakeNormalMap});
  // The cage lies about 0.1 outside the sphere and the far side about 1.1 away, so a search of 0.3
  // reaches the near surface only.
  f.in.options.searchDistance = 0.3f;
  f.cage = QvMakeLatLongCage(24, 12, [](float, float, float) { return 0.6f; });
  f.Reference(QvMakeSphere(5, 0.5f));
  ASSERT_TRUE(f.Run().ran);
  const ImagePtr image = f.Load(kBakeNormalMap);
  ASSERT_TRUE(image && image->status == kQvTgaOk);
  int checked = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float p[3];
      if (!SphereHit(f.cage, size, x, y, 0.5f, p)) continue;
      // On a sphere about the origin the normal is the hit point divided by its length, so no
      // model data is needed for the expected colour.
      const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      const unsigned char* t = Texel(*image, x, y);
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(t[k], static_cast<int>((p[k] / l + 1.0f) / 2.0f * 255.0f), 2)
            << x << " " << y << " " << k;
      ++checked;
    }
  // More than 3276 of the 4096 texels must have been compared. Without this the test would pass
  // even if SphereHit found nothing.
  EXPECT_GT(checked, size * size * 8 / 10);
}

// ---- displacement ------------------------------------------------------------------------------

TEST(GenerateMaps, DisplacementTiffInModelUnitsWithTheCentreElsewhere) {
  const int width = 256, height = 128;
  GenerateFixture f(width, {kBakeDisplacementMap});
  f.in.options.height = height;
  f.in.options.displacementType = kBakeOutputTiff;
  f.in.options.outputPath[kBakeDisplacementMap] = f.dir.Path("dispmap.tif");
  const float h = 0.02f, slope = 0.1f, cageDistance = 0.1f, unitScale = 2.0f;
  // The reference reaches h + slope / 2 = 0.07 above the cage at its highest, which is inside a
  // cage distance of 0.1.
  f.in.options.cageDistance = cageDistance;
  f.in.unitScale = unitScale;
  // The cage covers v from 0.25 to 0.75 only; the reference rises along v.
  f.cage = QvMakePlaneCage(2, 0.5f, 0.0f);
  // Squeezes v from 0..1 into 0.25..0.75, which leaves empty bands at both ends of the map for the
  // uncovered check.
  for (BakeTriangle& t : f.cage)
    for (BakeUv& uv : t.uv) uv.v = 0.25f + 0.5f * uv.v;
  f.Reference(QvMakePlaneReference(4, 0.8f, h, 0.0f, slope));
  ASSERT_TRUE(f.Run().ran);

  TIFF* tiff = TIFFOpen(f.Path(kBakeDisplacementMap).c_str(), "rc");
  ASSERT_NE(tiff, nullptr);
  // 256 * 128 texels of three 4-byte floats are 393216 bytes, so the whole image sits in a single
  // strip.
  EXPECT_EQ(TIFFStripSize(tiff), 393216);
  std::vector<float> strip(width * height * 3);
  ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, strip.data(), 393216), 393216);
  TIFFClose(tiff);
  auto value = [&](int x, int mapRow, int channel) {
    // The strip holds the map's rows in reverse: map row 0 is strip row 127.
    return strip[3 * (static_cast<size_t>(height - 1 - mapRow) * width + x) + channel];
  };
  // Covered rows: the height of the reference under the texel's cage point
  // (y = v' - 0.5 with v' the cage's own 0..1), in model units.
  float lo = 1e9f, hi = -1e9f;
  std::vector<int> covered;
  for (int row = 0; row < height; ++row) {
    // Texel rows run from v = 0 at row 0 to v = 1 at the last row, hence height - 1. Rows 32 to 95
    // fall inside the covered band.
    const float v = static_cast<float>(row) / (height - 1);
    if (v < 0.25f || v > 0.75f) continue;
    covered.push_back(row);
    // Undoes the squeeze of v to find the height on the plane. At v = 0.25 this is (0.02 - 0.05) /
    // 2 = -0.015, at v = 0.75 it is 0.035, so the uncovered rows should hold about 0.01.
    const float expected = (h + slope * ((v - 0.25f) / 0.5f - 0.5f)) / unitScale;
    lo = std::min(lo, expected);
    hi = std::max(hi, expected);
    for (int x = 0; x < width; x += 17) {
      ASSERT_NEAR(value(x, row, 0), expected, 1e-5f) << x << " " << row;
      ASSERT_EQ(value(x, row, 1), value(x, row, 0));
      ASSERT_EQ(value(x, row, 2), value(x, row, 0));
    }
  }
  // With no covered row, lo and hi would keep their starting values and the loop above would have
  // compared nothing.
  ASSERT_FALSE(covered.empty());
  // Uncovered rows hold the middle of the covered range.
  for (int row : {0, 10, height - 1})
    for (int x = 0; x < width; x += 31) EXPECT_NEAR(value(x, row, 0), (lo + hi) / 2, 1e-4f);
  EXPECT_TRUE(f.report.Contains("Write displacement map file...\n"));
}

// The grey TGA stretches the covered heights from black to white; the log's
// "Displacement value" and "Displacement offset" read them back.
TEST(GenerateMaps, DisplacementTgaStretchesTheHeightsAndTheLogReadsThemBack) {
  const int size = 64;
  GenerateFixture f(size, {kBakeDisplacementMap});
  f.in.options.displacementType = kBakeOutputTga;
  const float h = 0.02f, slope = 0.1f, unitScale = 2.0f;
  f.in.options.cageDistance = 0.1f;
  f.in.unitScale = unitScale;
  f.cage = QvMakePlaneCage(2, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(4, 0.8f, h, 0.0f, slope));
  ASSERT_TRUE(f.Run().ran);
  const ImagePtr image = f.Load(kBakeDisplacementMap);
  ASSERT_TRUE(image && image->status == kQvTgaOk);
  ASSERT_EQ(image->depth, 24);

  // Heights along v from h - slope / 2 to h + slope / 2, in model units.
  const float lowest = (h - slope / 2) / unitScale, highest = (h + slope / 2) / unitScale;
  // Reads the number that follows the given text in the log. The -1 for a missing line is far from
  // both expected values, so a missing line fails the checks below.
  const auto number = [&f](const std::string& line) {
    const size_t at = f.report.log.find(line);
    return at == std::string::npos ? -1.0f : std::stof(f.report.log.substr(at + line.size()));
  };
  const float scale = number("Displacement value is "), offset = number("Displacement offset is ");
  EXPECT_NEAR(offset, lowest, 2e-3f);
  EXPECT_NEAR(scale, highest - lowest, 4e-3f);
  // Starting from the opposite ends lets the first texel replace both.
  int black = 255, white = 0;
  for (int row = 0; row < size; ++row) {
    const float v = static_cast<float>(row) / (size - 1);
    const float expected = (h + slope * (v - 0.5f)) / unitScale;
    for (int x = 0; x < size; x += 9) {
      const unsigned char* p = Texel(*image, x, row);
      ASSERT_EQ(p[1], p[0]);
      ASSERT_EQ(p[2], p[0]);
      // Grey is turned back into a height as grey / 255 * scale + offset, so grey 127 gives about
      // 0.0099. The tolerance is one grey step, 0.05 / 255 or about 0.0002, since a byte can hold
      // no finer height.
      EXPECT_NEAR(p[0] / 255.0f * scale + offset, expected, scale / 255 + 1e-5f) << x << " " << row;
      black = std::min(black, static_cast<int>(p[0]));
      white = std::max(white, static_cast<int>(p[0]));
    }
  }
  // The lowest and highest covered heights have to land exactly on the ends of the grey range,
  // otherwise part of its precision would be lost.
  EXPECT_EQ(black, 0);
  EXPECT_EQ(white, 255);
}

// ---- ray-cast occlusion ----------------------------------------------------------------------

TEST(GenerateMaps, SoftOcclusionUnderTheBoxCentre) {
  // An odd size puts texel 16 at 16 / 32 = 0.5, exactly on the middle of the cage and so under the
  // centre of the box.
  GenerateFixture f(33, {kBakeSoftOcclusionMap});
  f.in.options.cageDistance = 0.01f;
  f.in.options.searchDistance = 0.1f;
  f.in.options.softOcclusionSamples = 512;
  f.in.options.softOcclusionSpread = 180;
  f.cage = QvMakePlaneCage(2, 1.0f, 0.0f);
  // The two source models stay owned here until the test ends, after the bake; the merged model is
  // what goes to Reference.
  ModelPtr plane(QvMakePlaneReference(4, 1.5f, 0.0f));
  ModelPtr box(QvMakeBoxReference(0.3f, 0.3f, 0.4f));  // a / h = 1
  f.Reference(QvMergeModels(*plane, *box));
  ASSERT_TRUE(f.Run().ran);
  const ImagePtr image = f.Load(kBakeSoftOcclusionMap);
  ASSERT_TRUE(image && image->status == kQvTgaOk);
  const unsigned char* centre = Texel(*image, 16, 16);
  // The expected grey is 113, and the result from 512 samples may lie up to 8 to either side.
  EXPECT_NEAR(centre[0], static_cast<int>(255 * 0.4459f), 8);
  EXPECT_EQ(centre[0], centre[1]);
  EXPECT_EQ(centre[0], centre[2]);
}

// ---- the log of a run ------------------------------------------------------------------------

TEST(GenerateMaps, LogOfANormalMapOnOneThread) {
  GenerateFixture f(16, {kBakeNormalMap});
  f.in.options.multithreading = 0;
  f.in.options.cageDistance = 0.05f;
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, 0.02f));
  const BakeGenerateResult r = f.Run();
  // One ray for each of the 16 * 16 texels, since the default sampling takes one sample per pixel.
  EXPECT_EQ(r.raysFired, 256u);
  // The full text is compared, so an added, dropped or reordered log line fails here. Normals are
  // post-processed before the file is written, and the ray count comes last.
  EXPECT_EQ(f.report.log,
            "Search dist set to 0.500000.\n"
            "Maps resolution set to 16 by 16.\n"
            "Found 4 CPU's.\n"
            "Not using multithreading.\n"
            "Using 1 threads.\n"
            "Alloc normal map buffer...\n"
            "done\n"
            "Sampling: LOW\n"
            "Using 1 samples per pixel\n"
            "Generating maps...\n"
            "done\n"
            "Post processing normals...\n"
            "done\n"
            "Free normal map buffer...\n"
            "done\n"
            "Write normal map file...\n"
            "done\n"
            "Saved normal map as " +
                f.Path(kBakeNormalMap) +
                "\n"
                "Free normal map image...\n"
                "done\n"
                "Rays fired: 256\n");
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_TRUE(r.files[0].written);
  EXPECT_TRUE(f.boxes.empty());
  ASSERT_FALSE(f.report.progress.empty());
  // Progress opens at 0 with a caption and closes at 100 with an empty one.
  EXPECT_EQ(f.report.progress.front(), std::make_pair(0, std::string("Generating maps...")));
  EXPECT_EQ(f.report.progress.back(), std::make_pair(100, std::string()));
}

TEST(GenerateMaps, SamplesPerPixelFollowTheSampling) {
  // The sample counts are the squares of 1, 2 and 3. Each pass builds a new fixture so that one
  // log never holds the line of an earlier sampling.
  for (const auto& c : {std::make_pair(kBakeSamplingLow, 1), std::make_pair(kBakeSamplingMedium, 4),
                        std::make_pair(kBakeSamplingHigh, 9)}) {
    GenerateFixture f(8, {kBakeNormalMap});
    f.in.options.sampling = c.first;
    f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
    f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
    f.Run();
    EXPECT_TRUE(f.report.Contains("Using " + std::to_string(c.second) + " samples per pixel\n"));
  }
}

// ---- what a headless bake leaves out -----------------------------------------------------------

TEST(GenerateMaps, WithoutAGraphicsCardTheOcclusionMapIsSkippedAndTheOthersBake) {
  GenerateFixture f(16, {kBakeOcclusionMap, kBakeNormalMap});
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
  ASSERT_TRUE(f.Run().ran);
  const std::string line = "Graphics-card ambient occlusion is not available, map skipped.\n";
  // Equal first and last positions mean the line does not occur twice. They are also equal when it
  // is absent, so the next check is needed as well.
  EXPECT_EQ(f.report.log.find(line), f.report.log.rfind(line));
  EXPECT_TRUE(f.report.Contains(line));
  EXPECT_FALSE(f.report.Contains("Alloc ambient occlusion map buffer"));
  EXPECT_FALSE(std::ifstream(f.Path(kBakeOcclusionMap)).good());
  EXPECT_TRUE(std::ifstream(f.Path(kBakeNormalMap)).good());
}

TEST(GenerateMaps, GraphicsCardPassRunsWhereItIsLentAndTheMapFits) {
  struct Case {
    int maxTexture;
    size_t skylights;
    const char* line;  // logged
    bool written;
  };
  // The map is 16 wide: a limit of 64 holds it and a limit of 8 does not. The last case has room
  // but no directions, so the pass must still not run.
  const Case cases[] = {
      {64, 3, "Generated 3 hardware ambient occlusion shooting directions.\n", true},
      {8, 3, "Your hardware doesn't support that texture size, ambient occlusion aborted.\n",
       false},
      {64, 0, "No skylight directions, ambient occlusion skipped.\n", false}};
  for (const Case& c : cases) {
    GenerateFixture f(16, {kBakeOcclusionMap, kBakeNormalMap});
    f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
    f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
    // Only the number of directions matters, because the pass that would use them is replaced
    // below.
    const std::vector<BakeVec3> skylights(c.skylights);
    f.in.skylightDirections = &skylights;
    int traced = 0;
    f.in.maxTextureSize = [&] { return c.maxTexture; };
    // Stands in for the graphics-card pass: it counts its calls and fills every texel with 0.5,
    // which the file should show as 127 (127.5 cut to a byte).
    f.in.traceOcclusion = [&](BakeMaps& maps, int shadowMapSize) {
      ++traced;
      EXPECT_EQ(shadowMapSize, f.in.options.shadowMapSize);
      for (size_t t = 0; t < maps.TexelCount(); ++t) maps.occlusionNormals[t] = 0.5f;
      return 1;
    };
    ASSERT_TRUE(f.Run().ran);
    EXPECT_TRUE(f.report.Contains("Maximum texture size is " + std::to_string(c.maxTexture)));
    EXPECT_TRUE(f.report.Contains(c.line)) << c.line;
    // The pass runs exactly once when the map fits and not at all when it was refused beforehand.
    EXPECT_EQ(traced, c.written ? 1 : 0);
    EXPECT_EQ(std::ifstream(f.Path(kBakeOcclusionMap)).good(), c.written);
    if (c.written) {
      const ImagePtr image = f.Load(kBakeOcclusionMap);
      ASSERT_TRUE(image && image->status == kQvTgaOk);
      EXPECT_EQ(Texel(*image, 5, 5)[0], 127);
    }
    // A refused occlusion map must not take the normal map down with it.
    EXPECT_TRUE(std::ifstream(f.Path(kBakeNormalMap)).good());
  }
}

// ---- failures --------------------------------------------------------------------------------

TEST(GenerateMaps, NothingSelectedShowsTheBoxAndAllocatesNothing) {
  GenerateFixture f(16, {});
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
  EXPECT_FALSE(f.Run().ran);
  EXPECT_EQ(f.boxes, std::vector<std::string>{"Error: No maps selected."});
  EXPECT_FALSE(f.report.Contains("Alloc"));
  EXPECT_FALSE(f.report.Contains("buffer"));
}

struct ColourCase {
  int source;
  int textureLoaded;
  // Has to point at no fewer than 18 bytes, because the test writes that many from it.
  const char* textureBytes;  // written as the texture file; null: no file
  const char* line;
};

class ColourCancelled : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourCancelled, OnlyTheColourMapIsLeftOut) {
  const ColourCase c = GetParam();
  GenerateFixture f(16, {kBakeColourMap, kBakeNormalMap});
  f.in.options.colourSource = c.source;
  f.in.referenceTextureLoaded = c.textureLoaded;
  // The path is set even when no file is made there, which is how the file open error comes about.
  f.in.referenceTexturePath = f.dir.Path("reference.tga");
  if (c.textureBytes) {
    std::ofstream out(f.in.referenceTexturePath, std::ios::binary);
    // The length is given explicitly, since the header contains zero bytes that would end a C
    // string early.
    out.write(c.textureBytes, 18);
    out.write("\0\0\0\0\0\0\0\0", 8);
  }
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
  ASSERT_TRUE(f.Run().ran);
  EXPECT_TRUE(f.report.Contains(c.line)) << f.report.log;
  EXPECT_FALSE(f.report.Contains("Alloc color map buffer"));
  EXPECT_FALSE(std::ifstream(f.Path(kBakeColourMap)).good());
  EXPECT_TRUE(std::ifstream(f.Path(kBakeNormalMap)).good());
}

// TGA headers: a run-length coded true-colour image (type 10) and a
// colour-mapped one (type 1), 2 x 2 pixels.
const char kRleHeader[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
const char kMappedHeader[18] = {0, 1, 1, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourCancelled,
    testing::Values(
        ColourCase{kBakeColourTexture, 0, nullptr,
                   "Colormap type: TEXTURE\nNo reference texture loaded, canceled colormap "
                   "baking...\n"},
        ColourCase{kBakeColourTexture, 1, kRleHeader,
                   "Loading reference colormap...\nError loading reference colormap: "
                   "COMPRESSED FILE\n"},
        ColourCase{kBakeColourTexture, 1, kMappedHeader,
                   "Error loading reference colormap: INDEXED COLOR\n"},
        ColourCase{kBakeColourTexture, 1, nullptr,
                   "Error loading reference colormap: FILE OPEN ERROR\n"},
        ColourCase{kBakeColourVertex, 0, nullptr,
                   "Colormap type: VCOLORS\nReference mesh has no vertex colors, canceled "
                   "colormap baking...\n"}),
    [](const testing::TestParamInfo<ColourCase>& info) {
      const ColourCase& c = info.param;
      // The headers are told apart by address, which works because the cases point at these very
      // arrays. The loaded flag is tested first, as a null pointer alone would not separate
      // "not_loaded" from "no_file".
      return QvTestName(c.source == kBakeColourVertex ? "vertex" : "texture",
                        !c.textureLoaded                  ? "not_loaded"
                        : c.textureBytes == kRleHeader    ? "compressed"
                        : c.textureBytes == kMappedHeader ? "indexed"
                                                          : "no_file");
    });

TEST(GenerateMaps, MapsThatCannotBeWrittenAreToldTogetherAndTheOthersStillWritten) {
  GenerateFixture f(16, {kBakeNormalMap, kBakeCavityMap, kBakeDisplacementMap});
  // One path lies in a folder that does not exist and the other is empty, while the cavity map
  // keeps its valid default. This gives two different reasons for failure and one success in the
  // same run.
  f.in.options.outputPath[kBakeNormalMap] = f.dir.Path("missing/normalmap.tga");
  f.in.options.outputPath[kBakeDisplacementMap] = "";  // emptied by its radio button
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
  const BakeGenerateResult r = f.Run();
  ASSERT_TRUE(r.ran);
  EXPECT_TRUE(f.report.Contains("Error: Couldn't write normal map file " +
                                f.dir.Path("missing/normalmap.tga") + ": the folder " +
                                f.dir.Path("missing") + " does not exist.\n"))
      << f.report.log;
  EXPECT_TRUE(
      f.report.Contains("Error: Couldn't write displacement map file: no file name "
                        "was given.\n"))
      << f.report.log;
  EXPECT_TRUE(f.report.Contains("Saved cavity map as " + f.Path(kBakeCavityMap) + "\n"));
  EXPECT_TRUE(std::ifstream(f.Path(kBakeCavityMap)).good());
  // Three maps share the same 256 rays: the count follows the texels, not the number of maps.
  EXPECT_TRUE(f.report.Contains("Rays fired: 256\n"));
  EXPECT_EQ(BakeMapFilesWritten(r.files), 1);
  EXPECT_EQ(BakeMapFilesFailed(r.files), 2);
  // One box for both, naming each map with its path and reason.
  ASSERT_EQ(f.boxes.size(), 1u);
  // The empty path gets no line of its own, so the reason follows directly after the map's name.
  EXPECT_EQ(f.boxes[0],
            "Error: Couldn't write 2 of 3 map files:\n"
            "\nnormal map: " +
                f.dir.Path("missing/normalmap.tga") + "\n(the folder " + f.dir.Path("missing") +
                " does not exist)\n"
                "\ndisplacement map\n(no file name was given)\n");
}

TEST(GenerateMaps, EachMapIsWrittenInItsChosenFormatWhateverTheNameSays) {
  GenerateFixture f(16, {kBakeDisplacementMap, kBakeNormalMap});
  f.in.options.displacementType = kBakeOutputTiff;
  // The chosen format wins over the extension: disp.tga is written as disp.tiff and normals.tif as
  // normals.tga.
  f.in.options.outputPath[kBakeDisplacementMap] = f.dir.Path("disp.tga");
  f.in.options.outputPath[kBakeNormalMap] = f.dir.Path("normals.tif");
  f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
  f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
  ASSERT_TRUE(f.Run().ran);
  TIFF* tiff = TIFFOpen(f.dir.Path("disp.tiff").c_str(), "r");
  ASSERT_NE(tiff, nullptr) << f.report.log;
  TIFFClose(tiff);
  const ImagePtr normals(QvTgaLoad(f.dir.Path("normals.tga").c_str()));
  ASSERT_TRUE(normals && normals->status == kQvTgaOk) << f.report.log;
  // The names that were asked for must not exist as well, otherwise the bake would have left two
  // files per map.
  EXPECT_FALSE(std::ifstream(f.dir.Path("disp.tga")).good());
  EXPECT_FALSE(std::ifstream(f.dir.Path("normals.tif")).good());
  EXPECT_TRUE(f.report.Contains("Saved displacement map as " + f.dir.Path("disp.tiff") + "\n"));
}

// A stop asked for (the program is ending) while the rays are cast writes
// no map: the artist's earlier files stay as they were; one asked for after
// the first map leaves out the maps still to come.
TEST(GenerateMaps, AStopWritesNoHalfMadeMapAndKeepsTheOldFiles) {
  struct Case {
    const char* what;
    bool afterTheNormalMap;  // asked once its file is written, else from the start
    const char* line;
  } const cases[] = {
      {"during the rays", false, "Bake stopped: no map written.\n"},
      {"after the normal map", true, "Bake stopped: the maps not yet written are left out.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenerateFixture f(16, {kBakeNormalMap, kBakeCavityMap});
    f.in.options.multithreading = 0;
    f.cage = QvMakePlaneCage(1, 0.5f, 0.0f);
    f.Reference(QvMakePlaneReference(2, 0.8f, -0.02f));
    const std::string old = "an earlier bake's file";
    // Both outputs exist beforehand with known text, so any overwriting shows up as a difference.
    WriteFileText(f.Path(kBakeNormalMap), old);
    WriteFileText(f.Path(kBakeCavityMap), old);
    const std::string normalMap = f.Path(kBakeNormalMap);
    // In the first case this is true from the first call. In the second it turns true once the
    // normal map no longer holds the old text, so the stop falls between the two maps.
    f.in.stopRequested = [&] { return !c.afterTheNormalMap || ReadFileText(normalMap) != old; };
    const BakeGenerateResult r = f.Run();
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(f.report.Contains(c.line)) << f.report.log;
    EXPECT_FALSE(f.report.Contains("Rays fired: ")) << f.report.log;
    // The normal map may differ from the old text only in the case where the stop came after it
    // was written.
    EXPECT_EQ(ReadFileText(normalMap) != old, c.afterTheNormalMap);
    EXPECT_EQ(ReadFileText(f.Path(kBakeCavityMap)), old);
    ASSERT_FALSE(f.report.progress.empty());
    EXPECT_EQ(f.report.progress.back().first, 100);  // the progress window goes
    // Nothing but the two maps in the folder: no temporary file is left.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.Dir())) {
      (void)entry;
      ++files;
    }
    // A leftover temporary file would raise the count to 3.
    EXPECT_EQ(files, 2);
  }
}

TEST(GenerateMaps, ColourFromGroupsAndTwoRunsWriteTheSameBytes) {
  std::string first;
  // Each run builds its own fixture and model and bakes with multithreading on, so equal bytes
  // show that the order in which threads finish does not affect the files.
  for (int run = 0; run < 2; ++run) {
    GenerateFixture f(24, {kBakeColourMap, kBakeNormalMap, kBakeCavityMap});
    f.in.options.colourSource = kBakeColourGroups;
    f.in.options.edgeExtent = 2;
    f.cage = QvMakeLatLongCage(12, 6, [](float, float, float) { return 0.6f; });
    // Group colours are drawn at random when a model is made: one of our own.
    QvObjModel* sphere = QvMakeSphere(3, 0.5f);
    // The colours are set before the model goes to Reference, so the bake starts from a model that
    // is the same in both runs.
    for (QvObjTriangle& t : sphere->triangles) {
      t.colour[0] = 200;
      t.colour[1] = 100;
      t.colour[2] = 50;
    }
    f.Reference(sphere);
    ASSERT_TRUE(f.Run().ran);
    std::string bytes;
    for (BakeMapKind m : {kBakeColourMap, kBakeNormalMap, kBakeCavityMap}) {
      // Binary mode keeps the bytes as they are on platforms that translate line ends.
      std::ifstream in(f.Path(m), std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Two runs that both wrote nothing would compare as equal, so empty output is ruled out first.
    EXPECT_FALSE(bytes.empty());
    // The first run is the yardstick for the second. A plain true or false comparison keeps a
    // failure from printing whole map files.
    if (run == 0)
      first = bytes;
    else
      EXPECT_TRUE(bytes == first);
    // The sphere's one group colour on every covered texel.
    const ImagePtr colour = f.Load(kBakeColourMap);
    ASSERT_TRUE(colour && colour->status == kQvTgaOk);
    const unsigned char* t = Texel(*colour, 12, 12);
    EXPECT_NEAR(t[0], 200, 1);
    EXPECT_NEAR(t[1], 100, 1);
    EXPECT_NEAR(t[2], 50, 1);
    // The gap fill reaches the map's corner from the islands around it.
    EXPECT_NEAR(Texel(*colour, 0, 0)[0], 200, 1);
  }
}

}  // namespace
