// What a new scene holds before anything is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/QvFixtures.h"

// The base path is the working folder at construction; a later change of
// the working folder does not move it.
TEST(NewScene, TheBasePathIsTheWorkingFolderAtConstruction) {
  const std::filesystem::path before = std::filesystem::current_path();
  QvTempDir dir;
  std::filesystem::current_path(dir.Dir());
  const std::string expected = std::filesystem::current_path().string();
  QvTestScene scene;
  std::filesystem::current_path(before);
  EXPECT_EQ(scene.m_basePath, expected);
  EXPECT_EQ(scene.m_projectFolder, "NONE");
  EXPECT_EQ(scene.m_sceneName, "Untitled");
}
