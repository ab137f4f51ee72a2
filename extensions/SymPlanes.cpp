// SymPlanes: its handles, its window, the lists, the controls copied from
// the scene, and the notifications that refill them.
#include "extensions/SymPlanes.h"

#include <cmath>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/SymPlanesNames.h"
#include "scene/QvNotifyCodes.h"
#include "tools/QvManipulator.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

using namespace QvSymPlanesNames;

const char* const SymPlanes::kPanelFile = "mainframe.xrc";
const char* const SymPlanes::kTextureFile = "Data/Images/symplanes.tex";

namespace {

const char* const kFrameName = "mainframe";
const char* const kPanelName = "panel";
const char* const kTitle = "Symmetry Options";
const char* const kOpenCommand = "symoptions";

// The handles: discs of 0.002 of the camera distance, drawn two pixels wide.
constexpr float kHandleScale = 0.002f;
constexpr float kHandleLineWidth = 2.0f;

// The window's controls that edit the active plane, and those that edit its
// warps, enabled together.
const char* const kPlaneControls[] = {kPosX,   kPosY,   kPosZ, kNormalX, kNormalY, kNormalZ,
                                      kRename, kDelete, kMove, kLookAt,  kAlign,   kWarpCreate};
const char* const kWarpControls[] = {kWarpsList,  kWarpEnabled, kRadius,
                                     kWarpDelete, kWarpRename,  kReset};

}  // namespace

// The result is only compared for equality. Fields go in as raw bytes, so the smallest change of a
// float counts, and the marks after a name and after a plane keep neighbouring entries apart.
// Anything more the window is to show must be added here too, or an undo that changes only that
// will not refill the window.
std::string SymPlanes::WindowState(const std::vector<QvSymPlane>& planes) {
  std::string state;
  const auto add = [&state](const void* data, size_t size) {
    state.append(static_cast<const char*>(data), size);
  };
  for (const QvSymPlane& p : planes) {
    state += p.name;
    state += '\0';
    add(&p.readOnly, sizeof p.readOnly);
    add(&p.selected, sizeof p.selected);
    add(p.point, sizeof p.point);
    add(p.normal, sizeof p.normal);
    for (const QvSymWarp& w : p.warps) {
      state += w.name;
      state += '\0';
      add(&w.enabled, sizeof w.enabled);
      add(&w.active, sizeof w.active);
      add(&w.radius, sizeof w.radius);
    }
    state += '\1';
  }
  return state;
}

// The members keep plain pointers to the two handles, and the destructor here deletes neither. The
// order of the AddWidget calls gives them index 0 and 1, so the centre must go in first.
SymPlanes::SymPlanes() : m_manipulator(std::make_unique<Manipulator>()) {
  m_centreHandle = new WarpMoveManipulatorWidget("Pos");
  m_centreHandle->m_colour[0] = 1.0f, m_centreHandle->m_colour[1] = 0.0f;
  m_centreHandle->m_colour[2] = 0.0f;
  m_targetHandle = new WarpMoveManipulatorWidget("Warp");
  m_targetHandle->m_colour[0] = 0.0f, m_targetHandle->m_colour[1] = 0.0f;
  m_targetHandle->m_colour[2] = 1.0f;
  m_manipulator->AddWidget(m_centreHandle);
  m_manipulator->AddWidget(m_targetHandle);
  m_manipulator->m_scale = kHandleScale;
  m_manipulator->SetLineWidth(kHandleLineWidth);
  m_texture.name = -1;
}

// Defaulted here because the header only declares Manipulator, and unique_ptr needs the whole
// class to delete it.
SymPlanes::~SymPlanes() = default;

// ---- the protocol ----------------------------------------------------------------------

void SymPlanes::Init() {
  // Without m_api no window is made and m_frame stays null, so the methods here test it before
  // use.
  QvExtension::Init();
  if (!m_api) return;
  m_frame =
      m_api->CreateExtFrame(kFrameName, this, kPanelFile, kPanelName, kTitle, kQvExtToolStyle);
  if (m_frame) {
    m_frame->CentreWindowOnScreen();
    // Its close box and Escape end the editing of planes as "Done" does.
    m_frame->SetDismissControl(kDone);
  }
  m_api->PullSettings();
  FillPlanesList();
  SyncWarpControls();
}

