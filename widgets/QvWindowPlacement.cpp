#include "widgets/QvWindowPlacement.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "view/QvMainWindowStart.h"
#include "widgets/QvBitmapButton.h"

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif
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

// Whether a window manager runs, which frames the windows it maps.
bool ManagerRuns() {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
  GdkScreen* screen = gdk_screen_get_default();
  return screen && GDK_IS_X11_SCREEN(screen) &&
         gdk_x11_screen_supports_net_wm_hint(screen,
                                             gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"));
#else
  return true;
#endif
}

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
// The frame the window manager has put around the window, read from the
// display; false while it is not around it yet: kwin makes a window's frame
// 1 x 1 and sizes it only after it has taken the window in, and a window
// mapped but not yet taken in is its own "frame" (counted as one, the frame
// the toolkit took from the manager's word came off the window's height,
// and History, first shown, was placed over the status bar by that much).
bool FrameAround(GdkWindow* gdk, GdkRectangle& frame) {
  gdk_window_get_frame_extents(gdk, &frame);
  const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  return frame.width >= width && frame.height >= height &&
         (frame.width > width || frame.height > height);
}
#endif

// How much larger the frame the window manager gives the window (as the
// manager reports it) is than the toolkit counts it: the toolkit takes the
// sizes of a frame it has seen on another window until the manager reports
// this one's, and managers give tool windows smaller frames (icewm: borders
// of 2 and a title bar of 21, against 5 and 24). Nothing where the window
// is not framed yet.
wxSize FrameSurplus(const wxTopLevelWindow& window) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  GtkWidget* widget = window.GetHandle();
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  GdkRectangle frame;
  if (!gdk || !gdk_window_is_visible(gdk) || !FrameKnown(window) || !FrameAround(gdk, frame))
    return {0, 0};
  const auto& decor = window.m_decorSize;
  return {frame.width - gdk_window_get_width(gdk) - decor.left - decor.right,
          frame.height - gdk_window_get_height(gdk) - decor.top - decor.bottom};
#else
  (void)window;
  return {0, 0};
#endif
}

// The window's outer rectangle at `rect` (as the toolkit counts it) with
// the frame the manager gives it.
wxRect WithFrame(const wxTopLevelWindow& window, wxRect rect) {
  rect.SetSize(rect.GetSize() + FrameSurplus(window));
  return rect;
}

// The outer rectangle of a framed window as the window manager has it now,
// read from the display. The toolkit's own idea of where the window is
// counts the frame of another window (see FrameSurplus) and may be off by
// the difference; the display's follows a move the toolkit asks for only
// once the manager has made it. False where the window is not framed yet.
bool ServerFrame(const wxTopLevelWindow& window, wxRect& rect) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  GtkWidget* widget = window.GetHandle();
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  GdkRectangle frame;
  if (!gdk || !gdk_window_is_visible(gdk) || !FrameKnown(window) || !FrameAround(gdk, frame))
    return false;
  rect = wxRect(frame.x, frame.y, frame.width, frame.height);
  return true;
#else
  (void)window;
  (void)rect;
  return false;
#endif
}

// The frame a window manager gave the shown window without telling it,
// read from the display: the window it put the client area into, around
// it. False where the window is not shown or stands in no frame (no
// manager, or not taken in yet).
bool FrameOnDisplay(const wxTopLevelWindow& window, QvFrameExtents& extents) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  GtkWidget* widget = window.GetHandle();
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!gdk || !gdk_window_is_visible(gdk)) return false;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  extents = {x - frame.x, frame.x + frame.width - x - width, y - frame.y,
             frame.y + frame.height - y - height};
  const bool around =
      extents.left >= 0 && extents.right >= 0 && extents.top >= 0 && extents.bottom >= 0;
  return around && !(extents == QvFrameExtents{});
#else
  (void)window;
  (void)extents;
  return false;
#endif
}

