// The "Tools Keyboard Shortcuts" window: the tools in a combo box, the chosen
// tool's hotkeys in a list, the key capture box, Assign and Clear for the
// chosen hotkey, Ok to write every tool's hotkeys file and Cancel. A small
// always-on-top tool window; each "tools_hotkeys" command opens a new one,
// which destroys itself on Ok and Cancel; the window manager's close box,
// Alt+F4 and Escape (outside the capture box) are Cancel. The rules are
// QvToolHotkeyEditor's.
#pragma once

#include <wx/frame.h>

#include "tools/QvToolHotkeyEditor.h"

class QvHotkeyText;
class QvToolBox;
class wxComboBox;
class wxListBox;
class wxPanel;

constexpr int kQvToolHotkeysFrameId = 1103;

class QvToolHotkeysFrm : public wxFrame {
 public:
  QvToolHotkeysFrm(QvToolBox& toolBox, wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style);

  void FillHotkeyList();
  void SaveAll() { m_editor.SaveAll(); }
  // The frame fills in the command lookup and the questions.
  QvToolHotkeyEditor& Editor() { return m_editor; }

 private:
  void CreateControls();
  void ShowKey();
  void OnToolSelected(wxCommandEvent& event);
  void OnHotkeySelected(wxCommandEvent& event);
  void OnAssign(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnKeyDown(wxKeyEvent& event);

  QvToolHotkeyEditor m_editor;
  wxPanel* m_panel = nullptr;
  wxComboBox* WxComboBoxTools = nullptr;
  wxListBox* m_list = nullptr;
  QvHotkeyText* WxKey = nullptr;

  wxDECLARE_EVENT_TABLE();
};