void SymPlanes::StartGL() {
  // Textures need the view's context, which Init runs before.
  if (m_api) {
    m_texture = m_api->LoadTexture(kTextureFile);
    m_api->Log(("ptex: " + std::to_string(m_texture.name) + "\n").c_str());
  }
  QvExtension::StartGL();
}

void SymPlanes::Cleanup() {
  if (m_api) m_api->DeleteTexture(&m_texture);
  QvExtension::Cleanup();
}

bool SymPlanes::OnCommand(const std::string& name) {
  if (name != kOpenCommand) return false;
  QvView* view = View();
  if (m_frame) m_frame->ShowWindow(true);
  FillPlanesList();
  SyncWarpControls();
  // The handles too: the planes may have changed (an undo) while it was closed.
  UpdateWarpManipulator();
  // This switch and the plane shading below stay on until the kDone branch of OnControlEvent
  // clears them. The close box reaches that branch as the dismiss control; hiding the window by
  // another way would leave the tools without mouse input.
  if (view) view->m_toolInputOff = 1;
  if (m_frame) m_frame->ShowWindow(true);
  if (view) view->m_usePlaneShading = 1;
  if (m_api) m_api->Redraw();
  return true;
}

// OnControlEvent records the planes' state as it ends, so a geometry update that follows the
// window's own edit compares equal and refills nothing.
void SymPlanes::OnNotify(int code) {
  // An undo or redo restores the planes of its step and then updates the
  // geometry: the window follows when its planes changed under it.
  const bool restored = code == NOTIFY_GEOMETRY_UPDATED && m_frame && m_frame->IsWindowShown() &&
                        View() && WindowState(View()->m_symPlanes) != m_shownState;
  if (code != NOTIFY_SCENE_OPENED && code != NOTIFY_SCENE_LOADED && !restored) return;
  FillPlanesList();
  SyncWarpControls();
  UpdateWarpManipulator();
  // FillPlanesList returns before recording anything when the scene has no planes. Without this
  // line the old state would stay, and each later geometry update would refill the window again.
  if (View()) m_shownState = WindowState(View()->m_symPlanes);
}

// ---- the scene as the window sees it -------------------------------------------------------

QvView* SymPlanes::View() const { return m_api ? m_api->GetScene() : nullptr; }

// The pointer goes into the scene's vector of planes, so adding or deleting a plane can leave it
// dangling; fetch it again after such a call.
QvSymPlane* SymPlanes::ActivePlane() const {
  QvView* view = View();
  const int plane = view ? view->GetActiveSymPlane() : -1;
  return plane < 0 ? nullptr : &view->m_symPlanes[static_cast<size_t>(plane)];
}

// Looks the indices up in the scene on every call, so m_activePlane and m_selectedWarp are current
// afterwards, even when the result is null.
QvSymWarp* SymPlanes::SelectedWarp() {
  FindSelectedWarp();
  QvSymPlane* plane = ActivePlane();
  if (!plane || m_selectedWarp < 0) return nullptr;
  return &plane->warps[static_cast<size_t>(m_selectedWarp)];
}

// On false, out is left untouched. It may be the warp's own target: the kReset control passes
// that, which moves the target onto the mirrored centre. The two indices used below were just set
// by SelectedWarp.
bool SymPlanes::SelectedWarpMirror(float out[3]) {
  QvSymWarp* warp = SelectedWarp();
  if (!warp) return false;
  // Taken afresh rather than from the cache, which only an evaluation or the
  // reference's shading writes: the same value whenever the view has drawn.
  View()->GetWarpPosition(out, m_activePlane, m_selectedWarp);
  for (int k = 0; k < 3; ++k) warp->mirroredCentre[k] = out[k];
  return true;
}

bool SymPlanes::ReferenceLoaded() const {
  const QvView* view = View();
  return view && view->m_referenceLoaded && view->m_reference;
}

