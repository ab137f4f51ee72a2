// SimpleEdit's mouse protocol: click selection, the single-vertex drag with
// its snaps, double-click ring and loop selection, the middle-button edge
// commands and the switch to SimpleCreate.
#include "scene/QvEditStep.h"
#include "tools/QvJoinTarget.h"
#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

const QvVertex kFarPoint(9e7f, 9e7f, 9e7f);  // the point when nothing is under the pointer

}  // namespace

bool SimpleEdit::CanEdit() const {
  return m_view && m_view->m_referenceLoaded && m_view->m_viewNet;
}

bool SimpleEdit::SymmetricSelect() const { return m_view->m_symmetryOn && m_symSelect; }

void SimpleEdit::TakeSelectionMarks() {
  for (int i = 0; i < m_view->m_numVertices; ++i) {
    QvVertex& v = m_view->m_vertices[static_cast<size_t>(i)];
    v.mark = v.selected;
  }
  for (int i = 0; i < m_view->m_numEdges; ++i) {
    QvEdge& e = m_view->m_edges[static_cast<size_t>(i)];
    e.mark = e.selected;
  }
  for (int i = 0; i < m_view->m_numFaces; ++i) {
    QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
    f.visited = f.selected;
  }
}

bool SimpleEdit::SelectionDiffersFromMarks() const {
  for (int i = 0; i < m_view->m_numVertices; ++i) {
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(i)];
    if (v.selected != v.mark) return true;
  }
  for (int i = 0; i < m_view->m_numEdges; ++i) {
    const QvEdge& e = m_view->m_edges[static_cast<size_t>(i)];
    if (e.selected != e.mark) return true;
  }
  for (int i = 0; i < m_view->m_numFaces; ++i) {
    const QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
    if (f.selected != f.visited) return true;
  }
  return false;
}

int SimpleEdit::ElementSelected(int type, int index) const {
  if (type == 1) return m_view->m_vertices[static_cast<size_t>(index)].selected;
  if (type == 2) return m_view->m_edges[static_cast<size_t>(index)].selected;
  return m_view->m_faces[static_cast<size_t>(index)].selected;
}

void SimpleEdit::SetElementSelected(int type, int index, int selected) {
  if (type == 1) m_view->SetVertexSelected(index, selected);
  if (type == 2) m_view->SetEdgeSelected(index, selected);
  if (type == 3) m_view->SetFaceSelected(index, selected);
}

int SimpleEdit::SingleSelectedVertex() const {
  int found = -1, count = 0;
  for (int i = 0; i < m_view->m_numVertices; ++i) {
    if (!m_view->m_vertices[static_cast<size_t>(i)].selected) continue;
    found = i;
    ++count;
  }
  return count == 1 ? found : -1;
}

bool SimpleEdit::ClickSelect(const QvHeldKeys& keys) {
  QvEditStep step(*m_view);
  int index = -1;
  int partner = -1;
  const int type = m_hoverType;
  if (type == 1 && m_selVerts) index = m_hoverVertex, partner = m_partnerVertex;
  if (type == 2 && m_selEdges) index = m_hoverEdge, partner = m_partnerEdge;
  if (type == 3 && m_selFaces) index = m_hoverFace, partner = m_partnerFace;
  if (!SymmetricSelect()) partner = -1;
  const bool plain = !keys.shift && !keys.ctrl;
  if (plain) {
    m_view->ClearVertexSelection();
    m_view->ClearEdgeSelection();
    m_view->ClearFaceSelection();
  }
  if (index < 0) return plain;
  const int before = ElementSelected(type, index);
  int state = before;
  if (plain || (keys.shift && keys.ctrl)) {
    state = 1;
  } else if (keys.shift) {
    state = !before;
  } else if (type != 1) {
    state = 0;
  } else {  // Ctrl on a vertex: never leave the selection empty, never grow past one
    int n = 0;
    for (int i = 0; i < m_view->m_numVertices; ++i)
      n += m_view->m_vertices[static_cast<size_t>(i)].selected ? 1 : 0;
    if (before && n > 1) state = 0;
    if (!before && n <= 1) state = 1;
  }
  SetElementSelected(type, index, state);
  if (partner >= 0) {
    // Shift turns the partner's own flag over; the others give it the new state.
    SetElementSelected(type, partner,
                       keys.shift && !keys.ctrl ? !ElementSelected(type, partner) : state);
  }
  if (type == 1 && state != before) {
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(index)];
    m_dragAnchor[0] = v.x, m_dragAnchor[1] = v.y, m_dragAnchor[2] = v.z;
    if (!plain && m_view->m_symmetryOn && m_symTrans) BuildMirrorVertexMap();
  }
  step.Changed(kQvEditSelection);
  UpdateGizmoCentre();
  return true;
}

