// A text box that captures the key combination pressed in it and shows its
// text; the shortcut editors read the captured numbers from its fields.
#pragma once

#include <wx/textctrl.h>

#include <string>

class QvHotkeyText : public wxTextCtrl {
 public:
  QvHotkeyText(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxTextCtrlNameStr);

  // Shows the text of the combination; the captured text field stays as it was.
  void SetKey(int keyCode, int alt, int ctrl, int shift);
  void Reset();

  std::string KeyEventText(const wxKeyEvent& event);
  std::string KeyName(int code);
  std::string ModifierPrefix(int flags);
  std::string SpecialKeyName(int code);

  int keyCode = 0;
  int alt = 0;
  int ctrl = 0;
  int shift = 0;
  std::string text;

 private:
  void OnKeyDown(wxKeyEvent& event);
  // The key's own name, punctuation included, with the prefix of the flags.
  std::string CombinationText(int code, int flags);
};

// The accelerator a menu label carries after its tab for a stored binding:
// made by the toolkit's own accelerator entry from the key code and flags,
// so the toolkit reads it back as that binding. The program's key names
// (QvHotkeyUtil) stay the text the user reads in the shortcut editors;
// several of them ("PRIOR", the "(numpad)" names, a bare "Ctrl+") are no
// accelerator the toolkit accepts. Empty for key code 0.
std::string QvAcceleratorText(int keyCode, int alt, int ctrl, int shift);
