// The program's one main window. Its constructor is the start-up of the
// whole GUI after the application object's own checks: it moves the working
// folder to the user's data folder, tests for a crashed previous run, builds
// every window and hands the 3D view its links. The OpenGL steps (driver
// report, extension test, logo texture, shader programs) need a context,
// which X11 gives only to a shown window: the application runs them through
// StartGL right after it has shown the frame.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/gui/QvWindowShortcuts.h"
#include "scene/QvSceneFileDialogs.h"

class LogFrame;
class QvExtFrameBase;
class QV3DHistoryFrame;
class Qv3DGLCanvas;
class Qv3DGroupsFrame;
class QvMenuBarView;
class QvOptionEvent;
class QvPanel;
class QvProgress;
class QvTipEvent;
class QvSplash;
class QvToolEvent;
class QvToolOptionsFrame;
class QvToolPalette;
class wxMenu;
class wxMenuBar;
class wxStatusBar;
class wxTopLevelWindow;

// Window identifiers and names the rest of the program finds windows by.
constexpr int kQvMainFrameId = 1;
constexpr int kQvClientPanelId = 1005;
constexpr int kQvStatusBarId = 1009;
constexpr int kQvButtonLastCommandId = 1017;
constexpr int kQvGroupsWindowId = 1101;
constexpr int kQvHistoryWindowId = 1102;
constexpr int kQvToolOptionsWindowId = 6999;
extern const char* const kQvMainFrameName;  // "qorvanetopframe"

// The commands, menus and hosting are the headless QvFrameCore's; this
// class gives it the windows.
class Qv3DFrame : public wxFrame, public QvFrameCore, public QvFileChooser {
 public:
  Qv3DFrame(wxWindow* parent, int crashReportFlag, wxWindowID id, const wxString& title,
            const wxPoint& pos, const wxSize& size, long style);
  ~Qv3DFrame() override;

  // The OpenGL part of start-up, on the shown frame: waits (a bounded time)
  // until the view can take a context, logs the driver report, tests the
  // six extensions, loads the logo texture and the view's shader programs.
  // False after a fatal failure, when the frame has been told to go.
  bool StartGL();

  // The first showing (maximised where a window manager runs,
  // QvFillWorkArea) waits until the frame stands where it stays, then
  // places the floating windows open at start (the palette, "Tool
  // Options", the log), held back until then, among its bars and buttons
  // and shows them, each once, where it stays.
  bool Show(bool show = true) override;
  // Raises the frame once it is shown: the toolkit's raise of a window not
  // shown yet maps it, before it stands where it stays.
  void Raise() override;

  // True once a fatal start-up failure has shown its message; the frame is
  // then being destroyed and the program ends at the event loop.
  bool StartupFailed() const { return m_startupFailed; }

  Qv3DGLCanvas* GetCanvas() const { return m_canvas; }
  LogFrame* GetLogWindow() const { return m_logWindow; }
  QvProgress* GetProgress() const { return m_progress; }
  QvSplash* GetAboutWindow() const { return m_aboutWindow; }
  int PreviousRunCrashed() const { return m_previousRunCrashed; }
  Qv3DGroupsFrame* GetGroupsWindow() const { return m_groupsWindow; }
  QV3DHistoryFrame* GetHistoryWindow() const { return m_historyWindow; }

