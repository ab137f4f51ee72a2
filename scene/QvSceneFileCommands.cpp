// The user's side of the scene files: save, save as, load and merge with
// their dialogs, the choice of reader or writer by extension, the window
// title, and the repair of group numbers after a new reference.
#include <algorithm>

#include "geometry/QvObjModel.h"
#include "scene/QvEditStep.h"
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

const char* const kSceneWildcard =
    "Qorvane Scene files (*.qvs)|*.qvs|Alias OBJ files (*.obj)|*.obj";
const char* const kSaveSceneAs = "Save Scene As";
const char* const kNothingSaved = "Nothing was saved:";
const char* const kSaveExtensions = "a scene file name ends in .qvs, an OBJ export's in .obj";
// The title: product, version and platform, then two blanks before the dash.
const char* const kTitlePrefix = "Qorvane 2.00 Linux  - ";
// After the file's name while the scene is not the file as stored.
const char* const kPartlyLoadedMark = " (partly loaded)";
const char* const kSaveSceneCaption = "Save Scene";
const char* const kReplacePartlyLoaded =
    " was loaded without the records it holds that were not valid.\n\n"
    "Replace the file with the scene as it is now? No saves it under another name.";

}  // namespace

std::string QvScene::ScenesFolder() const { return m_projectFolder + "/Scenes"; }

std::string QvScene::SaveFolder() const {
  if (m_hasSceneFile && !m_sceneFile.empty()) {
    const std::string folder = QvParentFolder(m_sceneFile);
    if (!folder.empty()) return folder;
  }
  return ScenesFolder();
}

bool QvScene::AskForSceneFile(int save, const char* title, const std::string& defaultName,
                              std::string& path) {
  if (!m_fileChooser) return false;
  return m_fileChooser->ChooseFileOfKind(
      kQvSceneFileKind, save ? QvFileChooser::kSave : QvFileChooser::kOpen, title,
      save ? SaveFolder() : ScenesFolder(), defaultName, kSceneWildcard, path);
}

void QvScene::FinishLoad(const char* stepName) {
  {
    QvEditStep step(*this, stepName, 0);
    step.Changed(kQvEditRecords);
    step.NotifyAtEnd(NOTIFY_SCENE_LOADED);
  }
  UpdateStatusBar("");
}

void QvScene::SetSceneName(const char* name) {
  m_sceneName =
      std::string(kTitlePrefix) + (name ? name : "") + (m_partlyLoaded ? kPartlyLoadedMark : "");
  SetFrameTitle(m_sceneName);
}

bool QvScene::MayReplaceSceneFile() {
  if (!m_partlyLoaded) return true;
  const std::string question = m_sceneFile + kReplacePartlyLoaded;
  return AskYesNo(kSaveSceneCaption, question.c_str()) != 0;
}

int QvScene::QuickSave() {
  // A file the scene holds only part of is not replaced unasked: the user
  // may have meant to mend it, and a No saves under another name instead.
  const int written = m_hasSceneFile && MayReplaceSceneFile() ? SaveScene(m_sceneFile.c_str())
                                                              : SaveSceneAsDialog(nullptr);
  BroadcastNotify(NOTIFY_QUICK_SAVED);
  return written;
}

int QvScene::SaveAsByExtension(const std::string& path, int text) {
  const std::string ext = QvLowerExtension(path);
  if (ext == "obj") return ExportOBJ(path.c_str());
  if (ext != "qvs") {
    // Nothing is written under a name no reader of ours would take back,
    // and the user hears why instead of finding no file.
    Log("Not saved " + path + ": " + kSaveExtensions + "\n");
    ShowFileFailure(kNothingSaved, path, kSaveExtensions, kSaveSceneAs);
    return 0;
  }
  // Only a file that was written names the scene.
  if (!(text ? SaveSceneText(path.c_str()) : SaveScene(path.c_str()))) return 0;
  m_hasSceneFile = 1;
  m_sceneFile = path;
  if (m_partlyLoaded) {
    // The scene is now the file as stored.
    m_partlyLoaded = 0;
    SetSceneName(path.c_str());
  }
  return 1;
}

int QvScene::SaveSceneAsDialog(const char* path) {
  int written = 0;
  if (path) {
    written = SaveAsByExtension(path, 0);
  } else if (m_referenceLoaded && m_reference) {
    const std::string defaultName = m_hasSceneFile ? QvOfferedSaveName(m_sceneFile) : "";
    std::string chosen;
    if (AskForSceneFile(1, kSaveSceneAs, defaultName, chosen))
      written = SaveAsByExtension(chosen, 0);
  }
  BroadcastNotify(NOTIFY_SAVED_AS);
  return written;
}

