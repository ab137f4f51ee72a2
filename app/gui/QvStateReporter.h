// The state report's window side (app/QvStateReport.h): when QV_STATE_REPORT
// names a file, a timer on the GUI thread looks for a request every few
// milliseconds and writes what the main frame's menu bar and the program's
// top-level windows hold at that moment.
#pragma once

class wxFrame;

// Starts answering requests for the frame, until it is destroyed; nothing
// when the variable is unset or empty.
void QvStartStateReports(wxFrame& frame);
