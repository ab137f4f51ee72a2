#include "widgets/QvSlider.h"

#include <algorithm>

#include "view/QvOptionRules.h"
#include "widgets/QvEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(QvSlider, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvSliderHandler, wxXmlResourceHandler);

QvIntBar::QvIntBar() = default;

bool QvIntBar::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                      const wxSize& size, long style, const wxString& name) {
  return CreateOption(parent, id, label, pos, size, style, name);
}

void QvIntBar::SetValue(int value) {
  m_value = QvClampToRange(value, m_minimum, m_maximum);
  QueueCommand(wxEVT_SLIDER, /*byProgram=*/true);
  if (GetHandle()) Refresh();
}

void QvIntBar::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  QueueCommand(wxEVT_SLIDER, /*byProgram=*/true);
  if (GetHandle()) Refresh();
}

int QvIntBar::ValueAt(int x) const {
  return QvValueAtPosition(x, GetSize().x, BarMargin(), m_minimum, m_maximum);
}

void QvIntBar::PaintFillAndValue(wxDC& dc, int fill, int fillHeight, const wxSize& textArea,
                                 const wxPoint& textShift) {
  if (fill > 0) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_fillColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(2, 2, fill, fillHeight);
  }
  const wxString text = wxString::Format("%d", m_value);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(m_borderColour);
  dc.DrawText(text, (textArea.x - tw) / 2 + textShift.x, (textArea.y - th) / 2 + textShift.y);
}

int QvIntBar::ValueTextHeight() const { return PaintTextExtent("0123456789").y; }

wxSize QvIntBar::TextNeeds() const {
  // The widest value is one of the range's ends; the bar holds the value's
  // text with a pixel to spare and the control 4 more, the panel files' 18
  // where the text is drawn as they were laid out for.
  const int low = PaintTextExtent(wxString::Format("%d", m_minimum)).x;
  const int high = PaintTextExtent(wxString::Format("%d", m_maximum)).x;
  return wxSize(std::max(low, high) + BarMargin() + 4, ValueTextHeight() + 5);
}

void QvIntBar::Click() { QueueCommand(wxEVT_SLIDER); }

void QvIntBar::RememberPointer(const wxMouseEvent& event) {
  m_pointerX = event.GetX();
  m_pointerY = event.GetY();
}

void QvSlider::HandleLeftDown(wxMouseEvent& event) {
  m_pressed = 1;
  RememberPointer(event);
  const int candidate = ValueAt(m_pointerX);
  if (QvPressSetsValue(candidate, m_minimum, m_maximum)) m_value = candidate;
  Refresh();
  if (!HasCapture()) CaptureMouse();
  event.Skip();
}

void QvSlider::HandleMotion(wxMouseEvent& event) {
  PostTip(GetName());
  if (m_pressed) {
    RememberPointer(event);
    m_value = QvClampToRange(ValueAt(m_pointerX), m_minimum, m_maximum);
  }
  Refresh();
}

void QvSlider::Paint(wxDC& dc) {
  const wxSize size = GetSize();
  const int fill = QvBarFill(size.x - 2, m_value, m_minimum, m_maximum);
  dc.SetFont(PaintFont());
  dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(m_hover ? m_hoverColour : m_faceColour, wxBRUSHSTYLE_SOLID));
  // A bar of 14 pixels, or as high as the value's text needs.
  const int bar = std::max(14, ValueTextHeight() + 1);
  dc.DrawRectangle(1, 1, size.x - 1, bar);
  PaintFillAndValue(dc, fill, bar - 2, wxSize(size.x, size.y), wxPoint(0, -2));
}

QvSliderHandler::QvSliderHandler() : QvIntBarHandler("QvSlider") { AddStyle("wxSL_HORIZONTAL", 4); }

wxObject* QvSliderHandler::DoCreateResource() { return CreateBar<QvSlider>(); }
