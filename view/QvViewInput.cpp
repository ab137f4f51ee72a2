/*
 * Turns pointer events into scene state, camera moves and calls to the tool and extensions. A
 * press stores the navigation mode, the button and, in lazy mode, a stroke starting at the
 * pointer. Motions measure their movement from the stored previous position and may move the
 * camera or pull the stroke point along; a release clears the button and reports the final point.
 * This state lives in the shared scene, so a handler relies on what earlier ones left there.
 * ToolInput gates the calls to the tool, while mouse dispatch to the extensions has a switch of
 * its own.
 */
#include "view/QvViewInput.h"

#include <cmath>

#include "scene/QvEditStep.h"
#include "view/QvTool.h"

namespace {

// Pixels from each edge of the view that count as a corner for Ctrl drags.
const int kCornerSize = 10;

}  // namespace

// In an 800 x 600 view (795, 5) gives 2, since 795 > 790 and 5 < 10. Points outside the view count
// as well: (-3, -3) gives 1. With a size of 0 x 0, which the base window class reports, the zones
// overlap and (5, 5) gives 4.
int QvViewInput::CornerZone(int x, int y, int w, int h) {
  // Zones are tested in order and the last that holds the point wins; in a
  // view wider and taller than two zones only one can.
  int zone = 0;
  if (x < kCornerSize && y < kCornerSize) zone = 1;
  if (x > w - kCornerSize && y < kCornerSize) zone = 2;
  if (x > w - kCornerSize && y > h - kCornerSize) zone = 3;
  if (x < kCornerSize && y > h - kCornerSize) zone = 4;
  return zone;
}

// Works from the positions stored in the scene, so the caller sets the lazy pointer first. The new
// stroke point lies on the line from the pointer to the old one, about a radius from the pointer.
// With radius 100, a stroke point at (0, 0) and the pointer at (150, 0), the unit vector is (-1,
// 0), the offset -100, and the stroke point moves to (50, 0).
int QvViewInput::StrokeStep() {
  QvView& s = m_scene;
  const float sx = static_cast<float>(s.m_strokeX), sy = static_cast<float>(s.m_strokeY);
  const float px = static_cast<float>(s.m_lazyPointerX), py = static_cast<float>(s.m_lazyPointerY);
  const float dx = sx - px, dy = sy - py;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Stored even when the stroke point stays put.
  s.m_lazyDistance = d;
  // For a radius of zero or more this also catches coinciding points, so d is not zero in the
  // divisions below.
  if (d - s.m_lazyRadius <= 0.0f) return 0;
  const float ux = dx / d, uy = dy / d;
  // Each offset is rounded away from zero.
  int ox = static_cast<int>(std::floor(s.m_lazyRadius * ux));
  if (px < sx) ox += 1;
  int oy = static_cast<int>(std::floor(s.m_lazyRadius * uy));
  if (py < sy) oy += 1;
  s.m_strokeX = static_cast<int>(px) + ox;
  s.m_strokeY = static_cast<int>(py) + oy;
  return 1;
}

// In lazy mode the release lands on the trailing stroke point, not on the pointer, which may be a
// radius away. Both branches set x and y, so callers may pass them uninitialised.
void QvViewInput::ReleasePoint(int& x, int& y) {
  QvView& s = m_scene;
  if (s.m_lazyMouse) {
    x = s.m_strokeX;
    y = s.m_strokeY;
    s.m_strokeActive = 0;
  } else {
    x = s.m_mouseX;
    y = s.m_mouseY;
  }
}

