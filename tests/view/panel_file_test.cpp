// Panel files are checked before the toolkit's loader sees them: what it
// would crash on (deep nesting) or what is no panel at all is refused with
// its reason, and every panel the program ships passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/QvFixtures.h"
#include "view/QvPanelFile.h"

namespace {

std::string Nested(int depth) {
  std::string text = "<?xml version=\"1.0\"?>\n";
  for (int i = 0; i < depth; ++i) text += "<object class=\"wxPanel\">";
  for (int i = 0; i < depth; ++i) text += "</object>";
  return text + "\n";
}

TEST(PanelFile, RefusesWhatTheLoaderWouldCrashOnOrCannotRead) {
  QvTempDir dir;
  std::filesystem::create_directory(dir.Path("folder.xrc"));
  const struct {
    const char* name;
    std::string text;    // not written for the folder and the missing file
    const char* reason;  // the start of the reason; "" when the file passes
  } cases[] = {
      {"deepest.xrc", Nested(kQvMaxPanelDepth), ""},
      {"too_deep.xrc", Nested(kQvMaxPanelDepth + 1), "elements nested more than 64 deep"},
      {"stack.xrc", Nested(100000), "elements nested more than 64 deep at line 2"},
      {"cut.xrc", "<?xml version=\"1.0\"?>\n<resource><object class=\"wxPanel\"",
       "a tag that is "
       "never closed"},
      {"nul.xrc", std::string("<resource>\0</resource>", 22), "a NUL byte"},
      {"huge.xrc", std::string(kQvMaxPanelBytes + 1, ' '), "larger than"},
      {"folder.xrc", "", "is a folder"},
      {"missing.xrc", "", "No such file"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Path(c.name);
    if (!c.text.empty()) WriteFileText(path, c.text);
    const std::string reason = QvCheckPanelFile(path);
    if (*c.reason == '\0') {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_EQ(reason.substr(0, std::string(c.reason).size()), c.reason)
          << c.name << ": " << reason;
    }
  }
}

TEST(PanelFile, EveryShippedPanelPasses) {
  int panels = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QV_SOURCE_DIR "/Data")) {
    if (entry.path().extension() != ".xrc") continue;
    ++panels;
    EXPECT_EQ(QvCheckPanelFile(entry.path().string()), "") << entry.path();
  }
  EXPECT_GT(panels, 0);
}

}  // namespace
