// The steps the Bake windows and commands start that other parts of the bake
// provide: the cage gathering, the reference preparation, the occlusion
// dummies, the map generator, the cage's display lists and the subdivision
// commands. A hook in m_steps, when set, runs instead of the step (tests
// watch the windows' work through them).
#include "extensions/bake/Bake.h"

int Bake::RunGatherCage() {
  if (m_steps.gatherCage) return m_steps.gatherCage();
  return GatherCage();
}

bool Bake::RunPrepareReference() {
  if (m_steps.prepareReference) return m_steps.prepareReference();
  return PrepareReference();
}

void Bake::RunLoadOcclusionDummies() {
  if (m_steps.loadOcclusionDummies)
    m_steps.loadOcclusionDummies();
  else
    LoadOcclusionDummies();
}

void Bake::RunGenerateMaps() {
  if (m_steps.generateMaps)
    m_steps.generateMaps();
  else
    GenerateMaps();
}

void Bake::RunDeleteCageLists() {
  if (m_steps.deleteCageLists)
    m_steps.deleteCageLists();
  else
    DeleteCageLists();
}

void Bake::RunSubdivisionCommand(const std::string& name) {
  if (m_steps.subdivisionCommand)
    m_steps.subdivisionCommand(name);
  else
    OnSubdivisionCommand(name);
}

void Bake::RunDeletePreviewBuffers() {
  if (m_steps.deletePreviewBuffers)
    m_steps.deletePreviewBuffers();
  else
    DeletePreviewBuffers();
}

void Bake::RunSubdivisionControl(const std::string& name) {
  if (m_steps.subdivisionControl)
    m_steps.subdivisionControl(name);
  else
    OnSubdivisionControl(name);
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
