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

// Lets the pending events through.
inline void QvLetEventsThrough() {
  for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
}

// Lets events through until done() holds or the time is up. Thirty seconds
// unless told: with display tests side by side on a loaded machine a window
// or an input event may take many seconds, and the wait returns as soon as
// done() holds.
inline bool QvWaitFor(const std::function<bool()>& done, int milliseconds = 30000) {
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

// Runs xdotool with the arguments, never for longer than ten seconds.
inline bool QvXdo(const std::string& args) {
  return std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// The same in the background, for gestures a window must take in while they
// happen (a drag: the press captures the pointer before the motions come).
inline void QvXdoWhileRunning(const std::string& args) {
  (void)std::system(("(timeout 10 xdotool " + args + " >/dev/null 2>&1 &)").c_str());
}
