// The command registry: the named commands in registration order, found by
// name, key binding or menu item id.
#include "app/QvFrameCore.h"

void QvFrameCore::AddCommand(const std::string& name, const std::string& label,
                             QvCommandCallback callback) {
  // Names are not checked for duplicates. The searches below run from the front, so the first
  // command registered under a name is the one found. Each command has its own allocation, so
  // pointers handed out stay valid while the list grows.
  CommandList.push_back(std::make_unique<QvCommand>(name, label, callback));
}

void QvFrameCore::RegisterCommands() {
  for (int i = 0; i < kQvBuiltinCommandCount; ++i) {
    const QvCommandRow& row = kQvBuiltinCommands[i];
    AddCommand(row.name, row.label, row.callback);
  }
}

QvCommand* QvFrameCore::FindCommand(const std::string& name) const {
  for (const auto& c : CommandList)
    if (c->m_name == name) return c.get();
  return nullptr;
}

QvCommand* QvFrameCore::FindCommandByKey(int keyCode, int alt, int ctrl, int shift) const {
  // When two commands share a combination, the one registered earlier wins.
  for (const auto& c : CommandList)
    if (c->HasBinding(keyCode, alt, ctrl, shift)) return c.get();
  return nullptr;
}

int QvFrameCore::GetCommandNameForKey(int keyCode, int ctrl, int alt, int shift,
                                      std::string& name) const {
  // The modifiers change places here: this method takes ctrl before alt, the search takes alt
  // before ctrl. All are ints, so the compiler would not notice a mix-up.
  const QvCommand* c = FindCommandByKey(keyCode, alt, ctrl, shift);
  // On a miss the caller's name is left unchanged.
  if (!c) return 0;
  name = c->m_name;
  return 1;
}

QvCommand* QvFrameCore::FindCommandByMenuId(int id) const {
  for (const auto& c : CommandList)
    if (c->m_menuId == id) return c.get();
  return nullptr;
}

void QvFrameCore::ListCommands() {
  // The trailing comma and space are written after the last entry too.
  auto entry = [this](const std::string& text) { Log("\"" + text + "\", "); };
  auto plain = [](const QvMenuItem* item) { return !item->IsCheckable(); };
  // Four passes over the same list in creation order, so the nth name of a section belongs to the
  // nth label of the section after it.
  Log("\nCommands:\n");
  for (const QvMenuItem* item : MenuItemList)
    if (plain(item)) entry(item->m_commandName);
  Log("\nCommands Button Labels:\n");
  for (const QvMenuItem* item : MenuItemList)
    if (plain(item)) entry(item->m_buttonLabel);
  Log("\nCheck Commands:\n");
  for (const QvMenuItem* item : MenuItemList)
    if (!plain(item)) entry(item->m_commandName);
  Log("\nCheck Commands Button Labels:\n");
  for (const QvMenuItem* item : MenuItemList)
    if (!plain(item)) entry(item->m_buttonLabel);
  Log("\n");
}

// ---- callbacks built here ----------------------------------------------------------

// "repeat" reaches its callback only when called directly: the dispatcher
// resolves the name itself, flipping a toggle's state first.
void cmd_repeat(QvFrameCore* frame) { frame->ExecuteCommand("repeat"); }

void cmd_list_commands(QvFrameCore* frame) { frame->ListCommands(); }
