/*
 * Builds a chain of vertices and edges from mouse presses, keeping its ends and counts in the
 * view. A left press picks the surface, reuses or adds a vertex, joins it to the previous end,
 * then splits an edge or adds one for faces if asked; motion with the left or middle button down
 * moves the end. The release, or EndDrag when a command interrupts, records the undo step and
 * welds the end to its mirror within snap distance. Chain indices can outlive the vertices they
 * name, so the handlers that index with them run SanitizeChain first.
 */
#include "tools/SimpleCreate.h"

#include <cmath>
#include <cstdio>

#include "scene/QvEditStep.h"
#include "tools/QvJoinTarget.h"
#include "tools/QvToolCatalog.h"
#include "tools/QvToolHandOver.h"
#include "view/QvView.h"

namespace {

// The format must hold exactly one %d; snprintf cuts longer text at 63 characters.
std::string Format(const char* format, int a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

// As above for exactly two %d, cut at 95 characters.
std::string Format(const char* format, int a, int b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

SimpleCreate::SimpleCreate() { QvAddDescHotkeys(*this, "SimpleCreate"); }

void SimpleCreate::OnOptionChanged(const std::string& name) { (void)name; }

int SimpleCreate::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int SimpleCreate::OnHotkeyDown(const std::string& name) {
  // A held key repeats; without this test "makefaces" would flip back and forth until the key came
  // up.
  if (IsHotkeyRepeat(name.c_str())) return 1;
  if (name == "makefaces") {
    Log("makefaces shortcut\n");
    SetBool("makefaces", !GetBool("makefaces"));
  } else if (name == "reset") {
    Log("reset shortcut\n");
    Reset(kHotkey);
  }
  return 1;
}

int SimpleCreate::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void SimpleCreate::Init() { QvTool::Init(); }

void SimpleCreate::Activate() { Reset(kActivate); }

// Another tool chosen before the button came up (its key): the click keeps
// its undo step.
void SimpleCreate::Deactivate() {
  // Must come before Reset: FinishClick looks at the chain counts that Reset zeroes, and EndDrag
  // itself reads m_buttonState.
  EndDrag();
  m_buttonState = 0;
  Reset(kDeactivate);
}

// A command before the button came up: the click, or the middle drag, keeps
// its undo step, and the rest of the press moves nothing.
void SimpleCreate::EndDrag() {
  // FinishClick clears m_changed, so the release that follows finds nothing left to record and the
  // click gets one undo step, not two.
  FinishClick();
  if (m_buttonState == 3) FinishMiddleDrag();
  if (m_buttonState == 1 || m_buttonState == 3) m_dragEnded = 1;
}

void SimpleCreate::OnNotify(int code) {
  // Both codes are whole-mesh replacements: the old chain and hover indices would name unrelated
  // elements, so the tool starts afresh.
  if (code == 44 || code == 45) Activate();
}

void SimpleCreate::Redraw() {
  if (m_api) m_api->Redraw();
}

// Breaks the chain: with the counts at zero and the end at -1, the next press starts a new chain
// and draws no edge. The kind decides what else goes: a right press keeps the symmetric counts and
// the mirror's end, while deactivation leaves the hover and the button state alone.
void SimpleCreate::Reset(ResetKind kind) {
  if (!m_view) return;
  QvView& v = *m_view;
  if (kind == kActivate || kind == kHotkey) v.m_toolChainMode = 2;
  v.m_chainVertsAdded = v.m_chainEdgesAdded = 0;
  v.m_chainVertsReused = v.m_chainSymVertsReused = 0;
  if (kind != kRightPress) v.m_chainSymVertsAdded = v.m_chainSymEdgesAdded = 0;
  v.m_lastVertex = v.m_chainVertexA = v.m_chainVertexB = -1;
  if (kind != kRightPress) v.m_lastMirrorVertex = -1;
  if (kind == kActivate || kind == kHotkey) m_hoverVertex = m_hoverEdge = -1;
  if (kind == kActivate) m_hoverMirrorVertex = m_hoverMirrorEdge = -1;
  if (kind == kActivate || kind == kHotkey) m_buttonState = 0;
  if (kind == kHotkey || kind == kRightPress) {
    // The chain's markers go: the view shows it anew.
    QvEditStep step(v);
    step.Changed(kQvEditSelection);
  }
}

// Needs a view; callers test m_view first.
int SimpleCreate::ValidVertex(int vertex) const {
  return vertex >= 0 && vertex < m_view->m_numVertices ? vertex : -1;
}

void SimpleCreate::SanitizeChain() {
  QvView& v = *m_view;
  for (int* index : {&v.m_lastVertex, &v.m_lastMirrorVertex, &v.m_chainVertexA, &v.m_chainVertexB,
                     &v.m_chainMirrorVertexA, &v.m_chainMirrorVertexB})
    *index = ValidVertex(*index);
}

// Finds the shown edge nearest to p by perpendicular distance, strictly below start; on a tie the
// lower index wins. With a = (0,0,0), b = (10,0,0) and p = (4,3,0), t is 40 / 100 = 0.4, the foot
// is (4,0,0) and the distance 3. Returns -1 when no edge qualifies.
int SimpleCreate::NearestEdge(const QvVertex& p, float start, int skipVertex) const {
  const QvView& v = *m_view;
  int best = -1;
  float bestDist = start;
  for (int e = 0; e < v.m_numEdges; ++e) {
    const QvEdge& edge = v.m_edges[e];
    // An edge that already ends at the vertex being placed would lie at distance zero and win
    // every search.
    if (skipVertex >= 0 && (edge.v1 == skipVertex || edge.v2 == skipVertex)) continue;
    // An edge counts while both its ends are shown.
    if (ValidVertex(edge.v1) < 0 || ValidVertex(edge.v2) < 0) continue;
    if (!v.m_vertices[edge.v1].visible || !v.m_vertices[edge.v2].visible) continue;
    const QvVertex& a = v.m_vertices[edge.v1];
    const QvVertex& b = v.m_vertices[edge.v2];
    const QvVertex ab(b.x - a.x, b.y - a.y, b.z - a.z);
    const QvVertex ap(p.x - a.x, p.y - a.y, p.z - a.z);
    const float len2 = QvVertex::Dot(ab, ab);
    // An edge whose ends coincide has no direction, and the division below would be by zero.
    if (len2 <= 0.0f) continue;
    const float t = QvVertex::Dot(ap, ab) / len2;
    // The foot must fall between the ends. For the edge above, p = (12,3,0) gives t = 1.2 and is
    // passed over, although b is only about 3.6 away.
    if (t < 0.0f || t > 1.0f) continue;
    const QvVertex foot(a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t);
    const float dist = std::sqrt(QvVertex::Distance2(p, foot));
    if (dist < bestDist) {
      bestDist = dist;
      best = e;
    }
  }
  return best;
}

// Splits the nearest edge at the point with the vertex: a-b becomes a-V and
// V-b. Returns whether an edge was split.
int SimpleCreate::SplitEdge(const QvVertex& p, int vertex, int skip) {
  QvView& v = *m_view;
  if (ValidVertex(vertex) < 0) return 0;
  const int e = NearestEdge(p, 100.0f, skip ? vertex : -1);
  if (e < 0) return 0;
  // Both ends are read before the next line overwrites v2; b is needed again to build the second
  // half.
  const int a = v.m_edges[e].v1, b = v.m_edges[e].v2;
  v.m_edges[e].v2 = vertex;
  // The edge changed its end behind the scene's pair lookup.
  v.InvalidateTopologyCaches();
  // The pair lookup must be dropped before the AddEdge calls, since it could still answer for a-b.
  // The stored edge is already a-V by now, so adding a-V again relies on the scene keeping one
  // edge per pair.
  v.DeleteFacesAroundVertex(vertex);
  v.DeleteFacesAroundVertex(a);
  v.AddEdge(b, vertex, 1);
  v.AddEdge(a, vertex, 1);
  v.DeleteFacesAroundVertex(b);
  v.DeleteFacesAroundVertex(vertex);
  v.DeleteFacesAroundVertex(a);
  v.DeleteFacesAroundVertex(vertex);
  return 1;
}

// Joins the vertex to the nearest one it has no edge with, giving it a second connection from
// which the edit step can form faces. An index of -1, such as a mirror that was not found, is
// ignored.
void SimpleCreate::MakeFaces(int vertex) {
  QvView& v = *m_view;
  if (ValidVertex(vertex) < 0 || v.m_numVertices < 2) return;
  const int n = v.NearestUnconnectedVertex(vertex);
  if (n == -1 || n == vertex) return;
  v.AddEdge(n, vertex, 1);
  v.DeleteFacesAroundVertex(n);
  v.DeleteFacesAroundVertex(vertex);
}

void SimpleCreate::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  m_changed = 0;
  m_dragEnded = 0;
  const QvHeldKeys keys = KeysNow();
  // The press still counts as a held left button, so the hover search stays off until the release,
  // but no vertex is placed.
  if (keys.alt || !m_view || !m_view->m_referenceLoaded) {
    m_buttonState = 1;
    return;
  }
  QvView& v = *m_view;
  v.PickSeenSurfaceUnderCursor(x, y);
  if (!v.m_brushHitValid) {
    m_buttonState = 1;
    return;
  }
  // The press's vertices and edges: their faces, the display and the frame
  // follow at the end.
  QvEditStep step(v);
  SanitizeChain();
  const int sym = v.m_symmetryOn;
  const QvVertex hit = v.m_brushHit;
  const QvVertex mirrorHit = v.m_mirrorBrushHit;
  // These four mark what this press alone reused (A) or placed (B), so the previous press's
  // markers go first.
  v.m_chainVertexA = v.m_chainVertexB = v.m_chainMirrorVertexA = v.m_chainMirrorVertexB = -1;

  int reused = -1, mirrorReused = -1;
  if (keys.ctrl) {
    const QvJoinTarget join = QvFindJoinTarget(v, hit);
    reused = join.vertex, mirrorReused = join.mirror;
  }

  // p and pm are the edge's far ends, normally the chain's end and its mirror before this press;
  // connect is 0 when there is nothing to join to yet.
  int p = -1, pm = -1, connect = 1;
  if (reused >= 0) {
    v.m_chainVertexA = reused;
    v.m_chainMirrorVertexA = mirrorReused;
    const int a = v.m_chainVertsAdded, b = v.m_chainVertsReused;
    // With both counts positive the edge runs from the reused vertex to the present end, which
    // stays the end. Otherwise the reused vertex becomes the new end and the old one goes into p.
    if (a > 0 && b > 0) {
      p = reused;
      pm = mirrorReused;
    } else {
      p = v.m_lastVertex;
      pm = v.m_lastMirrorVertex;
      v.m_lastVertex = reused;
      v.m_lastMirrorVertex = mirrorReused;
      // The first press of a chain has no predecessor: reusing vertex 5 then only makes 5 the end,
      // without an edge.
      connect = a > 0 || b > 0;
    }
    if (sym && mirrorReused != -1) ++v.m_chainSymVertsReused;
    ++v.m_chainVertsReused;
  } else {
    p = v.m_lastVertex;
    // The index is taken before the vertex exists, which relies on AddVertexAtPick appending
    // exactly one vertex to the list. The mirror below does the same, so the two calls must not be
    // swapped or merged.
    v.m_lastVertex = v.m_numVertices;
    v.AddVertexAtPick(0);
    ++v.m_chainVertsAdded;
    if (sym) {
      pm = v.m_lastMirrorVertex;
      v.m_lastMirrorVertex = v.m_numVertices;
      v.AddVertexAtMirrorPick(0);
      ++v.m_chainSymVertsAdded;
    }
    v.m_chainVertexB = v.m_lastVertex;
    v.m_chainMirrorVertexB = v.m_lastMirrorVertex;
    v.Log(Format("Added vertex %d\n", v.m_lastVertex));
    v.Log(Format("Added sym vertex %d\n", v.m_lastMirrorVertex));
    const QvVertex& nv = v.m_vertices[v.m_lastVertex];
    char text[96];
    std::snprintf(text, sizeof text, "%f %f %f\n", nv.x, nv.y, nv.z);
    v.LogVerbose(2, text);
  }
  m_changed = 1;

  // Chain edges.
  auto mirrored = [&]() { return sym && pm != -1 && v.m_lastMirrorVertex != -1; };
  // The blocks below may join the same two vertices again (closing a loop
  // with Ctrl): the scene keeps one edge, and the log and the chain's edge
  // counts tell of it once.
  bool logged = false, symLogged = false;
  // Runs from the second placed vertex on. In an empty scene with symmetry, the first click makes
  // 0 and its mirror 1, the second 2 and 3; p is 0 and pm is 1, so the edges are 0-2 and 1-3.
  if (v.m_numVertices > 1 && connect && v.m_chainVertsAdded > 1) {
    v.Log(Format("end=%d lastvertadded=%d\n", p, v.m_lastVertex));
    v.Log(Format("symend=%d symlastvertadded=%d\n", pm, v.m_lastMirrorVertex));
    v.AddEdge(p, v.m_lastVertex, 1);
    ++v.m_chainEdgesAdded;
    v.Log(Format("Added edge between %d and %d\n", p, v.m_lastVertex));
    logged = true;
    if (mirrored()) {
      v.AddEdge(pm, v.m_lastMirrorVertex, 1);
      v.Log(Format("Added sym edge between %d and %d\n", pm, v.m_lastMirrorVertex));
      symLogged = true;
      ++v.m_chainSymEdgesAdded;
    }
  }
  // Serves chains made of reused vertices: the second Ctrl click in a row joins the two.
  if (v.m_numVertices > 1 && connect && v.m_chainVertsReused > 1) {
    v.AddEdge(p, v.m_lastVertex, 1);
    ++v.m_chainEdgesAdded;
    v.Log(Format("Added edge between %d and %d\n", p, v.m_lastVertex));
    logged = true;
    if (mirrored() && v.m_chainSymVertsReused > 1) {
      v.AddEdge(pm, v.m_lastMirrorVertex, 1);
      ++v.m_chainEdgesAdded;
      v.Log(Format("Added sym edge between %d and %d\n", pm, v.m_lastMirrorVertex));
      symLogged = true;
      ++v.m_chainSymEdgesAdded;
    }
  }
  // Serves chains that mix both kinds. After reusing vertex 5 in a scene of nine, a plain click
  // adds vertex 9 with p = 5, and this block joins 5-9.
  if (v.m_numVertices > 1 && connect && v.m_chainVertsReused >= 1 && v.m_chainVertsAdded > 0) {
    v.AddEdge(p, v.m_lastVertex, 1);
    // Clearing the count keeps the next Ctrl click out of the branch for two positive counts, so
    // the vertex it reuses becomes the chain's end.
    v.m_chainVertsReused = 0;
    if (!logged) {
      ++v.m_chainEdgesAdded;
      v.Log(Format("Added edge between %d and %d\n", p, v.m_lastVertex));
    }
    if (mirrored()) {
      v.AddEdge(pm, v.m_lastMirrorVertex, 1);
      if (!symLogged) {
        ++v.m_chainEdgesAdded;
        ++v.m_chainSymEdgesAdded;
        v.Log(Format("Added sym edge between %d and %d\n", pm, v.m_lastMirrorVertex));
      }
    }
  }

  // Split.
  int split = 0, mirrorSplit = 0;
  // The split follows the chain edges, so the new vertex may already have an edge; the skip
  // argument keeps that edge out of the search.
  if (KeysNow().shift) {
    split = SplitEdge(hit, v.m_lastVertex, 1);
    if (sym)
      mirrorSplit = SplitEdge(mirrorHit, v.m_lastMirrorVertex,
                              v.m_chainSymVertsAdded > 0 || v.m_chainSymVertsReused > 0);
  }

  // Make faces.
  if (GetBool("makefaces")) {
    // Only a newly placed vertex that split no edge gets the extra edge. When Shift found no edge
    // in reach, split is 0 and faces are still made.
    if (!split && v.m_chainVertsAdded > 0 && reused < 0) MakeFaces(v.m_lastVertex);
    if (!mirrorSplit && v.m_chainSymVertsAdded > 0 && mirrorReused < 0)
      MakeFaces(v.m_lastMirrorVertex);
  }

  step.Changed(kQvEditTopology);
  m_buttonState = 1;
}

// Welds the chain's end and its mirror when they lie within the zero-snap
// distance; both ends then name the survivor.
int SimpleCreate::ZeroSnap() {
  QvView& v = *m_view;
  SanitizeChain();
  const int a = v.m_lastVertex, b = v.m_lastMirrorVertex;
  if (a < 0 || b < 0 || a == b || !v.m_symmetryOn) return 0;
  // Nothing is welded until this chain has made something on the mirror side.
  if (v.m_chainSymVertsAdded <= 0 && v.m_chainSymEdgesAdded <= 0) return 0;
  QvVertex mid;
  if (!v.VerticesWithinSnap(v.m_vertices[a], v.m_vertices[b], &mid)) return 0;
  Log("Zero Snap created vertices\n");
  // Both vertices move to the common point first, so the position is right whichever of them the
  // collapse keeps.
  for (int k : {a, b}) {
    v.m_vertices[k].x = mid.x;
    v.m_vertices[k].y = mid.y;
    v.m_vertices[k].z = mid.z;
  }
  v.CollapseEdge(a, b, 0, 2);
  // b is taken to survive and a to leave the list, which shifts every higher index down by one: a
  // = 4, b = 5 gives 4, while a = 5, b = 4 stays 4.
  const int survivor = b > a ? b - 1 : b;
  v.m_lastVertex = v.m_lastMirrorVertex = survivor;
  v.m_chainVertexB = v.m_chainMirrorVertexB = survivor;
  SanitizeChain();
  return 1;
}

void SimpleCreate::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
  m_dragEnded = 0;
  FinishClick();
}

// What the press made becomes one undo step.
void SimpleCreate::FinishClick() {
  if (!m_view) return;
  QvView& v = *m_view;
  const int changed = m_changed;
  m_changed = 0;
  // A first Ctrl click that merely picks the chain's start has added neither vertex nor edge, so
  // it records no undo step.
  if (!changed || (v.m_chainVertsAdded <= 0 && v.m_chainEdgesAdded <= 0)) return;
  QvEditStep step(v, "simplecreate", 1);
  ZeroSnap();
  step.Changed(kQvEditRecords);
}

void SimpleCreate::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
  // Left drags set this flag too and their release leaves it set; without clearing it, a middle
  // click without motion would record an undo step.
  m_dragged = 0;
  m_dragEnded = 0;
}

