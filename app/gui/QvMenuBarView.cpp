#include "app/gui/QvMenuBarView.h"

#include <wx/menu.h>

#include "app/QvFrameCore.h"
#include "widgets/QvHotkeyText.h"

namespace {

wxItemKind Kind(int kind) {
  if (kind == kQvMenuCheck) return wxITEM_CHECK;
  if (kind == kQvMenuRadio) return wxITEM_RADIO;
  return wxITEM_NORMAL;
}

// A radio item is unchecked only by checking another of its group.
void Check(wxMenuItem* shown, const QvMenuItem* item) {
  if (shown->IsChecked() == item->m_checked) return;
  if (item->m_kind == kQvMenuRadio && !item->m_checked) return;
  shown->Check(item->m_checked);
}

// The toolkit refuses an empty item label (its assertion stops the program
// with a modal message): text that is not UTF-8, which converts to nothing,
// shows its bytes one character each, and an empty label the command's name.
wxString Showable(const std::string& text, const std::string& commandName) {
  wxString shown = wxString::FromUTF8(text);
  if (shown.empty() && !text.empty()) shown = wxString::From8BitData(text.data(), text.size());
  if (shown.empty()) shown = wxString::FromUTF8(commandName);
  if (shown.empty()) shown = "?";
  return shown;
}

}  // namespace

wxString QvMenuBarView::Label(const QvMenuItem* item) const {
  const std::string& label = item->m_label;
  const size_t tab = label.find('\t');
  if (tab == std::string::npos) {
    wxString text = Showable(label, item->m_commandName);
    // A recent file's path is shown as it is: no mnemonic marks in it.
    if (item->m_commandName.rfind("filehistory_", 0) == 0) text.Replace("&", "&&");
    return text;
  }
  wxString text = Showable(label.substr(0, tab), item->m_commandName);
  // The text after the tab is the binding as the user reads it; the
  // accelerator is made from the command's numbers instead.
  const QvCommand* command = m_frame.FindCommandByMenuId(item->m_id);
  if (!command || !command->m_hasHotkey) return text;
  const std::string accelerator =
      QvAcceleratorText(command->m_keyCode, command->m_alt, command->m_ctrl, command->m_shift);
  if (!accelerator.empty()) text += "\t" + wxString::FromUTF8(accelerator);
  return text;
}

void QvMenuBarView::MenuInserted(int barPosition, QvMenu* menu) {
  wxMenu* shown = new wxMenu();
  m_menus[menu] = shown;
  const wxString title = wxString::FromUTF8(menu->m_title);
  if (barPosition >= static_cast<int>(m_bar->GetMenuCount()))
    m_bar->Append(shown, title);
  else
    m_bar->Insert(static_cast<size_t>(barPosition), shown, title);
}

void QvMenuBarView::EntryInserted(QvMenu* menu, int position, QvMenuItem* item) {
  const auto found = m_menus.find(menu);
  if (found == m_menus.end()) return;
  wxMenu* shown = found->second;
  const size_t at = static_cast<size_t>(position);
  if (!item) {
    shown->InsertSeparator(at);
    return;
  }
  wxMenuItem* added = shown->Insert(at, item->m_id, Label(item), "", Kind(item->m_kind));
  if (item->IsCheckable()) Check(added, item);
}

void QvMenuBarView::ItemUpdated(QvMenuItem* item) {
  wxMenuItem* shown = m_bar->FindItem(item->m_id);
  if (!shown) return;
  const wxString label = Label(item);
  if (shown->GetItemLabel() != label) shown->SetItemLabel(label);
  if (item->IsCheckable()) Check(shown, item);
}
