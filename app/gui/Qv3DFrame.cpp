// The main frame's construction (the GUI start-up), its OpenGL start-up on
// the shown window, its close and its layout.
#include "app/gui/Qv3DFrame.h"

#include <GL/glew.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "api/QvAPI.h"
#include "api/gui/QvAPIGraphicsGL.h"
#include "app/QvBuildInfo.h"
#include "app/QvCrashHandler.h"
#include "app/QvCrashReport.h"
#include "app/QvDialogs.h"
#include "app/QvHelpAddress.h"
#include "app/QvStartupFiles.h"
#include "app/QvWorkingFolder.h"
#include "app/gui/LogFrame.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/QvAppIconData.h"
#include "app/gui/QvDialogAskerGui.h"
#include "app/gui/QvFileDialogName.h"
#include "app/gui/QvHotkeysFrm.h"
#include "app/gui/QvMenuBarView.h"
#include "app/gui/QvModalExit.h"
#include "app/gui/QvWindowStacking.h"
#include "app/net/QvHttpForm.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/gui/QvExtFrame.h"
#include "extensions/gui/QvExtensionDisplay.h"
#include "geometry/QvStopRequest.h"
#include "scene/QvFileHistory.h"
#include "scene/QvFileIo.h"
#include "tools/QvToolBox.h"
#include "tools/QvToolCatalog.h"
#include "tools/gui/QvManipulatorDraw.h"
#include "tools/gui/QvToolDisplay.h"
#include "tools/gui/QvToolEvent.h"
#include "tools/gui/QvToolHotkeysFrm.h"
#include "tools/gui/QvToolOptionsFrame.h"
#include "tools/gui/QvToolPalette.h"
#include "tools/gui/QvToolPanel.h"
#include "view/QvView.h"
#include "view/gui/QV3DHistoryFrame.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/Qv3DGroupsFrame.h"
#include "view/gui/QvMessageBoxGui.h"
#include "widgets/QvBitmapButton.h"
#include "widgets/QvEscapeCloses.h"
#include "widgets/QvEvents.h"
#include "widgets/QvKeyboardFocus.h"
#include "widgets/QvOptionHandlers.h"
#include "widgets/QvPanel.h"
#include "widgets/QvProgress.h"
#include "widgets/QvSplash.h"
#include "widgets/QvWindowPlacement.h"

const char* const kQvMainFrameName = "qorvanetopframe";

namespace {

constexpr int kToolOptionsStyleFloating =
    wxCAPTION | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
// The log, groups and history windows: floating tool windows that can be
// resized but have no close box.
constexpr long kFloatingWindowStyle = kToolOptionsStyleFloating | wxRESIZE_BORDER;

// The least client size of the floating windows the user may resize, in
// characters of their font (average widths, line heights): the log's text
// and the rows of the Groups and History lists stay readable, and their
// titles within the title bars.
const wxSize kLogLeastSize(24, 4);
const wxSize kListLeastSize(20, 6);

constexpr const char* kSplashImage = "Data/Images/qv_splash.tex";
// The preferences (which run the skin's layout, the menus, the project and
// the static settings) while the windows are built; the key bindings once
// the tools and extensions exist.
constexpr const char* kQvPreferencesFile = "qorvane.cfg";
constexpr const char* kQvHotkeysFile = "qv_hotkeys.cfg";

constexpr const char* kFatalGL =
    "Fatal Error: OpenGL extensions needed by Qorvane are not available, or OpenGL is not "
    "configured properly.";
constexpr const char* kFatalResources = "Fatal Error: Couldn't load all the resources.";
constexpr const char* kFatalSplash = "Error loading resources";

// How long the shown frame may take to become something GL can draw into.
constexpr int kGLWaitMilliseconds = 10000;
constexpr int kTerminateCheckMilliseconds = 200;
// While a termination waits for modal windows to end.
constexpr int kTerminateEndingMilliseconds = 20;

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

QvDialogAskerGui g_dialogAsker;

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

bool AskYesNoBox(const std::string& text, const std::string& caption) {
  return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxYES_NO) == wxYES;
}

// The crash reporting's questions as the toolkit's modal boxes, with no
// parent: the first ones come before any window exists.
QvCrashDialogs CrashDialogs() {
  QvCrashDialogs dialogs;
  dialogs.askYesNo = AskYesNoBox;
  dialogs.askText = [](const std::string& message, const std::string& caption,
                       const std::string& preset) {
    return ToUtf8(wxGetTextFromUser(wxString::FromUTF8(message), wxString::FromUTF8(caption),
                                    wxString::FromUTF8(preset), nullptr, wxDefaultCoord,
                                    wxDefaultCoord, true));
  };
  dialogs.tell = [](const std::string& text, const std::string& caption) {
    QvMessageBox(wxString::FromUTF8(text),
                 caption.empty() ? wxString(wxMessageBoxCaptionStr) : wxString::FromUTF8(caption),
                 wxOK | wxCENTRE);
  };
  return dialogs;
}

QvCrashReporter CrashReporter() {
  QvCrashReporter reporter;
  reporter.dialogs = CrashDialogs();
  reporter.send = QvHttpFormSender();
  return reporter;
}

// A window the program opens over the main window, centred on it: within
// the work area and clear of the menu bar, where a short screen would
// centre it over the menus, also once the window manager has framed it.
void ShowPlaced(wxTopLevelWindow& window) {
  QvMapWherePlaced(window, kQvKeepSize);
  QvKeepWithinWorkArea(window, kQvKeepSize);
  window.Show();
}

}  // namespace

