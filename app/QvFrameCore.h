// The headless half of the main frame: the named commands and their
// dispatcher, the menus as data, and the hosting of tools and extensions.
// Qv3DFrame derives from it as the 3D view derives from QvView; what needs
// a window (cursors, redraws, raising, the help tip, dialogs) goes through
// the virtual operations below, which do nothing here, so every rule of
// this class runs and is tested without a display. It is the host of the
// facade (api/QvHost.h): the facade reaches the frame only through that.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/QvHost.h"
#include "app/QvCommand.h"
#include "app/QvMenuModel.h"
#include "scene/QvFileHistory.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneServices.h"
#include "view/QvFloatingWindows.h"
#include "view/QvSkinButton.h"

class QvAPI;
class QvExtension;
class QvView;
class QvTool;
class QvToolBox;

// A key event as the frame's key handlers see it: the toolkit's key code
// (letters upper case, special keys from 300 on), the modifiers held, and
// the pointer position in the frame's client coordinates.
struct QvKeyInput : QvHeldKeys {
  int keyCode = 0;
  int x = 0, y = 0;
};

// The layout file's keywords of the floating windows' places.
constexpr const char* kQvGroupsKeyword = "GROUPS";
constexpr const char* kQvHistoryKeyword = "HISTORY";
constexpr const char* kQvToolsKeyword = "TOOLS";
constexpr const char* kQvToolOptionsKeyword = "TOOLOPTIONS";

// A colour of the configuration language, as the frame keeps it.
struct QvFrameColour {
  int r = 0, g = 0, b = 0;
};
// The floating windows the view commands show and hide; the frame's window
// events also hide and show the tool palette and the "Tool Options" window.
enum QvFloatingWindow {
  kQvLogWindow,
  kQvGroupsWindow,
  kQvHistoryWindow,
  kQvToolPalette,
  kQvToolOptionsWindow,
  kQvFloatingWindowCount
};

class QvFrameCore : public QvHost {
 public:
  QvFrameCore();
  ~QvFrameCore() override;
  QvFrameCore(const QvFrameCore&) = delete;
  QvFrameCore& operator=(const QvFrameCore&) = delete;

  // The 3D view's scene: the frame attaches the view's own host as the
  // scene's host (from then on the scene records undo steps) and lends it
  // the extension list. Null detaches.
  void SetScene(QvView* scene);
  QvView* GetScene() const override { return m_scene; }
  // The log of the 3D view; nothing before the view exists.
  void Log(const std::string& text);

  // ==== command registry (QvFrameCommands.cpp) =================================
  void AddCommand(const std::string& name, const std::string& label, QvCommandCallback callback);
  void RegisterCommands();  // the built-in table, in order
  QvCommand* FindCommand(const std::string& name) const;
  // Note the orders: alt before ctrl here, ctrl before alt below.
  QvCommand* FindCommandByKey(int keyCode, int alt, int ctrl, int shift) const;
  int GetCommandNameForKey(int keyCode, int ctrl, int alt, int shift, std::string& name) const;
  QvCommand* FindCommandByMenuId(int id) const;
  // Logs the command names and button labels of the menu items.
  void ListCommands();

  // ==== dispatcher (QvFrameDispatch.cpp) ========================================
  // 1 when the name was handled, 0 when nobody handled it.
  int ExecuteCommand(std::string name) override;
  // A click on an entry of the history window (a double click also drops
  // the later entries), run as the dispatcher runs undo and redo, under the
  // name "history_select" ("history_revert"): a tool drag ends first as its
  // release would, the name is logged, the tool and the extensions hear of
  // it afterwards and the stopwatch line follows. It is no command of the
  // table: "repeat" does not run it again. 1 when the entry was restored.
  int JumpInHistory(int entry, int dropLater);
  // The view was given another entry of the history (undo, redo, a click on
  // a row): it is refreshed, and the scene marked for the next backup as
  // after an edit, so that the backup, and what a crash recovers, is what
  // the view shows.
  void HistoryRestored();
  // A menu selection of an item id; checked is the item's new check state.
  void OnMenuRange(int id, bool checked);
  // A click of any skin button: runs those whose clicked flag is set.
  void OnButton();
  int SetCheckState(const std::string& name, int state) override;
  int GetCheckState(const std::string& name, int& state) override;
  // Skin check buttons by name.
  QvSkinButton* FindCheckButton(const std::string& name) const;
  int GetCheckButtonState(const std::string& name) const;
  void SetCheckButtonState(const std::string& name, int state);

