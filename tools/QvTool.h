// The base of every modelling tool. The 3D view keeps a pointer to the
// current tool and calls these operations with window coordinates (origin
// top-left, y down). The virtual operations keep their fixed order: tools
// built against this header override them by name, and the order is part of
// the plug-in protocol.
#pragma once

#include <string>

#include "scene/QvCursorHandle.h"

class QvAPI;

class QvTool {
 public:
  virtual ~QvTool() = default;

  virtual void OnOptionChanged(const std::string& name) { (void)name; }
  virtual void OnOptionCommand(const std::string& name) { (void)name; }
  virtual void OnHotkeyDown(const std::string& name) { (void)name; }
  virtual void OnHotkeyUp(const std::string& name) { (void)name; }
  virtual void Init() {}
  virtual void Cleanup() {}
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

  QvAPI* m_api = nullptr;  // set before Init runs
  std::string m_name;      // class name, also the tool's data folder name
  // The cursor the view shows while this tool is current; null for the
  // window's default. The cursor itself is owned by the tool's GUI side.
  QvCursorHandle m_cursor;
};
