// Draws the Bridge's candidate edge or quad outline (and its mirror) in red
// on top of everything in pass 4.
#pragma once

class Bridge;

void QvRenderBridge(const Bridge& tool, int pass);
