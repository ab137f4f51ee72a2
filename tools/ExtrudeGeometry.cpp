// Extrude's geometry: the frames of the selected border edges and of their
// vertices, the manipulator on the reference edge, the copies and their
// edges, the drag replayed in each corner's frame, and the re-projection
// onto the reference surface.
#include <cmath>
#include <cstddef>

#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "scene/QvEditStep.h"
#include "tools/Extrude.h"
#include "view/QvView.h"

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

void Set(float* out, float x, float y, float z) { out[0] = x, out[1] = y, out[2] = z; }

// A zero-length vector is left as it is instead of being divided by zero, so coincident points
// give a zero axis and no NaN.
void Normalize(float* v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f) v[0] /= length, v[1] /= length, v[2] /= length;
}

// The three components are computed before the first is stored, so out may be the same array as a
// or b.
void Cross(const float* a, const float* b, float* out) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  Set(out, x, y, z);
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Mean(const float* a, const float* b, float* out) {
  Set(out, (a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f);
}

// The facet normal of a reference triangle; (0, 0, 0) when it has none.
void FacetNormal(const QvObjModel& model, int triangle, float* out) {
  Set(out, 0.0f, 0.0f, 0.0f);
  if (triangle < 0 || At(triangle) >= model.triangles.size()) return;
  const QvObjTriangle& tri = model.triangles[At(triangle)];
  // Index 0 means no normal, and index i starts at float 3 * i: index 1 reads floats 3 to 5, and
  // floats 0 to 2 are not used. The test on the next line comes before any read, so a negative
  // index, which wraps to a huge n here, is refused too.
  const size_t n = 3 * static_cast<size_t>(tri.facetNormalIndex);
  if (tri.facetNormalIndex > 0 && n + 2 < model.facetNormals.size())
    Set(out, model.facetNormals[n], model.facetNormals[n + 1], model.facetNormals[n + 2]);
}

}  // namespace

