#include "widgets/QvProgress.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "widgets/QvWindowPlacement.h"

namespace {
// Often enough for a bar to look smooth, rare enough to cost nothing idle.
constexpr int kPollMilliseconds = 100;
}  // namespace

QvProgress::QvProgress(wxWindow* parent, const wxColour& background, const wxColour& bar,
                       const wxColour& text, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent, kQvProgressWindowId, "Progress", pos, size,
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT,
              "frame"),
      m_background(background),
      m_bar(bar),
      m_textColour(text),
      m_parent(parent),
      m_poll(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  QvMapWherePlaced(*this, kQvKeepSize);
  CentreOnScreen(wxBOTH);
  m_poll.Start(kPollMilliseconds);
}

QvProgress::~QvProgress() { m_poll.Stop(); }

void QvProgress::SetProgress(int percent, const char* text) {
  m_percent = percent;
  if (text) m_text = wxString::FromUTF8(text);
  if (m_percent < 0) m_percent = 0;
  if (m_percent > 100) m_percent = 100;
  if (m_percent == 100) {
    Hide();
  } else {
    Show();
  }
  if (!text) Hide();
  CentreOnScreen(wxBOTH);
  Refresh(true);
  Update();
}

bool QvProgress::Show(bool show) {
  if (show && !m_showing && IsShown()) wxFrame::Show(false);
  m_showing = show;
  return wxFrame::Show(show);
}

bool QvProgress::PumpChannel() {
  int percent = 0;
  std::string text;
  if (!m_channel.Take(&percent, &text)) return false;
  SetProgress(percent, text.c_str());
  return true;
}

void QvProgress::OnTimer(wxTimerEvent&) { PumpChannel(); }

void QvProgress::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  Draw(dc);
}

void QvProgress::Update() {
  wxFrame::Update();
  // GTK paints only from its event loop, which start-up and long operations
  // on the GUI thread keep waiting: draw straight into the window so the
  // new state is on the screen before the caller goes on.
  if (!IsShownOnScreen()) return;
  {
    wxClientDC client(this);
    wxBufferedDC dc(&client, GetClientSize());
    Draw(dc);
  }
  // What was drawn waits in the connection to the X server until the event
  // loop flushes it, which a long operation on the GUI thread keeps from
  // running: the window would show the text it had before.
  wxFrame::Update();
}

void QvProgress::Draw(wxDC& dc) {
  const wxSize client = GetClientSize();
  const int w = client.x;
  const int h = client.y;
  // Until the configuration gives the application background, the
  // system's face colour keeps the black text readable.
  const wxColour background =
      m_background.IsOk() ? m_background : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(background));
  dc.DrawRectangle(0, 0, w, h);
  dc.SetBrush(wxBrush(m_bar));
  const int filled = static_cast<int>(m_percent / 100.0 * w);
  dc.DrawRectangle(0, 0, filled, h);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(m_text, &tw, &th);
  dc.SetTextForeground(m_textColour);
  dc.SetTextBackground(background);
  dc.DrawText(m_text, (w - tw) / 2, (h - th) / 2);
}

void QvProgress::OnClose(wxCloseEvent&) {
  // The frame and the 3D view report through this window for the whole run,
  // so a close request (only the window system can send one: it has no
  // close box) hides it rather than destroying it under them.
  Hide();
}

// clang-format off
wxBEGIN_EVENT_TABLE(QvProgress, wxFrame)
  EVT_PAINT(QvProgress::OnPaint)
  EVT_CLOSE(QvProgress::OnClose)
  EVT_ERASE_BACKGROUND(QvProgress::OnEraseBackground)
  EVT_TIMER(wxID_ANY, QvProgress::OnTimer)
wxEND_EVENT_TABLE()
