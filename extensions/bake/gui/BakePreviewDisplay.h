// The subdivision preview in the 3D view: its batches as buffer objects,
// the surface (smooth from the batches, or flat quads) with the wire in
// pass 1, and the vertex and face counts in pass 5.
#pragma once

class Bake;

// Gives the bake the GL side of its preview cache (upload and release of the
// batches' buffer objects).
void QvInstallBakePreviewDisplay(Bake& bake);

// Draws the preview's part of a render pass while the preview is shown.
void BakeRenderPreview(Bake& bake, int pass);
