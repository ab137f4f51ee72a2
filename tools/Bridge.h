// Closes gaps between open borders of the new mesh. In edges mode a left
// click on the reference joins the two free border vertices nearest to the
// clicked surface point; in faces mode the four nearest ones, ordered into a
// quadrilateral that surrounds the cursor on screen, lies over no existing
// face and is no quad yet, are joined into a loop of four edges (the view
// makes the quad). Dragging keeps bridging under the cursor, each vertex at
// most once per press; hovering previews the candidate in red. Symmetry
// bridges the mirrored counterparts too.
#pragma once

#include <functional>
#include <string>

#include "tools/QvSketch.h"
#include "tools/QvToolView.h"
#include "tools/SimpleEdit.h"
#include "view/QvTool.h"

class Bridge : public QvTool {
 public:
  Bridge();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Activate() override;
  void Deactivate() override;
  void EndDrag() override;
  void Render(int pass) override;
  void OnUpdate() override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnMMouseUp(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;

  // ---- the searches, public for the display and the tests ----
  // The free border vertex nearest to p (squared distance strictly below
  // 1000, lower index on ties) among shown vertices whose mark is 0; -1 when
  // none. The caller marks what it takes.
  int FindFreeVertex(const QvVertex& p) const;
  // Puts the four corners in quad order around their loop (the window
  // positions are projected first).
  void OrderQuad(int q[4]);
  // Whether the window point lies inside the projected quadrilateral.
  bool CursorInsideQuad(const int q[4], int x, int y);
  // Whether a front-facing face of the new mesh lies under the window point:
  // the view ray through it against the scene's faces.
  bool CursorOverFace(int x, int y) const;
  // The counterparts of the set candidate corners across the active plane;
  // all -1 without symmetry.
  void FindMirroredCorners();
  // Whether joining the corners in this order into a loop of four edges
  // gives the mesh exactly one new face, the quad q0-q1-q2-q3: at least one
  // side is still to add, no diagonal is there, no side already has two
  // faces, the new sides close no other cycle of three or four edges (a
  // triangle, or a second quad), and two new sides meet only at a corner
  // that has no edge yet (else the other three run along one border).
  bool ClosesOneQuad(const int q[4]) const;

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // Draws a pass (the window side's GL); nothing headless.
  std::function<void(const Bridge&, int)> m_render;

  int m_buttonState = 0;  // 0 none, 1 left, 2 right, 3 middle
  int m_mode = 1;         // 1 edges, 2 faces
  int m_corners[4] = {-1, -1, -1, -1};
  int m_mirrorCorners[4] = {-1, -1, -1, -1};
  // The current left press has added edges.
  int m_created = 0;
  // The edges the current edges-mode press added: one line whose points hold
  // the two vertex indices in their first two values.
  QvSketch m_pressRecord;

 private:
  QvHeldKeys KeysNow() const { return QvToolHeldKeys(*this); }
  void ClearMarks();
  void ClearCorners();
  // Searches the candidates of the current mode from the pick; faces mode
  // runs every test, so the corners are left set only for a quad that may be
  // added. Returns whether all corners of the mode are set.
  bool FindEdgeCandidates();
  bool FindQuadCandidates(int x, int y);
  // Adds the edge unless it exists; true when one was added.
  bool AddBridgeEdge(int a, int b, int update);
  void RecordEdge(int a, int b);
  bool InPressRecord(int vertex) const;
  // The corners are no quad yet and joining them closes one (ClosesOneQuad).
  bool MakesNewQuad(const int q[4]) const;
  // Adds the quad (or the mirrored quad) as four edges; with updateLastOnly
  // only the closing edge updates the geometry.
  bool AddQuad(const int q[4], bool updateLastOnly);
  // Bridges the candidate quad and, with symmetry, its mirror image when
  // that still closes one quad once the first is in; the candidates are then
  // spent, as a search at the pointer would now find nothing there.
  void BridgeCandidateQuads(bool updateLastOnly);
  // The press's undo step, when it bridged anything.
  void FinishPress();
};
