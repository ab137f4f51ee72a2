// Draws SimpleEdit: face-centre dots, the edge-loop preview, the soft
// colours, the snap target and the hover highlights with their partners in
// passes 3 and 4, the marquee or brush outline in pass 5.
#pragma once

class SimpleEdit;

void QvRenderSimpleEdit(const SimpleEdit& tool, int pass);
// One line strip of 362 vertices around (x, y, z) in the plane z: every
// degree from 0 to 360, then 0 again. Colour, width and blending are the
// caller's.
void QvSimpleEditDrawCircle(const SimpleEdit& tool, float x, float y, float z, float radius);
