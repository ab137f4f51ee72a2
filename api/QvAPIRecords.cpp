// Record views: the scene's vertices, edges, faces and UVs copied field by
// field to and from the plain records of the facade.
#include "api/QvAPI.h"
#include "view/QvView.h"

namespace {

// Copies the scene's elements out to by-value records and back, and derives normals and a
// neighbour average from them. Each entry point fetches the scene through GetScene; without one,
// the readers return zeros and the writers do nothing. Accessors that take an index also pass this
// bounds check first, so a bad index behaves like a missing scene. The whole-record setters for
// vertices, edges and faces call TouchGeometry before writing, pass the selection to the scene's
// own setters, and invalidate the topology caches when an edge's ends or a face's corners change.
bool InRange(int index, int count) { return index >= 0 && index < count; }

}  // namespace

// ---- counts ------------------------------------------------------------------------

int QvAPI::GetVertexCount() const {
  const QvView* s = GetScene();
  return s ? s->m_numVertices : 0;
}

int QvAPI::GetEdgeCount() const {
  const QvView* s = GetScene();
  return s ? s->m_numEdges : 0;
}

int QvAPI::GetFaceCount() const {
  const QvView* s = GetScene();
  return s ? s->m_numFaces : 0;
}

int QvAPI::GetUVCount() const {
  const QvView* s = GetScene();
  return s ? s->m_numUVs : 0;
}

// ---- vertices ----------------------------------------------------------------------

QvVertexView QvAPI::GetVertex(int vertex) const {
  QvVertexView r;
  const QvView* s = GetScene();
  if (!s || !InRange(vertex, s->m_numVertices)) return r;
  const QvVertex& v = s->m_vertices[vertex];
  r.x = v.x;
  r.y = v.y;
  r.z = v.z;
  r.nx = v.nx;
  r.ny = v.ny;
  r.nz = v.nz;
  r.selected = v.selected;
  r.group = v.group;
  r.dirty = v.dirty;
  r.valid = v.visible;
  r.mark = v.mark;
  r.flag = v.userFlag;
  return r;
}

// Replaces every scene field that GetVertex reports, so start from GetVertex and change what is
// needed: a default record would move the vertex to the origin and clear its visible field. The
// record's spare and user words are not read.
void QvAPI::SetVertex(int vertex, QvVertexView r) {
  QvView* s = GetScene();
  if (!s || !InRange(vertex, s->m_numVertices)) return;
  s->TouchGeometry();
  QvVertex& v = s->m_vertices[vertex];
  v.x = r.x;
  v.y = r.y;
  v.z = r.z;
  v.nx = r.nx;
  v.ny = r.ny;
  v.nz = r.nz;
  s->SetVertexSelected(vertex, r.selected);
  v.group = r.group;
  v.visible = r.valid;
  v.mark = r.mark;
  v.userFlag = r.flag;
  // Through the scene, so that the next geometry update visits the vertex.
  if (r.dirty && !v.dirty)
    s->MarkVertexDirty(vertex);
  else
    v.dirty = r.dirty;
}

void QvAPI::SetVertexSelected(int vertex, int selected) {
  QvView* s = GetScene();
  if (s && InRange(vertex, s->m_numVertices)) s->SetVertexSelected(vertex, selected);
}

void QvAPI::AddVertexRecord(QvVertexView r, int update) {
  QvView* s = GetScene();
  if (!s) return;
  // AddVertex returns nothing used here, so growth of the count is the sign that a vertex was
  // appended. Without the comparison, the lines below would overwrite the last existing vertex.
  const int before = s->m_numVertices;
  AddVertex(r.x, r.y, r.z, r.nx, r.ny, r.nz, update, 0);
  if (s->m_numVertices <= before) return;
  QvVertex& v = s->m_vertices[s->m_numVertices - 1];
  // A group of -1 keeps the group AddVertex gave the vertex. The flag and valid words have no such
  // escape: a record left at its defaults stores 0 in both.
  if (r.group != -1) v.group = r.group;
  v.userFlag = r.flag;
  v.visible = r.valid;
}

// ---- edges -------------------------------------------------------------------------

