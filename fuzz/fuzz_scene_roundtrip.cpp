// Scene files loaded into a fresh scene and, when they load whole, saved and
// loaded again: the XML form (input as a ".qvs" file) saved as a scene file
// and as a backup, the text form (whatever the XML reader refuses) saved in
// the text form. A scene that loaded whole must load whole again from its
// own save and hold the same records, each real exactly as it was held;
// anything else is a finding, reported with the differences.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "geometry/QvNameText.h"
#include "geometry/QvObjModel.h"
#include "scene/QvBackupWriter.h"
#include "scene/QvSceneCompare.h"

namespace {

enum class Form { kXml, kBackup, kText };
const char* const kFormNames[] = {"scene file", "backup", "text form"};

[[noreturn]] void Finding(Form form, const std::string& what,
                          const std::vector<std::string>& differences = {}) {
  std::fprintf(stderr, "scene round trip through the %s: %s\n", kFormNames[static_cast<int>(form)],
               what.c_str());
  for (const std::string& d : differences) std::fprintf(stderr, "  %s\n", d.c_str());
  std::abort();
}

// Loads what the first scene saved in the given form and compares.
void Reload(const QvFuzzScene& first, Form form, const std::string& saved) {
  QvFuzzScene again;
  again.AddDefaultSymPlanes();
  const int loaded =
      form == Form::kText ? again.LoadSceneText(saved.c_str()) : again.LoadScene(saved.c_str());
  if (!loaded) Finding(form, "its own save did not load");
  if (again.m_partlyLoaded) Finding(form, "its own save loaded partly");
  QvSceneComparison how;
  how.exact = true;
  how.reference = true;
  how.planes = form != Form::kText;      // the text form holds none
  how.activePlane = form == Form::kXml;  // the backup stores no selection
  const std::vector<std::string> differences = QvSceneDifferences(first, again, how, 20);
  if (!differences.empty()) Finding(form, "its own save loaded differently", differences);
}

// Every name a load gives is held as UTF-8, whatever bytes the file holds.
void CheckNames(const QvFuzzScene& scene, Form form) {
  for (const QvObjGroup* g : scene.GroupsWithTriangles())
    if (!QvIsHeldName(g->name)) Finding(form, "a group name loaded as bytes that are not UTF-8");
  for (const QvSymPlane& p : scene.m_symPlanes) {
    bool held = QvIsHeldName(p.name);
    for (const QvSymWarp& w : p.warps) held = held && QvIsHeldName(w.name);
    if (!held) Finding(form, "a plane or warp name loaded as bytes that are not UTF-8");
  }
}

}  // namespace

QV_FUZZ_TARGET(scene_roundtrip) {
  QvFuzzReference();
  const std::string path = QvFuzzWriteInput("input.qvs", data, size);
  QvFuzzScene scene;
  scene.AddDefaultSymPlanes();
  const bool xml = scene.LoadScene(path.c_str()) != 0;
  if (!xml) {
    if (!scene.LoadSceneText(path.c_str())) return;
  }
  CheckNames(scene, xml ? Form::kXml : Form::kText);
  if (scene.m_partlyLoaded) return;  // only a scene taken whole must come back whole
  if (!xml) {
    const std::string saved = QvFuzzPath("saved.qvt");
    if (!scene.SaveSceneText(saved.c_str())) Finding(Form::kText, "the save failed");
    Reload(scene, Form::kText, saved);
    return;
  }
  const std::string saved = QvFuzzPath("saved.qvs");
  if (!scene.SaveScene(saved.c_str())) Finding(Form::kXml, "the save failed");
  Reload(scene, Form::kXml, saved);
  // The backup, as the idle handler starts it; it writes only a scene with
  // vertices.
  const std::string backup = QvFuzzPath("saved.bak");
  std::remove(backup.c_str());
  QvBackupWriter writer;
  if (!writer.Start(backup, scene.TakeSceneFileData(1),
                    scene.m_referenceLoaded && scene.m_reference))
    Finding(Form::kBackup, "the writer did not start");
  writer.Wait();
  std::string failedPath, error;
  const QvBackupWriter::Result result = writer.TakeResult(&failedPath, &error);
  if (result == QvBackupWriter::kFailed) Finding(Form::kBackup, "the write failed: " + error);
  if (result == QvBackupWriter::kWritten) Reload(scene, Form::kBackup, backup);
}