namespace {

// The modifier keys as of the last input event the program has taken in,
// which is what a tool asks about while it handles a click or a drag: the
// keyboard's state at the moment of asking may already be a later one when
// the program lags behind the user (Shift let go just after the click).
class QvEventKeys : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
      const auto& key = static_cast<const wxKeyEvent&>(event);
      Take(key);
      // A modifier's own event carries the state from before it.
      const bool down = type == wxEVT_KEY_DOWN;
      switch (key.GetKeyCode()) {
        case WXK_ALT:
          alt = down;
          break;
        case WXK_CONTROL:
          ctrl = down;
          break;
        case WXK_SHIFT:
          shift = down;
          break;
        default:
          break;
      }
    } else if (event.IsKindOf(wxCLASSINFO(wxMouseEvent))) {
      Take(static_cast<const wxMouseEvent&>(event));
    }
    return Event_Skip;
  }

  bool seen = false;
  bool alt = false, ctrl = false, shift = false;

 private:
  void Take(const wxKeyboardState& state) {
    seen = true;
    alt = state.AltDown();
    ctrl = state.ControlDown();
    shift = state.ShiftDown();
  }
};

// Never deleted: a filter still registered when it is destroyed is a fault.
QvEventKeys& EventKeys() {
  static QvEventKeys* keys = new QvEventKeys;
  return *keys;
}
int g_eventKeysUsers = 0;

}  // namespace

void QvRequestTermination() {
  g_terminateRequested.store(true);
  // A bake (or other long work) under way leaves off, so the close comes soon.
  QvRequestStop();
}

bool QvTerminationRequested() { return g_terminateRequested.load(); }

Qv3DFrame::Qv3DFrame(wxWindow* parent, int crashReportFlag, wxWindowID id, const wxString& title,
                     const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style), m_terminateCheck(this) {
  if (g_eventKeysUsers++ == 0) wxEvtHandler::AddFilter(&EventKeys());
  QvWatchModalDialogs();
  QvKeepKeyboardFocusInside();
  m_terminateCheck.Start(kTerminateCheckMilliseconds);
  // The user's data folder becomes the working folder, provided with the
  // data tree on the first start and completed on later ones.
  m_dataFolder = QvUserDataFolder();
  // A crash from here on leaves a report with the log for the next start.
  QvInstallCrashHandler(m_dataFolder + "/" + kQvLogFileName, m_dataFolder + "/" + kQvReportsFolder);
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
  if (m_crashReportFlag == 0) m_previousRunCrashed = OfferCrashReport();
  // Read before this run's scene keeps the mark current.
  m_previousRunUnsaved = QvUnsavedWorkMarked(kQvUnsavedMarkFile);
  m_previousRunMark = QvReadUnsavedMark(kQvUnsavedMarkFile);

  SetSize(1280, 990);
  m_helpPath = wxGetCwd() + "/Docs/index.htm";
  m_canvas = nullptr;
  // A termination asked for during the offer does not wait here.
  if (!g_terminateRequested.load()) wxSleep(2);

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
  QvRegisterOptionHandlers();

  QvSetDialogAsker(&g_dialogAsker);
  CreateHostFacade();
  m_api->SetGraphics(std::make_unique<QvAPIGraphicsGL>(m_api));
  QvRegisterTools();
  // The catalog's tools, in its (palette) order.
  for (const QvToolDesc& tool : QvToolDescs()) AddTool(tool.name);
  SetActiveTool("SimpleEdit");
  for (const std::string& extension : QvRegisterExtensions()) AddExtension(extension);
  ExecuteConfigFile(kQvHotkeysFile);

  m_groupsWindow->RefreshGroups(0);
  EndSplash();
  m_canvas->SetSceneName("untitled");
  m_canvas->LoadFileHistory();
  BuildFileHistoryMenu();

  m_ready = 1;
  m_canvas->Lower();
  // The frame is put over the first display's work area, maximised where a
  // window manager runs, so that it is mapped once where it stays; the
  // floating windows, still hidden, placed for a larger screen come within
  // it, and are placed again once it stands there (Show).
  QvFillWorkArea(*this);
  for (wxTopLevelWindow* window :
       {static_cast<wxTopLevelWindow*>(m_palette), static_cast<wxTopLevelWindow*>(m_toolOptions),
        static_cast<wxTopLevelWindow*>(m_logWindow)})
    QvKeepWithinWorkArea(*window, kQvKeepSize);
  LayoutView();
  Raise();
  Refresh();

  m_canvas->WriteCountersFile(0);
  RecoverBackup();
  QvEmptyReportsFolder(kQvReportsFolder, [this](const char* text) { Log(text); });

  m_canvas->m_threadCount = QvAPI::GetProcessorCount();
  char line[64];
  std::snprintf(line, sizeof line, "Number of threads set to %d.\n", m_canvas->m_threadCount);
  Log(line);

  Raise();
  Refresh();
  if (m_toolOptions) m_toolOptions->Refresh();
  m_canvas->m_startupDone = 1;
  Log("Checking for updates...\n");
  CheckForUpdates();
  Log("Done\n");
  SetName(kQvMainFrameName);
  m_closeOnTerminate = true;
}

Qv3DFrame::~Qv3DFrame() {
  m_terminateCheck.Stop();
  if (--g_eventKeysUsers == 0) wxEvtHandler::RemoveFilter(&EventKeys());
  if (QvGetDialogAsker() == &g_dialogAsker) QvSetDialogAsker(nullptr);
  QvStopWatchingModalDialogs();
  QvStopKeepingKeyboardFocusInside();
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
  // The extensions go before their windows, which the toolkit deletes last.
  for (QvExtFrameBase* window : m_extWindows) window->ForgetOwner();
  delete m_popupMenu;
  delete m_menuBarView;
}

