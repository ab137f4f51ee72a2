/*
 * Checks how baked float maps become image files, which log lines go with them, and what the user
 * is told when a file cannot be written. The tests that write fill a BakeMaps by hand, point
 * BakeMapOptions at a path and call a writer, then read the file back with QvTgaLoad or libtiff.
 * The map writers empty the buffers they are given, so a test that compares pixels keeps a copy,
 * and one that writes the same map again fills it again. The remaining tests compare file names,
 * failure reasons and texts directly, without writing an image.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeMapFiles.h"
#include "fixtures/QvFixtures.h"
#include "geometry/QvTgaCodec.h"

namespace {

// Lets unique_ptr release an image through QvTgaDestroy, also when an ASSERT leaves the test
// early.
struct ImageDeleter {
  void operator()(QvTgaImage* image) const { QvTgaDestroy(image); }
};
using ImagePtr = std::unique_ptr<QvTgaImage, ImageDeleter>;

// Callers check the status of the image before they read its pixels.
ImagePtr LoadTga(const std::string& path) { return ImagePtr(QvTgaLoad(path.c_str())); }

// Map value of texel (x, y): distinct per texel, inside 0..1.
float Ramp(int x, int y, int width, int height) {
  // The half keeps the values off both ends: on a 4 x 3 map the first texel is 0.5 / 12, about
  // 0.042, and the last 11.5 / 12, about 0.958. A mixed-up row or column therefore shows as a
  // different value.
  return (static_cast<float>(y * width + x) + 0.5f) / static_cast<float>(width * height);
}

TEST(BakeMapFiles, BytesClampBeforeTruncating) {
  struct Case {
    float value;
    int byte;
  };
  // The product with 255 is cut and not rounded: 0.5 gives 127.5 and so 127, 0.999 gives 254.7 and
  // so 254. NaN needs its own answer, 0, because converting it to an integer is undefined.
  const Case cases[] = {{-1.0f, 0},    {0.0f, 0},          {0.5f, 127},
                        {0.999f, 254}, {1.0f, 255},        {1.01f, 255},
                        {1.3f, 255},   {std::nanf(""), 0}, {200.0f / 255.0f, 200}};
  for (const Case& c : cases) EXPECT_EQ(BakeMapByte(c.value), c.byte) << c.value;
  // Every colour level survives the division by 255 and back.
  for (int level = 0; level < 256; ++level)
    EXPECT_EQ(BakeMapByte(static_cast<float>(level) / 255.0f), level);
}

// Checks the tags first and then the raw floats of the single strip, since a reader depends on
// both to place the rows.
TEST(BakeMapFiles, FloatTiffHasNineTagsOneStripAndRowZeroAtTheBottom) {
  QvTempDir dir;
  const std::string path = dir.Path("map.tif");
  // Width and height differ, so a writer that swapped them would fail.
  const int width = 256, height = 128;
  std::vector<float> map(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map[y * width + x] = Ramp(x, y, width, height);
  ASSERT_EQ(WriteTiffFloatRGB(path, width, height, map.data()), 1);

  // "c": read the file's own strips, without libtiff's virtual chopping of
  // large uncompressed strips.
  TIFF* tiff = TIFFOpen(path.c_str(), "rc");
  ASSERT_NE(tiff, nullptr);
  // TIFFGetField stores through untyped variable arguments, so each variable must have the width
  // libtiff uses for its tag: 32 bits for sizes and rows per strip, 16 for the others here.
  uint32_t w = 0, h = 0, rows = 0;
  uint16_t orientation = 0, bits = 0, format = 0, planar = 0, samples = 0, photometric = 0,
           compression = 0;
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric));
  // The defaulted call gives the standard's value when a file leaves the tag out, so it is not
  // wrapped in a check for presence.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  EXPECT_EQ(w, 256u);
  EXPECT_EQ(h, 128u);
  // Top-left means that the first row in the file is the top of the picture. The map starts at the
  // bottom, so the writer has to turn the rows over.
  EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
  EXPECT_EQ(bits, 32);
  // As many rows per strip as the image is high, which is what makes it one strip.
  EXPECT_EQ(rows, 128u);
  EXPECT_EQ(format, SAMPLEFORMAT_IEEEFP);
  EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  ASSERT_EQ(TIFFNumberOfStrips(tiff), 1u);
  // Points into memory owned by libtiff: it is not freed here and must not be used after
  // TIFFClose.
  uint64_t* byteCounts = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &byteCounts));
  // 256 * 128 texels of three 4-byte floats.
  EXPECT_EQ(byteCounts[0], 393216u);

  std::vector<float> strip(width * height * 3);
  ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, strip.data(), 393216), 393216);
  TIFFClose(tiff);
  // File row 0 holds map row 127, file row 1 map row 126 and file row 127 map row 0. The one value
  // of a texel is repeated in its three channels, and the comparison is exact because floats are
  // stored without conversion.
  for (int r : {0, 1, 127}) {
    const int mapRow = height - 1 - r;
    for (int x : {0, 17, 255}) {
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(strip[(r * width + x) * 3 + k], map[mapRow * width + x]) << r << " " << x;
    }
  }
}

// Both failures come back as 0: a path whose folder is missing, and an image without any width.
TEST(BakeMapFiles, FloatTiffInAMissingFolderFails) {
  QvTempDir dir;
  const float value = 1.0f;
  EXPECT_EQ(WriteTiffFloatRGB(dir.Path("missing/map.tif"), 1, 1, &value), 0);
  EXPECT_EQ(WriteTiffFloatRGB(dir.Path("empty.tif"), 0, 1, &value), 0);
}

// Files larger than limit bytes cannot be written while it lives: a disk
// that fills up in the middle of a map.
class FileSizeLimit {
 public:
  // By default the system ends a process that writes past the limit with SIGXFSZ. The signal is
  // ignored before the limit is set, so that the write fails with an error the writer can handle.
  // The limit holds for the whole process, so an object of this class should live only around the
  // writes under test.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    // Only the soft limit is lowered. With the hard limit left alone, the destructor may raise it
    // again without special rights.
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Undone in reverse order: the limit goes first, so the signal stays ignored for as long as the
  // small limit holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

// The old files can survive only if a writer leaves the target alone until the new file is
// complete.
TEST(BakeMapFiles, AMapCutShortLeavesTheOldMapWhole) {
  QvTempDir dir;
  const std::string tga = dir.Path("normal.tga"), tiff = dir.Path("height.tif");
  WriteFileText(tga, "old normal map");
  WriteFileText(tiff, "old height map");
  BakeMaps maps;
  maps.width = 64;
  maps.height = 64;
  // 64 * 64 * 3 values become 12288 bytes of pixels, three times the limit set below. The float
  // TIFF needs 49152.
  maps.normal.assign(maps.TexelCount() * 3, 0.5f);
  const std::vector<float> height(maps.TexelCount(), 0.25f);
  BakeMapOptions options;
  options.outputPath[kBakeNormalMap] = tga;
  BakeRecordingReport report;
  {
    // Lives in its own block, so the limit is lifted before the files are read back and written
    // again.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteNormalMapFile(maps, options, report));
    EXPECT_EQ(WriteTiffFloatRGB(tiff, maps.width, maps.height, height.data()), 0);
  }
  EXPECT_NE(report.log.find("Error: "), std::string::npos) << report.log;
  EXPECT_EQ(ReadFileText(tga), "old normal map");
  EXPECT_EQ(ReadFileText(tiff), "old height map");
  // The two old maps are the only files expected. A half-written file left beside them would make
  // three.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2) << "a temporary file was left behind";
  // Written whole, the new maps replace the old ones.
  maps.normal.assign(maps.TexelCount() * 3, 0.5f);
  // The normals were filled again because WriteNormalMapFile empties maps.normal. The heights
  // could be used twice, since the TIFF writer only reads them.
  EXPECT_TRUE(WriteNormalMapFile(maps, options, report));
  EXPECT_EQ(WriteTiffFloatRGB(tiff, maps.width, maps.height, height.data()), 1);
  ImagePtr image = LoadTga(tga);
  ASSERT_EQ(image->status, kQvTgaOk);
  EXPECT_EQ(image->width, 64);
  EXPECT_GT(std::filesystem::file_size(tiff), 64u * 64u * 12u);
}

// A 4 x 3 bake whose maps hold the ramp.
BakeMaps RampMaps(int channels, std::vector<float>& target) {
  // Channel k holds the ramp times (k + 1) / channels, so of three channels the first has a third,
  // the second two thirds and the last the full value, and swapped channels are noticed. The
  // values go to target and not into the maps: the caller copies them into the buffer it needs and
  // still has them after the writer has emptied it.
  BakeMaps maps;
  maps.width = 4;
  maps.height = 3;
  target.assign(maps.TexelCount() * channels, 0.0f);
  for (int y = 0; y < maps.height; ++y)
    for (int x = 0; x < maps.width; ++x)
      for (int k = 0; k < channels; ++k)
        target[(y * maps.width + x) * channels + k] =
            Ramp(x, y, maps.width, maps.height) * (k + 1) / channels;
  return maps;
}

TEST(BakeMapFiles, NormalMapTgaKeepsRowZeroAtTheBottom) {
  QvTempDir dir;
  std::vector<float> normal;
  BakeMaps maps = RampMaps(3, normal);
  maps.normal = normal;
  BakeMapOptions options;
  options.outputPath[kBakeNormalMap] = dir.Path("normal.tga");
  BakeRecordingReport report;
  EXPECT_TRUE(WriteNormalMapFile(maps, options, report));
  // The buffer is freed before the file is written: by then the image made from it holds all that
  // the file needs, so the two large blocks need not both last through the write.
  EXPECT_EQ(report.log,
            "Free normal map buffer...\ndone\n"
            "Write normal map file...\ndone\n"
            "Saved normal map as " +
                options.outputPath[kBakeNormalMap] +
                "\n"
                "Free normal map image...\ndone\n");
  EXPECT_TRUE(maps.normal.empty());

  ImagePtr image = LoadTga(options.outputPath[kBakeNormalMap]);
  ASSERT_EQ(image->status, kQvTgaOk);
  EXPECT_EQ(image->depth, 24);
  ASSERT_EQ(image->width, 4);
  ASSERT_EQ(image->height, 3);
  // The loader keeps file order, bottom row first: its row 0 is map row 0.
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(image->pixels[3 * i + k], BakeMapByte(normal[3 * i + k]));
}

// The third case has a type that stands for neither format: no file is written and the result is
// false, but the buffers are freed just the same.
TEST(BakeMapFiles, OcclusionMapByTypeClampsTheTgaOnly) {
  QvTempDir dir;
  struct Case {
    int type;
    const char* file;
    const char* log;  // "<saved>" stands for the line naming the file written
    bool written;
  };
  const Case cases[] = {
      {kBakeOutputTga, "ao.tga",
       "Write hardware ambient occlusion map file...\ndone\n<saved>"
       "Free hardware ambient occlusion map image...\ndone\n"
       "Free hardware ambient occlusion map buffer...\ndone\n",
       true},
      {kBakeOutputTiff, "ao.tif",
       "Write hardware ambient occlusion map file...\ndone\n<saved>"
       "Free hardware ambient occlusion map buffer...\ndone\n",
       true},
      {3, "ao.none", "Free hardware ambient occlusion map buffer...\ndone\n", false},
  };
  for (const Case& c : cases) {
    BakeMaps maps;
    maps.width = 2;
    maps.height = 1;
    ASSERT_TRUE(maps.AllocateOcclusion());
    // One value below and one above 0..1. The TGA has to clamp them to 0 and 255, while the TIFF
    // keeps -1 and 1.3 as they are.
    maps.occlusionNormals[0] = -1.0f;  // uncovered
    maps.occlusionNormals[1] = 1.3f;
    BakeMapOptions options;
    options.occlusionType = c.type;
    options.outputPath[kBakeOcclusionMap] = dir.Path(c.file);
    BakeRecordingReport report;
    EXPECT_EQ(WriteOcclusionMapFile(maps, options, report), c.written) << c.file;
    std::string expected = c.log;
    const size_t saved = expected.find("<saved>");
    // 7 is the length of "<saved>". The case that writes nothing has no such mark, and replacing
    // at npos would throw.
    if (saved != std::string::npos)
      expected.replace(saved, 7,
                       "Saved hardware ambient occlusion map as " + dir.Path(c.file) + "\n");
    EXPECT_EQ(report.log, expected) << c.file;
    // Both occlusion buffers have to be empty after each of the three cases, whether or not a file
    // was written.
    EXPECT_TRUE(maps.occlusionNormals.empty());
    EXPECT_TRUE(maps.occlusionSamples.empty());
    if (c.type == kBakeOutputTga) {
      ImagePtr image = LoadTga(dir.Path(c.file));
      ASSERT_EQ(image->status, kQvTgaOk);
      const unsigned char expected[6] = {0, 0, 0, 255, 255, 255};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(image->pixels[i], expected[i]);
    }
    if (c.type == kBakeOutputTiff) {
      TIFF* tiff = TIFFOpen(dir.Path(c.file).c_str(), "r");
      ASSERT_NE(tiff, nullptr);
      float strip[6];
      // Two texels of three 4-byte floats. Element 0 is the first channel of the first texel and
      // element 5 the last channel of the second.
      ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, strip, sizeof strip), 24);
      TIFFClose(tiff);
      EXPECT_EQ(strip[0], -1.0f);
      EXPECT_EQ(strip[5], 1.3f);
    }
  }
}

// The same maps, options and report go through both writers, so anything the failed write left
// behind would show in the second.
TEST(BakeMapFiles, WriteErrorIsLoggedAndTheNextMapStillWritten) {
  QvTempDir dir;
  BakeMaps maps;
  maps.width = 2;
  maps.height = 2;
  maps.softOcclusion.assign(4, 0.5f);
  maps.cavity.assign(4, 0.25f);
  BakeMapOptions options;
  options.outputPath[kBakeSoftOcclusionMap] = dir.Path("missing/sao.tga");
  options.outputPath[kBakeCavityMap] = dir.Path("cavity.tga");
  BakeRecordingReport report;
  EXPECT_FALSE(WriteSoftOcclusionMapFile(maps, options, report));
  // The error line takes the place of "done" and the saved line, and both the image and the buffer
  // are still freed after it.
  EXPECT_EQ(report.log,
            "Write software ambient occlusion map file...\n"
            "Error: Couldn't write software ambient occlusion map file " +
                dir.Path("missing/sao.tga") + ": the folder " + dir.Path("missing") +
                " does not exist.\n"
                "Free software ambient occlusion map image...\ndone\n"
                "Free software ambient occlusion map buffer...\ndone\n");
  // Cleared so that the second comparison sees the cavity map's lines alone.
  report.log.clear();
  EXPECT_TRUE(WriteCavityMapFile(maps, options, report));
  EXPECT_EQ(report.log,
            "Free cavity map buffer...\ndone\n"
            "Write cavity map file...\ndone\n"
            "Saved cavity map as " +
                dir.Path("cavity.tga") +
                "\n"
                "Free cavity map image...\ndone\n"
                "done\n");
  EXPECT_EQ(report.progress.back().first, 100);
  ImagePtr image = LoadTga(dir.Path("cavity.tga"));
  ASSERT_EQ(image->status, kQvTgaOk);
  // 0.25 * 255 = 63.75, cut to 63.
  EXPECT_EQ(image->pixels[0], 63);
}

// The float file is made from the raw displacement, so WriteDisplacementTiff has to run before
// WriteDisplacementMapFile, which frees that buffer.
TEST(BakeMapFiles, DisplacementTiffComesBeforeTheNormalisedImage) {
  QvTempDir dir;
  BakeMaps maps;
  maps.width = 2;
  maps.height = 1;
  maps.displacement = {0.02f, -0.01f};
  BakeMapOptions options;
  options.outputPath[kBakeDisplacementMap] = dir.Path("disp.tif");
  BakeRecordingReport report;

  options.displacementType = kBakeOutputTiff;
  EXPECT_TRUE(WriteDisplacementTiff(maps, options, report));
  EXPECT_EQ(report.log, "Write displacement map file...\ndone\nSaved displacement map as " +
                            dir.Path("disp.tif") + "\n");
  report.log.clear();
  // False here means that no 8-bit file was due, not that something went wrong. The call is still
  // needed, as it frees the buffer.
  EXPECT_FALSE(WriteDisplacementMapFile(maps, options, report));  // no 8-bit file for TIFF
  EXPECT_EQ(report.log,
            "Free displacement map buffer...\ndone\n"
            "Free displacement map image...\ndone\n");
  EXPECT_TRUE(maps.displacement.empty());

  TIFF* tiff = TIFFOpen(dir.Path("disp.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  float strip[6];
  ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, strip, sizeof strip), 24);
  TIFFClose(tiff);
  // Each height is repeated in three channels, so the second texel starts at element 3. Its
  // negative value comes back unchanged, without scaling or clamping.
  EXPECT_EQ(strip[0], 0.02f);
  EXPECT_EQ(strip[1], 0.02f);
  EXPECT_EQ(strip[2], 0.02f);
  EXPECT_EQ(strip[3], -0.01f);

  // TGA: no float file, and the image written.
  maps.displacement = {1.0f, 0.0f};
  options.displacementType = kBakeOutputTga;
  options.outputPath[kBakeDisplacementMap] = dir.Path("disp.tga");
  report.log.clear();
  // With TGA chosen there is nothing for this call to do, and it returns true with an empty log.
  // True therefore does not prove that a float file exists.
  EXPECT_TRUE(WriteDisplacementTiff(maps, options, report));
  EXPECT_EQ(report.log, "");
  EXPECT_TRUE(WriteDisplacementMapFile(maps, options, report));
  EXPECT_EQ(report.log,
            "Free displacement map buffer...\ndone\n"
            "Write displacement map file...\ndone\n"
            "Saved displacement map as " +
                dir.Path("disp.tga") +
                "\n"
                "Free displacement map image...\ndone\n");
}

// Three, four and one channels have to give 24, 32 and 8 bits per pixel.
TEST(BakeMapFiles, ColourDepthFollowsItsChannels) {
  QvTempDir dir;
  for (int channels : {3, 4, 1}) {
    std::vector<float> colour;
    BakeMaps maps = RampMaps(channels, colour);
    // A copy, because the writer empties maps.colour and the pixels are compared with the original
    // values below.
    maps.colour = colour;
    maps.colourChannels = channels;
    BakeMapOptions options;
    options.outputPath[kBakeColourMap] = dir.Path("colour" + std::to_string(channels) + ".tga");
    BakeRecordingReport report;
    EXPECT_TRUE(WriteColourMapFile(maps, options, report));
    EXPECT_EQ(report.log,
              "Free color map buffer...\ndone\n"
              "Write color map file...\ndone\n"
              "Saved color map as " +
                  options.outputPath[kBakeColourMap] +
                  "\n"
                  "Free color map image...\ndone\n");
    ImagePtr image = LoadTga(options.outputPath[kBakeColourMap]);
    ASSERT_EQ(image->status, kQvTgaOk);
    EXPECT_EQ(image->depth, 8 * channels);
    for (size_t i = 0; i < colour.size(); ++i)
      EXPECT_EQ(image->pixels[i], BakeMapByte(colour[i])) << channels << " " << i;
  }
}

// A 4 x 4 map needs at least 16 values, so the writers must compare the buffer's length with the
// size before reading it.
TEST(BakeMapFiles, ImageThatCannotBeMadeLogsItsLine) {
  BakeMaps maps;
  maps.width = 4;
  maps.height = 4;
  maps.colour.assign(5, 0.5f);  // shorter than the map: no image can be made from it
  maps.normal.assign(5, 0.5f);
  BakeMapOptions options;
  BakeRecordingReport report;
  EXPECT_FALSE(WriteColourMapFile(maps, options, report));
  // The colour writer goes on to free its buffer after the error, while the normal map's log below
  // holds the error line alone.
  EXPECT_EQ(report.log,
            "Error: Couldn't allocate color map image.\n"
            "Free color map buffer...\ndone\n");
  EXPECT_TRUE(maps.colour.empty());
  report.log.clear();
  EXPECT_FALSE(WriteNormalMapFile(maps, options, report));
  EXPECT_EQ(report.log, "Error: Couldn't allocate normal map image.\n");
}

TEST(BakeMapFiles, TheFileNameFollowsTheChosenFormat) {
  struct Case {
    const char* path;
    int type;
    const char* expected;
  };
  // An extension that already fits the format stays as typed, capitals included. One of the other
  // format is replaced, and an unknown one such as .v2 counts as part of the name and gets the
  // extension added. A dot in a folder name is not an extension. Of two known extensions the last
  // is dropped and the rest judged again: disp.tif.tiff becomes disp.tif, which fits TIFF, but
  // disp.tga.tiff becomes disp.tga and then disp.tiff.
  const Case cases[] = {
      {"/m/disp.tif", kBakeOutputTiff, "/m/disp.tif"},
      {"/m/disp.TIFF", kBakeOutputTiff, "/m/disp.TIFF"},
      {"/m/disp.tga", kBakeOutputTiff, "/m/disp.tiff"},
      {"/m/disp.tif", kBakeOutputTga, "/m/disp.tga"},
      {"/m/disp.Tga", kBakeOutputTga, "/m/disp.Tga"},
      {"/m/disp", kBakeOutputTiff, "/m/disp.tiff"},
      {"/m/disp.", kBakeOutputTga, "/m/disp.tga"},
      {"/m/disp.v2", kBakeOutputTga, "/m/disp.v2.tga"},
      {"/m.d/disp", kBakeOutputTga, "/m.d/disp.tga"},
      {"dispmap.tga", kBakeOutputTga, "dispmap.tga"},
      // Doubled by a dialog: one extension stays, the format's.
      {"/m/disp.tif.tiff", kBakeOutputTiff, "/m/disp.tif"},
      {"/m/disp.tga.tiff", kBakeOutputTiff, "/m/disp.tiff"},
      {"/m/disp.tif.tga", kBakeOutputTga, "/m/disp.tga"},
      {"/m/disp.v2.tga", kBakeOutputTga, "/m/disp.v2.tga"},
      // Nothing to name: an empty field, a folder, a type that writes nothing.
      {"", kBakeOutputTga, ""},
      {"/m/", kBakeOutputTiff, "/m/"},
      {"/m/disp.tif", 3, "/m/disp.tif"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BakeMapFilePath(c.path, c.type), c.expected) << c.path << " " << c.type;

  BakeMapOptions options;
  // Each path starts as .tif, so the call has to change those of the TGA maps and leave the two
  // TIFF maps alone.
  for (int map = 0; map < kBakeMapKindCount; ++map) options.outputPath[map] = "/m/x.tif";
  options.displacementType = kBakeOutputTiff;
  options.softOcclusionType = kBakeOutputTiff;
  BakeConformMapPaths(options);
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    // Only these two types were set to TIFF. The other maps are expected to come out as TGA.
    const bool tiff = map == kBakeDisplacementMap || map == kBakeSoftOcclusionMap;
    EXPECT_EQ(options.outputPath[map], tiff ? "/m/x.tif" : "/m/x.tga") << BakeMapName(map);
    EXPECT_EQ(BakeMapOutputType(options, map), tiff ? kBakeOutputTiff : kBakeOutputTga);
  }
}

// The reason comes from the path as well as from the writer's error text: a missing folder, or a
// plain file where a folder should be, is named in it.
TEST(BakeMapFiles, AFileThatCannotBeWrittenIsToldWhy) {
  QvTempDir dir;
  WriteFileText(dir.Path("plain"), "x");
  std::filesystem::create_directories(dir.Path("folder.tga"));
  struct Case {
    std::string path;
    std::string writerError;
    std::string reason;
  };
  // The system's texts come from strerror, since their wording depends on the platform. Refused
  // access and a read-only disk share one reason, an error without a sentence of its own, such as
  // EIO, passes through as it is, and an empty error gets a general text.
  const Case cases[] = {
      {"", "", "no file name was given"},
      {dir.Path("missing/n.tga"), std::strerror(ENOENT),
       "the folder " + dir.Path("missing") + " does not exist"},
      {dir.Path("plain/n.tga"), std::strerror(ENOTDIR), dir.Path("plain") + " is not a folder"},
      {dir.Path("folder.tga"), "is a folder", "a folder of that name is there"},
      {dir.Path("n.tga"), std::strerror(EACCES),
       "no permission to write in the folder " + dir.Dir()},
      {dir.Path("n.tga"), std::strerror(EROFS),
       "no permission to write in the folder " + dir.Dir()},
      {dir.Path("n.tga"), std::strerror(ENOSPC), "the disk is full"},
      {dir.Path("n.tga"), std::strerror(EIO), std::strerror(EIO)},
      {dir.Path("n.tga"), "", "the file could not be written"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BakeMapWriteReason(c.path, c.writerError), c.reason) << c.path;
}

// The writers hand the system's reason on: a map written to a device that
// is always full, and one into a folder nobody may create files in.
TEST(BakeMapFiles, TheWritersToldWhyTheirFileWasNotWritten) {
  BakeMaps maps;
  maps.width = maps.height = 64;
  BakeMapOptions options;
  BakeMapFileOutcomes outcomes;
  BakeRecordingReport report;
  // On Linux this device can be opened, but each write to it fails as if the disk were full.
  // Systems without it skip this half.
  if (std::filesystem::exists("/dev/full")) {
    maps.normal.assign(maps.TexelCount() * 3, 0.5f);
    options.outputPath[kBakeNormalMap] = "/dev/full";
    EXPECT_FALSE(WriteNormalMapFile(maps, options, report, &outcomes));
    maps.displacement.assign(maps.TexelCount(), 0.5f);
    options.displacementType = kBakeOutputTiff;
    options.outputPath[kBakeDisplacementMap] = "/dev/full";
    EXPECT_FALSE(WriteDisplacementTiff(maps, options, report, &outcomes));
    // Each writer adds one entry to the same list, so a caller can collect the results of a whole
    // bake before telling the user.
    ASSERT_EQ(outcomes.size(), 2u);
    for (const BakeMapFileOutcome& o : outcomes) {
      EXPECT_FALSE(o.written);
      EXPECT_EQ(o.path, "/dev/full");
      EXPECT_EQ(o.reason, "the disk is full") << BakeMapName(o.map);
    }
    EXPECT_TRUE(
        report.Contains("Error: Couldn't write normal map file /dev/full: the disk is full.\n"))
        << report.log;
  }
  // Not even the superuser makes files in the kernel's own folders.
  if (!std::filesystem::is_directory("/sys/kernel")) return;
  // Without this the two entries from the full device would still be counted below.
  outcomes.clear();
  maps.cavity.assign(maps.TexelCount(), 0.5f);
  options.outputPath[kBakeCavityMap] = "/sys/cavity.tga";
  EXPECT_FALSE(WriteCavityMapFile(maps, options, report, &outcomes));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].reason, "no permission to write in the folder /sys");
  // The count names failures out of files tried, and each failed map follows with its path and its
  // reason.
  EXPECT_EQ(BakeMapFailureMessage(outcomes),
            "Couldn't write 1 of 1 map file:\n"
            "\ncavity map: /sys/cavity.tga\n(no permission to write in the folder /sys)\n");
  // With the only entry marked as written there is nothing to report, and the empty text says so.
  outcomes[0].written = true;
  EXPECT_EQ(BakeMapFailureMessage(outcomes), "");
}

// The first number counts files written and the second those that failed. Their sum is the total
// and decides between "map" and "maps": 2 and 1 give "2 of 3 maps", 0 and 1 give "0 of 1 map".
TEST(BakeMapFiles, TheClosingLineCountsTheFiles) {
  EXPECT_EQ(BakeMapFilesText(0, 0), "(no map written)");
  EXPECT_EQ(BakeMapFilesText(1, 0), "(1 map written)");
  EXPECT_EQ(BakeMapFilesText(3, 0), "(3 maps written)");
  EXPECT_EQ(BakeMapFilesText(0, 1), "(0 of 1 map written, 1 could not be written)");
  EXPECT_EQ(BakeMapFilesText(2, 1), "(2 of 3 maps written, 1 could not be written)");
}

// The texts carry their own line end and are compared by content, not by pointer. A good load
// gives an empty text, so it adds nothing to a log.
TEST(BakeMapFiles, TextureLoadStatusesHaveTheirLogTexts) {
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaOk), "");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaUnsupportedType), "COMPRESSED FILE\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaNoMemory), "MEMORY ERROR\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaColourMapped), "INDEXED COLOR\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaReadError), "FILE READ ERROR\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaCannotOpen), "FILE OPEN ERROR\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaBadImage), "BAD IMAGE\n");
  EXPECT_STREQ(BakeTgaLoadErrorText(kQvTgaTooLarge), "IMAGE TOO LARGE\n");
}

}  // namespace
