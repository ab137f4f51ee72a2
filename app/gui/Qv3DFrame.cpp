// The main frame's construction (the GUI start-up), its OpenGL start-up on
// the shown window, its close and its layout.
#include "app/gui/Qv3DFrame.h"

#include <GL/glew.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <cstdio>

#include "app/QvBuildInfo.h"
#include "app/QvStartupFiles.h"
#include "app/QvWorkingFolder.h"
#include "app/gui/LogFrame.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/QvAppIconData.h"
#include "scene/QvScene.h"
#include "scene/gui/QV3DHistoryFrame.h"
#include "scene/gui/Qv3DGLCanvas.h"
#include "scene/gui/Qv3DGroupsFrame.h"
#include "widgets/QvProgress.h"
#include "widgets/QvSplash.h"

const char* const kQvMainFrameName = "qorvanetopframe";

namespace {

constexpr int kToolOptionsStyleFloating =
    wxCAPTION | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
// The log, groups and history windows: floating tool windows that can be
// resized but have no close box.
constexpr long kFloatingWindowStyle = kToolOptionsStyleFloating | wxRESIZE_BORDER;

constexpr const char* kSplashImage = "Data/Images/qv_splash.tex";

constexpr const char* kFatalGL =
    "Fatal Error: OpenGL extensions needed by Qorvane are not available, or OpenGL is not "
    "configured properly.";
constexpr const char* kFatalResources = "Fatal Error: Couldn't load all the resources.";
constexpr const char* kFatalSplash = "Error loading resources";

// How long the shown frame may take to become something GL can draw into.
constexpr int kGLWaitMilliseconds = 10000;
constexpr int kTerminateCheckMilliseconds = 200;

// The extensions tested at start-up, in their order; all but framebuffer
// objects are required.
struct GLExtensionNeed {
  const char* name;
  bool required;
};
constexpr GLExtensionNeed kGLExtensions[] = {
    {"GL_ARB_fragment_shader", true},     {"GL_ARB_vertex_shader", true},
    {"GL_ARB_shader_objects", true},      {"GL_ARB_shading_language_100", true},
    {"GL_EXT_framebuffer_object", false}, {"GL_ARB_vertex_buffer_object", true},
};

std::atomic<bool> g_terminateRequested{false};

// The icon needs the PNG handler before the splash registers all of them;
// registering twice would only add duplicates.
void InitImageHandlersOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  wxInitAllImageHandlers();
}

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

std::string GLText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "(unknown)";
}

// Where the build copied the data tree when the program runs from its build
// folder or an install prefix; the source tree's copy is the last resort.
std::string InstalledDataTree() {
  const wxString exe = wxStandardPaths::Get().GetExecutablePath();
  const std::string programFolder = QvFolderOf(ToUtf8(exe));
  return QvFindInstalledData(programFolder, QvSourceDataFolder());
}

}  // namespace

void QvRequestTermination() { g_terminateRequested.store(true); }

Qv3DFrame::Qv3DFrame(wxWindow* parent, int crashReportFlag, wxWindowID id, const wxString& title,
                     const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style), m_terminateCheck(this) {
  // The user's data folder becomes the working folder, provided with the
  // data tree on the first start and completed on later ones.
  m_dataFolder = QvUserDataFolder();
  const std::string installed = InstalledDataTree();
  const QvProvisionReport provided = QvProvideDataTree(installed, m_dataFolder);
  if (provided.added || provided.updated) {
    char line[256];
    std::snprintf(line, sizeof line, "Data tree: %d files added, %d updated from ", provided.added,
                  provided.updated);
    m_provisionLog = line + installed + "\n";
  }
  for (const std::string& error : provided.errors) {
    m_provisionLog += "Error: " + error + "\n";
    std::fprintf(stderr, "qorvane: %s\n", error.c_str());
  }
  if (!wxSetWorkingDirectory(wxString::FromUTF8(m_dataFolder))) {
    std::fprintf(stderr, "qorvane: cannot enter %s\n", m_dataFolder.c_str());
  }

  // The crash test reads the previous run's log before the view restarts it.
  m_crashReportFlag = crashReportFlag;
  if (m_crashReportFlag == 0) {
    m_previousRunCrashed = QvLogShowsCrashedRun(kQvLogFileName) ? 1 : 0;
  }

  SetSize(1280, 990);
  m_helpPath = wxGetCwd() + "/Docs/index.htm";
  m_canvas = nullptr;
  wxSleep(2);

  InitImageHandlersOnce();
  {
    wxMemoryInputStream png(kQvAppIconPng, sizeof kQvAppIconPng);
    const wxImage icon(png, wxBITMAP_TYPE_PNG);
    if (icon.IsOk()) {
      wxIcon frameIcon;
      frameIcon.CopyFromBitmap(wxBitmap(icon));
      SetIcon(frameIcon);
    }
  }

  CreateSplash();
  if (m_startupFailed) return;
  CreateGUIControls();

  // The toolkit's own XRC handlers; the option controls add theirs.
  wxXmlResource::Get()->InitAllHandlers();

  m_groupsWindow->RefreshGroups(0);
  EndSplash();
  m_canvas->SetSceneName("untitled");
  m_canvas->LoadFileHistory();

  m_ready = 1;
  m_canvas->Lower();
  const wxRect area = wxDisplay(0u).GetClientArea();
  SetSize(area);
  LayoutView();
  Raise();
  Refresh();

  m_canvas->WriteCountersFile(0);
  if (m_previousRunCrashed) RecoverBackup();
  QvEmptyReportsFolder(kQvReportsFolder, [this](const char* text) { Log(text); });

  m_canvas->m_threadCount = wxThread::GetCPUCount() > 0 ? wxThread::GetCPUCount() : 1;
  char line[64];
  std::snprintf(line, sizeof line, "Number of threads set to %d.\n", m_canvas->m_threadCount);
  Log(line);

  Raise();
  Refresh();
  m_canvas->m_startupDone = 1;
  SetName(kQvMainFrameName);
  m_terminateCheck.Start(kTerminateCheckMilliseconds);
}