  // ==== menus (QvFrameMenus.cpp) ================================================
  QvMenu* AddMenu(const std::string& name, const std::string& title);
  QvMenu* InsertMenuAt(int position, const std::string& name, const std::string& title);
  QvMenu* InsertMenuBefore(const std::string& beforeName, const std::string& name,
                           const std::string& title);
  int GetMenuCount() const override { return static_cast<int>(m_menuBar.size()); }
  QvMenu* GetBarMenu(int position) const { return m_menuBar[static_cast<size_t>(position)]; }
  QvMenu* FindMenu(const std::string& name) const;
  int GetMenuIndex(const std::string& name) const;
  QvMenuItem* AppendMenuItem(const std::string& menuName, const std::string& commandName,
                             const std::string& label, const std::string& buttonLabel, int kind);
  QvMenuItem* InsertMenuItemBefore(const std::string& menuName, const std::string& beforeLabel,
                                   const std::string& commandName, const std::string& label,
                                   const std::string& buttonLabel, int kind);
  QvMenuItem* InsertMenuItemAt(const std::string& menuName, int position,
                               const std::string& commandName, const std::string& label,
                               const std::string& buttonLabel, int kind);
  void AppendMenuSeparator(const std::string& menuName, const std::string& name) override;
  void InsertMenuSeparatorBefore(const std::string& menuName, const std::string& beforeLabel,
                                 const std::string& name) override;
  void InsertMenuSeparatorAt(const std::string& menuName, int position,
                             const std::string& name) override;
  QvMenuItem* FindMenuItem(const std::string& commandName) const;
  QvMenuItem* FindMenuItemById(int id) const;
  int GetMenuItemCount(const std::string& menuName) override;
  int GetMenuItemCheck(const std::string& commandName) const;
  void SetMenuItemCheck(const std::string& commandName, int state);
  // Start-up: the recent scene files above "Exit", newest first, then the
  // separator before "Exit".
  void BuildFileHistoryMenu();
  void AddExitSeparator();
  // After a path entered the recent files: renames the items, adds missing.
  void UpdateFileHistoryMenu();

  // Changes the text of a menu item (a key binding's text after a tab).
  void SetMenuItemText(QvMenuItem* item, const std::string& text);

  // ==== configuration files (config/QvConfigInterpreter.cpp) ====================
  // Executes a file of the configuration language; relative names are in
  // the working folder. Runs nest through "EXEC"; rendering stays suspended
  // until the outermost run ends.
  void ExecuteConfigFile(const char* path) override;
  // Whether the running file may make one more button, menu, menu item or
  // key binding: an outermost run makes at most 10 000 (each is looked up
  // among those before it), and a line says so the first time one is passed
  // over.
  bool TakeConfigBlock();

  // ==== keyboard (QvFrameKeys.cpp) ===============================================
  // The frame's key handlers; true when the event is to be passed on.
  bool KeyDown(const QvKeyInput& key);
  bool KeyUp(const QvKeyInput& key);
  // The menu item a key binding selects: that of the first command bound to
  // the combination whose menu item exists, or null. The main window's menu
  // bar matches its own accelerators; the program's other windows run the
  // binding through RunKeyBinding, as choosing the item would (a check item
  // flips). True when a command ran.
  QvMenuItem* MenuItemForKey(const QvKeyInput& key) const;
  bool RunKeyBinding(const QvKeyInput& key);
  // 1 and "Tool:hotkey" for the first tool hotkey bound to the combination.
  int GetToolHotkeyText(int keyCode, int ctrl, int alt, int shift, std::string& text) const;
  virtual void ShowHotkeysDialog() {}
  virtual void ShowToolHotkeysDialog() {}

