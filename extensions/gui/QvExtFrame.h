// The extensions' floating windows: a panel built from a panel file in the
// owner's data folder, every control change reported to the owner by the
// control's window name, tips for the control under the pointer, and typed
// access to the controls (QvExtWindow). QvExtFrame holds the panel itself;
// QvScrolledExtFrame holds it in a vertically scrolling window and echoes
// every set. Both are hidden when built and live as long as their parent,
// the main frame; a close request (the window manager's close box, Alt+F4,
// Escape) tells the owner and presses the dismiss button it named.
#pragma once

#include <wx/frame.h>

#include "view/QvExtWindow.h"

class wxFlexGridSizer;
class wxFocusEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxScrolledWindow;

class QvExtFrameBase : public wxFrame, public QvExtWindow {
 public:
  bool FindControl(const std::string& name) override;
  bool GetBool(const std::string& name) override;
  void SetBool(const std::string& name, bool value) override;
  int GetInt(const std::string& name) override;
  void SetInt(const std::string& name, int value) override;
  float GetFloat(const std::string& name) override;
  void SetFloat(const std::string& name, float value) override;
  QvOptionColour GetColour(const std::string& name) override;
  void SetColour(const std::string& name, const QvOptionColour& value) override;
  bool GetFalloff(const std::string& name, float p1[2], float p2[2]) override;
  void SetFalloff(const std::string& name, const float p1[2], const float p2[2]) override;
  std::string GetString(const std::string& name) override;
  void SetString(const std::string& name, const std::string& value) override;
  void EnableControl(const std::string& name, bool enable) override;
  void ShowControl(const std::string& name, bool show) override;
  // Whatever the unit, a notch of the wheel and an arrow key move the panel
  // by rows of controls (20 pixels a line), not by units.
  void SetScrollbars(int ppuX, int ppuY, int unitsX, int unitsY) override;

  int GetItemCount(const std::string& name) override;
  std::string GetItemText(const std::string& name, int index) override;
  int GetSelection(const std::string& name) override;
  std::string GetSelectionText(const std::string& name) override;
  void SetSelection(const std::string& name, int index) override;
  void ClearItems(const std::string& name) override;
  void AppendItem(const std::string& name, const std::string& text) override;
  void RemoveItem(const std::string& name, int index) override;

  void ShowWindow(bool show) override;
  bool IsWindowShown() const override;
  void CentreWindowOnScreen() override;
  void MoveWindow(int x, int y) override;
  void SizeWindow(int width, int height) override;
  void GetWindowPosition(int& x, int& y) const override;
  void GetWindowSize(int& width, int& height) const override;

  // The control of that window name on the panel, or null.
  wxWindow* FindControlWindow(const std::string& name) const;
  wxWindow* GetPanel() const { return m_panel; }
  // The scrolling window holding the panel; null in a plain window.
  wxScrolledWindow* GetScrolledWindow() const { return m_scrolledWindow; }
  // 1 while the direction scrolls (a scrolled window only).
  int ScrollsHorizontally() const { return m_scrollX; }
  int ScrollsVertically() const { return m_scrollY; }

 protected:
  // The construction of both: the frame under parent with the title and
  // style, the scrolled window when asked, the panel, hidden, placed as
  // asked, then the owner's OnFrameCreated.
  QvExtFrameBase(wxWindow* parent, QvExtension* owner, const QvExtWindowSpec& spec);

 private:
  void CreateControls();
  // The panel from the owner's panel file; an empty one, with a log line
  // naming what is missing, when the file or the panel is not there.
  wxWindow* LoadPanel(wxWindow* parent);
  void ConnectTips();
  // The panel updated, then refreshed.
  void Repaint();
  // Where the panel's own sizer fits: the frame, or the scrolled window.
  wxWindow* PanelHost();
  // The panel laid out again when a control's new entries need more room
  // than it has (text drawn larger than the panel was laid out for): the
  // window grows to the panel, or a scrolled one scrolls over it.
  void MakeRoomForText(wxWindow* control);

  void OnControlEvent(wxCommandEvent& event);
  // The panel's one-line text fields, and below: Enter and the focus leaving
  // end an entry.
  void ConnectTextFields(wxWindow* parent);
  void OnTextEntered(wxCommandEvent& event);
  void OnTextFocusLost(wxFocusEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnWheel(wxMouseEvent& event);
  // Moves the window, about to be shown, off another shown extension window
  // that stands at the same place.
  void StepAsideFromShownWindows();
  // Moves the window, about to be shown, onto the screen it is on, and
  // shortens a scrolled one taller than that screen.
  void KeepOnScreen();
  // Scrolls the panel down by pixels (up when negative), as near as its unit
  // allows; false when it does not scroll vertically.
  bool ScrollDown(int pixels);
  void OnEnterControl(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);

  std::string m_xrcFile;
  std::string m_panelName;
  wxWindow* m_panel = nullptr;
  wxFlexGridSizer* m_sizer = nullptr;
  wxScrolledWindow* m_scrolledWindow = nullptr;
  int m_scrollX = 0, m_scrollY = 0;
  int m_wheelRotation = 0;  // of a notch not yet scrolled
  // The panel file or panel was missing: the panel is the stand-in that
  // says so, and the controls the owner asks for are not there either.
  bool m_standInPanel = false;
  // Above 0 while the program itself builds the panel or sets a text: the
  // change events the toolkit sends meanwhile are not the user's.
  int m_programSetting = 0;
};

class QvExtFrame : public QvExtFrameBase {
 public:
  // The spec's scrolled flag is ignored.
  QvExtFrame(wxWindow* parent, QvExtension* owner, QvExtWindowSpec spec);
};

class QvScrolledExtFrame : public QvExtFrameBase {
 public:
  QvScrolledExtFrame(wxWindow* parent, QvExtension* owner, QvExtWindowSpec spec);
};

// The window the spec asks for, under parent (the main frame).
QvExtFrameBase* QvCreateExtFrame(wxWindow* parent, QvExtension& owner, const QvExtWindowSpec& spec);
