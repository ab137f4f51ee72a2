// The main frame's headless half: its links to the scene, the hosting of
// tools and extensions, and the free functions through which the rest of
// the program reaches the one main frame.
#include "app/QvFrameCore.h"

#include <chrono>

#include "api/QvAPI.h"
#include "app/QvStartupFiles.h"
#include "scene/QvEditStep.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolBox.h"
#include "view/QvExtension.h"
#include "view/QvTool.h"
#include "view/QvView.h"
#include "view/QvViewInput.h"

namespace {

// Set only through SetMainFrame; constructing a frame does not make it the main one.
QvFrameCore* g_mainFrame = nullptr;

// A tool's command is this prefix and its class name: class "Foo" gives "activetool_Foo". The menu
// searches below recognize tool items by the same prefix.
const char kToolCommandPrefix[] = "activetool_";
const char kToolsMenu[] = "tools_menu";

// Tool commands are resolved by the dispatcher; their callback does nothing.
void ToolCommandNothing(QvFrameCore*) {}

}  // namespace

QvFrameCore::QvFrameCore()
    : m_projectConfigPath(kQvProjectConfigFile), m_ownToolBox(std::make_unique<QvToolBox>()) {
  // A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
  // so only differences between two readings mean anything.
  m_milliseconds = [] {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  // Null selects the frame's own tool box and also connects its tool event, which would otherwise
  // stay unset.
  SetToolBox(nullptr);
}

QvFrameCore::~QvFrameCore() {
  // The tools go with the frame; the view must not keep pointing at one.
  if (m_scene) m_scene->m_tool = nullptr;
  // Done in the destructor's body, while the extension list and the facade still exist: the scene
  // holds pointers to both, and the members are destroyed only after this.
  SetScene(nullptr);
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

void QvFrameCore::SetScene(QvView* scene) {
  if (m_scene && m_scene != scene) {
    // Each link is cleared only if it is still the one this frame set, so a host, list or facade
    // that someone else has since given the old scene is kept.
    if (m_scene->m_host == &m_scene->ViewHost()) m_scene->m_host = nullptr;
    if (m_scene->m_extensions == &m_extensions) m_scene->m_extensions = nullptr;
    if (m_api && m_scene->m_api == m_api) m_scene->m_api = nullptr;
  }
  m_scene = scene;
  if (m_scene) {
    m_scene->m_host = &m_scene->ViewHost();
    m_scene->m_extensions = &m_extensions;
    // The facade may not exist yet; CreateHostFacade then hands it to the scene later, so either
    // order of the two calls works.
    if (m_api) m_scene->m_api = m_api;
  }
}

QvAPI* QvFrameCore::CreateHostFacade() {
  // Later calls return the same object, so tools and extensions added at different times share one
  // facade.
  if (!m_ownedApi) {
    m_ownedApi = std::make_unique<QvAPI>();
    m_ownedApi->SetHost(this);
  }
  m_api = m_ownedApi.get();
  if (m_scene) m_scene->m_api = m_api;
  return m_api;
}

void QvFrameCore::SetToolBox(QvToolBox* toolBox) {
  m_toolBox = toolBox ? toolBox : m_ownToolBox.get();
  // Connected to whichever box was chosen, so a selection made in it reaches PostToolEvent, which
  // by default runs OnToolEvent at once.
  m_toolBox->m_postToolEvent = [this](QvTool* tool) { PostToolEvent(tool); };
}

void QvFrameCore::Log(const std::string& text) {
  if (m_scene) m_scene->Log(text);
}

void QvFrameCore::SetStatus(const char* text) {
  if (m_scene) m_scene->UpdateStatusBar(text);
}

void QvFrameCore::RestoreToolCursor(int quiet) {
  if (!m_scene) return;
  QvViewInputWindow noWindow;
  QvViewInput(*m_scene, noWindow).UpdateToolCursor(quiet);
}

void QvFrameCore::LoadRecentScene(const std::string& path) {
  if (m_scene) m_scene->LoadSceneDialog(path.c_str());
}

// ---- creating tools and extensions ----------------------------------------------------

void QvFrameCore::AddTool(const std::string& className) {
  QvTool* tool = QvToolClasses::Create(className);
  // A class name that yields no tool is passed over without a log line, a command or a menu item.
  if (!tool) return;
  m_ownedTools.emplace_back(tool);
  Log("Add tool " + className + "\n");
  // A tool reaches the program only through its facade (its view, log,
  // modifier keys, commands and the active tool among them).
  if (!m_api) CreateHostFacade();
  tool->Create(m_api, className.c_str());
  ToolCreated(tool);
  tool->Init();
  // The palette gets the same class name that follows the prefix in the command, because
  // SetActiveTool uses one name both to find the menu item and to select the tool.
  m_toolBox->AddTool(className, tool);
  const std::string command = kToolCommandPrefix + className;
  AddCommand(command, command, ToolCommandNothing);
  AppendMenuItem(kToolsMenu, command, className, className, kQvMenuRadio);
  MoveToolOptionsWindow();
}

void QvFrameCore::AddExtension(const std::string& className) {
  QvExtension* extension = QvExtensionClasses::Create(className);
  if (!extension) return;
  m_ownedExtensions.emplace_back(extension);
  Log("Add extension " + className + "\n");
  // An extension never starts without its facade.
  if (!m_api) CreateHostFacade();
  extension->m_log = [this](const std::string& text) { Log(text); };
  extension->SetAPIAndName(m_api, className.c_str());
  ExtensionCreated(extension);
  extension->Init();
  // The extension joins the list only after Init, so commands and render passes sent through the
  // list do not reach it half set up.
  m_extensions.push_back(extension);
  if (m_extensionsGLStarted) extension->StartGL();
}

void QvFrameCore::StartExtensionsGL() {
  // From here on AddExtension starts a newcomer itself; the loop covers those already listed.
  m_extensionsGLStarted = true;
  for (QvExtension* extension : m_extensions) extension->StartGL();
}

// ---- the active tool ---------------------------------------------------------------

void QvFrameCore::SetActiveTool(const std::string& toolName) {
  const std::string command = kToolCommandPrefix + toolName;
  QvMenuItem* found = nullptr;
  for (QvMenuItem* item : MenuItemList) {
    // Items of other commands keep their tick. Every tool item is unticked first, so at most one
    // is ticked afterwards.
    if (item->m_commandName.find(kToolCommandPrefix) == std::string::npos) continue;
    item->m_checked = false;
    if (item->m_commandName == command) found = item;
  }
  // For a name without a menu item nothing is selected and the scene keeps its current tool,
  // though all the tool items end up unticked.
  if (found) {
    found->m_checked = true;
    m_toolBox->SelectTool(toolName);
  }
  // The window side hears of the items only once all the ticks are settled.
  for (QvMenuItem* item : MenuItemList)
    if (item->m_commandName.find(kToolCommandPrefix) != std::string::npos) MenuItemUpdated(item);
  SetStatus("Ready\n");
}

void QvFrameCore::OnToolEvent(QvTool* tool) {
  if (!m_scene || !tool) return;
  const std::string name = tool->GetName();
  Log("Active tool " + name + "\n");
  SetStatus(name.c_str());

  {
    // What the old tool's last drag and the new tool's start edit is shown
    // and drawn once.
    QvEditStep step(*m_scene);
    Log("Exit tool...\n");
    // The old tool is deactivated while it is still the scene's tool, and the new one is activated
    // once it has taken that place. Choosing the active tool again runs through both.
    if (m_scene->m_tool) {
      m_scene->m_tool->Deactivate();
      Log("Done\n");
    } else {
      Log("No previous active tool, cancel exit tool\n");
    }

    Log("Setting the active tool...\n");
    m_scene->m_tool = tool;

    Log("Enter tool...\n");
    tool->Activate();
    Log("Done\n");
    step.Redraw();
  }

  Log("Tools menu update...\n");
  Log("Finding tool menu item (init)...\n");
  Log("Finding tool menu item...\n");
  const std::string command = kToolCommandPrefix + name;
  QvMenuItem* found = nullptr;
  for (QvMenuItem* item : MenuItemList) {
    if (item->m_commandName.find(kToolCommandPrefix) == std::string::npos) continue;
    item->m_checked = false;
    if (item->m_commandName == command) found = item;
  }
  if (found) {
    Log("Found tool menu item...\n");
    found->m_checked = true;
  } else {
    Log("Did not find tool menu item...\n");
  }

  Log("Restore tool cursor...\n");
  RestoreToolCursor(0);
  SetStatus("Ready\n");
}

void QvFrameCore::OnOptionEvent(const std::string& controlName) {
  Log("Tool interface event: " + controlName + "\n");
  SetStatus(controlName.c_str());
  if (m_scene && m_scene->m_tool) {
    // The step ends with this block, before the status returns to "Ready" and the frame is raised.
    QvEditStep step(*m_scene);
    m_scene->m_tool->OnOptionChanged(controlName);
  }
  SetStatus("Ready\n");
  RaiseFrame();
}

void QvFrameCore::OnTipEvent(const std::string& tipName) {
  if (!m_scene) return;
  // Every pointer motion over a control repeats its tip; only a change counts.
  if (tipName == ShownTipName()) return;
  // An empty name and "none" are left out of the log but still reach ShowTip, which is how a tip
  // gets hidden.
  if (!tipName.empty() && tipName != "none") Log("Tip: " + tipName + "\n");
  ShowTip(tipName);
}

// ---- broadcasts --------------------------------------------------------------------

int QvFrameCore::ExtensionsOnCommand(const std::string& name) {
  // During the facade's ring ray cast every name counts as handled and no
  // extension is asked.
  if (m_scene && m_scene->m_extensionInputOff) return 1;
  // The loop does not stop at the first extension that handles the name; all of them hear it.
  int handled = 0;
  for (QvExtension* extension : m_extensions)
    if (extension->OnCommand(name)) handled = 1;
  return handled;
}

void QvFrameCore::BroadcastNotify(int code) {
  if (m_scene) m_scene->NotifyPlugIns(code);
}

void QvFrameCore::RenderExtensions(int pass) {
  for (QvExtension* extension : m_extensions) {
    // Saved and restored for each extension, so that state changed by one does not carry over into
    // the next.
    SaveRenderState();
    extension->Render(pass);
    RestoreRenderState();
  }
}

void QvFrameCore::ExtensionsOnUpdate() {
  if (m_scene) m_scene->ExtensionsOnUpdate();
}

void QvFrameCore::DispatchMouse(int type, int x, int y) {
  if (m_scene) m_scene->DispatchMouseToExtensions(type, x, y);
}

// ---- undo steps --------------------------------------------------------------------

void QvFrameCore::AddHistoryStepByName(const std::string& name, int markModified) {
  if (m_scene) m_scene->AddHistoryStep(name, markModified);
}

int QvFrameCore::Undo() {
  // The result says that the command was run, not that a step was undone: with one entry in the
  // history it is already 1.
  if (!m_scene || m_scene->m_history.Count() < 1) return 0;
  ExecuteCommand("undo");
  return 1;
}

int QvFrameCore::Redo() {
  if (!m_scene || m_scene->m_history.Count() < 1) return 0;
  ExecuteCommand("redo");
  return 1;
}

void QvFrameCore::RecordPendingHistoryStep() {
  if (m_scene) m_scene->m_history.AddPendingEntry();
}

// ---- the free functions ------------------------------------------------------------

void SetMainFrame(QvFrameCore* frame) { g_mainFrame = frame; }

QvFrameCore* GetMainFrame() { return g_mainFrame; }

void BroadcastNotify(int code) {
  if (g_mainFrame) g_mainFrame->BroadcastNotify(code);
}

void RenderExtensions(int pass) {
  if (!g_mainFrame) return;
  // This pair encloses the pairs around the single extensions, so the saves nest two deep and an
  // override has to keep them as a stack.
  g_mainFrame->SaveRenderState();
  g_mainFrame->RenderExtensions(pass);
  g_mainFrame->RestoreRenderState();
}

void ExtensionsOnUpdate() {
  if (g_mainFrame) g_mainFrame->ExtensionsOnUpdate();
}

void DispatchMouseToExtensions(int type, int x, int y) {
  if (g_mainFrame) g_mainFrame->DispatchMouse(type, x, y);
}