QvEdgeView QvAPI::GetEdge(int edge) const {
  QvEdgeView r;
  const QvView* s = GetScene();
  if (!s || !InRange(edge, s->m_numEdges)) return r;
  const QvEdge& e = s->m_edges[edge];
  r.first = e.v1;
  r.second = e.v2;
  r.selected = e.selected;
  r.group = e.group;
  r.visible = e.visible;
  r.mark = e.mark;
  return r;
}

void QvAPI::SetEdge(int edge, QvEdgeView r) {
  QvView* s = GetScene();
  if (!s || !InRange(edge, s->m_numEdges)) return;
  s->TouchGeometry();
  QvEdge& e = s->m_edges[edge];
  // Has to be worked out before the ends are overwritten. The order of the ends counts: writing 7,
  // 3 over an edge 3, 7 is a change and invalidates the caches.
  const bool endsChanged = e.v1 != r.first || e.v2 != r.second;
  e.v1 = r.first;
  e.v2 = r.second;
  s->SetEdgeSelected(edge, r.selected);
  e.group = r.group;
  e.visible = r.visible;
  e.mark = r.mark;
  // The scene's per-vertex edge index follows the ends; rebuild it.
  if (endsChanged) s->InvalidateTopologyCaches(true);
}

void QvAPI::AddEdgeWithGroup(QvEdgeView r, int update) {
  QvView* s = GetScene();
  if (!s) return;
  const int before = s->m_numEdges;
  s->AddEdge(r.first, r.second, update);
  // Two vertices already joined append nothing, and no edge takes the group.
  if (r.group != -1 && s->m_numEdges > before) s->m_edges[s->m_numEdges - 1].group = r.group;
}

// ---- faces -------------------------------------------------------------------------

QvFaceView QvAPI::GetFace(int face) const {
  QvFaceView r;
  const QvView* s = GetScene();
  if (!s || !InRange(face, s->m_numFaces)) return r;
  const QvFace& f = s->m_faces[face];
  r.corners = f.numVerts;
  r.deleteMark = f.deleteMark;
  for (int k = 0; k < 4; ++k) r.v[k] = f.v[k];
  for (int k = 0; k < 3; ++k) r.uv[k] = f.uv[k];
  // The fourth UV depends on the corner count: a triangle with UVs 5, 6, 7 reports 5, 6, 7, 7,
  // whatever its own fourth slot holds.
  if (f.numVerts == 4) r.uv[3] = f.uv[3];
  if (f.numVerts == 3) r.uv[3] = f.uv[2];
  r.nx = f.normal[0];
  r.ny = f.normal[1];
  r.nz = f.normal[2];
  r.group = f.group;
  r.valid = f.visible;
  r.selected = f.selected;
  r.screenX = f.screenX;
  r.screenY = f.screenY;
  r.cx = f.cx;
  r.cy = f.cy;
  r.cz = f.cz;
  return r;
}

void QvAPI::SetFace(int face, QvFaceView r) {
  QvView* s = GetScene();
  if (!s || !InRange(face, s->m_numFaces)) return;
  s->TouchGeometry();
  QvFace& f = s->m_faces[face];
  bool cornersChanged = f.numVerts != r.corners;
  f.numVerts = r.corners;
  f.deleteMark = r.deleteMark;
  for (int k = 0; k < 4; ++k) {
    // Each corner is compared before it is overwritten, and one difference keeps the result true
    // for the rest of the loop. UV indices are left out, so changing only those does not
    // invalidate the topology caches.
    cornersChanged = cornersChanged || f.v[k] != r.v[k];
    f.v[k] = r.v[k];
    f.uv[k] = r.uv[k];
  }
  // The scene's face has a fifth slot that the record lacks; it is kept equal to the fourth for
  // corners and UVs alike.
  f.v[4] = r.v[3];
  f.uv[4] = r.uv[3];
  f.normal[0] = r.nx;
  f.normal[1] = r.ny;
  f.normal[2] = r.nz;
  f.group = r.group;
  f.visible = r.valid;
  s->SetFaceSelected(face, r.selected);
  f.screenX = r.screenX;
  f.screenY = r.screenY;
  f.cx = r.cx;
  f.cy = r.cy;
  f.cz = r.cz;
  if (cornersChanged) s->InvalidateTopologyCaches(true);
}

