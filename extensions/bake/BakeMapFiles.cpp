#include "extensions/bake/BakeMapFiles.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

#include "extensions/bake/BakeParallel.h"
#include "extensions/bake/BakeReport.h"
#include "geometry/QvTgaCodec.h"
#include "scene/QvFileIo.h"

namespace {

const char* const kDone = "done\n";

// Entries a parallel range of an image's conversion holds at least.
constexpr size_t kEntriesPerRange = 65536;

// The texts of one map's file lines.
struct MapTexts {
  const char* writeTiff;  // announcing the float file
  const char* writeTga;   // announcing the 8-bit file
  const char* writeError;
  const char* allocateError;  // the 8-bit image could not be made
  const char* freeImage;
  const char* freeBuffer;
};

const MapTexts kOcclusionTexts = {
    "Write hardware ambient occlusion map file...\n",
    "Write hardware ambient occlusion map file...\n",
    "Error: Couldn't write hardware ambient occlusion map file.\n",
    "Error: Couldn't allocate hardware ambient occlusion map image.\n",
    "Free hardware ambient occlusion map image...\n",
    "Free hardware ambient occlusion map buffer...\n"};
const MapTexts kSoftOcclusionTexts = {
    "Write ambient software ambient occlusion map file...\n",
    "Write software ambient occlusion map file...\n",
    "Error: Couldn't write software ambient occlusion map file.\n",
    "Error: Couldn't allocate software ambient occlusion map image.\n",
    "Free software ambient occlusion map image...\n",
    "Free software ambient occlusion map buffer...\n"};
const MapTexts kNormalTexts = {nullptr,
                               "Write normal map file...\n",
                               "Error: Couldn't write normal map file.\n",
                               "Error: Couldn't allocate normal map image.\n",
                               "Free normal map image...\n",
                               "Free normal map buffer...\n"};
const MapTexts kCavityTexts = {nullptr,
                               "Write cavity map file...\n",
                               "Error: Couldn't write cavity map file.\n",
                               "Error: Couldn't allocate cavity map image.\n",
                               "Free cavity map image...\n",
                               "Free cavity map buffer...\n"};
const MapTexts kDisplacementTexts = {"Write displacement map file...\n",
                                     "Write displacement map file...\n",
                                     "Error: Couldn't write displacement map file.\n",
                                     "Error: Couldn't allocate displacement map image.\n",
                                     "Free displacement map image...\n",
                                     "Free displacement map buffer...\n"};
const MapTexts kColourTexts = {nullptr,
                               "Write color map file...\n",
                               "Error: Couldn't write color map file.\n",
                               "Error: Couldn't allocate color map image.\n",
                               "Free color map image...\n",
                               "Free color map buffer...\n"};

// How a map's texels become the bytes of its 8-bit image.
enum class ImageLayout {
  kGrey,      // one float per texel, written as grey into red, green and blue
  kChannels,  // every float its own byte
};

bool MakeImage(const BakeMaps& maps, const std::vector<float>& map, int channels,
               ImageLayout layout, std::vector<unsigned char>& image) {
  const size_t texels = maps.TexelCount();
  if (channels <= 0 || map.size() < texels * channels) return false;
  if (layout == ImageLayout::kGrey) {
    if (!BakeAllocate(image, texels * 3, 0)) return false;
    BakeForRanges(texels, kEntriesPerRange, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const unsigned char grey = BakeMapByte(map[i]);
        for (int k = 0; k < 3; ++k) image[3 * i + k] = grey;
      }
    });
    return true;
  }
  const size_t count = texels * channels;
  if (!BakeAllocate(image, count, 0)) return false;
  BakeForRanges(count, kEntriesPerRange, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) image[i] = BakeMapByte(map[i]);
  });
  return true;
}

