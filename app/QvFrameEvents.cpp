// The main frame's window events without the window: the margin drag, the
// floating windows following the frame, and menu-highlight tips.
#include "app/QvFrameEvents.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

namespace {

// Both ends are excluded: with left at 100, Within(x, left - 5, left + 10) accepts 96 to 109.
bool Within(int value, int low, int high) { return low < value && value < high; }

// One margin moved by delta against the one across the axis: the view's
// extent on that axis (total - margin - other) stays at least the minimum,
// or, when it was already below, does not shrink further.
void MoveMargin(int& margin, int delta, int other, int total) {
  const int before = total - margin - other;
  int moved = margin + delta;
  const int after = total - moved - other;
  // The second test lets a drag that widens an already too small view through, even if it stays
  // under the minimum. If the minimum were 100, then total 800, other 100 and margin 550 give
  // before = 150; a delta of 80 would leave 70, so the margin stops at 600 and the extent at 100.
  if (after < kQvMinViewSize && after < before) {
    const int keep = before < kQvMinViewSize ? before : kQvMinViewSize;
    moved = total - other - keep;
  }
  margin = moved;
}

}  // namespace

// The margins in m run left, top, right, bottom, the last two measured inward from the far edges
// of the w by h area. Each corner's zone reaches 4 units outside the view and 9 inside it.
int QvViewCornerAt(int x, int y, const int m[4], int w, int h) {
  const int left = m[0], top = m[1], right = w - m[2], bottom = h - m[3];
  int corner = kQvNoCorner;
  const bool nearLeft = Within(x, left - 5, left + 10);
  const bool nearRight = Within(x, right - 10, right + 5);
  const bool nearTop = Within(y, top - 5, top + 10);
  const bool nearBottom = Within(y, bottom - 10, bottom + 5);
  // On a view small enough for the zones to overlap, the last matching test wins, so the order of
  // these four lines decides the corner.
  if (nearLeft && nearTop) corner = kQvTopLeft;
  if (nearRight && nearTop) corner = kQvTopRight;
  if (nearRight && nearBottom) corner = kQvBottomRight;
  if (nearLeft && nearBottom) corner = kQvBottomLeft;
  return corner;
}

// Right and bottom margins grow against the axis, hence the negated deltas: moving a right corner
// by dx = 10 takes 10 off the right margin.
void QvDragViewCorner(int corner, int dx, int dy, int m[4], int w, int h) {
  int& left = m[0];
  int& top = m[1];
  int& right = m[2];
  int& bottom = m[3];
  switch (corner) {
    case kQvTopLeft:
      MoveMargin(left, dx, right, w);
      MoveMargin(top, dy, bottom, h);
      break;
    case kQvTopRight:
      MoveMargin(top, dy, bottom, h);
      MoveMargin(right, -dx, left, w);
      break;
    case kQvBottomRight:
      MoveMargin(right, -dx, left, w);
      MoveMargin(bottom, -dy, top, h);
      break;
    case kQvBottomLeft:
      MoveMargin(left, dx, right, w);
      MoveMargin(bottom, -dy, top, h);
      break;
    default:
      break;
  }
}

// ---- the frame's handlers ---------------------------------------------------------

void QvFrameCore::BackgroundLeftDown(int x, int y, int ctrl, int w, int h) {
  m_backgroundDrag = 1;
  m_lastX = x;
  m_lastY = y;
  m_marginDrag = 0;
  if (ctrl && m_scene) {
    const int corner = QvViewCornerAt(x, y, m_scene->m_viewportMargins, w, h);
    if (corner != kQvNoCorner) {
      m_dragCorner = corner;
      m_marginDrag = 1;
    }
  }
  if (!ctrl) m_marginDrag = 0;
}