void SimpleEdit::RecordSelectionStep(const char* name) {
  QvEditStep step(*m_view, name, 0);
  step.Changed(kQvEditSelection);
}

void SimpleEdit::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  m_buttonState = 1;
  m_dragEnded = false;
  // A snap belongs to the drag of this press only.
  m_snapTarget = m_partnerSnapTarget = m_dragPartner = -1;
  m_gizmoDrag = false;
  const QvHeldKeys keys = Keys();
  if (keys.alt || !CanEdit()) return;
  QvEditStep step(*m_view);
  m_view->PickSurfaceUnderCursor(x, y);
  // A press on a gizmo handle starts a drag instead of a selection.
  HitTestGizmo(x, y);
  if (m_gizmoHandle != 0) {
    if (m_marqueeMode != 4 && m_transform) StartGizmoDrag(x, y);
    return;
  }
  TakeSelectionMarks();
  bool recorded = false;
  if (m_view->m_brushHitValid) {
    m_ctrlHeld = keys.ctrl;
    UpdateHover(m_view->m_brushHit, false);
    ClickSelect(keys);
    if (SelectionDiffersFromMarks()) {
      RecomputeSoft();
      RecordSelectionStep("change selection");
      recorded = true;
    }
  }
  if (m_hoverType == 0 && !keys.shift && !keys.ctrl) {
    if (m_selVerts) m_view->ClearVertexSelection();
    if (m_selEdges) m_view->ClearEdgeSelection();
    if (m_selFaces) m_view->ClearFaceSelection();
    // One click, one step: a deselection the click already recorded is not
    // recorded again.
    if (!recorded && SelectionDiffersFromMarks()) {
      RecomputeSoft();
      RecordSelectionStep("deselect all");
    }
  }
  // A brush stroke changes each element once (marks), and its release
  // records a step when the selection differs from the one taken here.
  // The deselection above was compared with the marks before they are reset.
  if (m_marqueeMode == 4) {
    for (int i = 0; i < m_view->m_numVertices; ++i) m_view->m_vertices[i].mark = 0;
    for (int i = 0; i < m_view->m_numEdges; ++i) m_view->m_edges[i].mark = 0;
    for (int i = 0; i < m_view->m_numFaces; ++i) m_view->m_faces[i].visited = 0;
    m_brushHit = 0;
    TakeBrushStartSelection();
    m_brushStroke = true;
  }
  if (m_hoverType != 0) return;
  m_marqueeActive = true;
  m_marqueeStartX = m_marqueeX = x;
  m_marqueeStartY = m_marqueeY = y;
  if (m_marqueeMode == 3) {
    m_lasso.Clear();
    m_lasso.AddLine(2.0f, 3, nullptr);
  }
  if (m_marqueeMode == 4) m_marqueeStartY = m_view->m_viewportHeight - y;
  step.Changed(kQvEditSelection);
  UpdateGizmoCentre();
}

