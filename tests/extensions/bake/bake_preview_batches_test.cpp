// The subdivision preview's batches: where they close, their local
// numbering, the 16-bit bound, and the bake's cache of them without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "extensions/bake/Bake.h"
#include "extensions/bake/BakePreviewBatches.h"

namespace {

// quads separate quads, four vertices of their own each.
void SeparateQuads(int quads, std::vector<QvSubdivVertex>& vertices,
                   std::vector<QvSubdivFace>& faces) {
  // Quad q covers x from q to q + 1 and y from 0 to 1, its corners in the order (q, 0), (q + 1,
  // 0), (q + 1, 1), (q, 1). Neighbours touch but share no vertex, so on empty vectors quad q owns
  // the vertices 4q to 4q + 3.
  for (int q = 0; q < quads; ++q) {
    QvSubdivFace f;
    f.count = 4;
    for (int k = 0; k < 4; ++k) {
      QvSubdivVertex v;
      v.x = static_cast<float>(q) + ((k == 1 || k == 2) ? 1.0f : 0.0f);
      v.y = k >= 2 ? 1.0f : 0.0f;
      // The size is read before the push, so it is the index the new vertex is about to get.
      f.vertices[k] = static_cast<int>(vertices.size());
      vertices.push_back(v);
    }
    faces.push_back(f);
  }
}

// Collects a copy of each batch handed to the callback, in the order they close, and checks that
// the returned count equals the number of calls.
std::vector<BakePreviewBatch> Batches(const std::vector<QvSubdivVertex>& vertices,
                                      const std::vector<QvSubdivFace>& faces,
                                      const std::vector<BakeVec3>& normals, int size) {
  std::vector<BakePreviewBatch> out;
  const int count = BakeBuildPreviewBatches(
      vertices, faces, normals, size, [&out](const BakePreviewBatch& b) { out.push_back(b); });
  EXPECT_EQ(count, static_cast<int>(out.size()));
  return out;
}

TEST(BakePreviewBatches, ABatchClosesOnceItHoldsTheBatchSizeAndNumbersFromZero) {
  std::vector<QvSubdivVertex> vertices;
  std::vector<QvSubdivFace> faces;
  SeparateQuads(3, vertices, faces);
  std::vector<BakeVec3> normals(vertices.size());
  // Each normal's x holds its vertex's index in the whole mesh, so a batch's normals tell which
  // source vertices it took.
  for (size_t i = 0; i < normals.size(); ++i) normals[i].x = static_cast<float>(i);
  // With size 5 the first quad leaves 4 vertices, so the batch stays open; the next triangle
  // brings three new ones, making 7, and closes it. The second batch takes 3 + 3 = 6 vertices, and
  // the last triangle is left alone in the third.
  const std::vector<BakePreviewBatch> batches = Batches(vertices, faces, normals, 5);
  ASSERT_EQ(batches.size(), 3u);
  // Both triangles of the first quad and the first of the second.
  EXPECT_EQ(batches[0].VertexCount(), 7);
  EXPECT_EQ(batches[0].TriangleCount(), 3);
  // The second triangle of a quad is its corners 2, 3, 0. Corners 2 and 0 are already in the batch
  // and keep their local numbers; only corner 3 is new.
  EXPECT_EQ(batches[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
  // The second quad's vertices 6 and 4 are stored again in the next batch.
  EXPECT_EQ(batches[1].VertexCount(), 6);
  EXPECT_EQ(batches[1].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(batches[2].indices, (std::vector<uint16_t>{0, 1, 2}));
  // Positions and normals follow the local numbering.
  const float second[] = {6, 7, 4};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(batches[1].normals[3 * static_cast<size_t>(k)], second[k]);
    // The same number serves as the expected normal x and as the index of the source vertex.
    const QvSubdivVertex& v = vertices[static_cast<size_t>(second[k])];
    EXPECT_EQ(batches[1].positions[3 * static_cast<size_t>(k)], v.x);
    EXPECT_EQ(batches[1].positions[3 * static_cast<size_t>(k) + 1], v.y);
  }
}

TEST(BakePreviewBatches, NoFacesGiveOneEmptyBatchAndMissingNormalsPointUp) {
  std::vector<QvSubdivVertex> vertices(3);
  const std::vector<BakePreviewBatch> none = Batches(vertices, {}, {}, 5);
  // The callback runs once even when there are no faces, and vertices that no face uses are not
  // stored.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].TriangleCount(), 0);
  EXPECT_EQ(none[0].VertexCount(), 0);

  std::vector<QvSubdivFace> faces;
  vertices.clear();
  SeparateQuads(1, vertices, faces);
  const std::vector<BakePreviewBatch> one = Batches(vertices, faces, {}, 5);
  ASSERT_EQ(one.size(), 1u);
  // Offset 2 in each group of three floats is z, the up direction here.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(one[0].normals[3 * static_cast<size_t>(k) + 2], 1.0f);
}

TEST(BakePreviewBatches, TheBatchSizeIsCappedSoLocalIndicesFitSixteenBits) {
  EXPECT_EQ(BakePreviewBatchSize(100000), kBakePreviewMaxBatchSize);
  // A size below one is raised to one.
  EXPECT_EQ(BakePreviewBatchSize(0), 1);
  EXPECT_EQ(BakePreviewBatchSize(4096), 4096);
  std::vector<QvSubdivVertex> vertices;
  std::vector<QvSubdivFace> faces;
  // 80000 vertices are more than the 65536 that 16-bit indices can tell apart, so one batch could
  // not hold them.
  SeparateQuads(20000, vertices, faces);
  const std::vector<BakePreviewBatch> batches = Batches(vertices, faces, {}, 1 << 20);
  ASSERT_EQ(batches.size(), 2u);
  int triangles = 0;
  for (const BakePreviewBatch& b : batches) {
    // The size is checked after a whole triangle is added: a batch one short of the limit can
    // still gain three vertices and end at the limit plus 2.
    EXPECT_LE(b.VertexCount(), kBakePreviewMaxBatchSize + 2);
    // The highest local index must be the last stored vertex; an index wrapped at 16 bits would
    // break this match.
    EXPECT_EQ(*std::max_element(b.indices.begin(), b.indices.end()), b.VertexCount() - 1);
    triangles += b.TriangleCount();
  }
  EXPECT_EQ(triangles, 40000);
}

TEST(BakePreviewBatches, TheCacheHandsEachBatchToTheDisplayAndDeletesEveryBuffer) {
  Bake bake;
  std::vector<QvSubdivFace>& faces = bake.m_subdivision.subdFaces;
  SeparateQuads(3, bake.m_subdivision.subdVertices, faces);
  // Without a display the batches are counted, with no buffers.
  bake.CacheSubdivisionGeometry();
  EXPECT_EQ(bake.m_display.previewBatchCount, 1);
  // All three quads, six triangles, fit into a single batch here.
  EXPECT_EQ(bake.m_display.previewTriangleCounts, std::vector<int>({6}));
  bake.DeletePreviewBuffers();

  unsigned int next = 1;
  std::vector<unsigned int> deleted;
  // Each batch takes three names in a row from a counter that runs on across caches, so a name
  // shows which cache made it and which of the three buffers it stands for.
  bake.m_display.uploadPreviewBatch = [&next](const BakePreviewBatch&, unsigned int names[3]) {
    for (int k = 0; k < 3; ++k) names[k] = next++;
  };
  bake.m_display.deletePreviewBuffer = [&deleted](unsigned int name) { deleted.push_back(name); };
  bake.CacheSubdivisionGeometry();
  EXPECT_EQ(bake.m_display.previewBatchCount, 1);
  // A new cache lets the old one go first.
  bake.CacheSubdivisionGeometry();
  EXPECT_EQ(deleted, (std::vector<unsigned int>{1, 2, 3}));
  // The second cache got the names 4, 5 and 6, in the order vertex, normal, index buffer.
  EXPECT_EQ(bake.m_display.previewVertexBuffers, std::vector<unsigned int>({4}));
  EXPECT_EQ(bake.m_display.previewNormalBuffers, std::vector<unsigned int>({5}));
  EXPECT_EQ(bake.m_display.previewIndexBuffers, std::vector<unsigned int>({6}));
  bake.DeletePreviewBuffers();
  EXPECT_EQ(deleted, (std::vector<unsigned int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bake.m_display.previewBatchCount, 0);
  EXPECT_TRUE(bake.m_display.previewVertexBuffers.empty());
}

}  // namespace
