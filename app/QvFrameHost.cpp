// The frame core as the host of the facade: the operations whose frame
// members have other names or other results, and the window work that the
// window side replaces.
#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "app/QvMenuModel.h"

static_assert(static_cast<int>(kQvHostItemNormal) == kQvMenuNormal &&
                  static_cast<int>(kQvHostItemCheck) == kQvMenuCheck &&
                  static_cast<int>(kQvHostItemRadio) == kQvMenuRadio,
              "the facade's item kinds are the menu model's");

void QvFrameCore::AppendBarMenu(const std::string& name, const std::string& title) {
  AddMenu(name, title);
}

void QvFrameCore::InsertBarMenuAt(int position, const std::string& name, const std::string& title) {
  InsertMenuAt(position, name, title);
}

void QvFrameCore::InsertBarMenuBefore(const std::string& beforeName, const std::string& name,
                                      const std::string& title) {
  InsertMenuBefore(beforeName, name, title);
}

void QvFrameCore::AddCommandItem(const std::string& menuName, const char* beforeLabel, int position,
                                 const std::string& commandName, const std::string& label,
                                 int kind) {
  // The command first, so that it exists even when the menu does not; no
  // callback, so that choosing the item offers the name to the extensions.
  AddCommand(commandName, label, nullptr);
  if (beforeLabel)
    InsertMenuItemBefore(menuName, beforeLabel, commandName, label, label, kind);
  else if (position >= 0)
    InsertMenuItemAt(menuName, position, commandName, label, label, kind);
  else
    AppendMenuItem(menuName, commandName, label, label, kind);
}

int QvFrameCore::EnterText(std::string& value, const std::string& caption,
                           const std::string& message) {
  return AskText(this, value, caption, message) ? 1 : 0;
}

int QvFrameCore::AskYesNoQuestion(const std::string& message, const std::string& caption) {
  return AskYesNo(message, caption) ? 1 : 0;
}

int QvFrameCore::PickManipulatorWith(const std::function<void()>&, int, int, int) { return -1; }

QvExtWindow* QvFrameCore::CreateExtWindow(QvExtension& owner, const QvExtWindowSpec& spec) {
  return m_makeExtWindow ? m_makeExtWindow(owner, spec) : nullptr;
}
