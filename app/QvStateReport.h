// A report of what the program holds, for whoever drives it from outside
// (the display tests): the check marks of the menu bar's items and each
// top-level window's shown state and place, written on request into the file
// the environment variable QV_STATE_REPORT names. A test reads the program's
// own state there instead of guessing it from pixels, which depend on the
// desktop's font and theme.
//
// The request is SIGUSR1: its handler only sets a flag; the GUI thread looks
// for it and writes the report (app/gui/QvStateReporter.h). Each report has a
// serial one higher than the last, so a reader can wait for one made after
// its request, and is replaced as a whole (written aside, then renamed).
#pragma once

#include <string>
#include <vector>

// The variable naming the report's file; unset or empty, no report is made.
constexpr const char* kQvStateReportVariable = "QV_STATE_REPORT";

// A check item of the menu bar: its menu's label and its own, without the
// mnemonic marks and the accelerator.
struct QvMenuTick {
  std::string menu;
  std::string item;
  bool checked = false;
};

// A top-level window: its title, whether it is shown, and its client area on
// the screen (x, y, width, height) as the toolkit holds it; for a frame with
// a status bar also the status bar's rectangle on the screen (its height
// follows the desktop's font).
struct QvWindowState {
  std::string title;
  bool shown = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool hasStatusBar = false;
  int statusX = 0, statusY = 0, statusWidth = 0, statusHeight = 0;
};

struct QvStateReport {
  long serial = 0;
  std::vector<QvMenuTick> ticks;
  std::vector<QvWindowState> windows;
};

// The report as lines of tab-separated fields, for a shell to read:
//   serial<TAB>N
//   tick<TAB>menu<TAB>item<TAB>0|1
//   window<TAB>title<TAB>0|1<TAB>x<TAB>y<TAB>width<TAB>height
//   status<TAB>title<TAB>x<TAB>y<TAB>width<TAB>height   (after its window)
//   end
// A tab or line break inside a name becomes a space.
std::string QvStateReportText(const QvStateReport& report);

// Async-signal-safe: marks a report as asked for.
void QvRequestStateReport();
// True once per request: the caller writes the report.
bool QvTakeStateReportRequest();
