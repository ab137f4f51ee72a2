/*
 * Turns a bake's finished float buffers into image files and puts into words what became of each
 * one. An 8-bit map goes through MakeImage, then WriteTga and SaveTga, while a float map goes
 * through WriteTiff and WriteTiffFloatRGB; both paths end in Written, which logs the result and
 * appends it to the caller's outcomes. The outcomes later feed the counting and message functions
 * at the end. The public writers free the map buffers they consume, so a buffer must be complete
 * before its writer is called and must not be expected afterwards. For the displacement the order
 * matters: WriteDisplacementTiff reads the buffer that WriteDisplacementMapFile frees.
 */
#include "extensions/bake/BakeMapFiles.h"

#include <tiffio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "extensions/bake/BakeParallel.h"
#include "extensions/bake/BakeReport.h"
#include "geometry/QvTgaCodec.h"
#include "scene/QvFileIo.h"

namespace {

// Closes a log step that was announced by a line ending in "..."; the file writers and both
// FreeLogged overloads share it.
const char* const kDone = "done\n";
// "Saved normal map as <full path>".
const char* const kSavedAs[2] = {"Saved ", " as "};
// Becomes the reason in an outcome, so it has no full stop or newline: BakeMapFailureMessage puts
// it in brackets.
const char kNoMemoryForImage[] = "not enough memory for its image";

// The maps' names in messages, in BakeMapKind order.
const char* const kMapNames[kBakeMapKindCount] = {"normal map",
                                                  "displacement map",
                                                  "hardware ambient occlusion map",
                                                  "software ambient occlusion map",
                                                  "color map",
                                                  "cavity map"};

// Entries a parallel range of an image's conversion holds at least.
constexpr size_t kEntriesPerRange = 65536;

// The texts of one map's file lines.
struct MapTexts {
  // Selects the map's name in the "Saved ..." line and is copied into the outcome.
  int map;                    // BakeMapKind
  // Null for the normal, cavity and colour maps, whose writers have no float path. A map that is
  // to go through WriteTiff needs a text here.
  const char* writeTiff;      // announcing the float file
  const char* writeTga;       // announcing the 8-bit file
  // Has no newline, unlike the other texts, because Written appends the path, the reason and the
  // line end.
  const char* writeError;     // followed by the path and the reason
  const char* allocateError;  // the 8-bit image could not be made
  const char* freeImage;
  const char* freeBuffer;
};

// The tables are filled by position, so a field added to MapTexts or moved in it must be matched
// in all six of them.
const MapTexts kOcclusionTexts = {
    kBakeOcclusionMap,
    "Write hardware ambient occlusion map file...\n",
    "Write hardware ambient occlusion map file...\n",
    "Error: Couldn't write hardware ambient occlusion map file",
    "Error: Couldn't allocate hardware ambient occlusion map image.\n",
    "Free hardware ambient occlusion map image...\n",
    "Free hardware ambient occlusion map buffer...\n"};
const MapTexts kSoftOcclusionTexts = {
    kBakeSoftOcclusionMap,
    "Write ambient software ambient occlusion map file...\n",
    "Write software ambient occlusion map file...\n",
    "Error: Couldn't write software ambient occlusion map file",
    "Error: Couldn't allocate software ambient occlusion map image.\n",
    "Free software ambient occlusion map image...\n",
    "Free software ambient occlusion map buffer...\n"};
// The null stands in the writeTiff position: this map is written only as an 8-bit image.
const MapTexts kNormalTexts = {kBakeNormalMap,
                               nullptr,
                               "Write normal map file...\n",
                               "Error: Couldn't write normal map file",
                               "Error: Couldn't allocate normal map image.\n",
                               "Free normal map image...\n",
                               "Free normal map buffer...\n"};
const MapTexts kCavityTexts = {kBakeCavityMap,
                               nullptr,
                               "Write cavity map file...\n",
                               "Error: Couldn't write cavity map file",
                               "Error: Couldn't allocate cavity map image.\n",
                               "Free cavity map image...\n",
                               "Free cavity map buffer...\n"};
const MapTexts kDisplacementTexts = {kBakeDisplacementMap,
                                     "Write displacement map file...\n",
                                     "Write displacement map file...\n",
                                     "Error: Couldn't write displacement map file",
                                     "Error: Couldn't allocate displacement map image.\n",
                                     "Free displacement map image...\n",
                                     "Free displacement map buffer...\n"};
const MapTexts kColourTexts = {kBakeColourMap,
                               nullptr,
                               "Write color map file...\n",
                               "Error: Couldn't write color map file",
                               "Error: Couldn't allocate color map image.\n",
                               "Free color map image...\n",
                               "Free color map buffer...\n"};

// How a map's texels become the bytes of its 8-bit image.
enum class ImageLayout {
  // The image has 3 bytes per texel although the map has one float, so it always goes with a file
  // depth of 24.
  kGrey,      // one float per texel, written as grey into red, green and blue
  // The image has as many bytes per texel as the map has channels, so the depth must be 8 x
  // channels.
  kChannels,  // every float its own byte
};

// Makes the whole 8-bit image in memory and leaves the float map unchanged, so the caller can free
// the map once this returns true. The map may be longer than needed: the hardware occlusion passes
// a buffer in which only the first float per texel count, width x height of them, holds the
// result.
bool MakeImage(const BakeMaps& maps, const std::vector<float>& map, int channels,
               ImageLayout layout, std::vector<unsigned char>& image) {
  const size_t texels = maps.TexelCount();
  // The sign is tested first because the product is unsigned: a negative channel count would turn
  // into a huge number there.
  if (channels <= 0 || map.size() < texels * channels) return false;
  if (layout == ImageLayout::kGrey) {
    if (!BakeAllocate(image, texels * 3, 0)) return false;
    // Texel i writes only bytes 3i to 3i + 2, so ranges that run at the same time never touch the
    // same byte and need no lock.
    BakeForRanges(texels, kEntriesPerRange, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const unsigned char grey = BakeMapByte(map[i]);
        for (int k = 0; k < 3; ++k) image[3 * i + k] = grey;
      }
    });
    return true;
  }
  // Counts floats, not texels: 10 texels of 3 channels are 30 entries, each converted on its own
  // without regard to texel borders.
  const size_t count = texels * channels;
  if (!BakeAllocate(image, count, 0)) return false;
  BakeForRanges(count, kEntriesPerRange, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) image[i] = BakeMapByte(map[i]);
  });
  return true;
}

