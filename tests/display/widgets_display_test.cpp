// The log, progress and splash windows on a real display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "app/gui/LogFrame.h"
#include "display/QvDisplayInput.h"
#include "widgets/QvProgress.h"
#include "widgets/QvSplash.h"

// Last: Xlib defines macros (None, Bool, Status) that the headers above use
// as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr long kFloatingStyle = wxCAPTION | wxRESIZE_BORDER | wxFRAME_NO_TASKBAR |
                                wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

// A parent frame for the windows under test, destroyed with them.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override { m_parent = new wxFrame(nullptr, wxID_ANY, "parent"); }
  void TearDown() override {
    delete m_parent;
    QvLetEventsThrough();
  }
  wxFrame* m_parent = nullptr;
};

wxString TextOf(LogFrame* log) { return log->GetText()->GetValue(); }

// Asks the X server itself, not the toolkit, whether a window of that title
// is mapped: the toolkit's own flag is what can go wrong.
bool MappedOnServer(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = std::string(name) == title;
    XFree(name);
    if (match) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes) &&
          attributes.map_state == IsViewable) {
        return true;
      }
    }
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      found = MappedOnServer(display, children[i], title);
    }
    if (children) XFree(children);
  }
  return found;
}

// The first mapped window with that title, or 0.
Window FindMapped(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = std::string(name) == title;
    XFree(name);
    XWindowAttributes attributes;
    if (match && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable) {
      return window;
    }
  }
  Window root = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindMapped(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

// How many pixels of a row band of the window, as the X server holds them
// now, have a green channel above the level (text over a dark picture).
int BrightPixels(const char* title, int y0, int y1, int width, unsigned long level) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  int count = -1;
  if (Window window = FindMapped(display, DefaultRootWindow(display), title)) {
    if (XImage* image = XGetImage(display, window, 0, y0, width, y1 - y0, AllPlanes, ZPixmap)) {
      count = 0;
      for (int y = 0; y < y1 - y0; ++y) {
        for (int x = 0; x < width; ++x) {
          if (((XGetPixel(image, x, y) >> 8) & 0xff) > level) ++count;
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return count;
}

bool TitleMappedOnServer(const char* title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool mapped = MappedOnServer(display, DefaultRootWindow(display), title);
  XCloseDisplay(display);
  return mapped;
}

}  // namespace

using LogWindow = WindowTest;

TEST_F(LogWindow, OpensWithStartLinesOutsideTheCount) {
  auto* log =
      new LogFrame(m_parent, wxID_ANY, "ignored", wxPoint(0, 0), wxSize(100, 100), kFloatingStyle);
  EXPECT_EQ(log->GetTitle(), "Log Window");
  EXPECT_EQ(log->GetText()->GetName(), "WxMemo1");
  EXPECT_EQ(log->GetText()->GetId(), LogFrame::kTextId);
  EXPECT_TRUE(TextOf(log).EndsWith("\nQorvane started\n"));
  EXPECT_EQ(log->GetAppendedCount(), 0u);
  EXPECT_FALSE(log->GetText()->IsEditable());
}

TEST_F(LogWindow, ClearsBeforeTheFirstMessageAfterMoreThanSixtyThousandCharacters) {
  auto* log = new LogFrame(m_parent, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 100), kFloatingStyle);
  // Lines as a log holds them: 1000 characters in ten lines.
  std::string block;
  for (int i = 0; i < 10; ++i) block += std::string(99, 'x') + "\n";
  for (int i = 0; i < 60; ++i) log->AppendLog(block.c_str());
  // Exactly at the limit: the next message is still appended.
  EXPECT_EQ(log->GetAppendedCount(), 60000u);
  log->AppendLog("a\n");
  EXPECT_EQ(log->GetAppendedCount(), 60002u);
  EXPECT_TRUE(TextOf(log).EndsWith("x\na\n"));
  // Above it: the window empties first and the message stands alone.
  log->AppendLog("fresh 100% %d %s\n");
  EXPECT_EQ(TextOf(log), "fresh 100% %d %s\n");
  EXPECT_EQ(log->GetAppendedCount(), 17u);
}

TEST_F(LogWindow, ClearEmptiesEverythingAndCloseOnlyHides) {
  auto* log = new LogFrame(m_parent, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 100), kFloatingStyle);
  log->Show();
  QvLetEventsThrough();
  log->AppendLog("one\n");
  log->Clear();
  EXPECT_EQ(TextOf(log), "");
  EXPECT_EQ(log->GetAppendedCount(), 0u);
  EXPECT_FALSE(log->GetText()->IsEditable());
  // The frame and the view keep writing here: a close request must not
  // destroy the window.
  log->Close();
  // The hide reaches the window through the event loop; a loaded machine may
  // need more than one round.
  for (int i = 0; i < 50 && log->IsShown(); ++i) QvLetEventsThrough();
  EXPECT_FALSE(log->IsShown());
  log->AppendLog("still here\n");
  EXPECT_EQ(TextOf(log), "still here\n");
}

TEST_F(LogWindow, TextFillsTheResizedWindow) {
  auto* log = new LogFrame(m_parent, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 100), kFloatingStyle);
  log->Show();
  log->SetSize(8, 8, 362, 200);
  QvLetEventsThrough();
  wxSizeEvent size(log->GetSize(), log->GetId());
  log->GetEventHandler()->ProcessEvent(size);
  EXPECT_EQ(log->GetText()->GetSize(), log->GetClientSize());
}