bool QvViewInput::LeftDown(const QvMouseInput& e) {
  QvView& s = m_scene;
  s.m_pressure = 1.0f;
  m_window.CaptureMouse();
  s.m_vertexDragged = 0;
  m_window.FocusMainFrame();
  // Chosen before m_buttonDown is overwritten, so the choice sees which button was held until this
  // press.
  s.m_navigationMode = QvCamera::ChooseNavigationMode(s.m_mouseType, QvCamera::BUTTON_LEFT,
                                                      s.m_buttonDown, e.alt, e.ctrl);
  // Previous and current position start out equal, so the first drag motion is measured from the
  // press.
  s.m_prevMouseX = s.m_mouseX = e.x;
  s.m_prevMouseY = s.m_mouseY = e.y;
  s.m_cornerDrag = 0;
  if (e.ctrl) {
    s.m_cornerHover = 0;
    const int zone = CornerZone(e.x, e.y, m_window.ClientWidth(), m_window.ClientHeight());
    if (zone) {
      s.m_cornerDrag = 1;
      s.m_corner = zone;
      // The main frame starts resizing the view's margins.
      m_window.ForwardToParent();
    }
  }
  s.m_buttonDown = QvCamera::BUTTON_LEFT;
  if (s.m_lazyMouse) {
    // Stroke point and lazy pointer start together, so the stroke stays at the press until the
    // pointer is more than a radius away.
    s.m_strokeX = s.m_lazyPointerX = s.m_mouseX;
    s.m_strokeY = s.m_lazyPointerY = s.m_mouseY;
    s.m_strokeActive = 1;
  }
  // A corner press still reaches the tool and the extensions.
  {
    // The step ends with this block, before the status bar is updated.
    QvEditStep step(s);
    if (ToolInput()) s.m_tool->OnLMouseDown(s.m_mouseX, s.m_mouseY);
    s.DispatchMouseToExtensions(QV_MOUSE_LDOWN, s.m_mouseX, s.m_mouseY);
  }
  m_window.UpdateStatusBar();
  return true;
}

// Reports the stored pointer position and leaves the button, capture and stroke state alone.
bool QvViewInput::LeftDClick(const QvMouseInput&) {
  QvView& s = m_scene;
  QvEditStep step(s);
  if (ToolInput()) s.m_tool->OnMouseDClick(s.m_mouseX, s.m_mouseY);
  s.DispatchMouseToExtensions(QV_MOUSE_DCLICK, s.m_mouseX, s.m_mouseY);
  return true;
}

bool QvViewInput::LeftUp(const QvMouseInput&) {
  QvView& s = m_scene;
  QvEditStep step(s);
  m_window.ReleaseMouse();
  // The button and corner state are cleared before the tool and extensions hear of the release, so
  // their handlers already see no button down.
  s.m_buttonDown = QvCamera::BUTTON_NONE;
  s.m_pressure = 1.0f;
  s.m_cornerDrag = 0;
  int x, y;
  ReleasePoint(x, y);
  if (ToolInput()) s.m_tool->OnLMouseUp(x, y);
  s.DispatchMouseToExtensions(QV_MOUSE_LUP, x, y);
  m_window.UpdateStatusBar();
  step.Redraw();
  return true;
}

bool QvViewInput::RightDown(const QvMouseInput& e) {
  QvView& s = m_scene;
  QvEditStep step(s);
  m_window.CaptureMouse();
  s.m_buttonDown = QvCamera::BUTTON_RIGHT;
  s.m_navigationMode = QvCamera::ChooseNavigationMode(s.m_mouseType, QvCamera::BUTTON_RIGHT,
                                                      s.m_buttonDown, e.alt, e.ctrl);
  // The press is reported where the pointer last moved or pressed, not at
  // the event's own position.
  if (s.m_lazyMouse) {
    s.m_strokeX = s.m_lazyPointerX = s.m_mouseX;
    s.m_strokeY = s.m_lazyPointerY = s.m_mouseY;
    s.m_strokeActive = 1;
  }
  if (ToolInput()) s.m_tool->OnRMouseDown(s.m_mouseX, s.m_mouseY);
  s.DispatchMouseToExtensions(QV_MOUSE_RDOWN, s.m_mouseX, s.m_mouseY);
  return true;
}

bool QvViewInput::RightUp(const QvMouseInput&) {
  QvView& s = m_scene;
  QvEditStep step(s);
  m_window.ReleaseMouse();
  s.m_buttonDown = QvCamera::BUTTON_NONE;
  int x, y;
  ReleasePoint(x, y);
  if (ToolInput()) s.m_tool->OnRMouseUp(x, y);
  s.DispatchMouseToExtensions(QV_MOUSE_RUP, x, y);
  step.Redraw();
  return true;
}

