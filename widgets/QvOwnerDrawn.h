// What the owner-drawn option controls share: creation in two steps with a
// forced borderless style, the fixed grey palette and 8-point font, hover and
// pressed states, clicks completed by a release over the control (the
// control holds the mouse from the press on, so a release away from it takes
// the click back), tips under the pointer and change events queued on the
// control without a value; and the pattern of their XRC handlers.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

// A plain window created like the toolkit's controls, never with a border.
class QvOptionWindow : public wxWindow {
 public:
  // The font every option control paints with, whatever its own font is.
  static wxFont PaintFont();
  // A text's extent in the paint font, as the control draws it: larger
  // where the desktop draws text larger (GDK_DPI_SCALE, a larger text
  // setting) than the panel files were laid out for.
  wxSize PaintTextExtent(const wxString& text) const;

 protected:
  // Steps shared by every Create: the window (its style without border),
  // sizer fit, label and name. False when the window cannot be made.
  bool CreateOption(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                    const wxSize& size, long style, const wxString& name);
  // Queues a command event of `type` on the control itself; it names the
  // control and carries no value. One the program's own setting of a value
  // causes is marked so (QvSetByProgram), not the user's change.
  void QueueCommand(wxEventType type, bool byProgram = false);
  void ReleasePointer();
};

class QvOwnerDrawn : public QvOptionWindow {
 public:
  QvOwnerDrawn();

  int m_pressed = 0;
  wxColour m_borderColour{30, 30, 30};
  wxColour m_faceColour{160, 160, 160};
  wxColour m_hoverColour{190, 190, 190};
  wxColour m_pressedColour{210, 210, 210};
  wxColour m_textColour{20, 20, 20};
  int m_hover = 0;

 protected:
  // The fill of the idle, hovered and pressed states; pressed wins.
  wxColour FillColour(const wxColour& idle) const;
  // Opens the 8-point font, the state's fill brush and the 1-pixel border pen.
  void BeginPaint(wxDC& dc, const wxColour& idle) const;
  // Draws a label in the text colour, over a transparent background.
  void DrawLabel(wxDC& dc, const wxString& text, int x, int y) const;
  // The size the control's text needs: a panel lays a control out at its
  // panel file's size, or larger where its text would not fit
  // (QvFitPanelToText). The button shape's: the label with a margin.
  virtual wxSize TextNeeds() const;
  wxSize DoGetBestSize() const override { return TextNeeds(); }
  // The button shape: rounded rectangle with the label centred.
  void PaintButtonShape(wxDC& dc, const wxColour& idle, const wxColour& text);
  // The same shape with the brush and pen the dc holds.
  void DrawButtonShape(wxDC& dc, const wxColour& text);

  // The common reactions; controls override what differs.
  virtual void HandleLeftDown(wxMouseEvent& event);
  virtual void HandleLeftUp(wxMouseEvent& event);
  virtual void HandleMotion(wxMouseEvent& event);
  virtual void HandleEnter(wxMouseEvent& event);
  virtual void HandleLeave(wxMouseEvent& event);
  // The toolkit reports a double click as press, release, double click,
  // release: the double click counts as a press, so its release clicks too.
  virtual void HandleDoubleClick(wxMouseEvent& event) { HandleLeftDown(event); }
  // What a release does between releasing the pointer and the redraw; the
  // common one posts nothing. It runs only for a release over the control,
  // unless the control reports a drag (ReleaseAnywhereCompletes).
  virtual void Click() {}
  virtual bool ReleaseAnywhereCompletes() const { return false; }
  virtual void Paint(wxDC& dc) = 0;

 private:
  void OnEraseBackground(wxEraseEvent& event) { event.Skip(); }
  void OnLeftDown(wxMouseEvent& event) { HandleLeftDown(event); }
  void OnLeftUp(wxMouseEvent& event) { HandleLeftUp(event); }
  void OnDoubleClick(wxMouseEvent& event) { HandleDoubleClick(event); }
  void OnRightUp(wxMouseEvent&) {}
  void OnEnter(wxMouseEvent& event) { HandleEnter(event); }
  void OnLeave(wxMouseEvent& event) { HandleLeave(event); }
  void OnMotion(wxMouseEvent& event) { HandleMotion(event); }
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnPaint(wxPaintEvent& event);
  wxDECLARE_EVENT_TABLE();
};

// The resource handler of one option control class.
class QvOptionHandler : public wxXmlResourceHandler {
 public:
  bool CanHandle(wxXmlNode* node) override;

 protected:
  // Registers the common window style names and the alignment names.
  explicit QvOptionHandler(const char* className);
  // The panel file's size, a missing, -1 or 0 component becoming 50 wide
  // or 20 high.
  wxSize OptionSize();
  // The instance handed in by the loader, or a new one.
  template <class Control>
  Control* Instance() {
    if (m_instance) return wxStaticCast(m_instance, Control);
    return new Control();
  }
  // Create with the common parameters, then the common window setup.
  template <class Control>
  Control* CreateOption() {
    Control* control = Instance<Control>();
    control->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), OptionSize(),
                    GetStyle(), GetName());
    SetupWindow(control);
    return control;
  }

 private:
  wxString m_className;
};
