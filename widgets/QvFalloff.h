// The falloff curve editor: a cubic Bezier from (0, 1) to (1, 0), distance
// across and weight up, drawn as a symmetric bell about the centre line. The
// user drags its two inner control points; a release on a handle queues a
// button-clicked event and the host reads the points back.
#pragma once

#include "view/QvOptionRules.h"
#include "widgets/QvOwnerDrawn.h"

class QvFalloff : public QvOptionWindow {
 public:
  QvFalloff() = default;
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, long style, const wxString& name);

  // Stored as given, without clamping; no event.
  void SetControlPoints(float x1, float y1, float x2, float y2);
  void GetControlPoints(float* x1, float* y1, float* x2, float* y2) const;
  // Moves the current point to the previous one and computes the curve at t.
  void Evaluate(float t);

  enum Handle { kNone = 0, kFirst = 1, kSecond = 2 };

  QvPoint2 m_p0{0, 1};
  QvPoint2 m_p1{0.5f, 1};
  QvPoint2 m_p2{0.5f, 0};
  QvPoint2 m_p3{1, 0};
  QvPoint2 m_current{0, 1};
  QvPoint2 m_previous{0, 1};
  int m_active = kNone;
  bool m_pressed = false;
  int m_pointerX = 0, m_pointerY = 0;
  int m_pressX = 0, m_pressY = 0;
  QvPoint2 m_p1AtPress, m_p2AtPress;
  // The layout of the last paint, which picking and dragging use.
  int m_width = 0, m_height = 0, m_half = 0;
  int m_h1x = 0, m_h1y = 0, m_h2x = 0, m_h2y = 0;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent&) {}
  void OnCaptureLost(wxMouseCaptureLostEvent&);
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_DYNAMIC_CLASS(QvFalloff);
};

class QvFalloffHandler : public QvOptionHandler {
 public:
  QvFalloffHandler();
  wxObject* DoCreateResource() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(QvFalloffHandler);
};
