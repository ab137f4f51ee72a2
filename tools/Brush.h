// Works the new mesh like a sculpting brush. A screen-space circle follows
// the cursor over the reference; while the left button is held every vertex
// within reach is moved, relaxed, inflated, projected or selected, weighted
// by a falloff and the strength, with pen pressure able to scale size and
// strength and symmetry mirroring the stroke. The right button drags the
// size (Shift: the falloff), the middle button the strength.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/QvVertex.h"
#include "tools/QvToolView.h"
#include "tools/SimpleEdit.h"
#include "view/QvTool.h"

class QvEditStep;

// One vertex in the brush's reach.
struct BrushWeight {
  int vertex = -1;
  float weight = 0.0f;  // 0 < weight <= 1
  int mirrored = 0;     // gathered against the mirrored hit point
};

class Brush : public QvTool {
 public:
  Brush();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
  void Cleanup() override;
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
  void OnNotify(int code) override;

  // R, F and S from the options and the pen pressure (pressure counts only
  // while painting with "brush_usetablet" on).
  void UpdatePressure();
  // Fills the affected list with the vertices within the outer radius of the
  // hit (and of the mirrored hit with symmetry), in index order.
  void GatherAffected();
  // The world radii (squared) at the depth of the current hit, from the
  // pixel radii around the window point.
  void ComputeWorldRadii(int x, int y);

  // The strokes over the affected list; each sets the painted flag for
  // every entry it processes.
  void StrokeMove(const QvVertex& delta, const QvVertex& mirrorDelta);
  void StrokeRelax();
  void StrokeInflate();
  void StrokeScreenProject();
  void StrokeNormalProject();
  void StrokeStandard();
  void StrokeSelect();

  // The mean of the vertex's face normals, not renormalised; (1, 0, 0)
  // without faces.
  QvVertex VertexNormal(int vertex) const;
  // The average position of its edge neighbours; its own without edges.
  QvVertex NeighbourCentre(int vertex) const;

  // The view the tool works on, from its facade.
  QvToolView m_view{*this};
  // Draws a pass (the window side's GL); nothing headless.
  std::function<void(Brush&, int)> m_render;
  // Releases what the window side made for drawing (the circle lists).
  std::function<void(Brush&)> m_releaseDisplay;

  int m_buttonState = 0;                     // 0 idle, 1 painting, 2 size drag, 3 strength drag
  float m_size = 0.0f, m_falloff = 0.0f;     // pixels
  float m_cursorX = 1.0f, m_cursorY = 1.0f;  // pixels, y up
  QvVertex m_hit, m_mirrorHit;
  // The circle and half-circle display lists; made by the window side once
  // its context is current, 0 until then.
  unsigned m_circleList = 0, m_halfCircleList = 0;
  int m_hover = 0;
  float m_sizeAffect = 0.0f, m_strengthAffect = 0.0f;
  float m_strength = 0.0f;
  int m_useTablet = 0, m_animTablet = 0;
  float m_pressure = 1.0f;
  float m_radius = 0.0f, m_falloffWidth = 0.0f, m_effStrength = 0.0f;  // R, F, S
  float m_inner2 = 0.0f, m_outer2 = 0.0f;                              // world radii, squared
  int m_painting = 0;
  int m_useSelection = 0;
  std::vector<BrushWeight> m_affected;
  int m_mode = 1;  // 1 move .. 7 select
  int m_keepBorder = 0;
  int m_painted = 0;
  int m_showVerts = 0;
  int m_anchorX = 0, m_anchorY = 0;

 private:
  QvHeldKeys KeysNow() const { return QvToolHeldKeys(*this); }
  void StoreCursor(int x, int y);
  void Redraw();
  void ReadOptions();
  void ResetFlags();
  void SetOctreeQuery();
  // Casts from the point along the direction under the tool's octree
  // settings; true with the hit point.
  bool CastReference(const QvVertex& from, const QvVertex& direction, QvVertex& hit) const;
  // Whether the hit a projection met lies through an opening of the
  // reference (a hole or a slot the vertex spans), far behind its rim.
  bool ThroughAnOpening(const QvVertex& from, const QvVertex& hit) const;
  // Puts the affected vertices back onto the reference; before holds each
  // entry's position before the stroke moved anything.
  void Reproject(QvEditStep& step, const std::vector<QvVertex>& before);
  std::vector<QvVertex> AffectedPositions() const;
  // The stroke's undo step, when it painted anything.
  void FinishStroke();
  // The vertex's position changed: keeps the scene's vertex index current.
  void StrokeAlong(const std::vector<QvVertex>& directions, bool perVertex);
  void StrokeProject(bool alongNormal);
  void PaintMotion(const QvVertex& previousHit, const QvVertex& previousMirrorHit);
};
