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

// A map value as an 8-bit channel: clamped to 0..1, then the integer part
// of 255 x value (a value that is not a number gives 0).
unsigned char BakeMapByte(float value);

// Writes width x height values of map (one float per texel) as an RGB TIFF
// of 32-bit IEEE floats with R = G = B, in one uncompressed strip. Returns 1
// when the whole file was written, 0 when the buffer cannot be had or the
// file cannot be opened or written.
int WriteTiffFloatRGB(const std::string& path, int width, int height, const float* map);

// The reference texture's load status as the bake logs it after "Error
// loading reference colormap: " (a line of its own); empty for success.
const char* BakeTgaLoadErrorText(int status);

// Each returns true when its file was written.
//
// The graphics-card occlusion (the first width x height floats of
// maps.occlusionNormals), as TIFF or TGA by options.occlusionType; frees
// both occlusion buffers.
bool WriteOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The ray-cast occlusion, by options.softOcclusionType; frees its buffer.
bool WriteSoftOcclusionMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The encoded normal map; frees its buffer once the image is made.
bool WriteNormalMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The cavity map; frees its buffer once the image is made, then closes the
// cavity map's progress.
bool WriteCavityMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The displacement's float file, written before the values are normalised,
// when options.displacementType asks for TIFF (else nothing, true).
bool WriteDisplacementTiff(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The normalised displacement as TGA when options.displacementType asks for
// it; the 8-bit image is made (and the buffer freed) for either type.
bool WriteDisplacementMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// The colour map with maps.colourChannels channels; frees its buffer.
bool WriteColourMapFile(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