void SimpleEdit::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  m_armX = m_armY = 1.0f;
  m_hoverType = 0;
  m_lastMouseX = x;
  m_lastMouseY = y;
  // The camera moves: the centre stays, only its window position changes.
  if (m_view && m_api->IsNavigating() && m_view->m_mouseType != 3) {
    if (!m_gizmoDrag) {
      RefreshGizmoCentre();
      if (m_gizmoCount != 0) ProjectGizmoCentre();
    }
    return;
  }
  // With a button held the pointer may be editing (a drag, a marquee): the
  // centre is walked afresh at the next move that needs it.
  if (m_gizmoDrag || m_buttonState != 0 || (m_view && m_view->m_buttonDown != 0))
    m_centreSource.valid = false;
  const QvHeldKeys keys = Keys();
  if (SlideEdgeLoop(x, y, keys)) return;
  if (keys.alt) {
    m_lasso.Clear();
    m_marqueeActive = false;
  }
  if (m_view && m_marqueeMode != 4) {
    if (!m_gizmoDrag && m_gizmoHandle == 0) RefreshGizmoCentre();
    if (m_gizmoDrag && m_gizmoHandle != 0 && m_gizmoCount != 0) ApplyGizmoDrag(x, y);
    if (m_gizmoCount != 0) {
      // With a handle under the pointer the centre stays put in the world
      // and is only projected again.
      if (!m_gizmoDrag) ProjectGizmoCentre();
      HitTestGizmo(x, y);
    }
  }
  // The radius drag of the "brushradius" key.
  if (m_marqueeMode == 4) m_marqueeActive = true;  // the brush circle follows the pointer
  if (m_radiusDrag && !keys.alt && m_buttonState == 0) {
    const int r = m_radiusStart + (x - m_radiusStartX);
    if (m_marqueeMode == 4) {
      if (r >= 1 && r <= 200) m_brushRadius = r;
    } else if (r >= 1 && r <= 1000) {
      m_softRadius = r;
    }
  }
  if (!m_view) return;
  if (m_marqueeActive) {
    const int height = m_view->m_viewportHeight;
    m_marqueeX = x, m_marqueeY = y;
    if (m_marqueeMode == 3) {
      m_marqueeY = height - y;
      m_lasso.AddPoint(static_cast<float>(x), static_cast<float>(height - y), 0.0f, 0.0f, 0.0f,
                       1.0f, 1.0f, 1.0f, 1.0f, 0, nullptr);
    }
    if (m_marqueeMode != 4) return;
    // The brush centre, in upward coordinates.
    m_marqueeStartX = x;
    m_marqueeStartY = height - y;
    if (!m_radiusDrag) m_brushRadius = GetInt("brushsize");
    m_cursor = m_brushCursor;
    if (keys.alt) return;
    if (m_view->m_buttonDown == 1) SelectBrush(keys.shift ? 1 : 0);
    return;
  }
  if (!keys.alt && m_buttonState == 0) {
    m_view->PickSurfaceUnderCursor(x, y);
    const QvVertex p = m_view->m_brushHitValid ? m_view->m_brushHit : kFarPoint;
    if (m_gizmoHandle == 0) {
      m_ctrlHeld = keys.ctrl;
      UpdateHover(p, false);
      if (m_view->m_symmetryOn && (m_symSelect || m_symTrans)) UpdateSymmetricHover();
    }
  }
  if (keys.alt || m_view->m_buttonDown != 1 || m_gizmoDrag || m_dragEnded) return;
  DragSingleVertex(keys);
}

void SimpleEdit::DragSingleVertex(const QvHeldKeys& keys) {
  const int s = SingleSelectedVertex();
  m_selectedVertexCount = s >= 0 ? 1 : 0;
  if (s < 0) return;
  m_view->PickSurfaceUnderCursor(m_lastMouseX, m_lastMouseY);
  if (!m_view->m_brushHitValid) {
    m_view->m_vertexDragged = 1;
    return;
  }
  QvEditStep step(*m_view);
  QvVertex& v = m_view->m_vertices[static_cast<size_t>(s)];
  const QvVertex& hit = m_view->m_brushHit;
  v.x = hit.x, v.y = hit.y, v.z = hit.z;
  v.nx = hit.nx, v.ny = hit.ny, v.nz = hit.nz;
  step.Moved(s);
  const int p = m_partnerVertex;
  const bool mirrored =
      m_view->m_symmetryOn && m_symTrans && p >= 0 && p != s && p < m_view->m_numVertices;
  if (mirrored) {
    QvVertex& pv = m_view->m_vertices[static_cast<size_t>(p)];
    const QvVertex& m = m_view->m_mirrorBrushHit;
    pv.x = m.x, pv.y = m.y, pv.z = m.z;
    pv.nx = m.nx, pv.ny = m.ny, pv.nz = m.nz;
    step.Moved(p);
  }
  // The soft selection follows by its weights, step by step from where the
  // vertex was at the last step.
  if (m_soft) {
    const float d[3] = {m_dragAnchor[0] - v.x, m_dragAnchor[1] - v.y, m_dragAnchor[2] - v.z};
    for (int i = 0; i < m_view->m_numVertices; ++i)
      m_view->m_vertices[static_cast<size_t>(i)].mark = 0;
    for (int i = 0; i < m_view->m_numVertices; ++i) {
      QvVertex& u = m_view->m_vertices[static_cast<size_t>(i)];
      if (u.selected || SoftAnchorOf(i) < 0) continue;
      const float w = SoftWeightOf(i);
      u.x -= w * d[0], u.y -= w * d[1], u.z -= w * d[2];
      u.mark = 1;
      MirrorToPartner(i);
    }
    m_dragAnchor[0] = v.x, m_dragAnchor[1] = v.y, m_dragAnchor[2] = v.z;
  }
  // The snap target follows the latest position: only a drag that ends
  // over another vertex with Ctrl held merges. It is the vertex drawn where
  // the dragged one is let go, as a Ctrl click of SimpleCreate takes it; the
  // dragged vertex and its moving mirror lie there themselves and are never
  // their own targets. The mirror merges into the target's mirror image.
  m_snapTarget = m_partnerSnapTarget = -1;
  m_dragPartner = mirrored ? p : -1;
  if (keys.ctrl && m_buttonState == 1) {
    const QvJoinTarget join = QvFindJoinTarget(*m_view, v, s, m_dragPartner);
    m_snapTarget = join.vertex;
    if (mirrored) m_partnerSnapTarget = join.mirror;
  }
  step.Changed(kQvEditPositions);
  m_view->m_vertexDragged = 1;
}