bool SaveTga(const std::string& path, const BakeMaps& maps, int depth,
             std::vector<unsigned char>& image, std::string& error) {
  // The sizes are cast to 16-bit signed numbers below; 32767 is the largest that fits, and 32768
  // would not survive the cast. The text set here reaches the user through BakeMapWriteReason.
  if (maps.width > INT16_MAX || maps.height > INT16_MAX) {
    error = "the map is too large for a TGA file";
    return false;
  }
  // The old map stays until the new one is whole on disk.
  return QvReplaceFileByWriter(
      path,
      [&](const std::string& name) {
        // Writes to the name the replacing helper hands in, not to path; writing to path directly
        // would defeat keeping the old file until the new one is whole.
        return QvTgaSave(name.c_str(), static_cast<int16_t>(maps.width),
                         static_cast<int16_t>(maps.height), static_cast<uint8_t>(depth),
                         image.data()) == kQvTgaOk;
      },
      &error);
}

// What became of a map's file: "done" and the path it was written to, or
// the map's error line with the path and the reason; kept in outcomes.
bool Written(BakeReport& report, const MapTexts& texts, const std::string& path, bool written,
             const std::string& writerError, BakeMapFileOutcomes* outcomes) {
  // Filled in for success and failure alike, so the number of outcomes is the number of files
  // attempted.
  BakeMapFileOutcome outcome;
  outcome.map = texts.map;
  outcome.path = BakeFullPath(path);
  outcome.written = written;
  if (written) {
    report.Log(kDone);
    report.Log(std::string(kSavedAs[0]) + BakeMapName(texts.map) + kSavedAs[1] + outcome.path +
               "\n");
  } else {
    // Worked out from the path as it was asked for, after the attempt, so the folder checks see
    // the disk as it is at this moment.
    outcome.reason = BakeMapWriteReason(path, writerError);
    // Gives, for example, "Error: Couldn't write normal map file /out/n.tga: the disk is full."
    // With an empty path the space before it goes too, and the colon follows "file" directly.
    report.Log(std::string(texts.writeError) + (outcome.path.empty() ? "" : " " + outcome.path) +
               ": " + outcome.reason + ".\n");
  }
  if (outcomes) outcomes->push_back(outcome);
  // Passes the flag through unchanged, so that a writer can report and return in one statement.
  return written;
}

