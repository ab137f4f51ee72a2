// The default tool: selects vertices, edges and faces and transforms them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/QvMatrix4.h"
#include "tools/QvSketch.h"
#include "tools/QvToolView.h"
#include "view/QvTool.h"

// (p2 - p1) x (p3 - p1) in x and y, truncated: positive when p3 lies to the
// left of the line from p1 to p2.
int SketchPointOrientation(QvSketchPoint p1, QvSketchPoint p2, QvSketchPoint p3);

class SimpleEdit : public QvTool {
 public:
  SimpleEdit();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Activate() override;
  void Deactivate() override;
  void OnUpdate() override;
  void OnNotify(int code) override;
  void EndDrag() override;
  void OnMouseMove(int x, int y) override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMouseDClick(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMMouseUp(int x, int y) override;

  // Forgets what lies under the pointer and its partners, and drops the
  // edge-loop work sketches.
  void ResetHover();

  // The 3D view the tool works on, from its facade.
  QvView* GetView() const { return m_view; }

  // ---- hover and symmetric partners ----
  // What a click at surface point p would take: hover type, hovered elements,
  // edge cursor kind and cursor. override (Ctrl on a double click or middle
  // press) lets the nearest face always qualify. With the view's
  // screen-space selection on, the elements are those drawn within its pick
  // distance in pixels of where p is drawn; else those within the snap
  // distance of p in the scene.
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
  // A command ended the left drag of this press: until the release the
  // pointer moves no vertex.
  bool m_dragEnded = false;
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
  // The mirror the vertex drag of this press moves along, -1 for none.
  int m_dragPartner = -1;
  int m_selectedVertexCount = 0;
  float m_dragAnchor[3] = {0.0f, 0.0f, 0.0f};
  bool m_ctrlHeld = false;
  int m_marqueeStartX = 0, m_marqueeStartY = 0, m_marqueeX = 0, m_marqueeY = 0;

  // ---- marquees, soft selection and drawing ----
  // The marquees of the release (rectangle, circle, lasso) and the brush of
  // every motion; shift: Shift is held. Ctrl is read from the key state.
  void SelectRect(int shift);
  void SelectCircle(int shift);
  void SelectLasso(int shift);
  void SelectBrush(int shift);
  // Whether window pixel (x, y) lies inside the current lasso line (at least
  // six points, even-odd rule).
  bool PointInLasso(int x, int y) const;
  // Rebuilds the soft-selection tables from the selected flags ("soft" on).
  void ComputeSoftSelection();
  void Render(int pass) override;
  // What the drawing shows: the soft colours only while "soft" is on and the
  // tables were built for the view's present vertex count; the snap target
  // only with Ctrl held, the left button down and one vertex being dragged.
  bool SoftColoursShown() const;
  bool SnapTargetShown(bool ctrl) const;
  // The window side's drawing of the tool; unset, nothing is drawn.
  std::function<void(const SimpleEdit&, int)> m_render;

  // Soft selection, one entry per vertex of the view when built (softcount),
  // read by the vertex and gizmo drags and by the drawing: softanchor is the
  // selection vertex a vertex is measured from (-1: not soft-selected, the
  // only test of membership), softdist its distance, softweight 1 - d / R,
  // softcolor four floats (r, g, b, 0).
  float softradius = 0.0f;
  int softcount = 0;
  std::vector<int> softanchor;
  std::vector<float> softdist, softweight, softcolor;

  int m_brushHit = 0;  // the latest brush application found an element
  // The selected flags (vertices, edges, faces) when a brush stroke began,
  // so its release records a step whenever the stroke changed them.
  std::vector<char> m_brushStartSelection;
  bool m_brushStroke = false;  // a brush-mode press took the selection above

  // ---- transform gizmo and its drags (SimpleEditGizmo.cpp, SimpleEditGizmoDrag.cpp) ----
  // Sums the selected positions into m_gizmoCentre (not cleared here) and
  // counts them into m_gizmoCount and m_selectedPositions.
  void AccumulateSelectionCentre();
  // The selection centre, its count and its window position; nothing while
  // a gizmo drag runs.
  void UpdateGizmoCentre();
  // UpdateGizmoCentre unless nothing it reads can have changed since it
  // last ran (the scene's revisions and counts): a pointer move over a big
  // scene then costs no walk over every element.
  void RefreshGizmoCentre();
  // The handle under the pointer (toolkit coordinates) into m_gizmoHandle.
  void HitTestGizmo(int x, int y);
  // The window position of the selection centre as it stands.
  void ProjectGizmoCentre();
  // "transform" on, not brush mode, and at least two positions selected.
  bool GizmoShown() const;
  // The press on a handle, one drag step, the release.
  void StartGizmoDrag(int x, int y);
  void ApplyGizmoDrag(int x, int y);
  void EndGizmoDrag();
  // Steps of the drags: the walk over the selection (f for its vertices,
  // g for the soft ones with their weight), the edge-middle scale, and the
  // drop onto the surface of the vertices moved says which.
  void TransformSelection(const std::function<void(QvVertex&)>& f,
                          const std::function<void(QvVertex&, float)>& g);
  void ScaleEdgesLocally();
  void CommitVertices(const std::function<bool(int)>& moved);
  void SnapshotVertices();
  void RestoreVertices();
  void ClearVertexSnapshot();
  // The inverse of a rigid frame.
  static Matrix4 InvertFrame(const Matrix4& m);
  // Writes the vertex's mirror image into its symmetric partner (symmetry
  // and "symtrans" on, a mirror map built).
  void MirrorToPartner(int vertex);
  // Drops the vertices of the last drag step (or the soft-selected ones)
  // onto the reference under their window positions, partners mirrored.
  void CommitMovedVertices();
  void CommitSoftVertices();
  // The soft selection as the drags read it: the anchor (-1 outside it) and
  // the weight of a vertex.
  int SoftAnchorOf(int vertex) const;
  float SoftWeightOf(int vertex) const;

  int m_gizmoCount = 0;                         // positions summed into the centre; 0: no gizmo
  int m_selectedPositions = 0;                  // the same before the test for two
  float m_gizmoCentre[3] = {0.0f, 0.0f, 0.0f};  // world
  // What the centre above was computed from; valid false forces the walk.
  struct CentreSource {
    bool valid = false;
    unsigned geometry = 0, selection = 0;
    int vertices = 0, edges = 0, faces = 0;
    size_t records = 0;
  } m_centreSource;
  int m_gizmoX = 0, m_gizmoY = 0;      // window, y up
  float m_armX = 1.0f, m_armY = 1.0f;  // arm stretch while scaling: the scale factors
  bool m_gizmoDrag = false;
  int m_pressGizmoX = 0, m_pressGizmoY = 0;    // the centre at the press
  int m_pressOffsetX = 0, m_pressOffsetY = 0;  // the press point less that centre
  bool m_transformed = false;                  // a step moved a vertex of the selection itself
  // Rotation, degrees: current and press angles, the previous angle, the
  // step direction and the whole turns the pointer has made.
  float m_angle = 0.0f, m_angleStart = 0.0f, m_anglePrevious = 0.0f;
  int m_angleStep = 1;
  float m_pressAngle = 0.0f;  // the pointer's angle around the centre at the press
  float m_turns = 0.0f;
  std::vector<QvVertex> m_vertexSnapshot;  // the vertices at the press

  // ---- edge-loop insertion (SimpleEditLoop.cpp) ----
  // t from the distances of p to the pressed edge's ends: 0 at its first
  // vertex, 1 at its second; 0 or 1 when p lies beyond an end.
  void EdgeParameterAt(int edge, const QvVertex& p);
  QvVertex PointOnEdge(int edge, float t) const;
  // Midpoints, rungs, reached markers and parameters from the seed, then the
  // preview.
  void WalkEdgeLoopSym(int seed);
  // After t changed: re-seeds the markers and parameters and propagates.
  void MarkEdgeLoopFrom();
  void UpdateLoopPreview();
  // Splits every selected edge at its parameter and joins the new vertices
  // across the faces; one undo step.
  void RebuildAfterEdgeOp();
  // The side of the face sharing no vertex with the edge, -1 when none.
  int FindNextLoopEdge(int face, int edge) const;
  float m_slideT = 0.0f;
  std::vector<float> m_edgeSlide;  // per edge: where its new vertex goes
  std::vector<int> m_edgeReached;  // per edge: 1 once the slide reached it
  int m_seedEdge = -1, m_seedPartnerEdge = -1;
  bool SymmetricSeeding() const;
  void PropagateLoop();
  // The middle-drag slide along the pressed edge; true when it took the move.
  bool SlideEdgeLoop(int x, int y, const QvHeldKeys& keys);

 private:
  void RecomputeSoft() { ComputeSoftSelection(); }
  // The shared skeleton of the four marquee shapes (1 to 4 as the modes).
  void ApplyMarquee(int shape, int shift);
  void TakeBrushStartSelection();
  // The release without Alt: the end of a vertex drag (unless a command
  // ended it already), then of a marquee.
  void EndLeftDrag(int x, int y, const QvHeldKeys& keys, bool dragEnded);
  bool SelectionDiffersFromBrushStart() const;
  QvHeldKeys Keys() const { return QvToolHeldKeys(*this); }
  void RunCommand(const std::string& name) {
    if (m_api) m_api->RunCommand(name.c_str());
  }
  bool CanEdit() const;
  bool SymmetricSelect() const;
  void TakeSelectionMarks();
  bool SelectionDiffersFromMarks() const;
  // Applies the click to the hovered element; true when it touched one.
  bool ClickSelect(const QvHeldKeys& keys);
  // The selection as it is now becomes an undo step under the name, the
  // scene not marked modified.
  void RecordSelectionStep(const char* name);
  void SetElementSelected(int type, int index, int selected);
  int ElementSelected(int type, int index) const;
  int SingleSelectedVertex() const;
  void SnapMerge(int vertex, int target);
  void DragSingleVertex(const QvHeldKeys& keys);
  // Whether picks are measured on screen, and in how many pixels.
  bool PicksOnScreen() const;
  float ScreenPickPixels() const;
  // The hovered elements drawn near where p is drawn, with their distances
  // in pixels (those of types switched off, or not found, keep theirs).
  void PickOnScreen(const QvVertex& p, float& dV, float& dE, float& dF);
  float SymmetricTolerance() const;
  QvVertex Mirror(float x, float y, float z) const;
  // The vertex nearest to q when within the symmetric tolerance, else -1.
  int VertexFoundAt(const QvVertex& q) const;
  // The squared-distance bound of the partner searches.
  float PartnerBound() const;
  int EdgeFoundFor(int edge, int& firstFound) const;
  int FaceFoundFor(int face) const;

  QvToolView m_view{*this};
  std::vector<int> m_mirrorMap;

  int m_savedMarqueeMode = 1;  // while the quick brush select key is held
  int m_radiusStartX = 0;
  int m_radiusStart = 0;  // the radius when the radius key went down
};
