#include "extensions/bake/BakeGenerate.h"

#include <cstdio>
#include <memory>
#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeMapFiles.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakePostProcess.h"
#include "extensions/bake/BakeReport.h"
#include "extensions/bake/BakeSkylight.h"
#include "extensions/bake/BakeWorkers.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvStopRequest.h"
#include "geometry/QvTgaCodec.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

constexpr char kDone[] = "done\n";
constexpr char kStoppedNoMap[] = "Bake stopped: no map written.\n";
constexpr char kStoppedLaterMaps[] = "Bake stopped: the maps not yet written are left out.\n";

struct TgaDeleter {
  void operator()(QvTgaImage* image) const { QvTgaDestroy(image); }
};
using TgaImage = std::unique_ptr<QvTgaImage, TgaDeleter>;

std::string IntLine(const char* format, long long value) {
  char line[160];
  std::snprintf(line, sizeof line, format, value);
  return line;
}

// An allocation announced by its line and closed by "done"; the failure
// line otherwise.
bool Allocated(BakeReport& report, const char* announce, bool ok, const char* failure) {
  report.Log(announce);
  report.Log(ok ? kDone : failure);
  return ok;
}

// The colour buffer, announced; false, with the colour map off, when it
// cannot be had.
bool AllocateColour(BakeMaps& maps, int channels, const char* announce, const char* failure,
                    int& generate, BakeReport& report) {
  if (Allocated(report, announce, maps.AllocateColour(channels), failure)) return true;
  generate = 0;
  return false;
}

// The colour map's source: its buffer, and for the texture source the
// image it samples. False when the run ends (a buffer that cannot be had);
// a source that cannot be used only switches the colour map off.
bool PrepareColour(const BakeGenerateInput& in, BakeMapOptions& o, BakeMaps& maps, TgaImage& image,
                   BakeReport& report) {
  int& generate = o.generate[kBakeColourMap];
  if (!generate) return true;
  switch (o.colourSource) {
    case kBakeColourTexture: {
      report.Log("Colormap type: TEXTURE\n");
      if (!in.referenceTextureLoaded) {
        report.Log("No reference texture loaded, canceled colormap baking...\n");
        generate = 0;
        return true;
      }
      report.Log("Loading reference colormap...\n");
      image.reset(QvTgaLoad(in.referenceTexturePath.c_str()));
      const int status = image ? image->status : kQvTgaNoMemory;
      if (status != kQvTgaOk || !image->pixels || image->depth < 8) {
        // An image that did not load is never sampled: the colour map is
        // left out as without a texture.
        report.Log(std::string("Error loading reference colormap: ") +
                   BakeTgaLoadErrorText(status != kQvTgaOk ? status : kQvTgaBadImage));
        image.reset();
        generate = 0;
        return true;
      }
      report.Log(kDone);
      return AllocateColour(maps, image->depth / 8, "Alloc color map buffer...\n",
                            "Color map buffer creation failed\n", generate, report);
    }
    case kBakeColourGroups:
      report.Log("Colormap type: GROUPS\n");
      return AllocateColour(maps, 3, "Alloc groups color map buffer...\n",
                            "Groups color map buffer creation failed\n", generate, report);
    case kBakeColourVertex:
      report.Log("Colormap type: VCOLORS\n");
      if (!in.reference || !in.reference->Model().hasColours) {
        report.Log("Reference mesh has no vertex colors, canceled colormap baking...\n");
        generate = 0;
        return true;
      }
      return AllocateColour(maps, 3, "Alloc vcolors color map buffer...\n",
                            "Vcolors color map buffer creation failed\n", generate, report);
    default:
      report.Log("No colormap source chosen, canceled colormap baking...\n");
      generate = 0;
      return true;
  }
}

// Turns the graphics-card occlusion off where it cannot run: no pass lent,
// maps larger than the card's textures, no sky directions.
void CheckGraphicsCard(const BakeGenerateInput& in, BakeMapOptions& o, BakeReport& report) {
  int& generate = o.generate[kBakeOcclusionMap];
  if (!in.traceOcclusion) {
    if (generate) report.Log("Graphics-card ambient occlusion is not available, map skipped.\n");
    generate = 0;
    return;
  }
  const int maxSize = in.maxTextureSize ? in.maxTextureSize() : 0;
  report.Log(IntLine("Maximum texture size is %lld.\n", maxSize));
  if (o.width > maxSize || o.height > maxSize) {
    report.Log("Your hardware doesn't support that texture size, ambient occlusion aborted.\n");
    generate = 0;
  }
  static const std::vector<BakeVec3> kNone;
  if (generate &&
      !BakeHasSkylightDirections(in.skylightDirections ? *in.skylightDirections : kNone, report))
    generate = 0;
}

}  // namespace

