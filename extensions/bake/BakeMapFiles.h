// Writing a bake's finished maps: 24-bit TGA images (8 x channels bits for
// colour) through the program's TGA writer, and floating-point RGB TIFF for
// the displacement and the two occlusion maps. Each map's writer logs its
// lines and frees the map's buffers as it goes. GUI thread.
//
// Map row 0 (texture coordinate v = 0) is the bottom row in both formats:
// the TGA writer stores the first row at the bottom, and the TIFF, whose
// first row is its top, gets the map's rows from the last to the first.
#pragma once

#include <string>
#include <vector>

#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeOptions.h"

class BakeReport;

// ---- the files' names and what became of them ----------------------------------------------

// The map's name in messages: "normal map", "color map" ...
const char* BakeMapName(int map);  // BakeMapKind

// The format a map is written in: the displacement's and the occlusions'
// as their radio buttons chose (options.*Type), TGA for the others.
int BakeMapOutputType(const BakeMapOptions& options, int map);

// The path a map file of that output type is written to, whether typed or
// picked: a name that carries the type's extension ("tga"; "tiff" or "tif")
// stays as it is, one that carries the other format's has it replaced, one
// with none or another gets the type's appended ("disp" is "disp.tiff").
// A doubled extension a file dialog may leave ("x.tif.tiff", "x.tga.tiff")
// keeps one, the type's. An empty path and a type that writes no file
// leave the path as it is.
std::string BakeMapFilePath(const std::string& path, int type);
// Every output path made to agree with its map's output type.
void BakeConformMapPaths(BakeMapOptions& options);

// The path as the user should read it: absolute, against the working folder
// for a bare name; empty stays empty.
std::string BakeFullPath(const std::string& path);

// Why the file at path could not be written, told to the user: no name, a
// folder that is missing or is not one, a folder of that name, no
// permission, a full disk; otherwise the writer's own text (writerError, as
// strerror gives it), or a plain "could not be written".
std::string BakeMapWriteReason(const std::string& path, const std::string& writerError);

// What became of one map's file in a bake.
struct BakeMapFileOutcome {
  int map = kBakeNormalMap;  // BakeMapKind
  std::string path;          // as written to (BakeFullPath)
  bool written = false;
  std::string reason;  // why not, when not written
};
using BakeMapFileOutcomes = std::vector<BakeMapFileOutcome>;

// The message naming every map whose file could not be written, with its
// path and reason; empty when all were written.
std::string BakeMapFailureMessage(const BakeMapFileOutcomes& outcomes);
// The counts of written and failed files.
int BakeMapFilesWritten(const BakeMapFileOutcomes& outcomes);
int BakeMapFilesFailed(const BakeMapFileOutcomes& outcomes);
// The counts as the bake's closing line gives them: "(2 maps written)",
// "(1 of 2 maps written, 1 could not be written)", "(no map written)".
std::string BakeMapFilesText(int written, int failed);

// ---- the writers ----------------------------------------------------------------------------

// A map value as an 8-bit channel: clamped to 0..1, then the integer part
// of 255 x value (a value that is not a number gives 0).
unsigned char BakeMapByte(float value);

// Writes width x height values of map (one float per texel) as an RGB TIFF
// of 32-bit IEEE floats with R = G = B, in one uncompressed strip. Returns 1
// when the whole file was written, 0 when the buffer cannot be had or the
// file cannot be opened or written (with the system's reason in error).
int WriteTiffFloatRGB(const std::string& path, int width, int height, const float* map,
                      std::string* error = nullptr);

// The reference texture's load status as the bake logs it after "Error
// loading reference colormap: " (a line of its own); empty for success.
const char* BakeTgaLoadErrorText(int status);

// Each returns true when its file was written; a file that could not be
// written is logged with its path and reason. Each map whose file is
// written or fails is added to outcomes when given, and every file written
// is logged with its full path.
//
// The graphics-card occlusion (the first width x height floats of
// maps.occlusionNormals), as TIFF or TGA by options.occlusionType; frees
// both occlusion buffers.
bool WriteOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                           BakeMapFileOutcomes* outcomes = nullptr);
// The ray-cast occlusion, by options.softOcclusionType; frees its buffer.
bool WriteSoftOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                               BakeMapFileOutcomes* outcomes = nullptr);
// The encoded normal map; frees its buffer once the image is made.
bool WriteNormalMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes = nullptr);
// The cavity map; frees its buffer once the image is made, then closes the
// cavity map's progress.
bool WriteCavityMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes = nullptr);
// The displacement's float file, written before the values are normalised,
// when options.displacementType asks for TIFF (else nothing, true).
bool WriteDisplacementTiff(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                           BakeMapFileOutcomes* outcomes = nullptr);
// The normalised displacement as TGA when options.displacementType asks for
// it; the 8-bit image is made (and the buffer freed) for either type.
bool WriteDisplacementMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                              BakeMapFileOutcomes* outcomes = nullptr);
// The colour map with maps.colourChannels channels; frees its buffer.
bool WriteColourMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report,
                        BakeMapFileOutcomes* outcomes = nullptr);
