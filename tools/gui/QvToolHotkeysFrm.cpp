/*
 * Runs the window for editing the tools' keyboard shortcuts, with the editing state kept in
 * m_editor. Choosing a tool refills the list, choosing a list entry shows its key, and the key
 * field is handed back to the editor on Assign. SaveAll is called only from Ok, while Cancel and
 * closing just destroy the window. The event table at the end ties the control ids to these
 * handlers.
 */
#include "tools/gui/QvToolHotkeysFrm.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "tools/QvToolBox.h"
#include "widgets/QvEscapeCloses.h"
#include "widgets/QvHotkeyText.h"

namespace {

// An id shared by a control and the event table must stay the same in both, or the handler is no
// longer reached.
constexpr int kPanelId = 1001;
constexpr int kOkId = 1004;
constexpr int kCancelId = 1005;
constexpr int kKeyId = 1006;
constexpr int kAssignId = 1008;
constexpr int kClearId = 1009;
constexpr int kToolsId = 1010;
constexpr int kToolLabelId = 1011;
constexpr int kListId = 1013;

}  // namespace

QvToolHotkeysFrm::QvToolHotkeysFrm(QvToolBox& toolBox, wxWindow* parent, wxWindowID id,
                                   const wxString& title, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxFrame(parent, id, title, pos, size, style), m_editor(toolBox) {
  CreateControls();
  QvCloseOnEscape(*this);
}

void QvToolHotkeysFrm::CreateControls() {
  m_panel =
      new wxPanel(this, kPanelId, wxPoint(0, 0), wxSize(185, 410), wxNO_BORDER | wxTAB_TRAVERSAL);
  new wxStaticText(m_panel, kToolLabelId, "Tool", wxPoint(7, 8), wxSize(25, 17), 0,
                   "WxStaticText1");
  wxArrayString names;
  for (const std::string& name : m_editor.ToolNames()) names.Add(wxString::FromUTF8(name));
  // Being read-only, the box limits the user to the listed names; with no tools it starts empty.
  WxComboBoxTools =
      new wxComboBox(m_panel, kToolsId, names.IsEmpty() ? wxString() : names[0], wxPoint(35, 6),
                     wxSize(142, 21), names, wxCB_READONLY, wxDefaultValidator, "WxComboBoxTools");
  m_list =
      new wxListBox(m_panel, kListId, wxPoint(7, 33), wxSize(170, 252), 0, nullptr, wxLB_SINGLE);
  WxKey = new QvHotkeyText(m_panel, kKeyId, "WxKey", wxPoint(7, 294), wxSize(170, 21), 0,
                           wxDefaultValidator, "WxKey");
  new wxButton(m_panel, kAssignId, "Assign", wxPoint(7, 320), wxSize(85, 24), 0, wxDefaultValidator,
               "AssignBtn");
  new wxButton(m_panel, kClearId, "Clear", wxPoint(92, 320), wxSize(85, 24), 0, wxDefaultValidator,
               "ClearBtn");
  new wxButton(m_panel, kOkId, "Ok", wxPoint(7, 348), wxSize(170, 26), 0, wxDefaultValidator,
               "ApplyBtn");
  new wxButton(m_panel, kCancelId, "Cancel", wxPoint(7, 377), wxSize(170, 26), 0,
               wxDefaultValidator, "CancelBtn");
  // Comes after the controls are made, since it reads the tool box, fills the list and may write
  // the key field.
  FillHotkeyList();
  SetTitle("Tools Keyboard Shortcuts");
  SetIcon(wxNullIcon);
  Move(8, 8);
  // 193 x 437 with the window manager's frame around the panel's client
  // area.
  SetClientSize(185, 410);
  // Centring depends on the window's size, so it follows SetClientSize, and it replaces the
  // position given by Move.
  Center(wxBOTH);
}

void QvToolHotkeysFrm::ShowKey() {
  WxKey->Reset();
  WxKey->SetKey(m_editor.m_keyCode, m_editor.m_alt, m_editor.m_ctrl, m_editor.m_shift);
  // The fields are copied too, because OnAssign reads them back: pressing Assign without typing a
  // new key passes on the key shown.
  WxKey->keyCode = m_editor.m_keyCode;
  WxKey->alt = m_editor.m_alt;
  WxKey->ctrl = m_editor.m_ctrl;
  WxKey->shift = m_editor.m_shift;
}

void QvToolHotkeysFrm::FillHotkeyList() {
  m_list->Clear();
  // The list is already cleared, so a name that yields no tool leaves it empty.
  m_editor.ChooseTool(WxComboBoxTools->GetValue().ToStdString());
  if (!m_editor.m_tool) return;
  for (const std::string& text : m_editor.m_descriptions) m_list->Append(wxString::FromUTF8(text));
  // Selecting from code sends no list event in wxWidgets, so OnHotkeySelected does not run and the
  // key is shown directly below.
  if (!m_list->IsEmpty()) m_list->SetSelection(0);
  if (m_editor.m_hotkey) ShowKey();
}

void QvToolHotkeysFrm::OnToolSelected(wxCommandEvent&) { FillHotkeyList(); }

void QvToolHotkeysFrm::OnHotkeySelected(wxCommandEvent&) {
  const int index = m_list->GetSelection();
  if (!m_editor.m_tool || index == wxNOT_FOUND) return;
  // The list is unsorted and filled in the order of m_descriptions, so its row number serves as
  // the editor's hotkey index.
  m_editor.ChooseHotkey(index);
  ShowKey();
}

void QvToolHotkeysFrm::OnAssign(wxCommandEvent&) {
  // The capture must come first, as Assign takes no arguments and works from what the editor
  // holds.
  m_editor.CaptureKey(WxKey->keyCode, WxKey->alt, WxKey->ctrl, WxKey->shift);
  m_editor.Assign();
}

void QvToolHotkeysFrm::OnClear(wxCommandEvent&) {
  m_editor.Clear();
  // Makes the field editable again so that a new key can be entered after clearing.
  WxKey->SetEditable(true);
  WxKey->Reset();
}

void QvToolHotkeysFrm::OnOk(wxCommandEvent&) {
  m_editor.SaveAll();
  // Destroy defers deleting a frame until pending events are handled, so calling it from the
  // frame's own button handler is allowed.
  Destroy();
}

void QvToolHotkeysFrm::OnCancel(wxCommandEvent&) { Destroy(); }

// Handling the close event replaces the default handling, so without Destroy the window would stay
// open.
void QvToolHotkeysFrm::OnClose(wxCloseEvent&) {
  // The window manager's close box, Alt+F4 and Escape: Cancel.
  Destroy();
}

// Does not call Skip, so key presses that reach the frame itself end here.
void QvToolHotkeysFrm::OnKeyDown(wxKeyEvent&) {}

// clang-format off
wxBEGIN_EVENT_TABLE(QvToolHotkeysFrm, wxFrame)
  EVT_CLOSE(QvToolHotkeysFrm::OnClose)
  EVT_COMBOBOX(kToolsId, QvToolHotkeysFrm::OnToolSelected)
  EVT_LISTBOX(kListId, QvToolHotkeysFrm::OnHotkeySelected)
  EVT_BUTTON(kAssignId, QvToolHotkeysFrm::OnAssign)
  EVT_BUTTON(kClearId, QvToolHotkeysFrm::OnClear)
  EVT_BUTTON(kOkId, QvToolHotkeysFrm::OnOk)
  EVT_BUTTON(kCancelId, QvToolHotkeysFrm::OnCancel)
  EVT_KEY_DOWN(QvToolHotkeysFrm::OnKeyDown)
wxEND_EVENT_TABLE()
    // clang-format on
