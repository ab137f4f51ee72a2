/*
 * Settings travel between the view and a panel through tables that pair a control's name with an
 * accessor to the view's field. Filling and reading walk the same tables, so an entry added to one
 * is carried both ways. Opening by command copies view to window; kDone and kApply copy window to
 * view and then write the preferences file, and kDone also hides the window. A reset copies one
 * group to the view, runs a configuration file over it and fills the group again. Values that need
 * more than an assignment, such as the render boost and the history's length, are handled outside
 * the tables.
 */
#include "extensions/Options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "api/QvAPI.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/QvPreferencesFile.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

const char* const kFrameName = "mainframe";
const char* const kPanelFile = "mainframe.xrc";
const char* const kPanelName = "panel";
const char* const kTitle = "Preferences";
const char* const kMenu = "edit_menu";
const char* const kSkinChoice = "opt_skin";

// The buttons.
const char* const kDone = "opt_done";
const char* const kApply = "opt_apply";
const char* const kCancel = "opt_cancel";
struct Reset {
  const char* button;
  const char* file;
  bool colours;  // the colour group, else the options group
};
// Matched by button name in OnControlEvent. The first five entries share the colour group, so
// resetting only the background still puts the window's pending edits of every colour into the
// view before the file runs.
const Reset kResets[] = {
    {"opt_reset_bg", "Data/Defaults/qv_colors_bg.cfg", true},
    {"opt_reset_vertex", "Data/Defaults/qv_colors_vertex.cfg", true},
    {"opt_reset_edge", "Data/Defaults/qv_colors_edge.cfg", true},
    {"opt_reset_mesh", "Data/Defaults/qv_colors_mesh.cfg", true},
    {"opt_reset_material", "Data/Defaults/qv_colors_material.cfg", true},
    {"opt_reset", "Data/Defaults/qv_default.cfg", false},
};

// The settings each control shows, reached by name through the view.
#define QV_SETTING(type, field) [](QvView& v) -> type& { return v.field; }
// The accessor returns a reference, so one entry serves both for reading the field and for
// assigning to it. It is a plain function pointer, which the table's lambdas convert to only as
// long as they capture nothing.
struct IntControl {
  const char* control;
  int& (*field)(QvView&);
};
struct FloatControl {
  const char* control;
  float& (*field)(QvView&);
};
struct ColourControl {
  const char* control;
  QvColour& (*field)(QvView&);
};

// The colour group, in the order the window is filled and read.
const IntControl kColourInts[] = {
    {"material_shine", QV_SETTING(int, m_shininess)},
    {"alpha_mesh", QV_SETTING(int, m_meshAlpha)},
    {"alpha_edge", QV_SETTING(int, m_edgeAlpha)},
    {"alpha_vertex", QV_SETTING(int, m_pointAlpha)},
};
const ColourControl kColours[] = {
    {"col_material_ambient", QV_SETTING(QvColour, m_materialAmbient)},
    {"col_material_specular", QV_SETTING(QvColour, m_materialSpecular)},
    {"col_material_diffuse_2", QV_SETTING(QvColour, m_materialDiffuse2)},
    {"col_material_diffuse_1", QV_SETTING(QvColour, m_materialDiffuse1)},
    {"col_mesh", QV_SETTING(QvColour, m_meshColour)},
    {"col_selected_mesh", QV_SETTING(QvColour, m_selMeshColour)},
    {"col_selected_edge", QV_SETTING(QvColour, m_selEdgeColour)},
    {"col_edge", QV_SETTING(QvColour, m_edgeColour)},
    {"col_border_edge", QV_SETTING(QvColour, m_borderEdgeColour)},
    {"col_selected_vertex", QV_SETTING(QvColour, m_selPointColour)},
    {"col_vertex", QV_SETTING(QvColour, m_pointColour)},
    {"col_border_vertex", QV_SETTING(QvColour, m_borderPointColour)},
    {"col_background", QV_SETTING(QvColour, m_backgroundColour)},
    {"col_grid", QV_SETTING(QvColour, m_gridColour)},
};

