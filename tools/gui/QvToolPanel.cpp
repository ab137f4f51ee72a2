/*
 * Builds a tool's option panel the first time it is asked for and keeps it, with its options
 * object, in a map keyed by the tool's address; later requests only move that same panel to the
 * new parent. The typed getters and setters look their control up by window name below the panel
 * at each call, so no control pointer is held between calls. Cursors are kept in a second map, by
 * path and hot spot, and the loader handed to the tool goes through that same map.
 */
#include "tools/gui/QvToolPanel.h"

#include <wx/clrpicker.h>
#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "view/QvPanelFile.h"
#include "view/QvTool.h"
#include "view/gui/QvCursorGui.h"
#include "widgets/QvColorButton.h"
#include "widgets/QvControlValues.h"
#include "widgets/QvStandInPanel.h"
#include "widgets/QvTextFit.h"

namespace {

const wxColour kPanelBackground(110, 110, 110);

// One options object per tool, alive as long as the program.
std::map<const QvTool*, std::unique_ptr<QvToolPanelOptions>>& PanelOptions() {
  // The key is the tool's address, so a tool must stay where it is: a different tool later made at
  // the same address would be given the old panel.
  static std::map<const QvTool*, std::unique_ptr<QvToolPanelOptions>> options;
  return options;
}

}  // namespace

wxWindow* QvToolPanelOptions::Find(const std::string& name) const {
  // Below the panel only: never a search of every window of the program.
  return m_panel ? wxWindow::FindWindowByName(name, m_panel) : nullptr;
}

bool QvToolPanelOptions::GetBool(const std::string& name, bool& value) {
  return QvReadBoolControl(Find(name), value);
}

bool QvToolPanelOptions::SetBool(const std::string& name, bool value) {
  return QvWriteBoolControl(Find(name), value);
}

bool QvToolPanelOptions::GetInt(const std::string& name, int& value) {
  return QvReadIntControl(Find(name), value);
}

bool QvToolPanelOptions::SetInt(const std::string& name, int value) {
  return QvWriteIntControl(Find(name), value);
}

// Tries the two kinds of colour control in turn. With neither, or no control of that name, value
// is left untouched and the result is false.
bool QvToolPanelOptions::GetColour(const std::string& name, QvOptionColour& value) {
  wxWindow* w = Find(name);
  wxColour colour;
  if (auto* b = dynamic_cast<QvColorButton*>(w))
    colour = b->GetColour();
  else if (auto* b = dynamic_cast<wxColourPickerCtrl*>(w))
    colour = b->GetColour();
  else
    return false;
  value = {colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()};
  return true;
}

bool QvToolPanelOptions::SetColour(const std::string& name, const QvOptionColour& value) {
  wxWindow* w = Find(name);
  // The casts do not clamp, so each channel must already lie in 0 to 255.
  const wxColour colour(static_cast<unsigned char>(value.r), static_cast<unsigned char>(value.g),
                        static_cast<unsigned char>(value.b), static_cast<unsigned char>(value.a));
  if (auto* b = dynamic_cast<QvColorButton*>(w))
    b->SetColour(colour);
  else if (auto* b = dynamic_cast<wxColourPickerCtrl*>(w))
    b->SetColour(colour);
  else
    return false;
  return true;
}

bool QvToolPanelOptions::Enable(const std::string& name, bool enable) {
  wxWindow* w = Find(name);
  if (!w) return false;
  w->Enable(enable);
  return true;
}

void QvToolPanelOptions::Refresh() {
  if (!m_panel) return;
  m_panel->Update();
  m_panel->Refresh(true);
}

wxWindow* QvGetToolPanel(QvTool& tool, wxWindow* parent) {
  auto& all = PanelOptions();
  auto found = all.find(&tool);
  // A known tool skips loading, SetOptions and Init, so its controls keep what the user set.
  if (found != all.end()) {
    wxWindow* panel = found->second->GetPanel();
    panel->Reparent(parent);
    panel->Update();
    return panel;
  }

  const std::string file = tool.GetToolDir() + "panel.xrc";
  wxXmlResource* resources = wxXmlResource::Get();
  wxWindow* panel = nullptr;
  // A damaged file is refused before the toolkit's loader, which a deeply
  // nested one would crash.
  const std::string refused = wxFileExists(file) ? QvCheckPanelFile(file) : std::string();
  if (wxFileExists(file) && refused.empty() && resources->Load(file)) {
    panel = resources->LoadPanel(parent, "panel");
    // Unloading matters because each tool's file names its object "panel": with another tool's
    // file still loaded, LoadPanel could pick the wrong one.
    resources->Unload(file);
  }
  if (!panel) {
    const std::string notice = "No option panel for " + tool.GetName() + " in " + file +
                               (refused.empty() ? "" : ": " + refused);
    tool.Log(notice + "\n");
    panel = QvMakeStandInPanel(parent, "panel", notice, 150);
  }
  panel->SetBackgroundColour(kPanelBackground);
  QvFitPanelToText(panel);
  tool.m_panelFile = file;

  auto& options = all[&tool];
  options = std::make_unique<QvToolPanelOptions>(panel);
  tool.SetOptions(options.get());
  tool.Init();
  return panel;
}

const wxCursor* QvLoadToolCursor(QvTool& tool, const std::string& file, int hotX, int hotY) {
  static std::map<std::string, std::unique_ptr<wxCursor>> cursors;
  const std::string path = tool.GetToolDir() + file;
  const std::string key = path + "@" + std::to_string(hotX) + "," + std::to_string(hotY);
  auto it = cursors.find(key);
  if (it != cursors.end()) return it->second.get();
  wxImage image;
  std::unique_ptr<wxCursor> cursor;
  if (wxFileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_ANY) && image.IsOk()) {
    // The hot spot has to be on the image before the cursor is made from it, as wxCursor reads
    // these options in its constructor.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    cursor = std::make_unique<wxCursor>(image);
  } else {
    tool.Log("No cursor image " + path + ", using the default cursor\n");
  }
  // Taken before the move, which leaves cursor empty. A failed load is stored as null, so a
  // missing image is logged once per key.
  const wxCursor* made = cursor.get();
  cursors[key] = std::move(cursor);
  return made;
}

void QvSetUpToolCursor(QvTool& tool) {
  int hotX = 0, hotY = 0;
  const std::string info = tool.GetToolDir() + "cursorinfo";
  if (FILE* f = std::fopen(info.c_str(), "r")) {
    // One number alone still fills hotX, so both are reset: "5" gives (0, 0), not (5, 0).
    if (std::fscanf(f, "%d %d", &hotX, &hotY) != 2) {
      hotX = hotY = 0;
      tool.Log("Bad cursor hot spot in " + info + "\n");
    }
    std::fclose(f);
  } else {
    tool.Log("No cursor hot spot in " + info + "\n");
  }
  tool.m_cursor = QvCursorOf(QvLoadToolCursor(tool, "cursor.png", hotX, hotY));
  // Captures the tool by reference, so the loader is valid only while this very tool object lives.
  tool.m_loadCursor = [&tool](const std::string& file, int x, int y) {
    return QvCursorOf(QvLoadToolCursor(tool, file, x, y));
  };
}