void SymPlanes::FindSelectedWarp() {
  const QvSymPlane* plane = ActivePlane();
  m_activePlane = View() ? View()->GetActiveSymPlane() : -1;
  m_selectedWarp = -1;
  if (!plane) return;
  // There is no break, so the last of several active warps wins: flags 1, 0, 1 give 2.
  // FillPlanesList chooses its list entry by the same rule.
  for (size_t i = 0; i < plane->warps.size(); ++i)
    if (plane->warps[i].active) m_selectedWarp = static_cast<int>(i);
}

bool SymPlanes::GetFirstSelectedVertex(QvVertexView* point) const {
  const QvView* view = View();
  if (!view || !point) return false;
  for (int i = 0; i < view->m_numVertices; ++i) {
    const QvVertex& v = view->m_vertices[static_cast<size_t>(i)];
    if (!v.selected) continue;
    point->x = v.x, point->y = v.y, point->z = v.z;
    return true;
  }
  return false;
}

bool SymPlanes::GetTwoSelectedVertices(QvVertexView* midpoint, QvVertexView* direction) const {
  const QvView* view = View();
  if (!view || !midpoint || !direction) return false;
  int found[2] = {-1, -1};
  int count = 0;
  // Stops at the second hit and goes by index, not by the order of selecting: with vertices 3, 7
  // and 9 selected, a is 3 and b is 7. This order decides the sign of the direction.
  for (int i = 0; i < view->m_numVertices && count < 2; ++i)
    if (view->m_vertices[static_cast<size_t>(i)].selected) found[count++] = i;
  if (count < 2) return false;
  const QvVertex& a = view->m_vertices[static_cast<size_t>(found[0])];
  const QvVertex& b = view->m_vertices[static_cast<size_t>(found[1])];
  midpoint->x = a.x + (b.x - a.x) * 0.5f;
  midpoint->y = a.y + (b.y - a.y) * 0.5f;
  midpoint->z = a.z + (b.z - a.z) * 0.5f;
  // For a = (0, 0, 0) and b = (4, 0, 0) the midpoint is (2, 0, 0), towards is (2, 0, 0) and the
  // unit direction (1, 0, 0). Two vertices at the same place make towards zero and the result is
  // still true, so the caller has to check the direction, as the kAlign control does.
  QvVertexView towards;
  towards.x = b.x - midpoint->x, towards.y = b.y - midpoint->y, towards.z = b.z - midpoint->z;
  const QvVertexView unit = QvAPI::Normalize(towards);
  direction->x = unit.x, direction->y = unit.y, direction->z = unit.z;
  return true;
}

// ---- the window ---------------------------------------------------------------------------

void SymPlanes::EnableControls(int enable) {
  if (m_frame)
    for (const char* name : kPlaneControls) m_frame->EnableControl(name, enable != 0);
  const QvSymPlane* plane = ActivePlane();
  // Narrowed only after the plane controls took their value: an editable plane without warps keeps
  // its position and normal fields usable, while the warp controls, the falloff curve and the
  // handles go off.
  if (!plane || plane->warps.empty()) enable = 0;
  if (m_frame) {
    for (const char* name : kWarpControls) m_frame->EnableControl(name, enable != 0);
    m_frame->ShowControl(kFalloffText, enable != 0);
    m_frame->ShowControl(kFalloff, enable != 0);
  }
  m_warpEditing = enable;
  m_manipulator->SetVisibleAll(enable);
}

void SymPlanes::UpdateWarpManipulator() {
  // Refresh and OnNotify call this after FillPlanesList, whose EnableControls also sets the
  // handles' visibility, so the choice made here is the one that stands.
  const QvSymWarp* warp = SelectedWarp();
  if (!warp) {
    m_manipulator->SetVisibleAll(0);
    return;
  }
  m_manipulator->SetVisibleAll(1);
  m_centreHandle->SetOrigin(warp->centre[0], warp->centre[1], warp->centre[2]);
  m_targetHandle->SetOrigin(warp->target[0], warp->target[1], warp->target[2]);
}

