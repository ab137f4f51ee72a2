// The "Groups" window: a check list of the reference's groups. The check
// shows or hides a group, the selection makes it the active one, row 0
// ("ALL") applies to every group and is checked while all are shown, a
// double click shows one group alone.
#pragma once

#include <wx/checklst.h>
#include <wx/frame.h>

#include <functional>

class Qv3DGLCanvas;

class Qv3DGroupsFrame : public wxFrame {
 public:
  static constexpr int kListId = 1008;

  Qv3DGroupsFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_FRAME_STYLE);
  void CreateControls();
  // Rebuilds the rows from the view's reference and selects `row`.
  void RefreshGroups(int row);

  void OnListChanged(wxCommandEvent& event);
  void OnListDClick(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  // A close request (the window manager's close box, Alt+F4, Escape) goes
  // here; without it the window only hides.
  std::function<void()> m_closeRequested;
  void OnSize(wxSizeEvent& event);

  wxCheckListBox* m_list = nullptr;
  Qv3DGLCanvas* m_view = nullptr;  // set by the main frame once the view exists

 private:
  // After the groups changed: tell everyone, rebuild what is drawn, draw.
  void GroupsChanged();

  wxDECLARE_EVENT_TABLE();
};
