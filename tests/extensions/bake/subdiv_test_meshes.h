// Small inputs for the subdivision tests and the way the commands hand a
// level's result to the next level.
#pragma once

#include <vector>

#include "extensions/bake/QvSubdivRecords.h"

// Points and faces as a caller holds them between levels.
struct SubdivInput {
  std::vector<QvSubdivVertex> vertices;
  std::vector<QvSubdivUv> uvs;
  std::vector<QvSubdivFace> faces;

  int Vertex(float x, float y, float z, int wire = 1) {
    QvSubdivVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.wire = wire;
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
  }
  int Uv(float u, float v) {
    uvs.push_back({u, v});
    return static_cast<int>(uvs.size()) - 1;
  }
  // A face whose corners refer to uvs (t) or, without them, all to uv 0.
  void Face(std::vector<int> v, std::vector<int> t = {}, int selected = 0) {
    QvSubdivFace f;
    f.count = static_cast<int>(v.size());
    for (int k = 0; k < f.count; ++k) {
      f.vertices[k] = v[k];
      f.uvs[k] = t.empty() ? 0 : t[k];
    }
    f.selected = selected;
    faces.push_back(f);
  }
  // Every corner refers to a single uv (0, 0), as the preview hands faces on.
  void DropUvs() {
    uvs.assign(1, QvSubdivUv{0.0f, 0.0f});
    for (QvSubdivFace& f : faces)
      for (int& t : f.uvs) t = 0;
  }
};

// Fills a mesh (QvSubdivMesh or the reference) as the commands do: uvs,
// vertices with their wire flags, then the faces.
template <class Mesh>
void FillMesh(Mesh& mesh, const SubdivInput& in) {
  for (const QvSubdivUv& t : in.uvs) mesh.AddUv(t.u, t.v);
  for (const QvSubdivVertex& v : in.vertices) mesh.AddVertex(v.x, v.y, v.z, v.wire);
  for (const QvSubdivFace& f : in.faces) mesh.AddFace(f.count, f.vertices, f.uvs, f.selected);
}

// The next level's input from a mesh after its pass; without uvs every
// corner refers to a single (0, 0).
template <class Mesh>
SubdivInput NextInput(const Mesh& mesh, bool withUvs) {
  SubdivInput in;
  in.vertices = mesh.vertices;
  in.uvs = mesh.uvs;
  in.faces = mesh.newFaces;
  if (!withUvs) in.DropUvs();
  return in;
}

// A closed cube of side 2 around the origin, faces wound outwards.
inline SubdivInput CubeInput() {
  SubdivInput in;
  for (int i = 0; i < 8; ++i)
    in.Vertex(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
  in.Uv(0.0f, 0.0f);
  in.Face({0, 2, 3, 1});  // z = -1
  in.Face({4, 5, 7, 6});  // z = +1
  in.Face({0, 1, 5, 4});  // y = -1
  in.Face({2, 6, 7, 3});  // y = +1
  in.Face({0, 4, 6, 2});  // x = -1
  in.Face({1, 3, 7, 5});  // x = +1
  return in;
}
