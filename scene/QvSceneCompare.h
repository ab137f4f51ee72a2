// Two scenes compared record by record: what a round trip through a scene
// file must keep. The tests check their round trips with it, and the fuzz
// target that saves every scene it loads and loads it again finds with it
// what the second load changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QvScene;

// What is compared, and how closely.
struct QvSceneComparison {
  float tolerance = 1e-5f;  // on positions
  // Every real as the scenes hold it, exactly; tolerance is then not used.
  bool exact = false;
  // Loading orients faces to their corners' normals: compare each face's
  // corners as a set, each corner with its own uv.
  bool cornersAsSets = false;
  bool planes = true;  // false for a format that carries no symmetry planes
  // Also which plane is active (a backup stores no selection).
  bool activePlane = false;
  // Also the names of the reference's groups and the up axis the reference
  // was read with.
  bool reference = false;
};

// The differences between two scenes, one line each ("vertex 3 x: 0.5 and
// 0.75"), at most max of them; none when they are alike. Compared are the
// counts, the vertices' positions, normals and groups, the edges' ends and
// groups, the faces' corners, uvs and groups, the uvs, and the custom
// symmetry planes with their warps. Positions agree within the tolerance,
// normals within 1e-6 and the other reals within four units in the last
// place, unless the comparison is exact. Where two lists differ in length
// (or a face in its corners) nothing after them is compared.
std::vector<std::string> QvSceneDifferences(const QvScene& a, const QvScene& b,
                                            const QvSceneComparison& how = {}, size_t max = 100);