void Qv3DFrame::FailStartup(const char* message) {
  m_startupFailed = true;
  QvMessageBox(wxString::FromUTF8(message), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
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
    const std::string text = QvDataFileFailureText(kFatalSplash, m_dataFolder, kSplashImage,
                                                   wxFileExists(kSplashImage), "a PNG image");
    Log(text + "\n");
    FailStartup(text.c_str());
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
  m_menuBarView = new QvMenuBarView(*this, m_menuBar);

  m_panel = new QvPanel(this, kQvClientPanelId, wxPoint(0, 0), wxSize(1031, 801), wxTAB_TRAVERSAL,
                        "panel");
  m_panel->SetBackgroundColour(wxColour(50, 50, 50));
  // The panel covers the frame's client area, so it is what repaints after
  // a margin drag step: the view waiting for its new place goes there then.
  m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    const wxSize client = GetClientSize();
    BackgroundPaint(client.x, client.y);
    event.Skip();
  });
  m_panel->Show();

  m_statusBar = new wxStatusBar(this, kQvStatusBarId, wxSTB_SIZEGRIP);
  // The first field holds "Ready" or "Not Ready": as wide as that text
  // needs with room either side where the desktop draws text larger.
  const int widths[2] = {std::max(100, m_statusBar->GetTextExtent("Not Ready").GetWidth() * 3 / 2),
                         -1};
  m_statusBar->SetFieldsCount(2, widths);
  m_statusBar->SetStatusText("Not Ready", 0);
  m_statusBar->SetStatusText("No reference model loaded.", 1);
  SetStatusBar(m_statusBar);

  SetSize(8, 8, 1039, 845);
  SetTitle("Qorvane - untitled");
  Centre(wxBOTH);

  m_backgroundDrag = 0;

  RegisterCommands();

  m_popupMenu = new wxMenu();
  m_popupMenu->Append(kQvButtonLastCommandId, "Button last command", "", wxITEM_NORMAL);

  m_progress = new QvProgress(this, m_appBackground, wxColour(200, 200, 200), wxColour(0, 0, 0),
                              wxPoint(100, 100), wxSize(400, 30));
  m_progress->Show();

  m_toolOptions =
      new QvToolOptionsFrame(this, kQvToolOptionsWindowId, "Tool Options", wxPoint(10, 300),
                             wxSize(50, 50), kToolOptionsStyleFloating);
  QvMapWherePlaced(*m_toolOptions, kQvKeepSize);

  m_palette = new QvToolPalette(this, m_toolOptions, kQvToolPaletteId, "QV", wxPoint(10, 100),
                                wxSize(32, 100), kToolOptionsStyleFloating);
  SetToolBox(m_palette);
  QvMapWherePlaced(*m_palette, kQvKeepSize);

  // The attribute list is the view's own: a 32-bit depth buffer is not
  // offered by every X server (Xvfb and many Mesa drivers stop at 24).
  m_canvas = new Qv3DGLCanvas(m_panel, kQvViewWindowId, wxPoint(85, 10), wxSize(10, 10), 0,
                              kQvViewWindowName, nullptr);
  m_canvas->m_splash = m_splash;
  m_canvas->m_statusBar = m_statusBar;
  m_canvas->m_progress = m_progress;
  m_canvas->m_fileChooser = this;
  SetScene(m_canvas);  // the frame hosts the view's notifications and steps
  SetMainFrame(this);

  m_logWindow = new LogFrame(this, wxID_ANY, "Log Window", wxPoint(0, 0), wxSize(100, 100),
                             kFloatingWindowStyle);
  QvMapWherePlaced(*m_logWindow, kQvKeepSize);
  // The palette, Tool Options and the log are shown once the frame stands
  // where it stays, at the places they keep (Show): every place and size
  // before that is taken while they are hidden.
  m_logWindow->SetSize(8, 8, 362, 200);
  m_canvas->m_logWindow = m_logWindow;
  m_logWindow->m_closeRequested = [this] { FloatingWindowEvent(kQvLogWindow, kQvCloseRequest); };
  QvCloseOnEscape(*m_logWindow);

  m_groupsWindow = new Qv3DGroupsFrame(this, kQvGroupsWindowId, "Group Manager", wxPoint(300, 300),
                                       wxSize(170, 290), kFloatingWindowStyle);
  m_groupsWindow->m_view = m_canvas;
  QvMapWherePlaced(*m_groupsWindow, kQvKeepSize);
  m_historyWindow = new QV3DHistoryFrame(m_canvas, this, kQvHistoryWindowId, "History",
                                         wxPoint(300, 300), wxSize(170, 290), kFloatingWindowStyle);
  m_historyWindow->m_jump = [this](int entry, bool dropLater) {
    JumpInHistory(entry, dropLater ? 1 : 0);
  };
  QvMapWherePlaced(*m_historyWindow, kQvKeepSize);
  m_groupsWindow->m_closeRequested = [this] {
    FloatingWindowEvent(kQvGroupsWindow, kQvCloseRequest);
  };
  m_historyWindow->m_closeRequested = [this] {
    FloatingWindowEvent(kQvHistoryWindow, kQvCloseRequest);
  };
  QvCloseOnEscape(*m_groupsWindow);
  QvCloseOnEscape(*m_historyWindow);
  // Resized by the user, each keeps room for a few rows of its list or
  // text: a manager lets a window be dragged down to a pixel (kwin did so
  // with Groups) unless the window says how small it may get.
  for (const auto& [window, least] :
       {std::pair<wxTopLevelWindow*, wxSize>{m_logWindow, kLogLeastSize},
        {m_groupsWindow, kListLeastSize},
        {m_historyWindow, kListLeastSize}})
    QvKeepLeastClientSize(
        *window, wxSize(least.x * window->GetCharWidth(), least.y * window->GetCharHeight()));

  LogSystemReport();
  const wxSize logSize = m_logWindow->GetSize();
  m_logWindow->Move(0, GetSize().y - logSize.y - 20);
  m_canvas->InitTablet();

  m_sceneWasNamed = 0;
  ExecuteConfigFile(kQvPreferencesFile);
  m_canvas->LoadTips();
  // Open as the menus built by the configuration tick them.
  for (int which = 0; which < kQvFloatingWindowCount; ++which)
    FloatingState(static_cast<QvFloatingWindow>(which));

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
  std::snprintf(line, sizeof line, "Build date: %s\n", QvBuildDate().c_str());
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
    const std::string text = QvDataFileFailureText(kFatalResources, m_dataFolder, kQvLogoFile,
                                                   wxFileExists(kQvLogoFile), "a texture");
    Log(text + "\n");
    FailStartup(text.c_str());
    return false;
  }
  char line[64];
  std::snprintf(line, sizeof line, "Logotex: %d\n",
                static_cast<int>(m_canvas->m_logoTexture.texture));
  Log(line);

  m_canvas->LoadViewShaders();
  m_canvas->m_shadersOn = 1;
  // A scene recovered during start-up loaded its reference before the view
  // had a context: its upload found none and drew nothing, so it goes now.
  if (m_canvas->m_reference) m_canvas->UploadReferenceGL();
  StartExtensionsGL();
  if (m_progress) m_progress->SetBackground(m_appBackground);
  m_canvas->Refresh(false);
  return true;
}