// Whether a window manager runs that frames windows without telling the
// frames (no _NET_FRAME_EXTENTS among what it supports: i3).
bool UntoldFramerRuns() {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
  GdkScreen* screen = gdk_screen_get_default();
  return !ManagerRuns() && screen && GDK_IS_X11_SCREEN(screen) &&
         std::strcmp(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
#else
  return false;
#endif
}

// Moves the window's frame to `at` where the manager has it elsewhere,
// though the toolkit, counting another frame, takes it to be there already.
void MoveFrameTo(wxTopLevelWindow& window, const wxPoint& at) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  wxRect now;
  if (window.GetPosition() != at || !ServerFrame(window, now) || now.GetPosition() == at) return;
  // The other way round: the frame stands where its client area and the
  // frame the manager gives it say, and the toolkit's own place, counted
  // with the frame the manager said before the map (a normal window's,
  // where icewm then gives a tool window a thinner one), is a border off
  // until its next move. The window stays.
  int clientX = 0, clientY = 0;
  gdk_window_get_origin(gtk_widget_get_window(window.GetHandle()), &clientX, &clientY);
  const auto& decor = window.m_decorSize;
  if (clientX - decor.left == now.x && clientY - decor.top == now.y) return;
  // A manager that tells no frames takes the move of a framed window by its
  // client area's corner (MoveUntoldFramed); read before it has taken a move
  // just asked of it, its frame still stood at the old place, and the frame
  // moved again by its title bar's height.
  if (!ManagerRuns()) {
    gdk_window_move(gtk_widget_get_window(window.GetHandle()), at.x + decor.left, at.y + decor.top);
    return;
  }
  gtk_window_move(GTK_WINDOW(window.GetHandle()), at.x, at.y);
#else
  (void)window;
  (void)at;
#endif
}

// A shown window moved and resized by the toolkit is moved at once and
// resized later, once the toolkit lays it out: the manager takes the move
// at the old size and pushes a window that is to shrink, too tall there,
// back up over what it was placed below (mutter and metacity put Generate
// Maps over the menu bar so). Asked for both in one request, the manager
// weighs the new place at the new size. `rect` is the client area's size
// at the frame's place, as the toolkit counts them (its frame included).
void MoveAndSizeAtOnce(wxTopLevelWindow& window, const wxRect& rect) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  GtkWidget* widget = window.GetHandle();
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!gdk || !gdk_window_is_visible(gdk) || !FrameKnown(window)) return;
  const auto& decor = window.m_decorSize;
  // A manager that tells no frames takes the move by the client area's
  // corner (MoveUntoldFramed).
  const wxPoint at =
      ManagerRuns() ? rect.GetPosition() : rect.GetPosition() + wxPoint(decor.left, decor.top);
  gdk_window_move_resize(gdk, at.x, at.y, rect.width - decor.left - decor.right,
                         rect.height - decor.top - decor.bottom);
#else
  (void)window;
  (void)rect;
#endif
}

// A manager that frames windows without telling the frames (i3) puts a
// new window's frame where the window asked to be, as the toolkit asks, but
// takes the move of a window it has framed for that of its client area:
// asked for the frame's place, it put the client area there, the title bar
// above it over what the window was to keep clear of (Groups over the
// window above it). Such a window is moved by its client area's corner,
// the toolkit told that the frame now stands at `at`, so that its own move
// does not follow.
void MoveUntoldFramed(wxTopLevelWindow& window, const wxPoint& at) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  GtkWidget* widget = window.GetHandle();
  if (ManagerRuns() || !FrameKnown(window) || !widget || !gtk_widget_get_mapped(widget) ||
      window.GetPosition() == at)
    return;
  const auto& decor = window.m_decorSize;
  gdk_window_move(gtk_widget_get_window(widget), at.x + decor.left, at.y + decor.top);
  window.m_x = at.x;
  window.m_y = at.y;
#else
  (void)window;
  (void)at;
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

QvScreenRect ScreenRect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

// The windows the program has placed, in the order it last showed them: a
// window keeps clear of those shown before it, and a later one gives way to
// them. `given`: the place the program last gave it; a window found
// elsewhere when it is shown again was dragged there by the user.
struct QvPlacedWindow {
  const wxWindow* window;
  QvScreenFitSize size;
  wxPoint given;
};
std::vector<QvPlacedWindow>& PlacedWindows() {
  static std::vector<QvPlacedWindow> placed;
  return placed;
}