void SimpleEdit::SnapMerge(int vertex, int target) {
  // Re-make the vertex's edges on the target, in the direction they ran.
  const int edges = m_view->m_numEdges;
  for (int e = 0; e < edges; ++e) {
    const QvEdge edge = m_view->m_edges[static_cast<size_t>(e)];
    if (edge.v1 == vertex && edge.v2 != target) m_view->AddEdge(target, edge.v2, 0, 1);
    if (edge.v2 == vertex && edge.v1 != target) m_view->AddEdge(edge.v1, target, 0, 1);
  }
  m_view->m_vertices[static_cast<size_t>(vertex)].mark = 1;
}

void SimpleEdit::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
  const bool dragEnded = m_dragEnded;
  m_dragEnded = false;
  const QvHeldKeys keys = Keys();
  if (!m_view) return;
  if (!keys.alt) EndLeftDrag(x, y, keys, dragEnded);
  if (m_marqueeMode == 4 && m_brushStroke) {
    m_brushStroke = false;
    if (SelectionDiffersFromBrushStart()) RecordSelectionStep("brush selection");
  }
  // With Alt the camera moved, but a gizmo drag still ends.
  if (m_marqueeMode != 4) EndGizmoDrag();
}

void SimpleEdit::EndLeftDrag(int x, int y, const QvHeldKeys& keys, bool dragEnded) {
  m_view->PickSurfaceUnderCursor(x, y);
  if (m_view->m_brushHitValid && !dragEnded) {
    m_ctrlHeld = keys.ctrl;
    const int target = keys.ctrl ? m_snapTarget : -1;
    const int s = SingleSelectedVertex();
    if (m_soft && s >= 0) {
      if (m_view->m_symmetryOn && m_symTrans) BuildMirrorVertexMap();
      CommitSoftVertices();
    }
    if (target >= 0 && s >= 0 && target != s) {
      {
        QvEditStep step(*m_view, "vertex snap", 1);
        UpdateHover(m_view->m_brushHit, false);
        if (m_symSelect || m_symTrans) UpdateSymmetricHover();
        // The mirror the drag moved, though the pointer's own hover may now
        // find the target (released right on it) and its mirror instead.
        const int p = m_dragPartner >= 0 ? m_dragPartner : m_partnerVertex;
        QvVertex mid;
        if (m_view->m_symmetryOn && p >= 0 && p != s &&
            m_view->VerticesWithinSnap(m_view->m_vertices[static_cast<size_t>(p)],
                                       m_view->m_vertices[static_cast<size_t>(s)], &mid)) {
          Log("Zero snap\n");
          for (int i : {s, p}) {
            QvVertex& v = m_view->m_vertices[static_cast<size_t>(i)];
            v.x = mid.x, v.y = mid.y, v.z = mid.z;
            step.Moved(i);
          }
          m_view->CollapseEdge(p, s, 1, 2);
        } else {
          for (int i = 0; i < m_view->m_numVertices; ++i)
            m_view->m_vertices[static_cast<size_t>(i)].mark = 0;
          const int partnerTarget = m_partnerSnapTarget;
          SnapMerge(s, target);
          if (m_view->m_symmetryOn && partnerTarget >= 0 && m_symTrans && p >= 0 && p != s &&
              p != target && partnerTarget != p)
            SnapMerge(p, partnerTarget);
          for (int i = 0; i < m_view->m_numVertices;) {
            if (m_view->m_vertices[static_cast<size_t>(i)].mark) {
              m_view->DeleteVertexWithEdges(i, 0);
            } else {
              ++i;
            }
          }
        }
        step.Changed(kQvEditTopology);
      }
      ResetHover();
    } else if (s >= 0 && m_view->m_vertexDragged) {
      QvEditStep step(*m_view, "vertex move", 1);
      if (m_view->m_symmetryOn) {
        QvVertex& v = m_view->m_vertices[static_cast<size_t>(s)];
        const QvVertex m = m_view->MirrorVertex(v, -1);
        QvVertex mid;
        if (m_view->VerticesWithinSnap(v, m, &mid)) {
          Log("Zero Snap single vertex\n");
          v.x = mid.x, v.y = mid.y, v.z = mid.z;
          step.Moved(s);
          if (m_symSelect || m_symTrans) UpdateSymmetricHover();
          if (m_partnerVertex >= 0 && m_partnerVertex != s) {
            Log("Zero Snap single symmetry vertex\n");
            QvVertex& pv = m_view->m_vertices[static_cast<size_t>(m_partnerVertex)];
            pv.x = mid.x, pv.y = mid.y, pv.z = mid.z;
            step.Moved(m_partnerVertex);
          }
          step.Changed(kQvEditRecords);
        }
      }
      step.Changed(kQvEditPositions);
      m_view->m_vertexDragged = 0;
    }
  }
  m_snapTarget = m_partnerSnapTarget = m_dragPartner = -1;
  if (m_marqueeActive && m_view->m_viewNet) {
    m_marqueeActive = false;
    const int shift = keys.shift ? 1 : 0;
    if (m_marqueeMode == 1) SelectRect(shift);
    if (m_marqueeMode == 2) SelectCircle(shift);
    if (m_marqueeMode == 3) {
      SelectLasso(shift);
      m_lasso.Clear();
    }
  }
  RecomputeSoft();
  UpdateGizmoCentre();
}

