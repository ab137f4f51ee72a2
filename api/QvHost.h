// What the host facade reaches above the view: the main frame's menus and
// commands, its dialogs, the hosting of tools and extensions, the undo
// history, and the window work (the modifier keys, the manipulator pick, the
// extensions' windows). The main frame's headless half implements it, its
// window side the window work; tests give the facade a recording host.
#pragma once

#include <functional>
#include <string>

#include "view/QvHeldKeys.h"

class QvExtension;
class QvExtWindow;
class QvView;
struct QvExtWindowSpec;

// The kinds of a menu item a plug-in adds; the values are the menu model's.
enum QvHostItemKind { kQvHostItemNormal = 0, kQvHostItemCheck = 1, kQvHostItemRadio = 2 };

class QvHost {
 public:
  virtual ~QvHost() = default;

  // The 3D view's scene; null before the view exists.
  virtual QvView* GetScene() const = 0;

  // ---- menus: the frame's menu bar follows them
  virtual void AppendBarMenu(const std::string& name, const std::string& title) = 0;
  virtual void InsertBarMenuAt(int position, const std::string& name, const std::string& title) = 0;
  virtual void InsertBarMenuBefore(const std::string& beforeName, const std::string& name,
                                   const std::string& title) = 0;
  virtual int GetMenuCount() const = 0;
  virtual int GetMenuItemCount(const std::string& menuName) = 0;  // -1 for no such menu
  // Registers the command without a callback (so that choosing the item
  // offers it to the extensions), then puts an item with the label, also its
  // help text, into the menu: before the last item labelled beforeLabel when
  // that is given, else at position, or at the end for -1.
  virtual void AddCommandItem(const std::string& menuName, const char* beforeLabel, int position,
                              const std::string& commandName, const std::string& label,
                              int kind) = 0;
  virtual void AppendMenuSeparator(const std::string& menuName, const std::string& name) = 0;
  virtual void InsertMenuSeparatorBefore(const std::string& menuName,
                                         const std::string& beforeLabel,
                                         const std::string& name) = 0;
  virtual void InsertMenuSeparatorAt(const std::string& menuName, int position,
                                     const std::string& name) = 0;

  // ---- commands and configuration files
  // 1 when the name was handled.
  virtual int ExecuteCommand(std::string name) = 0;
  // 1 when a check button or check item of that name exists.
  virtual int GetCheckState(const std::string& name, int& state) = 0;
  // Sets the check button and item, then executes the command.
  virtual int SetCheckState(const std::string& name, int state) = 0;
  virtual void ExecuteConfigFile(const char* path) = 0;

  // ---- dialogs
  // A text entry starting from value: 1 on OK with the entered text; Cancel
  // makes the value "NONE".
  virtual int EnterText(std::string& value, const std::string& caption,
                        const std::string& message) = 0;
  virtual int AskYesNoQuestion(const std::string& message, const std::string& caption) = 0;

  // ---- tools and extensions
  virtual void AddTool(const std::string& className) = 0;
  virtual void AddExtension(const std::string& className) = 0;
  virtual void SetActiveTool(const std::string& toolName) = 0;

  // ---- the undo history
  virtual void AddHistoryStepByName(const std::string& name, int markModified) = 0;
  virtual int Undo() = 0;
  virtual int Redo() = 0;
  virtual void SetHistoryEnabled(int flag) = 0;

  // ---- window work
  // The active tool's cursor back on the view; quiet 0 logs each step.
  virtual void RestoreToolCursor(int quiet) = 0;
  virtual QvHeldKeys HeldModifierKeys() const = 0;
  // The name drawForPicking loads for the handle drawn nearest inside a
  // size x size box around the window point; -1 for none or without a view.
  virtual int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                                  int size) = 0;
  // A new window of the owner built from its panel file (the owner has had
  // OnFrameCreated when this returns); it lives as long as the host. Null
  // where the host makes no windows.
  virtual QvExtWindow* CreateExtWindow(QvExtension& owner, const QvExtWindowSpec& spec) = 0;
};