void SimpleCreate::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  m_buttonState = 0;
  m_dragEnded = 0;
  FinishMiddleDrag();
}

// What the middle drag moved becomes one undo step.
void SimpleCreate::FinishMiddleDrag() {
  if (m_dragged && m_view) {
    QvView& v = *m_view;
    QvEditStep step(v, "simplecreate", 1);
    SanitizeChain();
    if (v.m_symmetryOn && v.m_lastVertex >= 0) {
      // Once the end has been welded to its mirror both indices are equal and there is no pair to
      // collapse. The single vertex is then compared with its own mirror image and moved to the
      // snap point, which keeps a dragged seam vertex on the seam.
      if (v.m_lastMirrorVertex != v.m_lastVertex) {
        ZeroSnap();
      } else {
        QvVertex& vertex = v.m_vertices[v.m_lastVertex];
        const QvVertex m = v.MirrorVertex(vertex, -1);
        QvVertex mid;
        if (v.VerticesWithinSnap(vertex, m, &mid)) {
          Log("Zero Snap single vertex\n");
          vertex.x = mid.x;
          vertex.y = mid.y;
          vertex.z = mid.z;
        }
      }
    }
    step.Changed(kQvEditRecords);
  }
  m_dragged = 0;
}

void SimpleCreate::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  // The press breaks the chain and the release hands over to SimpleEdit; holding Alt suppresses
  // either one.
  if (m_view && !KeysNow().alt && m_view->m_referenceLoaded) Reset(kRightPress);
  m_buttonState = 2;
}

