// Preparing what the bake's rays hit: the view's reference or a custom
// reference file placed in its space, the triangles of the shown groups
// with their group colours, and the reference octree over them.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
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
const char kProcessing[] = "Processing custom reference mesh";
const char kErrorCaption[] = "Error";
const char kUseCustomReference[] = "usecustomref";

// Why the named file cannot be handed to a reader; empty when it can.
std::string CustomReferenceFileProblem(const std::string& path) {
  if (path.empty()) return "No file is named.";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "There is no such file.";
    return std::string(std::strerror(errno)) + ".";
  }
  if (S_ISDIR(st.st_mode)) return "It is a folder, not a file.";
  if (!S_ISREG(st.st_mode)) return "It is not a regular file.";
  const std::string extension = QvLowerExtension(path);
  if (extension != "obj" && extension != "ply") return "It is neither an OBJ nor a PLY file.";
  return std::string();
}

// A reader's reason as a line under the file's name: without the path it
// starts with, a line number said as one, and as a sentence.
std::string ReasonUnderThePath(std::string reason, const std::string& path) {
  if (reason.compare(0, path.size() + 1, path + ":") == 0) {
    size_t at = path.size() + 1;
    size_t digits = at;
    while (digits < reason.size() && std::isdigit(static_cast<unsigned char>(reason[digits])))
      ++digits;
    if (digits > at && reason.compare(digits, 2, ": ") == 0)
      reason = "Line " + reason.substr(at, digits - at) + reason.substr(digits);
    else
      reason = reason.substr(reason.compare(at, 1, " ") == 0 ? at + 1 : at);
  }
  if (reason.empty()) return "The file could not be read.";
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  if (reason.back() != '.') reason += '.';
  return reason;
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

QvObjModel* Bake::ReadCustomReference(const std::string& path, std::string& reason) {
  Log("Loading custom reference mesh...\n");
  reason = CustomReferenceFileProblem(path);
  if (!reason.empty()) return nullptr;
  QvObjModel* model = nullptr;
  if (QvLowerExtension(path) == "obj") {
    Log("Reading obj custom ref...\n");
    BakeReportSink progress(*this);
    model = QvObjReader::ReadObj(path, &progress, &reason);
  } else {
    Log("Reading ply custom ref...\n");
    model = QvPlyReader::ReadPly(
        path, [this](const std::string& line) { Log(line); }, &reason);
  }
  const std::string leftOut = QvObjModel::LeftOut(model, "the custom reference");
  if (!leftOut.empty()) Log(leftOut);
  Log("done\n");
  if (!model) {
    SetProgress(100, nullptr);
    reason = ReasonUnderThePath(reason, path);
  }
  return model;
}

void Bake::RefuseCustomReference(const std::string& path, const std::string& reason,
                                 BakeReferenceUse use) {
  // Setting the control reports it as a change, which may clear the mirror
  // too; it is cleared here whatever the handler does.
  if (QvExtWindow* window = m_windows.generateMaps) window->SetBool(kUseCustomReference, false);
  m_reference.useCustomReference = 0;
  std::string text = kFailedLoading;
  if (!path.empty()) text += " " + path;
  text += "\n" + reason + "\n";
  text += use == BakeReferenceUse::kMaps
              ? "No map was written. \"Use a custom reference mesh\" was switched off, so the "
                "next Generate bakes from the loaded reference."
              : "\"Use a custom reference mesh\" was switched off: the loaded reference is used "
                "instead.";
  Log(text + "\n");
  if (m_api) m_api->MessageBox(text.c_str(), kErrorCaption);
}

bool Bake::PrepareReference(BakeReferenceUse use) {
  BakeReferenceState& r = m_reference;
  r.referenceHasColours = 0;
  QvExtWindow* window = m_windows.generateMaps;
  if (window) {
    r.useCustomReference = window->GetBool(kUseCustomReference) ? 1 : 0;
    r.customReferencePath = window->GetString("reffile");
  }

  // The octree reads the model: it goes first.
  r.referenceOctree.reset();
  if (r.useCustomReference && r.customReference) {
    Log("Free custom reference mesh...\n");
    r.customReference.reset();
    r.referenceModel = nullptr;
    Log("done\n");
  }

  QvView* view = m_api ? m_api->GetScene() : nullptr;
  if (!view || !view->m_referenceLoaded || !view->m_reference) return false;

  QvObjModel* custom = nullptr;
  if (r.useCustomReference) {
    r.referenceModel = nullptr;
    std::string reason;
    custom = ReadCustomReference(r.customReferencePath, reason);
    if (!custom) {
      RefuseCustomReference(r.customReferencePath, reason, use);
      if (use == BakeReferenceUse::kMaps) return false;
    }
  }

  if (!custom) {
    r.customReference.reset();
    r.referenceModel = view->m_reference;
    r.referenceTriangleCount = static_cast<int>(r.referenceModel->triangleCount);
    Log(WithNumber("Source mesh has ", r.referenceTriangleCount, " triangles\n"));
  } else {
    // ---- the custom reference -------------------------------------------------------------
    QvObjModel* model = custom;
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