int QvScene::SaveSceneAsTextDialog() {
  int written = 0;
  if (m_referenceLoaded && m_reference) {
    const std::string defaultName = m_hasSceneFile ? QvOfferedSaveName(m_sceneFile) : "";
    std::string chosen;
    if (AskForSceneFile(1, kSaveSceneAs, defaultName, chosen))
      written = SaveAsByExtension(chosen, 1);
  }
  BroadcastNotify(NOTIFY_SAVED_AS);
  return written;
}

int QvScene::LoadByExtension(const std::string& path, int allowBackup) {
  const std::string ext = QvLowerExtension(path);
  if (ext == "obj") {
    if (LoadOBJAsScene(path.c_str())) {
      Log("Loaded " + path + " as scene.\n");
      AddToFileHistory(path);
      return 1;
    }
  } else if (ext == "qvs") {
    // A file that did not load names nothing and enters no list, so a later
    // quick save cannot overwrite it with the scene still on screen.
    if (LoadScene(path.c_str())) {
      NameLoadedScene(path);
      Log("Loaded " + path + ".\n");
      AddToFileHistory(path);
      return 1;
    }
  } else if (ext == "bak" && allowBackup) {
    if (LoadScene(path.c_str())) {
      // A backup loads as an unnamed scene.
      m_hasSceneFile = 0;
      m_sceneFile.clear();
      SetSceneName("untitled");
      Log("Loaded " + path + ".\n");
      return 1;
    }
  }
  return 0;
}

int QvScene::LoadSceneDialog(const char* path) {
  m_renderSuspended = 0;
  int loaded = 0;
  if (path) {
    loaded = LoadByExtension(path, 1);
  } else {
    std::string chosen;
    if (AskForSceneFile(0, kQvLoadSceneTitle, "", chosen)) loaded = LoadByExtension(chosen, 0);
  }
  UpdateStatusBar("");
  BroadcastNotify(NOTIFY_SCENE_OPENED);
  Render();
  return loaded;
}

void QvScene::MergeSceneDialog() {
  m_renderSuspended = 0;
  std::string chosen;
  if (AskForSceneFile(0, kQvMergeSceneTitle, "", chosen)) {
    const std::string ext = QvLowerExtension(chosen);
    if (ext == "obj") {
      if (MergeOBJ(chosen.c_str())) Log("Merged " + chosen + " as scene.\n");
    } else if (ext == "qvs") {
      if (MergeScene(chosen.c_str())) Log("Merged " + chosen + ".\n");
    }
  }
  UpdateStatusBar("");
  BroadcastNotify(NOTIFY_SCENE_OPENED);
  Render();
}

void QvScene::LoadSceneTextDialog() {
  m_renderSuspended = 0;
  std::string chosen;
  if (AskForSceneFile(0, kQvLoadSceneTitle, "", chosen)) {
    const std::string ext = QvLowerExtension(chosen);
    if (ext == "obj") {
      if (LoadOBJAsScene(chosen.c_str())) Log("Loaded " + chosen + " as scene.\n");
    } else if (ext == "qvs") {
      if (LoadSceneText(chosen.c_str())) {
        NameLoadedScene(chosen);
        Log("Loaded " + chosen + ".\n");
      }
    }
  }
  UpdateStatusBar("");
  BroadcastNotify(NOTIFY_SCENE_OPENED);
  Render();
}

void QvScene::NameScene(const std::string& path) {
  m_hasSceneFile = 1;
  m_sceneFile = path;
  SetSceneName(m_sceneFile.c_str());
}

void QvScene::NameLoadedScene(const std::string& path) {
  NameScene(path);
  m_history.MarkAllSaved();
}

void QvScene::ResetInvalidGroups() {
  if (!m_referenceLoaded || !m_reference) return;
  // The limit counts the groups that have triangles, plus one: the files
  // name only those groups, and "world", which is always there and often
  // empty, has the number after them when it is the one empty group. A
  // number that names a group of the reference stays too: with empty groups
  // ahead of a full one, that one's number is past the count, and a reload
  // of the same reference must not take its records out of it. Numbers past
  // both become 0 (no group).
  const int limit = std::max(static_cast<int>(GroupsWithTriangles().size()) + 1,
                             static_cast<int>(m_reference->groupCount));
  for (QvFace& f : m_faces) {
    if (f.group > limit) f.group = 0;
  }
  for (QvEdge& e : m_edges) {
    if (e.group > limit) e.group = 0;
  }
  for (QvVertex& v : m_vertices) {
    if (v.group > limit) v.group = 0;
  }
}
