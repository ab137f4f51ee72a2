// Draws SimpleEdit's transform gizmo in pass 5 (screen space, y up), on top
// of everything.
#pragma once

class SimpleEdit;

void QvDrawSimpleEditGizmo(const SimpleEdit& tool);