QvPlacedWindow* FindPlaced(const wxWindow& window) {
  for (QvPlacedWindow& p : PlacedWindows())
    if (p.window == &window) return &p;
  return nullptr;
}

// The place a window is given where its place is the user's own (a layout
// the user saved): no window stands there, so the window reads as dragged
// by the user wherever it is.
const wxPoint kUsersPlace(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());

bool UserPlaced(const wxWindow& window) {
  const QvPlacedWindow* known = FindPlaced(window);
  return known && window.GetPosition() != known->given;
}

// Whether the window's place is one a layout the user saved gave it.
bool PlaceFromLayout(const wxWindow& window) {
  const QvPlacedWindow* known = FindPlaced(window);
  return known && known->given == kUsersPlace;
}

// Puts the window last in the order; its end takes it out.
void EnterPlaced(wxTopLevelWindow& window, QvScreenFitSize size) {
  std::vector<QvPlacedWindow>& placed = PlacedWindows();
  QvPlacedWindow entry{&window, size, window.GetPosition()};
  if (QvPlacedWindow* known = FindPlaced(window)) {
    entry.given = known->given;
    placed.erase(placed.begin() + (known - placed.data()));
  } else {
    window.Bind(wxEVT_DESTROY, [&window](wxWindowDestroyEvent& event) {
      event.Skip();
      if (event.GetEventObject() != &window) return;
      std::vector<QvPlacedWindow>& all = PlacedWindows();
      all.erase(std::remove_if(all.begin(), all.end(),
                               [&window](const QvPlacedWindow& p) { return p.window == &window; }),
                all.end());
    });
  }
  placed.push_back(entry);
}

// The skin buttons shown on the frame's client area, each as much of it as
// its panel shows.
void AddSkinButtons(const wxWindow& under, std::vector<QvScreenRect>& rects) {
  for (const wxWindow* child : under.GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (dynamic_cast<const QvSkinButtonWindow*>(child)) {
      const wxRect shown = child->GetScreenRect().Intersect(under.GetScreenRect());
      if (!shown.IsEmpty()) rects.push_back(ScreenRect(shown));
      continue;
    }
    AddSkinButtons(*child, rects);
  }
}

// What a window the program places keeps clear of: the status bar and the
// skin buttons of the frame it floats on, and the windows placed on it
// before it (all the others shown, for one shown anew), which it may
// overlap where it cannot stand clear of both.
struct QvKeepClear {
  std::vector<QvScreenRect> bars;     // the status bar and the skin buttons
  std::vector<QvScreenRect> windows;  // the windows placed before it
};
QvKeepClear KeepClearFor(const wxTopLevelWindow& window, bool asNew) {
  QvKeepClear clear;
  std::vector<QvScreenRect>& rects = clear.bars;
  const auto* frame = dynamic_cast<const wxFrame*>(window.GetParent());
  if (!frame || !frame->IsShown() || frame->IsIconized()) return clear;
  // Nor of a frame the manager has yet to frame: its windows are placed
  // again once it has. Where it stands is read from the display, as are
  // its bars and buttons below: the toolkit's own idea of the main
  // window's place is off under managers that take a window the size of
  // the work area for a maximised one (mutter, kwin, xfwm4 count it from
  // the client area, below the title bar), and a tiling manager puts it
  // where it likes.
  wxRect now;
  if (ManagerRuns() && !ServerFrame(*frame, now)) return clear;
  // The toolkit counts the status bar's place without the menu bar above
  // the client area: it stands right below the client area.
  if (const wxStatusBar* bar = frame->GetStatusBar(); bar && bar->IsShown()) {
    const wxPoint client = frame->ClientToScreen(wxPoint(0, 0));
    rects.push_back(
        {client.x, client.y + frame->GetClientSize().y, bar->GetSize().x, bar->GetSize().y});
  }
  AddSkinButtons(*frame, rects);
  for (const QvPlacedWindow& p : PlacedWindows()) {
    if (p.window == &window) {
      if (!asNew) break;
      continue;
    }
    const auto* other = dynamic_cast<const wxTopLevelWindow*>(p.window);
    if (other && other->GetParent() == frame && other->IsShown())
      clear.windows.push_back(ScreenRect(WithFrame(*other, other->GetRect())));
  }
  return clear;
}

