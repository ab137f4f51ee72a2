// How Bake follows the view: a new reference or another set of visible
// groups drops what was prepared for the old one, a new project moves the
// map files into its "Textures" folder; and what Bake releases when it goes.
#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "scene/QvNotifyCodes.h"
#include "view/QvExtWindow.h"

namespace {

const char kUseCustomReference[] = "usecustomref";
const char kDummyList[] = "dummylist";

// The notifications after which the scene's cage and its subdivision
// preview may no longer be the scene's: its records, positions, uvs or
// groups changed, another scene or reference came.
bool ChangesTheCage(int code) {
  switch (code) {
    case NOTIFY_EDGE_ADDED:
    case NOTIFY_VERTEX_ADDED:
    case NOTIFY_UV_ADDED:
    case NOTIFY_EDGE_DELETED:
    case NOTIFY_FACE_DELETED:
    case NOTIFY_VERTEX_DELETED:
    case NOTIFY_UV_DELETED:
    case NOTIFY_TOPOLOGY_CHANGED:
    case NOTIFY_GEOMETRY_UPDATED:
    case NOTIFY_FACE_ADDED:
    case NOTIFY_DUPLICATE_EDGES_REMOVED:
    case NOTIFY_VERTICES_WELDED:
    case NOTIFY_REFERENCE_LOADED:
    case NOTIFY_REFERENCE_RELOADED:
    case NOTIFY_SELECTION_DELETED:
    case NOTIFY_SCENE_OPENED:
    case NOTIFY_SCENE_LOADED:
    case NOTIFY_SUBDIVIDED:
    case NOTIFY_SHELL_SUBDIVIDED:
    case NOTIFY_SCENE_CLEARED:
    case NOTIFY_FACE_UV_SET:
    case NOTIFY_VERTICES_CONFORMED:
    case NOTIFY_GROUPS_CHANGED:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Bake::OnNotify(int code) {
  if (!m_api) return;
  // Drawn no more until it is gathered again (after the command, while the
  // window is open, or when the window opens or bakes).
  if (ChangesTheCage(code)) {
    m_cage.sceneChanged = 1;
    m_subdivision.previewSceneChanged = 1;
  }
  if (code == NOTIFY_REFERENCE_LOADED || code == NOTIFY_GROUPS_CHANGED) {
    Log("Bake: Delete data\n");
    // The next bake or preview prepares the new reference or groups.
    m_reference.referenceOctree.reset();
    // A borrowed reference may be gone with the view's old one.
    if (m_reference.referenceModel != m_reference.customReference.get())
      m_reference.referenceModel = nullptr;
    QvExtWindow* window = m_windows.generateMaps;
    m_reference.useCustomReference = window && window->GetBool(kUseCustomReference) ? 1 : 0;
    if (m_reference.useCustomReference) FreeCustomReference();
    // The dummies are placed in the reference's space: place them again.
    if (code == NOTIFY_REFERENCE_LOADED && window && window->GetItemCount(kDummyList) > 0)
      RunLoadOcclusionDummies();
  } else if (code == NOTIFY_PROJECT_CHANGED) {
    m_api->PullSettings();
    Log("Bake: Change project to " + m_api->m_projectFolder + "\n");
    SetDefaultMapPaths();
    m_api->PullSettings();
  }
}

void Bake::OnUpdate() {
  if (!m_api) return;
  // A shown preview follows the scene as a change of levels does.
  FollowSceneWithPreview();
  if (!m_display.bakeWindowOpen || !CageLeftBehind()) return;
  // Quietly: a scene opened or cleared is no fault of the bake's, and the
  // reason waits for the next bake.
  Log("Bake: the scene changed, gathering the cage again\n");
  RegatherHoldingMessages();
  m_api->Redraw();
}

Bake::~Bake() {
  Log("Bake:Clear octree...\n");
  m_reference.referenceOctree.reset();
  Log("Bake:Clear triangles...\n");
  m_cage.cageTriangles.clear();
  Log("Bake:Clear samples...\n");
  Log("Bake:Done\n");
  m_cage.cageDistance = 0.0f;
  m_subdivision = BakeSubdivisionState();
  m_cage.cageUvPositions.clear();
  m_cage.uvVertexIndex.clear();
  if (m_api) {
    m_api->DeleteShader(&m_display.occlusionProgram);
    m_api->DeleteShader(&m_display.accumulationProgram);
  }
  if (m_graphicsCard.releaseDisplayObjects) m_graphicsCard.releaseDisplayObjects();
  m_maps.skylightDirections.clear();
  m_reference.dummyOctree.reset();
  m_cage.cageNormals.clear();
  QvExtWindow* window = m_windows.generateMaps;
  if (window && window->GetBool(kUseCustomReference)) FreeCustomReference();
  RunDeletePreviewBuffers();
}
