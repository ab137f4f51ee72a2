// The selection commands. Selection is the selected flag of each vertex,
// edge and face; none of these commands looks at the symmetry setting.
#include "app/commands/QvSelectionCommands.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "view/QvView.h"

namespace {

bool ValidVertex(const QvScene& s, int v) { return v >= 0 && v < s.m_numVertices; }

// The faces that have the vertex as a corner.
template <typename Visit>
void ForCornerFaces(QvScene& s, int v, Visit visit) {
  for (int f : s.m_vertices[v].faces) {
    if (f >= 0 && f < s.m_numFaces && s.FaceCornerOfVertex(v, f)) visit(f);
  }
}

// Selects the ends of the selected edges and the corners of the selected
// faces; with release, those edges and faces are deselected.
void SelectEndsAndCorners(QvScene& s, bool release) {
  for (int e : s.SelectedEdges()) {
    const QvEdge& edge = s.m_edges[e];
    if (ValidVertex(s, edge.v1)) s.SelectVertex(edge.v1);
    if (ValidVertex(s, edge.v2)) s.SelectVertex(edge.v2);
    if (release) s.DeselectEdge(e);
  }
  for (int f : s.SelectedFaces()) {
    const QvFace& face = s.m_faces[f];
    for (int k = 0; k < face.numVerts; ++k)
      if (ValidVertex(s, face.v[k])) s.SelectVertex(face.v[k]);
    if (release) s.DeselectFace(f);
  }
}

// The shell-border commands: "to_shell" without a step of its own, then
// each selected vertex is kept, dropped or given its old flag back by
// whether it lies on a border; one step of their own.
enum class BorderRule { KeepBorder, AddBorder, DropBorder };

void ShellBorder(QvFrameCore* frame, BorderRule rule) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  // "to_shell", listing the shells as they are selected: only their
  // vertices can be selected afterwards, and only the vertices selected
  // before (listed first) had a flag of their own.
  size_t seeds = 0;
  const std::vector<int> shells = s->SelectConnectedListed(&seeds);
  std::vector<int> before(shells.size(), 0);
  for (size_t i = 0; i < seeds; ++i) before[i] = s->m_vertices[shells[i]].selected;
  for (size_t i = 0; i < shells.size(); ++i) {
    const int v = shells[i];
    if (!s->m_vertices[v].selected) continue;
    const bool border = s->VertexOnBorder(v) != 0;
    switch (rule) {
      case BorderRule::KeepBorder:
        if (!border) s->DeselectVertex(v);
        break;
      case BorderRule::AddBorder:
        if (!border) s->SetVertexSelected(v, before[i]);
        break;
      case BorderRule::DropBorder:
        s->SetVertexSelected(v, border ? 0 : before[i]);
        break;
    }
  }
  step.Changed(kQvEditSelection);
}

enum class Kind { Verts, Edges, Faces };

void SelectGroup(QvFrameCore* frame, Kind kind) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  // With no single active group every element of the kind ends selected.
  const int g = s->GetActiveGroup();
  auto pick = [g](int group) { return (g == 0 || group == g) ? 1 : 0; };
  using Element = QvScene::ElementKind;
  if (kind == Kind::Verts)
    s->RewriteSelectedFlags(Element::Vertex,
                            [&](int i, int) { return pick(s->m_vertices[i].group); });
  if (kind == Kind::Edges)
    s->RewriteSelectedFlags(Element::Edge, [&](int i, int) { return pick(s->m_edges[i].group); });
  if (kind == Kind::Faces)
    s->RewriteSelectedFlags(Element::Face, [&](int i, int) { return pick(s->m_faces[i].group); });
  step.Changed(kQvEditSelection);
  frame->RefreshFrame();
}

// Sets (or, with invert, flips) the selected flag of every element of the
// kinds named; then the given ending.
void SetAll(QvFrameCore* frame, int verts, int edges, int faces, int value, bool invert) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  // Clearing touches only what is selected; setting and inverting visit
  // every element of the kind.
  using Element = QvScene::ElementKind;
  auto inverted = [](int, int flag) { return 1 - flag; };
  for (auto [wanted, kind] : {std::pair{verts, Element::Vertex}, std::pair{edges, Element::Edge},
                              std::pair{faces, Element::Face}}) {
    if (!wanted) continue;
    if (invert)
      s->RewriteSelectedFlags(kind, inverted);
    else
      s->SetAllSelected(kind, value);
  }
  step.Changed(kQvEditSelection);
  if (invert) frame->RefreshFrame();
}

}  // namespace

