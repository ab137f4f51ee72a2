/*
 * Shows the undo history of a view as a list and turns clicks on its rows into moves through that
 * history. The frame stores no steps itself: they live in the view's m_history, to which methods
 * such as AddEntry and Undo forward. Changes come back through the history's m_onChanged callback,
 * which makes SyncList bring rows and selection up to date. Row clicks go to m_jump when it is
 * set, otherwise directly to the history. The view must exist before the frame is constructed,
 * because the constructor already uses its history.
 */
#include "view/gui/QV3DHistoryFrame.h"

#include <wx/utils.h>

#include "view/gui/Qv3DGLCanvas.h"

wxBEGIN_EVENT_TABLE(QV3DHistoryFrame, wxFrame) EVT_CLOSE(QV3DHistoryFrame::OnClose)
    EVT_LISTBOX(QV3DHistoryFrame::kListId, QV3DHistoryFrame::OnListSelect)
        EVT_LISTBOX_DCLICK(QV3DHistoryFrame::kListId, QV3DHistoryFrame::OnListDClick)
            EVT_SIZE(QV3DHistoryFrame::OnSize) wxEND_EVENT_TABLE()

                QV3DHistoryFrame::QV3DHistoryFrame(Qv3DGLCanvas* view, wxWindow* parent,
                                                   wxWindowID id, const wxString& title,
                                                   const wxPoint& pos, const wxSize& size,
                                                   long style)
    : wxFrame(parent, id, title, pos, size, style), m_view(view) {
  Hide();
  // The limit is set before CreateControls starts the history.
  m_view->m_history.SetMaximum(QvHistory::kDefaultMaximum);
  CreateControls();
}

QV3DHistoryFrame::~QV3DHistoryFrame() {
  // The history outlives nothing of this window: stop it calling back.
  if (m_view) m_view->m_history.m_onChanged = nullptr;
}

void QV3DHistoryFrame::CreateControls() {
  SetTitle("History");
  Centre();
  m_list = new wxListBox(this, kListId, wxPoint(0, 0), wxSize(106, 100), 0, nullptr,
                         wxLB_SINGLE | wxLB_NEEDED_SB);
  // The list has to exist before this hook is set, because SyncList uses it unchecked. The lambda
  // captures this, which is why the destructor clears the hook.
  m_view->m_history.m_onChanged = [this] { SyncList(); };
  m_view->m_history.Start();
  SyncList();
}

void QV3DHistoryFrame::SyncList() {
  const QvHistory& h = m_view->m_history;
  // Rows are rebuilt only when the count or a name differs; a plain move between steps changes
  // just the selection, without the list being emptied and refilled.
  bool same = static_cast<int>(m_list->GetCount()) == h.Count();
  for (int k = 0; same && k < h.Count(); ++k)
    same = m_list->GetString(k).ToStdString() == h.Name(k);
  if (!same) {
    m_list->Freeze();
    m_list->Clear();
    for (int k = 0; k < h.Count(); ++k) m_list->Append(wxString::FromUTF8(h.Name(k)));
    m_list->Thaw();
  }
  // A negative current index means there is no step to select. SetSelection sends no list event,
  // so following the history here does not run OnListSelect again.
  if (h.Current() >= 0) {
    m_list->SetSelection(h.Current());
    m_list->EnsureVisible(h.Current());
  }
}

// Blocks the calling thread for 50 ms, and no window events are handled meanwhile.
void QV3DHistoryFrame::Pause() { wxMilliSleep(50); }

void QV3DHistoryFrame::RefreshView() { m_view->Refresh(true); }

void QV3DHistoryFrame::AddEntry(const std::string& name) { m_view->m_history.AddEntry(name); }

void QV3DHistoryFrame::AddPendingEntry() { m_view->m_history.AddPendingEntry(); }

void QV3DHistoryFrame::SetPendingName(const std::string& name) {
  m_view->m_history.SetPendingName(name);
}

void QV3DHistoryFrame::DropRedoEntries() { m_view->m_history.DropRedoEntries(); }

void QV3DHistoryFrame::Undo() {
  // The view is refreshed only when the history reports that it moved, so an undo with nothing
  // left costs no pause.
  if (m_view->m_history.Undo()) {
    RefreshView();
    Pause();
  }
}

void QV3DHistoryFrame::Redo() {
  if (m_view->m_history.Redo()) {
    Pause();
    RefreshView();
  }
}

void QV3DHistoryFrame::Reset() {
  m_view->m_history.Reset();
  Pause();
  RefreshView();
}

void QV3DHistoryFrame::MarkAllSaved() { m_view->m_history.MarkAllSaved(); }

int QV3DHistoryFrame::IsCurrentSaved() const { return m_view->m_history.IsCurrentSaved(); }

void QV3DHistoryFrame::SetMaximum(int levels) { m_view->m_history.SetMaximum(levels); }

void QV3DHistoryFrame::OnListSelect(wxCommandEvent&) {
  const int row = m_list->GetSelection();
  if (row == wxNOT_FOUND) return;
  Pause();
  // Passing false keeps the later steps, so a redo remains possible after a single click; the
  // double click passes true.
  if (m_jump) {
    m_jump(row, false);
  } else {
    m_view->m_history.Select(row);
  }
  RefreshView();
  Pause();
}

void QV3DHistoryFrame::OnListDClick(wxCommandEvent&) {
  const int row = m_list->GetSelection();
  if (row == wxNOT_FOUND) return;
  if (m_jump) {
    m_jump(row, true);
  } else {
    // Stands in for m_jump with its drop flag set, where OnListSelect falls back to Select
    // instead.
    m_view->m_history.RevertTo(row);
  }
  Pause();
  RefreshView();
  Pause();
}

void QV3DHistoryFrame::OnClose(wxCloseEvent& event) {
  // The close box hides it (the main frame unticks its menu item); only
  // the program's end destroys it.
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  // Vetoing keeps the frame alive, along with its list and history hook, so it can be shown again.
  event.Veto();
  // When this callback is set, hiding the window is left to it; nothing is hidden here.
  if (m_closeRequested)
    m_closeRequested();
  else
    Hide();
}

void QV3DHistoryFrame::OnSize(wxSizeEvent& event) {
  Layout();
  // A size event can arrive while the base frame is being set up, before CreateControls has made
  // the list.
  if (m_list) m_list->SetSize(GetClientSize());
  event.Skip();
}
