// Draws the Draw tool: its strokes, previews and crossing points through
// the reference (pass 2), the inverting eraser circle (pass 3), the extend,
// merge and snap targets (pass 4) and the section rubber line (pass 5).
#pragma once

class Draw;

void QvRenderDraw(const Draw& tool, int pass);
