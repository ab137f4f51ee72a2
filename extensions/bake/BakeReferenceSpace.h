// The space the bake works in: the one the 3D view keeps its reference in.
// Meshes the bake reads itself (a custom reference, occlusion dummies) are
// placed in it as the view placed its reference: turned to the up axis the
// view's reference was loaded with, then moved by minus the reference centre
// and scaled by the reference's unit scale, in floats as the view does, so
// that the same file lands on the very same points.
#pragma once

#include "extensions/bake/BakeOctree.h"

class BakeReport;
class QvAPI;
class QvExtWindow;

struct BakeReferenceSpace {
  float centre[3] = {0.0f, 0.0f, 0.0f};
  float scale = 1.0f;
  int yUp = 1;  // 0: files are read Z-up and turned (x, y, z) -> (x, z, -y)

  // Turns a position or a direction read from a file (the view's turn of a
  // Z-up reference, a rotation: no mirror, no change of winding).
  void Turn(float* p) const {
    if (yUp) return;
    const float y = p[1], z = p[2];
    p[1] = z;
    p[2] = -y;
  }
  // A turned position, moved and scaled.
  void Move(float* p) const {
    for (int a = 0; a < 3; ++a) p[a] = (p[a] - centre[a]) * scale;
  }
  // A position read from a file, turned, moved and scaled.
  void Place(float* p) const {
    Turn(p);
    Move(p);
  }
};

// The space of the facade's view at this moment (its settings pulled first):
// the reference centre and unit scale, and the up axis its reference was
// loaded with (the view's up-axis setting when it has none).
BakeReferenceSpace BakeReferenceSpaceOf(QvAPI& api);

// The limits of a bake octree build from the octree window as it stands
// (BakeOctreeLimitsFrom); the window's defaults where there is none.
BakeOctreeLimits BakeOctreeLimitsOf(QvExtWindow* octreeWindow, BakeReport& report);
