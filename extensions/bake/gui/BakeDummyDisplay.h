// The occlusion dummies' display list, in the view's GL context: made from
// the dummies' triangles (positions only, no normals or colours), drawn in
// black while the bake window is open and drawn again into the depth maps
// of the graphics-card occlusion.
#pragma once

class Bake;

// Makes the list again when the dummies were loaded since it was made (the
// old list released first); none while there are no dummy triangles.
// Callers that draw the list call this first.
void BakeSyncDummyList(Bake& bake);

// Render pass 1 while the bake window is open: the dummies in black,
// unlit, without a shader, when "showdummies" is on and there are some.
void BakeDrawDummies(Bake& bake);

// Releases the list (the extension's teardown).
void BakeDeleteDummyList(Bake& bake);
