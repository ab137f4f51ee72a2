// How the 3D view routes pointer input: it keeps the pointer and button
// state in the scene, moves the camera when the navigation rules say so and
// hands every mouse event first to the current tool and then to every
// extension, all inside one edit step (scene/QvEditStep.h), so that the
// edits the event makes are shown and drawn once, after everyone had it.
// The view's window handlers translate toolkit events into these calls;
// what needs the window (mouse capture, focus, forwarding to the parent,
// cursors) goes through QvViewInputWindow, so the routing itself runs and
// is tested without a display.
#pragma once

#include "view/QvCursorHandle.h"
#include "view/QvHeldKeys.h"
#include "view/QvView.h"

// One mouse event in window coordinates (origin top-left, y down), with the
// modifier keys held.
struct QvMouseInput : QvHeldKeys {
  int x = 0, y = 0;
  bool space = false;      // the Space key is held
  bool anyButton = false;  // some button is down during this event
  int wheelRotation = 0;   // signed, for the wheel
};

// The window's side of the routing.
class QvViewInputWindow {
 public:
  virtual ~QvViewInputWindow() = default;
  virtual void CaptureMouse() {}
  virtual void ReleaseMouse() {}
  // The main frame takes the keyboard focus (left presses, pointer entering).
  virtual void FocusMainFrame() {}
  // Lets the parent window process the current event, in its coordinates.
  virtual void ForwardToParent() {}
  virtual void UpdateStatusBar() {}
  // Null: the window's default cursor.
  virtual void SetViewCursor(QvCursorHandle cursor) { (void)cursor; }
  virtual void HideTip() {}
  virtual int ClientWidth() { return 0; }
  virtual int ClientHeight() { return 0; }
  virtual void Pause(int milliseconds) { (void)milliseconds; }
};

class QvViewInput {
 public:
  QvViewInput(QvView& scene, QvViewInputWindow& window) : m_scene(scene), m_window(window) {}

  // Each returns whether the event should also get the toolkit's default
  // processing.
  bool LeftDown(const QvMouseInput& e);
  bool LeftDClick(const QvMouseInput& e);
  bool LeftUp(const QvMouseInput& e);
  bool RightDown(const QvMouseInput& e);
  bool RightUp(const QvMouseInput& e);
  bool MiddleDown(const QvMouseInput& e);
  bool MiddleUp(const QvMouseInput& e);
  bool Motion(const QvMouseInput& e);
  bool Wheel(const QvMouseInput& e);
  void Enter();
  void Leave();

  // Before every command the main frame runs: the tool's EndDrag.
  void CommandStarting();
  // After every command the main frame runs: the tool's and every
  // extension's OnUpdate.
  void CommandExecuted();
  // Puts the current tool's cursor on the view; quiet 0 logs each step.
  void UpdateToolCursor(int quiet);

  // The lazy-mouse step: drags the stroke point after the lazy pointer on a
  // string of the lazy radius; 1 when it moved.
  int StrokeStep();
  // The corner zone (1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left)
  // holding (x, y) in a view of w x h, else 0.
  static int CornerZone(int x, int y, int w, int h);

 private:
  bool ToolInput() const { return m_scene.m_tool && !m_scene.m_toolInputOff; }
  // The point a release reports; ends a lazy stroke.
  void ReleasePoint(int& x, int& y);
  void ApplyCameraRules(const QvMouseInput& e);

  QvView& m_scene;
  QvViewInputWindow& m_window;
};
