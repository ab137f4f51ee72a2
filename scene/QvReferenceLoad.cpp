// Loading a reference mesh into the scene: reading it, turning it to the up
// axis, scaling it into the unit space, its normals and conform cache, and
// moving the scene so that it keeps its place on the reference. The octree
// is built on the first query that needs it.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>

#include "geometry/QvConformCache.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvOctree.h"
#include "geometry/QvPlyReader.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvEditStep.h"
#include "scene/QvFileIo.h"
#include "scene/QvReferenceOwner.h"
#include "scene/QvScene.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

const char* const kReferenceWildcard = "Alias OBJ files (*.obj)|*.obj|PLY files (*.ply)|*.ply";
// After a failed load the user looks for a mesh that may be of either kind,
// or misnamed: the first filter shows both, the last everything.
const char* const kLocateWildcard =
    "Reference meshes (*.obj;*.ply)|*.obj;*.ply|Alias OBJ files (*.obj)|*.obj|"
    "PLY files (*.ply)|*.ply|All files (*)|*";
const char* const kLoadReferenceTitle = "Load Highres Reference Mesh";
const char* const kProcessing = "Processing...";
const char* const kAllocationError = "Fatal memory allocation error";

// The build's reports go to the scene's log and progress window.
class QvSceneBuildReport : public QvProgressSink {
 public:
  explicit QvSceneBuildReport(QvScene& scene) : m_scene(scene) {}
  void Log(const char* text) override { m_scene.Log(text); }
  void SetProgress(int percent, const char* text) override {
    m_scene.SetProgress(percent, text ? text : "");
  }

 private:
  QvScene& m_scene;
};

// The up-axis matrix: (x, y, z) -> (x, s z, -s y), s = 1 for a Z-up load and
// -1 for a Y-up one.
void AxisTransform(float* p, int yUp) {
  const float s = yUp ? -1.0f : 1.0f;
  const float y = p[1], z = p[2];
  p[1] = s * z;
  p[2] = -s * y;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Seconds since start, for the timing lines; restarts the clock.
double Lap(std::chrono::steady_clock::time_point& start) {
  const auto now = std::chrono::steady_clock::now();
  const double s = std::chrono::duration<double>(now - start).count();
  start = now;
  return s;
}

}  // namespace

QvReferenceOwner::~QvReferenceOwner() { m_scene->ReleaseReference(); }

void QvScene::ReleaseReference() {
  DeleteOctree();
  QvObjModel::Delete(m_reference);
  m_reference = nullptr;
  m_referenceLoaded = 0;
  m_conformCache.clear();
  m_conformCache.shrink_to_fit();
  DropConformIndex();
}

QvObjModel* QvScene::ReadReferenceModel(const std::string& path, std::string* error) {
  if (!FileExists(path)) {
    if (error) *error = FolderExists(path) ? "is a folder" : "file does not exist";
    return nullptr;
  }
  const std::string ext = QvLowerExtension(path);
  if (ext != "obj" && ext != "ply") {
    if (error) *error = "not an OBJ or PLY file";
    return nullptr;
  }
  Log("Loading reference model " + path + "\n");
  Log("Reading file...\n");
  QvObjModel* model = nullptr;
  if (ext == "obj") {
    SetProgress(0, "Scanning file...");
    model = QvObjReader::ReadObj(path, m_progress, error);
  } else {
    model = QvPlyReader::ReadPly(
        path, [this](const std::string& line) { Log(line); }, error);
  }
  const std::string leftOut = QvObjModel::LeftOut(model, "the reference mesh");
  if (!leftOut.empty()) Log(leftOut);
  return model;
}

QvObjModel* QvScene::ReadReferenceOrLocate(std::string& path) {
  std::string error;
  QvObjModel* model = ReadReferenceModel(path, &error);
  bool fromDialog = false;  // the path was picked in the dialog
  while (!model) {
    // The reader's reason: a file that is there but could not be read is
    // not reported as missing.
    const std::string reason = error.empty() ? "file does not exist" : error;
    if (fromDialog) {
      Log("Read error: " + reason + "\n");
    } else {
      Log("Read error: " + reason + ", parameter defined\n" + path + "\nNot Ready\n");
    }
    // The reader's reason (with the line it stopped at) goes on a second
    // line: the log is not where the user looks.
    std::string message = "Could not open " + path + ". Please locate it.";
    if (!error.empty()) message += "\n" + error;
    ShowMessage(message.c_str());
    // The file is most likely near where it was expected.
    const std::string near = QvParentFolder(path);
    const std::string folder = FolderExists(near) ? near : m_projectFolder + "/Meshes";
    std::string chosen;
    if (!m_fileChooser || !m_fileChooser->ChooseFileOfKind(
                              kQvReferenceFileKind, QvFileChooser::kOpen, kLoadReferenceTitle,
                              folder, "", kLocateWildcard, chosen)) {
      return nullptr;
    }
    path = chosen;
    fromDialog = true;
    model = ReadReferenceModel(path, &error);
  }
  return model;
}

