// Face normals, flips, orientation and the growing and shrinking of the
// vertex selection.
#include <algorithm>

#include "geometry/QvGeom.h"
#include "geometry/QvIndexCheck.h"
#include "scene/QvScene.h"

namespace {
QvVertex Direction(const QvVertex& from, const QvVertex& to) {
  QvVertex d;
  QvGeom::Sub(d, to, from);
  QvGeom::Normalize(d);
  return d;
}

// Which side a face's corners face, against the mean of their vertex
// normals: the dot product of the face's area vector with that mean. It
// changes sign exactly, bit for bit, when the winding is reversed, so a face
// turned by it is left as it is when it is asked again, whatever its shape:
// the stored normal weighs the first corner's triangle more and, on a quad
// folded along its diagonal, a reversed winding need not read as the other
// side. The area vector is a quad's diagonals crossed, and a triangle's two
// sides from its lowest-numbered corner; the mean is summed in corner-number
// order. A face without area faces neither side (0).
double FacingOfCorners(const QvVertex* vertices, const int* v, int numVerts) {
  double ax, ay, az;
  auto cross = [&](double ux, double uy, double uz, double wx, double wy, double wz) {
    ax = uy * wz - uz * wy;
    ay = uz * wx - ux * wz;
    az = ux * wy - uy * wx;
  };
  if (numVerts == 4) {
    const QvVertex &p0 = vertices[v[0]], &p1 = vertices[v[1]], &p2 = vertices[v[2]],
                   &p3 = vertices[v[3]];
    cross(double(p2.x) - p0.x, double(p2.y) - p0.y, double(p2.z) - p0.z,
          double(p3.x) - p1.x, double(p3.y) - p1.y, double(p3.z) - p1.z);
  } else {
    int first = 0;
    for (int k = 1; k < 3; ++k)
      if (v[k] < v[first]) first = k;
    const QvVertex& o = vertices[v[first]];
    const QvVertex& b = vertices[v[(first + 1) % 3]];
    const QvVertex& c = vertices[v[(first + 2) % 3]];
    cross(double(b.x) - o.x, double(b.y) - o.y, double(b.z) - o.z,
          double(c.x) - o.x, double(c.y) - o.y, double(c.z) - o.z);
  }
  int order[4] = {v[0], v[1], v[2], numVerts == 4 ? v[3] : v[2]};
  std::sort(order, order + numVerts);
  double mx = 0.0, my = 0.0, mz = 0.0;
  for (int k = 0; k < numVerts; ++k) {
    const QvVertex& p = vertices[order[k]];
    mx += p.nx;
    my += p.ny;
    mz += p.nz;
  }
  return ax * mx + ay * my + az * mz;
}
}  // namespace

void QvScene::ComputeFaceNormal(int face) {
  if (face < 0 || face >= static_cast<int>(m_faces.size())) return;
  QvFace& f = m_faces[face];
  const QvVertex& p0 = m_vertices[f.v[0]];
  const QvVertex& p1 = m_vertices[f.v[1]];
  const QvVertex& p2 = m_vertices[f.v[2]];
  QvVertex na;
  QvGeom::Cross(na, Direction(p0, p1), Direction(p0, p2));
  QvGeom::Normalize(na);
  QvVertex n = na;
  if (f.numVerts == 4) {
    const QvVertex& p3 = m_vertices[f.v[3]];
    QvVertex nb;
    QvGeom::Cross(nb, Direction(p0, p3), Direction(p0, p2));
    QvGeom::Normalize(nb);
    // The first triangle weighs three times the second: na + 0.5 (na - nb).
    n.x = na.x + 0.5f * (na.x - nb.x);
    n.y = na.y + 0.5f * (na.y - nb.y);
    n.z = na.z + 0.5f * (na.z - nb.z);
    QvGeom::Normalize(n);
  }
  f.normal[0] = n.x;
  f.normal[1] = n.y;
  f.normal[2] = n.z;
}

void QvScene::FlipFace(int face) {
  if (face < 0 || face >= static_cast<int>(m_faces.size())) return;
  QvFace& f = m_faces[face];
  const int n = f.numVerts == 4 ? 4 : 3;  // a triangle's copy in v[3] stays
  std::reverse(f.v, f.v + n);
  std::reverse(f.uv, f.uv + n);
  std::reverse(f.e, f.e + n);
  f.normal[0] = -f.normal[0];
  f.normal[1] = -f.normal[1];
  f.normal[2] = -f.normal[2];
}

void QvScene::OrientFace(int face, int a, int b) {
  if (face < 0 || face >= static_cast<int>(m_faces.size())) return;
  QvFace& f = m_faces[face];
  f.visited = 1;
  bool runs = false;
  for (int k = 0; k < f.numVerts - 1; ++k) {
    if (f.v[k] == a && f.v[k + 1] == b) runs = true;
  }
  if (f.v[f.numVerts - 1] == a && f.v[0] == b) runs = true;
  f.flipNeeded = runs ? 1 : 0;
  if (f.flipNeeded) FlipFace(face);
  f.flipNeeded = 0;
}

