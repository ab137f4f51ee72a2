// The floating "Tool Options" window: it shows the active tool's option
// panel and turns every change of a control on it into an option change by
// the control's window name for the main frame, queued so the control
// finishes its own handling first.
#pragma once

#include <wx/frame.h>

class wxFlexGridSizer;

class QvToolOptionsFrame : public wxFrame {
 public:
  QvToolOptionsFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);

  // Shows the panel (never null) in place of the one shown before, which
  // goes back, hidden, to the main frame.
  void SetPanel(wxWindow* panel);
  wxWindow* GetPanel() const { return m_panel; }

 private:
  void OnControlEvent(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnMotion(wxMouseEvent& event);

  wxFlexGridSizer* m_sizer = nullptr;
  wxWindow* m_panel = nullptr;
};
