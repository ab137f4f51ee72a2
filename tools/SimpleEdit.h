// The default tool: selects vertices, edges and faces and transforms them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/QvSketch.h"
#include "view/QvTool.h"

class QvView;

// The modifier keys as the toolkit's key-state query reports them now.
struct QvModifierKeys {
  bool alt = false, shift = false, ctrl = false;
};

class SimpleEdit : public QvTool {
 public:
  SimpleEdit();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Activate() override;
  void OnUpdate() override;
  void OnNotify(int code) override;
  void OnMouseMove(int x, int y) override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMouseDClick(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;

  // What the window side provides: the key state, the command dispatcher and
  // the switch of the active tool. Unset, no key is held and nothing runs.
  std::function<QvModifierKeys()> m_modifierKeys;
  std::function<void(const std::string&)> m_runCommand;
  std::function<void(const std::string&)> m_setActiveTool;

  // Forgets what lies under the pointer and its partners, and drops the
  // edge-loop work sketches.
  void ResetHover();

  // The 3D view the tool works on; the frame hands it over before Init.
  void SetView(QvView* view) { m_view = view; }
  QvView* GetView() const { return m_view; }

  // ---- hover and symmetric partners ----
  // What a click at surface point p would take: hover type, hovered elements,
  // edge cursor kind and cursor. override (Ctrl on a double click or middle
  // press) lets the nearest face always qualify.
  void UpdateHover(const QvVertex& p, bool override);
  // Nearest valid element to p, strictly nearer replacing (lower index wins
  // ties); distance 1000 and -1 when there is none.
  int PickNearestVertex(const QvVertex& p, float& distance) const;
  int PickEdgeNearPoint(const QvVertex& p, float& distance) const;
  int PickNearestFace(const QvVertex& p, float& distance) const;
  // Partners of the hovered element across the active plane (symmetry on).
  void UpdateSymmetricHover();
  // The mirror partner of element i (1 vertex, 2 edge, 3 face), -1 for none
  // or when it is i itself.
  int FindMirrorElement(int i, int type);
  void BuildMirrorVertexMap();
  // The vertex's entry of the mirror map; -1 for vertices added since it
  // was built.
  int MirrorVertexOf(int vertex) const;

  QvSketch m_loopPreview;  // rungs of an edge-loop insertion
  QvSketch m_lasso;        // the lasso stroke
  QvSketch m_midpoints;    // midpoints of the selected edges (loop insertion work list)

  int m_buttonState = 0;  // 0 none, 1 left, 2 right, 3 middle
  // Mirrors of the options of those names.
  bool m_selVerts = false, m_selEdges = false, m_selFaces = false;
  bool m_symSelect = false, m_symTrans = false, m_backfaces = false;
  bool m_transform = false, m_soft = false, m_negScale = false, m_excludeSym = false;

  // What lies under the pointer: 0 nothing, 1 vertex, 2 edge, 3 face.
  int m_hoverType = 0;
  int m_hoverVertex = -1, m_hoverEdge = -1, m_hoverFace = -1;
  int m_partnerVertex = -1, m_partnerEdge = -1, m_partnerFace = -1;
  int m_partnerReversed = 0;
  int m_edgeCursor = 0;    // 0 none, 1 ring, 2 loop
  int m_lastRingLoop = 0;  // 1 after "select_ring", 2 after "select_loop"
  bool m_marqueeActive = false;

  QvCursorHandle m_loopCursor, m_ringCursor, m_defaultCursor, m_brushCursor;

  // 1 rectangle, 2 circle, 3 lasso, 4 brush; set by the radio options and
  // the marquee hotkeys.
  int m_marqueeMode = 1;
  int m_gizmoSize = 400;  // pixels, 200 to 1000
  int m_gizmoHandle = 0;  // the hovered gizmo handle, 0 none
  int m_brushRadius = 0;  // "brushsize", pixels
  float m_symTolerance = 0.0f;
  float m_degree = 0.0f;  // degrees to radians
  int m_softRadius = 0;   // the soft radius being dragged
  bool m_radiusDrag = false;
  int m_lastMouseX = 0, m_lastMouseY = 0;
  // The vertex a Ctrl drag of this press ended on, and its mirror's.
  int m_snapTarget = -1, m_partnerSnapTarget = -1;
  int m_selectedVertexCount = 0;
  float m_dragAnchor[3] = {0.0f, 0.0f, 0.0f};
  bool m_ctrlHeld = false;
  int m_marqueeStartX = 0, m_marqueeStartY = 0, m_marqueeX = 0, m_marqueeY = 0;

  // Set on every hover reset, every option command and every update, so the
  // window side knows to rebuild the soft selection it draws.
  int m_softRecomputes = 0;

 private:
  void RecomputeSoft() { ++m_softRecomputes; }
  QvModifierKeys Keys() const { return m_modifierKeys ? m_modifierKeys() : QvModifierKeys(); }
  void RunCommand(const std::string& name) {
    if (m_runCommand) m_runCommand(name);
  }
  bool CanEdit() const;
  bool SymmetricSelect() const;
  void TakeSelectionMarks();
  bool SelectionDiffersFromMarks() const;
  // Applies the click to the hovered element; true when it touched one.
  bool ClickSelect(const QvModifierKeys& keys);
  void SetElementSelected(int type, int index, int selected);
  int ElementSelected(int type, int index) const;
  int SingleSelectedVertex() const;
  void SnapMerge(int vertex, int target);
  void DragSingleVertex(const QvModifierKeys& keys);
  float SymmetricTolerance() const;
  QvVertex Mirror(float x, float y, float z) const;
  // The vertex nearest to q when within the symmetric tolerance, else -1.
  int VertexFoundAt(const QvVertex& q) const;
  // The squared-distance bound of the partner searches.
  float PartnerBound() const;
  int EdgeFoundFor(int edge, int& firstFound) const;
  int FaceFoundFor(int face) const;

  QvView* m_view = nullptr;
  std::vector<int> m_mirrorMap;

  int m_savedMarqueeMode = 1;  // while the quick brush select key is held
  int m_radiusStartX = 0;
  int m_radiusStart = 0;  // the radius when the radius key went down
};