void SymPlanes::SyncWarpControls() {
  QvView* view = View();
  const QvSymPlane* plane = ActivePlane();
  if (!m_api || !view || !plane) return;
  // Both states are saved and put back, not just cleared: a call made while drawing or echo is
  // already suppressed must leave it so for its caller. The return above comes before either is
  // changed.
  const int wasSuspended = view->m_renderSuspended;
  const int wasSuppressed = m_frame ? m_frame->GetSuppressEcho() : 0;
  m_api->SetRenderSuspended(1);
  if (m_frame) {
    m_frame->SetSuppressEcho(1);
    // Each float control sends its own change event here; the rows find the
    // value unchanged and record nothing.
    const char* const point[3] = {kPosX, kPosY, kPosZ};
    const char* const normal[3] = {kNormalX, kNormalY, kNormalZ};
    for (int k = 0; k < 3; ++k) m_frame->SetFloat(point[k], plane->point[k]);
    for (int k = 0; k < 3; ++k) m_frame->SetFloat(normal[k], plane->normal[k]);
  }
  // A control event above may have changed the list; read the plane again.
  plane = ActivePlane();
  if (plane && !plane->warps.empty()) {
    const QvSymWarp& warp =
        plane->warps[static_cast<size_t>(view->GetActiveWarp(view->GetActiveSymPlane()))];
    if (m_frame) {
      m_frame->SetBool(kWarpEnabled, warp.enabled != 0);
      m_frame->SetFloat(kRadius, warp.radius);
    }
    // The falloff table belongs to the view, so it is rebuilt even when there is no window to show
    // the curve.
    if (const QvSymWarp* selected = SelectedWarp()) {
      if (m_frame) m_frame->SetFalloff(kFalloff, selected->handle1, selected->handle2);
      view->RebuildFalloffTexture();
    }
  }
  if (m_frame) m_frame->SetSuppressEcho(wasSuppressed);
  m_api->SetRenderSuspended(wasSuspended);
}

void SymPlanes::FillPlanesList() {
  QvView* view = View();
  if (!view || view->m_symPlanes.empty()) return;
  const int active = view->GetActiveSymPlane();
  if (m_api) m_api->PullSettings();
  m_shownState = WindowState(view->m_symPlanes);
  if (m_frame) {
    // Entries are appended in the order of the scene's vector, and OnControlEvent uses the
    // selected entry directly as the plane's index. Sorting or filtering this list would make it
    // activate the wrong plane.
    m_frame->ClearItems(kPlanesList);
    for (const QvSymPlane& plane : view->m_symPlanes)
      m_frame->AppendItem(kPlanesList, plane.readOnly ? plane.name + " (R)" : plane.name);
    m_frame->SetSelection(kPlanesList, active);
  }
  const QvSymPlane* plane = ActivePlane();
  // Comes before the test of m_frame because it also sets m_warpEditing and the handles'
  // visibility, which do not depend on a window.
  EnableControls(plane && !plane->readOnly ? 1 : 0);
  if (!m_frame) return;
  m_frame->ClearItems(kWarpsList);
  if (!plane || plane->warps.empty()) return;
  // Entry 0 is shown as selected when no warp is marked active.
  int selected = 0;
  for (size_t i = 0; i < plane->warps.size(); ++i) {
    m_frame->AppendItem(kWarpsList, plane->warps[i].name);
    if (plane->warps[i].active) selected = static_cast<int>(i);
  }
  m_frame->SetSelection(kWarpsList, selected);
}

void SymPlanes::Refresh() {
  SyncWarpControls();
  FillPlanesList();
  UpdateWarpManipulator();
  if (m_api) m_api->Redraw();
}

void SymPlanes::Step(const char* name) const {
  if (m_api) m_api->BeginEdit(name, 1).Changed(kQvEditState);
}

void SymPlanes::Step() const { Step(kStepName); }

void SymPlanes::Message(const char* text) const {
  if (m_api) m_api->MessageBox(text, kCaption);
}

QV_EXTENSION_CLASS(SymPlanes)
