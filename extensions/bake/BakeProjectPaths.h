// Where the bake's files go by default: the folders of the current project
// and the six map files. A project is a folder with "Meshes", "Scenes" and
// "Textures" inside; without one ("NONE" or empty) no folder is looked at.
#pragma once

#include <array>
#include <string>

#include "extensions/bake/BakeOptions.h"

// The project's sub-folder (say "Textures") when the project is set and the
// folder exists, else "". A trailing "/" of the project folder is ignored.
std::string BakeProjectFolder(const std::string& projectFolder, const char* subfolder);

// The six output paths, in BakeMapKind order: each map's default file in the
// project's "Textures" folder when there is one, else the bare file names
// (which the map writer resolves in the working folder).
std::array<std::string, kBakeMapKindCount> BakeDefaultMapPaths(const std::string& projectFolder);
