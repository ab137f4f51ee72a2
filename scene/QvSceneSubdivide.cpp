// One level of subdivision: a vertex at every face centre and edge midpoint,
// conformed onto the reference; the centre is joined to the midpoints of its
// face's sides and the geometry update derives the new quads from the
// resulting 4-cycles. Existing vertices keep their positions.
//
// New vertices are numbered centres first (in face order), then midpoints
// (in edge order): tools and files see these indices.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "scene/QvScene.h"

namespace {

const char* const kSubdividing = "Subdividing...";
const char* const kSubdividingShell = "Subdividing Shell...";
const char* const kSubdividingShellSpokes = "Subdividing Shell ...";
const char* const kAllocationError = "Fatal memory allocation error";

// The working tables, one entry per face or edge of the mesh as it was.
struct Tables {
  std::vector<int> sides;     // four per face, -1 where a side has no edge
  std::vector<int> corners;   // 3 or 4; 0 for a face that is not split
  std::vector<int> centre;    // centre number per face, -1 when not split
  std::vector<int> midpoint;  // midpoint number per edge, -1 when not split
};

bool AllocateTables(QvScene& scene, Tables& t, int faces, int edges, bool shell) {
  try {
    t.sides.assign(static_cast<size_t>(faces) * 4, -1);
    t.corners.assign(static_cast<size_t>(faces), 0);
    if (shell) {
      t.centre.assign(static_cast<size_t>(faces), -1);
      t.midpoint.assign(static_cast<size_t>(edges), -1);
    }
    return true;
  } catch (const std::bad_alloc&) {
    t = Tables();
    scene.ShowMessage(kAllocationError);
    scene.Log(kAllocationError);
    return false;
  }
}

// Side edges in side order (the closing side of a triangle as 0-2) and the
// corner count of face f.
void RecordSides(const QvScene& scene, Tables& t, int f) {
  const QvFace& face = scene.m_faces[f];
  const int* v = face.v;
  int* s = &t.sides[static_cast<size_t>(f) * 4];
  s[0] = scene.FindEdge(v[0], v[1]);
  s[1] = scene.FindEdge(v[1], v[2]);
  if (face.numVerts == 4) {
    s[2] = scene.FindEdge(v[2], v[3]);
    s[3] = scene.FindEdge(v[0], v[3]);
  } else {
    s[2] = scene.FindEdge(v[0], v[2]);
    s[3] = -1;
  }
  t.corners[f] = face.numVerts == 4 ? 4 : 3;
}

// Puts the centre of face f where the next vertex is made.
void PlaceAtCentre(QvScene& scene, int f) {
  const QvFace& face = scene.m_faces[f];
  float x = 0.0f, y = 0.0f, z = 0.0f;
  for (int k = 0; k < face.numVerts; ++k) {
    const QvVertex& p = scene.m_vertices[face.v[k]];
    x += p.x;
    y += p.y;
    z += p.z;
  }
  if (face.numVerts == 4) {
    x *= 0.25f;
    y *= 0.25f;
    z *= 0.25f;
  } else {
    x /= 3.0f;
    y /= 3.0f;
    z /= 3.0f;
  }
  scene.m_brushHit.x = x;
  scene.m_brushHit.y = y;
  scene.m_brushHit.z = z;
}

void PlaceAtMidpoint(QvScene& scene, int e) {
  const QvVertex& a = scene.m_vertices[scene.m_edges[e].v1];
  const QvVertex& b = scene.m_vertices[scene.m_edges[e].v2];
  scene.m_brushHit.x = (a.x + b.x) * 0.5f;
  scene.m_brushHit.y = (a.y + b.y) * 0.5f;
  scene.m_brushHit.z = (a.z + b.z) * 0.5f;
}

void DeselectAll(QvScene& scene, int below) {
  for (int v = 0; v < below; ++v) scene.DeselectVertex(v);
}

}  // namespace

// Splits edge e at the new vertex m: a new edge from the old second end to
// m, and e itself now ends at m.
static void SplitEdgeAt(QvScene& scene, int e, int m) {
  scene.AddEdge(scene.m_edges[e].v2, m, 0);
  scene.MoveEdgeEnd(e, m);
}

// The sorted per-vertex edge lists follow the moved end, so the caches stay
// in step without a rebuild of the whole adjacency for every split edge.
void QvScene::MoveEdgeEnd(int edge, int vertex) {
  TouchFaces();
  const int old = m_edges[edge].v2;
  m_edges[edge].v2 = vertex;
  SpatialIndex().EdgeChanged(edge);
  if (!m_edgeAdjValid) return;
  if (old >= 0 && old < static_cast<int>(m_edgeAdj.size()) && old != m_edges[edge].v1) {
    std::vector<int>& list = m_edgeAdj[old];
    const auto it = std::lower_bound(list.begin(), list.end(), edge);
    if (it != list.end() && *it == edge) list.erase(it);
  }
  if (vertex >= static_cast<int>(m_edgeAdj.size())) {
    m_edgeAdjValid = false;
    return;
  }
  LinkEdgeInAdjacency(edge);
}