// The window at `from` (its rectangle as the toolkit counts it; fitted with
// the frame the manager gives it, read once: the manager's frame and the
// client area come to a new size one after the other, and two readings
// apart would grow or shrink the window by their difference) fitted into its
// work area, clear of the menu bar of the frame it
// floats on where there is room, and of what the frame shows
// (QvPlaceClearOf); `asNew` for a window being shown, which comes after the
// others. A place the user has dragged the window to, and a window the
// program never showed so (the main window, the progress window), are only
// kept within the area.
void FitIntoWorkArea(wxTopLevelWindow& window, const wxRect& from, QvScreenFitSize size,
                     bool asNew) {
  const bool known = FindPlaced(window) != nullptr;
  // Fitted again once the manager has mapped it, a window the manager has
  // moved since (by its frame, say) is still ours to keep clear; only a
  // place from the user's layout is left where it is.
  const bool clear = asNew ? !UserPlaced(window) : known && !PlaceFromLayout(window);
  if (asNew) EnterPlaced(window, size);
  const QvScreenRect area = QvWorkAreaOf(window), menuBar = QvParentMenuBarOf(window);
  const wxSize surplus = FrameSurplus(window);
  const QvScreenRect outer = ScreenRect(wxRect(from.GetPosition(), from.GetSize() + surplus));
  QvScreenRect fitted;
  if (clear) {
    const QvKeepClear keep = KeepClearFor(window, asNew);
    fitted = QvPlaceClearOf(outer, area, size, menuBar, keep.bars, keep.windows);
  } else {
    fitted = QvFitInArea(outer, area, size, menuBar);
  }
  const wxRect rect(fitted.x, fitted.y, fitted.width - surplus.x, fitted.height - surplus.y);
  if (rect != window.GetRect()) {
    // Not the main window: it is given the work area by the toolkit's own
    // move and resize, as before, which the managers' start-up handling of
    // it is built on.
    // Only a window the fit shrinks: the request names the client area's
    // corner, which a manager with borders (icewm) takes for the client's
    // own, so a window shown again at its place would come back a border
    // lower and further right.
    const wxSize now = window.GetSize();
    const bool sized = size != kQvFillArea && (rect.width < now.x || rect.height < now.y);
    MoveUntoldFramed(window, rect.GetPosition());
    window.SetSize(rect);
    if (sized) MoveAndSizeAtOnce(window, rect);
  }
  MoveFrameTo(window, rect.GetPosition());
  // A place of the user's stays theirs.
  if (QvPlacedWindow* placed = FindPlaced(window); placed && clear)
    placed->given = window.GetPosition();
}