void Qv3DFrame::Raise() {
  if (IsShown()) wxFrame::Raise();
}

bool Qv3DFrame::Show(bool show) {
  const bool changed = wxFrame::Show(show);
  if (!show || m_startupFailed || !m_firstShowing) return changed;
  m_firstShowing = false;
  // How long the window manager may take to frame and place the frame.
  constexpr int kStandingWaitMilliseconds = 10000;
  // The frame does not close from inside the wait, which runs the toolkit's
  // loop for it: a termination asked for meanwhile closes it right after
  // (OnTerminateCheck), with nothing more shown.
  m_waitingToStand = true;
  QvWaitUntilStanding(*this, kStandingWaitMilliseconds);
  m_waitingToStand = false;
  if (QvTerminationRequested()) return changed;
  // Until now the frame's activation and maximising, which show the
  // floating windows open, left them hidden.
  m_holdingFloating = false;
  LayoutView();
  // Its status bar and skin buttons now stand where the floating windows,
  // placed while it was hidden, are to keep clear of them.
  QvPlaceFloatingAgain(*this);
  // The floating windows open at start, held back until now, are placed
  // among them with the frame the manager says it will give each, in this
  // order (each keeps clear of those before it), and mapped there once.
  for (QvFloatingWindow which : {kQvToolPalette, kQvToolOptionsWindow, kQvLogWindow}) {
    wxTopLevelWindow* window = FloatingWindow(which);
    if (!window || !FloatingState(which).open || window->IsShown()) continue;
    QvFrameExtents extents;
    QvAskFrameExtents(*window, extents);
    QvKeepWithinWorkArea(*window, kQvKeepSize);
    QvShowWithoutFocus(*window);
  }
  // The frame was mapped last: its floating windows go back above it.
  RaiseFloatingWindows();
  return changed;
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

int Qv3DFrame::OfferCrashReport() { return CrashReporter().OfferCrashReport(); }

void Qv3DFrame::CheckForUpdates() { CrashReporter().CheckForUpdates(m_buildCheck); }

void Qv3DFrame::RecoverBackup() {
  QvRecoverUnsavedWork(*m_canvas, m_previousRunUnsaved, m_sceneWasNamed, CrashDialogs(),
                       m_previousRunMark);
}

bool Qv3DFrame::ChooseFile(Mode mode, const std::string& title, const std::string& folder,
                           const std::string& defaultName, const std::string& wildcard,
                           std::string& path) {
  return ChooseFileOfKind(title, mode, title, folder, defaultName, wildcard, path);
}

bool Qv3DFrame::ChooseFileOfKind(const std::string& kind, Mode mode, const std::string& title,
                                 const std::string& folder, const std::string& defaultName,
                                 const std::string& wildcard, std::string& path) {
  if (!ChooseFileIn(mode, title, StartFolderOf(kind, folder, defaultName), defaultName, wildcard,
                    path))
    return false;
  m_fileFolders.Chose(kind, path);
  return true;
}

std::string Qv3DFrame::StartFolderOf(const std::string& kind, const std::string& folder,
                                     const std::string& defaultName) {
  // The scene files were last chosen where the newest recent file lies,
  // also in an earlier run.
  if (kind == kQvSceneFileKind && !m_fileFolders.Knows(kind) && m_canvas &&
      !m_canvas->m_recentFiles.empty())
    m_fileFolders.Chose(kind, m_canvas->m_recentFiles.back());
  // Callers may offer a whole path (the bake window offers the map's last
  // file): the dialog opens in its folder.
  const std::string given =
      defaultName.find('/') != std::string::npos ? QvParentFolder(defaultName) : folder;
  return m_fileFolders.StartFolder(kind, given);
}

bool Qv3DFrame::ChooseFileIn(Mode mode, const std::string& title, const std::string& folder,
                             const std::string& defaultName, const std::string& wildcard,
                             std::string& path) {
  const long style =
      mode == kSave ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  std::string startFolder = folder, startName = QvFileNameOf(defaultName);
  for (;;) {
    wxFileDialog dialog(this, wxString::FromUTF8(title), wxString::FromUTF8(startFolder),
                        wxString::FromUTF8(startName), wxString::FromUTF8(wildcard), style);
    // The toolkit gives the offered name the first filter's extension as it
    // sets the filter, and highlights only the part before its last dot:
    // offered again as given, all of it highlighted, the name the user
    // types over the highlight is the whole name, whatever dots the offered
    // one holds ("a.v2").
    if (mode == kSave) {
      dialog.SetFilename(wxString::FromUTF8(startName));
      QvSelectWholeNameOnFocus(dialog);
    }
    if (dialog.ShowModal() != wxID_OK) return false;
    const std::string typed = ToUtf8(dialog.GetPath());
    path = mode == kSave ? QvPathForChosenFilter(typed, wildcard, dialog.GetFilterIndex()) : typed;
    // The dialog asked about the name as typed; a name the filter changed
    // is asked about here, and a "no" shows the dialog again with it.
    if (path == typed || !wxFileExists(wxString::FromUTF8(path))) return true;
    const std::string question =
        "A file named \"" + QvFileNameOf(path) + "\" already exists. Do you want to replace it?";
    if (AskYesNoBox(question, title)) return true;
    startFolder = QvParentFolder(path);
    startName = QvOfferedSaveName(path);
  }
}

void Qv3DFrame::ShowAbout() {
  if (!m_aboutWindow) return;
  m_aboutWindow->m_aboutText =
      wxString::Format("Qorvane %s for Linux - retopology over a reference mesh. Build %d.",
                       kQvVersionText, kQvBuildNumber);
  m_aboutWindow->Show();
  m_aboutWindow->Refresh();
}

void Qv3DFrame::ShowHelp() {
  // The user's choice of browser ($BROWSER, as xdg-open reads it) comes
  // first; the toolkit's default browser otherwise. The result is not checked.
  const std::string address = QvFileAddress(ToUtf8(m_helpPath));
  wxString browser;
  const std::vector<std::string> command =
      QvBrowserCommand(wxGetEnv("BROWSER", &browser) ? ToUtf8(browser) : std::string(), address);
  if (!command.empty()) {
    std::vector<const char*> argv;
    for (const std::string& word : command) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    if (wxExecute(argv.data(), wxEXEC_ASYNC) > 0) return;
  }
  wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

// ---- the frame core's window work -------------------------------------------------

void Qv3DFrame::SetViewWaitCursor() {
  if (m_canvas) m_canvas->SetCursor(*wxHOURGLASS_CURSOR);
}

void Qv3DFrame::RestoreToolCursor(int quiet) {
  if (m_canvas) m_canvas->UpdateToolCursor(quiet);
}

void Qv3DFrame::RefreshFrame() {
  Refresh();
  if (m_panel) m_panel->Refresh();
}

void Qv3DFrame::RaiseFrame() {
  // A modal dialog that is up keeps the keyboard: the frame then only moves
  // up, and its own windows and the dialog go back above it.
  if (QvOpenModalDialogs().empty()) {
    Raise();
  } else {
    QvRaiseWithoutFocus(this);
  }
  RaiseFloatingWindows();
}

void Qv3DFrame::RaiseFloatingWindows() {
  // The windows that stay with the frame first, so that a window opened for
  // a while (an extension window, a shortcut editor) comes up above them.
  std::vector<wxWindow*> staying;
  for (QvFloatingWindow which :
       {kQvToolPalette, kQvToolOptionsWindow, kQvLogWindow, kQvGroupsWindow, kQvHistoryWindow})
    staying.push_back(FloatingWindow(which));
  QvRaiseOwnedWindows(this, staying);
}

void Qv3DFrame::FocusFrame() { SetFocus(); }

void Qv3DFrame::RefreshView() {
  if (m_canvas) m_canvas->Refresh(true);
}

void Qv3DFrame::RefreshGroupsWindow(int row) {
  if (m_groupsWindow) m_groupsWindow->RefreshGroups(row);
}

wxTopLevelWindow* Qv3DFrame::FloatingWindow(QvFloatingWindow which) const {
  switch (which) {
    case kQvLogWindow:
      return m_logWindow;
    case kQvGroupsWindow:
      return m_groupsWindow;
    case kQvHistoryWindow:
      return m_historyWindow;
    case kQvToolOptionsWindow:
      return m_toolOptions;
    case kQvToolPalette:
      return m_palette;
    default:
      return nullptr;
  }
}

void Qv3DFrame::ShowFloatingWindow(QvFloatingWindow which, int show) {
  wxTopLevelWindow* window = FloatingWindow(which);
  if (!window) return;
  QvFloatingWindowState& state = FloatingState(which);
  // The windows held back until the frame's first showing come with it
  // (Show).
  if (show && m_holdingFloating && !window->IsShown()) return;
  if (!show) {
    if (!window->IsShown()) return;
    QvRememberFloatingPlace(state, QvFrameRect(*window), QvUserPlaced(*window));
    window->Hide();
    return;
  }
  if (!window->IsShown()) {
    // Where it last stood; one never shown yet is fitted once it is, as
    // a place from a layout made on a larger screen would leave it out of
    // reach, and one over another window would hide it. Its frame stands
    // at the place and size the layout gives it.
    if (state.hasPlace) {
      QvPlaceAsShownBefore(*window, kQvKeepSize, state);
    } else if (const QvWindowPlace* laidOut = LaidOutFrame(which)) {
      QvPlaceWithFrame(*window, {laidOut->x, laidOut->y, laidOut->w, laidOut->h});
    }
    // The keyboard stays where it was (F4's log took the next Escape).
    QvShowWithoutFocus(*window);
    if (!state.hasPlace) QvKeepWithinWorkArea(*window, kQvKeepSize);
  }
  // Shown again, it comes above the frame, also when it was already shown;
  // the windows opened for a while stay above it. Not as the frame is
  // activated under a window manager, which keeps them above it: raised
  // then, some managers hand them the focus (OnActivate).
  if (!m_activating || !QvWindowManagerRuns()) RaiseFloatingWindows();
}

void Qv3DFrame::ClearLog() {
  if (m_logWindow) m_logWindow->Clear();
}

void Qv3DFrame::LoadReferenceTexture() {
  if (m_canvas) m_canvas->LoadReferenceTexture();
}

void Qv3DFrame::ShowTip(const std::string& name) {
  QvFrameCore::ShowTip(name);
  if (m_canvas) m_canvas->ShowTip(name);
}

void Qv3DFrame::SaveRenderState() { glPushAttrib(0xFFFFF); }

void Qv3DFrame::RestoreRenderState() { glPopAttrib(); }

void Qv3DFrame::MoveToolOptionsWindow() {
  if (!m_toolOptions) return;
  m_toolOptions->Move(m_toolOptionsX, m_toolOptionsY);
  if (m_layoutWindows.toolOptions.users) QvTakeAsUsersPlace(*m_toolOptions);
}

namespace {

// The modifier keys held at the input event being handled (the last one
// taken in); the keyboard's state now before the first one.
QvHeldKeys HeldKeys() {
  QvHeldKeys keys;
  const QvEventKeys& held = EventKeys();
  keys.alt = (held.seen ? held.alt : wxGetKeyState(WXK_ALT)) ? 1 : 0;
  keys.ctrl = (held.seen ? held.ctrl : wxGetKeyState(WXK_CONTROL)) ? 1 : 0;
  keys.shift = (held.seen ? held.shift : wxGetKeyState(WXK_SHIFT)) ? 1 : 0;
  return keys;
}

}  // namespace

void Qv3DFrame::ToolCreated(QvTool* tool) {
  QvSetUpToolCursor(*tool);
  // Manipulator handles of every owner draw in the 3D view's context.
  Manipulator::SetPainter(&QvManipulatorGLPainter());
  QvInstallToolDisplay(*tool);
}

void Qv3DFrame::ExtensionCreated(QvExtension* extension) {
  if (extension) QvInstallExtensionDisplay(*extension);
}

QvHeldKeys Qv3DFrame::HeldModifierKeys() const { return HeldKeys(); }

int Qv3DFrame::PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                                   int size) {
  return m_canvas ? m_canvas->PickManipulatorWith(drawForPicking, x, y, size) : -1;
}

QvExtWindow* Qv3DFrame::CreateExtWindow(QvExtension& owner, const QvExtWindowSpec& spec) {
  QvExtFrameBase* window = QvCreateExtFrame(this, owner, spec);
  m_extWindows.push_back(window);
  return window;
}

void Qv3DFrame::MoveToolPalette(int x, int y) {
  QvFrameCore::MoveToolPalette(x, y);
  if (!m_palette) return;
  m_palette->Move(x, y);
  if (m_layoutWindows.tools.users) QvTakeAsUsersPlace(*m_palette);
}

void Qv3DFrame::PostToolEvent(QvTool* tool) { wxQueueEvent(this, new QvToolEvent(tool)); }

void Qv3DFrame::WaitMilliseconds(int ms) { wxMilliSleep(static_cast<unsigned long>(ms)); }

void Qv3DFrame::MenuInserted(int barPosition, QvMenu* menu) {
  if (m_menuBarView) m_menuBarView->MenuInserted(barPosition, menu);
}

void Qv3DFrame::MenuEntryInserted(QvMenu* menu, int position, QvMenuItem* item) {
  if (m_menuBarView) m_menuBarView->EntryInserted(menu, position, item);
}

void Qv3DFrame::MenuItemUpdated(QvMenuItem* item) {
  if (m_menuBarView) m_menuBarView->ItemUpdated(item);
}

void Qv3DFrame::SetAppBackground(const QvFrameColour& colour) {
  QvFrameCore::SetAppBackground(colour);
  m_appBackground =
      wxColour(static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
               static_cast<unsigned char>(colour.b));
  if (m_panel) {
    m_panel->SetBackgroundColour(m_appBackground);
    m_panel->Refresh();
  }
}

// The window is given its frame's place and size when it is first shown,
// once the manager can say which frame it will give it (ShowFloatingWindow).
void Qv3DFrame::PlaceGroupsWindow(int x, int y, int w, int h) {
  QvFrameCore::PlaceGroupsWindow(x, y, w, h);
  if (!m_groupsWindow) return;
  m_groupsWindow->SetSize(x, y, w, h, wxSIZE_FORCE);
  if (m_layoutWindows.groups.users) QvTakeAsUsersPlace(*m_groupsWindow);
}

void Qv3DFrame::PlaceHistoryWindow(int x, int y, int w, int h) {
  QvFrameCore::PlaceHistoryWindow(x, y, w, h);
  if (!m_historyWindow) return;
  m_historyWindow->SetSize(x, y, w, h, wxSIZE_FORCE);
  if (m_layoutWindows.history.users) QvTakeAsUsersPlace(*m_historyWindow);
}

void Qv3DFrame::SetFrameSize(int w, int h) {
  SetSize(w, h);
  Centre(wxBOTH);
}

void Qv3DFrame::OnOptionEventQueued(QvOptionEvent& event) {
  OnOptionEvent(event.GetName().utf8_string());
}

void Qv3DFrame::OnTipEventQueued(QvTipEvent& event) {
  OnTipEvent(event.GetText().utf8_string());
  // A window moved over the tip or away from it while the pointer rests on
  // a control, whose repeats change nothing else.
  if (m_canvas) m_canvas->FollowTipCovers();
}

namespace {

QvKeyInput KeyInput(const wxKeyEvent& event) {
  QvKeyInput key;
  key.keyCode = event.GetKeyCode();
  key.ctrl = event.ControlDown() ? 1 : 0;
  key.alt = event.AltDown() ? 1 : 0;
  key.shift = event.ShiftDown() ? 1 : 0;
  key.x = event.GetX();
  key.y = event.GetY();
  return key;
}

}  // namespace

void Qv3DFrame::OnKeyDownEvent(wxKeyEvent& event) {
  if (KeyDown(KeyInput(event))) event.Skip();
}

void Qv3DFrame::OnKeyUpEvent(wxKeyEvent& event) {
  if (KeyUp(KeyInput(event))) event.Skip();
}

void Qv3DFrame::OnMenuRangeEvent(wxCommandEvent& event) {
  OnMenuRange(event.GetId(), event.IsChecked());
}

void Qv3DFrame::OnButtonEvent(wxCommandEvent&) { OnButton(); }

void Qv3DFrame::OnToolEventQueued(QvToolEvent& event) { OnToolEvent(event.GetTool()); }

void Qv3DFrame::OnClose(wxCloseEvent& event) {
  // Asked only when the close can still be refused; the end of the session
  // (or a termination signal) closes without asking, and the backup keeps
  // the work.
  if (!PrepareClose(event.CanVeto() ? 1 : 0)) return;
  if (m_canvas && m_canvas->m_statusBar) {
    SetStatusBar(nullptr);
    m_canvas->m_statusBar->Destroy();
    m_canvas->m_statusBar = nullptr;
    m_statusBar = nullptr;
  }
  Destroy();
}

void Qv3DFrame::CloseFrame() {
  // After the command has returned: the dispatcher's after-command calls to
  // the active tool must not come after the tools' clean-up.
  CallAfter([this] { Close(false); });
}

void Qv3DFrame::LayoutView() {
  const wxSize client = GetClientSize();
  ClientResized(client.x, client.y, m_ready);
}

void Qv3DFrame::LayoutClientArea(int w, int h) {
  if (!m_panel) return;
  m_panel->SetSize(0, 0, w, h);
  if (m_canvas) {
    const int* margin = m_canvas->m_viewportMargins;  // left, top, right, bottom
    m_canvas->SetSize(margin[0], margin[1], w - margin[2] - margin[0], h - margin[3] - margin[1]);
  }
}

QvSkinButton* Qv3DFrame::CreateSkinButton(const std::string& name, int check, int state) {
  // A blank, fully transparent placeholder until the skin's images load.
  static const wxBitmap placeholder = [] {
    wxImage blank(5, 5);
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), 25, static_cast<unsigned char>(0));
    return wxBitmap(blank);
  }();
  const wxString windowName = wxString::FromUTF8(name);
  if (check) {
    return new QvBitmapButtonCheck(this, m_panel, wxID_ANY, state, placeholder, placeholder,
                                   wxPoint(0, 0), wxSize(20, 20), wxNO_BORDER, wxDefaultValidator,
                                   windowName);
  }
  return new QvBitmapButton(this, m_panel, wxID_ANY, placeholder, wxPoint(0, 0), wxSize(20, 20), 0,
                            wxDefaultValidator, windowName);
}

