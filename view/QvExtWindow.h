// An extension's floating window as the headless core sees it: a panel from
// a panel file in the extension's data folder whose controls are found by
// window name, read and set by kind. Every change of a control reaches the
// owning extension's OnControlEvent with the control's name, and the end of
// a text field's entry its OnControlCommitted; the window tells it when it
// is built (OnFrameCreated) and when the user asks it to close
// (OnFrameClosed), and never hides or destroys itself. A request to close
// (the window manager's close box, Alt+F4, Escape) then does what the
// window's own dismiss button does, when the owner has named one.
//
// The window side builds it from the panel file (QvExtFrame and
// QvScrolledExtFrame, extensions/gui/); tests use a table. The rules both
// share live here: the echo after a setter, the log line of a control's
// change, the calls to the owner.
#pragma once

#include <string>

#include "view/QvToolOptions.h"

class QvExtension;

// Who changed a control.
enum class QvControlChange { kByUser, kByProgram };

// Window styles, combined as flags.
enum QvExtWindowStyle {
  kQvExtCaption = 1,
  kQvExtFloatOnParent = 2,
  kQvExtToolWindow = 4,
  kQvExtNoTaskbar = 8,
  kQvExtResizeBorder = 16,
  // Every extension window: a caption, above the main window, a small title
  // bar, no task-bar entry; no close box.
  kQvExtToolStyle = kQvExtCaption | kQvExtFloatOnParent | kQvExtToolWindow | kQvExtNoTaskbar,
};

// What a window is made from.
struct QvExtWindowSpec {
  std::string frameName;  // handed to OnFrameCreated and OnFrameClosed
  std::string xrcFile;    // in the owner's data folder, e.g. "mainframe.xrc"
  std::string panelName = "panel";
  std::string title;
  int style = kQvExtToolStyle;
  // The panel in a vertically scrolling window (QvScrolledExtFrame); its
  // setters always echo.
  bool scrolled = false;
  // After it is built: moved there and sized so, where not -1.
  int x = -1, y = -1, width = -1, height = -1;
};

// What SetScrollbars makes of a scrolled window's frame. A direction that
// does not scroll (pixels per unit and units both 0) sizes the frame: with
// the horizontal one still, to the panel's virtual width + 20 by the
// frame's height before + 20; with the vertical one still, to the frame's
// width before + 20 by the virtual height + 20 (set last, so it stands when
// both are still). Only when both scroll is the frame fitted to the panel
// instead: a fit the size then replaces would be wasted, and the toolkit
// may apply a frame's fit later, once the window manager has told the
// title bar's size, over the size set after it.
struct QvScrollbarFrame {
  bool resize = false;  // set the frame to width x height
  int width = 0, height = 0;
  bool fitToPanel = false;  // fit the frame to the panel's own sizer
  int scrollX = 1, scrollY = 1;
};
QvScrollbarFrame QvLayOutScrollbars(int ppuX, int ppuY, int unitsX, int unitsY, int virtualWidth,
                                    int virtualHeight, int frameWidth, int frameHeight);

class QvExtWindow {
 public:
  QvExtWindow(QvExtension* owner, const QvExtWindowSpec& spec);
  virtual ~QvExtWindow() = default;
  QvExtWindow(const QvExtWindow&) = delete;
  QvExtWindow& operator=(const QvExtWindow&) = delete;

  // ==== controls by window name ===================================================
  // A control of a kind an accessor does not take counts as missing there:
  // getters give false, 0, 0.0, opaque black or "NONE", setters do nothing.
  // "Echoes" means the owner's OnControlEvent(name) runs right after the set,
  // as if the user had changed the control (in a scrolled window always,
  // otherwise unless echo is suppressed). Setting a bar (slider or spin
  // control of the program's own) or selecting one of its radio buttons also
  // queues the control's own change event; setting a float spin control or a
  // text sends its event at once. Those reach the owner like a user's change.
  virtual bool FindControl(const std::string& name) = 0;
  // Check boxes, radio buttons, toggle buttons. Echoes.
  virtual bool GetBool(const std::string& name) = 0;
  virtual void SetBool(const std::string& name, bool value) = 0;
  // Sliders and spin controls, clamped to their range. Echoes.
  virtual int GetInt(const std::string& name) = 0;
  virtual void SetInt(const std::string& name, int value) = 0;
  // Float spin controls; a value outside the range is ignored. Echoes.
  virtual float GetFloat(const std::string& name) = 0;
  virtual void SetFloat(const std::string& name, float value) = 0;
  // Colour buttons. Echoes.
  virtual QvOptionColour GetColour(const std::string& name) = 0;
  virtual void SetColour(const std::string& name, const QvOptionColour& value) = 0;
  // The falloff curve's two inner points (x, y); false, the outputs
  // untouched, without one. Does not echo.
  virtual bool GetFalloff(const std::string& name, float p1[2], float p2[2]) = 0;
  virtual void SetFalloff(const std::string& name, const float p1[2], const float p2[2]) = 0;
  // The text of any control (a text field's value). Does not echo.
  virtual std::string GetString(const std::string& name) = 0;
  virtual void SetString(const std::string& name, const std::string& value) = 0;
  // Any control. Neither echoes.
  virtual void EnableControl(const std::string& name, bool enable) = 0;
  // Shows or hides the control and fits the window to the panel again; a
  // name no control has is reported in a message box.
  virtual void ShowControl(const std::string& name, bool show) = 0;
  void SetSuppressEcho(int suppress) { m_suppressEcho = suppress; }
  int GetSuppressEcho() const { return m_suppressEcho; }
  // A scrolled window's scroll bars (pixels per unit and units in each
  // direction); a direction with both 0 does not scroll and the window takes
  // the panel's whole extent in it. Nothing in a plain window.
  virtual void SetScrollbars(int ppuX, int ppuY, int unitsX, int unitsY) = 0;

