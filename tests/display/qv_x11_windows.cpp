// The windows of one program as the X server and the window manager hold
// them, read in one connection: the display tests' checks after every step
// would otherwise start some forty xwininfo, xprop and xdotool runs a step,
// which on a loaded machine take longer than the steps themselves.
//
// usage: qv_x11_windows PID NAME...
//
// Prints, for each top-level window of the process PID whose name (its
// _NET_WM_NAME, else WM_NAME) is one of the NAMEs, or begins with a NAME
// ending in "*" without the "*":
//   window<TAB>name<TAB>id<TAB>mapped<TAB>client<TAB>frame<TAB>states
// mapped: 1 for a window viewable on the screen; client: its client area
// "x y w h" on the screen; frame: its outer rectangle, the client area
// widened by the frame the manager reports (_NET_FRAME_EXTENTS), or, where
// it reports none (i3), the window it put the client into, the client area
// itself without a manager, "-" for a window a manager has not framed yet;
// states: its _NET_WM_STATE atoms, comma-separated, "-" for none. Then
//   active<TAB>id     the manager's active window (0 for none), or without
//                     a manager the window holding the input focus
//   stacking<TAB>ids  the top-level windows from the bottom up: the
//                     manager's stacking list, or without one the root's
//                     children
// Ids are decimal. Exit status 1 when the display cannot be opened, 2 on
// wrong arguments.
//
// The display scripts' single reads, each one run rather than the xprop,
// xwininfo, xdotool, sed and timeout runs a read would otherwise take:
//   qv_x11_windows --rect ID
//     "x y w h left right top bottom framed state": the window's client
//     area on the screen and the frame round it: the extents the manager
//     reports (_NET_FRAME_EXTENTS), or, from one that reports none (i3),
//     the window it put the client into; zeros without a manager. framed
//     is 0 (and the extents zeros) where a manager runs and has not framed
//     the window yet; state is its map state as xwininfo names it
//     (IsViewable, IsUnviewable, IsUnMapped). Exit status 3 when there is
//     no such window.
//   qv_x11_windows --find PID PATTERN [MIN_WIDTH]
//     the viewable windows of the process whose name matches the extended
//     regular expression (case aside, as xdotool's search), at least
//     MIN_WIDTH wide, one id a line in the order of the window tree.
//     MIN_WIDTH -1 takes unmapped windows too.
//   qv_x11_windows --active
//     the manager's active window (0 for none).
//   qv_x11_windows --top ID
//     the window among the root's children that holds the window (the
//     manager's frame round it, the window itself without a manager);
//     exit status 3 when there is no such window.
//   qv_x11_windows --manager
//     exit status 0 where a window manager runs (it has set
//     _NET_SUPPORTING_WM_CHECK on the root), else 1.
//   qv_x11_windows --viewable ID
//     exit status 0 where the window exists and is viewable, else 1.
//   qv_x11_windows --visible
//     every viewable window of the screen, one id a line, sorted as text
//     (for comm), as xdotool's search --onlyvisible would list them.
//   qv_x11_windows --largest ID...
//     of the windows named, the viewable one of largest area (the first of
//     equals); nothing when none is.
//   qv_x11_windows --dialogs PID
//     the process's viewable windows among the root's children whose type
//     (_NET_WM_WINDOW_TYPE) is a dialog, "id name" a line.
// Every mode gives up after ten seconds (a server that does not answer),
// with exit status 4.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <regex.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;

// A window gone between two requests is no error of ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Atom Intern(const char* name) { return XInternAtom(g_display, name, False); }

// The property's items as longs (formats 32 and 16), or its bytes (format
// 8) in `text`; false where the window has none.
bool Property(Window window, Atom name, std::vector<long>* items, std::string* text = nullptr) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(g_display, window, name, 0, 1 << 20, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success ||
      !data || type == None) {
    if (data) XFree(data);
    return false;
  }
  if (format == 32 && items) {
    const long* values = reinterpret_cast<const long*>(data);
    items->assign(values, values + count);
  } else if (format == 16 && items) {
    const short* values = reinterpret_cast<const short*>(data);
    items->assign(values, values + count);
  } else if (format == 8 && text) {
    text->assign(reinterpret_cast<const char*>(data), count);
  }
  XFree(data);
  return true;
}

