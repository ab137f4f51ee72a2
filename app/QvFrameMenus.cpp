// The menus as data: named menus in the bar and items that stand for
// command names, with one running id sequence, and the recent-file items of
// "file_menu".
#include <cstdio>

#include "app/QvFrameCore.h"
#include "view/QvView.h"

namespace {

const char kFileMenu[] = "file_menu";
// Compared with an item's GetLabelText(), so renaming that item in the menu moves the recent files
// and their separator to the menu's end.
const char kExitLabel[] = "Exit";

// The name doubles as the key by which UpdateFileHistoryMenu finds an item again, so both callers
// must number from 0 in the same way: n = 0 gives "filehistory_0".
std::string HistoryItemName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "filehistory_%d", n);
  return name;
}

}  // namespace

QvMenu* QvFrameCore::AddMenu(const std::string& name, const std::string& title) {
  return InsertMenuAt(GetMenuCount(), name, title);
}

// m_menus owns the menu; MenuList keeps the raw pointer in creation order and m_menuBar keeps it
// in bar order. Names are not checked for duplicates, and FindMenu returns the one created first.
QvMenu* QvFrameCore::InsertMenuAt(int position, const std::string& name, const std::string& title) {
  m_menus.push_back(std::make_unique<QvMenu>(name, title));
  QvMenu* menu = m_menus.back().get();
  MenuList.push_back(menu);
  // m_menuBar does not hold the new menu yet, so a position equal to the count is still valid and
  // means the end. Anything outside that range goes to the end too.
  if (position < 0 || position > GetMenuCount()) position = GetMenuCount();
  m_menuBar.insert(m_menuBar.begin() + position, menu);
  MenuInserted(position, menu);
  return menu;
}

// The name only leads to a title; the place is then found by comparing stripped titles along the
// bar. If two menus share a title, the rightmost one counts. When no place is found, no menu is
// created and the result is null.
QvMenu* QvFrameCore::InsertMenuBefore(const std::string& beforeName, const std::string& name,
                                      const std::string& title) {
  const QvMenu* before = FindMenu(beforeName);
  if (!before) return nullptr;
  const std::string label = QvStripMenuLabel(before->m_title);
  int position = -1;
  for (int i = 0; i < GetMenuCount(); ++i)
    if (QvStripMenuLabel(m_menuBar[static_cast<size_t>(i)]->m_title) == label) position = i;
  if (position < 0) return nullptr;
  return InsertMenuAt(position, name, title);
}

QvMenu* QvFrameCore::FindMenu(const std::string& name) const {
  for (QvMenu* m : MenuList)
    if (m->m_name == name) return m;
  return nullptr;
}

// Counts in creation order, which is not the place in the bar: with two menus present, a third one
// inserted at position 0 has index 2 here.
int QvFrameCore::GetMenuIndex(const std::string& name) const {
  for (size_t i = 0; i < MenuList.size(); ++i)
    if (MenuList[i]->m_name == name) return static_cast<int>(i);
  return -1;
}

// Separators are null entries and are skipped. If a label occurs twice the lower item wins; -1
// means that no item has it.
int QvFrameCore::LastItemWithLabel(const QvMenu* menu, const std::string& label) const {
  int position = -1;
  for (int i = 0; i < menu->GetItemCount(); ++i) {
    const QvMenuItem* item = menu->GetItem(i);
    if (item && item->GetLabelText() == label) position = i;
  }
  return position;
}

