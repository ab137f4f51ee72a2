#include "tools/gui/QvToolOptionsFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "widgets/QvEvents.h"

QvToolOptionsFrame::QvToolOptionsFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  m_sizer = new wxFlexGridSizer(1, 1, 0, 0);
  SetSizer(m_sizer);
  SetSize(8, 8, 192, 215);
  SetTitle("Tool Options");
  Centre(wxBOTH);
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);

  // Every kind of control change on a panel.
  Bind(wxEVT_BUTTON, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_CHECKBOX, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_CHOICE, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_COMBOBOX, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_LISTBOX, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_RADIOBOX, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_RADIOBUTTON, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_TEXT, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_SLIDER, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_SPINCTRL, &QvToolOptionsFrame::OnControlEvent, this);
  Bind(wxEVT_CLOSE_WINDOW, &QvToolOptionsFrame::OnClose, this);
  Bind(wxEVT_MOTION, &QvToolOptionsFrame::OnMotion, this);
  // Tips of the panel's controls go on to the main frame.
  Bind(QV_TIP_EVT, [this](QvTipEvent& event) {
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->AddPendingEvent(event);
  });
}

void QvToolOptionsFrame::SetPanel(wxWindow* panel) {
  if (!panel) return;
  if (m_panel) {
    m_sizer->Detach(m_panel);
    m_panel->Hide();
    m_panel->Reparent(GetParent());
  }
  m_panel = panel;
  if (m_panel->GetParent() != this) m_panel->Reparent(this);
  m_panel->Show();
  m_sizer->Add(m_panel, 0, 0, 0);
  m_sizer->Layout();
  if (m_panel->GetSizer()) m_panel->GetSizer()->SetSizeHints(this);
  Fit();
  m_panel->Show();
  m_panel->Update();
  Update();
}

void QvToolOptionsFrame::OnControlEvent(wxCommandEvent& event) {
  // The control's window name is the option's key. The main frame hears of
  // it after this handler, as the tool it tells may set other controls.
  if (wxWindow* parent = GetParent()) QvPostOptionEvent(parent, event);
}

void QvToolOptionsFrame::OnClose(wxCloseEvent& event) {
  // The window lives as long as the main frame; the user cannot close it.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
}

void QvToolOptionsFrame::OnMotion(wxMouseEvent& event) {
  SetFocus();
  Refresh();
  event.Skip();
}