std::vector<Window> Children(Window window) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(g_display, window, &root, &parent, &kids, &count)) {
    result.assign(kids, kids + count);
    if (kids) XFree(kids);
  }
  return result;
}

struct Found {
  Window window;
  Window top;  // its ancestor among the root's children, or itself
  std::string name;
};

bool Wanted(const std::string& name, int count, char** names) {
  for (int i = 0; i < count; ++i) {
    const std::string want = names[i];
    if (name == want) return true;
    if (!want.empty() && want.back() == '*' &&
        name.compare(0, want.size() - 1, want, 0, want.size() - 1) == 0)
      return true;
  }
  return false;
}

void Walk(Window window, Window top, int depth, long pid, int count, char** names,
          std::vector<Found>& found) {
  static const Atom pidAtom = Intern("_NET_WM_PID");
  static const Atom netName = Intern("_NET_WM_NAME");
  for (Window child : Children(window)) {
    std::vector<long> owner;
    if (Property(child, pidAtom, &owner) && !owner.empty() && owner[0] == pid) {
      std::string name;
      if (Property(child, netName, nullptr, &name) || Property(child, XA_WM_NAME, nullptr, &name))
        if (Wanted(name, count, names)) found.push_back({child, top ? top : child, name});
    }
    if (depth < 3) Walk(child, top ? top : child, depth + 1, pid, count, names, found);
  }
}

// The window a manager put a client into: the client's ancestor among the
// root's children (the client itself where none took it in).
Window TopOf(Window window) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int count = 0;
  for (int depth = 0; depth < 16; ++depth) {
    if (!XQueryTree(g_display, window, &root, &parent, &kids, &count)) return window;
    if (kids) XFree(kids);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
  return window;
}

// What the screen's window manager does: whether one runs, and whether it
// reports the frames it gives (_NET_FRAME_EXTENTS among what it supports).
struct Manager {
  bool runs = false;
  bool tellsFrames = false;
};
Manager ManagerOf(Window root) {
  std::vector<long> supported, check;
  Manager m;
  m.runs = Property(root, Intern("_NET_SUPPORTING_WM_CHECK"), &check);
  Property(root, Intern("_NET_SUPPORTED"), &supported);
  const Atom extentsAtom = Intern("_NET_FRAME_EXTENTS");
  for (long a : supported) m.tellsFrames = m.tellsFrames || static_cast<Atom>(a) == extentsAtom;
  return m;
}

// The frame round a client standing at (x, y) with `attrs`, "left right top
// bottom" in `extents`: as the manager reports it, or, from one that
// reports none (i3), the window `top` it put the client into (the client's
// ancestor among the root's children); zeros without a manager. False
// where a manager runs and has not framed the client yet.
bool FrameExtents(Window root, Window window, Window top, int x, int y,
                  const XWindowAttributes& attrs, const Manager& manager, long extents[4]) {
  extents[0] = extents[1] = extents[2] = extents[3] = 0;
  if (!manager.runs) return true;
  std::vector<long> told;
  if (Property(window, Intern("_NET_FRAME_EXTENTS"), &told) && told.size() == 4) {
    for (int i = 0; i < 4; ++i) extents[i] = told[i];
    return true;
  }
  XWindowAttributes outer;
  int fx = 0, fy = 0;
  Window child = 0;
  if (manager.tellsFrames || top == window || !XGetWindowAttributes(g_display, top, &outer) ||
      !XTranslateCoordinates(g_display, top, root, 0, 0, &fx, &fy, &child))
    return false;
  extents[0] = x - fx, extents[2] = y - fy;
  extents[1] = fx + outer.width - x - attrs.width, extents[3] = fy + outer.height - y - attrs.height;
  return true;
}

