// The "Symmetry Options" window. The symmetry planes and their warps are the
// scene's; this extension lists them, edits them from the window's controls
// and, while the window is open, puts the 3D view into plane-edit mode: the
// reference is shaded by the active plane, the current tool gets no mouse
// input, and presses and drags in the view place warps and move their two
// handles (the centre "Pos" and the target "Warp").
//
// The work is split over SymPlanes.cpp (window, lists, notifications),
// SymPlanesControls.cpp (the control table) and SymPlanesMouse.cpp (warps
// with the mouse); what the drawing computes without GL is in
// SymPlanesDrawing.h, the drawing itself on the window side
// (extensions/gui/SymPlanesDisplay.*), installed in Render and StartGL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/QvAPIRecords.h"
#include "view/QvExtension.h"

class Manipulator;
class QvExtWindow;
class QvView;
class WarpMoveManipulatorWidget;
struct QvSymPlane;
struct QvSymWarp;

class SymPlanes : public QvExtension {
 public:
  SymPlanes();
  ~SymPlanes() override;

  // ---- the extension protocol
  void OnControlEvent(const std::string& name) override;
  // "symoptions" opens the window; nothing else is handled.
  bool OnCommand(const std::string& name) override;
  bool OnHotkeyDown(const std::string&) override { return true; }
  bool OnHotkeyUp(const std::string&) override { return true; }
  void Init() override;
  void Cleanup() override;
  // Loads the plane texture, then runs the window side's GL start.
  void StartGL() override;
  // A scene opened or loaded refills the window.
  void OnNotify(int code) override;
  void OnLMouseDown(int x, int y) override;
  void OnLMouseUp(int x, int y) override;
  void OnRMouseUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;

  // ---- the window
  // The plane controls with enable, the warp controls (and the handles)
  // only when the active plane also has warps.
  void EnableControls(int enable);
  // m_activePlane and m_selectedWarp from the scene.
  void FindSelectedWarp();
  // The handles at the selected warp's centre and target, hidden without one.
  void UpdateWarpManipulator();
  // The active plane and warp into the controls, echo suppressed and
  // drawing suspended; the falloff table follows the selected warp.
  void SyncWarpControls();
  // Both lists from the scene, the active entries selected.
  void FillPlanesList();
  // The position of the first selected vertex of the scene.
  bool GetFirstSelectedVertex(QvVertexView* point) const;
  // The midpoint of the first two selected vertices and the unit direction
  // from the first towards the second.
  bool GetTwoSelectedVertices(QvVertexView* midpoint, QvVertexView* direction) const;

  // ---- what the drawing reads
  QvView* View() const;
  // The active plane, null without one.
  QvSymPlane* ActivePlane() const;
  // The selected warp of the active plane, null without one.
  QvSymWarp* SelectedWarp();
  // The selected warp's centre reflected across its plane, as the view
  // shades it; written into the warp's cache too.
  bool SelectedWarpMirror(float out[3]);
  // A reference is loaded and present.
  bool ReferenceLoaded() const;
  Manipulator& Handles() const { return *m_manipulator; }

  // The window's panel file, its panel and the names of its controls.
  static const char* const kPanelFile;    // "mainframe.xrc"
  static const char* const kTextureFile;  // "Data/Images/symplanes.tex"

  std::unique_ptr<Manipulator> m_manipulator;
  WarpMoveManipulatorWidget* m_centreHandle = nullptr;  // "Pos", index 0
  WarpMoveManipulatorWidget* m_targetHandle = nullptr;  // "Warp", index 1
  QvExtWindow* m_frame = nullptr;                       // "mainframe", the host's
  QvVertexView m_createStart;                           // the pick of the press that placed a warp
  // The last pick on the reference: position, normal, and in mark the hit.
  QvVertexView m_lastPick;
  QvTextureView m_texture;  // name -1 until loaded
  int m_creatingWarp = 0;   // "warp_create" is on
  int m_activePlane = -1;
  int m_selectedWarp = -1;
  int m_warpEditing = 0;  // the warp controls are enabled
  int m_leftDown = 0;     // from a left press in the view to its release
  // The left press under way placed a warp: its drag sizes that warp and its
  // release records it.
  int m_warpPlaced = 0;
  // What the window last showed of the planes (WindowState), to tell when an
  // undo or redo has put other planes back under it.
  std::string m_shownState;

 private:
  // What the window shows of the planes, as bytes: each plane's name, kind,
  // activity, point and normal, and its warps' names, switches and radii.
  static std::string WindowState(const std::vector<QvSymPlane>& planes);
  // The scene's brush hit after a pick at the window point.
  void Pick(int x, int y);
  // The handles' ray through the window point.
  void SetHandleRay(int x, int y);
  bool AltHeld() const;
  // The undo step of a change to the planes, under the name (one edit step
  // of its own, taken at once; the frame waits for the step the change is
  // made in).
  void Step(const char* name) const;
  void Step() const;  // the undo step "Symmetry Options"
  void Refresh();     // controls, lists, handles, then a redraw
  void Message(const char* text) const;
  // Controls of the table, one family each.
  void OnPlaneControl(const std::string& name, QvSymPlane& plane, int index);
  void OnWarpControl(const std::string& name, QvSymPlane& plane, int index);
  bool OnPointControl(const std::string& name, QvSymPlane& plane);
  void Rename(QvSymPlane& plane);
  void RenameWarp(QvSymPlane& plane, int index);
};
