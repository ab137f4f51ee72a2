#include "view/gui/QvMessageBoxGui.h"

#include <wx/msgdlg.h>
// After wx/msgdlg.h, which declares its base.
#include <wx/generic/msgdlgg.h>

int QvMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
  const wxString defaultCaption(wxMessageBoxCaptionStr);
  if (!caption.empty() && caption != defaultCaption) {
    return wxMessageBox(text, caption, style, parent);
  }
  // Without an icon the native box shows the information icon (a question
  // for Yes/No); the generic one is given the same.
  if (!(style & wxICON_MASK)) style |= (style & wxYES_NO) ? wxICON_QUESTION : wxICON_INFORMATION;
  wxGenericMessageDialog dialog(parent, text, defaultCaption, style);
  switch (dialog.ShowModal()) {
    case wxID_YES:
      return wxYES;
    case wxID_NO:
      return wxNO;
    case wxID_CANCEL:
      return wxCANCEL;
    default:
      return wxOK;
  }
}