  // ==== window events (QvFrameEvents.cpp) =======================================
  // Mouse input on the background around the view, in client coordinates of
  // a w x h client area: a left press with Ctrl on a corner of the view
  // starts a margin drag, motion moves that corner (false: the event is
  // consumed), the next paint places the view, the release ends the drag.
  void BackgroundLeftDown(int x, int y, int ctrl, int w, int h);
  bool BackgroundMotion(int x, int y, int w, int h);
  void BackgroundPaint(int w, int h);
  void BackgroundLeftUp();
  // The floating windows follow the frame: hidden while it is iconized,
  // the open ones shown again when it is activated or maximized.
  void FrameIconized(int iconized);
  void FrameActivated();
  void FrameMaximized();
  // The one state of each floating window (QvFloatingWindowState): whether
  // it is open, its last place. The log, Groups and History are open as
  // their menu items are ticked when it is first asked for (a missing item
  // counts as ticked); the palette and "Tool Options" are always open.
  QvFloatingWindowState& FloatingState(QvFloatingWindow which);
  // The same without making it: null before it is first asked for.
  const QvFloatingWindowState* KnownFloatingState(QvFloatingWindow which) const {
    return m_floatingKnown[which] ? &m_floating[which] : nullptr;
  }
  // Every way of showing or hiding a floating window comes here: the state,
  // the menu tick and the window follow (ShowFloatingWindow).
  void FloatingWindowEvent(QvFloatingWindow which, QvFloatingEvent event);
  // The command of the menu item that shows the window's state, or null.
  static const char* FloatingWindowCommand(QvFloatingWindow which);
  // With the view's tips switched on, the tip named after the command of the
  // highlighted menu item.
  void MenuHighlighted(int id);
  virtual int IsFrameIconized() const { return 0; }
  // Puts the 3D view at (x, y) with size w x h in the client area.
  virtual void PlaceView(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }

  // ==== hosting (QvFrameHosting.cpp) ============================================
  void AddTool(const std::string& className) override;
  void AddExtension(const std::string& className) override;
  void SetActiveTool(const std::string& toolName) override;
  // The receiving side of the window events: the tool palette's tool event,
  // an option control's event by control name, a tip by name.
  void OnToolEvent(QvTool* tool);
  void OnOptionEvent(const std::string& controlName);
  void OnTipEvent(const std::string& tipName);
  int ExtensionsOnCommand(const std::string& name);
  // Every extension's OnNotify, then the active tool's.
  void BroadcastNotify(int code);
  void RenderExtensions(int pass);
  void ExtensionsOnUpdate();
  void DispatchMouse(int type, int x, int y);
  // An undo step of the view's scene under the name, whatever the
  // history-enabled flag (the host facade's AddHistoryStep).
  void AddHistoryStepByName(const std::string& name, int markModified) override;
  // "undo" ("redo") through the dispatcher, as its key or menu item runs
  // it: 1, or 0 with no history.
  int Undo() override;
  int Redo() override;
  // Whether the built-in commands record their undo steps (QvCommandStep);
  // a command that runs others clears it meanwhile, and the host facade
  // sets it for the plug-ins.
  void SetHistoryEnabled(int flag) override { m_historyEnabled = flag; }
  int HistoryEnabled() const { return m_historyEnabled; }
  // Takes the snapshot of a command's undo step under the name the
  // dispatcher set; a frame that only counts steps (a benchmark) overrides it.
  virtual void RecordPendingHistoryStep();

  // ==== closing (QvFrameClose.cpp) ==============================================
  // The close of the main window short of its destruction: when mayAsk and
  // the current undo step is not saved, the question whether to quit anyway;
  // then every tool's Cleanup and the counters file. 0, with nothing changed,
  // when the user declined.
  int PrepareClose(int mayAsk);
  // "quit": the window side closes the way the close box does; here the
  // close runs at once and ends in DestroyFrame.
  virtual void CloseFrame();
  virtual void DestroyFrame() {}
  // "set_project" and "create_project" write the project folder here
  // (relative to the working folder).
  std::string m_projectConfigPath;

  const std::vector<QvExtension*>& GetExtensions() const { return m_extensions; }
  QvToolBox* GetToolBox() const { return m_toolBox; }
  // The palette the frame selects tools in; the window side may give its own
  // (not owned), null restores the frame's own.
  void SetToolBox(QvToolBox* toolBox);