bool SaveTga(const std::string& path, const BakeMaps& maps, int depth,
             std::vector<unsigned char>& image) {
  if (maps.width > INT16_MAX || maps.height > INT16_MAX) return false;
  // The old map stays until the new one is whole on disk.
  return QvReplaceFileByWriter(path, [&](const std::string& name) {
    return QvTgaSave(name.c_str(), static_cast<int16_t>(maps.width),
                     static_cast<int16_t>(maps.height), static_cast<uint8_t>(depth),
                     image.data()) == kQvTgaOk;
  });
}

// "Write ...", the write, "done" or the map's error line.
bool LogWrite(BakeReport& report, const char* announce, const MapTexts& texts, bool written) {
  report.Log(announce);
  report.Log(written ? kDone : texts.writeError);
  return written;
}

void FreeLogged(BakeReport& report, const char* line, std::vector<float>& buffer) {
  report.Log(line);
  BakeMaps::Free(buffer);
  report.Log(kDone);
}

void FreeLogged(BakeReport& report, const char* line, std::vector<unsigned char>& image) {
  report.Log(line);
  std::vector<unsigned char>().swap(image);
  report.Log(kDone);
}

// The two occlusion maps: a float file or a grey 8-bit one by their type;
// types other than 1 and 2 write nothing.
bool WriteGreyMap(BakeMaps& maps, const std::vector<float>& map, const std::string& path, int type,
                  const MapTexts& texts, BakeReport& report) {
  bool written = false;
  if (type == kBakeOutputTiff) {
    const bool ok = map.size() >= maps.TexelCount() &&
                    WriteTiffFloatRGB(path, maps.width, maps.height, map.data()) == 1;
    written = LogWrite(report, texts.writeTiff, texts, ok);
  } else if (type == kBakeOutputTga) {
    std::vector<unsigned char> image;
    if (!MakeImage(maps, map, 1, ImageLayout::kGrey, image)) {
      report.Log(texts.allocateError);
    } else {
      report.Log(texts.writeTga);
      written = SaveTga(path, maps, 24, image);
      report.Log(written ? kDone : texts.writeError);
      FreeLogged(report, texts.freeImage, image);
    }
  }
  return written;
}

// The maps always written as 8-bit: the image is made, the map's buffer
// freed, the file written and the image freed. When the image cannot be
// made the step ends there, for colour after freeing the buffer.
bool WriteImageMap(BakeMaps& maps, std::vector<float>& map, int channels, ImageLayout layout,
                   const std::string& path, const MapTexts& texts, BakeReport& report,
                   bool freeOnFailure) {
  std::vector<unsigned char> image;
  if (!MakeImage(maps, map, channels, layout, image)) {
    report.Log(texts.allocateError);
    if (freeOnFailure) FreeLogged(report, texts.freeBuffer, map);
    return false;
  }
  FreeLogged(report, texts.freeBuffer, map);
  report.Log(texts.writeTga);
  const int depth = layout == ImageLayout::kGrey ? 24 : 8 * channels;
  const bool written = SaveTga(path, maps, depth, image);
  report.Log(written ? kDone : texts.writeError);
  FreeLogged(report, texts.freeImage, image);
  return written;
}

// The float strip and its directory, written to path.
bool WriteFloatTiff(const std::string& path, int width, int height,
                    std::vector<float>& pixels) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  const tmsize_t bytes = static_cast<tmsize_t>(pixels.size() * sizeof(float));
  bool ok = TIFFWriteEncodedStrip(tiff, 0, pixels.data(), bytes) == bytes;
  // The directory goes out with the flush; a full disk shows there.
  ok = TIFFFlush(tiff) == 1 && ok;
  TIFFClose(tiff);
  return ok;
}

}  // namespace

unsigned char BakeMapByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<unsigned char>(255.0f * value);
}

