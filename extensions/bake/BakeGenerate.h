// One bake from start to written files: the map options decide which maps
// are made; the mask and the buffers are allocated, the ray-cast workers
// fill them from the cage and the prepared reference, the graphics-card
// occlusion runs where the window side lends it, and each map is finished
// and written in a fixed order (graphics-card occlusion, ray-cast
// occlusion, normal, cavity, displacement, colour), each to its path made
// to agree with the format chosen for it. Everything is reported through the
// log and the progress window; message boxes tell "No maps selected." and,
// once at the end, every map whose file could not be written. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extensions/bake/BakeMapFiles.h"
#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeOptions.h"
#include "extensions/bake/BakeTriangle.h"

class BakeOctree;
class BakeReport;
class DummyOctree;
class QvProgressChannel;
class QvThreadPool;

struct BakeGenerateInput {
  // As the window gave them; maps that cannot be made are switched off in
  // the run's own copy.
  BakeMapOptions options;
  const std::vector<BakeTriangle>* cage = nullptr;
  const BakeOctree* reference = nullptr;  // over the prepared reference
  const DummyOctree* dummies = nullptr;   // the occlusion dummies; null when none
  int rule = 3;                           // "intersectrule": 1 inside, 2 outside, 3 both sides
  float unitScale = 1.0f;                 // the reference's: displacement in model units
  // The view's reference texture (the colour source "texture").
  int referenceTextureLoaded = 0;
  std::string referenceTexturePath;
  const std::vector<BakeVec3>* skylightDirections = nullptr;
  QvThreadPool* pool = nullptr;  // the shared pool when null
  int processorCount = 0;        // logged as found; the system's count when 0
  // Where the workers publish progress for the calling thread (null: a
  // channel of the run's own).
  QvProgressChannel* channel = nullptr;
  // Lent by the window side; unset without a display, which turns the
  // graphics-card occlusion map off.
  std::function<int()> maxTextureSize;
  std::function<int(BakeMaps& maps, int shadowMapSize)> traceOcclusion;
  // Shows a message box; unset: the text goes to the log.
  std::function<void(const char* text, const char* caption)> messageBox;
};

struct BakeGenerateResult {
  bool ran = false;  // the workers ran (the maps were made, whatever their files)
  uint64_t raysFired = 0;
  BakeMapFileOutcomes files;  // every map file written or attempted, in order
};

BakeGenerateResult BakeGenerateMaps(const BakeGenerateInput& input, BakeReport& report);
