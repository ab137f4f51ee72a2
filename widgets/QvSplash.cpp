#include "widgets/QvSplash.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dcbuffer.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <memory>

namespace {
constexpr long kFirstPaintMilliseconds = 500;
}  // namespace

QvSplash::QvSplash(const wxBitmap& bitmap, wxWindow* parent, const wxString& version, int versionX,
                   int versionY, const wxString& build, int buildX, int buildY, int lineX,
                   int lineY, int red, int green, int blue, bool about, const wxString& aboutText)
    // Created with its final style: GTK cannot take the decorations away
    // from a window that is already mapped.
    : wxFrame(parent, wxID_ANY, "Qorvane", wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR),
      m_aboutText(aboutText),
      m_bitmap(bitmap),
      m_build(build),
      m_version(version),
      m_about(about),
      m_buildPos(buildX, buildY),
      m_linePos(lineX, lineY),
      m_versionPos(versionX, versionY),
      m_textColour(red, green, blue),
      m_parent(parent) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (m_bitmap.IsOk()) {
    SetClientSize(m_bitmap.GetWidth(), m_bitmap.GetHeight());
  } else {
    SetClientSize(0, 0);
  }
  CentreOnScreen(wxBOTH);
  if (!m_about) {
    Show();
    // Start-up holds the GUI thread until it ends, so the window system
    // would map and paint the splash only afterwards: let it do so now,
    // paint and layout events only (user input waits), for a bounded time.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop && wxTheApp) {
      ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
      loop = ownLoop.get();
    }
    wxStopWatch waited;
    while (loop && !m_painted && waited.Time() < kFirstPaintMilliseconds) {
      loop->YieldFor(wxEVT_CATEGORY_UI);
      if (!m_painted) wxMilliSleep(5);
    }
  }
}

void QvSplash::AppendStatus(const std::string& text) {
  wxString piece = wxString::FromUTF8(text);
  if (piece.empty() && !text.empty()) piece = wxString(text.c_str(), wxConvISO8859_1);
  m_pending += piece;
  if (m_pending.Find('\n') != wxNOT_FOUND) {
    m_statusLine = m_pending;
    m_pending.clear();
  }
  Refresh(true);
  Update();
}

void QvSplash::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  Draw(dc);
  m_painted = true;
}

void QvSplash::Update() {
  wxFrame::Update();
  // GTK paints only from its event loop, which start-up and long operations
  // on the GUI thread keep waiting: draw straight into the window so the
  // new state is on the screen before the caller goes on.
  if (!IsShownOnScreen()) return;
  wxClientDC client(this);
  wxBufferedDC dc(&client, GetClientSize());
  Draw(dc);
}

void QvSplash::Draw(wxDC& dc) {
  const wxFont small(wxFontInfo(7).Bold());
  const wxFont line(wxFontInfo(7));
  const wxFont large(wxFontInfo(12).Bold());
  dc.SetFont(small);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetTextForeground(m_textColour);
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, true);
  dc.DrawText(m_build, m_buildPos);
  dc.SetFont(line);
  // The status line keeps its line end; drawn, it would add an empty line.
  wxString shown = m_about ? m_aboutText : m_statusLine;
  while (shown.EndsWith("\n")) shown.RemoveLast();
  dc.DrawText(shown, m_linePos);
  dc.SetFont(large);
  dc.DrawText(m_version, m_versionPos);
}

void QvSplash::OnLeftUp(wxMouseEvent&) {
  if (m_about) Hide();
  Refresh(true);
  Update();
  if (m_parent) {
    m_parent->Refresh(true);
    m_parent->Update();
  }
}

// clang-format off
wxBEGIN_EVENT_TABLE(QvSplash, wxFrame)
  EVT_ERASE_BACKGROUND(QvSplash::OnEraseBackground)
  EVT_PAINT(QvSplash::OnPaint)
  EVT_LEFT_UP(QvSplash::OnLeftUp)
wxEND_EVENT_TABLE()
