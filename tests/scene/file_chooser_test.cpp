// The path a save dialog's answer stands for: the ending typed, else the chosen filter's.
#include <gtest/gtest.h>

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
