#include "widgets/QvCheckBox.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(QvCheckBox, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvCheckBoxHandler, wxXmlResourceHandler);

QvBoolControl::QvBoolControl() { m_textColour = wxColour(255, 255, 255); }

bool QvBoolControl::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
  if (!CreateOption(parent, id, label, pos, size, style, name)) return false;
  CalcBestSize();
  return true;
}

void QvBoolControl::CalcLabelSizeWH(int* w, int* h) {
  const wxSize size = CalcBestSize();
  if (w) *w = size.x;
  if (h) *h = size.y;
}

wxSize QvBoolControl::CalcBestSize() {
  const wxSize size = TextNeeds();
  if (GetSize() != size) SetSize(size);
  return size;
}

wxSize QvBoolControl::CalcMinSize() { return CalcBestSize(); }

wxSize QvBoolControl::TextNeeds() const {
  int tw = 0, th = 0;
  GetTextExtent(GetLabel(), &tw, &th);
  // As high as the box, or as the painted label where that is higher.
  return wxSize(m_boxSize + 4 + tw, std::max(m_boxSize, PaintTextExtent(GetLabel()).y));
}

void QvBoolControl::HandleMotion(wxMouseEvent& event) {
  QvOwnerDrawn::HandleMotion(event);
  Refresh();
  event.Skip();
}

void QvBoolControl::Paint(wxDC& dc) {
  const wxSize size = CalcBestSize();
  BeginPaint(dc, m_faceColour);
  // The box stands in the middle of a control its label makes higher.
  const int boxTop = (size.y - m_boxSize) / 2;
  dc.SetDeviceOrigin(0, boxTop);
  DrawBox(dc);
  if (m_value) {
    dc.SetBrush(wxBrush(m_markColour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    DrawMark(dc);
  }
  dc.SetDeviceOrigin(0, 0);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(GetLabel(), &tw, &th);
  DrawLabel(dc, GetLabel(), m_boxSize + 4, boxTop + (m_boxSize - th) / 2);
}

bool QvCheckBox::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name) {
  if (!QvBoolControl::Create(parent, id, label, pos, size, style, name)) return false;
  Refresh();
  return true;
}

void QvCheckBox::SetValue(bool value) {
  m_value = value ? 1 : 0;
  if (GetHandle()) Refresh();
}

void QvCheckBox::Click() {
  m_value = 1 - m_value;
  QueueCommand(wxEVT_CHECKBOX);
}

void QvCheckBox::DrawBox(wxDC& dc) { dc.DrawRectangle(1, 1, m_boxSize - 1, m_boxSize - 1); }

void QvCheckBox::DrawMark(wxDC& dc) { dc.DrawRectangle(4, 4, 8, 8); }

QvCheckBoxHandler::QvCheckBoxHandler() : QvOptionHandler("QvCheckBox") {}

wxObject* QvCheckBoxHandler::DoCreateResource() {
  QvCheckBox* box = CreateOption<QvCheckBox>();
  box->SetValue(GetBool("checked", false));
  return box;
}