int Rect(Window root, Window window) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(g_display, window, &attrs)) return 3;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(g_display, window, root, 0, 0, &x, &y, &child);
  long e[4];
  const int framed = FrameExtents(root, window, TopOf(window), x, y, attrs, ManagerOf(root), e);
  const char* state = attrs.map_state == IsViewable     ? "IsViewable"
                      : attrs.map_state == IsUnviewable ? "IsUnviewable"
                                                        : "IsUnMapped";
  std::printf("%d %d %d %d %ld %ld %ld %ld %d %s\n", x, y, attrs.width, attrs.height, e[0], e[1],
              e[2], e[3], framed, state);
  return 0;
}

// xdotool's search goes down the whole tree; a client sits at most a few
// windows below the root under every manager.
void Find(Window window, int depth, long pid, const regex_t& pattern, int minWidth) {
  static const Atom pidAtom = Intern("_NET_WM_PID");
  static const Atom netName = Intern("_NET_WM_NAME");
  for (Window child : Children(window)) {
    std::vector<long> owner;
    std::string name;
    XWindowAttributes attrs;
    if (Property(child, pidAtom, &owner) && !owner.empty() && owner[0] == pid &&
        (Property(child, netName, nullptr, &name) || Property(child, XA_WM_NAME, nullptr, &name)) &&
        regexec(&pattern, name.c_str(), 0, nullptr, 0) == 0 &&
        XGetWindowAttributes(g_display, child, &attrs) &&
        (minWidth < 0 || (attrs.map_state == IsViewable && attrs.width >= minWidth)))
      std::printf("%lu\n", child);
    if (depth < 6) Find(child, depth + 1, pid, pattern, minWidth);
  }
}

void Viewable(Window window, int depth, std::vector<std::string>& ids) {
  for (Window child : Children(window)) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(g_display, child, &attrs) && attrs.map_state == IsViewable)
      ids.push_back(std::to_string(child));
    if (depth < 8) Viewable(child, depth + 1, ids);
  }
}

