// The subdivision preview cut into batches that the GL side turns into
// buffer objects with 16-bit indices: positions and normals of the batch's
// own vertices, and its triangles numbered within the batch.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "extensions/bake/BakeTriangle.h"
#include "extensions/bake/QvSubdivRecords.h"

// The largest batch size: a batch holds at most the size + 2 vertices, so its
// local indices (up to the size + 1) fit 16 bits.
constexpr int kBakePreviewMaxBatchSize = 65534;

struct BakePreviewBatch {
  std::vector<float> positions;   // 3 per local vertex
  std::vector<float> normals;     // 3 per local vertex
  std::vector<uint16_t> indices;  // 3 per triangle, local
  int VertexCount() const { return static_cast<int>(positions.size() / 3); }
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The batch size a view's "BATCHSIZE" gives: 1 to kBakePreviewMaxBatchSize.
int BakePreviewBatchSize(int configured);

// Splits every face, in order, into the triangles (0, 1, 2) and (2, 3, 0) (a
// triangle gives only the first) and walks them, closing a batch as soon as
// it holds batchSize or more vertices, so a batch holds at most batchSize + 2
// and a vertex shared by two batches is stored in both; the last batch is
// closed at the end even when empty (no faces: one empty batch). Each batch
// goes to sink as it closes. A vertex without an entry in normals gets
// (0, 0, 1); a triangle with a corner outside vertices is left out. batchSize
// is taken through BakePreviewBatchSize. Returns the number of batches.
int BakeBuildPreviewBatches(const std::vector<QvSubdivVertex>& vertices,
                            const std::vector<QvSubdivFace>& faces,
                            const std::vector<BakeVec3>& normals, int batchSize,
                            const std::function<void(const BakePreviewBatch&)>& sink);