  // ==== window work; nothing here ===============================================
  virtual void SetViewWaitCursor() {}
  // The active tool's cursor back on the view; quiet 0 logs each step.
  void RestoreToolCursor(int quiet) override;
  virtual void RefreshFrame() {}
  virtual void RaiseFrame() {}
  virtual void FocusFrame() {}
  virtual void RefreshView() {}
  // Rebuilds the groups window's rows and selects one (0 is "ALL").
  virtual void RefreshGroupsWindow(int row = 0) { (void)row; }
  // Shows a floating window (a hidden one at the place its state gives, a
  // shown one above the frame) or hides it (remembering its place).
  virtual void ShowFloatingWindow(QvFloatingWindow which, int show) { (void)which, (void)show; }
  virtual void ClearLog() {}
  virtual void ShowAbout() {}
  // Opens the help page in the web browser.
  virtual void ShowHelp() {}
  // Asks for a TGA image and puts it on the reference.
  virtual void LoadReferenceTexture() {}
  // The help tip the view shows now, and showing another ("none" hides).
  virtual std::string ShownTipName() const { return m_shownTip; }
  virtual void ShowTip(const std::string& name) { m_shownTip = name; }
  // Moves the "Tool Options" window to its remembered position.
  virtual void MoveToolOptionsWindow() {}
  // After a tool's Create, before its Init: the window side loads its cursor.
  virtual void ToolCreated(QvTool* tool) { (void)tool; }
  // After an extension has its facade and name, before its Init: the window
  // side installs the GL start and the drawing of the extension's class.
  virtual void ExtensionCreated(QvExtension* extension) { (void)extension; }
  // Every extension's GL start in creation order, once the view has its GL
  // context; an extension added afterwards starts at once.
  void StartExtensionsGL();
  // Around each extension's render pass: the window side saves and restores
  // the GL attribute state.
  virtual void SaveRenderState() {}
  virtual void RestoreRenderState() {}
  // Queues the palette's tool event; here it is handled at once.
  virtual void PostToolEvent(QvTool* tool) { OnToolEvent(tool); }
  // Loads a recent scene file chosen by its history item.
  virtual void LoadRecentScene(const std::string& path);

  // The Space key waits before it takes the hot-menu position.
  virtual void WaitMilliseconds(int ms) { (void)ms; }
  // The hot menu itself: the program shows none.
  virtual void ShowHotMenu() {}

  // ---- the window side of the menus: the toolkit's menu bar follows these.
  virtual void MenuInserted(int barPosition, QvMenu* menu) { (void)barPosition, (void)menu; }
  // A null item is a separator.
  virtual void MenuEntryInserted(QvMenu* menu, int position, QvMenuItem* item) {
    (void)menu, (void)position, (void)item;
  }
  // The item's text or check state changed.
  virtual void MenuItemUpdated(QvMenuItem* item) { (void)item; }

  // ---- the window side of the configuration keywords
  virtual void SetAppBackground(const QvFrameColour& colour) {
    m_appBackgroundColour = colour;
    m_appBackgroundSet = 1;
  }
  // Here they only keep the places, for the layout file. A place is the
  // window's outer rectangle, its window manager's title bar and borders
  // included, as the user sees the window on the screen.
  virtual void PlaceGroupsWindow(int x, int y, int w, int h) {
    m_layoutWindows.groups = LaidOutPlace(kQvGroupsKeyword, {x, y, w, h});
  }
  virtual void PlaceHistoryWindow(int x, int y, int w, int h) {
    m_layoutWindows.history = LaidOutPlace(kQvHistoryKeyword, {x, y, w, h});
  }
  virtual void MoveToolPalette(int x, int y) {
    m_layoutWindows.tools = LaidOutPlace(kQvToolsKeyword, {x, y, 0, 0});
  }
  // "TOOLOPTIONS": where the window goes as each tool is added. The place
  // the skin gave it before the palette was widened is the skin's place now.
  void PlaceToolOptions(int x, int y);
  // Sets the main window's size and centres it on the screen.
  virtual void SetFrameSize(int w, int h) { (void)w, (void)h; }
  // A skin button block ("<BUTTON" or "<CHECKBUTTON", check 1) with its
  // name, the words of the block and the folder its images are found in.
  // The frame's skin buttons build on this; until then the block is read
  // and passed over.
  virtual void SkinButtonBlock(int check, const std::string& name,
                               const std::vector<std::string>& words, const std::string& prefix);

