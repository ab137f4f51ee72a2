// Draws the Tubes tool's strokes and samples in pass 5 (window coordinates,
// y upwards).
#pragma once

class Tubes;

void QvRenderTubes(const Tubes& tool, int pass);
