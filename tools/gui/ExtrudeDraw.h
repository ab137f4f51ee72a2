// Extrude's pass-4 drawing: the manipulator and the hovered border edge (with
// its mirror), over everything.
#pragma once

class Extrude;
class Qv3DGLCanvas;

void QvRenderExtrude(const Extrude& tool, Qv3DGLCanvas& view, int pass);
