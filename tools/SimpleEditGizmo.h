// SimpleEdit's transform gizmo as pass 5 draws it: shapes in GL window
// coordinates (y up), computed without a window so that the layout can be
// checked; tools/gui/SimpleEditGizmoDraw.cpp turns them into GL calls.
#pragma once

#include <string>
#include <vector>

class SimpleEdit;

struct QvGizmoShape {
  // Arms invert what lies beneath; circles are outlines 1.3 pixels wide;
  // triangles and quads are filled.
  enum Kind { kArm, kCircle, kTriangle, kQuad };
  Kind kind = kArm;
  int handle = 0;  // the handle code it stands for, 0 for the arms
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int count = 0;  // corners used
  float x[4] = {}, y[4] = {};
  float radius = 0.0f;  // circles, around (x[0], y[0])
};

struct QvGizmoDrawing {
  std::vector<QvGizmoShape> shapes;    // in drawing order
  std::string label;                   // empty when no handle is under the pointer
  float labelX = 0.0f, labelY = 0.0f;  // y counted from the top, as text is placed
};

// Empty when the gizmo is not shown.
QvGizmoDrawing QvBuildGizmoDrawing(const SimpleEdit& tool);
