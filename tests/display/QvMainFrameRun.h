// A main frame built as the program builds it, for the display tests that
// drive one whole: a fresh home and data folder, the shipped configuration
// and data, the frame shown and its GL started; and its teardown.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"

// The frame, or null (with the failure recorded) when it could not start;
// scratch receives the run's folder.
inline Qv3DFrame* QvStartMainFrame(const std::string& prefix, std::string& scratch) {
  scratch = QvFreshFolder(prefix);
  if (scratch.empty()) {
    ADD_FAILURE() << "no scratch folder";
    return nullptr;
  }
  std::filesystem::create_directories(scratch + "/home");
  setenv("HOME", (scratch + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DIR "/Data");
  auto* frame = new Qv3DFrame(nullptr, 1, kQvMainFrameId, "Qorvane", wxDefaultPosition,
                              wxDefaultSize, wxDEFAULT_FRAME_STYLE);
  if (frame->StartupFailed()) {
    ADD_FAILURE() << "the frame did not start";
    return frame;
  }
  frame->Show();
  if (!frame->StartGL()) ADD_FAILURE() << "the GL start failed";
  return frame;
}

// The frame's first extension of class T; null when it has none.
template <class T>
T* QvFindExtension(Qv3DFrame* frame) {
  if (frame)
    for (QvExtension* extension : frame->GetExtensions())
      if (auto* found = dynamic_cast<T*>(extension)) return found;
  return nullptr;
}

// Destroys the frame, lets its windows go and removes the run's folder.
inline void QvEndMainFrame(Qv3DFrame*& frame, const std::string& scratch) {
  if (frame) frame->Destroy();
  QvWaitFor([] { return false; }, 300);
  frame = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}