// The windows floating on a frame shown before it (the palette, Tool
// Options and the log are placed while the main window is still hidden)
// were fitted with no menu bar, status bar or skin buttons to keep clear:
// once the frame stands with its own frame around it, they are placed
// again, in the order they were shown.
void PlaceShownFloatingAgain(const wxTopLevelWindow& parent) {
  const std::vector<QvPlacedWindow> placed = PlacedWindows();
  for (const QvPlacedWindow& p : placed) {
    if (!FindPlaced(*p.window)) continue;
    auto* window = dynamic_cast<wxTopLevelWindow*>(const_cast<wxWindow*>(p.window));
    if (!window || window->GetParent() != &parent || !window->IsShown()) continue;
    FitIntoWorkArea(*window, window->GetRect(), p.size, false);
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
  // The frame's sizes come with the window's next size change; the main
  // window's, whose frame may fit around it where it is, with none: for it
  // the first size or idle event once they are known.
  auto done = std::make_shared<bool>(false);
  const auto framed = [&window, size, shownAt, done](wxEvent& event) {
    event.Skip();
    if (*done || !FrameKnown(window)) return;
    *done = true;
    // Not from within the size handlers: the size is theirs to lay out.
    window.CallAfter([&window, size, shownAt] {
      wxRect from = window.GetRect();
      if (*shownAt != wxDefaultPosition) from.SetPosition(*shownAt);
      FitIntoWorkArea(window, from, size, false);
      RestateFloatingOn(window);
      // The windows floating on it keep clear of its menu bar, status bar
      // and buttons where they stand once the manager has moved it: now,
      // or with its next move or size change.
      wxRect now;
      if (!ServerFrame(window, now) || now.GetPosition() == window.GetPosition()) {
        PlaceShownFloatingAgain(window);
        return;
      }
      auto placed = std::make_shared<bool>(false);
      const auto moved = [&window, placed](wxEvent& event) {
        event.Skip();
        if (*placed) return;
        *placed = true;
        window.CallAfter([&window] { PlaceShownFloatingAgain(window); });
      };
      window.Bind(wxEVT_SIZE, moved);
      window.Bind(wxEVT_MOVE, moved);
    });
  };
  window.Bind(wxEVT_SIZE, framed);
  if (size == kQvFillArea) window.Bind(wxEVT_IDLE, framed);
}

void QvFillWorkArea(wxTopLevelWindow& frame) {
#ifdef __WXGTK__
  frame.*QvDeferredShowFlag::Flag() = false;
#endif
  const wxRect area = wxDisplay(0u).GetClientArea();
  const bool manager = ManagerRuns();
  const QvScreenRect wanted = ScreenRect(frame.GetRect());
  // GTK maps a window maximised only where it was asked to be before it
  // was realized, which the question of its frame does.
  if (QvMainWindowStartPlace(ScreenRect(area), manager, false, {}, wanted).maximise)
    frame.Maximize();
  QvFrameExtents extents;
  const bool known = manager && QvAskFrameExtents(frame, extents);
  if (!known) extents = {};
  const QvMainWindowStart start =
      QvMainWindowStartPlace(ScreenRect(area), manager, known, extents, wanted);
  const wxRect outer(start.client.x - extents.left, start.client.y - extents.top,
                     start.client.width + extents.left + extents.right,
                     start.client.height + extents.top + extents.bottom);
  frame.SetSize(outer);
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  // The toolkit moves a window only where it takes it to stand elsewhere;
  // the first map is to be at this place whatever it took before.
  if (GtkWidget* widget = frame.GetHandle()) gtk_window_move(GTK_WINDOW(widget), outer.x, outer.y);
#endif
}

bool QvWaitUntilStanding(wxTopLevelWindow& frame, int milliseconds) {
  // A frame whose place the toolkit counts with another frame than the
  // manager gives it (kwin's maximised window: the toolkit keeps the
  // frame it knew) never reads as standing where the toolkit has it; it
  // stands once the manager has left its frame alone for a while, at the
  // size the toolkit has taken in.
  constexpr int kStillMilliseconds = 300;
  wxStopWatch waited, still;
  wxRect last;
  for (;;) {
    if (wxTheApp) wxTheApp->Yield(true);
    wxRect now;
    bool standing = false;
    // Where the windows placed on it look for its bars and buttons.
    QvFrameExtents untold;
    if (UntoldFramerRuns()) {
      // Mapped, it stands once the manager has put its frame around it
      // and left it there, at the size it tiles it to: the windows shown
      // on it are placed with that frame (TakeUntoldFrame).
      if (frame.IsShownOnScreen() && FrameOnDisplay(frame, untold)) {
        now = wxRect(frame.ClientToScreen(wxPoint(0, 0)), frame.GetClientSize());
        if (now != last) {
          last = now;
          still.Start();
        }
        standing = still.Time() >= kStillMilliseconds;
      }
    } else if (!ManagerRuns()) {
      standing = frame.IsShownOnScreen();
    } else if (ServerFrame(frame, now)) {
      if (now != last) {
        last = now;
        still.Start();
      }
      standing = now.GetPosition() == frame.GetPosition() ||
                 (now.GetSize() == frame.GetSize() && still.Time() >= kStillMilliseconds);
    }
    if (standing) {
      // The windows mapped on it before the manager took it are told to the
      // manager again, so that it keeps them above it.
      if (ManagerRuns()) RestateFloatingOn(frame);
      return true;
    }
    if (waited.Time() > milliseconds) return false;
    wxMilliSleep(10);
  }
}

bool QvWindowManagerRuns() { return ManagerRuns(); }

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
namespace {

// The frame the manager gives the window, or will give it, as it says on
// the window (_NET_FRAME_EXTENTS); false before it has said.
bool ReadFrameExtents(GdkWindow* gdk, QvFrameExtents& extents) {
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(
      display, GDK_WINDOW_XID(gdk), XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
      XA_CARDINAL, &type, &format, &count, &after, &data);
  const bool got = status == Success && data && type == XA_CARDINAL && format == 32 && count == 4;
  if (got) {
    const long* value = reinterpret_cast<const long*>(data);
    extents = {static_cast<int>(value[0]), static_cast<int>(value[1]), static_cast<int>(value[2]),
               static_cast<int>(value[3])};
  }
  if (data) XFree(data);
  return got;
}

// The side border the manager gives the program's floating windows, read
// from one with a title bar shown beside `window`: at once where the
// manager has told the frame of one (kwin tells every window a frame
// without side borders), else after waiting a short while for one just
// shown to be framed; 0 where there is none.
int FloatingBorderTold(const wxTopLevelWindow& window) {
  constexpr long kFramingWaitMilliseconds = 300;
  const auto* parent = window.GetParent();
  if (!parent) return 0;
  std::vector<GdkWindow*> shown;
  for (const wxWindow* child : parent->GetChildren()) {
    const auto* sibling = dynamic_cast<const wxTopLevelWindow*>(child);
    if (!sibling || sibling == &window || !sibling->IsShown() || sibling->IsMaximized() ||
        !sibling->HasFlag(wxCAPTION))
      continue;
    GtkWidget* widget = sibling->GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gdk && GDK_IS_X11_WINDOW(gdk)) shown.push_back(gdk);
  }
  if (shown.empty()) return 0;
  gdk_display_flush(gdk_window_get_display(shown.front()));
  wxStopWatch waited;
  for (;;) {
    for (GdkWindow* gdk : shown) {
      QvFrameExtents told;
      if (ReadFrameExtents(gdk, told)) return std::max(0, std::min(told.left, told.right));
    }
    if (waited.Time() > kFramingWaitMilliseconds) return 0;
    wxMilliSleep(5);
  }
}

// The toolkit counts the frame into the window's outer size from now on, as
// it would once the manager had framed the window; its client area keeps
// its size, the frame added around it.
// `client`: the client area's size to keep, where the toolkit's reading of
// it cannot be trusted.
void TakeFrameExtents(wxTopLevelWindow& window, const QvFrameExtents& extents,
                      wxSize client = wxDefaultSize) {
  wxTopLevelWindow::DecorSize decor;
  decor.left = extents.left;
  decor.right = extents.right;
  decor.top = extents.top;
  decor.bottom = extents.bottom;
  if (client == wxDefaultSize) client = window.GetClientSize();
  window.GTKUpdateDecorSize(decor);
  if (window.GetClientSize() != client) window.SetClientSize(client);
}

// Where the manager gives no answer, the frame of the window this one
// floats on, once the manager has framed that one: a manager draws its
// windows' title bars alike (kwin, which takes no such question, gives the
// main window and the palette, Tool Options and the log the same frame).
// Placed with none, a window low on the screen was mapped with its title
// bar below the foot of the screen, pushed up by the manager and moved
// again once its frame was known.
// A manager that drops a maximised window's borders (fluxbox: 0, 0, 19, 3
// for the maximised main window, 1, 1, 20, 4 for the log) drops the same
// border all round: the frame it gives a floating window is the maximised
// one with the border of another floating window it has framed added on
// every side. (Placed with the maximised frame, the log was first mapped
// 2 pixels off and moved by the program once framed.)
bool ParentFrameExtents(const wxTopLevelWindow& window, QvFrameExtents& extents) {
  const auto* parent = dynamic_cast<const wxTopLevelWindow*>(window.GetParent());
  if (!parent || !parent->IsShown() || !FrameKnown(*parent)) return false;
  const auto& decor = parent->m_decorSize;
  extents = {decor.left, decor.right, decor.top, decor.bottom};
  if (parent->IsMaximized() && !decor.left && !decor.right) {
    const int border = FloatingBorderTold(window);
    extents = {decor.left + border, decor.right + border, decor.top + border,
               decor.bottom + border};
  }
  return true;
}

// Where the manager frames windows without telling the frames (i3 draws a
// title bar and borders around each window and reports neither), the
// toolkit never learns them and takes a window's client area for all of
// it: a window placed above the main window's status bar stood there by
// its client area and was then pushed down over the bar by its title bar,
// which the manager puts where the program asked the window to be. The
// frame read from the display (the window's own once framed, else that of
// the window it floats on, which such a manager draws alike) is given to
// the toolkit as a told one would be, so that the window is placed with it.
bool TakeUntoldFrame(wxTopLevelWindow& window, QvFrameExtents& extents) {
  if (ManagerRuns() || FrameKnown(window)) return false;
  const auto* parent = dynamic_cast<const wxTopLevelWindow*>(window.GetParent());
  if (!FrameOnDisplay(window, extents) && !(parent && FrameOnDisplay(*parent, extents)))
    return false;
  // The toolkit counts no frame around it yet: its size is its client
  // area's. Read from a window just shown, which GTK has not laid out yet,
  // the client area is a pixel wide, and History opened after a restart
  // came up as a sliver.
  TakeFrameExtents(window, extents, window.GetSize());
  return true;
}

}  // namespace
#endif

