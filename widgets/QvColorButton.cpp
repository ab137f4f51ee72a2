#include "widgets/QvColorButton.h"

#include <wx/colordlg.h>
#include <wx/utils.h>

#include "view/QvOptionRules.h"

wxIMPLEMENT_DYNAMIC_CLASS(QvColorButton, wxWindow);
// The other name of the same control: what is a wxColorButton is a
// QvColorButton, for the registry too.
wxIMPLEMENT_DYNAMIC_CLASS(wxColorButton, QvColorButton);
wxIMPLEMENT_DYNAMIC_CLASS(QvColorButtonHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(wxColorButtonHandler, wxXmlResourceHandler);

QvColorButton::QvColorButton() { SetColour(wxColour(160, 160, 160)); }

bool QvColorButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
  return CreateOption(parent, id, label, pos, size, style, name);
}

void QvColorButton::ApplyColour(const wxColour& colour) {
  m_colour = colour;
  const QvRgb text = QvContrastColour(QvRgb{colour.Red(), colour.Green(), colour.Blue()});
  m_textColour = wxColour(text.r, text.g, text.b);
}

void QvColorButton::SetColour(wxColour colour) {
  if (colour.IsOk()) ApplyColour(colour);
  if (GetHandle()) Refresh();
}

void QvColorButton::PickColour() {
  const wxColour chosen = wxGetColourFromUser(this, m_colour, wxEmptyString);
  if (chosen.IsOk()) ApplyColour(chosen);
  // The chooser took the pointer: the leave that ended the hover may never
  // have come. Hovered only when the pointer is still here.
  m_hover = GetClientRect().Contains(ScreenToClient(wxGetMousePosition())) ? 1 : 0;
  Refresh();
}

void QvColorButton::Click() {
  PickColour();
  QueueCommand(wxEVT_BUTTON);
}

void QvColorButton::Paint(wxDC& dc) {
  // The fill is the value, in every state: hover and press show on the
  // border, in the colours the other buttons fill with.
  dc.SetFont(PaintFont());
  dc.SetBrush(wxBrush(m_colour, wxBRUSHSTYLE_SOLID));
  const bool marked = m_pressed || m_hover;
  dc.SetPen(wxPen(marked ? FillColour(m_borderColour) : m_borderColour, marked ? 2 : 1,
                  wxPENSTYLE_SOLID));
  DrawButtonShape(dc, m_textColour);
}

QvColorButtonHandler::QvColorButtonHandler() : QvOptionHandler("QvColorButton") {}

wxObject* QvColorButtonHandler::DoCreateResource() { return CreateOption<QvColorButton>(); }

wxColorButtonHandler::wxColorButtonHandler() : QvOptionHandler("wxColorButton") {}

wxObject* wxColorButtonHandler::DoCreateResource() { return CreateOption<wxColorButton>(); }
