/*
 * Shows the menu bar as a tree of shortcuts and moves key bindings between a capture box and the
 * frame's commands. FillTree walks the bar and stores a menu id and command name in each item's
 * node; SelectNode loads the binding of the chosen node's command into the box, and CaptureKey
 * replaces what the box holds. Assign and Clear then change the command together with its menu
 * label. These changes live in the frame's commands until SaveBindings writes them out.
 */
#include "app/QvHotkeyEditor.h"

#include <utility>

#include "app/QvCommand.h"
#include "app/QvFrameCore.h"
#include "scene/QvFileIo.h"
#include "view/QvHotkeyUtil.h"

namespace {

constexpr const char* kRootLabel = "Shortcuts";
constexpr const char* kNoCommand = "NONE";

// The text the menus and the box show for a binding, made from its numbers.
std::string BindingText(int keyCode, int alt, int ctrl, int shift) {
  // Key code 0 means no binding; Assign relies on the empty text to leave the accelerator off the
  // label.
  if (keyCode == 0) return "";
  QvHotkeyUtil util;
  util.SetKey(keyCode, alt, ctrl, shift);
  return util.text;
}

}  // namespace

// ---- the tree --------------------------------------------------------------------

int QvShortcutTree::AddRoot(const std::string& label) {
  nodes.clear();
  nodes.push_back({label, -1, {}, false, 0, ""});
  return 0;
}

// Nodes refer to each other by index, so the links survive when the vector grows, but a reference
// to a node does not.
int QvShortcutTree::AppendItem(int parent, const std::string& label) {
  if (!IsValid(parent)) return -1;
  const int index = static_cast<int>(nodes.size());
  nodes.push_back({label, parent, {}, false, 0, ""});
  nodes[static_cast<size_t>(parent)].children.push_back(index);
  return index;
}

void QvShortcutTree::DeleteChildren(int node) {
  if (!IsValid(node)) return;
  // Children always come after their parent, and the only deletion the
  // editor makes is of the root's: everything after the root goes.
  if (node == 0) {
    nodes.resize(1);
    nodes[0].children.clear();
    return;
  }
  // The children are only cut loose. Their slots stay, because removing them would shift the
  // indexes of later nodes.
  for (int child : nodes[static_cast<size_t>(node)].children)
    nodes[static_cast<size_t>(child)].parent = -1;
  nodes[static_cast<size_t>(node)].children.clear();
}

// ---- the walkers -----------------------------------------------------------------

void wxMenuWalker::WalkMenu(QvFrameCore& bar, QvMenu* menu, void* data) {
  for (int i = 0; i < menu->GetItemCount(); ++i) {
    // Each entry gets its own data, freed in the same round; the data passed in stays the caller's
    // to free.
    void* d = OnMenuWalk(bar, menu, data);
    QvMenuItem* item = menu->GetItem(i);
    if (item && !item->m_label.empty()) WalkMenuItem(bar, item, d);
    DeleteData(d);
  }
  OnMenuExit(bar, menu, data);
}

void wxMenuWalker::WalkMenuItem(QvFrameCore& bar, QvMenuItem* item, void* data) {
  // The frame's menus have no sub-menus: an item is a leaf.
  void* d = OnMenuItemWalk(bar, item, data);
  DeleteData(d);
}

void wxMenuTreeWalker::FillTreeCtrl(QvFrameCore& bar, QvShortcutTree& tree,
                                    const std::string& rootLabel) {
  tree.Clear();
  const int root = tree.AddRoot(rootLabel);
  FillTreeBranch(bar, tree, root);
}

void wxMenuTreeWalker::FillTreeBranch(QvFrameCore& bar, QvShortcutTree& tree, int root) {
  m_tree = &tree;
  m_root = root;
  tree.DeleteChildren(root);
  // Lives on the stack and is only read by OnMenuWalk, so it must not go to DeleteData.
  int rootData = root;
  for (int i = 0; i < bar.GetMenuCount(); ++i) {
    ++m_level;
    QvMenu* menu = bar.GetBarMenu(i);
    void* d = OnMenuWalk(bar, menu, &rootData);
    WalkMenu(bar, menu, d);
    --m_level;
    DeleteData(d);
  }
}

