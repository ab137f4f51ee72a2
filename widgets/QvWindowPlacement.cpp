#include "widgets/QvWindowPlacement.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <memory>

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#endif

namespace {

// Whether the toolkit knows the window manager's frame around the window:
// never without a window manager, and not before the manager has told it.
bool FrameKnown(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
  const auto& decor = window.m_decorSize;
  return decor.left || decor.top || decor.right || decor.bottom;
#else
  (void)window;
  return true;
#endif
}

#ifdef __WXGTK__
// The toolkit's flag for a held-back first showing is protected; a pointer
// to it, formed in a class of its own, reaches it on any top-level window.
struct QvDeferredShowFlag : wxTopLevelWindow {
  static bool wxTopLevelWindow::*Flag() { return &QvDeferredShowFlag::m_deferShow; }
};
#endif

// A window mapped before the window it floats on is managed (the palette,
// Tool Options and the log are shown while the main window is still being
// built) was read by the window manager as floating on nothing: it is not
// kept above the main window, and the first click on the main window puts
// it behind. Said again once the main window is managed, the manager reads
// the hint anew and keeps each of them above it.
void RestateFloatingOn(const wxTopLevelWindow& parent) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  for (wxWindow* top : wxTopLevelWindows) {
    if (top == &parent || top->GetParent() != &parent || !top->GetHandle()) continue;
    GtkWindow* window = GTK_WINDOW(top->GetHandle());
    GtkWindow* over = gtk_window_get_transient_for(window);
    if (!over) continue;
    g_object_ref(over);
    gtk_window_set_transient_for(window, nullptr);
    gtk_window_set_transient_for(window, over);
    g_object_unref(over);
  }
#else
  (void)parent;
#endif
}

// The window at `from` (its outer rectangle) fitted into its work area,
// clear of the menu bar of the frame it floats on where there is room.
void FitIntoWorkArea(wxTopLevelWindow& window, const wxRect& from, QvScreenFitSize size) {
  const QvScreenRect fitted = QvFitInArea({from.x, from.y, from.width, from.height},
                                          QvWorkAreaOf(window), size, QvParentMenuBarOf(window));
  const wxRect rect(fitted.x, fitted.y, fitted.width, fitted.height);
  if (rect != window.GetRect()) window.SetSize(rect);
}

// The windows floating on a frame shown before it (the palette, Tool
// Options and the log are placed while the main window is still hidden)
// were fitted with no menu bar to keep clear: once the frame stands with
// its own frame around it, a place from the layout over its menu bar is
// left for one below it.
void ClearMenuBarOfShownFloating(const wxTopLevelWindow& parent) {
  for (wxWindow* top : wxTopLevelWindows) {
    auto* window = dynamic_cast<wxTopLevelWindow*>(top);
    if (!window || window == &parent || window->GetParent() != &parent || !window->IsShown())
      continue;
    FitIntoWorkArea(*window, window->GetRect(), kQvKeepSize);
  }
}

}  // namespace

void QvMapWherePlaced(wxTopLevelWindow& window, QvScreenFitSize size, bool fromShownPlace) {
#ifdef __WXGTK__
  window.*QvDeferredShowFlag::Flag() = false;
#endif
  if (FrameKnown(window)) return;
  // Where the program showed the window. The manager moves a window that
  // its frame makes too tall for the room below that place up into the
  // screen, over the menu bar it was placed below: the window is fitted
  // from the program's place, not from the manager's.
  auto shownAt = std::make_shared<wxPoint>(wxDefaultPosition);
  if (fromShownPlace)
    window.Bind(wxEVT_SHOW, [&window, shownAt](wxShowEvent& event) {
      event.Skip();
      if (event.IsShown() && !FrameKnown(window)) *shownAt = window.GetPosition();
    });
  // The frame's sizes come with the window's next size change.
  auto done = std::make_shared<bool>(false);
  window.Bind(wxEVT_SIZE, [&window, size, shownAt, done](wxSizeEvent& event) {
    event.Skip();
    if (*done || !FrameKnown(window)) return;
    *done = true;
    // Not from within the size handlers: the size is theirs to lay out.
    window.CallAfter([&window, size, shownAt] {
      wxRect from = window.GetRect();
      if (*shownAt != wxDefaultPosition) from.SetPosition(*shownAt);
      FitIntoWorkArea(window, from, size);
      RestateFloatingOn(window);
      ClearMenuBarOfShownFloating(window);
    });
  });
}

QvScreenRect QvWorkAreaOf(const wxWindow& window) {
  const int display = wxDisplay::GetFromWindow(&window);
  const wxRect area =
      wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  return {area.x, area.y, area.width, area.height};
}

QvScreenRect QvParentMenuBarOf(const wxWindow& window) {
  const auto* frame = dynamic_cast<const wxFrame*>(window.GetParent());
  const wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  if (!bar || !frame->IsShown() || frame->IsIconized() || !bar->IsShown()) return {};
  const wxRect rect = bar->GetScreenRect();
  return {rect.x, rect.y, rect.width, rect.height};
}

void QvKeepWithinWorkArea(wxTopLevelWindow& window, QvScreenFitSize size) {
  FitIntoWorkArea(window, window.GetRect(), size);
}
