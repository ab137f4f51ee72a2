// Draws the Brush: the affected vertices in pass 4 and, in pass 5, the
// circles around the cursor (inverting what lies under them over the
// reference, red off it) and the strength arc during a strength drag.
#pragma once

class Brush;

void QvRenderBrush(Brush& tool, int pass);
// Deletes the circle display lists (the view's context current).
void QvReleaseBrushDisplay(Brush& tool);
