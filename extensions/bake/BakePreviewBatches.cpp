// The preview cache's batches, and Bake's part of the cache: the log lines,
// the batch list and its release, with the GL work handed to the display.
#include "extensions/bake/BakePreviewBatches.h"

#include <algorithm>

#include "extensions/bake/Bake.h"
#include "view/QvView.h"

// A setting of zero or below becomes 1 and 70000 becomes 65534, so the batching below has a usable
// size whatever the view holds.
int BakePreviewBatchSize(int configured) {
  return std::max(1, std::min(configured, kBakePreviewMaxBatchSize));
}

// Works through two closures: place adds one triangle to the open batch, numbering vertices in
// order of first use, and close fills in the vertex data, hands the batch to sink and resets for
// the next one.
int BakeBuildPreviewBatches(const std::vector<QvSubdivVertex>& vertices,
                            const std::vector<QvSubdivFace>& faces,
                            const std::vector<BakeVec3>& normals, int batchSize,
                            const std::function<void(const BakePreviewBatch&)>& sink) {
  const int size = BakePreviewBatchSize(batchSize);
  const int vertexCount = static_cast<int>(vertices.size());
  // Vertex to local index (-1: not in the batch) and back; only the entries
  // of the batch being filled are reset when it closes.
  std::vector<int> local(vertices.size(), -1);
  std::vector<int> global;
  // The size test runs before a triangle is added, so the fullest case is size - 1 vertices plus
  // three new ones, size + 2 in all.
  global.reserve(static_cast<size_t>(size) + 3);
  BakePreviewBatch batch;
  int batches = 0;

  // Positions and normals are gathered only here, from the global indices collected so far. The
  // same batch object is reused for every call of sink, so sink must copy or upload what it needs
  // before it returns.
  auto close = [&] {
    batch.positions.resize(3 * global.size());
    batch.normals.resize(3 * global.size());
    for (size_t k = 0; k < global.size(); ++k) {
      const size_t v = static_cast<size_t>(global[k]);
      const QvSubdivVertex& p = vertices[v];
      BakeVec3 n;
      n.z = 1.0f;
      if (v < normals.size()) n = normals[v];
      float* pos = &batch.positions[3 * k];
      float* nor = &batch.normals[3 * k];
      pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
      nor[0] = n.x, nor[1] = n.y, nor[2] = n.z;
      local[v] = -1;
    }
    if (sink) sink(batch);
    ++batches;
    global.clear();
    batch.positions.clear();
    batch.normals.clear();
    batch.indices.clear();
  };

  auto place = [&](int a, int b, int c) {
    // With size 4, a quad's first triangle brings three vertices and its second a fourth; the next
    // triangle then finds the batch full and closes it before adding its own.
    if (static_cast<int>(global.size()) >= size) close();
    const int corners[3] = {a, b, c};
    // All three corners are checked before any is stored, so a rejected triangle leaves neither
    // stray vertices nor a partial index triple.
    for (int v : corners)
      if (v < 0 || v >= vertexCount) return;
    for (int v : corners) {
      int& l = local[static_cast<size_t>(v)];
      if (l < 0) {
        l = static_cast<int>(global.size());
        global.push_back(v);
      }
      batch.indices.push_back(static_cast<uint16_t>(l));
    }
  };

  for (const QvSubdivFace& f : faces) {
    place(f.vertices[0], f.vertices[1], f.vertices[2]);
    // Both halves share the diagonal 0-2, so the second adds at most one new vertex unless a batch
    // closed in between.
    if (f.count == 4) place(f.vertices[2], f.vertices[3], f.vertices[0]);
  }
  close();
  return batches;
}

// ---- Bake's preview cache ----------------------------------------------------------------

void Bake::CacheSubdivisionGeometry() {
  // A cache left from before goes first, so its buffers are not lost.
  DeletePreviewBuffers();
  const BakeSubdivisionState& s = m_subdivision;
  const int size = BakePreviewBatchSize(m_view ? m_view->m_batchSize : kBakePreviewMaxBatchSize);
  Log("Caching subdivision geometry...\n");
  Log("Batchsize=" + std::to_string(size) + "\n");
  Log("Alloc data...\n");
  Log("Init normals...\n");
  Log("Init indices...\n");
  Log("Upload data...\n");
  BakeBuildPreviewBatches(s.subdVertices, s.subdFaces, s.subdVertexNormals, size,
                          [this](const BakePreviewBatch& batch) {
                            // Names stay 0 without an upload callback but are still stored, which
                            // keeps the lists and the batch count in step; the release skips
                            // zeros.
                            unsigned int names[3] = {0, 0, 0};
                            if (m_display.uploadPreviewBatch)
                              m_display.uploadPreviewBatch(batch, names);
                            m_display.previewVertexBuffers.push_back(names[0]);
                            m_display.previewNormalBuffers.push_back(names[1]);
                            m_display.previewIndexBuffers.push_back(names[2]);
                            m_display.previewTriangleCounts.push_back(batch.TriangleCount());
                            ++m_display.previewBatchCount;
                          });
}

void Bake::DeletePreviewBuffers() {
  BakeDisplayState& d = m_display;
  if (d.deletePreviewBuffer) {
    for (int i = 0; i < d.previewBatchCount; ++i) {
      const size_t b = static_cast<size_t>(i);
      for (const std::vector<unsigned int>* names :
           {&d.previewVertexBuffers, &d.previewNormalBuffers, &d.previewIndexBuffers})
        if (b < names->size() && (*names)[b]) d.deletePreviewBuffer((*names)[b]);
    }
  }
  d.previewVertexBuffers.clear();
  d.previewNormalBuffers.clear();
  d.previewIndexBuffers.clear();
  d.previewTriangleCounts.clear();
  d.previewBatchCount = 0;
}
