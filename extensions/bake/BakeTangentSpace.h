// Tangent frames of the cage: per texture-coordinate vertex, the u and v
// directions of the triangles around it (Lengyel's accumulation) made
// orthogonal to the normal, with a handedness sign, then written to every
// corner with the flips and swap that other renderers' conventions need.
// The workers interpolate these frames to express baked normals in tangent
// space; the cage display draws them.
#pragma once

#include <vector>

#include "extensions/bake/BakeTriangle.h"

class BakeReport;

// The tangent-space settings of the "Advanced Parameters" window (and of the
// bake configuration files).
struct BakeTangentSettings {
  // 1 ("tangenttonormal"): the tangent follows u and the bitangent comes
  // from normal and tangent; 2 ("bitangenttonormal"): the bitangent follows v
  // and the tangent comes from normal and bitangent. Any other value counts
  // as 1.
  int axis = 1;
  int flipTangent = 0;           // "fliptangent"
  int flipBitangent = 0;         // "flipbitangent"
  int flipNormal = 0;            // "flipnormal": the cage's corner normals too
  int swapTangentBitangent = 0;  // "swaptangentbitangent"
};

// Rewrites tangent, bitangent and handedness of every corner (and, with
// flipNormal, the corner normals) from the corners' normal, uv and uvIndex
// and cageUvPositions, which holds one position per texture-coordinate
// index. A triangle with a corner whose uvIndex names no entry of
// cageUvPositions is left out entirely (such a cage is not baked). A
// triangle whose uvs are degenerate is reported at verbosity 2 and still
// counted, with its determinant replaced by +-1e-7. report may be null.
void ComputeCageTangentSpace(std::vector<BakeTriangle>& cage,
                             const std::vector<BakeVec3>& cageUvPositions,
                             const BakeTangentSettings& settings, BakeReport* report);
