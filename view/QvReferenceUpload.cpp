#include "view/QvReferenceUpload.h"

#include <algorithm>

#include "geometry/QvObjModel.h"

int QvClampBatchSize(int batchSize) { return std::clamp(batchSize, 1, kQvMaxBatchSize); }

int QvSplitVerticesPass(QvObjModel& model) {
  const int vertexCount = static_cast<int>(model.vertexCount);
  std::vector<int> claimed(vertexCount, -1);  // texture coordinate claimed, zero-based
  std::vector<int> sourceVertex(vertexCount, -1);
  std::vector<int> sourceCoord(vertexCount, -1);
  std::vector<char> owned(vertexCount, 0);
  int next = vertexCount;
  int splits = 0;

  for (QvObjTriangle& tri : model.triangles) {
    for (int c = 0; c < 3; ++c) {
      const int v = tri.vertexIndices[c] - 1;
      const int t = tri.texCoordIndices[c] - 1;
      if (v < 0 || v >= vertexCount) continue;
      if (!owned[v] || claimed[v] == t) {
        if (!owned[v]) {
          owned[v] = 1;
          claimed[v] = t;
          sourceVertex[v] = v;
          sourceCoord[v] = t;
        }
        continue;
      }
      // Conflict: this corner (and any other corner of the triangle naming
      // the same pair) gets a vertex of its own, never shared.
      const int n = next++;
      ++splits;
      claimed.push_back(n);
      sourceVertex.push_back(v);
      sourceCoord.push_back(t);
      owned.push_back(1);
      for (int k = c; k < 3; ++k) {
        if (tri.vertexIndices[k] - 1 == v && tri.texCoordIndices[k] - 1 == t) {
          tri.vertexIndices[k] = n + 1;
          tri.normalIndices[k] = n + 1;
          tri.texCoordIndices[k] = n + 1;
        }
      }
    }
  }

  // Rebuild every per-vertex array with one entry per (new) vertex. Unsplit
  // vertices keep their own data; texture coordinate i now belongs to vertex i.
  const int total = next;
  const bool hasNormals = model.normalCount > 0 && !model.normals.empty();
  std::vector<float> vertices(3 * (static_cast<size_t>(total) + 1), 0.0f);
  std::vector<float> normals(hasNormals ? 3 * (static_cast<size_t>(total) + 1) : 0, 0.0f);
  std::vector<float> texCoords(2 * (static_cast<size_t>(total) + 1), 0.0f);
  std::vector<unsigned char> colours;
  if (model.hasColours) colours.assign(3 * (static_cast<size_t>(total) + 1), 0);
  for (int i = 0; i < total; ++i) {
    const int sv = i < vertexCount ? i : sourceVertex[i];
    const int st = sourceCoord[i];
    std::copy_n(&model.vertices[3 * (static_cast<size_t>(sv) + 1)], 3, &vertices[3 * (i + 1)]);
    if (hasNormals && static_cast<uint32_t>(sv + 1) <= model.normalCount)
      std::copy_n(&model.normals[3 * (static_cast<size_t>(sv) + 1)], 3, &normals[3 * (i + 1)]);
    if (!colours.empty())
      std::copy_n(&model.colours[3 * (static_cast<size_t>(sv) + 1)], 3, &colours[3 * (i + 1)]);
    if (st >= 0 && static_cast<uint32_t>(st + 1) <= model.texCoordCount)
      std::copy_n(&model.texCoords[2 * (static_cast<size_t>(st) + 1)], 2, &texCoords[2 * (i + 1)]);
  }
  model.vertices.swap(vertices);
  if (hasNormals) {
    model.normals.swap(normals);
    model.normalCount = static_cast<uint32_t>(total);
  }
  if (!colours.empty()) model.colours.swap(colours);
  model.texCoords.swap(texCoords);
  model.vertexCount = static_cast<uint32_t>(total);
  model.texCoordCount = static_cast<uint32_t>(total);
  for (QvObjTriangle& tri : model.triangles) {
    for (int c = 0; c < 3; ++c) {
      if (hasNormals) tri.normalIndices[c] = tri.vertexIndices[c];
      tri.texCoordIndices[c] = tri.vertexIndices[c];
    }
  }
  return splits;
}

std::vector<int> QvSplitVertices(QvObjModel& model) {
  std::vector<int> passes;
  if (model.texCoordCount == 0) return passes;
  for (;;) {
    passes.push_back(QvSplitVerticesPass(model));
    if (passes.back() == 0) break;
  }
  return passes;
}

