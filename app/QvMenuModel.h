// The menus of the main frame as data: named menus in the menu bar, and the
// items that stand for command names. The frame's menu operations build and
// query these; the toolkit's menu bar is a picture of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Kinds as the configuration language gives them.
enum QvMenuItemKind {
  kQvMenuSeparator = -1,
  kQvMenuNormal = 0,
  kQvMenuCheck = 1,
  kQvMenuRadio = 2,
};

// Item ids start here and rise by one per item, whichever menu it goes to;
// the frame's menu handler covers the first 901 of them.
constexpr int kQvFirstMenuItemId = 6099;
constexpr int kQvLastDispatchedMenuItemId = 6999;
// At most this many recent scene files stand in "file_menu".
constexpr int kQvFileHistoryItems = 15;

class QvMenu;

class QvMenuItem {
 public:
  QvMenuItem(QvMenu* menu, int id, const std::string& label, const std::string& commandName,
             int kind)
      : m_commandName(commandName), m_label(label), m_id(id), m_kind(kind), m_menu(menu) {}

  bool IsCheckable() const { return m_kind == kQvMenuCheck || m_kind == kQvMenuRadio; }
  // The label without mnemonic marks and without the accelerator after a tab.
  std::string GetLabelText() const;
  void SetText(const std::string& label) { m_label = label; }

  std::string m_commandName;
  std::string m_buttonLabel = "null";  // only the command listing shows it
  std::string m_label;
  int m_id = 0;
  int m_kind = kQvMenuNormal;
  bool m_checked = false;
  QvMenu* m_menu = nullptr;
};

class QvMenu {
 public:
  QvMenu(const std::string& name, const std::string& title) : m_name(name), m_title(title) {}

  int GetItemCount() const { return static_cast<int>(m_entries.size()); }
  // Null entries are separators.
  QvMenuItem* GetItem(int position) const { return m_entries[static_cast<size_t>(position)]; }
  // Position clamped to the end.
  void Insert(int position, QvMenuItem* item);
  // A radio item checked unchecks the other radio items of its run.
  void CheckRadio(QvMenuItem* item);

  std::string m_name;   // "file_menu"
  std::string m_title;  // "&File"
  std::vector<QvMenuItem*> m_entries;
  std::vector<std::unique_ptr<QvMenuItem>> m_owned;
};

// "&File" -> "File", "&&" -> "&", cut at a tab.
std::string QvStripMenuLabel(const std::string& label);
