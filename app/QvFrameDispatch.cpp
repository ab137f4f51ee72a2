// The command dispatcher: every named command runs through ExecuteCommand,
// whether it comes from a menu, a skin button, a key binding, a
// configuration file or a plug-in.
#include <cctype>
#include <utility>

#include "app/QvFrameCore.h"
#include "scene/QvEditStep.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"
#include "view/QvViewInput.h"

namespace {

const char kToolPrefix[] = "activetool_";      // 11 characters
const char kHistoryPrefix[] = "filehistory_";  // 12 characters
constexpr size_t kToolPrefixLength = sizeof kToolPrefix - 1;
constexpr size_t kHistoryPrefixLength = sizeof kHistoryPrefix - 1;
// The names a click and a double click on a row of the history window run under.
const char kHistorySelect[] = "history_select";
const char kHistoryRevert[] = "history_revert";

// The whole text as a decimal number; anything else counts as 0.
long WholeNumber(const std::string& text) {
  if (text.empty()) return 0;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') i = 1;
  if (i == text.size()) return 0;
  for (size_t j = i; j < text.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return 0;
  return QvParseLong(text.c_str());
}

}  // namespace

void QvFrameCore::CommandHooks() {
  // The view's after-command hook: the active tool's OnUpdate unless tool
  // input is off, then every extension's.
  if (!m_scene) return;
  QvViewInputWindow noWindow;
  QvViewInput(*m_scene, noWindow).CommandExecuted();
}

void QvFrameCore::EndToolDrag() {
  if (!m_scene) return;
  QvViewInputWindow noWindow;
  QvViewInput(*m_scene, noWindow).CommandStarting();
}

void QvFrameCore::LogStopwatch(long start) {
  const long elapsed = m_milliseconds() - start;
  Log("stopwatch " + QvFixedText(static_cast<double>(elapsed) / 1000.0) + " seconds ");
  Log("\n");
}

int QvFrameCore::ExecuteCommand(std::string name) { return DispatchCommand(std::move(name), 1); }

int QvFrameCore::DispatchCommand(std::string name, int reportUnhandled) {
  // Whatever the command edits is shown and drawn once, at the end; the
  // redraws below only ask for that frame.
  QvOptionalEditStep step(m_scene);
  // A tool drag still under way (the button held while a key or a menu runs
  // a command) ends first, as its release would end it: its edit keeps an
  // undo step of its own, ahead of the command's.
  EndToolDrag();
  // Tool names: the dispatcher selects the tool itself.
  if (name.find(kToolPrefix) != std::string::npos) {
    const std::string tool = name.size() > kToolPrefixLength ? name.substr(kToolPrefixLength) : "";
    SetActiveTool(tool);
    Log(tool + "\n");
    return 1;
  }
  // Recent files: "filehistory_0" is the newest, the last of the list.
  if (name.find(kHistoryPrefix) != std::string::npos) {
    const long n = WholeNumber(
        name.size() > kHistoryPrefixLength ? name.substr(kHistoryPrefixLength) : std::string());
    Log("Loading history file ");
    if (m_scene) {
      const long count = static_cast<long>(m_scene->m_recentFiles.size());
      const long at = count - n - 1;
      if (at >= 0 && at < count) {
        const std::string path = m_scene->m_recentFiles[static_cast<size_t>(at)];
        Log(path + "\n");
        LoadRecentScene(path);
      }
    }
    Log(name + "\n");
    RefreshGroupsWindow();
    RefreshFrame();
    UpdateFileHistoryMenu();
    return 1;
  }

  Log(name + "\n");

  // "repeat" flips a toggle's check state back before running it again.
  if (name == "repeat") {
    const std::string last = m_lastCommand;
    int state = 0;
    if (GetCheckState(last, state)) {
      if (FindCheckButton(last)) SetCheckButtonState(last, 1 - state);
      if (FindMenuItem(last)) SetMenuItemCheck(last, 1 - state);
      RefreshFrame();
    }
    return ExecuteCommand(last);
  }

  int handled = 0;
  // The first record of the name that has a callback; records without one
  // (extension menu commands) are passed over.
  QvCommand* command = nullptr;
  for (const auto& c : CommandList) {
    if (c->m_name == name && c->m_hasCallback) {
      command = c.get();
      break;
    }
  }
  if (command) {
    m_lastCommand = name;
    RunNamedWork(name, [this, command] { command->Execute(this); });
    handled = 1;
  }

  // Every command is offered to the extensions too, except while rendering
  // is suspended (a configuration file runs).
  const long start = m_milliseconds();
  if (m_scene && !m_scene->m_renderSuspended) {
    SetViewWaitCursor();
    m_scene->Render();
    const int taken = ExtensionsOnCommand(name);
    RestoreToolCursor(1);
    if (taken) {
      m_scene->m_history.SetPendingName(name);
      m_lastCommand = name;
      CommandHooks();
      LogStopwatch(start);
      handled = 1;
    }
  }

  if (!handled && reportUnhandled) Log("Error: " + name + " not found.\n");
  if (m_focusAfterCommand) FocusFrame();
  return handled;
}

void QvFrameCore::RunNamedWork(const std::string& name, const std::function<void()>& work) {
  const long start = m_milliseconds();
  if (m_scene) m_scene->m_history.SetPendingName(name);
  SetViewWaitCursor();
  if (m_scene) m_scene->Render();
  work();
  RestoreToolCursor(1);
  CommandHooks();
  LogStopwatch(start);
}

int QvFrameCore::JumpInHistory(int entry, int dropLater) {
  if (!m_scene) return 0;
  QvOptionalEditStep step(m_scene);
  EndToolDrag();
  const std::string name = dropLater ? kHistoryRevert : kHistorySelect;
  Log(name + "\n");
  int moved = 0;
  RunNamedWork(name, [this, entry, dropLater, &moved] {
    QvHistory& history = m_scene->m_history;
    moved = dropLater ? history.RevertTo(entry) : history.Select(entry);
    if (moved) {
      HistoryRestored();
    } else {
      RefreshView();
    }
  });
  return moved;
}

void QvFrameCore::HistoryRestored() {
  if (m_scene) m_scene->m_modified = 1;
  RefreshView();
}

void QvFrameCore::OnMenuRange(int id, bool checked) {
  QvMenuItem* item = nullptr;
  for (QvMenuItem* i : MenuItemList) {
    if (i->m_id == id) {
      item = i;
      break;
    }
  }
  if (!item) return;
  const std::string command = item->m_commandName;
  if (item->IsCheckable()) {
    SetMenuItemCheck(command, checked ? 1 : 0);
    if (QvSkinButton* button = FindCheckButton(command)) button->SetChecked(checked);
  }
  ExecuteCommand(command);
}

void QvFrameCore::OnButton() {
  // By index: a command may add buttons while the lists are walked.
  for (size_t i = 0; i < ButtonList.size(); ++i) {
    QvSkinButton* button = ButtonList[i];
    if (button->IsClicked()) {
      ExecuteCommand(button->GetName());
      button->ClearClicked();
    }
    button->RefreshButton();
  }
  for (size_t i = 0; i < CheckList.size(); ++i) {
    QvSkinButton* button = CheckList[i];
    if (button->IsClicked()) {
      const std::string name = button->GetName();
      if (FindMenuItem(name)) SetMenuItemCheck(name, button->IsChecked() ? 1 : 0);
      ExecuteCommand(name);
      button->ClearClicked();
    }
    button->RefreshButton();
  }
}

int QvFrameCore::SetCheckState(const std::string& name, int state) {
  int found = 0;
  if (FindCheckButton(name)) {
    SetCheckButtonState(name, state);
    found = 1;
  }
  if (FindMenuItem(name)) {
    SetMenuItemCheck(name, state);
    found = 1;
  }
  RefreshFrame();
  // The command runs so that whoever handles it sees the new state. A menu
  // command an extension registered that no extension takes is not an
  // unknown name: an extension sets its own items' marks during its Init,
  // before it is asked about commands.
  const QvCommand* command = FindCommand(name);
  DispatchCommand(name, command && !command->m_hasCallback ? 0 : 1);
  return found;
}

int QvFrameCore::GetCheckState(const std::string& name, int& state) {
  if (FindCheckButton(name)) {
    state = GetCheckButtonState(name);
    return 1;
  }
  if (FindMenuItem(name)) {
    state = GetMenuItemCheck(name);
    return 1;
  }
  return 0;
}

QvSkinButton* QvFrameCore::FindCheckButton(const std::string& name) const {
  for (QvSkinButton* b : CheckList)
    if (b->GetName() == name) return b;
  return nullptr;
}

int QvFrameCore::GetCheckButtonState(const std::string& name) const {
  const QvSkinButton* b = FindCheckButton(name);
  if (!b) return -1;
  return b->IsChecked() ? 1 : 0;
}

void QvFrameCore::SetCheckButtonState(const std::string& name, int state) {
  if (QvSkinButton* b = FindCheckButton(name)) b->SetChecked(state != 0);
}