// An 8-bit image that could not be made: its line, and no file.
void NotMade(BakeReport& report, const MapTexts& texts, const std::string& path,
             BakeMapFileOutcomes* outcomes) {
  report.Log(texts.allocateError);
  if (outcomes) outcomes->push_back({texts.map, BakeFullPath(path), false, kNoMemoryForImage});
}

// The line is logged before the buffer goes and "done" after it, so the log shows which step was
// under way. The buffer is empty afterwards, and a writer called again for the same map would find
// too few values.
void FreeLogged(BakeReport& report, const char* line, std::vector<float>& buffer) {
  report.Log(line);
  BakeMaps::Free(buffer);
  report.Log(kDone);
}

void FreeLogged(BakeReport& report, const char* line, std::vector<unsigned char>& image) {
  report.Log(line);
  // Swapping with an empty temporary gives the memory back at once; clear() would keep the
  // capacity.
  std::vector<unsigned char>().swap(image);
  report.Log(kDone);
}

// The float file of a map, announced.
bool WriteTiff(BakeMaps& maps, const std::vector<float>& map, const std::string& path,
               const MapTexts& texts, BakeReport& report, BakeMapFileOutcomes* outcomes) {
  report.Log(texts.writeTiff);
  std::string error;
  // The size is tested first, so a buffer that is too short is never read. In that case error
  // stays empty and BakeMapWriteReason falls back to its own wording.
  const bool ok = map.size() >= maps.TexelCount() &&
                  WriteTiffFloatRGB(path, maps.width, maps.height, map.data(), &error) == 1;
  return Written(report, texts, path, ok, error, outcomes);
}

// The 8-bit file of a map, announced.
bool WriteTga(BakeMaps& maps, std::vector<unsigned char>& image, int depth, const std::string& path,
              const MapTexts& texts, BakeReport& report, BakeMapFileOutcomes* outcomes) {
  report.Log(texts.writeTga);
  std::string error;
  // The depth must match the layout the image was made with, since SaveTga passes it on without
  // comparing it with the image's size.
  const bool ok = SaveTga(path, maps, depth, image, error);
  return Written(report, texts, path, ok, error, outcomes);
}

