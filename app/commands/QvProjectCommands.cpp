#include "app/commands/QvProjectCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "app/QvStartupFiles.h"
#include "view/QvView.h"

namespace fs = std::filesystem;

namespace {

const char kProjectWildcard[] = "Qorvane project files (*.qvproj)|*.qvproj";
const char kChooseFile[] = "Choose a file to open";
const char kChooseFolder[] = "Choose a folder";
const char kCreateCaption[] = "Create Project";
const char kNameMessage[] = "Enter a name for the new project";
const char kMarkerText[] = "Qorvane Project\n";
const char kMarkerExtension[] = ".qvproj";
const char* const kProjectFolders[] = {"Meshes", "Scenes", "Textures"};

// The folder becomes the view's project, is remembered for the next start
// and announced.
void ChooseProject(QvFrameCore* frame, const std::string& folder) {
  QvWriteProjectConfig(frame->m_projectConfigPath, folder);
  if (QvView* scene = frame->GetScene()) {
    scene->m_projectFolder = folder;
    scene->Notify(NOTIFY_PROJECT_CHANGED);
  }
}

// Why a folder cannot be made or used, empty when it is there now.
std::string MakeFolder(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_directory(path, ec))
    return "a file of that name is in the way";
  fs::create_directory(path, ec);
  if (ec) return ec.message();
  return "";
}

// Why the project could not be made, for the user: what and why.
std::string CannotMake(const std::string& path, const std::string& reason) {
  return "The project could not be made: \"" + path + "\" could not be created (" + reason + ").";
}

}  // namespace

std::string QvProjectNameProblem(const std::string& name) {
  if (name.empty()) return "The project needs a name.";
  if (name == "." || name == "..")
    return "\"" + name + "\" cannot be a project name: it names a folder that already exists.";
  if (name.find('/') != std::string::npos)
    return "A project name cannot hold \"/\": \"" + name + "\".";
  return "";
}

void cmd_set_project(QvFrameCore* frame) {
  std::string path;
  if (!AskOpenFile(kChooseFile, kProjectWildcard, path) || path.empty()) return;
  // Any file the dialog accepts names its folder as the project.
  ChooseProject(frame, QvFolderOf(path));
}

void cmd_create_project(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (scene) scene->m_renderSuspended = 0;
  // A cancelled folder dialog ends the command: asking for a name then
  // would only make the user type one that is thrown away.
  std::string folder;
  if (!AskFolder(frame, kChooseFolder, folder) || folder.empty()) return;
  std::string name;
  if (!AskText(frame, name, kCreateCaption, kNameMessage)) return;
  const auto tell = [scene](const std::string& text) {
    if (scene) scene->ShowMessage(text.c_str(), kCreateCaption);
  };
  const std::string problem = QvProjectNameProblem(name);
  if (!problem.empty()) return tell(problem);

  if (folder.back() != '/') folder += '/';
  const std::string project = folder + name;
  // A project that is not all there is not chosen: the user is told what
  // could not be made and the current project stays.
  std::string reason = MakeFolder(project);
  if (!reason.empty()) return tell(CannotMake(project, reason));
  for (const char* sub : kProjectFolders) {
    reason = MakeFolder(project + "/" + sub);
    if (!reason.empty()) return tell(CannotMake(project + "/" + sub, reason));
  }
  // An existing project keeps its files; only the marker is written anew.
  const std::string markerPath = project + "/" + name + kMarkerExtension;
  std::FILE* marker = std::fopen(markerPath.c_str(), "w");
  if (!marker) return tell(CannotMake(markerPath, std::strerror(errno)));
  std::fputs(kMarkerText, marker);
  std::fclose(marker);
  ChooseProject(frame, project);
}

void cmd_exec(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->m_renderSuspended = 0;
  std::string name;
  if (AskText(frame, name, "Qorvane", "Exec Command:")) frame->ExecuteCommand(name);
}
