// The facade's user-interface services: log, progress, redraws, dialogs,
// menus and their commands, command execution and check states, tools and
// extensions and their windows, textures and shaders (through the GL seam),
// and a few small services. Everything forwards to the host or to the view.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "api/QvAPI.h"
#include "api/QvAPIGraphics.h"
#include "api/QvHost.h"
#include "geometry/QvProgressChannel.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvSceneFileDialogs.h"
#include "view/QvExtWindow.h"
#include "view/QvTool.h"
#include "view/QvView.h"

namespace {

std::string Text(const char* text) { return text ? text : ""; }

// Splits a chosen path into folder, name and lower-case extension.
void SplitChosenPath(const std::string& path, const QvFileDialogArgs& args) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  std::string name = file, extension;
  if (dot != std::string::npos) {
    name = file.substr(0, dot);
    extension = file.substr(dot + 1);
  }
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (args.path) *args.path = path;
  if (args.directory) *args.directory = folder;
  if (args.name) *args.name = name;
  if (args.extension) *args.extension = extension;
}

int FileDialog(QvScene* s, QvFileChooser::Mode mode, const QvFileDialogArgs& args) {
  if (!s) return 0;
  std::string path;
  const std::string kind = args.kind ? args.kind : Text(args.message);
  const bool chosen = s->m_fileChooser && s->m_fileChooser->ChooseFileOfKind(
                                              kind, mode, Text(args.message), Text(args.folder),
                                              Text(args.defaultFile), Text(args.wildcard), path);
  if (chosen) SplitChosenPath(path, args);
  s->Render();
  return chosen ? 1 : 0;
}

}  // namespace

// ---- log, progress and display ---------------------------------------------------------

void QvAPI::Log(const char* text) {
  if (QvView* s = GetScene()) s->Log(text);
}

// A tool's log, the base class's lines included, is the facade's.
void QvTool::Log(const std::string& text) const {
  if (m_api) m_api->Log(text.c_str());
}

void QvAPI::LogVerbose(int level, const char* text) {
  if (QvView* s = GetScene()) s->LogVerbose(level, text);
}

void QvAPI::SetProgress(int percent, const char* text) {
  QvView* s = GetScene();
  if (!s) return;
  percent = std::max(0, std::min(100, percent));
  if (std::this_thread::get_id() != m_guiThread) {
    // A worker never touches a window: the GUI thread polls the channel.
    QvProgressChannel* channel = s->m_progress ? s->m_progress->WorkerChannel() : nullptr;
    if (channel) channel->Publish(percent, text);
    return;
  }
  s->SetProgress(percent, text);
}

void QvAPI::Redraw() {
  if (QvView* s = GetScene()) s->Render();
}

void QvAPI::SetRenderSuspended(int suspended) {
  if (QvView* s = GetScene()) s->m_renderSuspended = suspended;
}

void QvAPI::UpdateToolCursor() {
  if (m_host) m_host->RestoreToolCursor(1);
}

void QvAPI::DrawText(const char* text, float x, float y) {
  const QvView* s = GetScene();
  if (!s || !text) return;
  const int column = static_cast<int>(x);
  const int row = static_cast<int>(static_cast<float>(s->m_viewportHeight) - y);
  Graphics().DrawText(text, column, row);
}

void QvAPI::Notify(int code) {
  if (QvView* s = GetScene()) s->Notify(code);
}

// ---- dialogs ---------------------------------------------------------------------------------

void QvAPI::MessageBox(const char* text, const char* caption) {
  if (QvView* s = GetScene()) s->ShowMessage(Text(text).c_str(), caption);
}

int QvAPI::AskYesNo(const char* message, const char* caption) {
  return m_host && m_host->AskYesNoQuestion(Text(message), Text(caption)) ? 1 : 0;
}

int QvAPI::TextEntryDialog(std::string* value, const char* caption, const char* message,
                           const char*) {
  if (!value || !m_host) return 0;
  return m_host->EnterText(*value, Text(caption), Text(message)) ? 1 : 0;
}

int QvAPI::FileSaveDialog(QvFileDialogArgs args) {
  return FileDialog(GetScene(), QvFileChooser::kSave, args);
}