void QvEncodeNormalColour(const float* n, unsigned char* out) {
  for (int k = 0; k < 3; ++k) {
    const float v = 0.5f * (255.0f * (1.0f + n[k]));
    out[k] = static_cast<unsigned char>(std::clamp(static_cast<int>(v), 0, 255));
  }
  out[3] = 255;
}

void QvPrepareUploadArrays(const QvObjModel& model, bool hasUVs, QvUploadArrays& out) {
  const size_t n = model.vertexCount;
  out.positions.assign(model.vertices.begin() + 3, model.vertices.begin() + 3 + 3 * n);
  out.normals.assign(3 * n, 0.0f);
  out.normalColours.assign(4 * n, 0);
  out.colours.assign(model.hasColours ? 4 * n : 0, 0);
  out.texCoords.assign(hasUVs ? 2 * n : 0, 0.0f);
  out.corners.resize(3 * static_cast<size_t>(model.triangleCount));
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  for (size_t t = 0; t < model.triangleCount; ++t) {
    const QvObjTriangle& tri = model.triangles[t];
    for (int c = 0; c < 3; ++c) {
      const int v = tri.vertexIndices[c] - 1;
      out.corners[3 * t + c] = v;
      if (v < 0 || static_cast<size_t>(v) >= n) continue;
      const int ni = tri.normalIndices[c];
      const float* normal = ni > 0 && static_cast<uint32_t>(ni) <= model.normalCount
                                ? &model.normals[3 * static_cast<size_t>(ni)]
                                : zero;
      std::copy_n(normal, 3, &out.normals[3 * static_cast<size_t>(v)]);
      QvEncodeNormalColour(normal, &out.normalColours[4 * static_cast<size_t>(v)]);
      if (model.hasColours) {
        unsigned char* col = &out.colours[4 * static_cast<size_t>(v)];
        std::copy_n(&model.colours[3 * (static_cast<size_t>(v) + 1)], 3, col);
        col[3] = 255;
      }
      if (hasUVs) {
        const int ti = tri.texCoordIndices[c];
        if (ti > 0 && static_cast<uint32_t>(ti) <= model.texCoordCount)
          std::copy_n(&model.texCoords[2 * static_cast<size_t>(ti)], 2,
                      &out.texCoords[2 * static_cast<size_t>(v)]);
      }
    }
  }
}

int QvBatchGroup(const QvUploadArrays& arrays, const QvObjGroup& group, int batchSize,
                 std::vector<int>& vertexMap,
                 const std::function<void(const QvUploadBatch&)>& emit) {
  batchSize = QvClampBatchSize(batchSize);
  const bool colours = !arrays.colours.empty();
  const bool uvs = !arrays.texCoords.empty();
  std::vector<int> members;  // model vertices of the batch, in batch order
  QvUploadBatch batch;
  int batches = 0;

  auto close = [&]() {
    const size_t n = members.size();
    batch.vertexCount = static_cast<int>(n);
    batch.triangleCount = static_cast<int>(batch.triangles.size() / 3);
    batch.positions.resize(3 * n);
    batch.normals.resize(3 * n);
    batch.normalColours.resize(4 * n);
    batch.colours.resize(colours ? 4 * n : 0);
    batch.texCoords.resize(uvs ? 2 * n : 0);
    batch.points.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const size_t v = static_cast<size_t>(members[i]);
      std::copy_n(&arrays.positions[3 * v], 3, &batch.positions[3 * i]);
      std::copy_n(&arrays.normals[3 * v], 3, &batch.normals[3 * i]);
      std::copy_n(&arrays.normalColours[4 * v], 4, &batch.normalColours[4 * i]);
      if (colours) std::copy_n(&arrays.colours[4 * v], 4, &batch.colours[4 * i]);
      if (uvs) std::copy_n(&arrays.texCoords[2 * v], 2, &batch.texCoords[2 * i]);
      batch.points[i] = static_cast<uint16_t>(i);
    }
    emit(batch);
    ++batches;
    for (int v : members) vertexMap[v] = -1;
    members.clear();
    batch.triangles.clear();
  };

  const size_t count = group.triangles.size();
  for (size_t t = 0; t <= count; ++t) {
    if (static_cast<int>(members.size()) >= batchSize || t == count) close();
    if (t == count) break;
    const int tri = group.triangles[t];
    for (int c = 0; c < 3; ++c) {
      const int v = arrays.corners[3 * static_cast<size_t>(tri) + c];
      if (v < 0 || static_cast<size_t>(v) >= vertexMap.size()) {
        batch.triangles.push_back(0);
        continue;
      }
      if (vertexMap[v] < 0) {
        vertexMap[v] = static_cast<int>(members.size());
        members.push_back(v);
      }
      batch.triangles.push_back(static_cast<uint16_t>(vertexMap[v]));
    }
  }
  return batches;
}