int QvScene::LoadReferenceMesh(const char* path, int yUp) {
  m_renderSuspended = 0;
  SetProgress(0, "Initialize...");
  SetProgress(10, "Initialize...");
  SetProgress(100, "Initialize...");
  SetProgress(100, "");
  Render();
  std::string file;
  QvObjModel* model = nullptr;
  int timing = 0;
  if (path) {
    file = path;
    model = ReadReferenceOrLocate(file);
    timing = file != path;
  } else if (m_fileChooser && m_fileChooser->ChooseFileOfKind(
                                  kQvReferenceFileKind, QvFileChooser::kOpen, kLoadReferenceTitle,
                                  m_projectFolder + "/Meshes", "", kReferenceWildcard, file)) {
    Render();
    model = ReadReferenceOrLocate(file);
    timing = 1;
  }
  if (model) {
    InstallReferenceMesh(model, file, yUp, timing);
    return 1;
  }
  // Nothing was read: the previous reference, its octree and the scene stay
  // as they were, and the scene is not moved.
  SetProgress(100, "");
  {
    QvEditStep step(*this, "scene match", 0);
    ResetInvalidGroups();
    step.Changed(kQvEditRecords);
  }
  return 0;
}

void QvScene::InstallReferenceMesh(QvObjModel* model, const std::string& path, int yUp,
                                   int timing) {
  const double oldScale = m_unitScale;
  const QvVertex oldCentre = m_referenceCentre;
  SetBusyCursor(1);

  // The new model has been read: only now is the old one let go.
  if (m_reference) ReleaseReferenceFromView();
  ReleaseReference();
  m_reference = model;
  m_referenceYUp = yUp ? 1 : 0;
  m_referenceName = QvFileNameOf(path);
  m_referencePath = path;
  m_toolChainMode = 3;
  Log("Loaded reference model " + path + "\n");
  Log("Processing...\n");

  // Timing lines are written with the numbers' "C" form, like every number
  // this program writes.
  auto clock = std::chrono::steady_clock::now();
  auto timingLine = [&](const char* what) {
    const double seconds = Lap(clock);
    if (timing) Log(std::string(what) + " in " + QvFixedText(seconds) + " seconds\n");
  };

  SetProgress(50, kProcessing);
  if (yUp == 0) {
    for (uint32_t i = 1; i <= model->vertexCount; ++i) {
      AxisTransform(&model->vertices[3 * static_cast<size_t>(i)], yUp);
    }
  }
  float centre[3] = {0.0f, 0.0f, 0.0f};
  m_unitScale = model->vertexCount > 0 ? QvObjModel::Unitize(model, centre) : 1.0f;
  m_referenceCentre = QvVertex(centre[0], centre[1], centre[2]);
  timingLine("Unitized");
  SetProgress(70, kProcessing);
  QvObjModel::FacetNormals(model);
  timingLine("Facet normals");
  SetProgress(80, kProcessing);
  QvObjModel::VertexNormals(model);
  timingLine("Vertex normals");
  SetProgress(90, kProcessing);
  CacheConformData();
  timingLine("Build spheres");
  UploadReferenceToView();

  m_referenceLoaded = 1;
  RebuildDisplayData();
  Log("Ready\n");
  SetProgress(99, kProcessing);
  SetProgress(100, "");
  DeleteOctree();
  UpdateStatusBar("Ready\n");
  SetBusyCursor(0);

  // Keep the scene where it was on the reference: back into the reference's
  // own units with the old scaling, turned with the model on an up-axis
  // reload, then into the new unit space. One edit step, "scene match".
  QvEditStep step(*this, "scene match", 0);
  ResetInvalidGroups();
  m_renderSuspended = 1;
  const double newScale = m_unitScale;
  const QvVertex& c = m_referenceCentre;
  for (QvVertex& v : m_vertices) {
    float p[3] = {static_cast<float>(oldCentre.x + v.x / oldScale),
                  static_cast<float>(oldCentre.y + v.y / oldScale),
                  static_cast<float>(oldCentre.z + v.z / oldScale)};
    if (m_reloadingReference) {
      AxisTransform(p, yUp);
      float n[3] = {v.nx, v.ny, v.nz};
      AxisTransform(n, yUp);
      v.nx = n[0];
      v.ny = n[1];
      v.nz = n[2];
    }
    v.x = static_cast<float>((p[0] - c.x) * newScale);
    v.y = static_cast<float>((p[1] - c.y) * newScale);
    v.z = static_cast<float>((p[2] - c.z) * newScale);
  }
  if (m_reloadingReference) {
    for (QvFace& f : m_faces) AxisTransform(f.normal, yUp);
  }
  TouchGeometry();  // the step is unmarked, yet every vertex moved
  step.Changed(kQvEditRecords);
  PlaceDefaultSymPlanes();
  m_renderSuspended = 0;
  step.NotifyAtEnd(NOTIFY_REFERENCE_LOADED);
}

