// The program's message boxes. The toolkit's GTK port gives its native box
// no window title when the caption is the toolkit's default one ("Message"),
// so a box meant to carry that default caption showed an empty title bar.
// Boxes with the default caption are the toolkit's generic message dialog,
// which is titled with it; every other caption keeps the native box.
#pragma once

#include <wx/string.h>

class wxWindow;

// Like wxMessageBox: the text under the caption (empty for the toolkit's
// default caption), the style's buttons and icon, over parent (none when
// null); returns wxOK, wxYES, wxNO or wxCANCEL.
int QvMessageBox(const wxString& text, const wxString& caption, long style,
                 wxWindow* parent = nullptr);
