// The controls of the "Symmetry Options" window: each change of a control
// edits the active plane or its warps and records the undo step "Symmetry
// Options" when it changed something. Without an active plane, and for a
// list event without a selected entry, a control does nothing.
#include <string>

#include "api/QvAPI.h"
#include "extensions/SymPlanes.h"
#include "extensions/SymPlanesNames.h"
#include "tools/QvManipulator.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

using namespace QvSymPlanesNames;

namespace {

bool Is(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// A normal that gives the plane no direction.
bool IsZero(float x, float y, float z) { return x == 0.0f && y == 0.0f && z == 0.0f; }

// The coordinate a point or normal control stands for: 0, 1 or 2.
int Axis(const std::string& name) { return name.back() - 'x'; }

}  // namespace

void SymPlanes::OnControlEvent(const std::string& name) {
  QvView* view = View();
  if (!m_api || !view) return;
  // A change made through the window is one edit: its undo step (Step) is
  // taken where the change is made, and the frame is drawn once, at the end.
  QvAPIEditStep edit(m_api);
  // What the user did through the window is what the window shows.
  struct Shown {
    SymPlanes& ext;
    QvView& view;
    ~Shown() { ext.m_shownState = WindowState(view.m_symPlanes); }
  } const shown{*this, *view};
  if (name == kDone) {
    m_creatingWarp = 0;
    if (m_frame) {
      m_frame->SetBool(kWarpCreate, false);
      m_frame->HideWindow();
    }
    m_warpEditing = 0;
    m_warpPlaced = 0;
    m_manipulator->SetActive(-1);
    m_manipulator->SetVisibleAll(0);
    view->m_usePlaneShading = 0;
    view->m_toolInputOff = 0;
    m_api->Redraw();
    return;
  }
  if (name == kWarpCreate) {
    m_creatingWarp = m_frame && m_frame->GetBool(kWarpCreate) ? 1 : 0;
    return;
  }
  if (name == kPlanesList) {
    // The one control that works without an active plane: it makes one.
    const int entry = m_frame ? m_frame->GetSelection(kPlanesList) : -1;
    if (entry < 0 || entry >= static_cast<int>(view->m_symPlanes.size())) return;
    view->ActivateSymPlane(entry);
    EnableControls(view->m_symPlanes[static_cast<size_t>(entry)].readOnly ? 0 : 1);
    FillPlanesList();
    SyncWarpControls();
    UpdateWarpManipulator();
    m_api->Redraw();
    return;
  }
  const int index = view->GetActiveSymPlane();
  if (index < 0) return;
  QvSymPlane& plane = view->m_symPlanes[static_cast<size_t>(index)];
  if (Is(name, {kFalloff, kReset, kWarpsList, kRadius, kWarpEnabled, kWarpRename, kWarpDelete}))
    OnWarpControl(name, plane, index);
  else if (Is(name, {kDelete, kDuplicate, kRename}))
    OnPlaneControl(name, plane, index);
  else
    OnPointControl(name, plane);
}

// ---- the plane list ----------------------------------------------------------------------

void SymPlanes::OnPlaneControl(const std::string& name, QvSymPlane& plane, int index) {
  QvView* view = View();
  if (name == kDelete) {
    if (plane.readOnly) {
      Message(kNoDeleteReadOnly);
    } else {
      view->DeleteSymmetryPlane(index);
      Step();
    }
  } else if (name == kDuplicate) {
    // Copied first: the new plane may move the list's records.
    const QvSymPlane source = plane;
    view->AddSymmetryPlane(source.point[0], source.point[1], source.point[2], source.normal[0],
                           source.normal[1], source.normal[2], source.name + kCopySuffix, 0, 0);
    view->ActivateSymPlane(static_cast<int>(view->m_symPlanes.size()) - 1);
    Step();
  } else if (name == kRename) {
    if (plane.readOnly)
      Message(kNoRenameReadOnly);
    else
      Rename(plane);
  }
  Refresh();
}

void SymPlanes::Rename(QvSymPlane& plane) {
  std::string value = plane.name;
  if (!m_api->TextEntryDialog(&value, kCaption, kRenamePlanePrompt, plane.name.c_str())) return;
  plane.name = value;
  Step();
}

void SymPlanes::RenameWarp(QvSymPlane& plane, int index) {
  QvSymWarp& warp = plane.warps[static_cast<size_t>(View()->GetActiveWarp(index))];
  std::string value = warp.name;
  if (!m_api->TextEntryDialog(&value, kCaption, kRenameWarpPrompt, warp.name.c_str())) return;
  warp.name = value;
  Step();
}

// ---- the warps -----------------------------------------------------------------------------

void SymPlanes::OnWarpControl(const std::string& name, QvSymPlane& plane, int index) {
  QvView* view = View();
  if (name == kFalloff) {
    if (QvSymWarp* warp = SelectedWarp()) {
      if (m_frame) m_frame->GetFalloff(kFalloff, warp->handle1, warp->handle2);
      view->RebuildFalloffTexture();
      UpdateWarpManipulator();
      m_api->Redraw();
    }
    return;
  }
  if (name == kReset) {
    QvSymWarp* warp = SelectedWarp();
    if (!warp) return;
    warp->handle1[0] = 0.5f, warp->handle1[1] = 1.0f;
    warp->handle2[0] = 0.5f, warp->handle2[1] = 0.0f;
    SelectedWarpMirror(warp->target);
    if (m_frame) m_frame->SetFalloff(kFalloff, warp->handle1, warp->handle2);
    // The table follows the curve it evaluates the warp with.
    view->RebuildFalloffTexture();
    UpdateWarpManipulator();
    m_api->Redraw();
    return;
  }
  // The rest need a warp to act on.
  if (plane.warps.empty()) return;
  QvSymWarp& active = plane.warps[static_cast<size_t>(view->GetActiveWarp(index))];
  if (name == kWarpsList) {
    const int entry = m_frame ? m_frame->GetSelection(kWarpsList) : -1;
    if (entry < 0 || entry >= static_cast<int>(plane.warps.size())) return;
    for (QvSymWarp& warp : plane.warps) warp.active = 0;
    plane.warps[static_cast<size_t>(entry)].active = 1;
    if (const QvSymWarp* warp = SelectedWarp())
      if (m_frame) m_frame->SetFalloff(kFalloff, warp->handle1, warp->handle2);
    SyncWarpControls();
    UpdateWarpManipulator();
    m_api->Redraw();
  } else if (name == kRadius) {
    // Only a change is an edit: the control also reports the value the
    // window itself puts into it.
    const float value = m_frame ? m_frame->GetFloat(kRadius) : active.radius;
    if (value != active.radius) {
      active.radius = value;
      Step();
    }
    m_api->Redraw();
  } else if (name == kWarpEnabled) {
    active.enabled = 1 - active.enabled;
    Step();
    m_api->Redraw();
  } else if (name == kWarpRename) {
    RenameWarp(plane, index);
    Refresh();
  } else if (name == kWarpDelete) {
    view->DeleteSymWarp(index, view->GetActiveWarp(index));
    SyncWarpControls();
    FillPlanesList();
    UpdateWarpManipulator();
    Step();
    m_api->Redraw();
  }
}

// ---- the plane's point and normal ------------------------------------------------------------

bool SymPlanes::OnPointControl(const std::string& name, QvSymPlane& plane) {
  const bool point = Is(name, {kPosX, kPosY, kPosZ});
  const bool normal = Is(name, {kNormalX, kNormalY, kNormalZ});
  if (!point && !normal && !Is(name, {kMove, kLookAt, kAlign})) return false;
  // The built-in planes keep their place (their controls are disabled).
  if (plane.readOnly) return true;
  if (point || normal) {
    float& coordinate = (point ? plane.point : plane.normal)[Axis(name)];
    const float value = m_frame ? m_frame->GetFloat(name) : coordinate;
    if (value != coordinate) {
      const float old = coordinate;
      coordinate = value;
      if (normal && IsZero(plane.normal[0], plane.normal[1], plane.normal[2])) {
        // A plane without a direction mirrors nothing and shades the whole
        // reference as lying on it: keep the plane and show its value again.
        coordinate = old;
        SyncWarpControls();
        Message(kZeroNormal);
      } else {
        Step();
      }
    }
    m_api->Redraw();
    return true;
  }
  bool done = false;
  if (name == kAlign) {
    QvVertexView midpoint, direction;
    done = GetTwoSelectedVertices(&midpoint, &direction);
    if (!done) {
      Message(kTwoVerticesNeeded);
    } else if (IsZero(direction.x, direction.y, direction.z)) {
      done = false;
      Message(kZeroNormal);
    } else {
      plane.point[0] = midpoint.x, plane.point[1] = midpoint.y, plane.point[2] = midpoint.z;
      plane.normal[0] = direction.x, plane.normal[1] = direction.y, plane.normal[2] = direction.z;
    }
  } else {
    QvVertexView p;
    done = GetFirstSelectedVertex(&p);
    if (!done) {
      Message(kNoVertexSelected);
    } else if (name == kMove) {
      plane.point[0] = p.x, plane.point[1] = p.y, plane.point[2] = p.z;
    } else {
      QvVertexView towards;
      towards.x = p.x - plane.point[0];
      towards.y = p.y - plane.point[1];
      towards.z = p.z - plane.point[2];
      const QvVertexView unit = QvAPI::Normalize(towards);
      if (IsZero(unit.x, unit.y, unit.z)) {
        done = false;
        Message(kZeroNormal);
      } else {
        plane.normal[0] = unit.x, plane.normal[1] = unit.y, plane.normal[2] = unit.z;
      }
    }
  }
  if (done) {
    Step();
    SyncWarpControls();
  }
  m_api->Redraw();
  return true;
}
