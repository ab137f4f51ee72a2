// The panel a window shows in place of one its panel file could not give:
// no controls, only a line saying which file failed and why, so the user
// sees why the window is empty (the log has the same line).
#pragma once

#include <wx/panel.h>

#include <string>

// The line is the static text named "qv_panel_notice", wrapped at
// wrapWidth pixels; the panel is at least 160 x 20.
wxPanel* QvMakeStandInPanel(wxWindow* parent, const wxString& name, const std::string& notice,
                            int wrapWidth);
