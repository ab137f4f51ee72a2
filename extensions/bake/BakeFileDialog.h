// The file dialogs of the Bake windows, through the facade.
#pragma once

#include <string>

#include "api/QvAPI.h"

enum BakeDialogKind { kBakeOpenDialog, kBakeSaveDialog };

// A dialog titled title starting in folder at defaultFile with the wildcard;
// true, with the chosen full path, when the user confirms.
inline bool BakeAskForFile(QvAPI& api, BakeDialogKind kind, const char* title,
                           const std::string& folder, const std::string& defaultFile,
                           const char* wildcard, std::string& chosen) {
  QvFileDialogArgs args;
  args.message = title;
  args.folder = folder.c_str();
  args.defaultFile = defaultFile.c_str();
  args.wildcard = wildcard;
  args.path = &chosen;
  return (kind == kBakeSaveDialog ? api.FileSaveDialog(args) : api.FileOpenDialog(args)) != 0;
}