void SimpleCreate::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  if (m_view && !KeysNow().alt && m_view->m_referenceLoaded) {
    QvHandOverTool(*m_view, m_api, "SimpleEdit");
  }
  m_buttonState = 0;
}

void SimpleCreate::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  // Cleared before any early return, so no highlight outlives the motion that found it.
  m_hoverVertex = m_hoverEdge = m_hoverMirrorVertex = m_hoverMirrorEdge = -1;
  if (!m_view) return;
  const QvHeldKeys keys = KeysNow();
  if (keys.alt) return;
  QvView& v = *m_view;
  SanitizeChain();
  if ((v.m_buttonDown == 1 || v.m_buttonDown == 3) && v.m_numVertices > 0 && !m_dragEnded) {
    v.PickSeenSurfaceUnderCursor(x, y);
    if (!v.m_brushHitValid) return;
    auto place = [&](int index, const QvVertex& at) {
      QvVertex& q = v.m_vertices[index];
      q.x = at.x, q.y = at.y, q.z = at.z;
      q.nx = at.nx, q.ny = at.ny, q.nz = at.nz;
      q.screenX = at.screenX, q.screenY = at.screenY;
    };
    // The mirror only moves while the chain end exists.
    if (v.m_lastVertex == -1) return;
    QvEditStep step(v);
    place(v.m_lastVertex, v.m_brushHit);
    // A welded end is its own mirror; placing it a second time would throw it to the mirrored hit,
    // away from the pointer.
    if (v.m_symmetryOn && v.m_lastMirrorVertex != -1 && v.m_lastMirrorVertex != v.m_lastVertex)
      place(v.m_lastMirrorVertex, v.m_mirrorBrushHit);
    step.Changed(kQvEditRecords);
    m_dragged = 1;
    // Lets FinishClick record the motion even when the press itself placed nothing, for instance
    // because it missed the surface.
    if (v.m_buttonDown == 1) m_changed = 1;
    return;
  }
  // A press that moves no vertex, such as a right one, also suspends the hover search.
  if (m_buttonState != 0) return;
  if (!keys.ctrl && !keys.shift) return;
  v.PickSeenSurfaceUnderCursor(x, y);
  if (!v.m_brushHitValid || v.m_numVertices < 1) return;
  if (keys.ctrl) {
    const QvJoinTarget join = QvFindJoinTarget(v, v.m_brushHit);
    m_hoverVertex = join.vertex, m_hoverMirrorVertex = join.mirror;
    Redraw();
  }
  if (keys.shift) {
    m_hoverEdge = NearestEdge(v.m_brushHit, 1000.0f, -1);
    if (v.m_symmetryOn) m_hoverMirrorEdge = NearestEdge(v.m_mirrorBrushHit, 1000.0f, -1);
    Redraw();
  }
}