// ---- whole sets ------------------------------------------------------------------

void cmd_select_allverts(QvFrameCore* frame) { SetAll(frame, 1, 0, 0, 1, false); }
void cmd_select_alledges(QvFrameCore* frame) { SetAll(frame, 0, 1, 0, 1, false); }
void cmd_select_allfaces(QvFrameCore* frame) { SetAll(frame, 0, 0, 1, 1, false); }
void cmd_sel_none(QvFrameCore* frame) { SetAll(frame, 1, 1, 1, 0, false); }
void cmd_invert_selectv(QvFrameCore* frame) { SetAll(frame, 1, 0, 0, 0, true); }
void cmd_invert_selecte(QvFrameCore* frame) { SetAll(frame, 0, 1, 0, 0, true); }
void cmd_invert_selectf(QvFrameCore* frame) { SetAll(frame, 0, 0, 1, 0, true); }
void cmd_filter_verts(QvFrameCore* frame) { SetAll(frame, 0, 1, 1, 0, false); }
void cmd_filter_edges(QvFrameCore* frame) { SetAll(frame, 1, 0, 1, 0, false); }
void cmd_filter_faces(QvFrameCore* frame) { SetAll(frame, 1, 1, 0, 0, false); }

void cmd_select_triangles(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  s->RewriteSelectedFlags(QvScene::ElementKind::Face,
                          [s](int f, int flag) { return s->m_faces[f].numVerts == 3 ? 1 : flag; });
  step.Changed(kQvEditSelection);
}

void cmd_select_group_verts(QvFrameCore* frame) { SelectGroup(frame, Kind::Verts); }
void cmd_select_group_edges(QvFrameCore* frame) { SelectGroup(frame, Kind::Edges); }
void cmd_select_group_faces(QvFrameCore* frame) { SelectGroup(frame, Kind::Faces); }

// ---- conversions -----------------------------------------------------------------

void cmd_to_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  SelectEndsAndCorners(*s, true);
  step.Changed(kQvEditSelection);
}

void cmd_to_edges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  for (int v : s->SelectedVertices()) {
    const std::vector<int>& edges = s->EdgesAtVertex(v);
    for (int e : edges) s->SelectEdge(e);
    // A vertex without edges has nothing to become, so it stays.
    if (!edges.empty()) s->DeselectVertex(v);
  }
  for (int f : s->SelectedFaces()) {
    const QvFace& face = s->m_faces[f];
    const int n = face.numVerts == 4 ? 4 : 3;
    for (int k = 0; k < n; ++k) {
      const int e = s->FindEdge(face.v[k], face.v[(k + 1) % n]);
      if (e != -1) s->SelectEdge(e);
    }
    s->DeselectFace(f);
  }
  step.Changed(kQvEditSelection);
}

void cmd_to_faces(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  for (int v : s->SelectedVertices()) {
    ForCornerFaces(*s, v, [s](int f) { s->SelectFace(f); });
    s->DeselectVertex(v);
  }
  for (int e : s->SelectedEdges()) {
    const QvEdge& edge = s->m_edges[e];
    if (ValidVertex(*s, edge.v1)) {
      const int other = edge.v2;
      ForCornerFaces(*s, edge.v1, [s, other](int f) {
        if (s->FaceCornerOfVertex(other, f)) s->SelectFace(f);
      });
    }
    s->DeselectEdge(e);
  }
  step.Changed(kQvEditSelection);
}

void cmd_to_cedges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  // An edge with both ends selected is in the edge list of each end, so the
  // selected vertices' lists hold every one.
  const std::vector<int> selected = s->SelectedVertices();
  for (int v : selected) {
    for (int e : s->EdgesAtVertex(v)) {
      const QvEdge& edge = s->m_edges[e];
      if (ValidVertex(*s, edge.v1) && ValidVertex(*s, edge.v2) && s->m_vertices[edge.v1].selected &&
          s->m_vertices[edge.v2].selected) {
        s->SelectEdge(e);
      }
    }
  }
  for (int v : selected) s->DeselectVertex(v);
  step.Changed(kQvEditSelection);
}