BakeGenerateResult BakeGenerateMaps(const BakeGenerateInput& in, BakeReport& report) {
  BakeGenerateResult result;
  BakeMapOptions o = in.options;
  BakeConformMapPaths(o);
  if (!o.AnyMapSelected()) {
    if (in.messageBox)
      in.messageBox("No maps selected.", "Error");
    else
      report.Log("No maps selected.\n");
    return result;
  }
  if (!in.cage || !in.reference) {
    report.Log("Error: no cage or no reference to bake from.\n");
    return result;
  }
  report.Log("Search dist set to " + QvFixedText(o.searchDistance) + ".\n");
  char line[160];
  std::snprintf(line, sizeof line, "Maps resolution set to %d by %d.\n", o.width, o.height);
  report.Log(line);

  QvThreadPool& pool = in.pool ? *in.pool : QvThreadPool::Shared();
  const int processors = in.processorCount > 0 ? in.processorCount : QvThreadPool::ProcessorCount();
  const int threads = BakeChooseThreads(&report, o.multithreading, processors, pool);

  // Everything allocated from here on is freed on every return.
  BakeMaps maps;
  maps.width = o.width;
  maps.height = o.height;
  if (!maps.AllocateMask()) {
    report.Log("Mask buffer creation failed\n");
    return result;
  }
  CheckGraphicsCard(in, o, report);

  if (o.generate[kBakeNormalMap] &&
      !Allocated(report, "Alloc normal map buffer...\n", maps.AllocateNormal(),
                 "Normal map buffer creation failed\n"))
    return result;
  if (o.generate[kBakeCavityMap] &&
      !Allocated(report, "Alloc cavity normal buffer...\n", maps.AllocateCavityInput(),
                 "Cavity normal buffer creation failed\n"))
    return result;
  if (o.generate[kBakeDisplacementMap] &&
      !Allocated(report, "Alloc displacement map buffer...\n", maps.AllocateDisplacement(),
                 "Displacement map buffer creation failed\n"))
    o.generate[kBakeDisplacementMap] = 0;
  if (o.generate[kBakeOcclusionMap] &&
      !Allocated(report, "Alloc ambient occlusion map buffer...\n", maps.AllocateOcclusion(),
                 "Ambient occlusion map buffer creation failed\n"))
    o.generate[kBakeOcclusionMap] = 0;
  if (o.generate[kBakeSoftOcclusionMap] &&
      !Allocated(report, "Alloc software ambient occlusion map buffer...\n",
                 maps.AllocateSoftOcclusion(),
                 "Software ambient occlusion map buffer creation failed\n"))
    o.generate[kBakeSoftOcclusionMap] = 0;

  TgaImage image;
  if (!PrepareColour(in, o, maps, image, report)) return result;
  BakeSetSampling(&report, o, maps);

  report.SetProgress(0, kBakeGeneratingText);
  report.Log("Generating maps...\n");
  const BakeTreeTarget<BakeOctree> reference(*in.reference);
  std::unique_ptr<BakeTreeOccluder<DummyOctree>> dummies;
  if (in.dummies) dummies.reset(new BakeTreeOccluder<DummyOctree>(*in.dummies));
  BakeWorkerInput work;
  work.cage = in.cage;
  work.model = &in.reference->Model();
  work.reference = &reference;
  work.dummies = dummies.get();
  work.options = &o;
  work.rule = in.rule;
  if (image)
    work.texture = BakeTextureView{image->pixels, image->width, image->height, image->depth / 8};
  work.threads = threads;
  work.pool = &pool;
  work.channel = in.channel;
  work.report = &report;
  work.stopRequested = in.stopRequested;
  const BakeWorkerResult workers = BakeRunWorkers(work, maps);
  if (workers.stopped) {
    report.Log(kStoppedNoMap);
    report.SetProgress(100, nullptr);
    result.stopped = true;
    return result;
  }
  if (!workers.ok) {
    report.Log("Error: " + workers.error + "\n");
    report.SetProgress(100, nullptr);
    return result;
  }
  report.Log(kDone);
  result.ran = true;
  result.raysFired = workers.raysFired;

  // Between two maps: a stop leaves out the maps still to come, each map
  // written so far being whole.
  auto stopping = [&] {
    if (result.stopped || !in.stopRequested || !in.stopRequested()) return result.stopped;
    report.Log(kStoppedLaterMaps);
    report.SetProgress(100, nullptr);
    result.stopped = true;
    return true;
  };
  if (o.generate[kBakeOcclusionMap] && !stopping()) {
    const size_t directions = in.skylightDirections ? in.skylightDirections->size() : 0;
    report.Log(IntLine("Generated %lld hardware ambient occlusion shooting directions.\n",
                       static_cast<long long>(directions)));
    report.Log("Tracing hardware ambient occlusion...\n");
    // A pass that did not run leaves no map to finish or write.
    if (in.traceOcclusion(maps, o.shadowMapSize)) {
      FinishOcclusionMap(maps, maps.occlusionNormals, o, report);
      WriteOcclusionMapFile(maps, o, report, &result.files);
    }
  }
  if (o.generate[kBakeSoftOcclusionMap] && !stopping()) {
    FinishSoftOcclusionMap(maps, o, report);
    WriteSoftOcclusionMapFile(maps, o, report, &result.files);
  }
  if (o.generate[kBakeNormalMap] && !stopping()) {
    FinishNormalMap(maps, o, report);
    WriteNormalMapFile(maps, o, report, &result.files);
  }
  if (o.generate[kBakeCavityMap] && !stopping()) {
    if (FinishCavityMap(maps, o, report)) {
      WriteCavityMapFile(maps, o, report, &result.files);
    } else {
      report.Log("Cavity map buffer creation failed\n");
      report.SetProgress(100, nullptr);
    }
  }
  if (o.generate[kBakeDisplacementMap] && !stopping()) {
    const BakeValueRange range = FinishDisplacementMap(maps, o, in.unitScale, report);
    WriteDisplacementTiff(maps, o, report, &result.files);
    NormalizeDisplacementMap(maps, range, report);
    WriteDisplacementMapFile(maps, o, report, &result.files);
  }
  if (o.generate[kBakeColourMap] && !stopping()) {
    FinishColourMap(maps, o, report);
    image.reset();
    WriteColourMapFile(maps, o, report, &result.files);
  }
  maps.FreeAll();
  if (result.stopped) return result;
  report.Log(IntLine("Rays fired: %lld\n", static_cast<long long>(result.raysFired)));
  report.SetProgress(100, nullptr);
  // Every map that could not be written, told at once.
  const std::string failures = BakeMapFailureMessage(result.files);
  if (!failures.empty() && in.messageBox) in.messageBox(failures.c_str(), "Error");
  return result;
}

