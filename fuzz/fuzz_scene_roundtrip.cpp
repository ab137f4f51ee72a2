// Scene files loaded into a fresh scene and, when they load whole, saved and
// loaded again: the XML form (input as a ".qvs" file) saved as a scene file
// and as a backup, the text form (whatever the XML reader refuses) saved in
// the text form. A scene that loaded whole must load whole again from its
// own save and hold the same records, each real exactly as it was held, and
// saved again write the same bytes; anything else is a finding, reported
// with the differences.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "geometry/QvNameText.h"
#include "geometry/QvObjModel.h"
#include "scene/QvBackupWriter.h"
#include "scene/QvFileIo.h"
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

// Saves the scene in the form and returns the text written; empty when the
// backup writes nothing (a scene without vertices).
std::string Save(QvFuzzScene& scene, Form form, const std::string& path) {
  std::remove(path.c_str());
  if (form == Form::kBackup) {
    // As the idle handler starts it.
    QvBackupWriter writer;
    if (!writer.Start(path, scene.TakeSceneFileData(1),
                      scene.m_referenceLoaded && scene.m_reference))
      Finding(form, "the writer did not start");
    writer.Wait();
    std::string failedPath, error;
    const QvBackupWriter::Result result = writer.TakeResult(&failedPath, &error);
    if (result == QvBackupWriter::kFailed) Finding(form, "the write failed: " + error);
    if (result != QvBackupWriter::kWritten) return std::string();
  } else if (!(form == Form::kText ? scene.SaveSceneText(path.c_str())
                                   : scene.SaveScene(path.c_str()))) {
    Finding(form, "the save failed");
  }
  std::string text;
  if (!QvReadRegularFile(path, text, static_cast<size_t>(-1))) Finding(form, "the save is gone");
  return text;
}

// Saves the scene in the form, loads that into a fresh scene and compares,
// then saves that scene again and compares the texts.
void SaveAndReload(QvFuzzScene& first, Form form) {
  const char* const extensions[] = {".qvs", ".bak", ".qvt"};
  const std::string saved = QvFuzzPath(std::string("saved") + extensions[static_cast<int>(form)]);
  std::string text = Save(first, form, saved);
  if (text.empty()) return;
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
  const std::string savedAgain =
      QvFuzzPath(std::string("again") + extensions[static_cast<int>(form)]);
  std::string textAgain = Save(again, form, savedAgain);
  if (textAgain != text) {
    size_t at = 0;
    while (at < text.size() && at < textAgain.size() && text[at] == textAgain[at]) ++at;
    const size_t line = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    Finding(form, "saved again it wrote other bytes",
            {text.substr(line, text.find('\n', at) - line),
             textAgain.substr(line, textAgain.find('\n', at) - line)});
  }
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

void RoundTrip(const std::string& input) {
  const std::string path = QvFuzzWriteFile("input.qvs", input);
  QvFuzzScene scene;
  scene.AddDefaultSymPlanes();
  const bool xml = scene.LoadScene(path.c_str()) != 0;
  if (!xml) {
    if (!scene.LoadSceneText(path.c_str())) return;
  }
  CheckNames(scene, xml ? Form::kXml : Form::kText);
  if (scene.m_partlyLoaded) return;  // only a scene taken whole must come back whole
  if (!xml) {
    SaveAndReload(scene, Form::kText);
    return;
  }
  SaveAndReload(scene, Form::kXml);
  SaveAndReload(scene, Form::kBackup);
}

}  // namespace

// Each input over the box the seeds name ("ref.obj", centred, of side 2,
// which the view holds exactly), and again with that name turned to the
// 37-unit model off the origin, whose positions the view holds only
// rounded.
QV_FUZZ_TARGET(scene_roundtrip) {
  QvFuzzReference();
  QvFuzzOddReference();
  std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip(input);
  const size_t at = input.find("ref.obj");
  if (at == std::string::npos) return;
  input.replace(at, 7, "odd.obj");
  RoundTrip(input);
}
