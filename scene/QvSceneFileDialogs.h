// The file dialogs the scene-file commands and the reference loading ask
// through. The main window implements this with the toolkit's file dialogs;
// without one (headless, tests) every dialog counts as cancelled.
#pragma once

#include <string>

// The titles of the load and merge dialogs, which are also the captions of
// the messages the scene readers show.
constexpr const char* kQvLoadSceneTitle = "Load Scene";
constexpr const char* kQvMergeSceneTitle = "Merge Scene";

class QvFileChooser {
 public:
  enum Mode { kOpen, kSave };  // kSave asks before overwriting a file
  virtual ~QvFileChooser() = default;
  // Shows a dialog titled title starting in folder with the default file
  // name and the wildcard filter. True, with the full path in path, when the
  // user confirms; false when the dialog is cancelled.
  virtual bool ChooseFile(Mode mode, const std::string& title, const std::string& folder,
                          const std::string& defaultName, const std::string& wildcard,
                          std::string& path) = 0;
};

// The path a save dialog's answer stands for: the ending the user typed
// decides. A name that ends in one of the wildcard's extensions keeps it,
// whichever filter is chosen ("x.obj" under "*.qvs" stays "x.obj": the
// list only says what a bare name becomes); a name with none of them gets
// the chosen filter's appended ("x" is "x.qvs", "x.v2" is "x.v2.qvs"). A
// filter of no single extension ("*.*", "*") leaves the path as it is.
std::string QvPathForChosenFilter(const std::string& path, const std::string& wildcard,
                                  int filterIndex);

// The name a save dialog offers for a file: without its folder and without
// its extension. The dialog highlights the name before the last dot, and a
// user types a new name over the highlight; an extension left in the offer
// would stay behind what was typed ("work.qvs" typed over "scene.qvs" gives
// "work.qvs.qvs"). The extension the file gets is the one typed, else the
// chosen filter's (QvPathForChosenFilter).
std::string QvOfferedSaveName(const std::string& path);