int QvAPI::FileOpenDialog(QvFileDialogArgs args) {
  return FileDialog(GetScene(), QvFileChooser::kOpen, args);
}

// ---- menus -------------------------------------------------------------------------------------

void QvAPI::AddMenu(const char* menuName, const char* title) {
  if (m_host) m_host->AppendBarMenu(Text(menuName), Text(title));
}

void QvAPI::InsertMenuBefore(const char* beforeMenuName, const char* menuName, const char* title) {
  if (m_host) m_host->InsertBarMenuBefore(Text(beforeMenuName), Text(menuName), Text(title));
}

void QvAPI::InsertMenuAt(int position, const char* menuName, const char* title) {
  if (m_host) m_host->InsertBarMenuAt(position, Text(menuName), Text(title));
}

int QvAPI::GetMenuCount() { return m_host ? m_host->GetMenuCount() : 0; }

int QvAPI::GetMenuItemCount(const char* menuName) {
  return m_host ? m_host->GetMenuItemCount(Text(menuName)) : -1;
}

namespace {

void AddItem(QvHost* host, const char* menuName, const char* beforeLabel, int position,
             const char* commandName, const char* label, int kind) {
  if (host)
    host->AddCommandItem(Text(menuName), beforeLabel, position, Text(commandName), Text(label),
                         kind);
}

}  // namespace

void QvAPI::AddMenuItem(const char* menuName, const char* commandName, const char* label) {
  AddItem(m_host, menuName, nullptr, -1, commandName, label, kQvHostItemNormal);
}

void QvAPI::AddCheckMenuItem(const char* menuName, const char* commandName, const char* label) {
  AddItem(m_host, menuName, nullptr, -1, commandName, label, kQvHostItemCheck);
}

void QvAPI::AddRadioMenuItem(const char* menuName, const char* commandName, const char* label) {
  AddItem(m_host, menuName, nullptr, -1, commandName, label, kQvHostItemRadio);
}

void QvAPI::InsertMenuItemBefore(const char* menuName, const char* beforeLabel,
                                 const char* commandName, const char* label) {
  AddItem(m_host, menuName, beforeLabel ? beforeLabel : "", -1, commandName, label,
          kQvHostItemNormal);
}

void QvAPI::InsertCheckMenuItemBefore(const char* menuName, const char* beforeLabel,
                                      const char* commandName, const char* label) {
  AddItem(m_host, menuName, beforeLabel ? beforeLabel : "", -1, commandName, label,
          kQvHostItemCheck);
}

void QvAPI::InsertRadioMenuItemBefore(const char* menuName, const char* beforeLabel,
                                      const char* commandName, const char* label) {
  AddItem(m_host, menuName, beforeLabel ? beforeLabel : "", -1, commandName, label,
          kQvHostItemRadio);
}

void QvAPI::InsertMenuItemAt(const char* menuName, int position, const char* commandName,
                             const char* label) {
  AddItem(m_host, menuName, nullptr, std::max(0, position), commandName, label, kQvHostItemNormal);
}

void QvAPI::InsertCheckMenuItemAt(const char* menuName, int position, const char* commandName,
                                  const char* label) {
  AddItem(m_host, menuName, nullptr, std::max(0, position), commandName, label, kQvHostItemCheck);
}

void QvAPI::InsertRadioMenuItemAt(const char* menuName, int position, const char* commandName,
                                  const char* label) {
  AddItem(m_host, menuName, nullptr, std::max(0, position), commandName, label, kQvHostItemRadio);
}

void QvAPI::AddMenuSeparator(const char* menuName, const char* separatorName) {
  if (m_host) m_host->AppendMenuSeparator(Text(menuName), Text(separatorName));
}

void QvAPI::InsertMenuSeparatorBefore(const char* menuName, const char* beforeLabel,
                                      const char* separatorName) {
  if (m_host)
    m_host->InsertMenuSeparatorBefore(Text(menuName), Text(beforeLabel), Text(separatorName));
}

void QvAPI::InsertMenuSeparatorAt(const char* menuName, int position, const char* separatorName) {
  if (m_host) m_host->InsertMenuSeparatorAt(Text(menuName), position, Text(separatorName));
}

// ---- commands, tools and extensions ------------------------------------------------------------

