// The small settings files the program rewrites while it runs (the project
// line, a tool's hotkeys, the command bindings): a write that fails is
// reported, and the file it was to replace keeps its old text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QvFrameFixture.h"
#include "app/QvHotkeyEditor.h"
#include "app/QvStartupFiles.h"
#include "view/QvHotkey.h"
#include "view/QvHotkeyFile.h"

namespace {

// Runs write with the file-size limit at `bytes`, as a disk that fills up
// after that much: a write past it fails (EFBIG) instead of ending the
// process. The limit and the signal's handling are put back after.
bool WriteWithFileSizeLimit(rlim_t bytes, const std::function<bool()>& write) {
  rlimit old{};
  if (getrlimit(RLIMIT_FSIZE, &old) != 0) return true;
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit low = old;
  low.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &low);
  const bool written = write();
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
  return written;
}

class SettingsFileWrite : public ::testing::Test {
 protected:
  SettingsFileWrite() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    frame.RegisterCommands();
    frame.FindCommand("load_scene")->SetHotkey('S', 0, 1, 0);
    frame.FindCommand("undo")->SetHotkey('Z', 0, 1, 0);
    for (const char* name : {"grow", "shrink"}) {
      keys.push_back(std::make_unique<QvHotkey>(name, std::string(name) + " the brush"));
      keys.back()->SetKey('G', 0, 1, 0);
      hotkeys.push_back(keys.back().get());
    }
  }
  ~SettingsFileWrite() override { SetMainFrame(nullptr); }

  struct Writer {
    const char* what;
    std::function<bool(const std::string& path)> write;
  };
  std::vector<Writer> Writers() {
    return {
        {"project line",
         [](const std::string& path) {
           return QvWriteProjectConfig(path, "/jobs/" + std::string(40, 'h') + "/head");
         }},
        {"tool hotkeys",
         [this](const std::string& path) { return QvWriteHotkeysFile(path, hotkeys); }},
        {"command bindings",
         [this](const std::string& path) { return QvHotkeyEditor(frame, path).SaveBindings(); }},
    };
  }

  QvTempDir dir;
  QvTestScene scene;
  QvTestFrame frame;
  std::vector<std::unique_ptr<QvHotkey>> keys;
  QvHotkeyArray hotkeys;
};

TEST_F(SettingsFileWrite, AFullDeviceFailsTheWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const Writer& writer : Writers()) EXPECT_FALSE(writer.write("/dev/full")) << writer.what;
}

TEST_F(SettingsFileWrite, AWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  for (const Writer& writer : Writers()) {
    const std::string path = dir.Path(std::string(writer.what) + ".cfg");
    WriteFileText(path, "previous\n");
    ASSERT_TRUE(writer.write(dir.Path("probe.cfg"))) << writer.what;
    ASSERT_GT(ReadFileText(dir.Path("probe.cfg")).size(), 16u) << writer.what;
    EXPECT_FALSE(WriteWithFileSizeLimit(16, [&] { return writer.write(path); })) << writer.what;
    EXPECT_EQ(ReadFileText(path), "previous\n") << writer.what;
  }
  // No half-written file is left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
