// A 3D view in a frame of its own, for the display tests that draw into a
// real GL context: the view logs and keeps its recent files and counters in
// the test's folder, the frame is shown and the view's GL is started.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>

#include "display/QvDisplayInput.h"
#include "view/gui/Qv3DGLCanvas.h"

// Makes the frame and its view of the given client size; shown, GL started
// when `show` (checked with gtest assertions by the caller: GLReady()).
inline Qv3DGLCanvas* QvMakeTestView(wxFrame*& frame, const std::string& dir, int width, int height,
                                    const char* title) {
  frame = new wxFrame(nullptr, wxID_ANY, title);
  frame->SetClientSize(width, height);
  auto* view = new Qv3DGLCanvas(frame, kQvViewWindowId, wxDefaultPosition, wxSize(width, height));
  view->m_logPath = dir + "/log.txt";
  view->m_historyPath = dir + "/qv_history.cfg";
  view->m_countersPath = dir + "/qv_dynamic.cfg";
  view->StartLog();
  return view;
}

// Shows the frame and starts the view's GL, letting events through until
// the window is up.
inline void QvStartTestViewGL(wxFrame* frame, Qv3DGLCanvas* view) {
  frame->Show();
  for (int i = 0; i < 50 && !view->InitGL(); ++i) QvLetEventsThrough();
}
