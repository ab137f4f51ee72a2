#include "extensions/bake/gui/BakeDisplay.h"

#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeDummyDisplay.h"
#include "extensions/bake/gui/BakeHardwareOcclusion.h"
#include "extensions/bake/gui/BakePreviewDisplay.h"

void QvInstallBakeDisplay(Bake& bake) {
  bake.m_render = [&bake](int pass) { BakeRender(bake, pass); };
  // The occlusion dummies' list goes with the bake.
  bake.m_graphicsCard.releaseDisplayObjects = [&bake] { BakeDeleteDummyList(bake); };
  QvInstallBakeHardwareOcclusion(bake);
  QvInstallBakePreviewDisplay(bake);
}

void BakeRender(Bake& bake, int pass) {
  // Pass 1 draws the subdivision preview, then, while the bake window is
  // open, the occlusion dummies in black and the cage; pass 5 the preview's
  // counts. Nothing of them exists before the bake has made it.
  BakeRenderPreview(bake, pass);
  if (pass == 1 && bake.m_display.bakeWindowOpen) {
    BakeDrawDummies(bake);
    bake.DrawCage();
  }
}