// The value goes to the face's selection, the same setter SetFace uses, and not to a separate
// flag.
void QvAPI::SetFaceFlag(int face, int value) {
  QvView* s = GetScene();
  if (s && InRange(face, s->m_numFaces)) s->SetFaceSelected(face, value);
}

// ---- UVs ---------------------------------------------------------------------------

QvUVView QvAPI::GetUV(int uv) const {
  QvUVView r;
  const QvView* s = GetScene();
  if (!s || !InRange(uv, s->m_numUVs)) return r;
  const QvUV& t = s->m_uvs[uv];
  r.u = t.u;
  r.v = t.v;
  r.link = t.userValue;
  r.flag = t.userFlag;
  return r;
}

void QvAPI::SetUV(int uv, QvUVView r) {
  QvView* s = GetScene();
  if (!s || !InRange(uv, s->m_numUVs)) return;
  QvUV& t = s->m_uvs[uv];
  t.u = r.u;
  t.v = r.v;
  t.userValue = r.link;
  t.userFlag = r.flag;
}

void QvAPI::SetUVFlag(int uv, int value) {
  QvView* s = GetScene();
  if (s && InRange(uv, s->m_numUVs)) s->m_uvs[uv].userFlag = value;
}

// ---- derived vectors ---------------------------------------------------------------

QvVertexView QvAPI::GetFaceNormal(int face) const {
  QvVertexView r;
  const QvView* s = GetScene();
  if (!s || !InRange(face, s->m_numFaces)) return r;
  const QvFace& f = s->m_faces[face];
  // The normal is computed afresh from the first three corners, without reading the stored normal
  // or a quad's fourth corner. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). The result is
  // returned in x, y, z, and a corner index out of range gives zero.
  QvVertexView p[3];
  for (int k = 0; k < 3; ++k) {
    const int c = f.v[k];
    if (!InRange(c, s->m_numVertices)) return r;
    p[k].x = s->m_vertices[c].x;
    p[k].y = s->m_vertices[c].y;
    p[k].z = s->m_vertices[c].z;
  }
  // A degenerate face has a zero normal.
  const QvVertexView n = Normalize(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])));
  r.x = n.x;
  r.y = n.y;
  r.z = n.z;
  return r;
}

QvVertexView QvAPI::GetVertexNormal(int vertex) const {
  QvVertexView r;
  const QvView* s = GetScene();
  if (!s || !InRange(vertex, s->m_numVertices)) return r;
  const std::vector<int>& faces = s->m_vertices[vertex].faces;
  // A vertex without faces reports (1,0,0), which also keeps the division below away from zero.
  if (faces.empty()) {
    r.x = 1.0f;
    return r;
  }
  for (int face : faces) {
    const QvVertexView n = GetFaceNormal(face);
    r.x += n.x;
    r.y += n.y;
    r.z += n.z;
  }
  // Faces weigh the same whatever their area, and the mean is not scaled back to unit length:
  // normals (0,0,1) and (1,0,0) give (0.5,0,0.5). A degenerate face adds nothing but still counts
  // in the divisor.
  const float count = static_cast<float>(faces.size());
  r.x /= count;
  r.y /= count;
  r.z /= count;
  return r;
}

QvVertexView QvAPI::GetVertexNeighbourCentre(int vertex) const {
  QvVertexView r;
  const QvView* s = GetScene();
  if (!s || !InRange(vertex, s->m_numVertices)) return r;
  const QvVertex& v = s->m_vertices[vertex];
  int count = 0;
  for (int edge : v.edges) {
    // The edge index is checked before the scene is asked for the other end; the -1 then fails the
    // next test, so a stale edge is skipped and not counted.
    const int other = InRange(edge, s->m_numEdges) ? s->EdgeOtherVertex(vertex, edge) : -1;
    if (!InRange(other, s->m_numVertices)) continue;
    r.x += s->m_vertices[other].x;
    r.y += s->m_vertices[other].y;
    r.z += s->m_vertices[other].z;
    ++count;
  }
  // With no usable neighbour the vertex's own position is returned, so moving it there leaves it
  // in place. Otherwise its own position takes no part in the mean.
  if (count == 0) {
    r.x = v.x;
    r.y = v.y;
    r.z = v.z;
    return r;
  }
  r.x /= static_cast<float>(count);
  r.y /= static_cast<float>(count);
  r.z /= static_cast<float>(count);
  return r;
}