// All the append and insert calls end here. A beforeLabel overrides the position, and an unknown
// label means the end of the menu. Null comes back for a missing menu, for position -1 and also
// for a separator that was inserted, so null alone does not mean failure.
QvMenuItem* QvFrameCore::AddItem(const std::string& menuName, int position, const char* beforeLabel,
                                 const std::string& commandName, const std::string& label,
                                 const std::string& buttonLabel, int kind) {
  QvMenu* menu = FindMenu(menuName);
  if (!menu) {
    Log("Could not find the " + menuName + " menu\n");
    return nullptr;
  }
  if (beforeLabel) {
    position = LastItemWithLabel(menu, beforeLabel);
    if (position < 0) position = menu->GetItemCount();
  }
  // Only -1 stands for "insert nothing". Other negative values, such as the -2 from
  // AppendMenuItem, go on to InsertEntry, which turns them into the end.
  if (position == -1) return nullptr;
  // A separator takes no id and gets no QvMenuItem, so it leaves the id sequence and MenuItemList
  // untouched.
  if (kind == kQvMenuSeparator) {
    InsertEntry(menu, position, nullptr);
    return nullptr;
  }
  // The list's length serves as the counter: after three items the next id is kQvFirstMenuItemId +
  // 3. Ids stay unique only while items are never taken out of MenuItemList.
  const int id = kQvFirstMenuItemId + static_cast<int>(MenuItemList.size());
  menu->m_owned.push_back(std::make_unique<QvMenuItem>(menu, id, label, commandName, kind));
  QvMenuItem* item = menu->m_owned.back().get();
  item->m_buttonLabel = buttonLabel;
  MenuItemList.push_back(item);
  InsertEntry(menu, position, item);
  // The link from command to item is made only here, so the command has to exist before its item
  // is added. A second item for the same command takes the link over from the first.
  if (QvCommand* command = FindCommand(commandName)) {
    command->SetMenuId(id);
    command->SetHotkeyText(" ");
    command->SetMenuText(label);
  }
  return item;
}

QvMenuItem* QvFrameCore::AppendMenuItem(const std::string& menuName, const std::string& commandName,
                                        const std::string& label, const std::string& buttonLabel,
                                        int kind) {
  // Past the end is the end.
  return AddItem(menuName, -2, nullptr, commandName, label, buttonLabel, kind);
}

QvMenuItem* QvFrameCore::InsertMenuItemBefore(const std::string& menuName,
                                              const std::string& beforeLabel,
                                              const std::string& commandName,
                                              const std::string& label,
                                              const std::string& buttonLabel, int kind) {
  // The 0 is a placeholder; AddItem replaces it with the place of the label.
  return AddItem(menuName, 0, beforeLabel.c_str(), commandName, label, buttonLabel, kind);
}

QvMenuItem* QvFrameCore::InsertMenuItemAt(const std::string& menuName, int position,
                                          const std::string& commandName, const std::string& label,
                                          const std::string& buttonLabel, int kind) {
  return AddItem(menuName, position, nullptr, commandName, label, buttonLabel, kind);
}

// The name is not kept, because AddItem returns before it would store one; a separator cannot be
// looked up later.
void QvFrameCore::AppendMenuSeparator(const std::string& menuName, const std::string& name) {
  AppendMenuItem(menuName, name, "", "", kQvMenuSeparator);
}

void QvFrameCore::InsertMenuSeparatorBefore(const std::string& menuName,
                                            const std::string& beforeLabel,
                                            const std::string& name) {
  InsertMenuItemBefore(menuName, beforeLabel, name, "", "", kQvMenuSeparator);
}

void QvFrameCore::InsertMenuSeparatorAt(const std::string& menuName, int position,
                                        const std::string& name) {
  InsertMenuItemAt(menuName, position, name, "", "", kQvMenuSeparator);
}

// Searches the items of all menus in creation order, so the first item made for a command is the
// one that the check functions act on.
QvMenuItem* QvFrameCore::FindMenuItem(const std::string& commandName) const {
  for (QvMenuItem* item : MenuItemList)
    if (item->m_commandName == commandName) return item;
  return nullptr;
}

QvMenuItem* QvFrameCore::FindMenuItemById(int id) const {
  for (const QvMenu* menu : m_menuBar)
    for (QvMenuItem* item : menu->m_entries)
      if (item && item->m_id == id) return item;
  return nullptr;
}

int QvFrameCore::GetMenuItemCount(const std::string& menuName) {
  const QvMenu* menu = FindMenu(menuName);
  if (!menu) {
    Log("couldn't find menu\n");
    Log(menuName + "\n");
    return -1;
  }
  return menu->GetItemCount();
}