int QvAPI::RunCommand(const char* name) {
  return m_host && name ? m_host->ExecuteCommand(name) : 0;
}

void QvAPI::ExecuteConfigFile(const char* path) {
  if (m_host && path) m_host->ExecuteConfigFile(path);
}

int QvAPI::GetCheckState(const char* name) {
  int state = 0;
  if (m_host && name) m_host->GetCheckState(name, state);
  return state;
}

int QvAPI::SetCheckState(const char* name, int state) {
  return m_host && name ? m_host->SetCheckState(name, state) : 0;
}

void QvAPI::SetActiveTool(const char* toolName) {
  if (m_host) m_host->SetActiveTool(Text(toolName));
}

void QvAPI::AddTool(const char* className) {
  if (m_host) m_host->AddTool(Text(className));
}

void QvAPI::AddExtension(const char* className) {
  if (m_host) m_host->AddExtension(Text(className));
}

// ---- extension windows and the window work ---------------------------------------------------

QvExtWindow* QvAPI::CreateExtWindow(QvExtension* owner, const QvExtWindowSpec& spec) {
  return m_host && owner ? m_host->CreateExtWindow(*owner, spec) : nullptr;
}

namespace {

QvExtWindowSpec WindowSpec(const char* frameName, const char* xrcFile, const char* panelName,
                           const char* title, int style, bool scrolled) {
  QvExtWindowSpec spec;
  spec.frameName = Text(frameName);
  spec.xrcFile = Text(xrcFile);
  spec.panelName = Text(panelName);
  spec.title = Text(title);
  spec.style = style;
  spec.scrolled = scrolled;
  return spec;
}

}  // namespace

QvExtWindow* QvAPI::CreateExtFrame(const char* frameName, QvExtension* owner, const char* xrcFile,
                                   const char* panelName, const char* title, int style) {
  return CreateExtWindow(owner, WindowSpec(frameName, xrcFile, panelName, title, style, false));
}

QvExtWindow* QvAPI::CreateScrolledExtFrame(const char* frameName, QvExtension* owner,
                                           const char* xrcFile, const char* panelName,
                                           const char* title, int style) {
  return CreateExtWindow(owner, WindowSpec(frameName, xrcFile, panelName, title, style, true));
}

QvHeldKeys QvAPI::GetHeldKeys() { return m_host ? m_host->HeldModifierKeys() : QvHeldKeys(); }

int QvAPI::PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                               int size) {
  return m_host && drawForPicking ? m_host->PickManipulatorWith(drawForPicking, x, y, size) : -1;
}

// ---- textures and shaders (the GL seam) ------------------------------------------------------

QvTextureView QvAPI::LoadTexture(const char* path) { return Graphics().LoadTexture(path); }

void QvAPI::BindTexture(const QvTextureView* texture) { Graphics().BindTexture(texture); }

void QvAPI::DeleteTexture(QvTextureView* texture) {
  if (!texture) return;
  if (texture->name > 0) Graphics().DeleteTexture(*texture);
  texture->name = -1;
}

void QvAPI::SetReferenceTexture(const QvTextureView* texture) {
  // A record without a texture counts as none.
  Graphics().SetReferenceTexture(texture && texture->name > 0 ? texture : nullptr);
}

QvTextureView QvAPI::GetReferenceTexture() { return Graphics().GetReferenceTexture(); }

QvShaderProgram QvAPI::LoadShader(const char* vertexFile, const char* fragmentFile) {
  if (!vertexFile || !fragmentFile) return QvShaderProgram();
  return Graphics().LoadShader(vertexFile, fragmentFile);
}

void QvAPI::DeleteShader(QvShaderProgram* program) {
  if (program) Graphics().DeleteShader(program);
}

void QvAPI::UseShader(const QvShaderProgram* program) {
  Graphics().UseShader(program ? program->program : 0);
}

// ---- other services ------------------------------------------------------------------------

float QvAPI::GetTabletPressure() {
  const QvView* s = GetScene();
  return s ? s->m_pressure : 0.0f;
}

int QvAPI::IsNavigating() {
  const QvView* s = GetScene();
  return s ? s->m_navigating : 0;
}

int QvAPI::GetProcessorCount() { return QvThreadPool::ProcessorCount(); }

void QvAPI::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
