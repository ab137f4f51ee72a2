// Preparing the reference for vertex buffers: the vertex split, the flat
// arrays and the batches.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fixtures/QvMeshFixtures.h"
#include "view/QvReferenceUpload.h"

namespace {

// Deleter that hands the model back through QvObjModel::Delete, so it is also released when a
// failed ASSERT leaves a test early. unique_ptr does not call it on a null pointer.
struct ModelDeleter {
  void operator()(QvObjModel* m) const { QvObjModel::Delete(m); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

// Three triangles around vertex 0, each giving it another texture
// coordinate, and three more that use it with the first coordinate.
QvModelDesc SeamFan() {
  QvModelDesc desc;
  desc.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  desc.texCoords = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}};
  // Only the centre conflicts: triangles 0 to 2 give vertex 0 coordinate 0, triangles 3 to 5 give
  // it 3, 4 and 5. Around the rim, vertices 1 and 3 keep coordinate 1, and 2 and 4 keep coordinate
  // 2, so exactly three new vertices are due.
  desc.triangles = {{{0, 1, 2}, {0, 1, 2}, ""}, {{0, 2, 3}, {0, 2, 1}, ""},
                    {{0, 3, 4}, {0, 1, 2}, ""}, {{0, 4, 1}, {3, 2, 1}, ""},
                    {{0, 2, 3}, {4, 2, 1}, ""}, {{0, 3, 4}, {5, 1, 2}, ""}};
  return desc;
}

}  // namespace

TEST(ReferenceUpload, ModelWithoutTextureCoordinatesIsNotSplit) {
  QvModelDesc desc;
  desc.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Texture index -1 marks a corner without a coordinate, so nothing can conflict and no pass is
  // reported.
  desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, ""}};
  ModelPtr m(QvMakeModel(desc));
  EXPECT_TRUE(QvSplitVertices(*m).empty());
  EXPECT_EQ(m->vertexCount, 3u);
}

TEST(ReferenceUpload, ConflictingCornersGetVerticesOfTheirOwn) {
  ModelPtr m(QvMakeModel(SeamFan()));
  const std::vector<int> passes = QvSplitVertices(*m);
  // Vertex 1 is claimed with coordinate 1 and conflicts in three triangles;
  // every other vertex keeps one coordinate.
  ASSERT_EQ(passes, (std::vector<int>{3, 0}));
  EXPECT_EQ(m->vertexCount, 5u + static_cast<unsigned>(passes[0]));
  // After the split one index serves position, normal and texture coordinate alike, as a vertex
  // buffer needs; the loop below checks this corner by corner.
  EXPECT_EQ(m->texCoordCount, m->vertexCount);
  EXPECT_EQ(m->normalCount, m->vertexCount);
  std::set<int> firstCorners;
  for (const QvObjTriangle& t : m->triangles) {
    firstCorners.insert(t.vertexIndices[0]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(t.normalIndices[c], t.vertexIndices[c]);
      EXPECT_EQ(t.texCoordIndices[c], t.vertexIndices[c]);
    }
  }
  // One vertex plus three new ones carry the fan's centre.
  EXPECT_EQ(firstCorners.size(), 4u);
  // The copies must keep the centre's position and normal, here the origin and +z because the fan
  // lies flat in z = 0.
  for (int v : firstCorners) {
    EXPECT_FLOAT_EQ(m->vertices[3 * v], 0.0f);
    EXPECT_FLOAT_EQ(m->vertices[3 * v + 1], 0.0f);
    EXPECT_FLOAT_EQ(m->normals[3 * v + 2], 1.0f);
  }
  // Each new vertex took the coordinate its corner named.
  const QvObjTriangle& t3 = m->triangles[3];
  // Triangle 3 named coordinate 3, (0.5, 0.5), for its centre corner. Its index has changed since,
  // but must still lead to that value.
  EXPECT_FLOAT_EQ(m->texCoords[2 * t3.texCoordIndices[0]], 0.5f);
}

// Each component goes from -1..1 to 0..255, as (n + 1) * 127.5 cut to a whole number gives: -1
// becomes 0, 0 becomes 127 and 1 becomes 255. The fourth byte stays 255.
TEST(ReferenceUpload, FlatArraysEncodeNormalsAsColours) {
  const float up[3] = {0.0f, 0.0f, 1.0f};
  const float down[3] = {0.0f, -1.0f, 0.0f};
  unsigned char c[4];
  QvEncodeNormalColour(up, c);
  EXPECT_EQ((std::array<int, 4>{c[0], c[1], c[2], c[3]}), (std::array<int, 4>{127, 127, 255, 255}));
  QvEncodeNormalColour(down, c);
  EXPECT_EQ((std::array<int, 4>{c[0], c[1], c[2], c[3]}), (std::array<int, 4>{127, 0, 127, 255}));

  ModelPtr m(QvMakeGridModel(2, 2));
  // Splitting first makes texture coordinates run parallel to vertices, which the lookup by last
  // vertex below relies on.
  QvSplitVertices(*m);
  QvUploadArrays a;
  QvPrepareUploadArrays(*m, true, a);
  EXPECT_EQ(a.positions.size(), 3u * m->vertexCount);
  EXPECT_EQ(a.corners.size(), 3u * m->triangleCount);
  EXPECT_TRUE(a.colours.empty());
  EXPECT_FLOAT_EQ(a.normals[2], 1.0f);
  EXPECT_EQ(a.normalColours[2], 255);
  // The last grid vertex (2, 2) has the coordinate (1, 1).
  const int last = static_cast<int>(m->vertexCount) - 1;
  EXPECT_FLOAT_EQ(a.texCoords[2 * last], 1.0f);
  EXPECT_FLOAT_EQ(a.texCoords[2 * last + 1], 1.0f);
}

