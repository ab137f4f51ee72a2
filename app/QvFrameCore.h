// The headless half of the main frame: the named commands and their
// dispatcher, the menus as data, and the hosting of tools and extensions.
// Qv3DFrame derives from it as the 3D view derives from QvView; what needs
// a window (cursors, redraws, raising, the help tip, dialogs) goes through
// the virtual operations below, which do nothing here, so every rule of
// this class runs and is tested without a display.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QvCommand.h"
#include "app/QvMenuModel.h"
#include "app/QvSkinButton.h"
#include "scene/QvSceneServices.h"

class QvAPI;
class QvExtension;
class QvView;
class QvTool;
class QvToolBox;

class QvFrameCore : public QvSceneHost {
 public:
  QvFrameCore();
  ~QvFrameCore() override;
  QvFrameCore(const QvFrameCore&) = delete;
  QvFrameCore& operator=(const QvFrameCore&) = delete;

  // The 3D view's scene: the frame becomes its host and lends it the
  // extension list. Null detaches.
  void SetScene(QvView* scene);
  QvView* GetScene() const { return m_scene; }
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
  int ExecuteCommand(std::string name);
  // A menu selection of an item id; checked is the item's new check state.
  void OnMenuRange(int id, bool checked);
  // A click of any skin button: runs those whose clicked flag is set.
  void OnButton();
  int SetCheckState(const std::string& name, int state);
  int GetCheckState(const std::string& name, int& state);
  // Skin check buttons by name.
  QvSkinButton* FindCheckButton(const std::string& name) const;
  int GetCheckButtonState(const std::string& name) const;
  void SetCheckButtonState(const std::string& name, int state);

  // ==== menus (QvFrameMenus.cpp) ================================================
  QvMenu* AddMenu(const std::string& name, const std::string& title);
  QvMenu* InsertMenuAt(int position, const std::string& name, const std::string& title);
  QvMenu* InsertMenuBefore(const std::string& beforeName, const std::string& name,
                           const std::string& title);
  int GetMenuCount() const { return static_cast<int>(m_menuBar.size()); }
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
  void AppendMenuSeparator(const std::string& menuName, const std::string& name);
  void InsertMenuSeparatorBefore(const std::string& menuName, const std::string& beforeLabel,
                                 const std::string& name);
  void InsertMenuSeparatorAt(const std::string& menuName, int position, const std::string& name);
  QvMenuItem* FindMenuItem(const std::string& commandName) const;
  QvMenuItem* FindMenuItemById(int id) const;
  int GetMenuItemCount(const std::string& menuName);
  int GetMenuItemCheck(const std::string& commandName) const;
  void SetMenuItemCheck(const std::string& commandName, int state);
  // Start-up: the recent scene files above "Exit", newest first, then the
  // separator before "Exit".
  void BuildFileHistoryMenu();
  void AddExitSeparator();
  // After a path entered the recent files: renames the items, adds missing.
  void UpdateFileHistoryMenu();

  // ==== hosting (QvFrameHosting.cpp) ============================================
  void AddTool(const std::string& className);
  void AddExtension(const std::string& className);
  void SetActiveTool(const std::string& toolName);
  // The receiving side of the window events: the tool palette's tool event,
  // an option control's event by control name, a tip by name.
  void OnToolEvent(QvTool* tool);
  void OnOptionEvent(const std::string& controlName);
  void OnTipEvent(const std::string& tipName);
  int ExtensionsOnCommand(const std::string& name);
  void BroadcastNotify(int code) override;
  void RenderExtensions(int pass);
  void ExtensionsOnUpdate();
  void DispatchMouse(int type, int x, int y);
  void AddHistoryStepByName(const std::string& name, int markModified);
  // 1 after running the "undo" ("redo") command's callback, 0 with no history.
  int Undo();
  int Redo();
  void SetHistoryEnabled(int flag);
  // The scene tells the frame of each step it has recorded.
  void AddHistoryStep(const std::string& name, int markModified) override;
  // Takes the snapshot of a command's undo step under the name the
  // dispatcher set; a frame that only counts steps (a benchmark) overrides it.
  virtual void RecordPendingHistoryStep();

  const std::vector<QvExtension*>& GetExtensions() const { return m_extensions; }
  QvToolBox* GetToolBox() const { return m_toolBox; }
  // The palette the frame selects tools in; the window side may give its own
  // (not owned), null restores the frame's own.
  void SetToolBox(QvToolBox* toolBox);

  // ==== window work; nothing here ===============================================
  virtual void SetViewWaitCursor() {}
  // The active tool's cursor back on the view; quiet 0 logs each step.
  virtual void RestoreToolCursor(int quiet);
  virtual void RefreshFrame() {}
  virtual void RaiseFrame() {}
  virtual void FocusFrame() {}
  virtual void RefreshView() {}
  virtual void RefreshGroupsWindow() {}
  // The help tip the view shows now, and showing another ("none" hides).
  virtual std::string ShownTipName() const { return m_shownTip; }
  virtual void ShowTip(const std::string& name) { m_shownTip = name; }
  // Moves the "Tool Options" window to its remembered position.
  virtual void MoveToolOptionsWindow() {}
  // Around each extension's render pass: the window side saves and restores
  // the GL attribute state.
  virtual void SaveRenderState() {}
  virtual void RestoreRenderState() {}
  // Queues the palette's tool event; here it is handled at once.
  virtual void PostToolEvent(QvTool* tool) { OnToolEvent(tool); }
  // Loads a recent scene file chosen by its history item.
  virtual void LoadRecentScene(const std::string& path);

  // ==== the host facade ============================================================
  // Makes the facade once, gives it this frame and hands it to the view; the
  // tools and extensions added afterwards receive it.
  QvAPI* CreateHostFacade();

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
  // The stopwatch of the command lines, in milliseconds.
  std::function<long()> m_milliseconds;

 protected:
  QvView* m_scene = nullptr;

 private:
  QvMenuItem* AddItem(const std::string& menuName, int position, const char* beforeLabel,
                      const std::string& commandName, const std::string& label,
                      const std::string& buttonLabel, int kind);
  int LastItemWithLabel(const QvMenu* menu, const std::string& label) const;
  void CommandHooks();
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
};

// ==== the one main frame, for the view, the commands and the plug-ins ==========
// Each does nothing while no main frame exists.
void SetMainFrame(QvFrameCore* frame);  // also sets the history-enabled flag
QvFrameCore* GetMainFrame();
void SetHistoryEnabled(int flag);
int GetHistoryEnabled();
void AddHistoryStep(const std::string& name, int markModified);
// Under the name the dispatcher set, only while history is enabled.
void AddDefaultHistoryStep(int markModified);
void BroadcastNotify(int code);
void RenderExtensions(int pass);
void ExtensionsOnUpdate();
void DispatchMouseToExtensions(int type, int x, int y);