void Qv3DFrame::LowerView() {
  if (m_canvas) m_canvas->Lower();
}

void Qv3DFrame::ShowMessage(const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), "Qorvane", wxOK | wxCENTRE, this);
}

const QvFrameCore::QvWindowPlace* Qv3DFrame::LaidOutFrame(QvFloatingWindow which) const {
  const QvWindowPlace* place = which == kQvGroupsWindow    ? &m_layoutWindows.groups
                               : which == kQvHistoryWindow ? &m_layoutWindows.history
                                                           : nullptr;
  return place && place->laidOut && place->w > 0 && place->h > 0 ? place : nullptr;
}

QvFrameCore::QvLayoutWindows Qv3DFrame::GetLayoutWindows() const {
  QvLayoutWindows windows = QvFrameCore::GetLayoutWindows();
  // Where each window stands with its frame as the manager has it; one
  // closed, where it last stood; one not shown in this run, where the
  // layout put it.
  const auto place = [this](QvFloatingWindow which, QvWindowPlace& to, bool sized) {
    const wxTopLevelWindow* window = FloatingWindow(which);
    if (!window) return;
    const QvFloatingWindowState* state = KnownFloatingState(which);
    QvScreenRect r = QvFrameRect(*window);
    if (!window->IsShown()) {
      if (state && state->hasPlace) {
        r = state->place;
      } else if (to.laidOut) {
        return;
      }
    }
    to.x = r.x;
    to.y = r.y;
    if (sized) {
      to.w = r.width;
      to.h = r.height;
    }
  };
  place(kQvGroupsWindow, windows.groups, true);
  place(kQvHistoryWindow, windows.history, true);
  place(kQvToolPalette, windows.tools, false);
  place(kQvToolOptionsWindow, windows.toolOptions, false);
  return windows;
}

