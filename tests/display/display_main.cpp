// Runs the display tests inside an initialised toolkit (no event loop: the
// tests drive the windows directly and let pending events through when they
// need to).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("GDK_BACKEND", "x11", 1);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr,
                 "These tests need an X display (scripts/test runs them under xvfb-run).\n");
    return 1;
  }
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "The toolkit could not start.\n");
    return 1;
  }
  wxInitAllImageHandlers();
  // Toolkit messages go to the test output: the default target would show
  // them in a modal box at the end and never return.
  delete wxLog::SetActiveTarget(new wxLogStderr());
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
