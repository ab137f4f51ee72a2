// Preparing what the bake's rays hit: the view's reference or a custom
// reference file placed in its space, the triangles of the shown groups
// with their group colours, and the reference octree over them.
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeReferenceSpace.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvPlyReader.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

const char kFailedLoading[] = "Failed loading the custom reference mesh";
const char kFatalLoading[] = "Fatal error, couldn't load the custom reference file";
const char kProcessing[] = "Processing custom reference mesh";
const char kErrorCaption[] = "Error";

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithNumber(const char* before, long number, const char* after) {
  return before + QvIntText(number) + after;
}

// Every 1-based entry of a three-float array, turned.
void TurnAll(const BakeReferenceSpace& space, std::vector<float>& values, uint32_t count) {
  for (size_t i = 1; i <= count && 3 * i + 2 < values.size(); ++i) space.Turn(&values[3 * i]);
}

}  // namespace

BakeOctreeLimits BakeOctreeLimitsOf(QvExtWindow* octreeWindow, BakeReport& report) {
  if (!octreeWindow)
    return BakeOctreeLimitsFrom(kBakeOctreeDefaultMaxDivs, kBakeOctreeDefaultMaxTris, report);
  return BakeOctreeLimitsFrom(octreeWindow->GetInt("maxdivs"), octreeWindow->GetInt("maxtris"),
                              report);
}

BakeReferenceSpace BakeReferenceSpaceOf(QvAPI& api) {
  api.PullSettings();
  BakeReferenceSpace space;
  space.centre[0] = static_cast<float>(api.m_centreX);
  space.centre[1] = static_cast<float>(api.m_centreY);
  space.centre[2] = static_cast<float>(api.m_centreZ);
  space.scale = static_cast<float>(api.m_unitScale);
  // The turn the view gave its own reference, which may have been loaded
  // (from a scene file) with another up axis than the setting now says.
  const QvView* view = api.GetScene();
  space.yUp = view && view->m_referenceLoaded ? view->m_referenceYUp : api.m_yUp;
  return space;
}

