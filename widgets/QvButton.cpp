#include "widgets/QvButton.h"

wxIMPLEMENT_DYNAMIC_CLASS(QvButton, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvButtonHandler, wxXmlResourceHandler);

bool QvButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                      const wxSize& size, long style, const wxString& name) {
  return CreateOption(parent, id, label, pos, size, style, name);
}

void QvButton::Click() { QueueCommand(wxEVT_BUTTON); }

void QvButton::Paint(wxDC& dc) { PaintButtonShape(dc, m_faceColour, m_textColour); }

QvButtonHandler::QvButtonHandler() : QvOptionHandler("QvButton") {}

wxObject* QvButtonHandler::DoCreateResource() { return CreateOption<QvButton>(); }
