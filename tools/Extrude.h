// Pulls new rows of faces out of a border. The user selects border edges; a
// two-handle manipulator sits on the clicked edge (the reference edge):
// "moveY" points away from the mesh along the surface, "moveZ" along the
// surface normal. Dragging a handle copies every selected border vertex,
// joins each copy to its source and the copies to one another (the view
// closes the quads), and moves the copies in each corner's own frame. The
// modes decide how the copies meet the reference: crawl re-projects them at
// every step, projectback once at the end, free never.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"
#include "tools/QvManipulator.h"
#include "tools/QvToolView.h"
#include "view/QvTool.h"

// The frame of one selected border edge.
struct ExtrudeEdge {
  int edge = -1;
  int face = -1;  // the first face of the edge, -1 for none
  int a = -1, b = -1;
  float mid[3] = {0.0f, 0.0f, 0.0f};
  float along[3] = {0.0f, 0.0f, 0.0f};   // unit, along the edge
  float side[3] = {0.0f, 0.0f, 0.0f};    // unit, in the surface, away from the face
  float normal[3] = {0.0f, 0.0f, 0.0f};  // unit surface normal
};

// One vertex on the selected border edges, with the frame its copy moves in.
struct ExtrudeCorner {
  int e1 = -1, e2 = -1;          // its one or two selected border edges
  int other1 = -1, other2 = -1;  // their far ends
  int ref1 = 0, ref2 = 0;        // e1 / e2 is the reference edge
  int vertex = -1;
  int copy = -1;  // the vertex made for it by the build
  float position[3] = {0.0f, 0.0f, 0.0f};
  // The mean of its edges' frames: plain averages, so shorter than 1 where
  // the border turns.
  float along[3] = {0.0f, 0.0f, 0.0f};
  float side[3] = {0.0f, 0.0f, 0.0f};
  float normal[3] = {0.0f, 0.0f, 0.0f};
};

class Extrude : public QvTool {
 public:
  enum Mode { kCrawl = 1, kProjectBack = 2, kFree = 3 };

  Extrude();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Activate() override;
  void Deactivate() override;
  void EndDrag() override;
  void Render(int pass) override;
  void OnNotify(int code) override;
  void OnUpdate() override;
  void OnMouseMove(int x, int y) override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMouseDClick(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnMMouseUp(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // The window side's drawing; unset, nothing is drawn.
  std::function<void(const Extrude&, int)> m_render;

  // ---- hover and selection ----
  // The border edge near surface point p on the screen (and its mirror).
  void UpdateHover(const QvVertex& p);
  // The border edge within 20 pixels of p's window position; plain skips
  // the test that both end normals face the viewer.
  int PickBorderEdgeAt(const QvVertex& p, float& distance, bool plain);
  // Selects every border edge reachable from the edge through shared
  // vertices; edges marked by an earlier walk stop it.
  void SelectBorderLoop(int edge);

  // ---- extrusion geometry (ExtrudeGeometry.cpp) ----
  ExtrudeEdge MakeEdgeRecord(int edge) const;
  int MakeCornerRecord(int vertex, ExtrudeCorner& out);
  void FindSelectedBorderEdges(int vertex, int& e1, int& e2);
  int FindEdgeRecord(int edge) const;
  void SetupManipulator(int edge);
  void PlaceOnSelection();
  void BuildRecords();
  void BuildExtrusion(float distance);
  void OffsetExtrusion(const float* direction, float distance);
  void ProjectOntoReference();
  void UpdateCornerFrames();

  void ReadMode();
  // Re-projects (crawl, projectback) and records "extrude".
  void Commit();
  void FinishDrag();

  std::unique_ptr<Manipulator> m_manipulator;
  float m_dragStart[3] = {0.0f, 0.0f, 0.0f};
  float m_dragCurrent[3] = {0.0f, 0.0f, 0.0f};
  int m_buttonState = 0;  // 1 left drag, 2 right, 3 middle, 0 none
  int m_hoverEdge = -1;
  int m_newReferenceEdge = -1;  // the copy of the reference edge, -1 until built
  int m_hoverMirrorEdge = -1;
  int m_referenceEdge = -1;
  int m_shown = 0;
  std::vector<ExtrudeEdge> m_edgeRecords;
  std::vector<ExtrudeCorner> m_cornerRecords;
  int m_built = 0;
  int m_mode = kCrawl;

 private:
  QvHeldKeys KeysNow() const { return QvToolHeldKeys(*this); }
  bool Navigating() const;
  int PickHandle(int x, int y);
  void SetRay(int x, int y);
  void Reset();
  void Redraw();
  void RecordSelect();
  bool AnyEdgeSelected() const;
  void DeselectAllEdges(bool clearMarks);
  void SelectByPress(const QvHeldKeys& keys);
  void DragStep(int x, int y);
};