bool QvViewInput::MiddleDown(const QvMouseInput& e) {
  QvView& s = m_scene;
  QvEditStep step(s);
  m_window.CaptureMouse();
  s.m_navigationMode = QvCamera::ChooseNavigationMode(s.m_mouseType, QvCamera::BUTTON_MIDDLE,
                                                      s.m_buttonDown, e.alt, e.ctrl);
  s.m_buttonDown = QvCamera::BUTTON_MIDDLE;
  s.m_prevMouseX = s.m_mouseX = e.x;
  s.m_prevMouseY = s.m_mouseY = e.y;
  if (e.space) {
    // Space + middle opens the main frame's menus; the tool never sees it.
    m_window.ForwardToParent();
    // By now the mouse is captured and the button and position are recorded, but no lazy stroke
    // has been started.
    return true;
  }
  if (s.m_lazyMouse) {
    s.m_strokeX = s.m_lazyPointerX = s.m_mouseX;
    s.m_strokeY = s.m_lazyPointerY = s.m_mouseY;
    s.m_strokeActive = 1;
  }
  if (ToolInput()) s.m_tool->OnMMouseDown(s.m_mouseX, s.m_mouseY);
  s.DispatchMouseToExtensions(QV_MOUSE_MDOWN, s.m_mouseX, s.m_mouseY);
  return false;
}

bool QvViewInput::MiddleUp(const QvMouseInput&) {
  QvView& s = m_scene;
  QvEditStep step(s);
  m_window.ReleaseMouse();
  s.m_buttonDown = QvCamera::BUTTON_NONE;
  int x, y;
  ReleasePoint(x, y);
  if (ToolInput()) s.m_tool->OnMMouseUp(x, y);
  s.DispatchMouseToExtensions(QV_MOUSE_MUP, x, y);
  step.Redraw();
  return false;
}

// Both rules work on one copy of the camera, written back once at the end, so the second adds to
// what the first did. The mode was fixed at the button press; changing modifiers during a drag
// changes which rules apply, not the mode.
void QvViewInput::ApplyCameraRules(const QvMouseInput& e) {
  QvView& s = m_scene;
  if (!e.anyButton) return;
  QvCamera camera = s.Camera();
  const int dx = s.m_mouseX - s.m_prevMouseX, dy = s.m_mouseY - s.m_prevMouseY;
  // Rule A, mouse type 3: any drag without Shift rotates or pans.
  if (s.m_mouseType == 3 && !e.shift) {
    s.m_navigating = 1;
    if (s.m_navigationMode == QvCamera::NAV_ROTATE) camera.Rotate(dx, dy, s.m_rotateSpeed);
    if (s.m_navigationMode == QvCamera::NAV_PAN) camera.Pan(dx, dy, s.m_panSpeed);
  }
  // Rule B, any type: drags with Alt. With type 3 both rules can apply, and
  // the camera then moves twice for the one event.
  if (e.alt) {
    if (s.m_mouseType == 1 || s.m_mouseType == 2) s.m_navigating = 1;
    camera.Navigate(s.m_navigationMode, dx, dy, s.m_rotateSpeed, s.m_zoomSpeed, s.m_panSpeed);
  }
  s.SetCamera(camera);
}

