/*
 * Turns the project setting into folder and map file paths. The disk is consulted on every call,
 * so results follow folders that appear or vanish.
 */
#include "extensions/bake/BakeProjectPaths.h"

#include <filesystem>
#include <system_error>

namespace {

// The settings mirror's word for "no project".
const char kNoProject[] = "NONE";

}  // namespace

std::string BakeProjectFolder(const std::string& projectFolder, const char* subfolder) {
  if (projectFolder.empty() || projectFolder == kNoProject || !subfolder) return std::string();
  std::string folder = projectFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root folder would otherwise give "//Textures" instead of "/Textures".
  if (folder == "/") folder.clear();
  folder += "/";
  folder += subfolder;
  std::error_code ec;
  // With the error code argument a failed lookup yields false, and so an empty string, instead of
  // throwing.
  return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

std::array<std::string, kBakeMapKindCount> BakeDefaultMapPaths(const std::string& projectFolder) {
  const std::string textures = BakeProjectFolder(projectFolder, "Textures");
  std::array<std::string, kBakeMapKindCount> paths;
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    const char* file = BakeMapControlsOf(map).defaultFile;
    paths[static_cast<size_t>(map)] = textures.empty() ? file : textures + "/" + file;
  }
  return paths;
}
