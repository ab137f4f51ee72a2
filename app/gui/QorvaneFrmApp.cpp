#include "app/gui/QorvaneFrmApp.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/QvStartupFiles.h"
#include "app/gui/Qv3DFrame.h"
#include "app/gui/QvModalExit.h"
#include "app/gui/QvStateReporter.h"
#include "scene/QvFileIo.h"
#include "scene/QvNotifyCodes.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

std::string g_sourceDataFolder;

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

// How often the refusal's box looks for a termination signal.
constexpr int kTerminateCheckMilliseconds = 100;

// The frame's style: the toolkit's default frame style without clipping of
// children.
constexpr long kMainFrameStyle =
    wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxCAPTION;

}  // namespace

void QorvaneFrmApp::SetSourceDataFolder(const std::string& folder) { g_sourceDataFolder = folder; }

const std::string& QvSourceDataFolder() { return g_sourceDataFolder; }

bool QvOpenFileByExtension(Qv3DGLCanvas* view, const std::string& path) {
  if (!view) return false;
  const std::string ext = QvLowerExtension(path);
  if (ext == "obj" || ext == "ply") {
    view->LoadReferenceMesh(path.c_str(), 1);
  } else if (ext == "qvs") {
    // Named as the menu's Open names it, and only when it loaded: a file
    // that is no scene must not become the file a quick save overwrites.
    if (view->LoadScene(path.c_str())) view->NameLoadedScene(path);
  } else {
    return false;
  }
  // The groups window lists the new reference's groups, as after the menu's
  // loads.
  if (auto* frame = dynamic_cast<Qv3DFrame*>(wxGetTopLevelParent(view)))
    frame->RefreshGroupsWindow(0);
  return true;
}

bool FileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
  if (!files.empty()) QvOpenFileByExtension(m_view, ToUtf8(files[0]));
  return true;
}

bool QorvaneFrmApp::OnInit() {
  m_frame = nullptr;
  // A file named on the command line is relative to where the user started
  // the program, not to the folders start-up moves to.
  const wxString startFolder = wxGetCwd();

  // Only starts whose tests overlap are refused: the name is held for the
  // moment of the test.
  const wxString name = wxString::Format("QORVANE1.0-%s", wxGetUserId());
  m_checker = new wxSingleInstanceChecker(name, wxEmptyString);
  const bool refused = m_checker->IsAnotherRunning();
  if (refused) {
    // No main frame polls for a termination signal yet: a timer of its own
    // ends the box when one comes, and the refused start ends as it would.
    QvWatchModalDialogs();
    wxTimer terminate;
    terminate.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
      if (QvTerminationRequested()) QvEndModalDialogs();
    });
    terminate.Start(kTerminateCheckMilliseconds);
    wxMessageBox("Multiple Qorvane instances detected!", "Qorvane", wxOK | wxCENTRE);
    terminate.Stop();
    QvStopWatchingModalDialogs();
  }
  delete m_checker;
  m_checker = nullptr;

  if (argc > 0) {
    const wxString program(argv[0]);
    const int slash = program.Find('/', true);
    if (slash > 0) wxSetWorkingDirectory(program.Left(slash));
  }
  if (refused) return false;

  m_frame = new Qv3DFrame(nullptr, 0, kQvMainFrameId, "Qorvane", wxDefaultPosition, wxDefaultSize,
                          kMainFrameStyle);
  if (m_frame->StartupFailed()) return false;
  SetTopWindow(m_frame);
  QvStartStateReports(*m_frame);
  // Shown once where it stays, its floating windows after it.
  m_frame->Show();
  if (!m_frame->StartGL()) return false;

  Qv3DGLCanvas* view = m_frame->GetCanvas();
  if (argc > 1) {
    wxFileName file(argv[1]);
    file.MakeAbsolute(startFolder);
    const std::string path = ToUtf8(file.GetFullPath());
    const std::string ext = QvLowerExtension(path);
    if (ext == "qvproj") {
      const std::string folder = QvFolderOf(path);
      QvWriteProjectConfig(kQvProjectConfigFile, folder);
      view->m_projectFolder = folder;
      view->BroadcastNotify(NOTIFY_PROJECT_CHANGED);
    } else {
      QvOpenFileByExtension(view, path);
    }
  }
  view->SetDropTarget(new FileDropTarget(view));
  return true;
}

int QorvaneFrmApp::OnExit() { return 0; }

int QorvaneFrmApp::FilterEvent(wxEvent&) { return Event_Skip; }
