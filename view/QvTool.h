// The base of every modelling tool. The 3D view keeps a pointer to the
// current tool and calls these operations with window coordinates (origin
// top-left, y down). The virtual operations keep their fixed order: tools
// built against this header override them by name, and the order is part of
// the plug-in protocol.
#pragma once

#include <string>

#include "view/QvCursorHandle.h"
#include "view/QvHotkey.h"

class QvAPI;

class QvTool {
 public:
  virtual ~QvTool() = default;

  virtual void OnOptionChanged(const std::string& name) { (void)name; }
  virtual void OnOptionCommand(const std::string& name) { (void)name; }
  // Their results become those of HandleKeyDown and HandleKeyUp.
  virtual int OnHotkeyDown(const std::string& name) {
    (void)name;
    return 0;
  }
  virtual int OnHotkeyUp(const std::string& name) {
    (void)name;
    return 0;
  }
  virtual void Init() {}
  virtual void Cleanup() { m_hotkeys.clear(); }
  virtual void Activate() {}
  virtual void Deactivate() {}
  // Passes 1 to 5, first in each pass, inside a save and restore of every GL
  // attribute group.
  virtual void Render(int pass) { (void)pass; }
  // After every command the main frame runs.
  virtual void OnUpdate() {}
  virtual void OnMouseDClick(int x, int y) { (void)x, (void)y; }
  virtual void OnLMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnLMouseUp(int x, int y) { (void)x, (void)y; }
  virtual void OnMMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnMMouseUp(int x, int y) { (void)x, (void)y; }
  virtual void OnRMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnRMouseUp(int x, int y) { (void)x, (void)y; }
  // Every motion, camera drags included, and the wheel.
  virtual void OnMouseMove(int x, int y) { (void)x, (void)y; }
  virtual void OnNotify(int code) { (void)code; }

  // Called by the main frame before Init: keeps the facade and the name.
  // The tool's cursor comes from its data folder on the window side.
  void Create(QvAPI* api, const char* name) {
    m_api = api;
    m_name = name ? name : "";
  }
  std::string GetName() const { return m_name; }
  // The key walk over the hotkeys: the hotkey's OnHotkeyDown/Up result on a
  // match, else the number of hotkeys (0 for a tool without any).
  int HandleKeyDown(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysDown(m_hotkeys, keyCode, ctrl, alt, shift))
      return OnHotkeyDown(h->m_name);
    return static_cast<int>(m_hotkeys.size());
  }
  int HandleKeyUp(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysUp(m_hotkeys, keyCode, ctrl, alt, shift))
      return OnHotkeyUp(h->m_name);
    return static_cast<int>(m_hotkeys.size());
  }

  QvAPI* m_api = nullptr;  // set before Init runs
  std::string m_name;      // class name, also the tool's data folder name
  // The cursor the view shows while this tool is current; null for the
  // window's default. The cursor itself is owned by the tool's GUI side.
  QvCursorHandle m_cursor;
  QvHotkeyArray m_hotkeys;  // registration order decides between equal bindings
};
