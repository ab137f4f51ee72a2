/*
 * Carries the shared behaviour of the option controls from creation to click. The event table
 * leads to small forwarders that call the virtual Handle methods; these change m_pressed and
 * m_hover and ask for a redraw, and the redraw reaches the derived control's Paint, where
 * BeginPaint turns the two states into a fill colour. A click needs a press followed by a release,
 * with the mouse captured in between. The resource handler at the end matches nodes by class name
 * and supplies sizes for creation.
 */
#include "widgets/QvOwnerDrawn.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "view/QvOptionRules.h"
#include "widgets/QvEvents.h"

// Used for both measuring and drawing, so a change here keeps PaintTextExtent and BeginPaint in
// agreement.
wxFont QvOptionWindow::PaintFont() {
  return wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                wxEmptyString, wxFONTENCODING_DEFAULT);
}

wxSize QvOptionWindow::PaintTextExtent(const wxString& text) const {
  const wxFont font = PaintFont();
  int w = 0, h = 0;
  // The font is passed in explicitly, so the control's own font neither matters nor changes.
  GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
  return wxSize(w, h);
}

bool QvOptionWindow::CreateOption(wxWindow* parent, wxWindowID id, const wxString& label,
                                  const wxPoint& pos, const wxSize& size, long style,
                                  const wxString& name) {
  // The border is taken off before the window exists: the toolkit draws
  // the border it was created with whatever the style says later.
  const long borderless = (style & ~wxBORDER_MASK) | wxNO_BORDER;
  if (!wxWindow::Create(parent, id, pos, size, borderless, name)) return false;
  if (GetSizer()) GetSizer()->Fit(this);
  SetWindowStyle(borderless);
  // The window's Create takes no label. TextNeeds and DrawButtonShape read it back through
  // GetLabel.
  SetLabel(label);
  SetName(name);
  return true;
}

void QvOptionWindow::QueueCommand(wxEventType type, bool byProgram) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  // Marked before queueing, because the queue takes a copy of the event.
  if (byProgram) QvMarkSetByProgram(event);
  // Handled later from the event loop, so the receiver does not run inside the mouse handler or
  // setter that queued it.
  GetEventHandler()->AddPendingEvent(event);
}

void QvOptionWindow::ReleasePointer() {
  if (HasCapture()) ReleaseMouse();
}

QvOwnerDrawn::QvOwnerDrawn() = default;

// Leaving clears only m_hover, so a press held outside the control still shows the pressed colour.
wxColour QvOwnerDrawn::FillColour(const wxColour& idle) const {
  if (m_pressed) return m_pressedColour;
  if (m_hover) return m_hoverColour;
  return idle;
}

