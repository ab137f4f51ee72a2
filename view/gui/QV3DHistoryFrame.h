// The "History" window: one row per undo step of the view's history
// (QvHistory), oldest first, the selected row being the current step.
// Clicking a row jumps to it; a double click also drops the later steps.
#pragma once

#include <wx/frame.h>
#include <wx/listbox.h>

#include <functional>
#include <string>

class Qv3DGLCanvas;

class QV3DHistoryFrame : public wxFrame {
 public:
  static constexpr int kListId = 5000;

  QV3DHistoryFrame(Qv3DGLCanvas* view, wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE);
  ~QV3DHistoryFrame() override;
  // The list, the built-in symmetry planes and the first step "START".
  void CreateControls();

  void AddEntry(const std::string& name);
  // A step named after the command the dispatcher set with SetPendingName.
  void AddPendingEntry();
  void SetPendingName(const std::string& name);
  void DropRedoEntries();
  void Undo();
  void Redo();
  void Reset();
  void MarkAllSaved();
  int IsCurrentSaved() const;
  // "HISTORYLEVELS".
  void SetMaximum(int levels);

  void OnListSelect(wxCommandEvent& event);
  void OnListDClick(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  // A close request (the window manager's close box, Alt+F4, Escape) goes
  // here; without it the window only hides.
  std::function<void()> m_closeRequested;
  void OnSize(wxSizeEvent& event);

  wxListBox* m_list = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  // What a click on a row does (entry, and whether the later entries go):
  // the main frame runs it as it runs a command. Without it the history
  // moves by itself.
  std::function<void(int entry, bool dropLater)> m_jump;

 private:
  // Makes the rows and the selection follow the history.
  void SyncList();
  // The pause after a restore gives the view time to redraw.
  void Pause();
  void RefreshView();

  wxDECLARE_EVENT_TABLE();
};
