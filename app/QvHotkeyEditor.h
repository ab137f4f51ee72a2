// The keyboard-shortcut editor without its window: the main menu bar as a
// tree of nodes, the key combination in the capture box, and the rules of
// Assign, Clear and saving the bindings as "BIND" lines. The editor window
// (QvHotkeysFrm) shows this tree and forwards its buttons here.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QvCommand;
class QvFrameCore;
class QvMenu;
class QvMenuItem;

// One node of the shortcut tree. A node made for a menu item carries that
// item's data: its menu id and the name of the command linked to it (empty
// when none is).
struct QvShortcutNode {
  std::string label;
  int parent = -1;
  std::vector<int> children;
  bool hasItemData = false;
  int menuId = 0;
  std::string commandName;
};

class QvShortcutTree {
 public:
  void Clear() { nodes.clear(); }
  int AddRoot(const std::string& label);
  int AppendItem(int parent, const std::string& label);
  void DeleteChildren(int node);
  bool IsValid(int node) const { return node >= 0 && node < static_cast<int>(nodes.size()); }

  std::vector<QvShortcutNode> nodes;
};

// A visit over the frame's menu bar: every menu in bar order, then its items
// in order, separators and items without a label left out. The data handed
// between the visits is owned by the walker's DeleteData.
class wxMenuWalker {
 public:
  virtual ~wxMenuWalker() = default;
  // The data under which the menu's items go.
  virtual void* OnMenuWalk(QvFrameCore& bar, QvMenu* menu, void* data) = 0;
  virtual void* OnMenuItemWalk(QvFrameCore& bar, QvMenuItem* item, void* data) = 0;
  virtual void OnMenuExit(QvFrameCore& bar, QvMenu* menu, void* data) {
    (void)bar, (void)menu, (void)data;
  }
  virtual void DeleteData(void* data) = 0;

  void WalkMenu(QvFrameCore& bar, QvMenu* menu, void* data);
  void WalkMenuItem(QvFrameCore& bar, QvMenuItem* item, void* data);

 protected:
  int m_level = 0;  // nesting depth, for bookkeeping
};

// Fills a shortcut tree: the root, one node per menu titled without its
// mnemonic marks, one node per item labelled without marks or accelerator.
// The data is a new copy of a node index.
class wxMenuTreeWalker : public wxMenuWalker {
 public:
  explicit wxMenuTreeWalker(QvFrameCore& frame) : m_frame(frame) {}

  void FillTreeCtrl(QvFrameCore& bar, QvShortcutTree& tree, const std::string& rootLabel);
  void FillTreeBranch(QvFrameCore& bar, QvShortcutTree& tree, int root);

  void* OnMenuWalk(QvFrameCore& bar, QvMenu* menu, void* data) override;
  void* OnMenuItemWalk(QvFrameCore& bar, QvMenuItem* item, void* data) override;
  void DeleteData(void* data) override;

 private:
  QvShortcutTree* m_tree = nullptr;
  int m_root = -1;
  QvFrameCore& m_frame;
};

// The key combination the capture box holds: the numbers, and the text it
// stored when the user pressed keys in it (empty when it only shows a
// binding).
struct QvCapturedKey {
  int keyCode = 0;
  int alt = 0;
  int ctrl = 0;
  int shift = 0;
  std::string text;
};

class QvHotkeyEditor {
 public:
  QvHotkeyEditor(QvFrameCore& frame, std::string bindingsPath);

  // The tree of the frame's menu bar under the root "Shortcuts".
  void FillTree();
  // "NONE" unless a node with item data and no children is selected.
  std::string GetSelectedCommandName() const;
  QvCommand* GetSelectedCommand() const;
  // The selection moved: the box is reset and shows the new command's
  // binding, if it has one.
  void SelectNode(int node);
  // The user pressed a combination in the box.
  void CaptureKey(int keyCode, int alt, int ctrl, int shift, const std::string& text);

  // Gives the box's combination to the selected command (the buttons).
  void Assign();
  void Clear();
  // Writes every binding to the bindings file, replacing it whole; false
  // when it cannot be written (nothing is reported; the old file stays).
  bool SaveBindings() const;

  QvShortcutTree m_tree;
  int m_selected = -1;
  QvCapturedKey m_key;
  bool m_keyReadOnly = false;
  // The box's text as shown, made from the numbers.
  std::string m_keyShown;
  // The window's message box and its modal yes/no question.
  std::function<void(const std::string& text)> m_tell;
  std::function<bool(const std::string& text)> m_askYesNo;

 private:
  void SetItemLabel(const QvCommand& command, const std::string& label);

  QvFrameCore& m_frame;
  std::string m_path;
};
