// The scene's symmetry set: the planes with their warps, the result of the
// last on-plane test, and the warp falloff table the view uploads as a
// texture. The operations on them are the scene's (QvSymmetry.cpp), as they
// read the records and the tolerance settings.
#pragma once

#include <vector>

#include "scene/QvSymmetry.h"

class QvSymmetrySet {
 public:
  std::vector<QvSymPlane> m_symPlanes;
  int m_onPlane = 0;  // the last on-plane test found the point on the plane

  // The curve of the active warp of the active plane, sampled.
  QvFalloffTable m_falloffTable = QvInitialFalloffTable();
  float m_falloffPrevious[2] = {0.0f, 0.0f};  // curve samples (x, y)
  float m_falloffCurrent[2] = {0.0f, 0.0f};
};
