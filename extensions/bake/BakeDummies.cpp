// The occlusion dummies: meshes listed in the Generate Maps window that
// shadow both ambient occlusions without being part of the reference. Their
// triangles, placed in the reference's space, travel in the dummy octree;
// the drawing makes their display list from them (gui/BakeDummyDisplay.cpp).
#include <memory>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeReferenceSpace.h"
#include "geometry/QvObjReader.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"

namespace {

const char kDummyList[] = "dummylist";
const char kLoadingDummies[] = "Loading dummies...";

// Appends the model's triangles, placed in the reference's space, in the
// file's order.
void AppendPlaced(const QvObjModel& model, const BakeReferenceSpace& space,
                  std::vector<BakeTriangle>& out) {
  for (uint32_t i = 0; i < model.triangleCount; ++i) {
    BakeTriangle triangle;
    for (int k = 0; k < 3; ++k) {
      const size_t v = static_cast<size_t>(model.triangles[i].vertexIndices[k]);
      float p[3] = {model.vertices[3 * v], model.vertices[3 * v + 1], model.vertices[3 * v + 2]};
      space.Place(p);
      triangle.position[k] = BakeVec3{p[0], p[1], p[2]};
    }
    out.push_back(triangle);
  }
}

}  // namespace

const std::vector<BakeTriangle>& Bake::DummyTriangles() const {
  static const std::vector<BakeTriangle> kNone;
  return m_reference.dummyOctree ? m_reference.dummyOctree->Triangles() : kNone;
}

void Bake::LoadOcclusionDummies() {
  m_reference.dummyOctree.reset();
  ++m_reference.dummyRevision;
  Log("Generating dummy render data...\n");
  if (m_display.dummyListExists) {
    // The list itself is let go in the view's context before the next frame.
    Log("Deleting old render data...\n");
    Log("done\n");
  }
  if (!m_api) return;
  const BakeReferenceSpace space = BakeReferenceSpaceOf(*m_api);
  QvExtWindow* window = m_windows.generateMaps;
  const int count = window ? window->GetItemCount(kDummyList) : 0;
  if (count <= 0) return;

  std::vector<BakeTriangle> triangles;
  for (int i = 0; i < count; ++i) {
    SetProgress(static_cast<int>(static_cast<long long>(i) * 100 / count), kLoadingDummies);
    const std::string path = window->GetItemText(kDummyList, i);
    Log("Loading ");
    Log(path);
    Log("...\n");
    std::string error;
    // Whatever the reader refuses (a missing file, a malformed one) is
    // refused whole: no model, nothing half read.
    std::unique_ptr<QvObjModel> model(QvObjReader::ReadObj(path, nullptr, &error));
    Log("done\n");
    if (!model) {
      Log("Error loading ambient occlusion dummy: ");
      Log(path);
      Log("\n");
      if (!error.empty()) Log(error + "\n");
      continue;
    }
    AppendPlaced(*model, space, triangles);
  }
  SetProgress(100, nullptr);
  Log("Done loading meshes, generating render data...\n");

  if (!triangles.empty()) {
    const unsigned total = static_cast<unsigned>(triangles.size());
    Log("Adding " + QvIntText(static_cast<long>(total)) + " triangles to the dummy octree...\n");
    const BakeOctreeLimits limits = BakeOctreeLimitsOf(m_windows.octreeParameters, *this);
    auto octree = std::make_shared<DummyOctree>(std::move(triangles));
    BakeReportSink sink(*this);
    if (octree->Build(&sink, total, 1.0f, limits.maxTrianglesPerLeaf, limits.minHalfSize))
      m_reference.dummyOctree = std::move(octree);
  }
  Log("done generating dummy renderdata\n");
}