// The two occlusion maps: a float file or a grey 8-bit one by their type;
// types other than 1 and 2 write nothing.
bool WriteGreyMap(BakeMaps& maps, const std::vector<float>& map, const std::string& path, int type,
                  const MapTexts& texts, BakeReport& report, BakeMapFileOutcomes* outcomes) {
  // Stays false for a type that writes nothing; no outcome is added then either, so such a map
  // counts neither as written nor as failed.
  bool written = false;
  if (type == kBakeOutputTiff) {
    written = WriteTiff(maps, map, path, texts, report, outcomes);
  } else if (type == kBakeOutputTga) {
    std::vector<unsigned char> image;
    if (!MakeImage(maps, map, 1, ImageLayout::kGrey, image)) {
      NotMade(report, texts, path, outcomes);
    } else {
      written = WriteTga(maps, image, 24, path, texts, report, outcomes);
      // Only the temporary image is released here. The float buffers are left to the callers,
      // because the hardware occlusion has two of them to free.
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
                   bool freeOnFailure, BakeMapFileOutcomes* outcomes) {
  std::vector<unsigned char> image;
  if (!MakeImage(maps, map, channels, layout, image)) {
    NotMade(report, texts, path, outcomes);
    // Without the flag the float buffer is still held when this returns false.
    if (freeOnFailure) FreeLogged(report, texts.freeBuffer, map);
    return false;
  }
  // The image now holds all that the file needs, so the larger float buffer goes before the write
  // instead of staying in memory alongside it.
  FreeLogged(report, texts.freeBuffer, map);
  // Colour with 3 channels gives 24 bits and with 4 channels 32; a grey image has three equal
  // bytes per texel, hence 24.
  const int depth = layout == ImageLayout::kGrey ? 24 : 8 * channels;
  const bool written = WriteTga(maps, image, depth, path, texts, report, outcomes);
  FreeLogged(report, texts.freeImage, image);
  return written;
}

// The float strip and its directory, written to path.
bool WriteFloatTiff(const std::string& path, int width, int height, std::vector<float>& pixels) {
  // Mode "w" starts a new file, so the name given here is the one from the replacing helper and
  // not the user's existing map.
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  // Declares the first stored row to be the top one, which is why WriteTiffFloatRGB turns the
  // map's rows round beforehand.
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
  // All rows go into one strip, so the single write to strip 0 below covers the whole image.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
  // Without this tag readers take the samples for unsigned integers, the TIFF default, and 32-bit
  // floats would come out as nonsense.
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  const tmsize_t bytes = static_cast<tmsize_t>(pixels.size() * sizeof(float));
  // The call returns the number of bytes written, or -1 on an error, so only the full count passes
  // as success.
  bool ok = TIFFWriteEncodedStrip(tiff, 0, pixels.data(), bytes) == bytes;
  // The directory goes out with the flush; a full disk shows there.
  ok = TIFFFlush(tiff) == 1 && ok;
  // Reached after a failed write as well, so the handle is always released. Closing returns no
  // status, which is why the result is taken from the strip and the flush before it.
  TIFFClose(tiff);
  return ok;
}

}  // namespace

// Cuts off instead of rounding: 0.5 gives 127.5 and so 127, 0.999 gives 254, and only 1 or more
// gives 255.
unsigned char BakeMapByte(float value) {
  // Written as a negated test so that a value that is not a number, for which each comparison is
  // false, also ends here and never reaches the cast.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<unsigned char>(255.0f * value);
}

int WriteTiffFloatRGB(const std::string& path, int width, int height, const float* map,
                      std::string* error) {
  // Sizes below 1 must stop here, as the casts to size_t further down would turn a negative one
  // into a huge number.
  if (width <= 0 || height <= 0 || !map) {
    if (error) *error = "the map is empty";
    return 0;
  }
  // Widened before multiplying: 40000 x 40000 texels x 3 is 4.8 billion floats, more than an int
  // can hold.
  const size_t rowFloats = static_cast<size_t>(width) * 3;
  std::vector<float> pixels;
  if (!BakeAllocate(pixels, rowFloats * static_cast<size_t>(height), 0.0f)) {
    if (error) *error = "not enough memory for the file's pixels";
    return 0;
  }
  for (int y = 0; y < height; ++y) {
    // Turns the map upside down: with height 4, map row 0 goes to file row 3 and map row 3 to file
    // row 0.
    float* row = &pixels[static_cast<size_t>(height - 1 - y) * rowFloats];
    const float* values = map + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The one value is repeated for red, green and blue, so 2 texels a, b become a a a b b b.
      for (int k = 0; k < 3; ++k) row[3 * x + k] = values[x];
    }
  }
  // The old map stays until the new one is whole on disk.
  const bool written = QvReplaceFileByWriter(
      path, [&](const std::string& name) { return WriteFloatTiff(name, width, height, pixels); },
      error);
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
    // Any status not listed gives the empty text too, so an empty text alone does not prove that
    // the load succeeded.
    default:
      return "";
  }
}

bool WriteOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                           BakeMapFileOutcomes* outcomes) {
  const bool written =
      WriteGreyMap(maps, maps.occlusionNormals, options.outputPath[kBakeOcclusionMap],
                   options.occlusionType, kOcclusionTexts, report, outcomes);
  // One pair of log lines covers two buffers, so FreeLogged, which frees one, does not fit. Both
  // are freed whether or not the file was written.
  report.Log(kOcclusionTexts.freeBuffer);
  BakeMaps::Free(maps.occlusionSamples);
  BakeMaps::Free(maps.occlusionNormals);
  report.Log(kDone);
  return written;
}

bool WriteSoftOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                               BakeMapFileOutcomes* outcomes) {
  const bool written =
      WriteGreyMap(maps, maps.softOcclusion, options.outputPath[kBakeSoftOcclusionMap],
                   options.softOcclusionType, kSoftOcclusionTexts, report, outcomes);
  // Runs after a failed write too; the ray-cast values cannot be written a second time without
  // being computed again.
  FreeLogged(report, kSoftOcclusionTexts.freeBuffer, maps.softOcclusion);
  return written;
}

bool WriteNormalMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes) {
  // The false means that the normals stay in memory when the 8-bit image cannot be made.
  return WriteImageMap(maps, maps.normal, 3, ImageLayout::kChannels,
                       options.outputPath[kBakeNormalMap], kNormalTexts, report, false, outcomes);
}

bool WriteCavityMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes) {
  const bool written =
      WriteImageMap(maps, maps.cavity, 1, ImageLayout::kGrey, options.outputPath[kBakeCavityMap],
                    kCavityTexts, report, false, outcomes);
  // Done after a failure as well, so that the progress does not stay open; this is why the result
  // is kept in a variable rather than returned at once.
  report.SetProgress(100, nullptr);
  report.Log(kDone);
  return written;
}

