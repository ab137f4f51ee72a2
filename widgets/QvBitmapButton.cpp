#include "widgets/QvBitmapButton.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "widgets/QvEvents.h"

namespace {

const char* const kPlacementLabels[kQvPlacementCount] = {
    "Stick left",     "Stick horizontal", "Stick right", "Stick top",
    "Stick vertical", "Stick bottom",     "Hide",
};

constexpr int kPlainMenuIds[kQvPlacementCount] = {5000, 5001, 5002, 5003, 5004, 5005, 5006};
constexpr int kCheckMenuIds[kQvPlacementCount] = {5006, 5007, 5008, 5009, 5010, 5011, 5013};

}  // namespace

QvSkinButtonWindow::QvSkinButtonWindow(wxEvtHandler* target, wxWindow* parent, wxWindowID id,
                                       int check, int checked, const wxPoint& pos,
                                       const wxString& name, const int* menuIds)
    : wxWindow(parent, id, pos, wxSize(20, 20), wxNO_BORDER, name),
      QvSkinButton(name.utf8_string(), check, checked),
      m_target(target),
      m_clickId(id) {
  // The image and the panel's colour behind it are drawn in one go.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_buttonX = pos.x;
  m_buttonY = pos.y;
  for (int i = 0; i < kQvPlacementCount; ++i) {
    m_menuIds[i] = menuIds[i];
    m_menu.Append(menuIds[i], kPlacementLabels[i]);
    if (i == kQvStickRight || i == kQvStickBottom) m_menu.AppendSeparator();
  }
  Bind(wxEVT_MENU, &QvSkinButtonWindow::OnPlacement, this, menuIds[0],
       menuIds[kQvPlacementCount - 1]);
  // Hidden until the layout shows it.
  m_shown = 0;
  Hide();
}

void QvSkinButtonWindow::SetCurrentBitmap(const wxBitmap& image) { m_currentImage = image; }

void QvSkinButtonWindow::SetChecked(bool checked) {
  m_checked = checked ? 1 : 0;
  SetCurrentImage(NormalImage());
  Refresh(false);
}

void QvSkinButtonWindow::LoadImage(QvSkinImage which, const std::string& path) {
  QvSkinButton::LoadImage(which, path);
  wxImage image;
  {
    // A missing image leaves an empty one: the button exists unseen.
    wxLogNull quiet;
    image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
  }
  m_images[which] = image.IsOk() ? wxBitmap(image) : wxBitmap();
}

void QvSkinButtonWindow::SetCurrentImage(QvSkinImage which) {
  QvSkinButton::SetCurrentImage(which);
  m_currentImage = m_images[which];
}

void QvSkinButtonWindow::FitToImage(QvSkinImage which) {
  const wxBitmap& image = m_images[which];
  if (image.IsOk()) {
    SetSize(image.GetWidth(), image.GetHeight());
  } else {
    SetSize(0, 0);
  }
}

void QvSkinButtonWindow::MoveButton(int x, int y) {
  QvSkinButton::MoveButton(x, y);
  Move(x, y);
  Update();
}

void QvSkinButtonWindow::ShowButton(bool show) {
  QvSkinButton::ShowButton(show);
  Show(show);
}

void QvSkinButtonWindow::SetTip(const std::string& tip) {
  QvSkinButton::SetTip(tip);
  SetToolTip(wxString::FromUTF8(tip));
}

void QvSkinButtonWindow::QueueClick() {
  wxCommandEvent click(wxEVT_BUTTON, m_clickId);
  if (m_target) m_target->AddPendingEvent(click);
}

void QvSkinButtonWindow::PostButtonTip(const std::string& name) {
  PostTip(wxString::FromUTF8(name));
}

void QvSkinButtonWindow::ParentSize(int& w, int& h) const {
  w = h = 0;
  if (GetParent()) GetParent()->GetClientSize(&w, &h);
}

bool QvSkinButtonWindow::CtrlDown(const wxMouseEvent& event) const {
  return event.ControlDown() || wxGetKeyState(WXK_CONTROL);
}

void QvSkinButtonWindow::RepaintParent() {
  if (wxWindow* parent = GetParent()) parent->Update();
}

void QvSkinButtonWindow::OnLeftDown(wxMouseEvent& event) {
  const bool ctrl = CtrlDown(event);
  LeftDown(ctrl, event.GetX(), event.GetY());
  if (!HasCapture()) CaptureMouse();
  // A check button pressed with Ctrl is being moved: the press stays here.
  if (!IsCheckButton() || !ctrl) event.Skip();
}

void QvSkinButtonWindow::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  LeftUp(CtrlDown(event));
  event.Skip();
}

