// The base of every extension. Extensions live in the main frame's list in
// creation order; the 3D view hands them every mouse event after the current
// tool. The virtual operations keep their fixed order: it is part of the
// plug-in protocol. An extension reaches the program through its facade
// (m_api, set before Init) and shows its options in windows the facade makes
// (QvExtWindow); its GL work runs in StartGL and Render, which the window
// side installs where the extension's class has a drawing of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/QvHotkey.h"
#include "view/QvHotkeyFile.h"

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
  // Reads the hotkeys file of the data folder. A derived Init calls it
  // first, then adds its menus and makes its windows.
  virtual void Init() { LoadHotkeys(); }
  // Empties the hotkey table; a derived Cleanup releases its own first.
  virtual void Cleanup() { m_hotkeys.clear(); }
  // Pass 1 to 5 of every frame; the drawing the window side installed.
  virtual void Render(int pass) {
    if (m_render) m_render(pass);
  }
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
  // The GL part of the start: once, when the view has its GL context (after
  // the view's shaders), in creation order; at once for an extension added
  // later. Textures and shader programs are made here, not in Init, which
  // runs before there is a context. The base runs what the window side
  // installed.
  virtual void StartGL() {
    if (m_startGL) m_startGL();
  }
  // The entry of a text field is done: Enter pressed in it, or the focus
  // gone from it. Its change events, one a key, reach OnControlEvent before;
  // work that should not follow every key waits for this.
  virtual void OnControlCommitted(const std::string& name) { (void)name; }

  // Called by the main frame right after creation, before Init.
  void SetAPIAndName(QvAPI* api, const char* name) {
    m_api = api;
    m_name = name ? name : "";
  }
  std::string GetName() const { return m_name; }
  // "Data/Extensions/<name>/" below the working folder.
  std::string GetDataFolder() const { return m_extensionsDir + m_name + "/"; }
  // A record for a hotkey of the extension, unbound until the hotkeys file
  // gives it keys; registered before the base Init runs.
  void AddHotkey(const std::string& name, const std::string& description) {
    m_hotkeyRecords.push_back(std::make_unique<QvHotkey>(name, description));
    m_hotkeys.push_back(m_hotkeyRecords.back().get());
  }
  QvHotkey* FindHotkey(const std::string& name) const {
    for (QvHotkey* h : m_hotkeys)
      if (h->m_name == name) return h;
    return nullptr;
  }
  // The records the extension registered take their keys from the file,
  // read as the tools' files are; nothing happens without a file.
  void LoadHotkeys() {
    std::string text;
    if (!QvReadHotkeysFile(GetDataFolder() + "hotkeys", m_hotkeys,
                           [&text](const std::string& line) { text += line; }))
      return;
    Log("Loading extension hotkeys for " + m_name + "\n");
    if (!text.empty()) Log(text);
    Log("Done\n");
  }
  // True while the key-down being handled repeats one already down.
  bool WasHotkeyPressed(const std::string& name) const {
    const QvHotkey* h = FindHotkey(name);
    return h && h->m_repeat;
  }
  void Log(const std::string& text) const {
    if (m_log) m_log(text);
  }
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
  // Where the extension logs (the main frame's log); nothing when unset.
  std::function<void(const std::string&)> m_log;
  // The folder holding every extension's data folder.
  std::string m_extensionsDir = "Data/Extensions/";
  // Installed by the window side when the main frame creates the extension
  // (QvFrameCore::ExtensionCreated); nothing runs while unset.
  std::function<void()> m_startGL;
  std::function<void(int pass)> m_render;

 private:
  std::vector<std::unique_ptr<QvHotkey>> m_hotkeyRecords;
};