bool QvViewInput::Motion(const QvMouseInput& e) {
  QvView& s = m_scene;
  // Worked out afresh for each motion: a corner drag, a corner hover or a camera rule sets it
  // again below.
  s.m_navigating = 0;
  // A corner drag belongs to the parent alone. The stored pointer stays where it was, and neither
  // the tool nor the extensions hear the motion.
  if (s.m_cornerDrag) {
    s.m_navigating = 1;
    m_window.ForwardToParent();
    return false;
  }
  {
    QvEditStep step(s);
    s.m_mouseX = e.x;
    s.m_mouseY = e.y;
    s.m_cornerHover = 0;
    if (e.ctrl) {
      const int zone = CornerZone(e.x, e.y, m_window.ClientWidth(), m_window.ClientHeight());
      if (zone) {
        s.m_cornerHover = 1;
        s.m_corner = zone;
        s.m_navigating = 1;
      }
    }
    // Must run after the new position is stored and before the previous one is overtaken below, or
    // the movement would come out as zero.
    ApplyCameraRules(e);
    if (s.m_lazyMouse && s.m_strokeActive && !s.m_navigating) {
      s.m_lazyPointerX = s.m_mouseX;
      s.m_lazyPointerY = s.m_mouseY;
      // Within the lazy radius the stroke point stays and nobody hears of it.
      if (StrokeStep()) {
        if (ToolInput()) s.m_tool->OnMouseMove(s.m_strokeX, s.m_strokeY);
        s.DispatchMouseToExtensions(QV_MOUSE_MOVE, s.m_strokeX, s.m_strokeY);
      }
    } else {
      // Tools hear camera drags too; they tell them apart by m_navigating.
      if (ToolInput()) s.m_tool->OnMouseMove(s.m_mouseX, s.m_mouseY);
      s.DispatchMouseToExtensions(QV_MOUSE_MOVE, s.m_mouseX, s.m_mouseY);
    }
    s.m_prevMouseX = s.m_mouseX;
    s.m_prevMouseY = s.m_mouseY;
    step.Redraw();
  }
  m_window.ForwardToParent();
  return false;
}

// The stored pointer position and m_navigating stay as the last motion or press left them; the
// tool gets the event's own position.
bool QvViewInput::Wheel(const QvMouseInput& e) {
  QvView& s = m_scene;
  {
    QvEditStep step(s);
    QvCamera camera = s.Camera();
    camera.Wheel(e.wheelRotation, s.m_zoomSpeed);
    s.SetCamera(camera);
    // The tool hears the wheel as a motion; the extensions never do.
    if (ToolInput()) s.m_tool->OnMouseMove(e.x, e.y);
    step.Redraw();
  }
  // The pause comes after the step has closed, so it does not hold the step open.
  m_window.Pause(10);
  return false;
}

void QvViewInput::Enter() {
  QvView& s = m_scene;
  QvEditStep step(s);
  // The default goes on first, so a tool without a cursor of its own leaves the default showing.
  m_window.SetViewCursor(QvCursorHandle());
  if (ToolInput()) {
    if (s.m_tool->m_cursor) m_window.SetViewCursor(s.m_tool->m_cursor);
    m_window.FocusMainFrame();
  }
  s.BroadcastNotify(NOTIFY_MOUSE_ENTERED);
  m_window.HideTip();
}

void QvViewInput::Leave() {
  QvView& s = m_scene;
  QvEditStep step(s);
  // Only the hover ends here; m_cornerDrag stays set, so a corner drag goes on outside the view
  // until the left button is released.
  s.m_cornerHover = 0;
  if (ToolInput()) m_window.SetViewCursor(s.m_tool->m_cursor);
  s.BroadcastNotify(NOTIFY_MOUSE_LEFT);
  step.Redraw();
}

void QvViewInput::CommandStarting() {
  if (ToolInput()) m_scene.m_tool->EndDrag();
}

// The tool updates before the extensions, which get this call even while their mouse input is
// switched off.
void QvViewInput::CommandExecuted() {
  if (ToolInput()) m_scene.m_tool->OnUpdate();
  m_scene.ExtensionsOnUpdate();
}

// When there is no tool or its input is off, the cursor on the view stays as it is.
void QvViewInput::UpdateToolCursor(int quiet) {
  QvView& s = m_scene;
  if (!ToolInput()) return;
  if (!quiet) s.Log("Tool is valid, getting cursor...\n");
  const QvCursorHandle cursor = s.m_tool->m_cursor;
  if (cursor) {
    if (!quiet) s.Log("Done getting cursor...\n");
  } else {
    if (!quiet) s.Log("Couldn't get cursor, switching to default cursor...\n");
    if (!quiet) s.Log("Done switching to default cursor...\n");
  }
  if (!quiet) s.Log("Setting cursor...\n");
  // The branches above only log; a null cursor is passed on as it is and selects the window's
  // default.
  m_window.SetViewCursor(cursor);
  if (!quiet) s.Log("Done setting cursor...\n");
}