namespace {

// A window about to be placed under a manager that tells no frames
// (TakeUntoldFrame).
void LearnUntoldFrame(wxTopLevelWindow& window) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
  QvFrameExtents extents;
  TakeUntoldFrame(window, extents);
#else
  (void)window;
#endif
}

}  // namespace

bool QvAskFrameExtents(wxTopLevelWindow& window, QvFrameExtents& extents) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
  // A manager that left the question unanswered once is not asked again:
  // each start-up window would wait for it.
  static bool unanswered = false;
  GtkWidget* widget = window.GetHandle();
  if (!widget) return false;
  if (!ManagerRuns()) return TakeUntoldFrame(window, extents);
  if (gtk_widget_get_mapped(widget)) return false;
  const auto instead = [&window, &extents] {
    if (!ParentFrameExtents(window, extents)) return false;
    TakeFrameExtents(window, extents);
    return true;
  };
  if (unanswered) return instead();
  GdkScreen* screen = gtk_widget_get_screen(widget);
  if (!gdk_x11_screen_supports_net_wm_hint(
          screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
    return instead();
  // The question names the window's X window, which realizing makes. (Kept
  // from laying itself out as it is realized, as the toolkit keeps a window
  // at GTK's first allocation, a window was later given that one-pixel
  // width back: the palette and Tool Options shrank to a sliver.)
  gtk_widget_realize(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  const Window xid = GDK_WINDOW_XID(gdk);
  const auto read = [gdk, &extents] { return ReadFrameExtents(gdk, extents); };
  if (!read()) {
    XClientMessageEvent request{};
    request.type = ClientMessage;
    request.window = xid;
    request.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&request));
    XFlush(display);
    wxStopWatch waited;
    while (!read()) {
      if (waited.Time() > kQvFrameExtentsWaitMilliseconds) {
        unanswered = true;
        return instead();
      }
      wxMilliSleep(5);
    }
  }
  TakeFrameExtents(window, extents);
  return true;
#else
  (void)window;
  (void)extents;
  return false;
#endif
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
  LearnUntoldFrame(window);
  FitIntoWorkArea(window, window.GetRect(), size, true);
}

