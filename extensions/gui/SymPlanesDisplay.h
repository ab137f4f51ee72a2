// The window side of SymPlanes: the plane texture's filtering at the GL
// start, and the drawing in the 3D view's passes. While the "Symmetry
// Options" window is open: the active plane as a translucent textured square
// (pass 1), its point, its normal and the warp's mirrored centre with the
// cursor point and its warped mirror image (pass 3), the warp handles
// (pass 4). While it is closed and symmetry is on: the mirror image of the
// cursor's surface point (pass 4). GUI thread, the view's context current.
#pragma once

class SymPlanes;

void QvStartSymPlanesGL(SymPlanes& symPlanes);
void QvRenderSymPlanes(SymPlanes& symPlanes, int pass);