void Qv3DFrame::OnLeftDownEvent(wxMouseEvent& event) {
  const wxSize client = GetClientSize();
  const int ctrl = event.ControlDown() || wxGetKeyState(WXK_CONTROL) ? 1 : 0;
  BackgroundLeftDown(event.GetX(), event.GetY(), ctrl, client.x, client.y);
  event.Skip();
}

void Qv3DFrame::OnMotionEvent(wxMouseEvent& event) {
  const wxSize client = GetClientSize();
  if (BackgroundMotion(event.GetX(), event.GetY(), client.x, client.y)) event.Skip();
}

void Qv3DFrame::OnPaint(wxPaintEvent& event) {
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  BackgroundPaint(client.x, client.y);
  event.Skip();
}

void Qv3DFrame::OnLeftUpEvent(wxMouseEvent& event) {
  BackgroundLeftUp();
  event.Skip();
}

void Qv3DFrame::OnIconize(wxIconizeEvent& event) { FrameIconized(event.IsIconized() ? 1 : 0); }

void Qv3DFrame::OnActivate(wxActivateEvent& event) {
  m_activating = true;
  FrameActivated();
  m_activating = false;
  // Without a window manager nothing keeps the floating windows above the
  // frame: a click in the view while another of the program's windows has
  // the keyboard (an extension window that was shown) makes the toolkit
  // raise the frame as it takes the focus back, over all of them. They come
  // up again above it, the windows opened for a while above those that stay.
  // A manager keeps them above it itself; raised on each activation, some
  // (xfwm4) hand the raised window the focus, which activates the frame
  // again when it comes back: the active window changed tens of times after
  // one click and ended with the log, taking the keys from the frame.
  if (event.GetActive() && !IsIconized() && !QvWindowManagerRuns()) RaiseFloatingWindows();
}