bool Bake::PrepareReference() {
  BakeReferenceState& r = m_reference;
  r.referenceHasColours = 0;
  QvExtWindow* window = m_windows.generateMaps;
  if (window) {
    r.useCustomReference = window->GetBool("usecustomref") ? 1 : 0;
    r.customReferencePath = window->GetString("reffile");
  }

  if (r.useCustomReference) {
    if (r.customReference) {
      // The octree reads the model: it goes first.
      r.referenceOctree.reset();
      Log("Free custom reference mesh...\n");
      r.customReference.reset();
      r.referenceModel = nullptr;
      Log("done\n");
    }
    if (!IsRegularFile(r.customReferencePath)) {
      // Setting the control reports it as a change, which may clear the
      // mirror too; it is cleared here whatever the handler does.
      if (window) window->SetBool("usecustomref", false);
      r.useCustomReference = 0;
      if (m_api) m_api->MessageBox(kFailedLoading, kErrorCaption);
      Log(std::string(kFailedLoading) + "\n");
    }
  }

  QvView* view = m_api ? m_api->GetScene() : nullptr;
  if (!view || !view->m_referenceLoaded || !view->m_reference) return false;

  if (!r.useCustomReference) {
    if (r.customReference) {
      r.referenceOctree.reset();
      r.customReference.reset();
    }
    r.referenceModel = view->m_reference;
    r.referenceTriangleCount = static_cast<int>(r.referenceModel->triangleCount);
    Log(WithNumber("Source mesh has ", r.referenceTriangleCount, " triangles\n"));
  } else {
    // ---- the custom reference -------------------------------------------------------------
    r.referenceOctree.reset();
    r.referenceModel = nullptr;
    Log("Loading custom reference mesh...\n");
    const std::string& path = r.customReferencePath;
    const std::string extension = QvLowerExtension(path);
    std::string error;
    QvObjModel* model = nullptr;
    if (extension == "obj") {
      Log("Reading obj custom ref...\n");
      BakeReportSink progress(*this);
      model = QvObjReader::ReadObj(path, &progress, &error);
      const std::string leftOut = QvObjModel::LinesLeftOut(model, "the custom reference");
      if (!leftOut.empty()) Log(leftOut);
      Log("done\n");
    } else if (extension == "ply") {
      Log("Reading ply custom ref...\n");
      model = QvPlyReader::ReadPly(
          path, [this](const std::string& line) { Log(line); }, &error);
      Log("done\n");
    } else {
      error = "not an OBJ or PLY file: " + path;
    }
    if (!model) {
      Log(std::string(kFatalLoading) + "\n");
      if (!error.empty()) Log(error + "\n");
      // The reader's reason on a second line: the log is not where the user looks.
      const std::string message = error.empty() ? kFatalLoading : kFatalLoading + ("\n" + error);
      if (m_api) m_api->MessageBox(message.c_str(), kErrorCaption);
      SetProgress(100, nullptr);
      return false;
    }
    r.customReference.reset(model);
    r.referenceModel = model;
    r.referenceTriangleCount = static_cast<int>(model->triangleCount);
    Log("done\n");

    // The view turns a Z-up reference before it takes its centre and scale,
    // and makes its normals last: the custom one goes the same way, so that
    // it lands on the view's reference unmirrored, to the last bit where
    // both read the same file.
    SetProgress(10, kProcessing);
    const BakeReferenceSpace space = BakeReferenceSpaceOf(*m_api);
    if (!space.yUp) {
      Log("Flipping custom reference mesh...\n");
      TurnAll(space, model->vertices, model->vertexCount);
      TurnAll(space, model->normals, model->normalCount);
      TurnAll(space, model->facetNormals, model->facetNormalCount);
      Log("done\n");
    }
    SetProgress(50, kProcessing);
    Log("Adjusting custom reference mesh...\n");
    for (size_t i = 1; i <= model->vertexCount; ++i) space.Move(&model->vertices[3 * i]);
    Log("done\n");
    SetProgress(80, kProcessing);
    if (model->normalCount == 0) {
      Log("The custom reference mesh has no normals, creating normals...\npass 1...\n");
      QvObjModel::FacetNormals(model);
      Log("pass 2...\n");
      // Smooth across every edge.
      QvObjModel::VertexNormals(model);
      Log("done\n");
    }
    SetProgress(100, nullptr);
  }

  // ---- the shown groups' triangles, with their colours ---------------------------------------
  QvObjModel* model = r.referenceModel;
  Log("Initialize reference mesh...\n");
  std::vector<unsigned char> mask(model->triangleCount, 0);
  int included = 0;
  for (QvObjGroup* g = model->groups; g; g = g->next) {
    if (!g->visible || g->triangleCount == 0) continue;
    for (int t : g->triangles) {
      if (t < 0 || static_cast<uint32_t>(t) >= model->triangleCount) continue;
      QvObjTriangle& triangle = model->triangles[static_cast<size_t>(t)];
      for (int c = 0; c < 3; ++c) triangle.colour[c] = g->colour[c];
      if (!mask[static_cast<size_t>(t)]) ++included;
      mask[static_cast<size_t>(t)] = 1;
    }
  }
  Log("done\n");
  Log(WithNumber("Adding ", included, " triangles to the octree...\n"));

  // ---- the octree ------------------------------------------------------------------------------
  Log("Building acceleration structure...\n");
  const auto start = std::chrono::steady_clock::now();
  r.referenceOctree.reset();
  auto octree = std::make_shared<BakeOctree>(model, mask.data());
  const BakeOctreeLimits limits = BakeOctreeLimitsOf(m_windows.octreeParameters, *this);
  Log("Octree maxleafsize set to " + QvFixedText(limits.minHalfSize) + ", maxtrisperleaf set to " +
      QvIntText(limits.maxTrianglesPerLeaf) + " \n");
  BakeReportSink sink(*this);
  const bool built = octree->Build(&sink, model->triangleCount, 1.0f, limits.maxTrianglesPerLeaf,
                                   limits.minHalfSize);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log("Acceleration structure created in  " + QvFixedText(seconds) + " seconds ");
  Log("\n");
  r.referenceHasColours = model->hasColours ? 1 : 0;
  // A failed build (its reason is in the log) answers no ray: no bake runs on it.
  if (built) r.referenceOctree = std::move(octree);
  return built;
}
