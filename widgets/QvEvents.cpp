#include "widgets/QvEvents.h"

#include <wx/spinctrl.h>
#include <wx/window.h>

const char* const kQvTipReceiverName = "qorvanetopframe";

wxDEFINE_EVENT(QV_OPTION_EVT, QvOptionEvent);
wxDEFINE_EVENT(QV_TIP_EVT, QvTipEvent);

wxIMPLEMENT_DYNAMIC_CLASS(QvOptionEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(QvTipEvent, wxEvent);

QvOptionEvent::QvOptionEvent() : wxEvent(-1, QV_OPTION_EVT), m_name("none") {}

wxEvent* QvOptionEvent::Clone() const {
  // Only the name is carried: receivers never look at the sender.
  QvOptionEvent* copy = new QvOptionEvent();
  copy->SetName(m_name);
  return copy;
}

QvTipEvent::QvTipEvent() : wxEvent(-1, QV_TIP_EVT), m_text("none") {}

wxEvent* QvTipEvent::Clone() const {
  QvTipEvent* copy = new QvTipEvent();
  copy->SetText(m_text);
  return copy;
}

void PostTip(const wxString& text) {
  QvTipEvent tip;
  tip.SetText(text);
  wxWindow* receiver = wxWindow::FindWindowByName(kQvTipReceiverName);
  if (receiver) receiver->GetEventHandler()->AddPendingEvent(tip);
}

bool QvPostOptionEvent(wxWindow* receiver, const wxCommandEvent& controlEvent) {
  wxWindow* control = dynamic_cast<wxWindow*>(controlEvent.GetEventObject());
  if (!receiver || !control) return false;
  QvOptionEvent option;
  option.SetName(control->GetName());
  receiver->GetEventHandler()->AddPendingEvent(option);
  return true;
}

namespace {
constexpr long kQvSetByProgramMark = 0x51565052;  // "QVPR"
}  // namespace

void QvMarkSetByProgram(wxCommandEvent& event) { event.SetExtraLong(kQvSetByProgramMark); }

bool QvSetByProgram(const wxCommandEvent& event) {
  return event.GetExtraLong() == kQvSetByProgramMark;
}

std::vector<wxEventType> QvOptionCommandEventTypes() {
  // Built on demand: the toolkit's event types are themselves set up during
  // static initialisation.
  return {wxEVT_BUTTON,   wxEVT_CHECKBOX,    wxEVT_CHOICE, wxEVT_COMBOBOX, wxEVT_LISTBOX,
          wxEVT_RADIOBOX, wxEVT_RADIOBUTTON, wxEVT_TEXT,   wxEVT_SLIDER,   wxEVT_SPINCTRL};
}
