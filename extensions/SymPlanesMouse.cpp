// Warps with the mouse while the window is open: with "warp_create" on, a
// left press on the reference places a warp there, the drag sizes it and the
// release records "Add Warp"; otherwise a press over one of the selected
// warp's handles takes it, and the drag moves the warp's centre over the
// surface (the target following as its plain mirror image) or its target
// within the warp's reach. Nothing happens while Alt is held (the modifier
// keys of the input event being handled) or while the view moves the camera.
#include <cmath>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/SymPlanes.h"
#include "extensions/SymPlanesNames.h"
#include "tools/QvManipulator.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

using namespace QvSymPlanesNames;

namespace {

// The radius a new warp starts with, and the pick box around the pointer in
// which a handle is taken (pixels a side).
constexpr float kNewWarpRadius = 0.05f;
constexpr int kHandlePickSize = 20;
// The handles' indices in the manipulator.
constexpr int kCentre = 0;
constexpr int kTarget = 1;

float Distance(const QvVertexView& a, const float* b) {
  const float d[3] = {a.x - b[0], a.y - b[1], a.z - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

bool SymPlanes::AltHeld() const { return m_api && m_api->GetHeldKeys().alt != 0; }

void SymPlanes::Pick(int x, int y) {
  QvView* view = View();
  view->PickSurfaceUnderCursor(x, y);
  m_lastPick.x = view->m_brushHit.x;
  m_lastPick.y = view->m_brushHit.y;
  m_lastPick.z = view->m_brushHit.z;
  m_lastPick.nx = view->m_brushHit.nx;
  m_lastPick.ny = view->m_brushHit.ny;
  m_lastPick.nz = view->m_brushHit.nz;
  m_lastPick.mark = view->m_brushHitValid;
}

void SymPlanes::SetHandleRay(int x, int y) {
  const QvVertexView eye = m_api->GetCameraPosition();
  const QvVertexView ray = m_api->GetPointRay(static_cast<float>(x), static_cast<float>(y));
  m_manipulator->m_rayOrigin[0] = eye.x, m_manipulator->m_rayOrigin[1] = eye.y;
  m_manipulator->m_rayOrigin[2] = eye.z;
  m_manipulator->m_rayDirection[0] = ray.x, m_manipulator->m_rayDirection[1] = ray.y;
  m_manipulator->m_rayDirection[2] = ray.z;
}

void SymPlanes::OnLMouseDown(int x, int y) {
  m_leftDown = 1;
  m_warpPlaced = 0;
  QvView* view = View();
  if (!view || !view->m_usePlaneShading || view->m_navigating || AltHeld() || !ReferenceLoaded())
    return;
  Pick(x, y);
  const QvSymPlane* plane = ActivePlane();
  // A built-in plane takes no warps: they would not be saved with the scene.
  if (m_creatingWarp && plane && !plane->readOnly) {
    m_createStart = m_lastPick;
    const int index = view->GetActiveSymPlane();
    // Placed even when the pick missed: at the last point the surface gave.
    view->CreateSymWarp(index, m_lastPick.x, m_lastPick.y, m_lastPick.z, m_lastPick.x, m_lastPick.y,
                        m_lastPick.z, kNewWarpRadius);
    std::vector<QvSymWarp>& warps = view->m_symPlanes[static_cast<size_t>(index)].warps;
    view->GetWarpPosition(warps.back().target, index, static_cast<int>(warps.size()) - 1);
    m_warpPlaced = 1;
    view->RebuildFalloffTexture();
    m_api->Redraw();
  }
  // One press places one warp: it takes no handle as well.
  if (m_warpEditing)
    m_manipulator->SetActive(
        m_warpPlaced ? -1 : m_api->PickManipulator(*m_manipulator, x, y, kHandlePickSize));
}

void SymPlanes::OnMouseMove(int x, int y) {
  QvView* view = View();
  if (!view) return;
  const bool editing = view->m_usePlaneShading && !view->m_navigating;
  if (editing) {
    Pick(x, y);
    SetHandleRay(x, y);
    // The radius follows the drag from the press that placed the warp.
    if (m_creatingWarp && m_leftDown && m_warpPlaced && m_lastPick.mark)
      if (QvSymWarp* warp = SelectedWarp()) warp->radius = Distance(m_lastPick, &m_createStart.x);
  }
  if (m_warpEditing && editing && !AltHeld() && ReferenceLoaded()) {
    if (m_leftDown && m_manipulator->AnyActive()) {
      SetHandleRay(x, y);
      QvSymWarp* warp = SelectedWarp();
      if (warp && m_manipulator->GetActive() == kCentre) {
        warp->centre[0] = m_lastPick.x, warp->centre[1] = m_lastPick.y;
        warp->centre[2] = m_lastPick.z;
        // A moved centre drops the bend: the target is its plain mirror.
        view->GetWarpPosition(warp->target, m_activePlane, m_selectedWarp);
        m_centreHandle->SetOrigin(warp->centre[0], warp->centre[1], warp->centre[2]);
        m_targetHandle->SetOrigin(warp->target[0], warp->target[1], warp->target[2]);
      } else if (warp && m_manipulator->GetActive() == kTarget) {
        // The target stays within the warp's reach of the mirrored centre.
        float mirror[3];
        SelectedWarpMirror(mirror);
        if (Distance(m_lastPick, mirror) < warp->radius) {
          warp->target[0] = m_lastPick.x, warp->target[1] = m_lastPick.y;
          warp->target[2] = m_lastPick.z;
          m_targetHandle->SetOrigin(warp->target[0], warp->target[1], warp->target[2]);
        }
      }
    } else {
      m_manipulator->SetHover(m_api->PickManipulator(*m_manipulator, x, y, kHandlePickSize));
    }
  }
  // The handles keep their size on the screen.
  m_manipulator->m_viewScale = static_cast<float>(std::fabs(view->m_distance));
}

void SymPlanes::OnLMouseUp(int, int) {
  m_leftDown = 0;
  QvView* view = View();
  if (!view || !view->m_usePlaneShading || view->m_navigating || AltHeld() || !ReferenceLoaded() ||
      !m_creatingWarp)
    return;
  // Creation lasts until a warp has been placed; a press that placed none
  // (Alt held, a built-in plane) leaves it on.
  if (!m_warpPlaced) return;
  m_warpPlaced = 0;
  Step(kAddWarpStep);
  if (m_frame) m_frame->SetBool(kWarpCreate, false);
  m_creatingWarp = 0;
  UpdateWarpManipulator();
  SyncWarpControls();
  FillPlanesList();
  m_api->Redraw();
}

void SymPlanes::OnRMouseUp(int, int) {
  QvView* view = View();
  if (!view || !view->m_usePlaneShading || view->m_navigating || !m_creatingWarp) return;
  // Cancels creation; a warp already placed stays, unrecorded.
  if (m_frame) m_frame->SetBool(kWarpCreate, false);
  m_creatingWarp = 0;
  m_warpPlaced = 0;
}