int WriteTiffFloatRGB(const std::string& path, int width, int height, const float* map) {
  if (width <= 0 || height <= 0 || !map) return 0;
  const size_t rowFloats = static_cast<size_t>(width) * 3;
  std::vector<float> pixels;
  if (!BakeAllocate(pixels, rowFloats * static_cast<size_t>(height), 0.0f)) return 0;
  for (int y = 0; y < height; ++y) {
    float* row = &pixels[static_cast<size_t>(height - 1 - y) * rowFloats];
    const float* values = map + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < 3; ++k) row[3 * x + k] = values[x];
    }
  }
  // The old map stays until the new one is whole on disk.
  const bool written = QvReplaceFileByWriter(path, [&](const std::string& name) {
    return WriteFloatTiff(name, width, height, pixels);
  });
  return written ? 1 : 0;
}

const char* BakeTgaLoadErrorText(int status) {
  switch (status) {
    case kQvTgaUnsupportedType:
      return "COMPRESSED FILE\n";
    case kQvTgaNoMemory:
      return "MEMORY ERROR\n";
    case kQvTgaColourMapped:
      return "INDEXED COLOR\n";
    case kQvTgaReadError:
      return "FILE READ ERROR\n";
    case kQvTgaCannotOpen:
      return "FILE OPEN ERROR\n";
    case kQvTgaBadImage:
      return "BAD IMAGE\n";
    case kQvTgaTooLarge:
      return "IMAGE TOO LARGE\n";
    default:
      return "";
  }
}

bool WriteOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const bool written =
      WriteGreyMap(maps, maps.occlusionNormals, options.outputPath[kBakeOcclusionMap],
                   options.occlusionType, kOcclusionTexts, report);
  report.Log(kOcclusionTexts.freeBuffer);
  BakeMaps::Free(maps.occlusionSamples);
  BakeMaps::Free(maps.occlusionNormals);
  report.Log(kDone);
  return written;
}

bool WriteSoftOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const bool written =
      WriteGreyMap(maps, maps.softOcclusion, options.outputPath[kBakeSoftOcclusionMap],
                   options.softOcclusionType, kSoftOcclusionTexts, report);
  FreeLogged(report, kSoftOcclusionTexts.freeBuffer, maps.softOcclusion);
  return written;
}

bool WriteNormalMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  return WriteImageMap(maps, maps.normal, 3, ImageLayout::kChannels,
                       options.outputPath[kBakeNormalMap], kNormalTexts, report, false);
}

bool WriteCavityMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const bool written =
      WriteImageMap(maps, maps.cavity, 1, ImageLayout::kGrey, options.outputPath[kBakeCavityMap],
                    kCavityTexts, report, false);
  report.SetProgress(100, nullptr);
  report.Log(kDone);
  return written;
}

bool WriteDisplacementTiff(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  if (options.displacementType != kBakeOutputTiff) return true;
  const bool ok = maps.displacement.size() >= maps.TexelCount() &&
                  WriteTiffFloatRGB(options.outputPath[kBakeDisplacementMap], maps.width,
                                    maps.height, maps.displacement.data()) == 1;
  return LogWrite(report, kDisplacementTexts.writeTiff, kDisplacementTexts, ok);
}

bool WriteDisplacementMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  std::vector<unsigned char> image;
  if (!MakeImage(maps, maps.displacement, 1, ImageLayout::kGrey, image)) {
    report.Log(kDisplacementTexts.allocateError);
    return false;
  }
  FreeLogged(report, kDisplacementTexts.freeBuffer, maps.displacement);
  bool written = false;
  if (options.displacementType == kBakeOutputTga) {
    report.Log(kDisplacementTexts.writeTga);
    written = SaveTga(options.outputPath[kBakeDisplacementMap], maps, 24, image);
    report.Log(written ? kDone : kDisplacementTexts.writeError);
  }
  FreeLogged(report, kDisplacementTexts.freeImage, image);
  return written;
}

bool WriteColourMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  return WriteImageMap(maps, maps.colour, maps.colourChannels, ImageLayout::kChannels,
                       options.outputPath[kBakeColourMap], kColourTexts, report, true);
}
