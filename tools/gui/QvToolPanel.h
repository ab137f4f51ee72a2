// A tool's option panel on the window side: built once from the tool's
// "panel.xrc", its controls found by window name for the tool's typed option
// access, and the tool's cursors made from its data folder.
#pragma once

#include <string>

#include "view/QvToolOptions.h"

class QvTool;
class wxWindow;
class wxCursor;

class QvToolPanelOptions : public QvToolOptions {
 public:
  explicit QvToolPanelOptions(wxWindow* panel) : m_panel(panel) {}
  bool GetBool(const std::string& name, bool& value) override;
  bool SetBool(const std::string& name, bool value) override;
  bool GetInt(const std::string& name, int& value) override;
  bool SetInt(const std::string& name, int value) override;
  bool GetColour(const std::string& name, QvOptionColour& value) override;
  bool SetColour(const std::string& name, const QvOptionColour& value) override;
  bool Enable(const std::string& name, bool enable) override;
  void Refresh() override;
  wxWindow* GetPanel() const { return m_panel; }

 private:
  wxWindow* Find(const std::string& name) const;
  wxWindow* m_panel;
};

// The tool's panel under parent: built on the first call (then the tool's
// Init runs again, as a tool may set up what needs its panel), moved to
// parent on later ones. A missing file or "panel" object gives an empty
// panel and a log line. The tool's option access goes to the panel from then
// on.
wxWindow* QvGetToolPanel(QvTool& tool, wxWindow* parent);

// A cursor from an image of the tool's folder with its hot spot; made once
// per file and hot spot and kept for the program's life, so a tool's second
// Init makes nothing new. Null (the window's default) for a missing image.
const wxCursor* QvLoadToolCursor(QvTool& tool, const std::string& file, int hotX, int hotY);

// The tool's own cursor from "cursor.png" and the hot spot in "cursorinfo"
// ((0, 0) with a log line when that file is missing); also gives the tool
// its cursor loader for further cursors.
void QvSetUpToolCursor(QvTool& tool);