Qv3DFrame::~Qv3DFrame() {
  m_terminateCheck.Stop();
  // The toolkit deletes the children after this body, in an order of its
  // own: from here on the view's last log lines (the shutdown line) reach
  // the file only, and it calls back into nothing that may already be gone.
  if (m_canvas) {
    m_canvas->m_logWindow = nullptr;
    m_canvas->m_progress = nullptr;
    m_canvas->m_splash = nullptr;
    m_canvas->m_statusBar = nullptr;
    m_canvas->m_fileChooser = nullptr;
    m_canvas->m_host = nullptr;
  }
  delete m_popupMenu;
}

void Qv3DFrame::Log(const char* text) {
  if (m_canvas) m_canvas->Log(text);
}

void Qv3DFrame::FailStartup(const char* message) {
  m_startupFailed = true;
  wxMessageBox(message, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
  Destroy();
}

void Qv3DFrame::CreateSplash() {
  const wxString build = wxString::Format("%s, BUILD %d", kQvTargetText, kQvBuildNumber);
  InitImageHandlersOnce();
  wxBitmap image;
  {
    // A missing image is reported below, once, rather than by the toolkit.
    wxLogNull quiet;
    image.LoadFile(kSplashImage, wxBITMAP_TYPE_PNG);
  }
  if (!image.IsOk()) {
    FailStartup(kFatalSplash);
    return;
  }
  m_splash = new QvSplash(image, this, kQvVersionText, 309, 118, build, 590, 10, 10, 300, 180, 180,
                          180, false, "about");
  m_aboutWindow = new QvSplash(image, this, kQvVersionText, 309, 118, build, 590, 10, 10, 300, 180,
                               180, 180, true, "about");
  m_splash->Refresh();
  m_splash->Update();
}

void Qv3DFrame::CreateGUIControls() {
  m_menuBar = new wxMenuBar();
  SetMenuBar(m_menuBar);

  m_panel = new wxPanel(this, kQvClientPanelId, wxPoint(0, 0), wxSize(1031, 801), wxTAB_TRAVERSAL,
                        "panel");
  m_panel->SetBackgroundColour(wxColour(50, 50, 50));
  m_panel->Show();

  m_statusBar = new wxStatusBar(this, kQvStatusBarId, wxSTB_SIZEGRIP);
  const int widths[2] = {100, -1};
  m_statusBar->SetFieldsCount(2, widths);
  m_statusBar->SetStatusText("Not Ready", 0);
  m_statusBar->SetStatusText("No reference model loaded.", 1);
  SetStatusBar(m_statusBar);

  SetSize(8, 8, 1039, 845);
  SetTitle("Qorvane - untitled");
  Centre(wxBOTH);

  m_backgroundDrag = 0;

  m_popupMenu = new wxMenu();
  m_popupMenu->Append(kQvButtonLastCommandId, "Button last command", "", wxITEM_NORMAL);

  m_progress = new QvProgress(this, m_appBackground, wxColour(200, 200, 200), wxColour(0, 0, 0),
                              wxPoint(100, 100), wxSize(400, 30));
  m_progress->Show();

  // The attribute list is the view's own: a 32-bit depth buffer is not
  // offered by every X server (Xvfb and many Mesa drivers stop at 24).
  m_canvas = new Qv3DGLCanvas(m_panel, kQvViewWindowId, wxPoint(85, 10), wxSize(10, 10), 0,
                              kQvViewWindowName, nullptr);
  m_canvas->m_splash = m_splash;
  m_canvas->m_statusBar = m_statusBar;
  m_canvas->m_progress = m_progress;
  m_canvas->m_fileChooser = this;
  m_canvas->m_host = this;

  m_logWindow = new LogFrame(this, wxID_ANY, "Log Window", wxPoint(0, 0), wxSize(100, 100),
                             kFloatingWindowStyle);
  m_logWindow->Show();
  m_logWindow->SetSize(8, 8, 362, 200);
  m_canvas->m_logWindow = m_logWindow;

  m_groupsWindow = new Qv3DGroupsFrame(this, kQvGroupsWindowId, "Group Manager", wxPoint(300, 300),
                                       wxSize(170, 290), kFloatingWindowStyle);
  m_groupsWindow->m_view = m_canvas;
  m_historyWindow = new QV3DHistoryFrame(m_canvas, this, kQvHistoryWindowId, "History",
                                         wxPoint(300, 300), wxSize(170, 290), kFloatingWindowStyle);

  LogSystemReport();
  const wxSize logSize = m_logWindow->GetSize();
  m_logWindow->Move(0, GetSize().y - logSize.y - 20);
  m_canvas->InitTablet();

  m_sceneWasNamed = 0;
  m_canvas->LoadTips();

  m_progress->Hide();
  Raise();
}

void Qv3DFrame::LogSystemReport() {
  char line[128];
  Log("Version: ");
  Log(kQvVersionText);
  Log("\n");
  Log("Target: ");
  Log(kQvTargetText);
  Log("\n");
  std::snprintf(line, sizeof line, "Build no:%d\n", kQvBuildNumber);
  Log(line);
  std::snprintf(line, sizeof line, "Build date: %s\n", kQvBuildDate);
  Log(line);
  Log("Operating System:\n");
  Log(ToUtf8(wxGetOsDescription()));
  Log("\n");
  Log("Application Data folder:\n");
  Log(m_dataFolder);
  Log("\n");
  if (!m_provisionLog.empty()) Log(m_provisionLog);
}

void Qv3DFrame::EndSplash() {
  if (m_canvas) m_canvas->m_splash = nullptr;
  if (m_splash) {
    m_splash->Hide();
    m_splash->Destroy();
  }
  m_splash = nullptr;
}

bool Qv3DFrame::StartGL() {
  if (m_startupFailed || !m_canvas) return false;
  if (m_glStarted) return true;
  m_glStarted = true;

  // X11 gives the view its window only once the frame is mapped; let the
  // toolkit get there, for a bounded time.
  wxStopWatch waited;
  while (!m_canvas->InitGL()) {
    if (waited.Time() > kGLWaitMilliseconds) {
      Log("Error: the 3D view could not get an OpenGL context.\n");
      FailStartup(kFatalGL);
      return false;
    }
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }

  // GLEW has to be initialised before any extension can be asked about.
  const int glewResult = m_canvas->InitGLExtensions();
  if (glewResult != 0) {
    char line[96];
    std::snprintf(line, sizeof line, "Error: GLEW initialisation failed (%d).\n", glewResult);
    Log(line);
  }

  Log("OpenGL vendor: ");
  Log(GLText(GL_VENDOR));
  Log("\n");
  Log("OpenGL renderer: ");
  Log(GLText(GL_RENDERER));
  Log("\n");
  Log("OpenGL version: ");
  Log(GLText(GL_VERSION));
  Log("\n");
  Log("Linux checking OpenGL extensions...\n");
  const bool ready = TestGLExtensions() && glewResult == 0 && m_canvas->CheckGLReady();
  if (!ready) {
    FailStartup(kFatalGL);
    return false;
  }

  if (!m_canvas->LoadLogo(kQvLogoFile)) {
    FailStartup(kFatalResources);
    return false;
  }
  char line[64];
  std::snprintf(line, sizeof line, "Logotex: %d\n",
                static_cast<int>(m_canvas->m_logoTexture.texture));
  Log(line);

  m_canvas->LoadViewShaders();
  m_canvas->m_shadersOn = 1;
  if (m_progress) m_progress->SetBackground(m_appBackground);
  m_canvas->Refresh(false);
  return true;
}

bool Qv3DFrame::TestGLExtensions() {
  bool ready = true;
  for (const GLExtensionNeed& need : kGLExtensions) {
    const bool present = glewIsSupported(need.name) == GL_TRUE;
    const std::string line =
        std::string(need.name) + (present ? " is available.\n" : " is NOT available.\n");
    Log(line);
    if (!present && need.required) ready = false;
    if (!present && !need.required) m_canvas->m_framebufferObjects = 0;
  }
  return ready;
}

void Qv3DFrame::RecoverBackup() {
  std::string question = "Would you like to recover the last scene you where working on?";
  if (m_sceneWasNamed) {
    if (m_canvas->m_recentFiles.empty()) return;
    const std::string scene = m_canvas->m_recentFiles.back();  // the newest
    question += " (" + scene + ")";
    m_canvas->m_sceneFile = scene;
    m_canvas->SetSceneName(scene.c_str());
  }
  // The name the backup writer gives the file, so the two always agree.
  const std::string backup = m_canvas->BackupFileName();
  if (wxMessageBox(wxString::FromUTF8(question), "Recover autosave data", wxYES_NO) != wxYES) {
    return;
  }
  Log("Recovering backup scene...\n");
  m_canvas->LoadSceneDialog(backup.c_str());
  Log("Done\n");
}

bool Qv3DFrame::ChooseFile(Mode mode, const std::string& title, const std::string& folder,
                           const std::string& defaultName, const std::string& wildcard,
                           std::string& path) {
  const long style =
      mode == kSave ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  wxFileDialog dialog(this, wxString::FromUTF8(title), wxString::FromUTF8(folder),
                      wxString::FromUTF8(defaultName), wxString::FromUTF8(wildcard), style);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = ToUtf8(dialog.GetPath());
  return true;
}

void Qv3DFrame::ShowAbout() {
  if (!m_aboutWindow) return;
  m_aboutWindow->m_aboutText =
      wxString::Format("Qorvane %s for Linux - retopology over a reference mesh. Build %d.",
                       kQvVersionText, kQvBuildNumber);
  m_aboutWindow->Show();
  m_aboutWindow->Refresh();
}

void Qv3DFrame::ShowHelp() { wxLaunchDefaultBrowser(m_helpPath); }

void Qv3DFrame::BroadcastNotify(int) {}

void Qv3DFrame::AddHistoryStep(const std::string&, int) {}

void Qv3DFrame::OnClose(wxCloseEvent& event) {
  // Asked only when the close can still be refused; the end of the session
  // (or a termination signal) closes without asking, and the backup keeps
  // the work.
  if (event.CanVeto() && m_historyWindow && !m_historyWindow->IsCurrentSaved()) {
    wxMessageDialog ask(nullptr, "The scene is not saved, quit anyway?", "Qorvane", wxYES_NO);
    if (ask.ShowModal() != wxID_YES) return;
  }
  if (m_canvas) {
    m_canvas->WriteCountersFile(m_canvas->m_sceneFile.empty() ? 0 : 1);
    if (m_canvas->m_statusBar) {
      SetStatusBar(nullptr);
      m_canvas->m_statusBar->Destroy();
      m_canvas->m_statusBar = nullptr;
      m_statusBar = nullptr;
    }
  }
  Destroy();
}

void Qv3DFrame::LayoutView() {
  if (!m_ready || !m_panel) return;
  const wxSize client = GetClientSize();
  m_panel->SetSize(0, 0, client.x, client.y);
  if (m_canvas) {
    const int* margin = m_canvas->m_viewportMargins;  // left, top, right, bottom
    m_canvas->SetSize(margin[0], margin[1], client.x - margin[2] - margin[0],
                      client.y - margin[3] - margin[1]);
  }
}

void Qv3DFrame::OnSize(wxSizeEvent& event) {
  LayoutView();
  event.Skip();
}

void Qv3DFrame::OnTerminateCheck(wxTimerEvent&) {
  if (!g_terminateRequested.exchange(false)) return;
  Close(true);
}

// clang-format off
wxBEGIN_EVENT_TABLE(Qv3DFrame, wxFrame)
  EVT_CLOSE(Qv3DFrame::OnClose)
  EVT_SIZE(Qv3DFrame::OnSize)
  EVT_TIMER(wxID_ANY, Qv3DFrame::OnTerminateCheck)
wxEND_EVENT_TABLE()
