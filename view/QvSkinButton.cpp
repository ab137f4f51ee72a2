// The rules of a skin button: where its anchors put it, how a Ctrl drag
// snaps it to the grid, and what each pointer event does to its flags and
// its image.
#include "view/QvSkinButton.h"

namespace {

// A layout file may hold any number. Window places are worked out in a
// wider type and held within this many pixels of the origin, far beyond
// any screen, so that no sum of them overflows.
constexpr long long kMaxPlace = 1 << 24;

int HeldPlace(long long v) {
  return static_cast<int>(v < -kMaxPlace ? -kMaxPlace : v > kMaxPlace ? kMaxPlace : v);
}

}  // namespace

int QvAnchoredCoordinate(int anchor, int offset, int size, int current) {
  switch (anchor) {
    case -1:
      return HeldPlace(offset);
    case 0:
      return HeldPlace(static_cast<long long>(size / 2) + offset);
    case 1:
      return HeldPlace(static_cast<long long>(size) - offset);
    default:
      return current;
  }
}

int QvAnchorOffset(int anchor, int position, int size) {
  switch (anchor) {
    case -1:
      return HeldPlace(position);
    case 0:
      return HeldPlace(static_cast<long long>(position) - size / 2);
    case 1:
      return HeldPlace(static_cast<long long>(size) - position);
    default:
      return position;
  }
}

int QvDragCoordinate(int gridStep, int pointer, int press, int current) {
  // A grid step of 0 or less (a layout file may say so) means no snapping.
  const long long g = gridStep > 0 ? gridStep : 1;
  // Integer division truncates toward zero, so places past the origin snap
  // toward it.
  const long long place = static_cast<long long>(pointer) - press + current;
  return HeldPlace(g * (HeldPlace(place) / g));
}

QvSkinButton::QvSkinButton(const std::string& name, int check, int checked)
    : m_commandName(name), m_check(check ? 1 : 0), m_checked(checked ? 1 : 0) {
  m_current = NormalImage();
}

QvSkinImage QvSkinButton::StateImage(QvSkinImage plain) const {
  if (!m_check || !m_checked) return plain;
  return static_cast<QvSkinImage>(plain + kQvImageCheckedNormal);
}

void QvSkinButton::SetChecked(bool checked) {
  m_checked = checked ? 1 : 0;
  ShowImage(NormalImage());
}

void QvSkinButton::LeftDown(bool ctrl, int x, int y) {
  // A check button pressed with Ctrl held is about to be moved, not
  // toggled: its image stays until the pointer moves.
  if (!m_check || !ctrl) SetCurrentImage(StateImage(kQvImagePressed));
  m_pressed = 1;
  m_pressX = x;
  m_pressY = y;
  Repaint();
}

void QvSkinButton::LeftUp(bool ctrl) {
  if (m_check && !ctrl) m_checked = 1 - m_checked;
  if (!ctrl) m_clicked = 1;
  m_pressed = 0;
  SetCurrentImage(NormalImage());
  Repaint();
  // Also after a Ctrl click or drag: the frame then runs nothing and only
  // repaints the buttons.
  QueueClick();
}

void QvSkinButton::Motion(bool ctrl, bool dragging, int x, int y) {
  PostButtonTip(m_commandName);
  SetCurrentImage(StateImage(m_pressed ? kQvImagePressed : kQvImageOver));
  const bool drag = m_pressed && ctrl && (!m_check || dragging);
  if (!drag) {
    Repaint();
    return;
  }
  int pw = 0, ph = 0;
  ParentSize(pw, ph);
  const int nx = QvDragCoordinate(m_gridStep, x, m_pressX, m_buttonX);
  const int ny = QvDragCoordinate(m_gridStep, y, m_pressY, m_buttonY);
  if (m_anchorX >= -1 && m_anchorX <= 1) m_offsetX = QvAnchorOffset(m_anchorX, nx, pw);
  if (m_anchorY >= -1 && m_anchorY <= 1) m_offsetY = QvAnchorOffset(m_anchorY, ny, ph);
  MoveButton(nx, ny);
  RaiseButton();
  Repaint();
}

void QvSkinButton::Enter() {
  PostButtonTip(m_commandName);
  ShowImage(StateImage(kQvImageOver));
}

void QvSkinButton::Leave() {
  PostButtonTip("none");
  // The pressed image stays while the button is held.
  if (!m_pressed) SetCurrentImage(NormalImage());
  Repaint();
}

void QvSkinButton::Place(QvSkinPlacement entry) {
  int pw = 0, ph = 0;
  ParentSize(pw, ph);
  switch (entry) {
    case kQvStickLeft:
    case kQvStickHorizontal:
    case kQvStickRight:
      m_anchorX = static_cast<int>(entry) - 1;
      m_offsetX = QvAnchorOffset(m_anchorX, m_buttonX, pw);
      break;
    case kQvStickTop:
    case kQvStickVertical:
    case kQvStickBottom:
      m_anchorY = static_cast<int>(entry) - kQvStickTop - 1;
      m_offsetY = QvAnchorOffset(m_anchorY, m_buttonY, ph);
      break;
    case kQvPlacementHide:
      ShowButton(false);
      m_shown = 0;
      break;
    default:
      break;
  }
}
