// Bake's drawing in the 3D view, installed in the extension when the main
// frame creates it: the render passes run here, in the view's GL context.
#pragma once

class Bake;

void QvInstallBakeDisplay(Bake& bake);

// One render pass of the view (1 to 5), called with the GL attribute state
// saved around it.
void BakeRender(Bake& bake, int pass);