void* wxMenuTreeWalker::OnMenuWalk(QvFrameCore& bar, QvMenu* menu, void* data) {
  if (!data || !m_tree) return nullptr;
  const int under = *static_cast<int*>(data);
  if (!m_tree->IsValid(under)) return nullptr;
  // OnMenuWalk is called at two levels. FillTreeBranch passes the root, which adds a node for the
  // menu; WalkMenu then passes that menu's node for every entry, and it is only copied. Without
  // this test each item would hang under a menu node of its own. A first menu with two items gives
  // nodes 1, 2 and 3, and the next menu gets node 4.
  if (under != m_root) return new int(under);
  int position = -1;
  for (int i = 0; i < bar.GetMenuCount(); ++i)
    if (bar.GetBarMenu(i) == menu) position = i;
  if (position < 0) return nullptr;
  return new int(m_tree->AppendItem(m_root, QvStripMenuLabel(bar.GetBarMenu(position)->m_title)));
}

void* wxMenuTreeWalker::OnMenuItemWalk(QvFrameCore&, QvMenuItem* item, void* data) {
  if (!data || !m_tree) return nullptr;
  const int under = *static_cast<int*>(data);
  if (!m_tree->IsValid(under)) return nullptr;
  const int node = m_tree->AppendItem(under, item->GetLabelText());
  // Taken after AppendItem, which may move the vector's contents, and good only until the next
  // append.
  QvShortcutNode& made = m_tree->nodes[static_cast<size_t>(node)];
  made.hasItemData = true;
  made.menuId = item->m_id;
  if (const QvCommand* command = m_frame.FindCommandByMenuId(item->m_id))
    made.commandName = command->m_name;
  return new int(node);
}

// The cast has to match the "new int" of the two visit methods; null data is fine, as delete
// ignores it.
void wxMenuTreeWalker::DeleteData(void* data) { delete static_cast<int*>(data); }

// ---- the editor ------------------------------------------------------------------

QvHotkeyEditor::QvHotkeyEditor(QvFrameCore& frame, std::string bindingsPath)
    : m_frame(frame), m_path(std::move(bindingsPath)) {}

void QvHotkeyEditor::FillTree() {
  wxMenuTreeWalker walker(m_frame);
  walker.FillTreeCtrl(m_frame, m_tree, kRootLabel);
  // The old index would point at some other node of the new tree.
  m_selected = -1;
}

std::string QvHotkeyEditor::GetSelectedCommandName() const {
  if (!m_tree.IsValid(m_selected)) return kNoCommand;
  const QvShortcutNode& node = m_tree.nodes[static_cast<size_t>(m_selected)];
  // The item-data test also keeps out a menu without items, which has no children either.
  if (!node.hasItemData || !node.children.empty()) return kNoCommand;
  return node.commandName;
}

QvCommand* QvHotkeyEditor::GetSelectedCommand() const {
  const std::string name = GetSelectedCommandName();
  if (name == kNoCommand) return nullptr;
  return m_frame.FindCommand(name);
}

// The box is emptied first, so a node without a command or binding leaves nothing of the previous
// selection behind.
void QvHotkeyEditor::SelectNode(int node) {
  m_selected = node;
  m_key = QvCapturedKey();
  m_keyShown.clear();
  const QvCommand* command = GetSelectedCommand();
  if (!command || !command->m_hasHotkey) return;
  m_key.keyCode = command->m_keyCode;
  m_key.alt = command->m_alt;
  m_key.ctrl = command->m_ctrl;
  m_key.shift = command->m_shift;
  m_keyShown = BindingText(m_key.keyCode, m_key.alt, m_key.ctrl, m_key.shift);
}