// The options group: the history's length first (kept by the history, not
// a field), then these in order, then the switches, the scheme and the skin.
const char* const kHistoryEntries = "opt_max_history_entries";
const IntControl kOptionInts[] = {
    {"opt_screen_select_tolerance", QV_SETTING(int, m_screenSelPointSize)},
    {"symmetry_tolerance", QV_SETTING(int, m_symTolerance)},
    {"symmetry_snap", QV_SETTING(int, m_symZeroSnap)},
};
// The window shows these as whole numbers: a point size of 2.7 is shown as 2 and read back as 2.0,
// so applying drops the fraction even when the user changed nothing.
const FloatControl kOptionFloats[] = {
    {"opt_point_size", QV_SETTING(float, m_pointSize)},
    {"opt_border_point_size", QV_SETTING(float, m_borderPointSize)},
    {"opt_draft_point_size", QV_SETTING(float, m_draftSize)},
    {"opt_lazy_radius", QV_SETTING(float, m_lazyRadius)},
    {"opt_edge_width", QV_SETTING(float, m_edgeWidth)},
    {"opt_border_edge_width", QV_SETTING(float, m_borderEdgeWidth)},
    {"opt_fov", QV_SETTING(float, m_fov)},
};
// Only the integer of the snap distance: the weld tolerance the keyword
// derives from it follows when the preferences file runs at the next start.
const IntControl kSnapDistance = {"opt_vertex_snap_tolerance", QV_SETTING(int, m_snapDistance)};
const FloatControl kSpeeds[] = {
    {"opt_zoom", QV_SETTING(float, m_zoomSpeed)},
    {"opt_rotate", QV_SETTING(float, m_rotateSpeed)},
    {"opt_pan", QV_SETTING(float, m_panSpeed)},
};
const IntControl kSwitches[] = {
    {"opt_pixelshade", QV_SETTING(int, m_pixelShade)},
    {"opt_antialiasing", QV_SETTING(int, m_antialiasing)},
};
// Kept out of kSwitches because a change has to go through QvSwitchRenderBoost; a plain assignment
// would leave a loaded reference on the card in the old form.
const char* const kRenderBoost = "opt_renderboost";
// The position gives the setting: index k stands for m_mouseType k + 1, so the array's order
// matters.
const char* const kSchemes[] = {"opt_model1", "opt_model2", "opt_model3"};
#undef QV_SETTING

// The control gets a fixed alpha of 255. Transparency is edited through the separate alpha
// controls, and ControlsToColours leaves the colour's own alpha alone.
QvOptionColour ToControl(const QvColour& c) { return QvOptionColour{c.r, c.g, c.b, 255}; }

// The skin folders: folders only, neither hidden nor with a blank in the
// name (the configuration language could not name it), sorted. False when
// the folder cannot be read.
bool ListSkinFolders(const std::string& folder, std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  // The error_code forms report an unreadable folder through the return value instead of throwing.
  // The caller's list is cleared only once the folder has opened, so it is untouched when the
  // result is false.
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  names.clear();
  // A failure partway through ends the walk; the names gathered up to then are kept and the result
  // is still true.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    std::error_code kindError;
    // The test for an empty name comes first because name[0] is looked at next. A link to a folder
    // counts as a folder, and an entry whose kind cannot be read is passed over.
    if (name.empty() || name[0] == '.' || !it->is_directory(kindError)) continue;
    // Taking the character as unsigned matters: std::isspace is undefined for negative values,
    // which bytes above 127 in a UTF-8 name would be where char is signed.
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
      continue;
    names.push_back(name);
  }
  // Directory iteration has no set order. The comparison is by character value, so "Zinc" comes
  // before "amber".
  std::sort(names.begin(), names.end());
  return true;
}

// An absolute path is returned as it is; "Data/Skins" becomes the current folder followed by
// "/Data/Skins".
std::string InWorkingFolder(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : QvCurrentFolder() + "/" + path;
}

}  // namespace

// Both sides are compared as 0 or 1, so a request of 5 while 1 is set does nothing. The order
// matters with a reference loaded: it is released while the view still holds the setting it was
// uploaded under, and uploaded once the new one is in place. With no reference only the field
// changes.
void QvSwitchRenderBoost(QvView& view, int renderBoost) {
  renderBoost = renderBoost != 0 ? 1 : 0;
  if (view.m_renderBoost == renderBoost) return;
  const bool uploaded = view.m_reference != nullptr;
  if (uploaded) view.ReleaseReferenceFromView();
  view.m_renderBoost = renderBoost;
  if (uploaded) view.UploadReferenceToView();
}

