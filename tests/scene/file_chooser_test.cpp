// The path a save dialog's answer stands for: the ending typed, else the
// chosen filter's; the name a save dialog offers; where a dialog given no
// folder opens.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

const char* const kScenes = "Qorvane Scene files (*.qvs)|*.qvs|Alias OBJ files (*.obj)|*.obj";

TEST(FileChooser, TheTypedEndingDecidesAndABareNameTakesTheFilters) {
  struct Case {
    const char* path;
    const char* wildcard;
    int filter;
    const char* expected;
  } const cases[] = {
      {"/s/patch2.obj", kScenes, 0, "/s/patch2.obj"},  // an export, under the scene type
      {"/s/name.qvs", kScenes, 1, "/s/name.qvs"},      // a scene, under the OBJ type
      {"/s/name.OBJ", kScenes, 0, "/s/name.OBJ"},      // any letter case
      {"/s/NAME.QVS", kScenes, 0, "/s/NAME.QVS"},
      {"/s/name.qvs", kScenes, 0, "/s/name.qvs"},
      {"/s/name.obj.qvs", kScenes, 0, "/s/name.obj.qvs"},  // the last ending counts
      {"/s/name", kScenes, 0, "/s/name.qvs"},              // none: the filter's is added
      {"/s/name", kScenes, 1, "/s/name.obj"},
      {"/s/name.", kScenes, 1, "/s/name.obj"},
      {"/s/name.v2", kScenes, 0, "/s/name.v2.qvs"},    // not one of the wildcard's
      {"/s.obj/name", kScenes, 0, "/s.obj/name.qvs"},  // a dot in a folder is no extension
      {"/s/name.obj", kScenes, 2, "/s/name.obj"},      // no such filter
      {"/s/name.obj", kScenes, -1, "/s/name.obj"},
      {"/s/name.tif", "Images|*.tga;*.TIF|All files|*.*", 0, "/s/name.tif"},
      {"/s/name.png", "Images|*.tga;*.tif|All files|*.*", 0, "/s/name.png.tga"},
      {"/s/name.png", "Images|*.tga;*.tif|All files|*.*", 1, "/s/name.png"},  // any file
      {"/s/name", "All files|*", 0, "/s/name"},
      {"/s/", kScenes, 0, "/s/"},  // no name to give an extension to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " filter " + std::to_string(c.filter));
    EXPECT_EQ(QvPathForChosenFilter(c.path, c.wildcard, c.filter), c.expected);
  }
}

TEST(FileChooser, TheOfferedNameHasNoExtensionToTypeOver) {
  const struct {
    const char* path;
    const char* offered;
  } cases[] = {
      {"/s/patch.qvs", "patch"},
      {"/s/patch.QVS", "patch"},
      {"/s/patch.obj.qvs", "patch.obj"},  // only the last ending goes
      {"/s/patch", "patch"},
      {"patch.qvs", "patch"},
      {"/s.d/patch", "patch"},  // a dot in a folder is no extension
      {"/s/.qvs", ".qvs"},      // a hidden file's name is all name
      {"/s/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QvOfferedSaveName(c.path), c.offered) << c.path;
}

}  // namespace

// Versioned names from a fixed seed, offered and typed: the offer keeps
// every dot but the scene file's ending, and the name typed is the path
// written, with the type list's ending only where it names no format of the
// dialog's ("a.v2" typed is "a.v2.qvs", "export1.obj" an OBJ however the
// list is set).
TEST(FileChooser, VersionedNamesKeepEveryDotTheUserTyped) {
  std::mt19937 random(88004);
  const char* const stems[] = {"a", "retopo", "retopo final", "export1", "head  v", "x"};
  const char* const parts[] = {".v2", ".final", ".v10", " 2", ".", ".qvs", ".obj"};
  const char* const endings[] = {"", ".qvs", ".QVS", ".obj", ".Obj", ".tga", ".v3", ".qvs.bak"};
  auto name = [&] {
    std::string n = stems[random() % std::size(stems)];
    for (int k = static_cast<int>(random() % 4); k > 0; --k)
      n += parts[random() % std::size(parts)];
    return n + endings[random() % std::size(endings)];
  };
  for (int i = 0; i < 2000; ++i) {
    const std::string offeredFile = name() + ".qvs";
    const std::string offered = QvOfferedSaveName("/w/" + offeredFile);
    ASSERT_EQ(offered + ".qvs", offeredFile);
    const std::string typed = name();
    const int filter = static_cast<int>(random() % 2);
    const std::string path = QvPathForChosenFilter("/w/" + typed, kScenes, filter);
    SCOPED_TRACE("offered \"" + offered + "\", typed \"" + typed + "\"");
    std::string ending =
        typed.substr(typed.rfind('.') == std::string::npos ? typed.size() : typed.rfind('.'));
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".qvs" || ending == ".obj")
      EXPECT_EQ(path, "/w/" + typed);
    else
      EXPECT_EQ(path, "/w/" + typed + (ending == "." ? "" : ".") + (filter ? "obj" : "qvs"));
  }
}

// ---- where a dialog given no folder opens --------------------------------------------------