int Query(int argc, char** argv) {
  const Window root = DefaultRootWindow(g_display);
  const std::string mode = argv[1];
  if (mode == "--rect" && argc == 3) return Rect(root, std::strtoul(argv[2], nullptr, 0));
  if (mode == "--find" && (argc == 4 || argc == 5)) {
    regex_t pattern;
    if (regcomp(&pattern, argv[3], REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) return 2;
    Find(root, 0, std::strtol(argv[2], nullptr, 10), pattern,
         argc == 5 ? std::atoi(argv[4]) : 0);
    regfree(&pattern);
    return 0;
  }
  if (mode == "--top" && argc == 3) {
    const Window window = std::strtoul(argv[2], nullptr, 0);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(g_display, window, &attrs)) return 3;
    std::printf("%lu\n", TopOf(window));
    return 0;
  }
  if (mode == "--manager" && argc == 2) {
    std::vector<long> check;
    return Property(root, Intern("_NET_SUPPORTING_WM_CHECK"), &check) && !check.empty() ? 0 : 1;
  }
  if (mode == "--viewable" && argc == 3) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(g_display, std::strtoul(argv[2], nullptr, 0), &attrs) &&
                   attrs.map_state == IsViewable
               ? 0
               : 1;
  }
  if (mode == "--dialogs" && argc == 3) {
    const long pid = std::strtol(argv[2], nullptr, 10);
    const Atom pidAtom = Intern("_NET_WM_PID"), typeAtom = Intern("_NET_WM_WINDOW_TYPE");
    const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    for (Window child : Children(root)) {
      std::vector<long> owner, types;
      XWindowAttributes attrs;
      if (!Property(child, pidAtom, &owner) || owner.empty() || owner[0] != pid ||
          !XGetWindowAttributes(g_display, child, &attrs) || attrs.map_state != IsViewable ||
          !Property(child, typeAtom, &types))
        continue;
      bool isDialog = false;
      for (long t : types) isDialog = isDialog || static_cast<Atom>(t) == dialog;
      if (!isDialog) continue;
      std::string name;
      if (!Property(child, Intern("_NET_WM_NAME"), nullptr, &name))
        Property(child, XA_WM_NAME, nullptr, &name);
      std::printf("%lu %s\n", child, name.c_str());
    }
    return 0;
  }
  if (mode == "--visible" && argc == 2) {
    std::vector<std::string> ids;
    Viewable(root, 0, ids);
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) std::printf("%s\n", id.c_str());
    return 0;
  }
  if (mode == "--largest" && argc >= 2) {
    long best = -1;
    Window chosen = 0;
    for (int i = 2; i < argc; ++i) {
      const Window window = std::strtoul(argv[i], nullptr, 0);
      XWindowAttributes attrs;
      if (!XGetWindowAttributes(g_display, window, &attrs) || attrs.map_state != IsViewable)
        continue;
      const long area = static_cast<long>(attrs.width) * attrs.height;
      if (area > best) best = area, chosen = window;
    }
    if (best >= 0) std::printf("%lu\n", chosen);
    return 0;
  }
  if (mode == "--active" && argc == 2) {
    std::vector<long> active;
    Property(root, Intern("_NET_ACTIVE_WINDOW"), &active);
    std::printf("%lu\n", active.empty() ? 0UL : static_cast<unsigned long>(active[0]));
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argv[1][0] == '-') {
    // A server that takes the connection and then does not answer ends the
    // read rather than the test's wait.
    signal(SIGALRM, [](int) { _exit(4); });
    alarm(10);
  }
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return 1;
  XSetErrorHandler(IgnoreErrors);
  if (argv[1][0] == '-') {
    const int status = Query(argc, argv);
    XCloseDisplay(g_display);
    return status;
  }
  const Window root = DefaultRootWindow(g_display);
  const long pid = std::strtol(argv[1], nullptr, 10);

  const Manager manager = ManagerOf(root);

  std::vector<Found> found;
  Walk(root, 0, 0, pid, argc - 2, argv + 2, found);
  const Atom stateAtom = Intern("_NET_WM_STATE");
  for (const Found& f : found) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(g_display, f.window, &attrs)) continue;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(g_display, f.window, root, 0, 0, &x, &y, &child);
    char frame[64] = "-";
    long e[4];
    if (FrameExtents(root, f.window, f.top, x, y, attrs, manager, e))
      std::snprintf(frame, sizeof frame, "%ld %ld %ld %ld", x - e[0], y - e[2],
                    attrs.width + e[0] + e[1], attrs.height + e[2] + e[3]);
    std::string states;
    std::vector<long> atoms;
    Property(f.window, stateAtom, &atoms);
    for (long a : atoms) {
      char* name = XGetAtomName(g_display, static_cast<Atom>(a));
      if (!name) continue;
      if (!states.empty()) states += ',';
      states += name;
      XFree(name);
    }
    std::printf("window\t%s\t%lu\t%d\t%d %d %d %d\t%s\t%s\n", f.name.c_str(), f.window,
                attrs.map_state == IsViewable ? 1 : 0, x, y, attrs.width, attrs.height, frame,
                states.empty() ? "-" : states.c_str());
  }

  std::vector<long> stacking;
  if (manager.runs) {
    std::vector<long> active;
    Property(root, Intern("_NET_ACTIVE_WINDOW"), &active);
    std::printf("active\t%lu\n", active.empty() ? 0UL : static_cast<unsigned long>(active[0]));
    Property(root, Intern("_NET_CLIENT_LIST_STACKING"), &stacking);
  } else {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(g_display, &focus, &revert);
    std::printf("active\t%lu\n", focus);
    for (Window w : Children(root)) stacking.push_back(static_cast<long>(w));
  }
  std::printf("stacking\t");
  for (size_t i = 0; i < stacking.size(); ++i)
    std::printf(i ? " %lu" : "%lu", static_cast<unsigned long>(stacking[i]));
  std::printf("\n");
  XCloseDisplay(g_display);
  return 0;
}
