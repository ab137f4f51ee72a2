// The text scene form's operations: positions in view space, no symmetry
// planes, faces turned to agree with their corners' normals on load.
#include "geometry/QvObjModel.h"
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneFileDialogs.h"

namespace {
const char* const kIncorrectVersion = "Incorrect file version";
const char* const kErrorSavingText = "Error saving scene";
const char* const kErrorLoadingText = "Error loading scene";
}  // namespace

int QvScene::SaveSceneText(const char* path) {
  const std::string file = path ? path : "";
  m_toolChainMode = 3;
  SetBusyCursor(1);
  Render();
  if (!m_referenceLoaded || !m_reference) {
    Log(std::string(kErrorSavingText) + " " + file + ": no reference mesh is loaded\n");
    SetBusyCursor(0);
    ShowMessage(kErrorSavingText);
    return 0;
  }
  std::string error;
  const bool written = QvWriteFileAtomic(file, QvWriteSceneText(TakeSceneFileData(0)), &error);
  SetBusyCursor(0);
  if (!written) {
    Log(std::string(kErrorSavingText) + " " + file + ": " + error + "\n");
    ShowFileFailure(kErrorSavingText, file, error);
    return 0;
  }
  m_hasSceneFile = 1;
  if (file == m_sceneFile) m_partlyLoaded = 0;  // the file holds the whole scene again
  SetSceneName(file.c_str());
  BroadcastNotify(NOTIFY_SCENE_SAVED);
  Render();
  return 1;
}

int QvScene::LoadSceneText(const char* path) {
  const std::string file = path ? path : "";
  QvSceneFileData data;
  std::string error;
  const QvSceneReadStatus status = QvReadSceneText(file, data, &error);
  if (status == QvSceneReadStatus::kBadVersion) {
    ShowMessage(kIncorrectVersion);
    return 0;
  }
  if (status != QvSceneReadStatus::kOk) {
    Log(std::string(kErrorLoadingText) + " " + file + ": " + error + "\n");
    ShowFileFailure(kErrorLoadingText, file, error);
    return 0;
  }
  Log("file version is " + std::to_string(data.textVersion) + "\n");
  m_toolChainMode = 3;
  SetBusyCursor(1);
  std::string refPath = data.refMesh;
  QvObjModel* model = ReadReferenceOrLocate(refPath);
  if (!model) {
    Log(std::string(kErrorLoadingText) + " " + file + ": its reference mesh " + data.refMesh +
        " could not be read\n");
    SetBusyCursor(0);
    return 0;
  }
  ClearScene();
  InstallReferenceMesh(model, refPath, data.yUp, 0);
  NameReferenceGroups(data.groupNames);
  const QvSceneFileSkips skips = AppendSceneFileData(data, 0, 1, nullptr);
  m_partlyLoaded = skips.Any() ? 1 : 0;

  SetSceneName(file.c_str());
  FinishLoad("load components");
  SetBusyCursor(0);
  QvReportSceneFileSkips(*this, file, skips, kQvLoadSceneTitle, nullptr, kLoadedPartly);
  return 1;
}
