// The rungs of an edge-loop insertion, drawn over everything in pass 4.
#pragma once

class SimpleEdit;

void QvDrawSimpleEditLoopPreview(const SimpleEdit& tool, int pass);
