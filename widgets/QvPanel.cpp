#include "widgets/QvPanel.h"

#include "widgets/QvEvents.h"

QvPanel::QvPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
  // Tab belongs to the frame (it selects the next tool), not to focus
  // traversal among the panel's children.
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
}

void QvPanel::AddChild(wxWindowBase* child) {
  wxPanel::AddChild(child);
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
}

void QvPanel::Forward(wxEvent& event) {
  // The very event goes to the parent window object itself, not to the
  // head of its handler chain; its coordinates stay the panel's, which sits
  // at the frame's client origin.
  if (wxEvtHandler* parent = GetParent()) parent->ProcessEvent(event);
  event.Skip();
}

void QvPanel::OnEnter(wxMouseEvent& event) {
  PostTip("none");
  event.Skip();
  Refresh();
}

// Event tables last: the formatter leaves them alone from here on.
// clang-format off
wxBEGIN_EVENT_TABLE(QvPanel, wxPanel)
  EVT_LEFT_DOWN(QvPanel::OnMouse)
  EVT_LEFT_UP(QvPanel::OnMouse)
  EVT_RIGHT_UP(QvPanel::OnMouse)
  EVT_MOTION(QvPanel::OnMouse)
  EVT_CHAR(QvPanel::OnKey)
  EVT_KEY_UP(QvPanel::OnKey)
  EVT_KEY_DOWN(QvPanel::OnKey)
  EVT_ENTER_WINDOW(QvPanel::OnEnter)
wxEND_EVENT_TABLE()