void QvScene::ReloadReferenceMesh() {
  m_reloadingReference = 1;
  if (m_referenceLoaded && m_reference) {
    const std::string path = m_referencePath;
    LoadReferenceMesh(path.c_str(), m_yUp);
  }
  m_reloadingReference = 0;
  BroadcastNotify(NOTIFY_REFERENCE_RELOADED);
}

void QvScene::DeleteOctree() {
  m_exposure.reset();
  if (!m_octree) return;
  Log("Deleting octree...\n");
  delete m_octree;
  m_octree = nullptr;
  Log("Done\n");
}

void QvScene::InitReferenceMesh() {
  m_exposure.reset();
  if (m_octree) {
    delete m_octree;
    m_octree = nullptr;
  }
  if (!m_reference) return;
  Log("Initialize reference mesh...\n");
  m_octreeMask.assign(m_reference->triangleCount, 0);
  unsigned count = 0;
  for (QvObjGroup* g = m_reference->groups; g; g = g->next) {
    if (!g->visible) continue;
    for (int t : g->triangles) {
      if (t < 0 || static_cast<uint32_t>(t) >= m_reference->triangleCount) continue;
      m_octreeMask[t] = 1;
      for (int k = 0; k < 3; ++k) m_reference->triangles[t].colour[k] = g->colour[k];
      ++count;
    }
  }
  char line[160];
  Log("Done\n");
  std::snprintf(line, sizeof line, "Adding %d triangles to the octree...\n", count);
  Log(line);
  Log("Building acceleration structure...\n");
  auto clock = std::chrono::steady_clock::now();
  m_octree = new QvOctree(m_reference, m_octreeMask.data());
  const int leaves = m_octreeMaxLeaves > 0 ? m_octreeMaxLeaves : 1;
  const float minHalfSize = 1.0f / static_cast<float>(leaves);
  Log("Octree maxleafsize set to " + QvFixedText(minHalfSize) + ", maxtrisperleaf set to " +
      QvIntText(m_octreeMaxTris) + " \n");
  if (!m_buildReport) m_buildReport = std::make_shared<QvSceneBuildReport>(*this);
  // The build walks triangle numbers below the count it is given and lets
  // the mask choose: it needs the model's whole count, not the visible one,
  // or a hidden group would push the visible ones after it out of reach.
  m_octree->Build(m_buildReport.get(), m_reference->triangleCount, m_octreeHalfWidth,
                  m_octreeMaxTris, minHalfSize);
  // The mask is read only by the build.
  m_octreeMask.clear();
  m_octreeMask.shrink_to_fit();
  Log("Acceleration structure created in  " + QvFixedText(Lap(clock)) + " seconds ");
  Log("\n");
}

void QvScene::EnsureReferenceOctree() {
  if (!m_octree && m_reference && m_referenceLoaded) InitReferenceMesh();
}

void QvScene::CacheConformData() {
  Log("Cache conform data...\n");
  DropConformIndex();
  m_conformCache.clear();
  m_conformCache.shrink_to_fit();
  if (!m_reference) return;
  try {
    m_conformCache.resize(m_reference->triangleCount);
  } catch (const std::bad_alloc&) {
    m_conformCache.clear();
    ShowMessage(kAllocationError);
    Log(kAllocationError);
    return;
  }
  std::string error;
  if (!QvFillConformCache(m_reference, m_conformCache.data(),
                          QvThreadPool::ClampThreadCount(m_threadCount), QvThreadPool::Shared(),
                          &error)) {
    Log("Conform cache incomplete: " + error + "\n");
  }
}