bool WriteDisplacementTiff(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                           BakeMapFileOutcomes* outcomes) {
  // True here means that nothing went wrong, not that a file exists. No outcome is added for the
  // other types.
  if (options.displacementType != kBakeOutputTiff) return true;
  return WriteTiff(maps, maps.displacement, options.outputPath[kBakeDisplacementMap],
                   kDisplacementTexts, report, outcomes);
}

bool WriteDisplacementMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                              BakeMapFileOutcomes* outcomes) {
  const std::string& path = options.outputPath[kBakeDisplacementMap];
  const bool tga = options.displacementType == kBakeOutputTga;
  std::vector<unsigned char> image;
  // The image is made whatever the type, so even for a TIFF displacement a failed allocation ends
  // the step with false and leaves the buffer in place.
  if (!MakeImage(maps, maps.displacement, 1, ImageLayout::kGrey, image)) {
    // Only the TGA needs the image; the float file is written already.
    if (tga)
      NotMade(report, kDisplacementTexts, path, outcomes);
    else
      report.Log(kDisplacementTexts.allocateError);
    return false;
  }
  FreeLogged(report, kDisplacementTexts.freeBuffer, maps.displacement);
  // Stays false for a TIFF displacement even when all goes well, because no file is written here;
  // the result for that file comes from WriteDisplacementTiff.
  bool written = false;
  if (tga) written = WriteTga(maps, image, 24, path, kDisplacementTexts, report, outcomes);
  FreeLogged(report, kDisplacementTexts.freeImage, image);
  return written;
}

bool WriteColourMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes) {
  // The channel count comes from the maps, and MakeImage refuses zero or less. The true frees the
  // colour buffer even when the image fails.
  return WriteImageMap(maps, maps.colour, maps.colourChannels, ImageLayout::kChannels,
                       options.outputPath[kBakeColourMap], kColourTexts, report, true, outcomes);
}

// ---- the files' names and what became of them ----------------------------------------------

namespace {

// The extension a file of the type gets; null for a type that writes none.
const char* TypeExtension(int type) {
  if (type == kBakeOutputTga) return "tga";
  if (type == kBakeOutputTiff) return "tiff";
  return nullptr;
}

// The type whose files carry the extension (lower case); 0 for none.
int TypeOfExtension(const std::string& extension) {
  // The comparison is exact, so "TGA" would not be recognised; callers pass the result of
  // QvLowerExtension.
  if (extension == "tga") return kBakeOutputTga;
  if (extension == "tiff" || extension == "tif") return kBakeOutputTiff;
  return 0;
}

// Whether the system's text for an error number is the writer's.
bool IsError(const std::string& writerError, std::initializer_list<int> numbers) {
  // The writer hands back only a text, so the error number is recognised by comparing that text
  // with the system's own for each candidate.
  for (int number : numbers)
    if (writerError == std::strerror(number)) return true;
  return false;
}

}  // namespace

const char* BakeMapName(int map) {
  // An index outside the table gives the plain word "map" instead of a read past its end.
  return map >= 0 && map < kBakeMapKindCount ? kMapNames[map] : "map";
}

int BakeMapOutputType(const BakeMapOptions& options, int map) {
  switch (map) {
    case kBakeDisplacementMap:
      return options.displacementType;
    case kBakeOcclusionMap:
      return options.occlusionType;
    case kBakeSoftOcclusionMap:
      return options.softOcclusionType;
    // The normal, cavity and colour maps have no type option of their own and end here.
    default:
      return kBakeOutputTga;
  }
}

std::string BakeMapFilePath(const std::string& path, int type) {
  const char* own = TypeExtension(type);
  // A path without a file name is left alone; otherwise a folder path would gain an extension and
  // become a file. It also ensures that path.back() further down has a character to read.
  if (!own || QvFileNameOf(path).empty()) return path;
  const std::string extension = QvLowerExtension(path);
  const int extensionType = TypeOfExtension(extension);
  // The type is TGA or TIFF by now, so the 0 of an unknown extension cannot match. "tif" and
  // "tiff" count as the same type, and a name ending in "tif" is not respelled.
  if (extensionType == type) {
    const std::string stem = path.substr(0, path.size() - extension.size() - 1);
    // Looks for a second extension under the first. For "x.tga.tiff" the stem is "x.tga" and the
    // inner extension "tga"; the last line of this branch then joins "x." and "tiff".
    const std::string inner = QvLowerExtension(stem);
    const int innerType = TypeOfExtension(inner);
    if (innerType == 0) return path;
    // "x.tif.tiff": the name had the type's extension already.
    if (innerType == type) return stem;
    // "x.tga.tiff": the other format's goes.
    return stem.substr(0, stem.size() - inner.size()) + path.substr(stem.size() + 1);
  }
  // Keeps the dot and changes only what follows it: "disp.tga" as TIFF is cut to "disp." and
  // becomes "disp.tiff".
  if (extensionType != 0) return path.substr(0, path.size() - extension.size()) + own;
  // An unknown extension is taken as part of the name: "disp.v2" becomes "disp.v2.tiff". A
  // trailing dot is used, so "disp." does not get two.
  return path + (path.back() == '.' ? "" : ".") + own;
}

