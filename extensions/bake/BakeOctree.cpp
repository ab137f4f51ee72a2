#include "extensions/bake/BakeOctree.h"

#include <string>
#include <utility>

#include "extensions/bake/BakeReport.h"

namespace {

// An occlusion query on a built tree: a hit ahead within (minDistance,
// maxDistance). Past minDistance the ray starts from the point it reaches
// there, so the tree is asked only about the window that counts.
bool OccludedIn(const QvOctree& tree, const float* origin, const float* direction,
                float minDistance, float maxDistance) {
  if (maxDistance <= 1e-12f) maxDistance = 1e7f;
  QvRaySettings settings;
  settings.rayMode = RAYMODE_AHEAD;
  if (!(minDistance > 0.0f)) {
    settings.maxDistance = maxDistance;
    return tree.RayCastAny(settings, origin, direction) != 0;
  }
  if (!(minDistance < maxDistance)) return false;
  const float start[3] = {origin[0] + minDistance * direction[0],
                          origin[1] + minDistance * direction[1],
                          origin[2] + minDistance * direction[2]};
  settings.maxDistance = maxDistance - minDistance;
  // The window left is too short to tell from "no bound".
  if (settings.maxDistance <= 1e-12f) return false;
  return tree.RayCastAny(settings, start, direction) != 0;
}

}  // namespace

QvOctreeLogTexts BakeOctreeLogTexts() {
  QvOctreeLogTexts texts;
  texts.indices = "Initializing triangle indices...\n";
  texts.indicesDone = "done\n";
  texts.root = "Init octree root...\n";
  texts.building = "Building octree...\n";
  texts.done = "done\n";
  texts.nodes = "Octree nodes: %d.\n";
  texts.deleting.clear();
  texts.deleted.clear();
  return texts;
}

BakeOctreeLimits BakeOctreeLimitsFrom(int maxDivs, int maxTris, BakeReport& report) {
  // The window's ranges start at 1; a value below it (a hand-edited
  // configuration, an old control) would make the smallest cell infinite or
  // every cell split: it is raised, and the log says so.
  if (maxDivs < 1) {
    report.Log("Octree maxdivs " + std::to_string(maxDivs) + " is below 1, using 1\n");
    maxDivs = 1;
  }
  if (maxTris < 1) {
    report.Log("Octree maxtris " + std::to_string(maxTris) + " is below 1, using 1\n");
    maxTris = 1;
  }
  BakeOctreeLimits limits;
  limits.maxTrianglesPerLeaf = maxTris;
  limits.minHalfSize = 1.0f / static_cast<float>(maxDivs);
  return limits;
}

void BakeReportSink::SetProgress(int percent, const char* text) {
  m_report.SetProgress(percent, text);
}

void BakeReportSink::Log(const char* text) { m_report.Log(text); }

// ---- the reference octree -------------------------------------------------------------------

BakeOctree::BakeOctree(const QvObjModel* model, const unsigned char* includeMask)
    : m_model(model), m_tree(model, includeMask, BakeOctreeLogTexts()) {}

bool BakeOctree::Build(QvProgressSink* api, unsigned triangleCount, float rootHalfSize,
                       int maxTrianglesPerLeaf, float minHalfSize) {
  return m_tree.Build(api, triangleCount, rootHalfSize, maxTrianglesPerLeaf, minHalfSize);
}

bool BakeOctree::CastRay(const float* origin, const float* direction, float maxDistance, int rule,
                         QvOctreeHit* hit, uint64_t* raysFired) const {
  if (raysFired) ++*raysFired;
  QvRaySettings settings;
  settings.rayMode = rule;
  settings.maxDistance = maxDistance;
  return m_tree.RayCastHit(settings, origin, direction, hit) != 0;
}

bool BakeOctree::Occluded(const float* origin, const float* direction, float minDistance,
                          float maxDistance) const {
  return OccludedIn(m_tree, origin, direction, minDistance, maxDistance);
}

// ---- the dummy octree ---------------------------------------------------------------------------

DummyOctree::DummyOctree(std::vector<BakeTriangle> triangles)
    : m_triangles(std::move(triangles)), m_tree(&m_model, nullptr, BakeOctreeLogTexts()) {
  // Three vertices of its own per triangle (1-based), in one group.
  const size_t count = m_triangles.size();
  m_model.type = 1;
  m_model.vertexCount = static_cast<uint32_t>(3 * count);
  m_model.vertices.assign(3 * (3 * count + 1), 0.0f);
  m_model.triangleCount = static_cast<uint32_t>(count);
  m_model.triangles.resize(count);
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const size_t vertex = 3 * i + static_cast<size_t>(k) + 1;
      const BakeVec3& p = m_triangles[i].position[k];
      m_model.vertices[3 * vertex] = p.x;
      m_model.vertices[3 * vertex + 1] = p.y;
      m_model.vertices[3 * vertex + 2] = p.z;
      m_model.triangles[i].vertexIndices[k] = static_cast<int>(vertex);
    }
  }
}

bool DummyOctree::Build(QvProgressSink* api, unsigned triangleCount, float rootHalfSize,
                        int maxTrianglesPerLeaf, float minHalfSize) {
  return m_tree.Build(api, triangleCount, rootHalfSize, maxTrianglesPerLeaf, minHalfSize);
}

bool DummyOctree::Occluded(const float* origin, const float* direction, float minDistance,
                           float maxDistance) const {
  return OccludedIn(m_tree, origin, direction, minDistance, maxDistance);
}
