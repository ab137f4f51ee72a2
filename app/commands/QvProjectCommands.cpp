#include "app/commands/QvProjectCommands.h"

#include <cstdio>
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

// A folder that cannot be made is passed over: the steps after it go on.
void MakeFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directory(path, ec);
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
  std::string folder;
  const bool haveFolder = AskFolder(frame, kChooseFolder, folder);
  std::string name;
  const bool haveName = AskText(frame, name, kCreateCaption, kNameMessage);
  if (!haveFolder || folder.empty() || !haveName) return;
  const std::string problem = QvProjectNameProblem(name);
  if (!problem.empty()) {
    if (scene) scene->ShowMessage(problem.c_str(), kCreateCaption);
    return;
  }

  if (folder.back() != '/') folder += '/';
  const std::string project = folder + name;
  MakeFolder(project);
  if (scene) scene->m_projectFolder = project;
  for (const char* sub : kProjectFolders) MakeFolder(project + "/" + sub);
  // An existing project keeps its files; only the marker is written anew.
  if (std::FILE* marker = std::fopen((project + "/" + name + kMarkerExtension).c_str(), "w")) {
    std::fputs(kMarkerText, marker);
    std::fclose(marker);
  }
  ChooseProject(frame, project);
}

void cmd_exec(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->m_renderSuspended = 0;
  std::string name;
  if (AskText(frame, name, "Qorvane", "Exec Command:")) frame->ExecuteCommand(name);
}
