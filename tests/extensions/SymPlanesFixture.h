// The "Symmetry Options" extension without a display: a scene with the six
// built-in planes and a small reference, the facade over a recording host,
// the window as a table holding the controls the panel file gives, and
// surface picks answered from a table of window points.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/SymPlanes.h"
#include "extensions/SymPlanesNames.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "fixtures/QvTableExtWindow.h"
#include "tools/QvManipulator.h"

// A scene whose surface picks, message boxes and drawing are written down.
class SymPlanesScene : public QvTestScene {
 public:
  struct Hit {
    float x, y, z;
  };
  // The window points where the pointer finds the surface; elsewhere the
  // pick misses and the brush hit keeps its last position.
  std::map<std::pair<int, int>, Hit> surface;
  std::vector<std::string> messages;  // "caption: text"
  int frames = 0;                     // drawn, not suspended
  int falloffRebuilds = 0;

  void PickSurfaceUnderCursor(int x, int y) override {
    m_brushHitValid = 0;
    auto it = surface.find({x, y});
    if (it == surface.end()) return;
    m_brushHit.x = it->second.x, m_brushHit.y = it->second.y, m_brushHit.z = it->second.z;
    m_brushHit.nx = 0.0f, m_brushHit.ny = 0.0f, m_brushHit.nz = 1.0f;
    m_brushHitValid = 1;
  }
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption ? caption : "") + ": " + text);
  }
  void OnRender() override {
    if (!m_renderSuspended) ++frames;
  }
  void OnRebuildDisplay() override { ++displayRebuilds; }
  int displayRebuilds = 0;
  void RebuildFalloffTexture() override {
    ++falloffRebuilds;
    QvView::RebuildFalloffTexture();
  }
};

// Every control of the panel file, by kind, with its range.
inline void FillSymPlanesPanel(QvTableExtWindow& w) {
  using namespace QvSymPlanesNames;
  w.Add(kPlanesList, QvTableExtWindow::kList);
  w.Add(kWarpsList, QvTableExtWindow::kList);
  for (const char* name : {kPosX, kPosY, kPosZ, kNormalX, kNormalY, kNormalZ})
    w.AddFloat(name, 0.0f, -10.0f, 10.0f);
  w.AddFloat(kRadius, 0.05f, 0.0f, 10.0f);
  w.Add(kWarpCreate, QvTableExtWindow::kCheck);
  w.Add(kWarpEnabled, QvTableExtWindow::kCheck).value = 1;
  w.Add(kFalloff, QvTableExtWindow::kFalloff);
  w.Add(kFalloffText, QvTableExtWindow::kLabel);
  for (const char* name : {kDone, kDuplicate, kRename, kDelete, kMove, kLookAt, kAlign, kWarpRename,
                           kWarpDelete, kReset})
    w.Add(name, QvTableExtWindow::kButton);
}

class SymPlanesTest : public ::testing::Test {
 protected:
  SymPlanesTest() : host(&scene) {
    api.SetHost(&host);
    scene.m_api = &api;
    scene.AddDefaultSymPlanes();
    scene.m_reference = QvMakeModel({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 2, 0, 2, 3});
    scene.m_referenceLoaded = 1;
    host.windows.panels[SymPlanes::kPanelFile] = FillSymPlanesPanel;
    ext.SetAPIAndName(&api, "SymPlanes");
    ext.m_log = [this](const std::string& text) { log += text; };
    ext.Init();
    window = host.windows.windows.empty() ? nullptr : host.windows.windows.back().get();
    host.calls.clear();
    log.clear();
  }
  ~SymPlanesTest() override { scene.ReleaseReference(); }

  QvTableExtWindow::Control& Control(const std::string& name) { return *window->Find(name); }
  // The user changes a control: its value, then its own event.
  void Type(const std::string& name, float value) {
    Control(name).real = value;
    window->UserChanged(name);
  }
  void Click(const std::string& name) { window->UserChanged(name); }
  void Check(const std::string& name, bool on) {
    Control(name).value = on ? 1 : 0;
    window->UserChanged(name);
  }
  void Choose(const std::string& list, int entry) {
    window->SetSelection(list, entry);
    window->UserChanged(list);
  }
  void Open() { ASSERT_TRUE(ext.OnCommand("symoptions")); }
  // A user plane copied from "YZ", active: its controls are all enabled.
  int AddUserPlane() {
    Choose(QvSymPlanesNames::kPlanesList, 0);
    Click(QvSymPlanesNames::kDuplicate);
    return scene.GetActiveSymPlane();
  }
  // A warp on the active plane, as the mouse would place it.
  void AddWarp(float x, float y, float z) {
    const int plane = scene.GetActiveSymPlane();
    float target[3];
    scene.CreateSymWarp(plane, x, y, z, x, y, z, 0.05f);
    scene.GetWarpPosition(target, plane,
                          static_cast<int>(scene.m_symPlanes[plane].warps.size()) - 1);
    for (int k = 0; k < 3; ++k) scene.m_symPlanes[plane].warps.back().target[k] = target[k];
  }
  std::vector<std::string> Steps() const { return host.HistorySteps(); }
  QvSymPlane& Active() { return scene.m_symPlanes[scene.GetActiveSymPlane()]; }

  SymPlanesScene scene;
  QvRecordingApiHost host;
  QvAPI api;
  SymPlanes ext;
  QvTableExtWindow* window = nullptr;
  std::string log;
};
