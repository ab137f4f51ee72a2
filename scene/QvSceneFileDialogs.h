// The file dialogs the scene-file commands and the reference loading ask
// through. The main window implements this with the toolkit's file dialogs;
// without one (headless, tests) every dialog counts as cancelled.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The titles of the load and merge dialogs, which are also the captions of
// the messages the scene readers show.
constexpr const char* kQvLoadSceneTitle = "Load Scene";
constexpr const char* kQvMergeSceneTitle = "Merge Scene";

// The kind of file the scene dialogs (load, merge, save as, which also
// exports OBJ) ask for: they open where the user last chose one of them.
constexpr const char* kQvSceneFileKind = "scene files";
// The reference meshes: the view's and the Bake window's custom one.
constexpr const char* kQvReferenceFileKind = "reference meshes";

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
  // The same for a file of the named kind: dialogs of one kind given no
  // folder (or one that is not there) open where the user last chose a file
  // of that kind (QvFileFolders). A dialog asked through ChooseFile is a
  // kind of its own, named by its title. A chooser that keeps no folders
  // asks as ChooseFile does.
  virtual bool ChooseFileOfKind(const std::string& kind, Mode mode, const std::string& title,
                                const std::string& folder, const std::string& defaultName,
                                const std::string& wildcard, std::string& path) {
    (void)kind;
    return ChooseFile(mode, title, folder, defaultName, wildcard, path);
  }
};

// Where the user last chose a file of each kind, for a dialog to open in
// when its caller gives it no folder, as the desktop's dialogs do; never
// the program's working folder, which holds its data, not the user's work.
class QvFileFolders {
 public:
  // home: where dialogs open before the user has chosen any file.
  explicit QvFileFolders(std::string home) : m_home(std::move(home)) {}
  // The folder a dialog of the kind opens in: the given folder where it is
  // one; else the folder of the file last chosen in a dialog of that kind;
  // else of the file last chosen in any dialog; else home. A remembered
  // folder that is gone since is passed over.
  std::string StartFolder(const std::string& kind, const std::string& given) const;
  // The user chose path (a file, or a folder ending in '/') in a dialog of
  // the kind.
  void Chose(const std::string& kind, const std::string& path);
  // Whether a file of the kind was chosen yet.
  bool Knows(const std::string& kind) const;

 private:
  std::string m_home;
  std::vector<std::pair<std::string, std::string>> m_byKind;  // kind, folder
  std::string m_last;                                         // of any kind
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
