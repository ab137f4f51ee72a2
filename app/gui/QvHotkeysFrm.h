// The keyboard-shortcut editor window: the main menu bar as a tree, the key
// capture box, Assign and Clear for the selected command, Ok to save the
// bindings file and Cancel. A small always-on-top tool window; each "hotkeys"
// command opens a new one, which destroys itself on Ok and Cancel; the
// window manager's close box, Alt+F4 and Escape (outside the capture box)
// are Cancel. The rules are QvHotkeyEditor's; the window shows its tree and
// forwards its buttons.
#pragma once

#include <wx/frame.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/QvHotkeyEditor.h"

class QvFrameCore;
class QvHotkeyText;
class wxMenuBar;
class wxPanel;

// What a tree item of a menu item carries: its menu id, the command linked
// to it (empty when none is) and its node in the editor's tree.
class wxExTreeItemData : public wxTreeItemData {
 public:
  wxExTreeItemData(int menuId, std::string commandName, int node)
      : m_menuId(menuId), m_commandName(std::move(commandName)), m_node(node) {}
  int m_menuId;
  std::string m_commandName;
  int m_node;
};

constexpr int kQvHotkeysFrameId = 1103;

class QvHotkeysFrm : public wxFrame {
 public:
  QvHotkeysFrm(const std::string& bindingsPath, QvFrameCore* owner, wxWindow* parent, wxWindowID id,
               const wxString& title, const wxPoint& pos, const wxSize& size, long style);

  // Fills the tree from the owner's menus (the menu bar shows the same).
  void FillTree(wxMenuBar* menuBar);
  std::string GetSelectedCommandName() const { return m_editor->GetSelectedCommandName(); }
  QvCommand* GetSelectedCommand() const { return m_editor->GetSelectedCommand(); }
  void SaveBindings() { m_editor->SaveBindings(); }
  QvHotkeyEditor& Editor() { return *m_editor; }

 private:
  void CreateControls();
  void OnClose(wxCloseEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnAssign(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnTreeSelChanged(wxTreeEvent& event);
  // The box shows the editor's combination and takes keys while editable.
  void ShowKey();

  QvHotkeyText* WxKey = nullptr;
  wxTreeCtrl* m_tree = nullptr;
  wxPanel* m_panel = nullptr;
  QvFrameCore* m_owner = nullptr;
  std::string m_path;
  wxMenuBar* m_menuBar = nullptr;
  std::unique_ptr<QvHotkeyEditor> m_editor;
  std::vector<wxTreeItemId> m_items;  // by node of the editor's tree

  wxDECLARE_EVENT_TABLE();
};