void SimpleEdit::OnMouseDClick(int x, int y) {
  QvTool::OnMouseDClick(x, y);
  const QvHeldKeys keys = Keys();
  if (keys.alt || !CanEdit()) return;
  m_view->PickSurfaceUnderCursor(x, y);
  if (!m_view->m_brushHitValid) return;
  UpdateHover(m_view->m_brushHit, keys.ctrl);
  if (m_hoverType != 2 || !m_selEdges || m_hoverEdge < 0) return;
  QvEditStep step(*m_view);
  if (m_view->m_symmetryOn && (m_symSelect || m_symTrans)) UpdateSymmetricHover();
  if (!keys.shift) {
    m_view->ClearEdgeSelection();
    if (m_selVerts) m_view->ClearVertexSelection();
  }
  m_view->SetEdgeSelected(m_hoverEdge, 1);
  if (SymmetricSelect() && m_partnerEdge >= 0) m_view->SetEdgeSelected(m_partnerEdge, 1);
  const bool ring = m_edgeCursor == 1;
  RunCommand(ring ? "select_ring" : "select_loop");
  if (!keys.shift) m_lastRingLoop = ring ? 1 : 2;
  step.Changed(kQvEditSelection);
}

void SimpleEdit::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
  m_seedEdge = -1;
  const QvHeldKeys keys = Keys();
  if (keys.alt || !CanEdit() || !keys.shift) return;
  m_view->PickSurfaceUnderCursor(x, y);
  if (!m_view->m_brushHitValid) return;
  UpdateHover(m_view->m_brushHit, keys.ctrl);
  if (m_hoverType == 2 && m_selEdges && m_hoverEdge >= 0) {
    m_view->SetEdgeSelected(m_hoverEdge, 1);
    // The loop cursor starts an edge-loop insertion; the drag slides it.
    if (m_edgeCursor != 1) {
      m_seedPartnerEdge = m_partnerEdge;
      EdgeParameterAt(m_hoverEdge, m_view->m_brushHit);
      WalkEdgeLoopSym(m_hoverEdge);
      m_seedEdge = m_hoverEdge;
    }
  }
  if (m_edgeCursor == 1) RunCommand(m_lastRingLoop == 2 ? "delete_edge" : "collapse_edges");
  if (m_api) m_api->Redraw();
}

void SimpleEdit::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  m_buttonState = 2;
}

void SimpleEdit::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  if (!Keys().alt && CanEdit()) {
    // SimpleCreate starts a new chain: its next vertex joins nothing made
    // before the switch.
    QvView& v = *m_view;
    QvEditStep step(v);
    v.m_chainVertsAdded = v.m_chainVertsReused = v.m_chainEdgesAdded = 0;
    v.m_lastVertex = v.m_chainVertexA = -1;
    if (m_api) m_api->SetActiveTool("SimpleCreate");
    // The display takes the positions as they are, and the view is drawn.
    step.Changed(kQvEditPositions);
  }
  m_buttonState = 0;
}
