// The frame's keyboard: Tab cycles the tools once per press, Space keeps the
// hot-menu state, and every other key goes to the active tool's hotkeys and
// then to every extension's. Command bindings never pass through the key
// handlers: in the main window they are the menu items' accelerators, in the
// program's other windows they run through RunKeyBinding.
#include <algorithm>

#include "app/QvFrameCore.h"
#include "scene/QvEditStep.h"
#include "tools/QvToolBox.h"
#include "view/QvExtension.h"
#include "view/QvTool.h"
#include "view/QvView.h"

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeySpace = 32;
constexpr int kKeyShift = 306;
constexpr int kKeyAlt = 307;
constexpr int kKeyControl = 308;
// Space waits this long before it takes the pointer position.
constexpr int kHotMenuWaitMs = 100;

bool IsModifier(int code) { return code == kKeyShift || code == kKeyAlt || code == kKeyControl; }

std::vector<QvKeyInput>::iterator FindKey(std::vector<QvKeyInput>& keys, int code) {
  return std::find_if(keys.begin(), keys.end(),
                      [code](const QvKeyInput& k) { return k.keyCode == code; });
}

}  // namespace

bool QvFrameCore::KeyDown(const QvKeyInput& key) {
  // Auto-repeat keeps sending Tab while it is held; only the first press
  // selects the next tool, the rest reach the hotkeys like any key.
  if (key.keyCode == kKeyTab && m_tabLatch == 0) {
    m_tabLatch = 1;
    m_toolBox->SelectToolByIndex(m_toolBox->GetActiveIndex() + 1);
    return true;
  }
  if (key.keyCode == kKeySpace) {
    WaitMilliseconds(kHotMenuWaitMs);
    m_lastX = key.x;
    m_lastY = key.y;
    if (m_scene) {
      if (m_scene->m_hotMenuShown == 0) {
        m_scene->m_hotMenuX = key.x;
        m_scene->m_hotMenuY = key.y;
      }
      m_scene->m_hotMenuShown = 1;
      for (int i = 0; i < 4; ++i) {
        const int index = GetMenuIndex(m_hotMenuNames[i]);
        // The index counts menus in creation order; the title is read from
        // the bar at that place.
        if (index != -1 && index < GetMenuCount())
          m_scene->m_hotMenuTitles[i] = GetBarMenu(index)->m_title;
      }
    }
    ShowHotMenu();
    return true;
  }
  bool passOn = false;
  if (!IsModifier(key.keyCode)) {
    // What the hotkeys edit is shown and drawn once.
    QvOptionalEditStep step(m_scene);
    const auto held = FindKey(m_keysDown, key.keyCode);
    if (held != m_keysDown.end()) {
      *held = key;
    } else {
      m_keysDown.push_back(key);
    }
    QvTool* tool = m_scene ? m_scene->m_tool : nullptr;
    if (tool && tool->HandleKeyDown(key.keyCode, key.ctrl, key.alt, key.shift) != 0) passOn = true;
    // Every extension sees the key, whatever the tool did with it.
    for (QvExtension* extension : m_extensions)
      extension->DispatchKeyDown(key.keyCode, key.ctrl, key.alt, key.shift);
  }
  // Also for a lone modifier: a tool may show another cursor while it is held.
  RestoreToolCursor(1);
  return passOn;
}

bool QvFrameCore::KeyUp(const QvKeyInput& key) {
  if (key.keyCode == kKeyTab) {
    m_tabLatch = 0;
    return true;
  }
  bool passOn = false;
  if (m_scene && m_scene->m_hotMenuShown == 1) {
    // The release of any key after Space ends the hot menu.
    m_scene->m_hotMenuShown = 0;
    m_scene->m_renderSuspended = 0;
    m_scene->Render();
    ShowHotMenu();
  }
  // A key comes up with the modifiers it went down with: Ctrl+D released
  // Ctrl first is still no plain D, whose hotkey must not act on it.
  QvKeyInput up = key;
  const auto held = IsModifier(key.keyCode) ? m_keysDown.end() : FindKey(m_keysDown, key.keyCode);
  if (held != m_keysDown.end()) {
    up.ctrl = held->ctrl;
    up.alt = held->alt;
    up.shift = held->shift;
    m_keysDown.erase(held);
  }
  {
    QvOptionalEditStep step(m_scene);
    QvTool* tool = m_scene ? m_scene->m_tool : nullptr;
    if (tool && tool->HandleKeyUp(up.keyCode, up.ctrl, up.alt, up.shift) != 0) {
      RefreshView();
      passOn = true;
    }
    if (!IsModifier(key.keyCode)) {
      for (QvExtension* extension : m_extensions)
        extension->DispatchKeyUp(up.keyCode, up.ctrl, up.alt, up.shift);
    }
  }
  RestoreToolCursor(1);
  return passOn;
}

QvMenuItem* QvFrameCore::MenuItemForKey(const QvKeyInput& key) const {
  if (key.keyCode == 0 || IsModifier(key.keyCode)) return nullptr;
  for (const auto& command : CommandList) {
    if (!command->HasBinding(key.keyCode, key.alt, key.ctrl, key.shift)) continue;
    // A binding without an item has no working key, as in the menu bar.
    if (QvMenuItem* item = FindMenuItemById(command->m_menuId)) return item;
  }
  return nullptr;
}

bool QvFrameCore::RunKeyBinding(const QvKeyInput& key) {
  const QvMenuItem* item = MenuItemForKey(key);
  if (!item) return false;
  // Chosen, a check item flips and a radio item becomes the checked one.
  const bool checked = item->m_kind == kQvMenuRadio || (item->IsCheckable() && !item->m_checked);
  // The window the key came from keeps the keyboard: focusing the main
  // window would also bring it up, and the next keys typed there would go
  // to the view.
  const bool focus = m_focusAfterCommand;
  m_focusAfterCommand = false;
  OnMenuRange(item->m_id, checked);
  m_focusAfterCommand = focus;
  return true;
}

int QvFrameCore::GetToolHotkeyText(int keyCode, int ctrl, int alt, int shift,
                                   std::string& text) const {
  return m_toolBox->FindHotkeyText(keyCode, ctrl, alt, shift, text);
}

void cmd_hotkeys(QvFrameCore* frame) { frame->ShowHotkeysDialog(); }

void cmd_tools_hotkeys(QvFrameCore* frame) { frame->ShowToolHotkeysDialog(); }