TEST(ReferenceUpload, BatchesCloseAtTheBatchSize) {
  // 60 x 60 quads: 3721 vertices, 7200 triangles, all in "world".
  ModelPtr m(QvMakeGridModel(60, 60));
  QvUploadArrays a;
  QvPrepareUploadArrays(*m, false, a);
  // Scratch table with one entry per model vertex, -1 meaning not in the current batch. It is
  // shared by all three runs, so each must leave it all -1 or the next would pick up stale batch
  // indices.
  std::vector<int> map(m->vertexCount, -1);
  struct Case {
    int batchSize;
    int minBatches;
  };
  // Every grid vertex needs a place in some batch, and a batch holds at most batchSize + 2. For
  // size 100 that gives 3721 / 102 = 36.5, so at least 37 batches.
  for (const Case& c : {Case{4096, 1}, Case{1000, 4}, Case{100, 37}}) {
    std::vector<QvUploadBatch> batches;
    const int n = QvBatchGroup(a, *QvGroupNamed(m.get(), "world"), c.batchSize, map,
                               [&](const QvUploadBatch& b) { batches.push_back(b); });
    ASSERT_EQ(n, static_cast<int>(batches.size()));
    EXPECT_GE(n, c.minBatches);
    int triangles = 0;
    for (const QvUploadBatch& b : batches) {
      triangles += b.triangleCount;
      // Triangles are never divided: a batch one short of full can still take three new vertices,
      // so 99 becomes 102.
      EXPECT_LE(b.vertexCount, c.batchSize + 2);
      EXPECT_EQ(b.positions.size(), 3u * b.vertexCount);
      EXPECT_EQ(b.points.size(), static_cast<size_t>(b.vertexCount));
      for (uint16_t e : b.triangles) EXPECT_LT(e, b.vertexCount);
    }
    EXPECT_EQ(triangles, 7200);
    // All but the last batch were closed because they were full.
    for (size_t i = 0; i + 1 < batches.size(); ++i) EXPECT_GE(batches[i].vertexCount, c.batchSize);
    for (int v : map) ASSERT_EQ(v, -1);
  }
}

TEST(ReferenceUpload, BatchesRebuildTheGroupsGeometry) {
  ModelPtr m(QvMakeGridModel(8, 8));
  QvUploadArrays a;
  QvPrepareUploadArrays(*m, false, a);
  std::vector<int> map(m->vertexCount, -1);
  // Triangles are compared as nine coordinates, since batches renumber the vertices. The multiset
  // ignores triangle order but counts duplicates, and a changed corner order would show.
  std::multiset<std::array<float, 9>> original, rebuilt;
  for (size_t t = 0; t < m->triangleCount; ++t) {
    std::array<float, 9> tri;
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) tri[3 * c + k] = a.positions[3 * a.corners[3 * t + c] + k];
    original.insert(tri);
  }
  // Size 20 forces the 81 vertices into several batches, so vertices shared across a boundary have
  // to be repeated.
  QvBatchGroup(a, *QvGroupNamed(m.get(), "world"), 20, map, [&](const QvUploadBatch& b) {
    for (int t = 0; t < b.triangleCount; ++t) {
      std::array<float, 9> tri;
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) tri[3 * c + k] = b.positions[3 * b.triangles[3 * t + c] + k];
      rebuilt.insert(tri);
    }
  });
  EXPECT_EQ(original, rebuilt);
}

// A group without triangles still calls back once, with a count of 0, and returns 1.
TEST(ReferenceUpload, EmptyGroupGetsOneEmptyBatchAndSizesAreCapped) {
  ModelPtr m(QvMakeGridModel(1, 1));
  QvObjGroup* empty = QvObjModel::FindOrAddGroup(m.get(), "empty");
  QvUploadArrays a;
  QvPrepareUploadArrays(*m, false, a);
  std::vector<int> map(m->vertexCount, -1);
  std::vector<int> counts;
  EXPECT_EQ(QvBatchGroup(a, *empty, 4096, map,
                         [&](const QvUploadBatch& b) { counts.push_back(b.triangleCount); }),
            1);
  EXPECT_EQ(counts, std::vector<int>{0});
  // Batch indices are uint16_t and could not address 70000 vertices; at the other end, 0 is raised
  // to 1.
  EXPECT_EQ(QvClampBatchSize(70000), kQvMaxBatchSize);
  EXPECT_EQ(QvClampBatchSize(0), 1);
}
