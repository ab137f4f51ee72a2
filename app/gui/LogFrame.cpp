#include "app/gui/LogFrame.h"

#include <wx/utils.h>

namespace {
// Log text is UTF-8 where it came from the program; a byte string that is
// not (a file name in another encoding) is still shown, byte for character.
wxString LogText(const char* text) {
  wxString converted = wxString::FromUTF8(text);
  if (converted.empty() && *text) converted = wxString(text, wxConvISO8859_1);
  return converted;
}

}  // namespace

LogFrame::LogFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
  SetTitle("Log Window");
  m_text = new wxTextCtrl(this, kTextId, wxEmptyString, wxPoint(0, 1), wxSize(100, 100),
                          wxTE_MULTILINE, wxDefaultValidator, "WxMemo1");
  m_text->SetForegroundColour(wxColour(192, 192, 192));
  m_text->SetBackgroundColour(wxColour(50, 50, 50));
  m_text->SetEditable(false);
  // The opening lines are outside the count.
  m_text->AppendText(wxNow() + "\nQorvane started\n");
  m_text->SetInsertionPointEnd();
  m_text->SetFocus();
}

void LogFrame::AppendLog(const char* text) {
  if (!text) return;
  if (m_appended > kClearAfter) {
    m_text->SetEditable(true);
    m_text->Clear();
    m_text->SetEditable(false);
    m_appended = 0;
  }
  const wxString shown = LogText(text);
  m_text->AppendText(shown);
  m_appended += static_cast<unsigned>(shown.length());
}

void LogFrame::Clear() {
  m_text->SetEditable(true);
  m_text->Clear();
  m_text->SetEditable(false);
  m_appended = 0;
}

void LogFrame::OnClose(wxCloseEvent& event) {
  // The main frame and the 3D view write here for the whole run: a close
  // request hides it (the main frame unticks its menu item), and "view_log"
  // brings it back.
  if (event.CanVeto()) event.Veto();
  if (m_closeRequested)
    m_closeRequested();
  else
    Hide();
}

void LogFrame::OnSize(wxSizeEvent& event) {
  Layout();
  if (m_text) {
    const wxSize client = GetClientSize();
    const wxPoint at = m_text->GetPosition();
    m_text->SetSize(at.x, at.y, client.x, client.y);
  }
  event.Skip();
}

int IsSameText(const wxString& string, const char* text) {
  if (!text) return 0;
  return string == wxString::FromUTF8(text) ? 1 : 0;
}

// clang-format off
wxBEGIN_EVENT_TABLE(LogFrame, wxFrame)
  EVT_CLOSE(LogFrame::OnClose)
  EVT_SIZE(LogFrame::OnSize)
wxEND_EVENT_TABLE()
