/*
 * Paints the falloff bell and turns mouse movement into new control points. Painting also works
 * out the layout: it stores the half width, the height and the handle pixels, and motion picks and
 * drags against those stored numbers, so they describe the last paint. Hovering chooses the active
 * handle, a press freezes that choice and remembers both points, motion moves the chosen point,
 * and a release queues the command. The resource handler creates the control in two steps, default
 * construction and then Create.
 */
#include "widgets/QvFalloff.h"

#include <wx/dcbuffer.h>

#include "widgets/QvEvents.h"

// QvOptionWindow declares no class information of its own, so the nearest ancestor that does is
// named as the base.
wxIMPLEMENT_DYNAMIC_CLASS(QvFalloff, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(QvFalloffHandler, wxXmlResourceHandler);

namespace {
const wxColour kBackground(160, 160, 160);
const wxColour kOutline(0, 0, 0);
const wxColour kArea(210, 210, 210);
const wxColour kTangent(255, 255, 255);
const wxColour kHandle(255, 0, 0);
const wxColour kActiveHandle(255, 255, 0);
constexpr int kHandleRadius = 6;
}  // namespace

bool QvFalloff::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name) {
  // Every pixel is painted through the buffer: no erase beforehand.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  return CreateOption(parent, id, label, pos, size, style, name);
}

void QvFalloff::SetControlPoints(float x1, float y1, float x2, float y2) {
  m_p1 = QvPoint2{x1, y1};
  m_p2 = QvPoint2{x2, y2};
  // The points may be set before Create has made the native window; then there is nothing to
  // redraw yet.
  if (GetHandle()) Refresh();
}

void QvFalloff::GetControlPoints(float* x1, float* y1, float* x2, float* y2) const {
  *x1 = m_p1.x;
  *y1 = m_p1.y;
  *x2 = m_p2.x;
  *y2 = m_p2.y;
}

void QvFalloff::Evaluate(float t) {
  // Saved before it is overwritten: OnPaint joins the two samples into one strip, so calls must
  // come in rising t.
  m_previous = m_current;
  m_current = QvBezier(m_p0, m_p1, m_p2, m_p3, t);
}