TEST(LogWindowText, SameTextIsExactAndCaseSensitive) {
  EXPECT_EQ(IsSameText("normal_map", "normal_map"), 1);
  EXPECT_EQ(IsSameText("normal_map", "Normal_map"), 0);
  EXPECT_EQ(IsSameText("normal_map", "normal"), 0);
  EXPECT_EQ(IsSameText("", nullptr), 0);
}

using ProgressWindow = WindowTest;

TEST_F(ProgressWindow, ClampsShowsAndHidesAsTheCallsSay) {
  auto* progress = new QvProgress(m_parent, wxColour(50, 50, 50), wxColour(200, 200, 200),
                                  wxColour(0, 0, 0), wxPoint(100, 100), wxSize(400, 30));
  EXPECT_FALSE(progress->IsShown());
  EXPECT_EQ(progress->GetId(), kQvProgressWindowId);
  EXPECT_EQ(progress->GetName(), "frame");
  struct Case {
    int percent;
    const char* text;
    int shownPercent;
    const char* shownText;
    bool shown;
  } cases[] = {
      {-5, "Reading...", 0, "Reading...", true},        {40, "Reading...", 40, "Reading...", true},
      {50, nullptr, 50, "Reading...", false},  // keeps the text, hides
      {20, "Conforming...", 20, "Conforming...", true}, {150, "Done", 100, "Done", false},
  };
  for (const Case& c : cases) {
    progress->SetProgress(c.percent, c.text);
    EXPECT_EQ(progress->GetPercent(), c.shownPercent) << c.percent;
    EXPECT_EQ(progress->GetText(), c.shownText) << c.percent;
    EXPECT_EQ(progress->Showing(), c.shown) << c.percent;
  }
}

TEST_F(ProgressWindow, WorkerValuesArriveThroughThePoll) {
  auto* progress = new QvProgress(m_parent, wxColour(50, 50, 50), wxColour(200, 200, 200),
                                  wxColour(0, 0, 0), wxPoint(100, 100), wxSize(400, 30));
  EXPECT_FALSE(progress->PumpChannel());
  std::thread worker([progress] {
    for (int i = 0; i <= 60; ++i) progress->Channel().Publish(i, "Baking...");
  });
  worker.join();
  EXPECT_TRUE(progress->PumpChannel());
  EXPECT_EQ(progress->GetPercent(), 60);
  EXPECT_EQ(progress->GetText(), "Baking...");
  EXPECT_TRUE(progress->Showing());
  progress->Channel().Publish(100);
  EXPECT_TRUE(progress->PumpChannel());
  EXPECT_FALSE(progress->Showing());
}