void QvHotkeyEditor::CaptureKey(int keyCode, int alt, int ctrl, int shift,
                                const std::string& text) {
  // Assign locks the box and Clear unlocks it; in between, captured keys are dropped.
  if (m_keyReadOnly) return;
  m_key = {keyCode, alt, ctrl, shift, text};
  m_keyShown = text;
}

void QvHotkeyEditor::SetItemLabel(const QvCommand& command, const std::string& label) {
  if (QvMenuItem* item = m_frame.FindMenuItemById(command.m_menuId))
    m_frame.SetMenuItemText(item, label);
}

// All checks come before the first change, so a refused Assign leaves every command as it was. A
// combination used by a tool is refused outright, while one held by another command can be taken
// over after a question.
void QvHotkeyEditor::Assign() {
  const QvCapturedKey k = m_key;
  QvCommand* held = m_frame.FindCommandByKey(k.keyCode, k.alt, k.ctrl, k.shift);
  std::string toolText;
  // The order differs between the lookups: this one takes ctrl before alt, FindCommandByKey takes
  // alt before ctrl.
  if (k.keyCode != 0 && m_frame.GetToolHotkeyText(k.keyCode, k.ctrl, k.alt, k.shift, toolText)) {
    if (m_tell)
      m_tell("This hotkey is already assigned to the " + toolText +
             " tool hotkey, can't overwrite.");
    return;
  }
  QvCommand* selected = GetSelectedCommand();
  if (!selected) return;
  if (held && held->m_name != selected->m_name) {
    // With no question handler set, the answer counts as no.
    if (!m_askYesNo ||
        !m_askYesNo("This shortcut is already assigned to " + held->m_name + ". Overwrite?"))
      return;
  }
  // The previous holder gives up the key before the selected command gets it, and its label goes
  // back to the plain menu text. This also runs when the holder is the selected command itself.
  if (held) {
    held->SetHotkey(0, 0, 0, 0);
    held->SetHotkeyText("");
    SetItemLabel(*held, held->m_menuText);
  }
  selected->SetHotkey(0, 0, 0, 0);
  selected->SetHotkey(k.keyCode, k.alt, k.ctrl, k.shift);
  // The text comes from the numbers: Assign with nothing typed keeps the
  // binding the box shows together with its text.
  const std::string text = BindingText(k.keyCode, k.alt, k.ctrl, k.shift);
  selected->SetHotkeyText(text);
  m_keyReadOnly = true;
  // Built from m_menuText, which stays without the accelerator, so repeated assignments do not
  // pile up texts behind the tab.
  SetItemLabel(*selected, text.empty() ? selected->m_menuText : selected->m_menuText + "\t" + text);
}

// The box is emptied and unlocked even when no command is selected.
void QvHotkeyEditor::Clear() {
  if (QvCommand* selected = GetSelectedCommand()) {
    selected->SetHotkey(0, 0, 0, 0);
    selected->SetHotkeyText("");
    SetItemLabel(*selected, selected->m_menuText);
  }
  m_keyReadOnly = false;
  m_key = QvCapturedKey();
  m_keyShown.clear();
}

bool QvHotkeyEditor::SaveBindings() const {
  // Replaced whole or not at all: a full disk keeps the old bindings, and
  // a write that fails is not reported as done.
  std::string text;
  for (const auto& command : m_frame.CommandList) {
    if (!command->m_hasHotkey) continue;
    // The order is key code, alt, ctrl, shift: code 68 with only ctrl set ends in "68 0 1 0".
    text += "BIND " + command->m_name + " " + std::to_string(command->m_keyCode) + " " +
            std::to_string(command->m_alt) + " " + std::to_string(command->m_ctrl) + " " +
            std::to_string(command->m_shift) + "\n";
  }
  return QvWriteFileAtomic(m_path, text);
}