// Returns false only when the motion moved a margin; otherwise it just records the position and
// returns true.
bool QvFrameCore::BackgroundMotion(int x, int y, int w, int h) {
  m_lastMotionX = x;
  m_lastMotionY = y;
  if (m_backgroundDrag != 1 || !m_scene || !m_marginDrag) return true;
  const int dx = x - m_lastX, dy = y - m_lastY;
  // Moving the reference point makes the next delta cover only the new motion; without this,
  // earlier movement would be added again.
  m_lastX = x;
  m_lastY = y;
  QvDragViewCorner(m_dragCorner, dx, dy, m_scene->m_viewportMargins, w, h);
  // The margins change at once, but the view is placed in BackgroundPaint, so several motions
  // before one paint cost a single PlaceView.
  m_relayoutPending = 1;
  RefreshFrame();
  return false;
}

void QvFrameCore::BackgroundPaint(int w, int h) {
  if (!m_scene || !m_relayoutPending) return;
  const int* m = m_scene->m_viewportMargins;
  // Turns margins into position and size: w = 800 with left 50 and right 100 gives a width of 650.
  PlaceView(m[0], m[1], w - m[2] - m[0], h - m[3] - m[1]);
  m_relayoutPending = 0;
}

void QvFrameCore::BackgroundLeftUp() {
  m_backgroundDrag = 0;
  // A press that grabbed no corner ends here, without a redraw.
  if (!m_marginDrag) return;
  m_marginDrag = 0;
  m_dragCorner = kQvNoCorner;
  RefreshView();
  RefreshFrame();
}

void QvFrameCore::FrameIconized(int iconized) {
  if (!iconized) return;
  for (int which = 0; which < kQvFloatingWindowCount; ++which)
    FloatingWindowEvent(static_cast<QvFloatingWindow>(which), kQvMainIconized);
}

void QvFrameCore::FrameActivated() {
  // An activation that comes while the frame is still iconized must not bring the floating windows
  // back up.
  if (IsFrameIconized()) {
    FrameIconized(1);
    return;
  }
  ShowFloatingWindows();
}

void QvFrameCore::FrameMaximized() { ShowFloatingWindows(); }

void QvFrameCore::ShowFloatingWindows() {
  for (int which = 0; which < kQvFloatingWindowCount; ++which)
    FloatingWindowEvent(static_cast<QvFloatingWindow>(which), kQvMainShown);
}

const char* QvFrameCore::FloatingWindowCommand(QvFloatingWindow which) {
  switch (which) {
    case kQvLogWindow:
      return "view_log";
    case kQvGroupsWindow:
      return "view_groups";
    case kQvHistoryWindow:
      return "view_history";
    default:
      return nullptr;
  }
}

// Filled in on first use: a window with a menu command takes its open state from the menu tick at
// that moment, one without starts open and not closable. Later calls return the stored state and
// don't read the tick again.
QvFloatingWindowState& QvFrameCore::FloatingState(QvFloatingWindow which) {
  QvFloatingWindowState& state = m_floating[which];
  if (m_floatingKnown[which]) return state;
  m_floatingKnown[which] = true;
  const char* command = FloatingWindowCommand(which);
  state.hasMenuTick = command != nullptr;
  state.closable = command != nullptr;
  state.open = !command || GetMenuItemCheck(command) != 0;
  return state;
}

void QvFrameCore::FloatingWindowEvent(QvFloatingWindow which, QvFloatingEvent event) {
  const QvFloatingAction action = QvApplyFloatingEvent(FloatingState(which), event);
  // A negative tick leaves the menu alone. A window without a command must get one, because its
  // command name is null.
  if (action.tick >= 0) SetMenuItemCheck(FloatingWindowCommand(which), action.tick);
  if (action.window != QvFloatingAction::kNone)
    ShowFloatingWindow(which, action.window == QvFloatingAction::kShow ? 1 : 0);
}

// The first item with the id supplies the tip; the redraws run even when no item matches.
void QvFrameCore::MenuHighlighted(int id) {
  if (!m_scene || !m_scene->m_showTips) return;
  for (const QvMenuItem* item : MenuItemList) {
    if (item->m_id != id) continue;
    ShowTip(item->m_commandName);
    break;
  }
  RefreshFrame();
  RefreshView();
}
