/*
 * Shows the reference's groups as check rows and turns clicks into changes to the model. A handler
 * snapshots the list into a QvGroupRows, lets a row function apply it to the view's reference,
 * writes the checks back, then calls GroupsChanged. RefreshGroups goes the other way, from model
 * to list. Until m_view is set, list events are ignored.
 */
#include "view/gui/Qv3DGroupsFrame.h"

#include "scene/QvGroupRows.h"
#include "view/gui/Qv3DGLCanvas.h"

wxBEGIN_EVENT_TABLE(Qv3DGroupsFrame, wxFrame)
    EVT_LISTBOX(Qv3DGroupsFrame::kListId, Qv3DGroupsFrame::OnListChanged)
        EVT_CHECKLISTBOX(Qv3DGroupsFrame::kListId, Qv3DGroupsFrame::OnListChanged)
            EVT_LISTBOX_DCLICK(Qv3DGroupsFrame::kListId, Qv3DGroupsFrame::OnListDClick)
                EVT_CLOSE(Qv3DGroupsFrame::OnClose) EVT_SIZE(Qv3DGroupsFrame::OnSize)
                    wxEND_EVENT_TABLE()

                        namespace {
  // The rows as the list shows them now.
  QvGroupRows RowsOf(wxCheckListBox * list) {
    QvGroupRows rows;
    const unsigned n = list->GetCount();
    for (unsigned k = 0; k < n; ++k) {
      rows.names.push_back(list->GetString(k).utf8_string());
      rows.checked.push_back(list->IsChecked(k) ? 1 : 0);
    }
    // With nothing selected this is wxNOT_FOUND (-1), which RefreshGroups' range test also
    // rejects.
    rows.selection = list->GetSelection();
    return rows;
  }

  void ShowChecks(wxCheckListBox * list, const QvGroupRows& rows) {
    // Stops at the shorter of the two: five checks against three rows set rows 0 to 2. Check()
    // sends no event, so this cannot re-enter OnListChanged.
    for (unsigned k = 0; k < rows.checked.size() && k < list->GetCount(); ++k)
      list->Check(k, rows.checked[k] != 0);
  }

}  // namespace

Qv3DGroupsFrame::Qv3DGroupsFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  Hide();
  CreateControls();
}

void Qv3DGroupsFrame::CreateControls() {
  SetTitle("Groups");
  Centre();
  m_list = new wxCheckListBox(this, kListId, wxPoint(0, 0), wxSize(50, 50), 0, nullptr, wxLB_SINGLE,
                              wxDefaultValidator, "GList");
  m_view = nullptr;
}

void Qv3DGroupsFrame::RefreshGroups(int row) {
  QvObjModel* model = m_view ? m_view->m_reference : nullptr;
  const int loaded = m_view ? m_view->m_referenceLoaded : 0;
  const QvGroupRows rows = QvBuildGroupRows(model, loaded, row);
  m_list->Clear();
  for (const std::string& name : rows.names) m_list->Append(wxString::FromUTF8(name));
  ShowChecks(m_list, rows);
  if (rows.selection >= 0 && rows.selection < static_cast<int>(m_list->GetCount()))
    m_list->SetSelection(rows.selection);
}

// Callers must have tested m_view, as it is used here unchecked. The display data is rebuilt
// before Render so that the frame shows the new state.
void Qv3DGroupsFrame::GroupsChanged() {
  m_view->Notify(NOTIFY_GROUPS_CHANGED);
  m_view->RebuildDisplayData();
  m_view->Render();
}

void Qv3DGroupsFrame::OnListChanged(wxCommandEvent& event) {
  if (!m_view) return;
  // The toolkit has already toggled the box or moved the selection, so the snapshot holds the new
  // state.
  QvGroupRows rows = RowsOf(m_list);
  // A check box shows or hides; a selection makes active.
  const bool done =
      event.GetEventType() == wxEVT_CHECKLISTBOX
          ? QvCheckGroupRow(m_view->m_reference, m_view->m_referenceLoaded, rows, event.GetInt())
          : QvSelectGroupRow(m_view->m_reference, m_view->m_referenceLoaded, rows);
  if (!done) return;
  ShowChecks(m_list, rows);
  GroupsChanged();
}

void Qv3DGroupsFrame::OnListDClick(wxCommandEvent&) {
  if (!m_view) return;
  QvGroupRows rows = RowsOf(m_list);
  if (!QvSoloGroupRow(m_view->m_reference, m_view->m_referenceLoaded, rows)) return;
  ShowChecks(m_list, rows);
  GroupsChanged();
}

void Qv3DGroupsFrame::OnClose(wxCloseEvent& event) {
  // The close box hides it (the main frame unticks its menu item); only
  // the program's end destroys it.
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  // The veto keeps the window alive for reuse. When a callback is set, hiding is left to it.
  event.Veto();
  if (m_closeRequested)
    m_closeRequested();
  else
    Hide();
}

void Qv3DGroupsFrame::OnSize(wxSizeEvent& event) {
  Layout();
  // The list starts at 50 x 50 and gets its real size here; m_list is null until CreateControls
  // has run.
  if (m_list) m_list->SetSize(GetClientSize());
  event.Skip();
}