void QvPlaceAsShownBefore(wxTopLevelWindow& window, QvScreenFitSize size,
                          const QvFloatingWindowState& state) {
  LearnUntoldFrame(window);
  const bool byUser = UserPlaced(window);
  EnterPlaced(window, size);
  const QvKeepClear keep = KeepClearFor(window, true);
  const QvScreenRect fitted =
      QvPlaceShownAgain(state, ScreenRect(window.GetRect()), QvWorkAreaOf(window), size,
                        QvParentMenuBarOf(window), keep.bars, keep.windows);
  window.Move(fitted.x, fitted.y);
  // A place of the user's stays theirs.
  if (QvPlacedWindow* placed = FindPlaced(window); placed && !(state.userPlaced || byUser))
    placed->given = window.GetPosition();
}

void QvPlaceFloatingAgain(wxTopLevelWindow& parent) { PlaceShownFloatingAgain(parent); }

bool QvUserPlaced(const wxWindow& window) { return UserPlaced(window); }

void QvMoveAsPlaced(wxTopLevelWindow& window, int x, int y) {
  window.Move(x, y);
  if (QvPlacedWindow* placed = FindPlaced(window)) placed->given = window.GetPosition();
}

void QvKeepLeastClientSize(wxTopLevelWindow& window, const wxSize& client) {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
  // Told to GTK in the client area's terms, which GTK keeps whatever frame
  // the manager gives: the toolkit's own least size counts the frame it
  // knows at the time and is told again (less the frame learned since)
  // whenever that frame changes.
  if (GtkWidget* widget = window.GetHandle()) {
    GdkGeometry hints{};
    hints.min_width = client.x;
    hints.min_height = client.y;
    hints.max_width = hints.max_height = G_MAXINT;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(widget), nullptr, &hints,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    return;
  }
#endif
  window.SetMinClientSize(client);
}