QvView* Options::View() const { return m_api ? m_api->GetScene() : nullptr; }

// Without an API neither window nor menu item is made. If only the window fails, the menu item
// still appears and m_window stays null, which is why the other methods test it.
void Options::Init() {
  QvExtension::Init();
  if (!m_api) return;
  QvExtWindowSpec spec;
  spec.frameName = kFrameName;
  spec.xrcFile = kPanelFile;
  spec.panelName = kPanelName;
  spec.title = kTitle;
  spec.style = kQvExtToolStyle;
  m_window = m_api->CreateExtWindow(this, spec);
  if (m_window) {
    m_window->CentreWindowOnScreen();
    // Its close box and Escape leave the settings as "Cancel" does.
    m_window->SetDismissControl(kCancel);
  }
  m_api->AddMenuSeparator(kMenu, "prefs_sep");
  m_api->AddMenuItem(kMenu, kCommand, kTitle);
}

// The controls are filled before the window is shown, which discards edits left from an earlier
// cancel. The command counts as handled even when there is no view or window.
bool Options::OnCommand(const std::string& name) {
  if (name != kCommand) return false;
  if (View() && m_window) {
    OptionsToControls();
    ColoursToControls();
  }
  if (m_window) m_window->ShowWindow(true);
  return true;
}

void Options::OnControlEvent(const std::string& name) {
  QvView* view = View();
  if (!view || !m_window) return;
  if (name == kDone || name == kApply) {
    {
      // The settings shown anew; they make no undo step.
      QvAPIEditStep shown(m_api);
      ControlsToColours();
      ControlsToOptions();
      shown.Changed(kQvEditSelection);
    }
    // Written after the block has closed the edit step, from the view's new values. The result is
    // not looked at: after a failed write kDone still hides the window, and the user learns of it
    // from the message.
    WritePreferencesFile();
    if (name == kDone) m_window->HideWindow();
    return;
  }
  if (name == kCancel) {
    m_window->HideWindow();
    return;
  }
  for (const Reset& reset : kResets) {
    if (name == reset.button) {
      ResetGroup(reset.file, reset.colours);
      return;
    }
  }
}

// The window's edits go into the view first, or refilling the group would overwrite those the
// defaults file does not name. The view keeps the result, so a later cancel does not bring the
// earlier values back.
void Options::ResetGroup(const char* defaultsFile, bool colours) {
  // What the file does not name keeps the value the window shows.
  if (colours)
    ControlsToColours();
  else
    ControlsToOptions();
  RunSettingsFile(defaultsFile);
  if (colours)
    ColoursToControls();
  else
    OptionsToControls();
}

// The file may set m_renderBoost directly, without touching the uploaded reference. The old value
// is therefore put back before the switch: with 0 held and a file setting 1, the field returns to
// 0 and QvSwitchRenderBoost sees a change from 0 to 1. Without that step it would find 1 equal to
// 1 and return without uploading again.
void Options::RunSettingsFile(const char* path) {
  QvView* view = View();
  if (!view) return;
  const int renderBoost = view->m_renderBoost;
  m_api->ExecuteConfigFile(path);
  const int wanted = view->m_renderBoost;
  view->m_renderBoost = renderBoost;
  QvSwitchRenderBoost(*view, wanted);
}

void Options::ColoursToControls() {
  QvView* view = View();
  if (!view || !m_window) return;
  for (const IntControl& c : kColourInts) m_window->SetInt(c.control, c.field(*view));
  for (const ColourControl& c : kColours) m_window->SetColour(c.control, ToControl(c.field(*view)));
}

void Options::ControlsToColours() {
  QvView* view = View();
  if (!view || !m_window) return;
  for (const IntControl& c : kColourInts) c.field(*view) = m_window->GetInt(c.control);
  for (const ColourControl& c : kColours) {
    const QvOptionColour value = m_window->GetColour(c.control);
    QvColour& colour = c.field(*view);
    // Only the low byte of each channel is kept, so 256 would become 0.
    colour.r = value.r & 255;
    colour.g = value.g & 255;
    colour.b = value.b & 255;
  }
}

