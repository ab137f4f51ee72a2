// Waiting for the toolkit and driving the X server with xdotool, for the
// display tests that feed real input to their windows. Every wait and every
// xdotool run is bounded.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

// From Xlib (the test programs link it); its header's macros would clash.
struct _XDisplay;
extern "C" int XSync(_XDisplay* display, int discard);

// Lets the pending events through.
inline void QvLetEventsThrough() {
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

// Brings in every event the X server has made so far for this program, and
// lets them through: a finished xdotool run has had all it sent handled by
// the server (it closed its connection, which waits for that), and a round
// trip on the toolkit's own connection comes back behind the events that
// came of it.
inline void QvTakeInEvents() {
  const wxDisplayInfo display = wxGetDisplayInfo();
  if (display.type == wxDisplayX11 && display.dpy) XSync(static_cast<_XDisplay*>(display.dpy), 0);
  QvLetEventsThrough();
}

// Lets events through until done() holds or the time is up.
inline bool QvWaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    QvLetEventsThrough();
    if (done()) return true;
    wxMilliSleep(10);
  }
  QvLetEventsThrough();
  return done();
}

inline bool QvHaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// Runs xdotool with the arguments, never for longer than ten seconds, then
// takes in the events it caused.
inline bool QvXdo(const std::string& args) {
  const bool ok = std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
  QvTakeInEvents();
  return ok;
}

// The same in the background, for gestures a window must take in while they
// happen (a drag: the press captures the pointer before the motions come).
inline void QvXdoWhileRunning(const std::string& args) {
  (void)std::system(("(timeout 10 xdotool " + args + " >/dev/null 2>&1 &)").c_str());
}
