#include "widgets/wxFloatSpinCtrl.h"

#include <algorithm>

#include "view/QvOptionRules.h"
#include "widgets/QvControlTips.h"
#include "widgets/QvEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFloatSpinCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(wxFloatSpinCtrlXmlHandler, wxXmlResourceHandler);

namespace {
// The button only counts clicks: each reports one step up or down, and its
// position is put back to the middle of a range too wide to run into.
constexpr int kSpinReach = 1000000;
constexpr int kPartGap = 2;
}  // namespace

// ---- the text part ----

wxFloatSpinCtrlText::wxFloatSpinCtrlText(wxFloatSpinCtrl* owner, const wxString& text)
    : wxTextCtrl(owner, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER),
      m_owner(owner) {
  SetMinSize(wxDefaultSize);
  SetMaxSize(wxDefaultSize);
}

void wxFloatSpinCtrlText::OnEnter(wxCommandEvent&) {
  m_owner->SetValueFromText(GetValue());
  SelectAll();
}

void wxFloatSpinCtrlText::OnFocus(wxFocusEvent& event) {
  m_owner->SetValueFromText(GetValue());
  event.Skip();
}

void wxFloatSpinCtrlText::OnLeftDown(wxMouseEvent& event) {
  // The owning control sees the press first and may take it.
  if (m_owner->GetEventHandler()->ProcessEvent(event)) return;
  event.Skip();
}

void wxFloatSpinCtrlText::OnPointerEnter(wxMouseEvent& event) {
  PostTip(m_owner->GetName());
  event.Skip();
  Refresh();
}

void wxFloatSpinCtrlText::OnPointerMotion(wxMouseEvent& event) {
  PostTip(m_owner->GetName());
  event.Skip();
}

void wxFloatSpinCtrlText::OnPointerLeave(wxMouseEvent& event) {
  PostTip("none");
  Refresh();
  event.Skip();
}

// ---- the spin part ----

wxFloatSpinCtrlButton::wxFloatSpinCtrlButton(wxFloatSpinCtrl* owner)
    : wxSpinButton(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxSP_ARROW_KEYS | wxSP_VERTICAL, "wxSpinButton"),
      m_owner(owner) {
  SetMinSize(wxDefaultSize);
  SetMaxSize(wxDefaultSize);
  SetRange(-kSpinReach, kSpinReach);
  SetValue(0);
}

void wxFloatSpinCtrlButton::OnStep(wxSpinEvent& event) {
  // The event type, not the position, tells the direction: one step per
  // click whatever the button's position.
  const int delta = event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;
  m_owner->Spin(delta);
  m_owner->SendSpinEvent(delta);
}

void wxFloatSpinCtrlButton::OnTrack(wxSpinEvent& event) {
  // The toolkit has taken the new position by now; back to the middle.
  SetValue(0);
  event.Skip();
}

// ---- the control ----

bool wxFloatSpinCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& valueText,
                             const wxPoint& pos, const wxSize& size, long style, float minimum,
                             float maximum, float value, int precision, float step,
                             const wxString& name) {
  if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         (style & ~wxBORDER_MASK) | wxBORDER_NONE, wxDefaultValidator, name)) {
    return false;
  }
  m_step = step;
  m_precision = QvClampPrecision(precision);
  m_value = value;
  m_minimum = minimum;
  m_maximum = maximum;
  // The text shown first is the panel file's, as written.
  m_text = new wxFloatSpinCtrlText(this, valueText);
  m_spin = new wxFloatSpinCtrlButton(this);
  // The arrows are part of the control: its tip, as over the text.
  QvPostTipsOver(*m_spin, *this);
  SetInitialSize(size);
  Move(pos);
  LayoutParts();
  return true;
}

void wxFloatSpinCtrl::SetValue(float value) {
  if (!m_text || value < m_minimum || value > m_maximum) return;
  m_value = value;
  FormatValue(value);
  m_spin->SetValue(0);
  SendSpinEvent(0);
}

void wxFloatSpinCtrl::SendSpinEvent(int delta) {
  wxSpinEvent event(wxEVT_SPINCTRL, GetId());
  event.SetEventObject(this);
  event.SetInt(delta);
  if (delta == 0 && m_userChanging == 0) QvMarkSetByProgram(event);
  GetEventHandler()->ProcessEvent(event);
}

void wxFloatSpinCtrl::SetValueFromText(const wxString& text) {
  if (!m_text) return;
  const QvUserChange byUser(m_userChanging);
  float number = 0;
  if (QvFloatFromText(text.ToStdString(), m_minimum, m_maximum, &number)) {
    SetValue(number);
  } else {
    FormatValue(m_value);
  }
}