  // The frame core's window work.
  void SetViewWaitCursor() override;
  void RestoreToolCursor(int quiet) override;
  void RefreshFrame() override;
  void RaiseFrame() override;
  // Raises its floating windows above it, none taking the focus.
  void RaiseFloatingWindows();
  void FocusFrame() override;
  void RefreshView() override;
  void RefreshGroupsWindow(int row = 0) override;
  void ShowFloatingWindow(QvFloatingWindow which, int show) override;
  void ClearLog() override;
  void LoadReferenceTexture() override;
  // Closes through OnClose, as the close box does, once the running command
  // has returned.
  void CloseFrame() override;
  // The frame remembers the name it passed on, also one the view has no tip
  // for or shows nothing of (tips switched off), so repeats stay quiet.
  void ShowTip(const std::string& name) override;
  void SaveRenderState() override;
  void RestoreRenderState() override;
  void MoveToolOptionsWindow() override;
  // Queued, so the palette finishes its own handling first.
  void PostToolEvent(QvTool* tool) override;
  void ToolCreated(QvTool* tool) override;
  void ExtensionCreated(QvExtension* extension) override;
  // The facade's window work: the keys of the input event being handled,
  // the view's manipulator pick, the extensions' windows over this frame.
  QvHeldKeys HeldModifierKeys() const override;
  int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                          int size) override;
  QvExtWindow* CreateExtWindow(QvExtension& owner, const QvExtWindowSpec& spec) override;
  void MoveToolPalette(int x, int y) override;
  void WaitMilliseconds(int ms) override;
  // The toolkit's menu bar follows the frame core's menus.
  void MenuInserted(int barPosition, QvMenu* menu) override;
  void MenuEntryInserted(QvMenu* menu, int position, QvMenuItem* item) override;
  void MenuItemUpdated(QvMenuItem* item) override;
  // The windows the configuration places.
  void SetAppBackground(const QvFrameColour& colour) override;
  void PlaceGroupsWindow(int x, int y, int w, int h) override;
  void PlaceHistoryWindow(int x, int y, int w, int h) override;
  void SetFrameSize(int w, int h) override;
  // The skin buttons and the layout.
  QvSkinButton* CreateSkinButton(const std::string& name, int check, int state) override;
  void LayoutClientArea(int w, int h) override;
  void LowerView() override;
  void ShowMessage(const std::string& text) override;
  QvLayoutWindows GetLayoutWindows() const override;
  // The place and size a layout gave the window's frame, for its first
  // showing; none for a window the layout gives no size.
  const QvWindowPlace* LaidOutFrame(QvFloatingWindow which) const;
  // The window events' side: the floating windows, the view's place.
  int IsFrameIconized() const override;
  void PlaceView(int x, int y, int w, int h) override;
  // A new keyboard-shortcut editor over the frame.
  void ShowHotkeysDialog() override;
  void ShowToolHotkeysDialog() override;

  // The scene-file commands and the reference loading ask for files here.
  bool ChooseFile(Mode mode, const std::string& title, const std::string& folder,
                  const std::string& defaultName, const std::string& wildcard,
                  std::string& path) override;
  bool ChooseFileOfKind(const std::string& kind, Mode mode, const std::string& title,
                        const std::string& folder, const std::string& defaultName,
                        const std::string& wildcard, std::string& path) override;

  // Command callbacks of "about" and "help".
  void ShowAbout() override;
  void ShowHelp() override;

  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnTerminateCheck(wxTimerEvent& event);
  // Menu items 6099 to 6999, skin-button clicks and the palette's tool event.
  void OnMenuRangeEvent(wxCommandEvent& event);
  void OnButtonEvent(wxCommandEvent& event);
  void OnToolEventQueued(QvToolEvent& event);
  // Option changes from the "Tool Options" window and tips by name.
  void OnOptionEventQueued(QvOptionEvent& event);
  void OnTipEventQueued(QvTipEvent& event);
  // Keys from the client panel and the 3D view.
  void OnKeyDownEvent(wxKeyEvent& event);
  void OnKeyUpEvent(wxKeyEvent& event);
  // Pointer input over the client panel: the last motion position and the
  // Ctrl+right-click popup with "Button last command".
  void OnMotionEvent(wxMouseEvent& event);
  void OnRightUpEvent(wxMouseEvent& event);
  void OnButtonLastCommandEvent(wxCommandEvent& event);
  // The Ctrl margin drag on the background around the view; the view is
  // placed at the paint after a drag step.
  void OnLeftDownEvent(wxMouseEvent& event);
  void OnLeftUpEvent(wxMouseEvent& event);
  void OnPaint(wxPaintEvent& event);
  // The floating windows follow the frame.
  void OnIconize(wxIconizeEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnMaximize(wxMaximizeEvent& event);
  // Menu help goes to the view's help tips, not the status bar.
  void OnMenuHighlight(wxMenuEvent& event);

 private:
  void CreateGUIControls();
  // The folder a dialog of the kind opens in (QvFileFolders).
  std::string StartFolderOf(const std::string& kind, const std::string& folder,
                            const std::string& defaultName);
  // The toolkit's dialog in that folder, offering the name of defaultName.
  bool ChooseFileIn(Mode mode, const std::string& title, const std::string& folder,
                    const std::string& defaultName, const std::string& wildcard, std::string& path);
  void CreateSplash();
  void LogSystemReport();
  // The six extensions; false when a required one is missing.
  bool TestGLExtensions();
  void EndSplash();
  // The crash test on the previous run's log and, after a crash, the offer
  // to send its report; returns the previous-run-crashed flag.
  int OfferCrashReport();
  // Asks the report server about a newer build when "UPDATES" says so.
  void CheckForUpdates();
  // After a run that left unsaved work (a crash, a kill, a termination
  // signal): offers to load the automatic backup of the scene that was open.
  void RecoverBackup();
  // Lays out the client area for its size: the panel and the view once the
  // frame is ready, the skin buttons always.
  void LayoutView();
  void FailStartup(const char* message);
  wxTopLevelWindow* FloatingWindow(QvFloatingWindow which) const;

  wxStatusBar* m_statusBar = nullptr;
  QvPanel* m_panel = nullptr;  // the client panel "panel", parent of the view
  Qv3DGroupsFrame* m_groupsWindow = nullptr;
  Qv3DGLCanvas* m_canvas = nullptr;
  // Where the user last chose a file of each kind, for the dialogs given no
  // folder; the scene files start from the newest recent file.
  QvFileFolders m_fileFolders{QvHomeFolder()};
  LogFrame* m_logWindow = nullptr;
  wxMenuBar* m_menuBar = nullptr;
  QvMenuBarView* m_menuBarView = nullptr;
  wxColour m_appBackground;  // "APPBACKGROUND"; unset until the configuration says
  QvProgress* m_progress = nullptr;
  QV3DHistoryFrame* m_historyWindow = nullptr;
  wxString m_helpPath;
  wxMenu* m_popupMenu = nullptr;
  int m_ready = 0;  // the size handler lays nothing out before
  int m_crashReportFlag = 0;
  QvSplash* m_splash = nullptr;
  QvSplash* m_aboutWindow = nullptr;
  QvToolOptionsFrame* m_toolOptions = nullptr;  // "Tool Options"
  QvToolPalette* m_palette = nullptr;           // "QV", the tool buttons
  std::vector<QvExtFrameBase*> m_extWindows;    // children of the frame

  // The user's data folder, which is the working folder for the whole run.
  std::string m_dataFolder;
  // What providing the data tree reported, logged once the log exists.
  std::string m_provisionLog;
  bool m_startupFailed = false;
  // While the frame's activation or maximising shows its floating windows.
  bool m_activating = false;
  bool m_glStarted = false;
  bool m_firstShowing = true;
  // The palette, Tool Options and the log wait for the frame's first showing
  // to stand where it stays (Show).
  bool m_holdingFloating = true;
  // While the first showing waits for the frame to stand (Show).
  bool m_waitingToStand = false;
  // Polls for a termination request from a signal handler (SIGTERM, SIGINT):
  // the handler only sets a flag; the close runs here on the GUI thread.
  // It runs from the start, so that the questions start-up asks (the crash
  // report offer) end as declined; the frame itself closes only once it is
  // built (m_closeOnTerminate).
  wxTimer m_terminateCheck;
  bool m_closeOnTerminate = false;
  // The menu shortcuts of the frame's other windows.
  QvWindowShortcuts m_windowShortcuts{*this};

  wxDECLARE_EVENT_TABLE();
};

// Asks the main frame, from a signal handler, to close as if its close box
// had been used. Only sets an atomic flag.
void QvRequestTermination();
// Whether a termination was asked for and has not been carried out yet.
bool QvTerminationRequested();
