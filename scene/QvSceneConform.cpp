// Conforming scene vertices: moving them onto the nearest point of the
// visible reference triangles, with that triangle's facet normal.
#include <exception>
#include <memory>

#include "geometry/QvConformer.h"
#include "geometry/QvSurfaceExposure.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvScene.h"

namespace {

const char* const kConforming = "Conforming...";

// Conforms every selected vertex in index order, or the one vertex given.
void ConformLoop(QvScene& scene, int vertex, bool progress) {
  auto conformOne = [&scene](int v) {
    QvVertex result = scene.m_vertices[v];
    scene.ConformVertex(scene.m_vertices[v], &result);
    QvVertex& target = scene.m_vertices[v];
    const bool moved = target.x != result.x || target.y != result.y || target.z != result.z;
    target.x = result.x;
    target.y = result.y;
    target.z = result.z;
    // Told to the spatial index, so that an edit that moves vertices only
    // by conforming them may leave the index's other positions standing.
    if (moved) scene.SpatialIndex().VertexMoved(v);
    target.nx = result.nx;
    target.ny = result.ny;
    target.nz = result.nz;
  };
  if (vertex != -1) {
    if (vertex >= 0 && vertex < scene.m_numVertices) conformOne(vertex);
  } else {
    const std::vector<int> selected = scene.SelectedVertices();
    if (!selected.empty()) {
      // Build the kept index before the progress starts, so that the first
      // point does not carry the whole build.
      scene.ConformIndex();
      if (progress) scene.SetProgress(0, kConforming);
      // Inside a removal batch the progress counts with the numbers the
      // vertices have once it ends, as it would after the batch.
      const QvRenumbering after = scene.VertexNumbersAfterBatch();
      const int count = after(scene.m_numVertices);
      for (int v : selected) {
        if (progress)
          scene.SetProgress(static_cast<int>(static_cast<long long>(after(v)) * 100 / count),
                            kConforming);
        conformOne(v);
      }
      if (progress) scene.SetProgress(100, kConforming);
    }
  }
  scene.BroadcastNotify(NOTIFY_VERTICES_CONFORMED);
}

}  // namespace

const QvConformIndex* QvSceneReference::ConformIndex() {
  if (!m_reference || !m_referenceLoaded) return nullptr;
  QvConformIndex* kept = m_keptConformIndex.get();
  if (!kept || kept->Model() != m_reference || !kept->SameVisibility()) {
    // Built on the calling thread with the shared pool's help; called from
    // inside one of the pool's tasks, the pool runs the build inline.
    m_keptConformIndex.reset();
    try {
      m_keptConformIndex = std::make_shared<QvConformIndex>(m_reference);
      m_keptConformIndex->Build();
    } catch (const std::exception&) {
      m_keptConformIndex.reset();  // out of memory: scan, and try again next time
      return nullptr;
    }
    kept = m_keptConformIndex.get();
  }
  return kept->Built() ? kept : nullptr;
}

void QvSceneReference::DropConformIndex() { m_keptConformIndex.reset(); }

const QvSurfaceExposure* QvSceneReference::Exposure() {
  if (!m_octree) return nullptr;
  // An octree made again (after a load, or the groups shown changing) may
  // come at the old one's address: the scene drops the answers with it.
  if (!m_exposure) m_exposure = std::make_shared<QvSurfaceExposure>(*m_octree);
  return m_exposure.get();
}

int QvScene::ConformVertex(const QvVertex& vertex, QvVertex* out) {
  m_renderSuspended = 1;
  int result = 0;
  if (m_reference && m_referenceLoaded && out) {
    const QvConformCacheEntry* cache = m_conformCache.empty() ? nullptr : m_conformCache.data();
    // The count reads the process's affinity and cgroup files: asked once,
    // not for every vertex a tool conforms.
    static const int kThreads = QvThreadPool::ClampThreadCount(QvThreadPool::ProcessorCount());
    QvConformJob job(m_reference, cache, kThreads, ConformIndex());
    result = job.ConformVertex(vertex, out);
    m_lastConformDistance = job.lastDistance;
  }
  m_renderSuspended = 0;
  return result;
}

void QvScene::ConformVertices(int vertex) { ConformLoop(*this, vertex, true); }

void QvScene::ConformSelectedVertices(int vertex) { ConformLoop(*this, vertex, false); }
