#include "app/gui/QvDialogAskerGui.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/gui/Qv3DFrame.h"

namespace {

// The main window once it is on screen: the dialogs belong to it, so that
// they open above it and stay there.
wxWindow* MainWindow() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return top && top->IsShown() ? top : nullptr;
}

}  // namespace

QvDialogAnswer QvDialogAskerGui::AskTextEntry(QvFrameCore* frame, const std::string& caption,
                                              const std::string& message, std::string& text) {
  wxWindow* parent = dynamic_cast<Qv3DFrame*>(frame);
  wxTextEntryDialog dialog(parent, wxString::FromUTF8(message), wxString::FromUTF8(caption),
                           wxString::FromUTF8(text), wxOK | wxCANCEL | wxCENTRE);
  const int answer = dialog.ShowModal();
  if (answer == wxID_OK) {
    text = dialog.GetValue().utf8_string();
    return kQvDialogOk;
  }
  return answer == wxID_CANCEL ? kQvDialogCancel : kQvDialogOther;
}

bool QvDialogAskerGui::AskYesNoBox(const std::string& message, const std::string& caption) {
  return wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxYES_NO,
                      MainWindow()) == wxYES;
}

bool QvDialogAskerGui::AskOpenFile(const std::string& message, const std::string& wildcard,
                                   std::string& path) {
  wxFileDialog dialog(MainWindow(), wxString::FromUTF8(message), "", "",
                      wxString::FromUTF8(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  return !path.empty();
}

bool QvDialogAskerGui::AskFolder(QvFrameCore* frame, const std::string& message,
                                 std::string& path) {
  wxDirDialog dialog(dynamic_cast<Qv3DFrame*>(frame), wxString::FromUTF8(message));
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  return !path.empty();
}