void cmd_to_cfaces(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  // A face with every corner selected is a corner face of each, so the
  // selected vertices' face lists hold every one.
  for (int v : s->SelectedVertices()) {
    ForCornerFaces(*s, v, [s](int f) {
      const QvFace& face = s->m_faces[f];
      bool all = face.numVerts == 3 || face.numVerts == 4;
      for (int k = 0; k < face.numVerts && all; ++k)
        all = ValidVertex(*s, face.v[k]) && s->m_vertices[face.v[k]].selected;
      if (all) s->SelectFace(f);
    });
  }
  s->ClearVertexSelection();
  step.Changed(kQvEditSelection);
}

// ---- growing and shells ----------------------------------------------------------

void cmd_grow_verts(QvFrameCore* frame) {
  QvCommandStep step(frame);
  if (QvView* s = frame->GetScene()) s->GrowSelection();
  step.Changed(kQvEditSelection);
}

void cmd_shrink_verts(QvFrameCore* frame) {
  QvCommandStep step(frame);
  if (QvView* s = frame->GetScene()) s->ShrinkSelection();
  step.Changed(kQvEditSelection);
}

void cmd_to_shell(QvFrameCore* frame) {
  QvCommandStep step(frame);
  if (QvView* s = frame->GetScene()) s->SelectConnected();
  step.Changed(kQvEditSelection);
}

void cmd_to_full_shell(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  SelectEndsAndCorners(*s, false);
  for (int v : s->SelectConnectedListed()) {
    for (int e : s->EdgesAtVertex(v)) s->SelectEdge(e);
    ForCornerFaces(*s, v, [s](int f) { s->SelectFace(f); });
  }
  step.Changed(kQvEditSelection);
}

void cmd_sel_border(QvFrameCore* frame) { ShellBorder(frame, BorderRule::KeepBorder); }
void cmd_add_border(QvFrameCore* frame) { ShellBorder(frame, BorderRule::AddBorder); }
void cmd_deselect_border(QvFrameCore* frame) { ShellBorder(frame, BorderRule::DropBorder); }

// ---- rings and loops -------------------------------------------------------------

// The walks keep their marks in a set of their own, shared by the walks
// from every selected edge (in index order) as the edges' marks would be
// after clearing them all. Every walk marks the edge it starts from, so
// afterwards the marked edges are the new selection and every other edge is
// already unselected.
void cmd_select_ring(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  QvScene::EdgeMarkSet marks;
  std::vector<int> marked;
  for (int e : s->SelectedEdges()) s->WalkEdgeRing(e, 1, marks, &marked);
  for (int e : marked) s->SetEdgeSelected(e, 1);
  step.Changed(kQvEditSelection);
}

void cmd_select_loop(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  QvScene::EdgeMarkSet marks;
  std::vector<int> marked;
  for (int e : s->SelectedEdges()) {
    if (s->IsBorderEdge(e))
      s->WalkBorderLoop(e, marks, &marked);
    else
      s->WalkEdgeLoop(e, marks, &marked);
  }
  for (int e : marked) s->SetEdgeSelected(e, marks[e]);
  step.Changed(kQvEditSelection);
}

// ---- the listing -----------------------------------------------------------------

void cmd_sel(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  // Each piece goes to the log as soon as it is made, so a listing cut short
  // keeps what it had.
  auto number = [s](int n) { s->Log(" " + std::to_string(n)); };
  s->Log("\n\n");
  for (int v : s->SelectedVertices()) {
    const QvVertex& vertex = s->m_vertices[v];
    s->Log("vert " + std::to_string(v) + "\n==========\nedges:");
    for (int e : vertex.edges) number(e);
    s->Log("\nfaces:");
    for (int f : vertex.faces) number(f);
    s->Log("\n\n");
  }
  for (int e : s->SelectedEdges()) {
    const QvEdge& edge = s->m_edges[e];
    s->Log("edge " + std::to_string(e) + "\n==========\nfaces:");
    for (int f : edge.faces) number(f);
    s->Log("\n\n");
  }
  for (int f : s->SelectedFaces()) {
    const QvFace& face = s->m_faces[f];
    const int n = std::min(face.numVerts, 5);
    s->Log("face " + std::to_string(f) + "\n==========\nverts:");
    for (int k = 0; k < n; ++k) number(face.v[k]);
    s->Log("\nuv's:");
    for (int k = 0; k < n; ++k) number(face.uv[k]);
    s->Log("\nedges's:");
    for (int k = 0; k < n; ++k) number(face.e[k]);
    s->Log("\n\n");
  }
}
