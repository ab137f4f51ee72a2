#include "widgets/QvSpinCtrl.h"

#include <algorithm>

#include "view/QvOptionRules.h"
#include "widgets/QvEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(QvSpinCtrl, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvSpinCtrlHandler, wxXmlResourceHandler);

void QvSpinCtrl::TestArrows() {
  const int arrow =
      QvSpinArrowAt(m_pointerX, m_pointerY, GetSize().x, QvSpinBarHeight(ValueTextHeight()));
  m_up = arrow > 0;
  m_down = arrow < 0;
}

void QvSpinCtrl::HandleLeftDown(wxMouseEvent& event) {
  m_pressValue = m_value;
  m_pressed = 1;
  RememberPointer(event);
  const int candidate = ValueAt(m_pointerX);
  if (QvPressSetsValue(candidate, m_minimum, m_maximum)) m_value = candidate;
  TestArrows();
  Refresh();
  if (!HasCapture()) CaptureMouse();
  event.Skip();
}

void QvSpinCtrl::HandleLeftUp(wxMouseEvent& event) {
  ReleasePointer();
  if (!m_pressed) return;
  m_pressed = 0;
  // The arrow flags follow the pointer: a release over an arrow steps even
  // when the press was on the bar.
  if (m_up) m_value += 1;
  if (m_down) m_value -= 1;
  m_value = QvClampToRange(m_value, m_minimum, m_maximum);
  event.Skip();
  QueueCommand(wxEVT_SLIDER);
  Refresh();
}

void QvSpinCtrl::HandleDoubleClick(wxMouseEvent& event) {
  RememberPointer(event);
  TestArrows();
  // The first press of the double click set a value by position; a double
  // click on the bar takes it back.
  if (!m_up && !m_down) m_value = m_pressValue;
  event.Skip();
  QueueCommand(wxEVT_SLIDER);
  Refresh();
  // The release that follows completes a press: on an arrow it steps again.
  m_pressed = 1;
  if (!HasCapture()) CaptureMouse();
}

void QvSpinCtrl::HandleMotion(wxMouseEvent& event) {
  PostTip(GetName());
  RememberPointer(event);
  TestArrows();
  if (m_pressed && !m_up && !m_down) {
    m_value = QvClampToRange(ValueAt(m_pointerX), m_minimum, m_maximum);
  }
  Refresh();
}

void QvSpinCtrl::HandleEnter(wxMouseEvent& event) {
  PostTip(GetName());
  m_hover = 1;
  RememberPointer(event);
  TestArrows();
  event.Skip();
  Refresh();
}

void QvSpinCtrl::HandleLeave(wxMouseEvent& event) {
  PostTip("none");
  m_hover = 0;
  m_up = m_down = false;
  RememberPointer(event);
  Refresh();
  event.Skip();
}

void QvSpinCtrl::Paint(wxDC& dc) {
  const int w = GetSize().x;
  const int barWidth = w - 17;
  // A bar of 17 pixels, or as high as the value's text needs; the arrows
  // share its height.
  const int bar = QvSpinBarHeight(ValueTextHeight());
  const int middle = (bar + 1) / 2;
  const int fill = QvBarFill(barWidth, m_value, m_minimum, m_maximum);
  const wxPen border(m_borderColour, 1, wxPENSTYLE_SOLID);
  const wxBrush face(m_faceColour, wxBRUSHSTYLE_SOLID);
  const wxBrush hover(m_hoverColour, wxBRUSHSTYLE_SOLID);
  dc.SetFont(PaintFont());
  dc.SetPen(border);
  dc.SetBrush(m_hover ? hover : face);
  dc.DrawRectangle(1, 1, w - 15, bar);

  // The arrow boxes, each lit while the pointer is over it.
  const int upMiddle = (1 + middle) / 2, downMiddle = (middle + bar + 1) / 2;
  dc.SetBrush(m_up ? hover : face);
  dc.DrawRectangle(w - 13, 1, 13, middle);
  dc.SetBrush(wxBrush(m_borderColour, wxBRUSHSTYLE_SOLID));
  const wxPoint up[] = {{w - 9, upMiddle + 1}, {w - 5, upMiddle + 1}, {w - 7, upMiddle - 1}};
  dc.DrawPolygon(3, up);
  dc.SetBrush(m_down ? hover : face);
  dc.DrawRectangle(w - 13, middle, 13, bar + 1 - middle);
  dc.SetBrush(wxBrush(m_borderColour, wxBRUSHSTYLE_SOLID));
  const wxPoint down[] = {
      {w - 9, downMiddle - 1}, {w - 5, downMiddle - 1}, {w - 7, downMiddle + 1}};
  dc.DrawPolygon(3, down);

  if (!IsEnabled()) return;
  PaintFillAndValue(dc, fill, bar - 2, wxSize(barWidth, std::max(m_barHeight, bar + 1)),
                    wxPoint(2, 0));
}

QvSpinCtrlHandler::QvSpinCtrlHandler() : QvIntBarHandler("QvSpinCtrl") {
  AddStyle("wxSP_ARROW_KEYS", 4096);
}

wxObject* QvSpinCtrlHandler::DoCreateResource() { return CreateBar<QvSpinCtrl>(); }