  // ==== choices and list boxes: entries by index ==================================
  // None of these echoes or sends an event.
  virtual int GetItemCount(const std::string& name) = 0;
  virtual std::string GetItemText(const std::string& name, int index) = 0;  // "" outside
  virtual int GetSelection(const std::string& name) = 0;                    // -1 for none
  virtual std::string GetSelectionText(const std::string& name) = 0;        // "" for none
  virtual void SetSelection(const std::string& name, int index) = 0;        // -1 clears it
  virtual void ClearItems(const std::string& name) = 0;
  virtual void AppendItem(const std::string& name, const std::string& text) = 0;
  virtual void RemoveItem(const std::string& name, int index) = 0;

  // ==== the window itself ===========================================================
  virtual void ShowWindow(bool show) = 0;
  void HideWindow() { ShowWindow(false); }
  virtual bool IsWindowShown() const = 0;
  virtual void CentreWindowOnScreen() = 0;
  virtual void MoveWindow(int x, int y) = 0;
  virtual void SizeWindow(int width, int height) = 0;
  virtual void GetWindowPosition(int& x, int& y) const = 0;
  virtual void GetWindowSize(int& width, int& height) const = 0;

  QvExtension* GetOwner() const { return m_owner; }
  // From here on nothing reaches the owner (which is going away first).
  void ForgetOwner() { m_owner = nullptr; }
  const std::string& GetFrameName() const { return m_frameName; }
  bool IsScrolled() const { return m_scrolled; }
  // The button ("opt_cancel", "done", "close"...) a request to close the
  // window stands for: after OnFrameClosed the owner hears it pressed, as a
  // click on it is heard, and so the window goes as that button takes it
  // away. The window manager draws its close box whatever style the window
  // asks for, and a box that did nothing would be a dead control. Empty
  // (the default): the request only tells the owner.
  void SetDismissControl(const std::string& name) { m_dismissControl = name; }
  const std::string& GetDismissControl() const { return m_dismissControl; }

  // The text of a control no control carries, as GetString gives it.
  static const char* const kNoText;  // "NONE"
  // The message of ShowControl for a missing control, and its caption.
  static std::string MissingControlMessage(const std::string& name);
  static const char* const kMissingControlCaption;  // "Couldn't find control!"

 protected:
  // After a setter: the owner's OnControlEvent unless echo is suppressed in a
  // plain window.
  void Echo(const std::string& name);
  // A control's own change event, the user's or one the program's setting
  // of a value made (a setter, the panel's build): calls the owner. The
  // user's is logged as "Extension frame interface event: <name>"; the
  // program's own setting is not the user's doing, and the panels' build
  // alone would fill the log with one line for every control it sets.
  void ControlChanged(const std::string& name, QvControlChange by = QvControlChange::kByUser);
  // A text field's entry done (Enter, or the focus gone): the owner's
  // OnControlCommitted.
  void ControlCommitted(const std::string& name);
  // A request to close: the owner's OnFrameClosed, then the dismiss
  // control's press when there is one; otherwise the window stays.
  void CloseRequested();
  // The last step of building: the owner's OnFrameCreated.
  void Built();
  // Moves and sizes as the spec asked.
  void PlaceAsAsked(const QvExtWindowSpec& spec);

 private:
  QvExtension* m_owner;
  std::string m_frameName;
  bool m_scrolled;
  int m_suppressEcho = 0;
  std::string m_dismissControl;
};
