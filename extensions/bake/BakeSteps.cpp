// The steps the Bake windows and commands start that other parts of the bake
// provide: the cage gathering, the reference preparation, the occlusion
// dummies, the map generator, the cage's display lists and the subdivision
// commands. A hook in m_steps, when set, runs instead of the step.
//
// Wired at merge: each default below becomes the call of the step itself
// (GatherCage(), PrepareReference(), LoadOcclusionDummies(), GenerateMaps(),
// DeleteCageLists(), DeletePreviewBuffers(), the subdivision's command and
// control handlers).
#include "extensions/bake/Bake.h"

int Bake::RunGatherCage() {
  if (m_steps.gatherCage) return m_steps.gatherCage();
  return m_cage.cageValid;
}

bool Bake::RunPrepareReference() {
  if (m_steps.prepareReference) return m_steps.prepareReference();
  return m_reference.referenceOctree != nullptr;
}

void Bake::RunLoadOcclusionDummies() {
  if (m_steps.loadOcclusionDummies) m_steps.loadOcclusionDummies();
}

void Bake::RunGenerateMaps() {
  if (m_steps.generateMaps) m_steps.generateMaps();
}

void Bake::RunDeleteCageLists() {
  if (m_steps.deleteCageLists) m_steps.deleteCageLists();
}

void Bake::RunSubdivisionCommand(const std::string& name) {
  if (m_steps.subdivisionCommand) m_steps.subdivisionCommand(name);
}

void Bake::RunDeletePreviewBuffers() {
  if (m_steps.deletePreviewBuffers) m_steps.deletePreviewBuffers();
}

void Bake::RunSubdivisionControl(const std::string& name) {
  if (m_steps.subdivisionControl) m_steps.subdivisionControl(name);
}

// ---- what the window side lends ------------------------------------------------------------

int Bake::TraceHardwareOcclusion(BakeMaps& maps, int shadowMapSize) {
  if (!m_graphicsCard.traceOcclusion) {
    Log("Graphics-card ambient occlusion is not available, map skipped.\n");
    return 0;
  }
  return m_graphicsCard.traceOcclusion(maps, shadowMapSize);
}

int Bake::MaxTextureSize() {
  return m_graphicsCard.maxTextureSize ? m_graphicsCard.maxTextureSize() : 0;
}