void Options::OptionsToControls() {
  QvView* view = View();
  if (!view || !m_window) return;
  m_window->SetInt(kHistoryEntries, view->m_history.Maximum());
  for (const IntControl& c : kOptionInts) m_window->SetInt(c.control, c.field(*view));
  for (const FloatControl& c : kOptionFloats)
    m_window->SetInt(c.control, QvWholePart(c.field(*view)));
  m_window->SetInt(kSnapDistance.control, kSnapDistance.field(*view));
  for (const FloatControl& c : kSpeeds) m_window->SetInt(c.control, QvWholePart(c.field(*view)));
  for (const IntControl& c : kSwitches) m_window->SetBool(c.control, c.field(*view) != 0);
  m_window->SetBool(kRenderBoost, view->m_renderBoost != 0);
  // A scheme the window has no button for leaves the buttons as they are.
  const int scheme = view->m_mouseType;
  if (scheme >= 1 && scheme <= 3)
    for (int k = 0; k < 3; ++k) m_window->SetBool(kSchemes[k], k + 1 == scheme);
  FillSkinList();
}

void Options::ControlsToOptions() {
  QvView* view = View();
  if (!view || !m_window) return;
  view->m_history.SetMaximum(m_window->GetInt(kHistoryEntries));
  for (const IntControl& c : kOptionInts) c.field(*view) = m_window->GetInt(c.control);
  for (const FloatControl& c : kOptionFloats)
    c.field(*view) = static_cast<float>(m_window->GetInt(c.control));
  kSnapDistance.field(*view) = m_window->GetInt(kSnapDistance.control);
  for (const FloatControl& c : kSpeeds)
    c.field(*view) = static_cast<float>(m_window->GetInt(c.control));
  for (const IntControl& c : kSwitches) c.field(*view) = m_window->GetBool(c.control) ? 1 : 0;
  QvSwitchRenderBoost(*view, m_window->GetBool(kRenderBoost) ? 1 : 0);
  // The last scheme switched on wins; none on keeps the setting.
  for (int k = 0; k < 3; ++k)
    if (m_window->GetBool(kSchemes[k])) view->m_mouseType = k + 1;
  // A list with nothing chosen keeps the skin: an empty name would make the
  // preferences file name no skin folder.
  const std::string skin = m_window->GetSelectionText(kSkinChoice);
  if (!skin.empty()) view->m_skinName = skin;
}

// SelectSkin comes last because it searches the items just appended. If the view's skin has no
// folder in the list, no item is selected here.
void Options::FillSkinList() {
  QvView* view = View();
  if (!view || !m_window) return;
  std::vector<std::string> names;
  if (!ListSkinFolders(InWorkingFolder(m_skinsFolder), names)) return;
  m_skinNames = names;
  m_window->ClearItems(kSkinChoice);
  for (const std::string& name : m_skinNames) m_window->AppendItem(kSkinChoice, name);
  SelectSkin(view->m_skinName);
}

// The comparison is exact, including case, and the first match wins.
void Options::SelectSkin(const std::string& name) {
  if (!m_window) return;
  const int count = m_window->GetItemCount(kSkinChoice);
  for (int i = 0; i < count; ++i) {
    if (m_window->GetItemText(kSkinChoice, i) == name) {
      m_window->SetSelection(kSkinChoice, i);
      return;
    }
  }
}

bool Options::WritePreferencesFile() {
  QvView* view = View();
  // View() goes through m_api, so a view that is not null also means m_api can be used below
  // without a test.
  if (!view) return false;
  std::string error;
  if (QvWritePreferencesFile(m_preferencesPath, QvPreferencesText(*view), &error)) return true;
  const std::string path = InWorkingFolder(m_preferencesPath);
  m_api->Log(("Couldn't write the preferences file " + path + ": " + error + "\n").c_str());
  m_api->MessageBox(("The preferences could not be saved in\n" + path + "\n(" + error +
                     ").\nThey stay in force until Qorvane closes.")
                        .c_str(),
                    kTitle);
  return false;
}

// Stands outside the unnamed namespace because the catalog's unit links to the factory it defines,
// QvNewExtensionOptions.
QV_EXTENSION_CLASS(Options)
