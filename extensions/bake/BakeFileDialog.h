// The file dialogs of the Bake windows, through the facade.
#pragma once

#include <string>

#include "api/QvAPI.h"

enum BakeDialogKind { kBakeOpenDialog, kBakeSaveDialog };

// The kinds of file the Bake windows ask for: a dialog given no folder
// opens where the user last chose a file of its kind (the six map pickers
// share one).
constexpr const char* kBakeMapFileKind = "bake maps";
constexpr const char* kBakeCageFileKind = "bake cages";

// A dialog titled title starting in folder at defaultFile with the wildcard;
// true, with the chosen full path, when the user confirms. fileKind: as
// QvFileDialogArgs::kind.
inline bool BakeAskForFile(QvAPI& api, BakeDialogKind kind, const char* title,
                           const std::string& folder, const std::string& defaultFile,
                           const char* wildcard, std::string& chosen,
                           const char* fileKind = nullptr) {
  QvFileDialogArgs args;
  args.message = title;
  args.kind = fileKind;
  args.folder = folder.c_str();
  args.defaultFile = defaultFile.c_str();
  args.wildcard = wildcard;
  args.path = &chosen;
  return (kind == kBakeSaveDialog ? api.FileSaveDialog(args) : api.FileOpenDialog(args)) != 0;
}