void QvScene::OrientFaceToVertexNormals(int face) {
  if (face < 0 || face >= static_cast<int>(m_faces.size())) return;
  QvFace& f = m_faces[face];
  if (FacingOfCorners(m_vertices.data(), f.v, f.numVerts == 4 ? 4 : 3) < 0.0) FlipFace(face);
  for (int k = 0; k <= f.numVerts - 2; ++k) {
    if (FindOtherFaceWithEdge(face, f.v[k], f.v[k + 1]) != -1) {
      // The face runs from v[k] to v[k+1], so agreeing with the neighbour
      // there only marks it visited. It must not turn it: a face with a
      // corner repeated also runs back from v[k+1] to v[k] across its other
      // sides, and turning it there would undo the facing chosen above, and
      // turn it back on the next asking.
      f.flipNeeded = 0;
      f.visited = 1;
      break;
    }
  }
}

void QvScene::OrientFacesToVertexNormals() {
  // Each face is examined once per corner, vertices in ascending order and
  // the faces of a vertex in ascending order.
  std::vector<int> faces;
  for (int i = 0; i < m_numVertices; ++i) {
    faces.clear();
    for (int f : m_vertices[i].faces) {
      if (f >= 0 && f < m_numFaces && FaceCornerOfVertex(i, f)) faces.push_back(f);
    }
    std::sort(faces.begin(), faces.end());
    for (int f : faces) OrientFaceToVertexNormals(f);
  }
}

void QvScene::UpdateFaceNormalsFromVertices() {
  // Every face has its corners among the vertices, so the faces around every
  // vertex are all the faces.
  for (int f = 0; f < m_numFaces; ++f) ComputeFaceNormal(f);
}

void QvScene::RecomputeNormals() {
  for (int f = 0; f < m_numFaces; ++f) ComputeFaceNormal(f);
  for (int i = 0; i < m_numVertices; ++i) {
    QvVertex& v = m_vertices[i];
    QvVertex sum;
    int count = 0;
    for (int f : v.faces) {
      if (QV_CORRUPT_INDEX(f, m_numFaces)) continue;
      sum.x += m_faces[f].normal[0];
      sum.y += m_faces[f].normal[1];
      sum.z += m_faces[f].normal[2];
      ++count;
    }
    // A vertex without faces keeps the surface normal it was made with.
    if (count == 0) continue;
    sum.x /= count;
    sum.y /= count;
    sum.z /= count;
    QvGeom::Normalize(sum);
    v.nx = sum.x;
    v.ny = sum.y;
    v.nz = sum.z;
  }
}

void QvScene::GrowSelection() {
  // Both ends of every edge with a selected end: such an edge is in that
  // end's edge list, so the selected vertices' lists hold every one.
  EnsureEdgeAdjacency();
  std::vector<int> reached;
  for (int i : SelectedVertices()) {
    for (int e : m_edgeAdj[i]) {
      const QvEdge& edge = m_edges[e];
      if (QV_CORRUPT_INDEX(edge.v1, m_numVertices) || QV_CORRUPT_INDEX(edge.v2, m_numVertices)) {
        continue;
      }
      reached.push_back(edge.v1);
      reached.push_back(edge.v2);
    }
  }
  for (int v : reached) SelectVertex(v);
}

void QvScene::SelectConnected() { SelectConnectedListed(); }

std::vector<int> QvScene::SelectConnectedListed(size_t* seeds) {
  // Growing until nothing changes selects every vertex joined to a selected
  // one through edges; a search from the selected vertices over their edge
  // lists reaches the same set at the cost of the shells it touches.
  EnsureEdgeAdjacency();
  std::vector<int> listed = SelectedVertices();
  if (seeds) *seeds = listed.size();
  std::vector<int> pending = listed;
  while (!pending.empty()) {
    const int v = pending.back();
    pending.pop_back();
    for (int e : m_edgeAdj[v]) {
      const QvEdge& edge = m_edges[e];
      if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= m_numVertices || edge.v2 >= m_numVertices)
        continue;
      const int o = edge.v1 == v ? edge.v2 : edge.v1;
      if (m_vertices[o].selected) continue;
      SelectVertex(o);
      pending.push_back(o);
      listed.push_back(o);
    }
  }
  return listed;
}

void QvScene::ShrinkSelection() {
  // A selected vertex goes when a neighbour is unselected or one of its
  // edges is a border edge, judged from the selection as it was.
  EnsureEdgeAdjacency();
  std::vector<int> drop;
  for (int i : SelectedVertices()) {
    for (int e : m_edgeAdj[i]) {
      const QvEdge& edge = m_edges[e];
      if (QV_CORRUPT_INDEX(edge.v1, m_numVertices) || QV_CORRUPT_INDEX(edge.v2, m_numVertices)) {
        continue;
      }
      const int other = edge.v1 == i ? edge.v2 : edge.v1;
      if (!m_vertices[other].selected || edge.faces.size() < 2) {
        drop.push_back(i);
        break;
      }
    }
  }
  for (int v : drop) DeselectVertex(v);
}
