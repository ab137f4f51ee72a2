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

}  // namespace

void Bake::OnNotify(int code) {
  if (!m_api) return;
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