  // ==== skin buttons and the layout file (config/QvSkinLayout.cpp) ==============
  QvSkinButton* FindButton(const std::string& name) const;
  // A new hidden button over the client panel, its tool tip its name.
  QvSkinButton* AddButton(const std::string& name);
  QvSkinButton* AddCheckButton(const std::string& name, int state);
  // Writes the window layout and the buttons to the skin's layout file.
  void SaveLayout();
  // Copies the skin's default layout over its layout file, for the next start.
  void ResetLayout();
  // The popup entry "Button last command": a button for the command that
  // ran last, at the last pointer position.
  void OnButtonLastCommand();
  // The client area is now w x h: once the frame is ready the panel and the
  // view are laid out; the buttons go to their anchors in any case.
  void ClientResized(int w, int h, int ready);
  void PlaceSkinButtons(int w, int h);

  // The window side of the buttons and the layout.
  // Makes the button object; here a headless one the frame owns.
  virtual QvSkinButton* CreateSkinButton(const std::string& name, int check, int state);
  virtual void LayoutClientArea(int w, int h) { (void)w, (void)h; }
  // Puts the 3D view below the buttons.
  virtual void LowerView() {}
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text) { (void)text; }
  // Where the floating windows are now, as the layout file keeps them:
  // each one's outer rectangle (its frame's, title bar and borders
  // included), the palette and Tool Options by its corner alone.
  struct QvWindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    // As a layout file gave it: whether it did, and whether the place is
    // the user's own, one the skin's default layout does not give (the
    // user left the window there and saved the layout, or wrote it): such
    // a place is kept as it is, where a place of the skin's is one the
    // program may move the window from, clear of the bars, the buttons and
    // the other windows, as it places a window itself.
    bool laidOut = false;
    bool users = false;
  };
  struct QvLayoutWindows {
    QvWindowPlace groups, history, tools, toolOptions;  // tools: position only
  };
  virtual QvLayoutWindows GetLayoutWindows() const;
  // The place a layout line of `keyword` gives, with whose it is.
  QvWindowPlace LaidOutPlace(const char* keyword, QvWindowPlace place);
  // The last place (`count` numbers) the skin's default layout gives
  // `keyword`; false where it gives none.
  bool SkinDefaultPlace(const char* keyword, int count, int place[4]);

  // ==== the host facade ============================================================
  // Makes the facade once, gives it this frame and hands it to the view; the
  // tools and extensions added afterwards receive it.
  QvAPI* CreateHostFacade();

  // ==== the facade's host (QvFrameHost.cpp) ==========================================
  // The rest of QvHost is implemented by the members of the same names above
  // (GetScene, the menu counts and separators, ExecuteCommand, the check
  // states, ExecuteConfigFile, hosting, the history, RestoreToolCursor).
  void AppendBarMenu(const std::string& name, const std::string& title) override;
  void InsertBarMenuAt(int position, const std::string& name, const std::string& title) override;
  void InsertBarMenuBefore(const std::string& beforeName, const std::string& name,
                           const std::string& title) override;
  void AddCommandItem(const std::string& menuName, const char* beforeLabel, int position,
                      const std::string& commandName, const std::string& label, int kind) override;
  int EnterText(std::string& value, const std::string& caption,
                const std::string& message) override;
  int AskYesNoQuestion(const std::string& message, const std::string& caption) override;
  // The window work; here no keys are held, nothing is picked and the
  // extension windows are what m_makeExtWindow makes (none without it).
  QvHeldKeys HeldModifierKeys() const override { return QvHeldKeys(); }
  int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                          int size) override;
  QvExtWindow* CreateExtWindow(QvExtension& owner, const QvExtWindowSpec& spec) override;
  // Tests give the headless frame windows of their own (table windows).
  std::function<QvExtWindow*(QvExtension&, const QvExtWindowSpec&)> m_makeExtWindow;

  // ==== fields ===================================================================
  // First, so that it outlives the tools and extensions that keep it.
  std::unique_ptr<QvAPI> m_ownedApi;
  std::vector<std::unique_ptr<QvCommand>> CommandList;
  std::vector<QvMenu*> MenuList;          // creation order
  std::vector<QvMenuItem*> MenuItemList;  // creation order; never shrinks
  std::vector<QvSkinButton*> ButtonList;  // owned by the window side
  std::vector<QvSkinButton*> CheckList;
  std::string m_lastCommand;
  QvAPI* m_api = nullptr;                      // handed to every tool and extension
  int m_toolOptionsX = 0, m_toolOptionsY = 0;  // "TOOLOPTIONS"
  int m_buildCheck = 0;                        // "UPDATES": not 0 runs the build check
  int m_previousRunCrashed = 0;                // "NC" counts one more after a crash
  bool m_previousRunUnsaved = false;           // it left work marked unsaved: offer the backup
  QvUnsavedMark m_previousRunMark;             // the backup and scene its mark names
  int m_sceneWasNamed = 0;                     // "WS": the last run ended with a named scene
  QvFrameColour m_appBackgroundColour;         // "APPBACKGROUND"
  int m_appBackgroundSet = 0;
  std::string m_skinLayout;       // "USESKIN": the skin's layout file
  std::string m_skinDefault;      // ... and its default layout file
  std::string m_hotMenuNames[4];  // "HOTMENU"
  int m_tabLatch = 0;             // 1 from a Tab press until its release
  // The dispatcher focuses the main window after each command, except for
  // a key binding run from another window, which keeps the keyboard.
  bool m_focusAfterCommand = true;
  // The keys down, each with the modifiers it went down with, until its
  // release (the modifier keys themselves are not kept).
  std::vector<QvKeyInput> m_keysDown;
  int m_lastX = 0, m_lastY = 0;  // last pointer position (Space, margin drag)
  // The last pointer motion over the client area: where "Button last
  // command" puts its button.
  int m_lastMotionX = 0, m_lastMotionY = 0;
  // The margin drag: the left button is down on the background, a corner
  // of the view is held (QvViewCorner), the view waits for the next paint.
  int m_backgroundDrag = 0;
  int m_marginDrag = 0;
  int m_dragCorner = 0;
  int m_relayoutPending = 0;
  QvLayoutWindows m_layoutWindows;
  // The stopwatch of the command lines, in milliseconds.
  std::function<long()> m_milliseconds;
  int m_historyEnabled = 1;

 protected:
  QvView* m_scene = nullptr;

 private:
  QvMenuItem* AddItem(const std::string& menuName, int position, const char* beforeLabel,
                      const std::string& commandName, const std::string& label,
                      const std::string& buttonLabel, int kind);
  int LastItemWithLabel(const QvMenu* menu, const std::string& label) const;
  // Puts an item (null: a separator) into the menu and tells the window side.
  void InsertEntry(QvMenu* menu, int position, QvMenuItem* item);
  void CommandHooks();
  // ExecuteCommand; reportUnhandled 0 leaves out the line for a name nobody
  // handled.
  int DispatchCommand(std::string name, int reportUnhandled);
  // A built-in command's work under its name, as the dispatcher runs it: the
  // pending undo step's name, the wait cursor, the work, the tool cursor,
  // the tool's and the extensions' OnUpdate, the stopwatch line.
  void RunNamedWork(const std::string& name, const std::function<void()>& work);
  // Before a command runs: the current tool's drag ends (QvTool::EndDrag).
  void EndToolDrag();
  void ShowFloatingWindows();
  void LogStopwatch(long start);
  void SetStatus(const char* text);

  std::vector<std::unique_ptr<QvMenu>> m_menus;
  std::vector<QvMenu*> m_menuBar;  // bar order
  std::vector<QvExtension*> m_extensions;
  std::vector<std::unique_ptr<QvTool>> m_ownedTools;
  std::vector<std::unique_ptr<QvExtension>> m_ownedExtensions;
  std::unique_ptr<QvToolBox> m_ownToolBox;
  QvToolBox* m_toolBox = nullptr;
  std::string m_shownTip = "none";
  // The files being executed, outermost first, and what the outermost run
  // has executed so far.
  std::vector<QvFileIdentity> m_configRuns;
  int m_configFilesRun = 0;
  size_t m_configBytesRun = 0;
  int m_configBlocksRun = 0;  // buttons, menus, items and bindings made
  std::vector<std::unique_ptr<QvSkinButton>> m_ownedButtons;  // headless buttons
  QvFloatingWindowState m_floating[kQvFloatingWindowCount];
  bool m_floatingKnown[kQvFloatingWindowCount] = {};
  bool m_extensionsGLStarted = false;
};

// ==== the one main frame, for the plug-ins ======================================
// Each does nothing while no main frame exists. Undo steps go through a
// frame's own view, never through these.
void SetMainFrame(QvFrameCore* frame);
QvFrameCore* GetMainFrame();
void BroadcastNotify(int code);
void RenderExtensions(int pass);
void ExtensionsOnUpdate();
void DispatchMouseToExtensions(int type, int x, int y);
