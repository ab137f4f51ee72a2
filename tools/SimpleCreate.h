// Lays down new topology vertex by vertex on the reference surface: each left
// click places a vertex at the surface point (or, with Ctrl, reuses a vertex
// near it) and joins it to the chain's last vertex; Shift splits the nearest
// edge with it; with symmetry every step is mirrored. The chain itself lives
// in the scene (QvToolChain) so undo and SimpleEdit see it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"
#include "tools/QvToolView.h"
#include "view/QvTool.h"

class SimpleCreate : public QvTool {
 public:
  // One pass-4 marker: a point at a vertex or a line along an edge.
  struct Marker {
    int edge = 0;  // 0 a vertex marker, 1 an edge marker
    int index = -1;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float size = 1.0f;  // point size or line width
  };

  SimpleCreate();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Activate() override;
  void Deactivate() override;
  void EndDrag() override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnMMouseDown(int x, int y) override;
  void OnMMouseUp(int x, int y) override;
  void OnRMouseDown(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnNotify(int code) override;
  void Render(int pass) override;

  // The markers pass 4 draws, in drawing order: the hovered vertex and its
  // mirror, the reused vertex and its mirror, the placed vertex and its
  // mirror, the hovered edge and its mirror.
  std::vector<Marker> Markers() const;

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // Draws a pass (the window side's GL); nothing headless.
  std::function<void(const SimpleCreate&, int)> m_render;

  int m_hoverEdge = -1, m_hoverVertex = -1;
  int m_hoverMirrorEdge = -1, m_hoverMirrorVertex = -1;
  int m_buttonState = 0;  // 0 none, 1 left, 2 right, 3 middle
  int m_dragged = 0;
  // The press of the left button (or its drag) changed the scene.
  int m_changed = 0;
  // A command ended the drag of this press: until the release the pointer
  // moves no vertex.
  int m_dragEnded = 0;

 private:
  enum ResetKind { kActivate, kDeactivate, kHotkey, kRightPress };
  void Reset(ResetKind kind);
  QvHeldKeys KeysNow() const { return QvToolHeldKeys(*this); }
  void Redraw();
  // Chain indices outside the vertex list read as -1 (a command may have
  // deleted vertices since the chain was built).
  void SanitizeChain();
  int ValidVertex(int v) const;
  int NearestEdge(const QvVertex& p, float start, int skipVertex) const;
  int SplitEdge(const QvVertex& p, int vertex, int skip);
  void MakeFaces(int vertex);
  int ZeroSnap();
  void FinishClick();
  void FinishMiddleDrag();
};