void QvTakeAsUsersPlace(wxTopLevelWindow& window) {
  if (!FindPlaced(window)) EnterPlaced(window, kQvKeepSize);
  FindPlaced(window)->given = kUsersPlace;
}

QvScreenRect QvFrameRect(const wxTopLevelWindow& window) {
  wxRect rect;
  if (!ServerFrame(window, rect)) rect = window.GetRect();
  return ScreenRect(rect);
}

void QvPlaceWithFrame(wxTopLevelWindow& window, const QvScreenRect& outer) {
  QvFrameExtents extents;
  QvAskFrameExtents(window, extents);
  window.SetSize(outer.x, outer.y, outer.width, outer.height, wxSIZE_FORCE);
  // The frame the manager said it would give (or, where it said none, the
  // frame of the window this one floats on) may not be the one it gives:
  // once the window is framed, its client area is sized again so that the
  // frame it has is the size asked for. Once: a later size is the user's.
  const wxSize wanted(outer.width, outer.height);
  auto done = std::make_shared<bool>(false);
  const auto framed = [&window, wanted, done](wxEvent& event) {
    event.Skip();
    if (*done) return;
    if (!ManagerRuns()) {
      *done = true;
      return;
    }
    window.CallAfter([&window, wanted, done] {
#if defined(__WXGTK__) && defined(QV_HAVE_GTK3) && defined(GDK_WINDOWING_X11)
      // The manager says which frame it gives once it manages the window;
      // the frame's own window may still be coming to its size then.
      GtkWidget* widget = window.GetHandle();
      GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
      QvFrameExtents extents;
      if (*done || !window.IsShown() || !gdk || !GDK_IS_X11_WINDOW(gdk) ||
          !gdk_window_is_visible(gdk) || !ReadFrameExtents(gdk, extents))
        return;
      *done = true;
      const wxSize client(wanted.x - extents.left - extents.right,
                          wanted.y - extents.top - extents.bottom);
      if (client != wxSize(gdk_window_get_width(gdk), gdk_window_get_height(gdk)))
        window.SetClientSize(client);
#else
      *done = true;
#endif
    });
  };
  window.Bind(wxEVT_SIZE, framed);
  window.Bind(wxEVT_MOVE, framed);
  window.Bind(wxEVT_SHOW, framed);
}
