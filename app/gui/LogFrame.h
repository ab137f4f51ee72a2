// The "Log Window": a small floating frame with one read-only text that
// shows the log as it is written. It empties itself once more than 60000
// characters have been appended, so a long session stays responsive.
#pragma once

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>

#include "scene/QvSceneServices.h"

class LogFrame : public wxFrame, public QvLogWindow {
 public:
  static constexpr unsigned kClearAfter = 60000;
  static constexpr int kTextId = 1001;

  LogFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
           const wxSize& size, long style);

  void AppendLog(const char* text) override;
  void Clear();

  wxTextCtrl* GetText() const { return m_text; }
  unsigned GetAppendedCount() const { return m_appended; }

  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);

  // A close request (the window manager's close box, Alt+F4, Escape) goes
  // here; without it the window only hides.
  std::function<void()> m_closeRequested;

 private:
  wxTextCtrl* m_text = nullptr;
  unsigned m_appended = 0;  // characters appended since creation or the last clearing

  wxDECLARE_EVENT_TABLE();
};

// 1 when the string equals the text exactly (case-sensitive), else 0.
int IsSameText(const wxString& string, const char* text);