void QvOwnerDrawn::BeginPaint(wxDC& dc, const wxColour& idle) const {
  dc.SetFont(PaintFont());
  dc.SetBrush(wxBrush(FillColour(idle), wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
}

void QvOwnerDrawn::DrawLabel(wxDC& dc, const wxString& text, int x, int y) const {
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(m_textColour);
  dc.DrawText(text, x, y);
}

wxSize QvOwnerDrawn::TextNeeds() const {
  // Clear of the rounded border on every side.
  const wxSize text = PaintTextExtent(GetLabel());
  // Four pixels on the left and right, two above and below: a text of 60 by 14 needs 68 by 18.
  return wxSize(text.x + 8, text.y + 4);
}

void QvOwnerDrawn::PaintButtonShape(wxDC& dc, const wxColour& idle, const wxColour& text) {
  BeginPaint(dc, idle);
  DrawButtonShape(dc, text);
}

// The caller must have selected the font as well as the brush and pen, since the label is measured
// with the font the dc holds.
void QvOwnerDrawn::DrawButtonShape(wxDC& dc, const wxColour& text) {
  const wxSize size = GetSize();
  // Starts one pixel in and ends at the far edge: a 50 by 20 control gets a shape 49 by 19 at (1,
  // 1).
  dc.DrawRoundedRectangle(1, 1, size.x - 1, size.y - 1, 5.0);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(GetLabel(), &tw, &th);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(text);
  // In a width of 50, a text 30 wide starts at 10; one 60 wide starts at -5 and is cut at both
  // ends.
  dc.DrawText(GetLabel(), (size.x - tw) / 2, (size.y - th) / 2);
}

void QvOwnerDrawn::HandleLeftDown(wxMouseEvent& event) {
  m_pressed = 1;
  Refresh();
  // A window must not capture the mouse again while it already holds it.
  if (!HasCapture()) CaptureMouse();
  event.Skip();
}

void QvOwnerDrawn::HandleLeftUp(wxMouseEvent& event) {
  // Comes before the check of m_pressed, so the capture is given up even when the release turns
  // out to be no click.
  ReleasePointer();
  // A release that follows no press here (the press went to another
  // window) is no click, nor is one away from the control.
  if (!m_pressed) return;
  // Cleared before Click, so code run from there already finds the control unpressed.
  m_pressed = 0;
  const wxSize size = GetClientSize();
  // While the mouse is captured the position may be negative or beyond the client size, which is
  // how a release outside shows.
  if (QvReleaseCompletes(true, ReleaseAnywhereCompletes(), event.GetX(), event.GetY(), size.x,
                         size.y)) {
    Click();
  }
  Refresh();
}

void QvOwnerDrawn::HandleMotion(wxMouseEvent&) { PostTip(GetName()); }

void QvOwnerDrawn::HandleEnter(wxMouseEvent& event) {
  PostTip(GetName());
  m_hover = 1;
  event.Skip();
  Refresh();
}

void QvOwnerDrawn::HandleLeave(wxMouseEvent& event) {
  PostTip("none");
  m_hover = 0;
  Refresh();
  event.Skip();
}

// A release that still arrives afterwards finds m_pressed at 0 and returns before Click.
void QvOwnerDrawn::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Another window took the pointer (a dialog, a grab): the press is
  // abandoned without a click.
  m_pressed = 0;
  Refresh();
}

void QvOwnerDrawn::OnPaint(wxPaintEvent&) {
  // A paint handler must create this dc even if nothing is drawn.
  wxPaintDC dc(this);
  Paint(dc);
}

QvOptionHandler::QvOptionHandler(const char* className) : m_className(className) {
  AddWindowStyles();
  // Adds no bit, but a style name has to be registered for GetStyle to accept it.
  AddStyle("wxALIGN_LEFT", 0);
  AddStyle("wxALIGN_RIGHT", 0x200);
  AddStyle("wxALIGN_CENTRE", 0x900);
  AddStyle("wxST_NO_AUTORESIZE", 0x1);
}

bool QvOptionHandler::CanHandle(wxXmlNode* node) { return IsOfClass(node, m_className); }

// Each component is replaced on its own: a size of -1 by 30 becomes 50 by 30.
wxSize QvOptionHandler::OptionSize() {
  wxSize size = GetSize();
  if (size.x <= 0) size.x = 50;
  if (size.y <= 0) size.y = 20;
  return size;
}

// Event tables last: the formatter leaves them alone from here on.
// clang-format off
wxBEGIN_EVENT_TABLE(QvOwnerDrawn, QvOptionWindow)
  EVT_ERASE_BACKGROUND(QvOwnerDrawn::OnEraseBackground)
  EVT_LEFT_DOWN(QvOwnerDrawn::OnLeftDown)
  EVT_RIGHT_UP(QvOwnerDrawn::OnRightUp)
  EVT_LEFT_UP(QvOwnerDrawn::OnLeftUp)
  EVT_LEFT_DCLICK(QvOwnerDrawn::OnDoubleClick)
  EVT_ENTER_WINDOW(QvOwnerDrawn::OnEnter)
  EVT_LEAVE_WINDOW(QvOwnerDrawn::OnLeave)
  EVT_MOTION(QvOwnerDrawn::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(QvOwnerDrawn::OnCaptureLost)
  EVT_PAINT(QvOwnerDrawn::OnPaint)
wxEND_EVENT_TABLE()
