#include "app/gui/QvHotkeysFrm.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include "app/QvFrameCore.h"
#include "view/gui/QvMessageBoxGui.h"
#include "widgets/QvEscapeCloses.h"
#include "widgets/QvHotkeyText.h"

namespace {

constexpr int kPanelId = 1001;
constexpr int kTreeId = 1002;
constexpr int kApplyId = 1004;
constexpr int kCancelId = 1005;
constexpr int kKeyId = 1006;
constexpr int kAssignId = 1008;
constexpr int kClearId = 1009;

}  // namespace

QvHotkeysFrm::QvHotkeysFrm(const std::string& bindingsPath, QvFrameCore* owner, wxWindow* parent,
                           wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style),
      m_owner(owner),
      m_path(bindingsPath),
      m_editor(std::make_unique<QvHotkeyEditor>(*owner, bindingsPath)) {
  if (auto* frame = dynamic_cast<wxFrame*>(parent)) m_menuBar = frame->GetMenuBar();
  // The questions belong to this window: it stays on top of everything else,
  // so a box without a parent would open behind it.
  m_editor->m_tell = [this](const std::string& text) {
    QvMessageBox(wxString::FromUTF8(text), wxMessageBoxCaptionStr, wxOK, this);
  };
  m_editor->m_askYesNo = [this](const std::string& text) {
    return wxMessageBox(wxString::FromUTF8(text), "Qorvane", wxYES_NO, this) == wxYES;
  };
  CreateControls();
  QvCloseOnEscape(*this);
}

void QvHotkeysFrm::CreateControls() {
  m_panel =
      new wxPanel(this, kPanelId, wxPoint(0, 0), wxSize(185, 410), wxNO_BORDER | wxTAB_TRAVERSAL);
  m_tree = new wxTreeCtrl(m_panel, kTreeId, wxPoint(8, 5), wxSize(170, 284), wxTR_HAS_BUTTONS);
  WxKey = new QvHotkeyText(m_panel, kKeyId, "", wxPoint(7, 294), wxSize(170, 21), 0,
                           wxDefaultValidator, "WxKey");
  new wxButton(m_panel, kAssignId, "Assign", wxPoint(7, 320), wxSize(85, 24), 0, wxDefaultValidator,
               "AssignBtn");
  new wxButton(m_panel, kClearId, "Clear", wxPoint(92, 320), wxSize(85, 24), 0, wxDefaultValidator,
               "ClearBtn");
  new wxButton(m_panel, kApplyId, "Ok", wxPoint(7, 348), wxSize(170, 26), 0, wxDefaultValidator,
               "ApplyBtn");
  new wxButton(m_panel, kCancelId, "Cancel", wxPoint(7, 377), wxSize(170, 26), 0,
               wxDefaultValidator, "CancelBtn");
  SetTitle("Keyboard Shortcuts");
  SetIcon(wxNullIcon);
  // The panel's size is the client area: the window's frame around it is
  // the window manager's.
  Move(8, 8);
  SetClientSize(185, 410);
  Center(wxBOTH);
}

void QvHotkeysFrm::FillTree(wxMenuBar* menuBar) {
  if (menuBar) m_menuBar = menuBar;
  m_editor->FillTree();
  m_tree->DeleteAllItems();
  m_items.clear();
  const std::vector<QvShortcutNode>& nodes = m_editor->m_tree.nodes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const QvShortcutNode& node = nodes[i];
    const wxString label = wxString::FromUTF8(node.label);
    wxTreeItemData* data =
        node.hasItemData ? new wxExTreeItemData(node.menuId, node.commandName, static_cast<int>(i))
                         : nullptr;
    if (node.parent < 0)
      m_items.push_back(m_tree->AddRoot(label, -1, -1, data));
    else
      m_items.push_back(
          m_tree->AppendItem(m_items[static_cast<size_t>(node.parent)], label, -1, -1, data));
  }
  if (!m_items.empty()) m_tree->Expand(m_items[0]);
}

void QvHotkeysFrm::ShowKey() {
  const QvCapturedKey& key = m_editor->m_key;
  WxKey->Reset();
  if (key.keyCode) {
    WxKey->SetKey(key.keyCode, key.alt, key.ctrl, key.shift);
    WxKey->keyCode = key.keyCode;
    WxKey->alt = key.alt;
    WxKey->ctrl = key.ctrl;
    WxKey->shift = key.shift;
  }
  WxKey->SetEditable(!m_editor->m_keyReadOnly);
}

void QvHotkeysFrm::OnTreeSelChanged(wxTreeEvent& event) {
  int node = -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == event.GetItem()) node = static_cast<int>(i);
  m_editor->SelectNode(node);
  ShowKey();
}

void QvHotkeysFrm::OnAssign(wxCommandEvent&) {
  // What the box captured is the combination to assign.
  m_editor->m_key = {WxKey->keyCode, WxKey->alt, WxKey->ctrl, WxKey->shift, WxKey->text};
  m_editor->Assign();
  WxKey->SetEditable(!m_editor->m_keyReadOnly);
}

void QvHotkeysFrm::OnClear(wxCommandEvent&) {
  m_editor->Clear();
  ShowKey();
}

void QvHotkeysFrm::OnApply(wxCommandEvent&) {
  m_editor->SaveBindings();
  Destroy();
}

void QvHotkeysFrm::OnCancel(wxCommandEvent&) { Destroy(); }

void QvHotkeysFrm::OnClose(wxCloseEvent&) {
  // The window manager's close box, Alt+F4 and Escape: Cancel.
  Destroy();
}

void QvHotkeysFrm::OnKeyDown(wxKeyEvent&) {}

// clang-format off
wxBEGIN_EVENT_TABLE(QvHotkeysFrm, wxFrame)
  EVT_CLOSE(QvHotkeysFrm::OnClose)
  EVT_BUTTON(kClearId, QvHotkeysFrm::OnClear)
  EVT_BUTTON(kAssignId, QvHotkeysFrm::OnAssign)
  EVT_BUTTON(kCancelId, QvHotkeysFrm::OnCancel)
  EVT_BUTTON(kApplyId, QvHotkeysFrm::OnApply)
  EVT_KEY_DOWN(QvHotkeysFrm::OnKeyDown)
  EVT_TREE_SEL_CHANGED(kTreeId, QvHotkeysFrm::OnTreeSelChanged)
wxEND_EVENT_TABLE()
