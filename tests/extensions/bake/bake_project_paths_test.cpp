/*
 * Checks how the default file paths of the baked maps follow from the project folder, and that
 * each map's controls reach that map's own options. The path tests run in a fixture that moves the
 * process's current folder into a temporary one and back again, so they share that process-wide
 * state and cannot run side by side in one process. The bare file names serve as the expected
 * result throughout, either alone or behind the project's texture folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "extensions/bake/BakeProjectPaths.h"
#include "fixtures/QvFixtures.h"

namespace {

namespace fs = std::filesystem;

// Indexed by map kind, so the order matters and there must be an entry for each of the
// kBakeMapKindCount kinds.
const char* const kBareNames[] = {"normalmap.tga", "dispmap.tga",  "aomap.tga",
                                  "saomap.tga",    "colormap.tga", "cavitymap.tga"};

// Runs in a folder that holds a "Textures" folder of its own, so that a
// relative "Textures" looked at by mistake would be found.
class BakeProjectPathsTest : public ::testing::Test {
 protected:
  // The old folder is recorded before the body changes it.
  BakeProjectPathsTest() : m_previous(fs::current_path()) {
    fs::create_directories(m_work.Path("Textures"));
    fs::current_path(m_work.Dir());
  }
  ~BakeProjectPathsTest() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    // Members are destroyed after this body, so the process has left m_work's folder by then.
    fs::current_path(m_previous, ec);
  }

  QvTempDir m_work;
  QvTempDir m_project;
  fs::path m_previous;
};

TEST_F(BakeProjectPathsTest, WithoutAProjectThePathsAreTheBareNames) {
  for (const char* project : {"", "NONE"}) {
    const auto paths = BakeDefaultMapPaths(project);
    for (int map = 0; map < kBakeMapKindCount; ++map)
      EXPECT_EQ(paths[static_cast<size_t>(map)], kBareNames[map]) << "project '" << project << "'";
    EXPECT_EQ(BakeProjectFolder(project, "Textures"), "") << project;
  }
}

TEST_F(BakeProjectPathsTest, AProjectWithoutTexturesKeepsTheBareNames) {
  fs::create_directories(m_project.Path("Meshes"));
  // A plain file of the right name must not pass for the folder.
  WriteFileText(m_project.Path("Textures"), "a file, not a folder");
  const auto paths = BakeDefaultMapPaths(m_project.Dir());
  for (int map = 0; map < kBakeMapKindCount; ++map)
    EXPECT_EQ(paths[static_cast<size_t>(map)], kBareNames[map]);
  EXPECT_EQ(BakeProjectFolder(m_project.Dir(), "Meshes"), m_project.Path("Meshes"));
}

TEST_F(BakeProjectPathsTest, AProjectWithTexturesPutsTheMapsThere) {
  fs::create_directories(m_project.Path("Textures"));
  // No, one or two trailing slashes must all give the same path with a single separator.
  for (const std::string& project :
       {m_project.Dir(), m_project.Dir() + "/", m_project.Dir() + "//"}) {
    const auto paths = BakeDefaultMapPaths(project);
    for (int map = 0; map < kBakeMapKindCount; ++map)
      EXPECT_EQ(paths[static_cast<size_t>(map)], m_project.Path("Textures/") + kBareNames[map])
          << project;
  }
}

TEST_F(BakeProjectPathsTest, EveryMapHasItsOwnControlsAndFile) {
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    const BakeMapControlNames& names = BakeMapControlsOf(map);
    EXPECT_STREQ(names.defaultFile, kBareNames[map]);
    EXPECT_EQ(std::string("set") + names.outputPath, names.pickFile);
    // Fresh options for each map, so a value set for an earlier one cannot satisfy the checks.
    BakeMapOptions options;
    EXPECT_TRUE(options.Take(names.generate, 1)) << names.generate;
    EXPECT_EQ(options.generate[map], 1) << names.generate;
    EXPECT_TRUE(options.Take(names.outputPath, std::string("x.tga"))) << names.outputPath;
    EXPECT_EQ(options.outputPath[map], "x.tga") << names.outputPath;
  }
}

}  // namespace