// ---- the extension's bake --------------------------------------------------------------------

void Bake::GenerateMaps() {
  if (m_api) m_api->PullSettings();
  BakeGenerateInput in;
  in.options = m_maps.options;
  in.options.cageDistance = m_cage.cageDistance;
  in.cage = &m_cage.cageTriangles;
  in.reference = m_reference.referenceOctree.get();
  in.dummies = m_reference.dummyOctree.get();
  in.rule = m_settings.intersectRule;
  in.skylightDirections = &m_maps.skylightDirections;
  if (m_api) {
    in.unitScale = static_cast<float>(m_api->m_unitScale);
    in.referenceTextureLoaded = m_api->m_referenceTextureLoaded;
    in.referenceTexturePath = m_api->m_referenceTexturePath;
    in.messageBox = [this](const char* text, const char* caption) {
      if (m_maps.holdMessages)
        m_maps.heldMessages.emplace_back(text ? text : "", caption ? caption : "");
      else
        m_api->MessageBox(text, caption);
    };
  }
  if (m_view && m_view->m_progress) in.channel = m_view->m_progress->WorkerChannel();
  // A termination signal ends the bake early, so the program can close.
  in.stopRequested = [] { return QvStopRequested(); };
  // The graphics-card pass where the window side lends one.
  if (m_graphicsCard.traceOcclusion) {
    in.traceOcclusion = [this](BakeMaps& maps, int size) {
      return TraceHardwareOcclusion(maps, size);
    };
    in.maxTextureSize = [this] { return MaxTextureSize(); };
  }
  const BakeGenerateResult result = BakeGenerateMaps(in, *this);
  m_maps.filesWritten = BakeMapFilesWritten(result.files);
  m_maps.filesFailed = BakeMapFilesFailed(result.files);
}