void BakeConformMapPaths(BakeMapOptions& options) {
  // Reads the output types as they are now, so it has to run again after a type is changed.
  for (int map = 0; map < kBakeMapKindCount; ++map)
    options.outputPath[map] =
        BakeMapFilePath(options.outputPath[map], BakeMapOutputType(options, map));
}

std::string BakeFullPath(const std::string& path) {
  if (path.empty()) return path;
  // Takes the error as a value instead of an exception; if the working folder cannot be found, the
  // path is returned as given.
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  // Normalising works on the text alone, turning "/a/b/../c" into "/a/c", so the file need not
  // exist and symbolic links are not followed.
  return ec ? path : full.lexically_normal().string();
}

// The tests run from the outside in, and the first that holds decides: the folder, then the name,
// then the writer's text. A missing folder is thus named as such, even if the system's text would
// only say that no such file exists.
std::string BakeMapWriteReason(const std::string& path, const std::string& writerError) {
  namespace fs = std::filesystem;
  if (path.empty()) return "no file name was given";
  const std::string full = BakeFullPath(path);
  std::string folder = fs::path(full).parent_path().string();
  if (folder.empty()) folder = "/";
  std::error_code ec;
  // These overloads report trouble through ec and do not throw, which matters as this runs while a
  // failure is already being handled.
  if (!fs::exists(folder, ec)) return "the folder " + folder + " does not exist";
  if (!fs::is_directory(folder, ec)) return folder + " is not a folder";
  if (fs::is_directory(full, ec)) return "a folder of that name is there";
  if (IsError(writerError, {EACCES, EPERM, EROFS}))
    return "no permission to write in the folder " + folder;
  if (IsError(writerError, {ENOSPC, EDQUOT})) return "the disk is full";
  // Texts that are not system errors come through here, such as the one about a map too large for
  // TGA.
  if (!writerError.empty()) return writerError;
  return "the file could not be written";
}

std::string BakeMapFailureMessage(const BakeMapFileOutcomes& outcomes) {
  const int failed = BakeMapFilesFailed(outcomes);
  if (failed == 0) return std::string();
  // The noun follows the total, not the failures: one failure among two files reads "Couldn't
  // write 1 of 2 map files:".
  std::string text = "Couldn't write " + std::to_string(failed) + " of " +
                     std::to_string(outcomes.size()) +
                     (outcomes.size() == 1 ? " map file:\n" : " map files:\n");
  for (const BakeMapFileOutcome& o : outcomes) {
    if (o.written) continue;
    // The text so far ends in a newline, so this one leaves an empty line before each entry.
    text += "\n";
    text += BakeMapName(o.map);
    if (!o.path.empty()) text += ": " + o.path;
    text += "\n(" + o.reason + ")\n";
  }
  return text;
}

int BakeMapFilesWritten(const BakeMapFileOutcomes& outcomes) {
  int n = 0;
  for (const BakeMapFileOutcome& o : outcomes) n += o.written ? 1 : 0;
  return n;
}

int BakeMapFilesFailed(const BakeMapFileOutcomes& outcomes) {
  // Derived from the total, so written and failed files always add up to the number of outcomes.
  return static_cast<int>(outcomes.size()) - BakeMapFilesWritten(outcomes);
}

std::string BakeMapFilesText(int written, int failed) {
  const int total = written + failed;
  if (total == 0) return "(no map written)";
  // The plural follows the total as well: 0 written and 1 failed gives "(0 of 1 map written, 1
  // could not be written)".
  const std::string maps = total == 1 ? " map" : " maps";
  if (failed == 0) return "(" + std::to_string(written) + maps + " written)";
  return "(" + std::to_string(written) + " of " + std::to_string(total) + maps + " written, " +
         std::to_string(failed) + " could not be written)";
}