namespace {

TEST(FileFolders, ADialogGivenNoFolderOpensWhereAFileOfItsKindWasLastChosen) {
  QvTempDir dir;
  for (const char* sub : {"home", "scenes", "maps", "cages", "other"})
    std::filesystem::create_directories(dir.Path(sub));
  const std::string home = dir.Path("home");
  QvFileFolders folders(home);
  // Each step: an answer chosen in a dialog of the kind (chosen set), or
  // where a dialog of the kind given that folder opens (opens set).
  const struct Step {
    const char* kind;
    const char* chosen;
    const char* given;
    const char* opens;
  } steps[] = {
      {"scene", nullptr, "", "home"},             // nothing chosen yet: home
      {"scene", nullptr, "NONE/Scenes", "home"},  // a folder that is not there
      {"scene", "scenes/a.v2.qvs", nullptr, nullptr},
      {"scene", nullptr, "", "scenes"},
      {"scene", nullptr, "other", "other"},  // a folder given is kept
      {"maps", nullptr, "", "scenes"},       // none of its kind: the last of any
      {"maps", "maps/normal.tga", nullptr, nullptr},
      {"maps", nullptr, "", "maps"},
      {"scene", nullptr, "", "scenes"},  // each kind its own
      {"cage", nullptr, "gone", "maps"},
      {"cage", "cages/", nullptr, nullptr},  // a folder chosen
      {"cage", nullptr, "", "cages"},
      {"scene", "other/retopo final.qvs", nullptr, nullptr},  // chosen again: the newest
      {"scene", nullptr, "", "other"},
      {"maps", nullptr, "", "maps"},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n) + " " + s.kind);
    if (s.chosen) {
      folders.Chose(s.kind, dir.Path(s.chosen));
      EXPECT_TRUE(folders.Knows(s.kind));
      continue;
    }
    const std::string given = s.given[0] ? dir.Path(s.given) : "";
    EXPECT_EQ(folders.StartFolder(s.kind, given), dir.Path(s.opens));
  }
  EXPECT_FALSE(folders.Knows("other kind"));
}

TEST(FileFolders, AFolderGoneSinceIsPassedOver) {
  QvTempDir dir;
  for (const char* sub : {"home", "kept", "gone"})
    std::filesystem::create_directories(dir.Path(sub));
  QvFileFolders folders(dir.Path("home"));
  folders.Chose("scene", dir.Path("kept/a.qvs"));
  folders.Chose("maps", dir.Path("gone/n.tga"));
  std::filesystem::remove(dir.Path("gone"));
  EXPECT_EQ(folders.StartFolder("maps", ""), dir.Path("home"));  // the last of any is gone too
  folders.Chose("cage", dir.Path("kept/c.obj"));
  EXPECT_EQ(folders.StartFolder("maps", ""), dir.Path("kept"));
  EXPECT_EQ(folders.StartFolder("scene", dir.Path("gone")), dir.Path("kept"));
}

// Random answers in dialogs of five kinds across six folders (some removed
// and made again), each dialog opened with a folder given or none: it opens
// in the folder given when that is there, else in its kind's last answer's,
// else in the last answer's of any kind, else home; never in the working
// folder.
TEST(FileFolders, RandomAnswersOpenEachKindWhereItsLastAnswerWas) {
  QvTempDir dir;
  std::mt19937 random(20261216);
  const std::vector<std::string> kinds = {"scene files", "bake maps", "bake cages",
                                          "subdivision exports", "Load ambient occlusion dummy"};
  std::vector<std::string> places;
  for (int i = 0; i < 6; ++i) places.push_back(dir.Path("place " + std::to_string(i) + ".d"));
  for (const std::string& p : places) std::filesystem::create_directories(p);
  const std::string home = dir.Path("home");
  std::filesystem::create_directories(home);
  QvFileFolders folders(home);
  std::map<std::string, std::string> lastOfKind;
  std::string lastOfAny;
  auto there = [](const std::string& p) { return std::filesystem::is_directory(p); };
  for (int step = 0; step < 3000; ++step) {
    const std::string& kind = kinds[random() % kinds.size()];
    const std::string& place = places[random() % places.size()];
    switch (random() % 4) {
      case 0: {  // an answer, a versioned name
        const std::string name = "retopo." + std::to_string(random() % 9) + ".v" +
                                 std::to_string(random() % 20) + (random() % 2 ? ".qvs" : "");
        folders.Chose(kind, place + "/" + name);
        lastOfKind[kind] = lastOfAny = place;
        break;
      }
      case 1:  // a folder removed or made again
        if (there(place))
          std::filesystem::remove_all(place);
        else
          std::filesystem::create_directories(place);
        break;
      default: {
        const std::string given = random() % 3 ? std::string() : place;
        std::string expected = home;
        if (!lastOfAny.empty() && there(lastOfAny)) expected = lastOfAny;
        const auto own = lastOfKind.find(kind);
        if (own != lastOfKind.end() && there(own->second)) expected = own->second;
        if (!given.empty() && there(given)) expected = given;
        ASSERT_EQ(folders.StartFolder(kind, given), expected) << "step " << step << " " << kind;
      }
    }
  }
}

}  // namespace
