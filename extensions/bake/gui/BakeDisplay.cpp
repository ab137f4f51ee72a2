#include "extensions/bake/gui/BakeDisplay.h"

#include <functional>

#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeDummyDisplay.h"
#include "extensions/bake/gui/BakeHardwareOcclusion.h"

namespace {

// The subdivision preview's drawing, lent through Bake's steps until it is
// drawn here itself.
void Run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

void QvInstallBakeDisplay(Bake& bake) {
  bake.m_render = [&bake](int pass) { BakeRender(bake, pass); };
  // The occlusion dummies' list goes with the bake.
  bake.m_graphicsCard.releaseDisplayObjects = [&bake] { BakeDeleteDummyList(bake); };
  QvInstallBakeHardwareOcclusion(bake);
}

void BakeRender(Bake& bake, int pass) {
  // Pass 1 draws the subdivision preview, then, while the bake window is
  // open, the occlusion dummies in black and the cage; pass 5 the preview's
  // counts.
  if (pass == 1) {
    if (bake.m_subdivision.previewShown) Run(bake.m_steps.drawPreview);
    if (!bake.m_display.bakeWindowOpen) return;
    BakeDrawDummies(bake);
    bake.DrawCage();
  } else if (pass == 5 && bake.m_subdivision.previewShown) {
    Run(bake.m_steps.drawPreviewCounts);
  }
}