void Qv3DFrame::OnMaximize(wxMaximizeEvent& event) {
  event.Skip();
  m_activating = true;
  FrameMaximized();
  m_activating = false;
}

void Qv3DFrame::OnMenuHighlight(wxMenuEvent& event) { MenuHighlighted(event.GetMenuId()); }

int Qv3DFrame::IsFrameIconized() const { return IsIconized() ? 1 : 0; }

void Qv3DFrame::PlaceView(int x, int y, int w, int h) {
  if (m_canvas) m_canvas->SetSize(x, y, w, h);
}

void Qv3DFrame::ShowHotkeysDialog() {
  auto* editor = new QvHotkeysFrm(
      kQvHotkeysFile, this, this, kQvHotkeysFrameId, "Keyboard Shortcuts", wxPoint(300, 300),
      wxSize(170, 290), wxCAPTION | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
  editor->FillTree(m_menuBar);
  ShowPlaced(*editor);
}

void Qv3DFrame::ShowToolHotkeysDialog() {
  QvToolBox* box = GetToolBox();
  if (!box) return;
  auto* window = new QvToolHotkeysFrm(
      *box, this, kQvToolHotkeysFrameId, "Keyboard Shortcuts", wxPoint(300, 300), wxSize(170, 290),
      wxCAPTION | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
  QvToolHotkeyEditor& editor = window->Editor();
  editor.m_commandForKey = [this](int keyCode, int ctrl, int alt, int shift, std::string& name) {
    return GetCommandNameForKey(keyCode, ctrl, alt, shift, name);
  };
  // The message belongs to the window: it stays on top of everything else,
  // so a box without a parent would open behind it.
  editor.m_tell = [window](const std::string& text) {
    QvMessageBox(wxString::FromUTF8(text), wxMessageBoxCaptionStr, wxOK | wxCENTRE, window);
  };
  editor.m_askYesNo = [window](const std::string& text, const std::string& caption) {
    // Scripted answers when another asker stands in for the dialogs.
    if (QvGetDialogAsker() != &g_dialogAsker) return AskYesNo(text, caption);
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxYES_NO | wxCENTRE,
                        window) == wxYES;
  };
  ShowPlaced(*window);
}

void Qv3DFrame::OnRightUpEvent(wxMouseEvent& event) {
  if (event.ControlDown() || wxGetKeyState(WXK_CONTROL)) {
    PopupMenu(m_popupMenu, event.GetPosition());
  }
  event.Skip();
}

void Qv3DFrame::OnButtonLastCommandEvent(wxCommandEvent&) { OnButtonLastCommand(); }

void Qv3DFrame::OnSize(wxSizeEvent& event) {
  LayoutView();
  event.Skip();
}

void Qv3DFrame::OnTerminateCheck(wxTimerEvent&) {
  if (!g_terminateRequested.load()) return;
  // The timer also runs inside a modal window's loop; the frame can close
  // only once every such loop has returned.
  if (QvEndModalDialogs()) {
    if (m_terminateCheck.GetInterval() != kTerminateEndingMilliseconds) {
      m_terminateCheck.Start(kTerminateEndingMilliseconds);
    }
    return;
  }
  // A question of the start-up (the crash report offer) has ended as
  // declined; the rest of the start-up asks nothing, and the frame closes
  // once it is built.
  if (!m_closeOnTerminate || m_waitingToStand) return;
  g_terminateRequested.store(false);
  Close(true);
}

// clang-format off
wxBEGIN_EVENT_TABLE(Qv3DFrame, wxFrame)
  EVT_QV_OPTION(Qv3DFrame::OnOptionEventQueued)
  EVT_QV_TIP(Qv3DFrame::OnTipEventQueued)
  EVT_QV_TOOL(Qv3DFrame::OnToolEventQueued)
  EVT_BUTTON(wxID_ANY, Qv3DFrame::OnButtonEvent)
  EVT_LEFT_DOWN(Qv3DFrame::OnLeftDownEvent)
  EVT_LEFT_UP(Qv3DFrame::OnLeftUpEvent)
  EVT_RIGHT_UP(Qv3DFrame::OnRightUpEvent)
  EVT_MOTION(Qv3DFrame::OnMotionEvent)
  EVT_PAINT(Qv3DFrame::OnPaint)
  EVT_CLOSE(Qv3DFrame::OnClose)
  EVT_SIZE(Qv3DFrame::OnSize)
  EVT_MENU_RANGE(kQvFirstMenuItemId, kQvLastDispatchedMenuItemId, Qv3DFrame::OnMenuRangeEvent)
  EVT_KEY_DOWN(Qv3DFrame::OnKeyDownEvent)
  EVT_KEY_UP(Qv3DFrame::OnKeyUpEvent)
  EVT_ICONIZE(Qv3DFrame::OnIconize)
  EVT_ACTIVATE_APP(Qv3DFrame::OnActivate)
  EVT_ACTIVATE(Qv3DFrame::OnActivate)
  EVT_MAXIMIZE(Qv3DFrame::OnMaximize)
  EVT_MENU(kQvButtonLastCommandId, Qv3DFrame::OnButtonLastCommandEvent)
  EVT_MENU_HIGHLIGHT_ALL(Qv3DFrame::OnMenuHighlight)
  EVT_TIMER(wxID_ANY, Qv3DFrame::OnTerminateCheck)
wxEND_EVENT_TABLE()
