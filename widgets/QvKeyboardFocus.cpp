#include "widgets/QvKeyboardFocus.h"

#include <wx/app.h>
#include <wx/time.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#if defined(__WXGTK__) && defined(QV_HAVE_GTK3)
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#define QV_KEYBOARD_FOCUS_X11 1
#endif
#endif

namespace {

int g_users = 0;

#ifdef QV_KEYBOARD_FOCUS_X11

// The input-only child GDK gives the focus to on WM_TAKE_FOCUS; GDK names
// it as the window's user-time window. None where the window has none.
Window ToolkitFocusWindow(Display* display, Window top) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window inside = None;
  if (XGetWindowProperty(display, top, XInternAtom(display, "_NET_WM_USER_TIME_WINDOW", False), 0,
                         1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    inside = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
  if (data) XFree(data);
  if (inside == None) return None;
  // Only a child of the window: the property could name a window of its own.
  Window root = None, parent = None, *children = nullptr;
  unsigned int childCount = 0;
  const bool child =
      XQueryTree(display, inside, &root, &parent, &children, &childCount) && parent == top;
  if (children) XFree(children);
  return child ? inside : None;
}

// What a focus event on a window says: the window, and whether the focus
// moved to the window itself (not into a window inside it, not a grab).
struct FocusArrival {
  Window window = None;
  bool onWindowItself = false;
};

bool OnWindowItself(int mode, int detail) {
  // A grab moving the keyboard is not the focus moving.
  if (mode != NotifyNormal && mode != NotifyWhileGrabbed) return false;
  return detail == NotifyAncestor || detail == NotifyInferior || detail == NotifyNonlinear;
}

// GDK takes the focus events from XInput 2 where the server has it (their
// modes and details are the core ones), else the core ones.
bool ReadFocusIn(const XEvent& event, FocusArrival& arrival) {
  if (event.type == FocusIn) {
    arrival.window = event.xfocus.window;
    arrival.onWindowItself = OnWindowItself(event.xfocus.mode, event.xfocus.detail);
    return true;
  }
  static int inputOpcode = -1;
  if (event.type != GenericEvent) return false;
  if (inputOpcode < 0) {
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(event.xcookie.display, "XInputExtension", &inputOpcode, &firstEvent,
                         &firstError))
      inputOpcode = 0;
  }
  const XGenericEventCookie& cookie = event.xcookie;
  if (cookie.extension != inputOpcode || cookie.evtype != XI_FocusIn || !cookie.data) return false;
  const auto* focus = static_cast<const XIFocusInEvent*>(cookie.data);
  arrival.window = focus->event;
  arrival.onWindowItself = OnWindowItself(focus->mode, focus->detail);
  return true;
}

GdkFilterReturn FocusFilter(GdkXEvent* native, GdkEvent*, gpointer) {
  const XEvent& event = *static_cast<const XEvent*>(native);
  FocusArrival arrival;
  if (!ReadFocusIn(event, arrival) || !arrival.onWindowItself) return GDK_FILTER_CONTINUE;
  Display* xdisplay = event.xany.display;
  GdkDisplay* display = gdk_x11_lookup_xdisplay(xdisplay);
  GdkWindow* window =
      display ? gdk_x11_window_lookup_for_display(display, arrival.window) : nullptr;
  // GDK knows its focus window by the top-level window too.
  if (!window || gdk_window_get_window_type(window) != GDK_WINDOW_TOPLEVEL ||
      GDK_WINDOW_XID(window) != arrival.window)
    return GDK_FILTER_CONTINUE;
  gdk_x11_display_error_trap_push(display);
  // Still there: the event may be older than the user's move to another
  // program, whose window must keep the focus.
  Window now = None;
  int revert = 0;
  XGetInputFocus(xdisplay, &now, &revert);
  const Window inside = now == arrival.window ? ToolkitFocusWindow(xdisplay, arrival.window) : None;
  // Where GTK's own answer to WM_TAKE_FOCUS would have put it; the window
  // is the active one, so the time is that of the move.
  if (inside != None) XSetInputFocus(xdisplay, inside, RevertToParent, CurrentTime);
  gdk_x11_display_error_trap_pop_ignored(display);
  return GDK_FILTER_CONTINUE;
}

#endif

// Gives the window that was active when the program showed others the
// focus back, where the window manager handed it to one of those (or to
// another window floating on it) as it mapped them, before the user did
// anything: every key press and click ends the wait, so a window the user
// clicks is the user's choice. The wait lasts only as long as a manager
// takes to map a window: one that leaves the focus where it was (i3) never
// hands it over, and a later activation is the user's click on a frame the
// manager draws, which the program does not see.
class QvFocusGiveBack : public wxEventFilter {
 public:
  void Wait(wxTopLevelWindow& active) {
    m_active = &active;
    m_waiting = true;
    m_waitUntil = wxGetLocalTimeMillis() + kMapMilliseconds;
  }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
        type == wxEVT_MIDDLE_DOWN || type == wxEVT_MOUSEWHEEL) {
      m_waiting = false;
    } else if (type == wxEVT_ACTIVATE && m_waiting &&
               static_cast<wxActivateEvent&>(event).GetActive()) {
      if (wxGetLocalTimeMillis() > m_waitUntil) {
        m_waiting = false;
        return Event_Skip;
      }
      Activated(event.GetEventObject());
    }
    return Event_Skip;
  }

 private:
  void Activated(wxObject* object) {
    auto* window = dynamic_cast<wxTopLevelWindow*>(object);
    wxTopLevelWindow* active = m_active;
    if (!window || !active || window == active || window->GetParent() != active) return;
    // Decided once the events already here are handled: the click that made
    // the manager activate the window comes right behind the activation.
    wxTheApp->CallAfter([this] {
      wxTopLevelWindow* back = m_active;
      if (!m_waiting || !back || !back->IsShown() || back->IsActive()) return;
      m_waiting = false;
#ifdef QV_KEYBOARD_FOCUS_X11
      // As the answer to the user's last key or click, which showed the
      // windows.
      if (GtkWidget* widget = back->GetHandle())
        gtk_window_present_with_time(GTK_WINDOW(widget),
                                     gdk_x11_display_get_user_time(gtk_widget_get_display(widget)));
#else
      back->Raise();
#endif
    });
  }

  // How long a manager may take to map a window it hands the focus to, on
  // a loaded machine.
  static constexpr int kMapMilliseconds = 3000;

  wxWeakRef<wxTopLevelWindow> m_active;
  bool m_waiting = false;
  wxLongLong m_waitUntil = 0;
};

