// The program's own events: an option control changed (carrying the
// control's window name) and the pointer is over something with a help tip
// (carrying the tip key, or "none"). Both are queued, never processed on the
// spot, and only the name travels: a queued copy has id -1 and no object.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <vector>

class wxCommandEvent;
class wxWindow;

// The window every tip goes to; the main frame takes this name as the last
// step of its start-up.
extern const char* const kQvTipReceiverName;  // "qorvanetopframe"

class QvOptionEvent : public wxEvent {
 public:
  QvOptionEvent();
  void SetName(const wxString& name) { m_name = name; }
  wxString GetName() const { return m_name; }
  wxEvent* Clone() const override;

 private:
  wxString m_name;
  wxDECLARE_DYNAMIC_CLASS(QvOptionEvent);
};

class QvTipEvent : public wxEvent {
 public:
  QvTipEvent();
  void SetText(const wxString& text) { m_text = text; }
  wxString GetText() const { return m_text; }
  wxEvent* Clone() const override;

 private:
  wxString m_text;
  wxDECLARE_DYNAMIC_CLASS(QvTipEvent);
};

wxDECLARE_EVENT(QV_OPTION_EVT, QvOptionEvent);
wxDECLARE_EVENT(QV_TIP_EVT, QvTipEvent);

typedef void (wxEvtHandler::*QvOptionEventFunction)(QvOptionEvent&);
typedef void (wxEvtHandler::*QvTipEventFunction)(QvTipEvent&);
#define QvOptionEventHandler(func) wxEVENT_HANDLER_CAST(QvOptionEventFunction, func)
#define QvTipEventHandler(func) wxEVENT_HANDLER_CAST(QvTipEventFunction, func)
#define EVT_QV_OPTION(func) wx__DECLARE_EVT0(QV_OPTION_EVT, QvOptionEventHandler(func))
#define EVT_QV_TIP(func) wx__DECLARE_EVT0(QV_TIP_EVT, QvTipEventHandler(func))

// Queues a tip on the window named "qorvanetopframe", looked up anew every
// time; without such a window the tip is dropped silently.
void PostTip(const wxString& text);

// What the window hosting an option panel does with a command event of one
// of its controls: queue an option event named after the control on
// `receiver`. False (nothing queued) when the event has no window source.
bool QvPostOptionEvent(wxWindow* receiver, const wxCommandEvent& controlEvent);

// A control's change event that the program's own setting of its value
// caused (a setter in code, the value a panel file gives), not the user's
// hand: the program's controls and the toolkit's send one for either. The
// mark is a value of the event's extra long that no control sets otherwise.
void QvMarkSetByProgram(wxCommandEvent& event);
bool QvSetByProgram(const wxCommandEvent& event);

// The command events of the controls a panel may hold (button, check box,
// choice, combo box, list box, radio box, radio button, text changed, slider,
// spin control), for hosts that bind them all to QvPostOptionEvent.
std::vector<wxEventType> QvOptionCommandEventTypes();
