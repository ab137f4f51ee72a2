#include "extensions/bake/gui/BakeDisplay.h"

#include <GL/glew.h>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeHardwareOcclusion.h"

namespace {

// The window side's steps of the other parts of the bake. Wired at merge:
// each becomes the call of the drawing itself (DrawCage(), the preview's
// drawing and counts).
void Run(const std::function<void()>& step) {
  if (step) step();
}

// The occlusion dummies' list goes with the bake.
void ReleaseDummyList(BakeDisplayState& display) {
  if (!display.dummyListExists) return;
  glDeleteLists(display.dummyList, 1);
  display.dummyListExists = 0;
}

}  // namespace

void QvInstallBakeDisplay(Bake& bake) {
  bake.m_render = [&bake](int pass) { BakeRender(bake, pass); };
  bake.m_graphicsCard.releaseDisplayObjects = [&bake] { ReleaseDummyList(bake.m_display); };
  QvInstallBakeHardwareOcclusion(bake);
}

void BakeRender(Bake& bake, int pass) {
  // Pass 1 draws the subdivision preview, then, while the bake window is
  // open, the occlusion dummies in black and the cage; pass 5 the preview's
  // counts.
  const BakeDisplayState& display = bake.m_display;
  if (pass == 1) {
    if (bake.m_subdivision.previewShown) Run(bake.m_steps.drawPreview);
    if (!display.bakeWindowOpen) return;
    if (display.showDummies && display.dummyListExists) {
      glColor3f(0, 0, 0);
      glDisable(GL_LIGHTING);
      glDisable(GL_BLEND);
      if (bake.m_api) bake.m_api->UseShader(nullptr);
      glCallList(display.dummyList);
    }
    Run(bake.m_steps.drawCage);
  } else if (pass == 5 && bake.m_subdivision.previewShown) {
    Run(bake.m_steps.drawPreviewCounts);
  }
}