// Never deleted: a filter still registered when it is destroyed is a fault.
QvFocusGiveBack& GiveBack() {
  static QvFocusGiveBack* giveBack = new QvFocusGiveBack;
  return *giveBack;
}

}  // namespace

void QvKeepKeyboardFocusInside() {
  if (g_users++ != 0) return;
  wxEvtHandler::AddFilter(&GiveBack());
#ifdef QV_KEYBOARD_FOCUS_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
    gdk_window_add_filter(nullptr, FocusFilter, nullptr);
#endif
}

void QvStopKeepingKeyboardFocusInside() {
  if (g_users == 0 || --g_users != 0) return;
  wxEvtHandler::RemoveFilter(&GiveBack());
#ifdef QV_KEYBOARD_FOCUS_X11
  gdk_window_remove_filter(nullptr, FocusFilter, nullptr);
#endif
}

void QvShowWithoutFocus(wxTopLevelWindow& window) {
  if (window.IsShown()) return;
  wxTopLevelWindow* active = nullptr;
  for (wxWindow* top : wxTopLevelWindows) {
    auto* candidate = dynamic_cast<wxTopLevelWindow*>(top);
    if (candidate && candidate != &window && candidate->IsShown() && candidate->IsActive())
      active = candidate;
  }
  window.ShowWithoutActivating();
  if (active && g_users > 0 && window.GetParent() == active) GiveBack().Wait(*active);
}