void QvScene::Subdivide() {
  m_renderSuspended = 1;
  if (m_referenceLoaded) {
    SetProgress(0, kSubdividing);
    RemoveDuplicateEdges(0);
    UpdateGeometry(1, 0);
    DeselectAll(*this, m_numVertices);
    RebuildDisplayData();
    const int nV = m_numVertices, nE = m_numEdges, nF = m_numFaces;
    SetBusyCursor(1);
    Render();
    Tables t;
    if (AllocateTables(*this, t, nF, nE, false)) {
      for (int f = 0; f < nF; ++f) {
        RecordSides(*this, t, f);
        PlaceAtCentre(*this, f);
        AddVertexAtPick(0);
        SelectVertex(m_numVertices - 1);
        SetProgress(f * (50 / nF), kSubdividing);
      }
      for (int e = 0; e < nE; ++e) {
        PlaceAtMidpoint(*this, e);
        AddVertexAtPick(0);
        const int m = nV + nF + e;
        SelectVertex(m);
        SplitEdgeAt(*this, e, m);
        SetProgress(50 + e * (45 / nE), kSubdividing);
      }
      for (int f = 0; f < nF; ++f) {
        for (int k = 0; k < t.corners[f]; ++k) {
          const int side = t.sides[static_cast<size_t>(f) * 4 + k];
          if (side != -1) AddEdge(nV + f, nV + nF + side, 0);
        }
        SetProgress(95 + f * (5 / nF), kSubdividing);
      }
      t = Tables();
      SetProgress(100, kSubdividing);
      SetBusyCursor(0);
      ConformVertices(-1);
      DeselectAll(*this, m_numVertices);
      UpdateGeometry(0, 1);
      RebuildDisplayData();
      Render();
      UpdateStatusBar(nullptr);
    } else {
      SetProgress(100, kSubdividing);
      SetBusyCursor(0);
    }
  }
  m_renderSuspended = 0;
  BroadcastNotify(NOTIFY_SUBDIVIDED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

void QvScene::SubdivideShell() {
  m_renderSuspended = 1;
  bool anySelected = false;
  for (int v = 0; v < m_numVertices && !anySelected; ++v) anySelected = m_vertices[v].selected != 0;
  if (m_referenceLoaded && m_numVertices > 0 && anySelected) {
    SelectConnected();
    SetProgress(0, kSubdividingShell);
    RemoveDuplicateEdges(0);
    UpdateGeometry(1, 0);
    const int nV = m_numVertices, nE = m_numEdges, nF = m_numFaces;
    SetBusyCursor(1);
    Render();
    Tables t;
    if (AllocateTables(*this, t, nF, nE, true)) {
      int centres = 0;
      for (int f = 0; f < nF; ++f) {
        const QvFace& face = m_faces[f];
        bool touched = false;
        for (int k = 0; k < face.numVerts; ++k) touched = touched || m_vertices[face.v[k]].selected;
        if (touched) {
          RecordSides(*this, t, f);
          PlaceAtCentre(*this, f);
          AddVertexAtPick(0);
          const int c = nV + centres;
          t.centre[f] = centres++;
          if (t.corners[f] == 4) {
            // A quad's centre goes onto the surface at once. When no triangle
            // is within reach the conform hands back the vertex's own
            // position and normal, never those of some triangle 0.
            QvVertex conformed = m_vertices[c];
            ConformVertex(m_vertices[c], &conformed);
            QvVertex& centre = m_vertices[c];
            centre.x = conformed.x;
            centre.y = conformed.y;
            centre.z = conformed.z;
            centre.nx = conformed.nx;
            centre.ny = conformed.ny;
            centre.nz = conformed.nz;
          } else {
            SelectVertex(c);  // conformed with the midpoints
          }
        }
        SetProgress(f * (50 / nF), kSubdividingShell);
      }
      int midpoints = 0;
      for (int e = 0; e < nE; ++e) {
        const QvEdge& edge = m_edges[e];
        if (m_vertices[edge.v1].selected && m_vertices[edge.v2].selected) {
          PlaceAtMidpoint(*this, e);
          AddVertexAtPick(0);
          const int m = nV + centres + midpoints;
          SelectVertex(m);
          SplitEdgeAt(*this, e, m);
          t.midpoint[e] = midpoints++;
        }
        SetProgress(50 + e * (45 / nE), kSubdividingShell);
      }
      int spokeStep = 0;
      for (int f = 0; f < nF; ++f) {
        const int c = t.centre[f];
        if (c == -1) continue;
        SetProgress(95 + spokeStep++ * (5 / centres), kSubdividingShellSpokes);
        for (int k = 0; k < t.corners[f]; ++k) {
          const int side = t.sides[static_cast<size_t>(f) * 4 + k];
          if (side == -1 || t.midpoint[side] == -1) continue;
          AddEdge(nV + c, nV + centres + t.midpoint[side], 0);
        }
      }
      t = Tables();
      SetBusyCursor(0);
      DeselectAll(*this, nV);
      SetProgress(100, kSubdividingShell);
      ConformVertices(-1);
      UpdateGeometry(0, 1);
      SelectConnected();
      RebuildDisplayData();
      Render();
      UpdateStatusBar(nullptr);
    } else {
      SetBusyCursor(0);
    }
  }
  BroadcastNotify(NOTIFY_SHELL_SUBDIVIDED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
  m_renderSuspended = 0;
}