void QvSkinButtonWindow::OnMotion(wxMouseEvent& event) {
  Motion(CtrlDown(event), event.Dragging(), event.GetX(), event.GetY());
}

void QvSkinButtonWindow::OnRightUp(wxMouseEvent& event) {
  if (!RightUp(CtrlDown(event))) return;
  PopupMenu(&m_menu, event.GetPosition());
  event.Skip();
  Refresh(false);
}

void QvSkinButtonWindow::OnEnter(wxMouseEvent& event) {
  Enter();
  event.Skip();
  RepaintParent();
}

void QvSkinButtonWindow::OnLeave(wxMouseEvent& event) {
  Leave();
  RepaintParent();
  event.Skip();
}

void QvSkinButtonWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Another window took the pointer (a menu, a dialog): the press ends
  // without a click.
  m_pressed = 0;
  SetCurrentImage(NormalImage());
  Refresh(false);
}

void QvSkinButtonWindow::OnKey(wxKeyEvent& event) {
  // The frame's keys (hotkeys, Tab) work over the buttons too.
  if (wxWindow* parent = GetParent()) {
    if (!parent->ProcessWindowEvent(event)) event.Skip();
  }
}

void QvSkinButtonWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // The panel's colour behind the image, so that its soft edges blend with
  // what surrounds the button.
  const wxColour behind = GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK;
  dc.SetBackground(wxBrush(behind));
  dc.Clear();
  if (m_currentImage.IsOk()) dc.DrawBitmap(m_currentImage, 0, 0, true);
}

void QvSkinButtonWindow::OnPlacement(wxCommandEvent& event) {
  for (int i = 0; i < kQvPlacementCount; ++i) {
    if (m_menuIds[i] == event.GetId()) {
      Place(static_cast<QvSkinPlacement>(i));
      return;
    }
  }
}

// clang-format off
wxBEGIN_EVENT_TABLE(QvSkinButtonWindow, wxWindow)
  EVT_LEFT_DOWN(QvSkinButtonWindow::OnLeftDown)
  EVT_LEFT_UP(QvSkinButtonWindow::OnLeftUp)
  EVT_MOTION(QvSkinButtonWindow::OnMotion)
  EVT_RIGHT_UP(QvSkinButtonWindow::OnRightUp)
  EVT_ENTER_WINDOW(QvSkinButtonWindow::OnEnter)
  EVT_LEAVE_WINDOW(QvSkinButtonWindow::OnLeave)
  EVT_MOUSE_CAPTURE_LOST(QvSkinButtonWindow::OnCaptureLost)
  EVT_KEY_DOWN(QvSkinButtonWindow::OnKey)
  EVT_KEY_UP(QvSkinButtonWindow::OnKey)
  EVT_ERASE_BACKGROUND(QvSkinButtonWindow::OnEraseBackground)
  EVT_PAINT(QvSkinButtonWindow::OnPaint)
wxEND_EVENT_TABLE()
    // clang-format on

    QvBitmapButton::QvBitmapButton(wxEvtHandler* target, wxWindow* parent, wxWindowID id,
                                   const wxBitmap& image, const wxPoint& pos, const wxSize& size,
                                   long style, const wxValidator& validator, const wxString& name)
    : QvSkinButtonWindow(target, parent, id, 0, 0, pos, name, kPlainMenuIds) {
  (void)size, (void)style, (void)validator;
  for (int i = kQvImageNormal; i <= kQvImagePressed; ++i) m_images[i] = image;
  SetCurrentImage(kQvImageNormal);
  SetSize(image.IsOk() ? image.GetWidth() : 0, image.IsOk() ? image.GetHeight() : 0);
}

QvBitmapButtonCheck::QvBitmapButtonCheck(wxEvtHandler* target, wxWindow* parent, wxWindowID id,
                                         int checked, const wxBitmap& unchecked,
                                         const wxBitmap& checkedImage, const wxPoint& pos,
                                         const wxSize& size, long style,
                                         const wxValidator& validator, const wxString& name)
    : QvSkinButtonWindow(target, parent, id, 1, checked, pos, name, kCheckMenuIds) {
  (void)size, (void)style, (void)validator;
  for (int i = kQvImageNormal; i <= kQvImagePressed; ++i) m_images[i] = unchecked;
  for (int i = kQvImageCheckedNormal; i <= kQvImageCheckedPressed; ++i) m_images[i] = checkedImage;
  SetCurrentImage(NormalImage());
  SetSize(unchecked.IsOk() ? unchecked.GetWidth() : 0,
          unchecked.IsOk() ? unchecked.GetHeight() : 0);
}