void SimpleCreate::Render(int pass) {
  if (m_render && m_view) m_render(*this, pass);
}

// A mirror marker is added only when its own side's marker was, and only with symmetry on; the
// lambdas return whether the index was usable for that reason.
std::vector<SimpleCreate::Marker> SimpleCreate::Markers() const {
  std::vector<Marker> markers;
  if (!m_view) return markers;
  const QvView& v = *m_view;
  const int sym = v.m_symmetryOn;
  auto vertex = [&](int index, float r, float g, float b) {
    // Hover and chain indices may be -1 or older than the last deletion, so they are checked here
    // rather than trusted.
    if (index < 0 || index >= v.m_numVertices) return false;
    Marker m;
    m.index = index;
    m.colour[0] = r, m.colour[1] = g, m.colour[2] = b;
    // One more than the size for that kind of vertex, so the marker stays visible around the point
    // it covers.
    m.size = (v.IsBorderVertex(index) ? v.m_borderPointSize : v.m_pointSize) + 1.0f;
    markers.push_back(m);
    return true;
  };
  auto edge = [&](int index) {
    if (index < 0 || index >= v.m_numEdges) return false;
    Marker m;
    m.edge = 1;
    m.index = index;
    m.colour[0] = 1.0f, m.colour[1] = 0.2f, m.colour[2] = 0.2f;
    m.size = (v.IsBorderEdge(index) ? v.m_borderEdgeWidth : v.m_edgeWidth) + 1.0f;
    markers.push_back(m);
    return true;
  };
  if (vertex(m_hoverVertex, 1.0f, 0.2f, 0.2f) && sym) vertex(m_hoverMirrorVertex, 1.0f, 0.2f, 0.2f);
  if (vertex(v.m_chainVertexA, 1, 1, 1) && sym) vertex(v.m_chainMirrorVertexA, 1, 1, 1);
  if (vertex(v.m_chainVertexB, 1, 1, 1) && sym) vertex(v.m_chainMirrorVertexB, 1, 1, 1);
  if (edge(m_hoverEdge) && sym) edge(m_hoverMirrorEdge);
  return markers;
}
