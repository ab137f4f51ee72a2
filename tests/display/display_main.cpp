// Runs the display tests inside an initialised toolkit (no event loop: the
// tests drive the windows directly and let pending events through when they
// need to).
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/QvFreshFolder.h"

// Last: its macros (None, Bool, ...) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// Once its last client has gone, the X server resets itself and turns away
// whoever connects meanwhile, such as this program started just after the
// previous test's. Waits at most half a minute for a connection and keeps it
// to the end, so that the server stays up while the toolkit connects.
Display* HoldDisplay() {
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    usleep(100000);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("GDK_BACKEND", "x11", 1);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr,
                 "These tests need an X display (scripts/test runs them under xvfb-run).\n");
    return 1;
  }
  Display* held = HoldDisplay();
  if (!held) {
    std::fprintf(stderr, "The X server %s takes no connection.\n", std::getenv("DISPLAY"));
    return 1;
  }
  // A home, data, settings and cache folder of this run's own before the
  // toolkit reads them, whatever the environment names: display tests run
  // side by side and share nothing. Tests that start a main frame give it a
  // fresh home of their own besides.
  const std::string home = QvFreshFolder("qv_display_home_");
  if (home.empty()) {
    std::fprintf(stderr, "No scratch folder for the tests' home.\n");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  // The working folder too: a view without a data folder of its own writes
  // its log there, which tests side by side must not share.
  if (chdir(home.c_str()) != 0) {
    std::fprintf(stderr, "Cannot work in %s.\n", home.c_str());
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
  // A failed toolkit assertion fails the test that made it: the default
  // handler would wait in a modal box until the test's time ran out.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                        const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion \"" << cond.utf8_str().data() << "\" failed in "
        << func.utf8_str().data() << "(): " << msg.utf8_str().data();
  });
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  XCloseDisplay(held);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
