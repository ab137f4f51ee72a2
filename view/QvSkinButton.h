// A skin button over the client panel: an image that stands for a command,
// by name. This class holds what the frame reads and writes of a button
// (anchors, offsets, grid step, shown, clicked and checked flags, tool tip)
// and the rules of its pointer handling, so that they run without a
// display; the button windows (widgets/QvBitmapButton.h) derive from it and
// do the window work in the virtual operations, which here only keep the
// state a test can look at.
#pragma once

#include <string>

// The state images of a button: three for a plain button, six for a check
// button (the same three in the checked state).
enum QvSkinImage {
  kQvImageNormal,
  kQvImageOver,
  kQvImagePressed,
  kQvImageCheckedNormal,
  kQvImageCheckedOver,
  kQvImageCheckedPressed,
  kQvImageCount
};

// The entries of the placement menu, in menu order.
enum QvSkinPlacement {
  kQvStickLeft,
  kQvStickHorizontal,
  kQvStickRight,
  kQvStickTop,
  kQvStickVertical,
  kQvStickBottom,
  kQvPlacementHide,
  kQvPlacementCount
};

// One coordinate of a button from its anchor (-1 left or top, 0 centre,
// 1 right or bottom), its offset and the client size; another anchor value
// keeps the current coordinate.
int QvAnchoredCoordinate(int anchor, int offset, int size, int current);
// The offset for which QvAnchoredCoordinate gives back the position.
int QvAnchorOffset(int anchor, int position, int size);
// A Ctrl drag: the button's new coordinate on the grid, from the pointer and
// the press position (both in the button's coordinates) and the button's
// current coordinate. Places left of or above the origin snap toward 0.
int QvDragCoordinate(int gridStep, int pointer, int press, int current);

class QvSkinButton {
 public:
  QvSkinButton() = default;
  QvSkinButton(const std::string& name, int check, int checked);
  virtual ~QvSkinButton() = default;
  QvSkinButton(const QvSkinButton&) = delete;
  QvSkinButton& operator=(const QvSkinButton&) = delete;

  virtual std::string GetName() const { return m_commandName; }
  virtual bool IsClicked() const { return m_clicked != 0; }
  virtual void ClearClicked() { m_clicked = 0; }
  virtual bool IsChecked() const { return m_checked != 0; }
  // Stores the state and shows its normal image; queues nothing.
  virtual void SetChecked(bool checked);
  // Repaints the button with its background.
  virtual void RefreshButton() {}

  bool IsCheckButton() const { return m_check != 0; }
  // The normal image of the current check state.
  QvSkinImage NormalImage() const { return StateImage(kQvImageNormal); }
  QvSkinImage StateImage(QvSkinImage plain) const;

  // ---- the window work; here only the state is kept ----------------------------
  // Loads a PNG file into one of the state images; a file that cannot be
  // read leaves an empty image of size 0 x 0.
  virtual void LoadImage(QvSkinImage which, const std::string& path) { m_imagePaths[which] = path; }
  // Makes the given state image the one painted (no repaint).
  virtual void SetCurrentImage(QvSkinImage which) { m_current = which; }
  // Sizes the window to one of its images.
  virtual void FitToImage(QvSkinImage which) { (void)which; }
  virtual void MoveButton(int x, int y) {
    m_buttonX = x;
    m_buttonY = y;
  }
  virtual void ShowButton(bool show) { m_windowShown = show ? 1 : 0; }
  virtual void SetTip(const std::string& tip) { m_tip = tip; }
  virtual void RaiseButton() {}
  // Queues the click event on the frame.
  virtual void QueueClick() { ++m_queuedClicks; }
  virtual void PostButtonTip(const std::string& name) { m_lastTip = name; }
  virtual void Repaint() {}
  // The parent's client size, which the placement rules use.
  virtual void ParentSize(int& w, int& h) const {
    w = m_parentWidth;
    h = m_parentHeight;
  }

  // ---- pointer input; ctrl is the Control key's state at that moment ----------
  void LeftDown(bool ctrl, int x, int y);
  void LeftUp(bool ctrl);
  // dragging: a mouse button is down during the motion.
  void Motion(bool ctrl, bool dragging, int x, int y);
  void Enter();
  void Leave();
  // True when the placement menu is to open (Ctrl held).
  bool RightUp(bool ctrl) const { return ctrl; }
  // A placement menu entry, with the button where it is now.
  void Place(QvSkinPlacement entry);

  // ---- fields the frame reads and writes ---------------------------------------
  std::string m_commandName;  // the window name: the command a click runs
  int m_check = 0;            // a check button
  int m_checked = 0;
  int m_anchorX = 0, m_anchorY = 0;  // -1 left/top, 0 centre, 1 right/bottom
  int m_offsetX = 0, m_offsetY = 0;
  int m_gridStep = 5;
  int m_pressed = 0;
  int m_pressX = 0, m_pressY = 0;
  int m_clicked = 0;
  int m_shown = 0;  // part of the visible layout
  std::string m_tip;

  // ---- what the headless operations keep ---------------------------------------
  int m_buttonX = 0, m_buttonY = 0;
  int m_windowShown = 0;
  QvSkinImage m_current = kQvImageNormal;
  std::string m_imagePaths[kQvImageCount];
  int m_queuedClicks = 0;
  std::string m_lastTip;
  int m_parentWidth = 0, m_parentHeight = 0;

 private:
  void ShowImage(QvSkinImage which) {
    SetCurrentImage(which);
    Repaint();
  }
};
