// The "Preferences" window: the 3D view's colours, sizes, navigation speeds
// and display switches, the history's length and the skin in one panel.
// "Apply" puts the window's values into the view, "Done" also saves them as
// the preferences file and closes the window, "Cancel" only closes it; the
// resets fill a group from its default file (Data/Defaults) without saving.
//
// The view owns the settings; the window is filled from them each time it
// opens. Everything runs on the GUI thread.
#pragma once

#include <string>
#include <vector>

#include "view/QvExtension.h"

class QvExtWindow;
class QvView;

class Options : public QvExtension {
 public:
  // The menu item that opens the window.
  static constexpr const char* kCommand = "prefs";

  void Init() override;
  bool OnCommand(const std::string& name) override;
  void OnControlEvent(const std::string& name) override;
  bool OnHotkeyDown(const std::string&) override { return true; }
  bool OnHotkeyUp(const std::string&) override { return true; }

  // The options group (sizes, speeds, tolerances, switches, navigation
  // scheme, history length, skin) and the colour group (colours, alphas,
  // shininess), from the view to the window and back.
  void OptionsToControls();
  void ControlsToOptions();
  void ColoursToControls();
  void ControlsToColours();
  // Selects the skin of that name in the list; nothing when it is not there.
  void SelectSkin(const std::string& name);
  // Saves the view's settings as the preferences file. A file that cannot
  // be written is logged with its path and reported in a message; the view
  // keeps the values. True when written.
  bool WritePreferencesFile();

  QvExtWindow* Window() const { return m_window; }
  // The skin folders found when the window was last filled.
  const std::vector<std::string>& SkinNames() const { return m_skinNames; }

  // Where the file is written and the skins are looked for, relative to the
  // working folder.
  std::string m_preferencesPath = "qorvane.cfg";
  std::string m_skinsFolder = "Data/Skins";

 private:
  QvView* View() const;
  // The skin folders, then the view's skin selected; the list is kept as it
  // was when the folder cannot be read.
  void FillSkinList();
  // A reset: the group's values to the view, the default file run over
  // them, and the group filled from the view again.
  void ResetGroup(const char* defaultsFile, bool colours);
  // Runs a configuration file as the view's settings' source, keeping the
  // reference drawable when the file changes the render boost.
  void RunSettingsFile(const char* path);

  QvExtWindow* m_window = nullptr;
  std::vector<std::string> m_skinNames;
};

// The reference is kept on the graphics card in the form the render boost
// chose (buffer objects or display lists): a change of the setting while a
// reference is loaded uploads it again in the new form.
void QvSwitchRenderBoost(QvView& view, int renderBoost);
