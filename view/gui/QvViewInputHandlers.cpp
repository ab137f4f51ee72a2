// The view's mouse, key, enter and leave handlers: each turns the toolkit's
// event into a QvMouseInput for the routing in QvViewInput, and supplies
// what needs the window (capture, focus, forwarding to the parent, drawing,
// cursors). Also the tablet's start-up and polling, and the tool cursor.
#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <string>

#include "view/QvViewInput.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvCursorGui.h"
#include "view/gui/QvTabletXI2.h"

namespace {

// The window side of the routing for one event of the view.
class ViewWindow : public QvViewInputWindow {
 public:
  ViewWindow(Qv3DGLCanvas& view, wxEvent* event) : m_view(view), m_event(event) {}

  void CaptureMouse() override {
    if (!m_view.HasCapture()) m_view.CaptureMouse();
  }
  void ReleaseMouse() override {
    if (m_view.HasCapture()) m_view.ReleaseMouse();
  }
  void FocusMainFrame() override {
    if (wxWindow* frame = wxGetTopLevelParent(&m_view)) frame->SetFocus();
  }
  void ForwardToParent() override {
    wxWindow* parent = m_view.GetParent();
    if (!parent || !m_event) return;
    const wxPoint offset = m_view.GetPosition();
    if (auto* mouse = dynamic_cast<wxMouseEvent*>(m_event)) {
      wxMouseEvent copy(*mouse);
      copy.m_x += offset.x;
      copy.m_y += offset.y;
      copy.SetEventObject(parent);
      parent->GetEventHandler()->ProcessEvent(copy);
    }
  }
  void UpdateStatusBar() override { m_view.UpdateStatusBar(nullptr); }
  void SetViewCursor(QvCursorHandle handle) override {
    const wxCursor* cursor = QvCursorResolve(handle);
    m_view.SetCursor(cursor ? *cursor : wxNullCursor);
  }
  void HideTip() override { m_view.ShowTip("none"); }
  int ClientWidth() override { return m_view.GetClientSize().x; }
  int ClientHeight() override { return m_view.GetClientSize().y; }
  void Pause(int milliseconds) override { wxMilliSleep(milliseconds); }

 private:
  Qv3DGLCanvas& m_view;
  wxEvent* m_event;
};

QvMouseInput FromEvent(const wxMouseEvent& e) {
  QvMouseInput in;
  in.x = e.GetX();
  in.y = e.GetY();
  in.alt = e.AltDown();
  in.ctrl = e.ControlDown();
  in.shift = e.ShiftDown();
  in.space = wxGetKeyState(WXK_SPACE);
  in.anyButton = e.ButtonIsDown(wxMOUSE_BTN_ANY);
  in.wheelRotation = e.GetWheelRotation();
  return in;
}

}  // namespace

void Qv3DGLCanvas::BindInputHandlers() {
  Bind(wxEVT_LEFT_DOWN, &Qv3DGLCanvas::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &Qv3DGLCanvas::OnLeftDClick, this);
  Bind(wxEVT_LEFT_UP, &Qv3DGLCanvas::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &Qv3DGLCanvas::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &Qv3DGLCanvas::OnRightUp, this);
  Bind(wxEVT_MIDDLE_DOWN, &Qv3DGLCanvas::OnMiddleDown, this);
  Bind(wxEVT_MIDDLE_UP, &Qv3DGLCanvas::OnMiddleUp, this);
  Bind(wxEVT_MOTION, &Qv3DGLCanvas::OnMouseMove, this);
  Bind(wxEVT_MOUSEWHEEL, &Qv3DGLCanvas::OnMouseWheel, this);
  Bind(wxEVT_ENTER_WINDOW, &Qv3DGLCanvas::OnEnterWindow, this);
  Bind(wxEVT_LEAVE_WINDOW, &Qv3DGLCanvas::OnLeaveWindow, this);
  Bind(wxEVT_KEY_DOWN, &Qv3DGLCanvas::OnKeyDown, this);
  Bind(wxEVT_CHAR, &Qv3DGLCanvas::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &Qv3DGLCanvas::OnKeyUp, this);
  // Losing the capture (another window grabbed the pointer) ends the drag
  // as a release would not: the toolkit asserts unless it is handled.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_buttonDown = 0; });
}

#define QV_ROUTE(handler, call)                     \
  void Qv3DGLCanvas::handler(wxMouseEvent& event) { \
    PollTablet();                                   \
    ViewWindow window(*this, &event);               \
    QvViewInput input(*this, window);               \
    if (input.call(FromEvent(event))) event.Skip(); \
  }

QV_ROUTE(OnLeftDown, LeftDown)
QV_ROUTE(OnLeftDClick, LeftDClick)
QV_ROUTE(OnLeftUp, LeftUp)
QV_ROUTE(OnRightDown, RightDown)
QV_ROUTE(OnRightUp, RightUp)
QV_ROUTE(OnMiddleDown, MiddleDown)
QV_ROUTE(OnMiddleUp, MiddleUp)
QV_ROUTE(OnMouseMove, Motion)
QV_ROUTE(OnMouseWheel, Wheel)

#undef QV_ROUTE

void Qv3DGLCanvas::OnEnterWindow(wxMouseEvent& event) {
  ViewWindow window(*this, &event);
  QvViewInput(*this, window).Enter();
}

void Qv3DGLCanvas::OnLeaveWindow(wxMouseEvent& event) {
  ViewWindow window(*this, &event);
  QvViewInput(*this, window).Leave();
}

void Qv3DGLCanvas::OnKeyDown(wxKeyEvent& event) {
  // The view handles no key itself: the main frame's hotkeys do.
  if (wxWindow* parent = GetParent()) {
    wxKeyEvent copy(event);
    const wxPoint offset = GetPosition();
    copy.m_x += offset.x;
    copy.m_y += offset.y;
    copy.SetEventObject(parent);
    parent->SetFocus();
    parent->GetEventHandler()->ProcessEvent(copy);
  }
  UpdateStatusBar(nullptr);
  // Passed on: the toolkit matches menu accelerators and mnemonics only
  // after the focused window has left a key unhandled.
  event.Skip();
}

void Qv3DGLCanvas::OnKeyUp(wxKeyEvent& event) {
  if (wxWindow* parent = GetParent()) {
    wxKeyEvent copy(event);
    const wxPoint offset = GetPosition();
    copy.m_x += offset.x;
    copy.m_y += offset.y;
    copy.SetEventObject(parent);
    parent->GetEventHandler()->ProcessEvent(copy);
  }
  UpdateStatusBar(nullptr);
  event.Skip();
}

void Qv3DGLCanvas::OnCommandExecuted() {
  ViewWindow window(*this, nullptr);
  QvViewInput(*this, window).CommandExecuted();
}

void Qv3DGLCanvas::UpdateToolCursor(int quiet) {
  ViewWindow window(*this, nullptr);
  QvViewInput(*this, window).UpdateToolCursor(quiet);
}

void Qv3DGLCanvas::InitTablet() {
  m_tablet.Init(QvCreateXI2TabletBackend(), [this](const char* text) { Log(text); });
  m_pressure = m_tablet.m_pressure;
}

void Qv3DGLCanvas::PollTablet() {
  // Pen packets are taken before each mouse event, so a stroke point always
  // carries the pressure the pen had when it got there.
  if (m_tablet.Poll()) m_pressure = m_tablet.m_pressure;
}

void Qv3DGLCanvas::CloseTablet() {
  m_tablet.Shutdown([this](const char* text) { Log(text); });
}
