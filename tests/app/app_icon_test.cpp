// The window icon compiled into the program is the icon of the data tree.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/gui/QvAppIconData.h"

namespace {

TEST(AppIcon, CompiledInBytesAreTheDataTreesIcon) {
  std::ifstream file(QV_SOURCE_DIR "/Data/Images/qv_icon.png", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kQvAppIconPng), sizeof kQvAppIconPng), png);
}

}  // namespace
