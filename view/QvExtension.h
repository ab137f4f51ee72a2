// The base of every extension. Extensions live in the main frame's list in
// creation order; the 3D view hands them every mouse event after the current
// tool. The virtual operations keep their fixed order: it is part of the
// plug-in protocol.
#pragma once

#include <string>

#include "view/QvHotkey.h"

class QvAPI;

class QvExtension {
 public:
  virtual ~QvExtension() = default;

  virtual void OnControlEvent(const std::string& name) { (void)name; }
  virtual void OnFrameCreated(const std::string& name) { (void)name; }
  virtual void OnFrameClosed(const std::string& name) { (void)name; }
  // Returns whether the extension handled the command.
  virtual bool OnCommand(const std::string& name) {
    (void)name;
    return false;
  }
  virtual bool OnHotkeyDown(const std::string& name) {
    (void)name;
    return false;
  }
  virtual bool OnHotkeyUp(const std::string& name) {
    (void)name;
    return false;
  }
  virtual void Init() {}
  virtual void Cleanup() {}
  virtual void Render(int pass) { (void)pass; }
  virtual void OnNotify(int code) { (void)code; }
  virtual void OnUpdate() {}
  virtual void OnMouseDClick(int x, int y) { (void)x, (void)y; }
  virtual void OnLMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnLMouseUp(int x, int y) { (void)x, (void)y; }
  virtual void OnMMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnMMouseUp(int x, int y) { (void)x, (void)y; }
  virtual void OnRMouseDown(int x, int y) { (void)x, (void)y; }
  virtual void OnRMouseUp(int x, int y) { (void)x, (void)y; }
  virtual void OnMouseMove(int x, int y) { (void)x, (void)y; }

  // Called by the main frame right after creation, before Init.
  void SetAPIAndName(QvAPI* api, const char* name) {
    m_api = api;
    m_name = name ? name : "";
  }
  std::string GetName() const { return m_name; }
  // The same key walk as the tools', without a result.
  void DispatchKeyDown(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysDown(m_hotkeys, keyCode, ctrl, alt, shift))
      OnHotkeyDown(h->m_name);
  }
  void DispatchKeyUp(int keyCode, int ctrl, int alt, int shift) {
    if (QvHotkey* h = QvWalkHotkeysUp(m_hotkeys, keyCode, ctrl, alt, shift)) OnHotkeyUp(h->m_name);
  }

  QvAPI* m_api = nullptr;  // set before Init runs
  std::string m_name;      // class name, also the extension's data folder name
  QvHotkeyArray m_hotkeys;
};
