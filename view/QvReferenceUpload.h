// Preparing a reference model for drawing from vertex buffers, without GL:
// the vertex split that gives every vertex exactly one texture coordinate,
// the flat per-vertex arrays, and the cutting of each group into batches
// small enough for 16-bit element numbers. The view creates one set of
// buffers per batch from what this hands over.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct QvObjModel;
struct QvObjGroup;

// Element numbers are 16 bits and a batch may exceed the batch size by the
// two further corners of its last triangle, so the size is capped here.
constexpr int kQvMaxBatchSize = 65533;
int QvClampBatchSize(int batchSize);

// One pass of the split: every corner whose vertex is already claimed with
// another texture coordinate gets a vertex of its own; then the arrays are
// rebuilt with one entry per vertex and the normal and texture indices of
// every triangle set equal to its vertex indices. Returns the number of
// splits. Needs a triangle model whose normal k belongs to vertex k (after
// QvObjModel::VertexNormals).
int QvSplitVerticesPass(QvObjModel& model);

// The split, pass after pass until one makes no split; the splits of each
// pass in order (so the last entry is 0). Empty when the model has no
// texture coordinates (nothing to split).
std::vector<int> QvSplitVertices(QvObjModel& model);

// Zero-based arrays, one entry per model vertex; a vertex used by several
// corners keeps what the last corner wrote.
struct QvUploadArrays {
  std::vector<float> positions;              // 3 per vertex
  std::vector<float> normals;                // 3 per vertex
  std::vector<unsigned char> normalColours;  // 4 per vertex: the normal as a colour
  std::vector<unsigned char> colours;        // 4 per vertex; only with model colours
  std::vector<float> texCoords;              // 2 per vertex; only with hasUVs
  std::vector<int> corners;                  // 3 zero-based vertices per triangle
};
void QvPrepareUploadArrays(const QvObjModel& model, bool hasUVs, QvUploadArrays& out);

// The colour a normal is drawn in for picking: 0.5 x 255 x (1 + n) per
// component, truncated, then 255.
void QvEncodeNormalColour(const float* normal, unsigned char* out);

// One batch, as uploaded.
struct QvUploadBatch {
  std::vector<float> positions;              // 3 per batch vertex
  std::vector<float> normals;                // 3 per batch vertex
  std::vector<unsigned char> normalColours;  // 4 per batch vertex
  std::vector<unsigned char> colours;        // 4 per batch vertex, when the model has colours
  std::vector<float> texCoords;              // 2 per batch vertex, with hasUVs
  std::vector<uint16_t> triangles;           // 3 batch vertices per triangle
  std::vector<uint16_t> points;              // 0 .. vertexCount - 1
  int triangleCount = 0;
  int vertexCount = 0;
};

// Cuts one group into batches and hands each to emit, in order. A batch is
// closed when it holds batchSize or more vertices before the next triangle,
// and after the group's last triangle; a group without triangles gives one
// empty batch. Returns the number of batches. vertexMap is scratch of one
// entry per model vertex, all -1 on entry and on return.
int QvBatchGroup(const QvUploadArrays& arrays, const QvObjGroup& group, int batchSize,
                 std::vector<int>& vertexMap,
                 const std::function<void(const QvUploadBatch&)>& emit);