void QvFalloff::OnPaint(wxPaintEvent& event) {
  wxBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  m_width = size.x;
  m_height = size.y;
  // Rounded down: a width of 101 gives 50 pixels to each side.
  m_half = static_cast<int>(m_width * 0.5);
  const int s = m_half, h = m_height;

  dc.SetBrush(wxBrush(kBackground, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(kOutline, 1));
  dc.DrawRectangle(0, 0, m_width, m_height);

  // The area under the curve, strip by strip on both sides of the centre.
  dc.SetBrush(wxBrush(kArea, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(kArea, 3));
  for (int i = 0; i < s; ++i) {
    Evaluate(static_cast<float>(i) / static_cast<float>(s));
    // The first sample only fills m_current; a strip needs two samples, so drawing starts at the
    // second.
    if (i == 0) continue;
    const int cx = static_cast<int>(s * m_current.x), px = static_cast<int>(s * m_previous.x);
    // Pixel rows grow downwards while the weight grows upwards, hence the subtraction: with h 100,
    // a weight of 0.25 lands on row 75.
    const int cy = h - static_cast<int>(h * m_current.y);
    const int py = h - static_cast<int>(h * m_previous.y);
    // A four-sided strip from the two samples down to the bottom edge. With s 50, x 0.5 lies at
    // column 75 here and at column 25 in the mirrored strip.
    const wxPoint right[] = {{s + cx, cy}, {s + px, py}, {s + px, h}, {s + cx, h}};
    const wxPoint left[] = {{s - cx, cy}, {s - px, py}, {s - px, h}, {s - cx, h}};
    dc.DrawPolygon(4, right);
    dc.DrawPolygon(4, left);
  }

  // Kept in members because OnMotion compares the pointer with these pixels.
  QvFalloffPixel(m_p1, s, h, &m_h1x, &m_h1y);
  QvFalloffPixel(m_p2, s, h, &m_h2x, &m_h2y);
  dc.SetPen(wxPen(kTangent, 1, wxPENSTYLE_DOT));
  // The tangents start at the curve's fixed ends: the top of the centre line and the bottom right
  // corner.
  dc.DrawLine(s, 0, m_h1x, m_h1y);
  dc.DrawLine(m_width, m_height, m_h2x, m_h2y);

  const wxColour first = m_active == kFirst ? kActiveHandle : kHandle;
  const wxColour second = m_active == kSecond ? kActiveHandle : kHandle;
  dc.SetBrush(wxBrush(first, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(first, 1));
  dc.DrawCircle(m_h1x, m_h1y, kHandleRadius);
  dc.SetBrush(wxBrush(second, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(second, 1));
  dc.DrawCircle(m_h2x, m_h2y, kHandleRadius);

  // The strips and tangents have painted over the border, so it is drawn again, with no fill to
  // keep the picture.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(kOutline, 1));
  dc.DrawRectangle(0, 0, m_width, m_height);
  event.Skip();
}

// Does not pick a handle itself: it relies on the m_active the last unpressed motion left.
void QvFalloff::OnLeftDown(wxMouseEvent& event) {
  m_pressed = true;
  m_pointerX = m_pressX = event.GetX();
  m_pointerY = m_pressY = event.GetY();
  if (!HasCapture()) CaptureMouse();
  // A drag is worked out from these copies and the whole distance since the press, so rounding
  // does not build up from one motion to the next.
  m_p1AtPress = m_p1;
  m_p2AtPress = m_p2;
  Refresh();
  event.Skip();
}

void QvFalloff::OnMotion(wxMouseEvent& event) {
  PostTip(GetName());
  m_pointerX = event.GetX();
  m_pointerY = event.GetY();
  // Picking stops while the button is down, so a pointer that outruns its handle keeps dragging
  // it, and a press on no handle moves nothing until the release.
  if (!m_pressed) {
    m_active = QvFalloffPick(m_pointerX, m_pointerY, m_h1x, m_h1y, m_h2x, m_h2y);
  } else if (m_active == kFirst) {
    m_p1 =
        QvFalloffDrag(m_p1AtPress, m_pointerX - m_pressX, m_pointerY - m_pressY, m_half, m_height);
  } else if (m_active == kSecond) {
    m_p2 =
        QvFalloffDrag(m_p2AtPress, m_pointerX - m_pressX, m_pointerY - m_pressY, m_half, m_height);
  }
  Refresh();
}

void QvFalloff::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  const bool wasPressed = m_pressed;
  m_pressed = false;
  event.Skip();
  // A release without a press here, or after the capture was lost, queues nothing. A press and
  // release on a handle without movement still does.
  if (wasPressed && m_active != kNone) QueueCommand(wxEVT_BUTTON);
  Refresh();
}

void QvFalloff::OnEnter(wxMouseEvent& event) {
  PostTip(GetName());
  Refresh();
  event.Skip();
}

void QvFalloff::OnLeave(wxMouseEvent& event) {
  PostTip("none");
  Refresh();
  event.Skip();
}

// The drag ends where it was: the points keep their dragged values and no command is queued. The
// toolkit requires a window that captures the mouse to handle this event.
void QvFalloff::OnCaptureLost(wxMouseCaptureLostEvent&) {
  m_pressed = false;
  Refresh();
}

QvFalloffHandler::QvFalloffHandler() : QvOptionHandler("QvFalloff") {}

wxObject* QvFalloffHandler::DoCreateResource() { return CreateOption<QvFalloff>(); }

// Event tables last: the formatter leaves them alone from here on.
// clang-format off
wxBEGIN_EVENT_TABLE(QvFalloff, QvOptionWindow)
  EVT_PAINT(QvFalloff::OnPaint)
  EVT_ERASE_BACKGROUND(QvFalloff::OnEraseBackground)
  EVT_LEFT_DOWN(QvFalloff::OnLeftDown)
  EVT_LEFT_UP(QvFalloff::OnLeftUp)
  EVT_MOTION(QvFalloff::OnMotion)
  EVT_ENTER_WINDOW(QvFalloff::OnEnter)
  EVT_LEAVE_WINDOW(QvFalloff::OnLeave)
  EVT_RIGHT_UP(QvFalloff::OnRightUp)
  EVT_MOUSE_CAPTURE_LOST(QvFalloff::OnCaptureLost)
wxEND_EVENT_TABLE()
