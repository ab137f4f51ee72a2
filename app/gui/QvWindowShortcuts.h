// Menu shortcuts from every window of the program. The toolkit matches the
// menu bar's accelerators only while the main window has the keyboard; a key
// pressed in the tool palette, "Tool Options", the log, an extension's window
// or a shortcut editor runs its binding's menu item here instead, unless the
// key goes into a text field being typed into.
#pragma once

#include <wx/eventfilter.h>

class Qv3DFrame;
class wxWindow;

class QvWindowShortcuts : public wxEventFilter {
 public:
  // Installed for the frame's lifetime.
  explicit QvWindowShortcuts(Qv3DFrame& frame);
  ~QvWindowShortcuts() override;
  QvWindowShortcuts(const QvWindowShortcuts&) = delete;
  QvWindowShortcuts& operator=(const QvWindowShortcuts&) = delete;

  int FilterEvent(wxEvent& event) override;

 private:
  // Whether a key in this top-level window is the filter's to look up.
  bool TakesKeysOf(wxWindow* top) const;

  Qv3DFrame& m_frame;
};
