// A borderless, stay-on-top picture with three texts over it: a small build
// line, a status line and a larger version number. The main frame makes two
// from the same image: the splash, whose status line follows the log during
// start-up, and the about window, which shows a fixed text and hides when
// clicked.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/frame.h>

#include <string>

#include "scene/QvSceneServices.h"

class QvSplash : public wxFrame, public QvSplashStatus {
 public:
  QvSplash(const wxBitmap& bitmap, wxWindow* parent, const wxString& version, int versionX,
           int versionY, const wxString& build, int buildX, int buildY, int lineX, int lineY,
           int red, int green, int blue, bool about, const wxString& aboutText);

  // Adds log text; the status line changes when a line end arrives.
  void AppendStatus(const std::string& text) override;

  const wxString& GetStatusLine() const { return m_statusLine; }
  const wxString& GetPendingText() const { return m_pending; }

  wxString m_aboutText;  // set by the main frame before it shows the about window

  // Repaints at once, also while the GUI thread is busy and the toolkit
  // cannot deliver paint events.
  void Update() override;

  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnLeftUp(wxMouseEvent& event);

 private:
  void Draw(wxDC& dc);

  wxBitmap m_bitmap;
  wxString m_build;
  wxString m_statusLine = " ";
  wxString m_pending;
  wxString m_version;
  bool m_about;
  wxPoint m_buildPos;
  wxPoint m_linePos;
  wxPoint m_versionPos;
  wxColour m_textColour;
  wxWindow* m_parent;
  bool m_painted = false;  // the window system has had it painted once

  wxDECLARE_EVENT_TABLE();
};
