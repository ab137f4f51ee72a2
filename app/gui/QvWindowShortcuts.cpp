#include "app/gui/QvWindowShortcuts.h"

#include <dlfcn.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>

#include "app/gui/Qv3DFrame.h"
#include "app/gui/QvModalExit.h"
#include "widgets/QvHotkeyText.h"

namespace {

// A text field being typed into keeps every key, its own editing keys
// (Ctrl+A selects its text) among them, and so does the shortcut editors'
// capture box. A read-only text (the log) is no field being typed into.
bool TypesText(wxWindow* window) {
  if (!window) return false;
  if (dynamic_cast<QvHotkeyText*>(window)) return true;
  const auto* entry = dynamic_cast<wxTextEntry*>(window);
  return entry && entry->IsEditable();
}

// GTK hands a window's keys to its focus widget. A window none of whose
// controls ever took the focus (the palette's buttons, the owner-drawn
// controls of "Tool Options") has none, and its keys would reach nothing of
// the program. GTK's call is looked up at run time, as elsewhere, so that
// the program needs no GTK headers of its own.
bool HasFocusWidget(wxWindow* top) {
  using GetFocus = void* (*)(void* window);
  static const auto getFocus =
      reinterpret_cast<GetFocus>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
  return !getFocus || !top->GetHandle() || getFocus(top->GetHandle()) != nullptr;
}

// The first control of the window that takes the focus and is no text
// field: made active, a window without a focus widget gives the focus to it,
// so that its keys are not swallowed by a field the user never chose.
wxWindow* FirstKeyTaker(wxWindow* parent) {
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled()) continue;
    if (child->CanAcceptFocus() && !TypesText(child)) return child;
    if (wxWindow* inner = FirstKeyTaker(child)) return inner;
  }
  return nullptr;
}

}  // namespace

QvWindowShortcuts::QvWindowShortcuts(Qv3DFrame& frame) : m_frame(frame) {
  wxEvtHandler::AddFilter(this);
}

QvWindowShortcuts::~QvWindowShortcuts() { wxEvtHandler::RemoveFilter(this); }

bool QvWindowShortcuts::TakesKeysOf(wxWindow* top) const {
  // The main window's keys are its menu bar's accelerators; a dialog keeps
  // its keys, and while one is up the program runs no command from a key.
  return top && top != &m_frame && !dynamic_cast<wxDialog*>(top) && QvOpenModalDialogs().empty();
}

int QvWindowShortcuts::FilterEvent(wxEvent& event) {
  // Every event of the program passes here: only these two are looked at.
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_ACTIVATE && type != wxEVT_CHAR_HOOK) return Event_Skip;
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
  if (type == wxEVT_ACTIVATE) {
    if (static_cast<const wxActivateEvent&>(event).GetActive() && TakesKeysOf(top) &&
        !HasFocusWidget(top)) {
      wxWindow* taker = FirstKeyTaker(top);
      (taker ? taker : top)->SetFocus();
    }
    return Event_Skip;
  }
  // The hook comes before the focused window's own key-down, once per key.
  if (!TakesKeysOf(top)) return Event_Skip;
  wxWindow* focus = wxWindow::FindFocus();
  if (TypesText(focus ? focus : window)) return Event_Skip;
  const auto& key = static_cast<const wxKeyEvent&>(event);
  QvKeyInput input;
  input.keyCode = key.GetKeyCode();
  input.ctrl = key.ControlDown() ? 1 : 0;
  input.alt = key.AltDown() ? 1 : 0;
  input.shift = key.ShiftDown() ? 1 : 0;
  return m_frame.RunKeyBinding(input) ? Event_Processed : Event_Skip;
}
