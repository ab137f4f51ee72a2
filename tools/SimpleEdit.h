// The default tool: selects vertices, edges and faces and transforms them.
#pragma once

#include <string>

#include "tools/QvSketch.h"
#include "view/QvTool.h"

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

  // Forgets what lies under the pointer and its partners, and drops the
  // edge-loop work sketches.
  void ResetHover();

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

  // Set on every hover reset, every option command and every update, so the
  // window side knows to rebuild the soft selection it draws.
  int m_softRecomputes = 0;

 private:
  void RecomputeSoft() { ++m_softRecomputes; }

  int m_savedMarqueeMode = 1;  // while the quick brush select key is held
  int m_radiusStartX = 0;
  int m_radiusStart = 0;  // the radius when the radius key went down
};