void wxFloatSpinCtrl::FormatValue(float value) {
  if (!m_text) return;
  m_text->ChangeValue(wxString::FromUTF8(QvFormatFloat(value, m_precision)));
}

void wxFloatSpinCtrl::Spin(int delta) {
  if (!m_text) return;
  const QvUserChange byUser(m_userChanging);
  SetValueFromText(m_text->GetValue());
  const float stepped = m_value + m_step * static_cast<float>(delta);
  if (stepped >= m_minimum && stepped <= m_maximum) m_value = stepped;
  FormatValue(m_value);
}

wxSize wxFloatSpinCtrl::DoGetBestSize() const {
  if (!m_text) return wxControl::DoGetBestSize();
  // As tall as the taller part: the toolkit's spin button warns at every
  // measure when it is given less height than its theme asks.
  const wxSize text = m_text->GetBestSize();
  const wxSize spin = m_spin->GetBestSize();
  return wxSize(text.x + spin.x + kPartGap, std::max(text.y, spin.y));
}

void wxFloatSpinCtrl::OnSize(wxSizeEvent& event) {
  LayoutParts();
  event.Skip();
}

void wxFloatSpinCtrl::LayoutParts() {
  if (!m_text) return;
  // The field fills the width up to a small gap before the button, which
  // keeps its own width.
  const wxSize size = GetClientSize();
  const int spinWidth = m_spin->GetBestSize().x;
  m_text->SetSize(0, 0, size.x - spinWidth - kPartGap, size.y);
  m_spin->SetSize(size.x - spinWidth, 0, spinWidth, size.y);
}

// ---- the resource handler ----

wxFloatSpinCtrlXmlHandler::wxFloatSpinCtrlXmlHandler() {
  AddStyle("wxSP_HORIZONTAL", 4);
  AddStyle("wxSP_VERTICAL", 8);
  AddStyle("wxSP_ARROW_KEYS", 4096);
  AddStyle("wxSP_WRAP", 8192);
}

bool wxFloatSpinCtrlXmlHandler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "wxFloatSpinCtrl");
}

float wxFloatSpinCtrlXmlHandler::GetNumber(const wxString& param, float fallback) {
  double value = 0;
  if (!QvParseFloat(GetParamValue(param).ToStdString(), &value)) return fallback;
  return static_cast<float>(value);
}

wxObject* wxFloatSpinCtrlXmlHandler::DoCreateResource() {
  wxFloatSpinCtrl* control =
      m_instance ? wxStaticCast(m_instance, wxFloatSpinCtrl) : new wxFloatSpinCtrl();
  control->Create(m_parentAsWindow, GetID(), GetParamValue("value"), GetPosition(), GetSize(),
                  GetStyle("style", wxSP_ARROW_KEYS), GetNumber("min", 0), GetNumber("max", 100),
                  GetNumber("value", 0), QvClampPrecision(GetLong("precision", 3)),
                  GetNumber("step", 0.01f), GetName());
  SetupWindow(control);
  return control;
}

// Event tables last: the formatter leaves them alone from here on.
// clang-format off
wxBEGIN_EVENT_TABLE(wxFloatSpinCtrlText, wxTextCtrl)
  EVT_TEXT_ENTER(wxID_ANY, wxFloatSpinCtrlText::OnEnter)
  EVT_TEXT(wxID_ANY, wxFloatSpinCtrlText::OnText)
  EVT_SET_FOCUS(wxFloatSpinCtrlText::OnFocus)
  EVT_KILL_FOCUS(wxFloatSpinCtrlText::OnFocus)
  EVT_LEFT_DOWN(wxFloatSpinCtrlText::OnLeftDown)
  EVT_ENTER_WINDOW(wxFloatSpinCtrlText::OnPointerEnter)
  EVT_MOTION(wxFloatSpinCtrlText::OnPointerMotion)
  EVT_LEAVE_WINDOW(wxFloatSpinCtrlText::OnPointerLeave)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxFloatSpinCtrlButton, wxSpinButton)
  EVT_SPIN_UP(wxID_ANY, wxFloatSpinCtrlButton::OnStep)
  EVT_SPIN_DOWN(wxID_ANY, wxFloatSpinCtrlButton::OnStep)
  EVT_SPIN(wxID_ANY, wxFloatSpinCtrlButton::OnTrack)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxFloatSpinCtrl, wxControl)
  EVT_SIZE(wxFloatSpinCtrl::OnSize)
wxEND_EVENT_TABLE()