TEST_F(ProgressWindow, CloseRequestHides) {
  auto* progress = new QvProgress(m_parent, wxColour(50, 50, 50), wxColour(200, 200, 200),
                                  wxColour(0, 0, 0), wxPoint(100, 100), wxSize(400, 30));
  progress->SetProgress(10, "Working...");
  QvLetEventsThrough();
  progress->Close();
  QvLetEventsThrough();
  EXPECT_FALSE(progress->IsShown());
  progress->SetProgress(30, "Working...");
  EXPECT_TRUE(progress->IsShown());
}

TEST_F(ProgressWindow, ShowsAgainAfterAQuickShowAndHide) {
  auto* progress = new QvProgress(m_parent, wxColour(50, 50, 50), wxColour(200, 200, 200),
                                  wxColour(0, 0, 0), wxPoint(100, 100), wxSize(400, 30));
  // A short operation: shown and hidden again before the window system has
  // answered the first request; the next operation must still show it.
  progress->SetProgress(10, "Reading...");
  progress->SetProgress(100, "Done");
  QvLetEventsThrough();
  wxMilliSleep(200);
  QvLetEventsThrough();
  EXPECT_FALSE(TitleMappedOnServer("Progress"));
  progress->SetProgress(20, "Reading...");
  for (int i = 0; i < 20 && !TitleMappedOnServer("Progress"); ++i) {
    wxMilliSleep(20);
    QvLetEventsThrough();
  }
  EXPECT_TRUE(TitleMappedOnServer("Progress"));
}

using SplashWindow = WindowTest;

TEST_F(SplashWindow, StatusLineChangesWhenTheLineEndArrives) {
  wxBitmap image(320, 200);
  auto* splash = new QvSplash(image, m_parent, "2.00", 309, 118, "L64, BUILD 13647", 590, 10, 10,
                              300, 180, 180, 180, false, "about");
  EXPECT_TRUE(splash->IsShown());
  EXPECT_EQ(splash->GetClientSize(), wxSize(320, 200));
  EXPECT_EQ(splash->GetStatusLine(), " ");
  splash->AppendStatus("Loading shader ");
  EXPECT_EQ(splash->GetStatusLine(), " ");
  splash->AppendStatus("QVFastShade.vert");
  EXPECT_EQ(splash->GetStatusLine(), " ");
  splash->AppendStatus(" (vertex)\n");
  EXPECT_EQ(splash->GetStatusLine(), "Loading shader QVFastShade.vert (vertex)\n");
  EXPECT_EQ(splash->GetPendingText(), "");
  // A click does not hide the splash window.
  wxMouseEvent up(wxEVT_LEFT_UP);
  splash->GetEventHandler()->ProcessEvent(up);
  EXPECT_TRUE(splash->IsShown());
}

TEST_F(SplashWindow, StatusLineIsOnTheScreenWhileTheGuiThreadIsBusy) {
  // Start-up logs to the splash without ever returning to the event loop:
  // the new line must be on the screen without a paint event.
  wxBitmap image(320, 200);
  {
    wxMemoryDC dc(image);
    dc.SetBackground(wxBrush(wxColour(20, 20, 20)));
    dc.Clear();
  }
  auto* splash = new QvSplash(image, m_parent, "", 309, 118, "", 590, 10, 10, 150, 180, 180, 180,
                              false, "about");
  // No event reaches the toolkit from here on, as during start-up: the
  // splash and each log line must reach the screen all the same.
  EXPECT_EQ(BrightPixels("Qorvane", 148, 164, 300, 100), 0);
  splash->AppendStatus("Loading shader QVFastShade.vert (vertex)\n");
  EXPECT_GT(BrightPixels("Qorvane", 148, 164, 300, 100), 20);
}

TEST_F(SplashWindow, AboutWindowStartsHiddenAndHidesOnClick) {
  wxBitmap image(320, 200);
  auto* about = new QvSplash(image, m_parent, "2.00", 309, 118, "L64, BUILD 13647", 590, 10, 10,
                             300, 180, 180, 180, true, "about");
  EXPECT_FALSE(about->IsShown());
  about->Show();
  QvLetEventsThrough();
  wxMouseEvent up(wxEVT_LEFT_UP);
  about->GetEventHandler()->ProcessEvent(up);
  EXPECT_FALSE(about->IsShown());
}