// Builds the frame of one edge: along the edge, sideways from it, and the face normal, centred on
// the midpoint. With v1 (2,0,0), v2 (0,0,0), face normal (0,0,1) and face centre (1,1,0), along
// starts as (1,0,0) and side as (0,1,0). The side points at the face, so both are turned, to
// (-1,0,0) and (0,-1,0), and a positive distance extrudes away from the mesh.
ExtrudeEdge Extrude::MakeEdgeRecord(int edge) const {
  const QvView& v = *m_view;
  const QvEdge& e = v.m_edges[At(edge)];
  ExtrudeEdge r;
  r.edge = edge;
  // Only the first face orients the frame; -1 sends the edge to the vertex-normal branch below.
  r.face = e.faces.empty() ? -1 : e.faces[0];
  r.a = e.v1;
  r.b = e.v2;
  const QvVertex& a = v.m_vertices[At(e.v1)];
  const QvVertex& b = v.m_vertices[At(e.v2)];
  Set(r.mid, (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  Set(r.along, a.x - b.x, a.y - b.y, a.z - b.z);
  Normalize(r.along);
  if (r.face >= 0 && r.face < v.m_numFaces) {
    const QvFace& f = v.m_faces[At(r.face)];
    float toFace[3] = {f.cx - r.mid[0], f.cy - r.mid[1], f.cz - r.mid[2]};
    Normalize(toFace);
    Set(r.normal, f.normal[0], f.normal[1], f.normal[2]);
    Normalize(r.normal);
    Cross(r.normal, r.along, r.side);
    Normalize(r.side);
    // The side must point away from the mesh; turning both along and side
    // keeps the frame's handedness.
    if (Dot(toFace, r.side) > 0.0f) {
      for (int k = 0; k < 3; ++k) r.along[k] = -r.along[k], r.side[k] = -r.side[k];
    }
  } else {
    // Without a usable face there is no inside to point away from, so the sign of side simply
    // follows the order of v1 and v2.
    Set(r.normal, (a.nx + b.nx) * 0.5f, (a.ny + b.ny) * 0.5f, (a.nz + b.nz) * 0.5f);
    Normalize(r.normal);
    Cross(r.normal, r.along, r.side);
    Normalize(r.side);
  }
  return r;
}

// Finds at most two edges. One alone leaves e2 at -1, which marks the end of a strip; a third or
// later one is ignored.
void Extrude::FindSelectedBorderEdges(int vertex, int& e1, int& e2) {
  e1 = e2 = -1;
  // The vertex's edges come in index order: the first two found are the
  // first pair an index-order scan would find.
  for (int e : m_view->EdgesAtVertex(vertex)) {
    if (!m_view->m_edges[At(e)].selected || !m_view->IsBorderEdge(e)) continue;
    if (e1 == -1) {
      e1 = e;
    } else {
      e2 = e;
      return;
    }
  }
}

int Extrude::FindEdgeRecord(int edge) const {
  for (size_t i = 0; i < m_edgeRecords.size(); ++i)
    if (m_edgeRecords[i].edge == edge) return static_cast<int>(i);
  return -1;
}

// Makes the frame of one vertex from the records of its selected border edges, so m_edgeRecords
// must already be filled and m_referenceEdge set. Returns 0 when the vertex has no such edge or an
// edge has no record.
int Extrude::MakeCornerRecord(int vertex, ExtrudeCorner& out) {
  int e1 = -1, e2 = -1;
  FindSelectedBorderEdges(vertex, e1, e2);
  if (e1 == -1) return 0;
  const QvVertex& p = m_view->m_vertices[At(vertex)];
  const int r1 = FindEdgeRecord(e1);
  if (r1 < 0) return 0;
  const ExtrudeEdge& g = m_edgeRecords[At(r1)];
  out = ExtrudeCorner();
  out.e1 = e1;
  out.e2 = e2;
  out.vertex = vertex;
  out.other1 = m_view->EdgeOtherVertex(vertex, e1);
  out.ref1 = e1 == m_referenceEdge ? 1 : 0;
  Set(out.position, p.x, p.y, p.z);
  // The end of a strip has one neighbour and takes that edge's frame unchanged; other2 keeps its
  // default.
  if (e2 == -1) {
    for (int k = 0; k < 3; ++k)
      out.along[k] = g.along[k], out.side[k] = g.side[k], out.normal[k] = g.normal[k];
    return 1;
  }
  const int r2 = FindEdgeRecord(e2);
  if (r2 < 0) return 0;
  const ExtrudeEdge& h = m_edgeRecords[At(r2)];
  out.other2 = m_view->EdgeOtherVertex(vertex, e2);
  out.ref2 = e2 == m_referenceEdge ? 1 : 0;
  // The means are not normalised. Where two edges meet at a right angle with sides (1,0,0) and
  // (0,1,0), side becomes (0.5,0.5,0), and a distance of 2 moves the copy by (1,1,0).
  Mean(g.along, h.along, out.along);
  Mean(g.side, h.side, out.side);
  Mean(g.normal, h.normal, out.normal);
  return 1;
}

// The edge pass must finish before the vertex pass, because MakeCornerRecord looks its edges up in
// m_edgeRecords.
void Extrude::BuildRecords() {
  m_edgeRecords.clear();
  m_cornerRecords.clear();
  if (!m_view) return;
  for (int e = 0; e < m_view->m_numEdges; ++e)
    if (m_view->m_edges[At(e)].selected && m_view->IsBorderEdge(e))
      m_edgeRecords.push_back(MakeEdgeRecord(e));
  for (int v = 0; v < m_view->m_numVertices; ++v) {
    ExtrudeCorner c;
    if (MakeCornerRecord(v, c)) m_cornerRecords.push_back(c);
  }
}

// An index out of range leaves the manipulator's frame alone, but the records are still rebuilt
// from the selection.
void Extrude::SetupManipulator(int edge) {
  m_built = 0;
  m_shown = 1;
  // Set before BuildRecords, which compares each corner's edges with it to fill ref1 and ref2.
  m_referenceEdge = edge;
  if (m_view && edge >= 0 && edge < m_view->m_numEdges && m_manipulator) {
    const ExtrudeEdge r = MakeEdgeRecord(edge);
    // The whole frame is replaced: a translation left by a drag goes.
    Matrix4& m = m_manipulator->m_matrix;
    m.SetXAxis(r.along[0], r.along[1], r.along[2]);
    m.SetYAxis(r.side[0], r.side[1], r.side[2]);
    m.SetZAxis(r.normal[0], r.normal[1], r.normal[2]);
    m.SetTranslation(r.mid[0], r.mid[1], r.mid[2]);
  }
  BuildRecords();
}

// Works in three passes: a copy of each corner vertex, then the edges joining copy to original,
// then the outer edges between neighbouring copies. The last pass needs copyOf complete, since a
// corner's neighbour may come later in the list.
void Extrude::BuildExtrusion(float distance) {
  if (m_cornerRecords.empty()) return;
  QvView& v = *m_view;
  QvEditStep step(v);
  for (int i = 0; i < v.m_numVertices; ++i) v.m_vertices[At(i)].mark = 0;
  // Per vertex, the copy made for it (-1 for none).
  std::vector<int> copyOf(At(v.m_numVertices), -1);
  // The brush hit is borrowed to place the copies, so the view's own hit is kept here and put back
  // after the loop.
  const QvVertex savedHit = v.m_brushHit;
  for (ExtrudeCorner& c : m_cornerRecords) {
    QvVertex& hit = v.m_brushHit;
    hit.x = c.position[0] + distance * c.side[0];
    hit.y = c.position[1] + distance * c.side[1];
    hit.z = c.position[2] + distance * c.side[2];
    hit.nx = c.normal[0], hit.ny = c.normal[1], hit.nz = c.normal[2];
    v.AddVertexAtPick(1);
    // The new vertex is taken to be the last one, so its index must be read before anything else
    // is added.
    c.copy = v.m_numVertices - 1;
  }
  v.m_brushHit = savedHit;
  for (const ExtrudeCorner& c : m_cornerRecords) {
    v.AddEdge(c.copy, c.vertex, 1);
    copyOf[At(c.vertex)] = c.copy;
  }
  // The copy of the reference edge carries the manipulator on; -1 while the
  // reference edge was not extruded.
  m_newReferenceEdge = -1;
  int firstOuter = -1;
  for (const ExtrudeCorner& c : m_cornerRecords) {
    const int others[2] = {c.other1, c.other2};
    const int refs[2] = {c.ref1, c.ref2};
    for (int k = 0; k < 2; ++k) {
      if (others[k] < 0) continue;
      const int r = copyOf[At(others[k])];
      // Skips a neighbour that has no copy. An outer edge is normally reached from both its ends,
      // and FindEdge keeps the second visit from adding it again.
      if (r < 0 || v.FindEdge(c.copy, r) != -1) continue;
      v.AddEdge(c.copy, r, 1);
      const int made = v.FindEdge(c.copy, r);
      if (made < 0) continue;
      v.SetEdgeSelected(At(made), 1);
      if (firstOuter < 0) firstOuter = made;
      if (refs[k]) m_newReferenceEdge = made;
    }
  }
  // When no outer edge stands for the reference edge, the first one made takes its place; with
  // none made the value stays -1.
  if (m_newReferenceEdge < 0) m_newReferenceEdge = firstOuter;
  m_built = 1;
  step.Changed(kQvEditRecords);
}

// Splits the drag direction into the manipulator's axes and rebuilds it in each corner's own axes,
// so one drag widens the whole border. If the manipulator's side is (0,1,0), a drag of 2 along it
// gives l = (0,1,0), and a corner whose side is (1,0,0) moves by (2,0,0).
void Extrude::OffsetExtrusion(const float* direction, float distance) {
  QvView& v = *m_view;
  QvEditStep step(v);
  float x[3], y[3], z[3];
  m_manipulator->m_matrix.GetXAxis(x);
  m_manipulator->m_matrix.GetYAxis(y);
  m_manipulator->m_matrix.GetZAxis(z);
  const float l[3] = {Dot(direction, x), Dot(direction, y), Dot(direction, z)};
  for (const ExtrudeCorner& c : m_cornerRecords) {
    if (c.copy < 0 || c.copy >= v.m_numVertices) continue;
    QvVertex& p = v.m_vertices[At(c.copy)];
    float w[3];
    for (int k = 0; k < 3; ++k) w[k] = l[0] * c.along[k] + l[1] * c.side[k] + l[2] * c.normal[k];
    p.x += distance * w[0], p.y += distance * w[1], p.z += distance * w[2];
  }
  // The order matters: the projection casts along the old corner normals, and the frames are then
  // rebuilt from the points and normals it leaves.
  if (m_mode == kCrawl) {
    ProjectOntoReference();
    UpdateCornerFrames();
  }
  step.Changed(kQvEditPositions);
}

void Extrude::ProjectOntoReference() {
  QvView& v = *m_view;
  QvEditStep step(v);
  QvOctree* octree = v.m_referenceLoaded && v.m_reference ? v.m_octree : nullptr;
  if (octree) {
    octree->cull = 0;
    octree->rayMode = RAYMODE_EITHER;
    octree->maxDistance = 1000.0f;
  }
  for (const ExtrudeCorner& c : m_cornerRecords) {
    if (!octree || c.copy < 0 || c.copy >= v.m_numVertices) continue;
    QvVertex& p = v.m_vertices[At(c.copy)];
    const float from[3] = {p.x, p.y, p.z};
    // A miss leaves the copy where the drag put it.
    if (!octree->RayCast(from, c.normal)) continue;
    const QvOctreeHit& hit = octree->lastHit;
    p.x = hit.point[0], p.y = hit.point[1], p.z = hit.point[2];
    float n[3];
    FacetNormal(*v.m_reference, hit.triangle, n);
    p.nx = n[0], p.ny = n[1], p.nz = n[2];
    // Runs after the new position is stored, since the face normals depend on it. The loop walks a
    // copy of the face list, not the vertex's own.
    for (int f : std::vector<int>(p.faces)) v.ComputeFaceNormal(f);
  }
  step.Changed(kQvEditPositions);
}

// Carries position and normal over from the moved copies, so the next drag step follows the
// surface. along is kept, and side is rebuilt with the same cross-product order as in
// MakeEdgeRecord.
void Extrude::UpdateCornerFrames() {
  for (ExtrudeCorner& c : m_cornerRecords) {
    if (c.copy < 0 || c.copy >= m_view->m_numVertices) continue;
    const QvVertex& p = m_view->m_vertices[At(c.copy)];
    Set(c.position, p.x, p.y, p.z);
    Set(c.normal, p.nx, p.ny, p.nz);
    Cross(c.normal, c.along, c.side);
    Normalize(c.side);
  }
}
