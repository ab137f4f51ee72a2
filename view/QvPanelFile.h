// Panel files (".xrc") of the tools and extensions are read from the user's
// data folder, where an edit or a damaged disk may have changed them. The
// toolkit's panel loader walks a file's elements recursively: a file nested
// thousands deep exhausts its stack and ends the program at start. The
// loaders run this check first and keep their empty panel when it fails.
#pragma once

#include <string>

// The program's own panels nest at most 20 deep.
constexpr int kQvMaxPanelDepth = 64;
// The program's own panels are at most about 50 KB.
constexpr size_t kQvMaxPanelBytes = 4 * 1024 * 1024;

// Empty when path is a regular file of at most kQvMaxPanelBytes whose markup
// is sound XML nested at most kQvMaxPanelDepth deep; else the reason.
std::string QvCheckPanelFile(const std::string& path);
