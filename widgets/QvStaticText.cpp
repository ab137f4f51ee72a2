#include "widgets/QvStaticText.h"

#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(QvStaticText, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvTextCtrl, wxTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(QvStaticTextHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(QvTextCtrlHandler, wxXmlResourceHandler);

QvStaticText::QvStaticText() { m_textColour = wxColour(255, 255, 255); }

bool QvStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
  if (!CreateOption(parent, id, label, pos, size, style, name)) return false;
  SetSize(CalcBestSize());
  Refresh();
  return true;
}

void QvStaticText::CalcLabelSizeWH(int* w, int* h) { GetTextExtent(GetLabel(), w, h); }

wxSize QvStaticText::CalcBestSize() {
  int w = 0, h = 0;
  CalcLabelSizeWH(&w, &h);
  return wxSize(w, h);
}

wxSize QvStaticText::CalcMinSize() { return CalcBestSize(); }

void QvStaticText::HandleLeftDown(wxMouseEvent& event) {
  m_pressed = 1;
  Refresh();
  event.Skip();
}

void QvStaticText::HandleLeftUp(wxMouseEvent&) { Refresh(); }

void QvStaticText::Paint(wxDC& dc) {
  CalcBestSize();
  dc.SetFont(PaintFont());
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(GetLabel(), &tw, &th);
  // A label is exactly as large as its painted text.
  if (GetSize() != wxSize(tw, th)) SetSize(tw, th);
  DrawLabel(dc, GetLabel(), 0, 0);
}

bool QvTextCtrl::Create(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name) {
  const long borderless = (style & ~wxBORDER_MASK) | wxNO_BORDER;
  if (!wxTextCtrl::Create(parent, id, wxEmptyString, pos, size, borderless, wxDefaultValidator,
                          name)) {
    return false;
  }
  if (GetSizer()) GetSizer()->Fit(this);
  SetWindowStyle(borderless);
  SetName(name);
  return true;
}

QvStaticTextHandler::QvStaticTextHandler() : QvOptionHandler("QvStaticText") {}

wxObject* QvStaticTextHandler::DoCreateResource() { return CreateOption<QvStaticText>(); }

QvTextCtrlHandler::QvTextCtrlHandler() : QvOptionHandler("QvTextCtrl") {
  AddStyle("wxTE_PASSWORD", 0x800);
}

wxObject* QvTextCtrlHandler::DoCreateResource() { return CreateOption<QvTextCtrl>(); }