// Gives -1 when no item stands for the command, and 0 both for an unchecked item and for one that
// cannot be checked.
int QvFrameCore::GetMenuItemCheck(const std::string& commandName) const {
  const QvMenuItem* item = FindMenuItem(commandName);
  if (!item) return -1;
  return item->IsCheckable() && item->m_checked ? 1 : 0;
}

void QvFrameCore::SetMenuItemCheck(const std::string& commandName, int state) {
  QvMenuItem* item = FindMenuItem(commandName);
  if (!item || !item->IsCheckable()) return;
  if (state == 1) {
    if (item->m_kind == kQvMenuRadio) {
      // Checking one radio item can change its neighbours, so the menu's other radio items are
      // reported through MenuItemUpdated as well; the item itself is reported at the end.
      item->m_menu->CheckRadio(item);
      for (QvMenuItem* other : item->m_menu->m_entries)
        if (other && other != item && other->m_kind == kQvMenuRadio) MenuItemUpdated(other);
    } else {
      item->m_checked = true;
    }
  } else if (state == 0) {
    item->m_checked = false;
  } else {
    // States other than 0 and 1 change nothing and send no update.
    return;
  }
  MenuItemUpdated(item);
}

void QvFrameCore::SetMenuItemText(QvMenuItem* item, const std::string& text) {
  if (!item) return;
  item->SetText(text);
  MenuItemUpdated(item);
}

// The position is brought into range before it is used, so that the menu and MenuEntryInserted get
// the same place. A null item is a separator.
void QvFrameCore::InsertEntry(QvMenu* menu, int position, QvMenuItem* item) {
  if (position < 0 || position > menu->GetItemCount()) position = menu->GetItemCount();
  menu->Insert(position, item);
  MenuEntryInserted(menu, position, item);
}

// ---- recent files ------------------------------------------------------------------

void QvFrameCore::BuildFileHistoryMenu() {
  if (m_scene) {
    const int count = static_cast<int>(m_scene->m_recentFiles.size());
    // Item n shows the path n places from the list's end: with five files, filehistory_0 gets
    // entry 4 and filehistory_4 gets entry 0. Each item goes in directly above "Exit", below the
    // one before it, so the numbers run downwards.
    for (int n = 0; n < count && n < kQvFileHistoryItems; ++n) {
      const std::string name = HistoryItemName(n);
      InsertMenuItemBefore(kFileMenu, kExitLabel, name,
                           m_scene->m_recentFiles[static_cast<size_t>(count - 1 - n)], name,
                           kQvMenuNormal);
    }
  }
  // Must follow the loop: the separator also goes in directly above "Exit" and so ends up below
  // the files.
  AddExitSeparator();
}

void QvFrameCore::AddExitSeparator() {
  QvMenu* menu = FindMenu(kFileMenu);
  if (!menu) return;
  int position = LastItemWithLabel(menu, kExitLabel);
  if (position < 0) position = menu->GetItemCount();
  InsertEntry(menu, position, nullptr);
}

// Items keep their names and only their texts move on. If the list grows from three paths to four,
// filehistory_0 to filehistory_2 get new texts and filehistory_3 is created.
void QvFrameCore::UpdateFileHistoryMenu() {
  if (!m_scene) return;
  const int count = static_cast<int>(m_scene->m_recentFiles.size());
  for (int n = 0; n < count && n < kQvFileHistoryItems; ++n) {
    const std::string name = HistoryItemName(n);
    const std::string& path = m_scene->m_recentFiles[static_cast<size_t>(count - 1 - n)];
    if (QvMenuItem* item = FindMenuItem(name)) {
      SetMenuItemText(item, path);
      continue;
    }
    // Just above the separator and "Exit".
    int position = GetMenuItemCount(kFileMenu) - 2;
    // A menu with a single entry would give -1, which AddItem takes as "insert nothing"; 0 puts
    // the item at the top instead. With ten entries the place is 8, that of the separator.
    if (position < 0) position = 0;
    InsertMenuItemAt(kFileMenu, position, name, path, name, kQvMenuNormal);
  }
}
