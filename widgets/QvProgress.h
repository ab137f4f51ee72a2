// The progress window: a borderless strip centred on the screen with a bar
// filled to a percentage and a line of text over it. Long operations on the
// GUI thread call SetProgress, which repaints before it returns. Worker
// threads never call it: they publish into Channel(), which the window polls
// on the GUI thread (its own timer, or PumpChannel from a GUI thread that
// waits for its workers).
#pragma once

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <string>

#include "geometry/QvProgressChannel.h"
#include "scene/QvSceneServices.h"

constexpr int kQvProgressWindowId = 7099;

class QvProgress : public wxFrame, public QvProgressSink {
 public:
  QvProgress(wxWindow* parent, const wxColour& background, const wxColour& bar,
             const wxColour& text, const wxPoint& pos, const wxSize& size);
  ~QvProgress() override;

  // Percent clamped to 0..100; a null text keeps the last text. Shown below
  // 100 with a text, hidden at 100 or without a text.
  void SetProgress(int percent, const char* text) override;

  QvProgressChannel& Channel() { return m_channel; }
  QvProgressChannel* WorkerChannel() override { return &m_channel; }
  // Passes the newest value published by the workers on; GUI thread only.
  // True when there was one.
  bool PumpChannel();

  // GTK can deliver the map notification of a show after a hide that came
  // right behind it, and the toolkit then counts the hidden window as
  // shown, so a later show would do nothing. The window shows and hides
  // quickly by design; this keeps its own record of what was asked for.
  bool Show(bool show = true) override;
  bool Showing() const { return m_showing; }

  void SetBackground(const wxColour& colour) { m_background = colour; }
  int GetPercent() const { return m_percent; }
  const wxString& GetText() const { return m_text; }

  // Repaints at once, also while the GUI thread is busy and the toolkit
  // cannot deliver paint events.
  void Update() override;

  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnTimer(wxTimerEvent& event);

 private:
  void Draw(wxDC& dc);

  wxString m_text = " ";
  int m_percent = 0;
  wxColour m_background;
  wxColour m_bar;
  wxColour m_textColour;
  wxWindow* m_parent;
  QvProgressChannel m_channel;
  wxTimer m_poll;
  bool m_showing = false;

  wxDECLARE_EVENT_TABLE();
};
