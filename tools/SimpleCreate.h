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
#include "view/QvTool.h"

class QvView;

class SimpleCreate : public QvTool {
 public:
  // The modifier keys held at the moment of an event.
  struct Keys {
    int alt = 0, ctrl = 0, shift = 0;
  };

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

  // The view the tool works on; set by the window side (or a test) before use.
  QvView* m_view = nullptr;
  // The key-state query; none held when unset.
  std::function<Keys()> m_keyState;
  // Makes another tool current (the right release switches to SimpleEdit).
  std::function<void(const char*)> m_setActiveTool;
  // Draws a pass (the window side's GL); nothing headless.
  std::function<void(const SimpleCreate&, int)> m_render;
  // Asks for a redraw of the view.
  std::function<void()> m_redraw;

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
  Keys KeysNow() const { return m_keyState ? m_keyState() : Keys(); }
  void Redraw();
  // Chain indices outside the vertex list read as -1 (a command may have
  // deleted vertices since the chain was built).
  void SanitizeChain();
  int ValidVertex(int v) const;
  int NearestVertex(const QvVertex& p, float maxDist2, float start2) const;
  int NearestEdge(const QvVertex& p, float start, int skipVertex) const;
  int SplitEdge(const QvVertex& p, int vertex, int skip);
  void MakeFaces(int vertex);
  int ZeroSnap();
  void FinishClick();
  void FinishMiddleDrag();
};
