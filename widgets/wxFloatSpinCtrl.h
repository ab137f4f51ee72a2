// The floating-point option control: a text field showing the value with a
// fixed number of decimals and a spin button beside it. Enter, or the field
// losing or gaining the focus, applies the text; each spin click applies the
// text and then adds or subtracts one step. Unlike the owner-drawn controls it
// sends its spin-control events at once, not queued.
//
// The field and the button are children of the control, so the toolkit
// moves, shows, enables and destroys them with it.
#pragma once

#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

class wxFloatSpinCtrl;

class wxFloatSpinCtrlText : public wxTextCtrl {
 public:
  wxFloatSpinCtrlText(wxFloatSpinCtrl* owner, const wxString& text);

 private:
  void OnEnter(wxCommandEvent& event);
  void OnText(wxCommandEvent&) {}
  void OnFocus(wxFocusEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnPointerEnter(wxMouseEvent& event);
  void OnPointerMotion(wxMouseEvent& event);
  void OnPointerLeave(wxMouseEvent& event);
  wxFloatSpinCtrl* m_owner;
  wxDECLARE_EVENT_TABLE();
};

class wxFloatSpinCtrlButton : public wxSpinButton {
 public:
  explicit wxFloatSpinCtrlButton(wxFloatSpinCtrl* owner);

 private:
  void OnStep(wxSpinEvent& event);
  void OnTrack(wxSpinEvent& event);
  wxFloatSpinCtrl* m_owner;
  wxDECLARE_EVENT_TABLE();
};

class wxFloatSpinCtrl : public wxControl {
 public:
  wxFloatSpinCtrl() = default;
  bool Create(wxWindow* parent, wxWindowID id, const wxString& valueText, const wxPoint& pos,
              const wxSize& size, long style, float minimum, float maximum, float value,
              int precision, float step, const wxString& name);

  float GetValue() const { return m_value; }
  // Ignored outside [minimum, maximum]; otherwise stores, rewrites the text
  // and sends a spin-control event, even when the value is the same.
  void SetValue(float value);
  // A number in range is applied with SetValue; anything else puts the
  // stored value back into the field without an event.
  void SetValueFromText(const wxString& text);
  // Writes the value into the field: fixed decimals, trailing zeros cut to
  // one, a decimal point whatever the locale.
  void FormatValue(float value);
  // One spin click: the field's text first, then one step up or down.
  void Spin(int delta);
  // Sends the spin-control event through the handler chain at once; the
  // event of a value set in code (SetValue from outside the user's typing
  // and spinning) is marked as the program's (QvSetByProgram).
  void SendSpinEvent(int delta);

  wxFloatSpinCtrlText* GetTextPart() const { return m_text; }
  wxFloatSpinCtrlButton* GetSpinPart() const { return m_spin; }
  int GetPrecision() const { return m_precision; }
  float GetStep() const { return m_step; }
  float GetMin() const { return m_minimum; }
  float GetMax() const { return m_maximum; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnSize(wxSizeEvent& event);
  void LayoutParts();
  wxFloatSpinCtrlText* m_text = nullptr;
  wxFloatSpinCtrlButton* m_spin = nullptr;
  float m_step = 0.01f;
  float m_value = 0;
  float m_minimum = 0;
  float m_maximum = 100;
  int m_precision = 3;
  // Above 0 while the user's typing or spinning sets the value.
  int m_userChanging = 0;
  struct QvUserChange {
    explicit QvUserChange(int& depth) : m_depth(depth) { ++m_depth; }
    ~QvUserChange() { --m_depth; }
    int& m_depth;
  };
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_DYNAMIC_CLASS(wxFloatSpinCtrl);
};

class wxFloatSpinCtrlXmlHandler : public wxXmlResourceHandler {
 public:
  wxFloatSpinCtrlXmlHandler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;

 private:
  float GetNumber(const wxString& param, float fallback);
  wxDECLARE_DYNAMIC_CLASS(wxFloatSpinCtrlXmlHandler);
};
