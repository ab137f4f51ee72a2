// The main frame's client panel: parent of the 3D view and the image
// buttons. It hands mouse and key input on to the frame, so the frame's own
// handlers see what happens over the panel's border too, and clears the help
// tip when the pointer comes onto it.
#pragma once

#include <wx/panel.h>

class QvPanel : public wxPanel {
 public:
  QvPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
          const wxString& name);
  // The toolkit turns tab traversal back on when a child that takes the
  // focus comes in; the panel keeps it off.
  void AddChild(wxWindowBase* child) override;

 private:
  void Forward(wxEvent& event);
  void OnMouse(wxMouseEvent& event) { Forward(event); }
  void OnKey(wxKeyEvent& event) { Forward(event); }
  void OnEnter(wxMouseEvent& event);
  wxDECLARE_EVENT_TABLE();
};
