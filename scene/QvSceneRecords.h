// Plain records of the editable mesh. Records refer to each other by 0-based
// index, -1 meaning none; removing a record renumbers every index above it.
#pragma once

#include <vector>

#include "geometry/QvVertex.h"

struct QvEdge {
  int v1 = -1, v2 = -1;  // ends, in the order the edge was made
  int group = 0;
  int visible = 0;
  QvSelectedFlag selected;  // written only by the scene
  int mark = 0;
  std::vector<int> faces;  // faces whose side this edge is; < 2 = border
};

// Moves the edge's end at `from` to `to` (the first end when both are
// `from`); returns the other end.
inline int QvMoveEdgeEndFrom(QvEdge& edge, int from, int to) {
  if (edge.v1 == from) {
    edge.v1 = to;
    return edge.v2;
  }
  edge.v2 = to;
  return edge.v1;
}

struct QvFace {
  int numVerts = 0;    // 3 or 4
  int deleteMark = 0;  // scratch of the delete loops
  // Corners in winding order; a triangle keeps a copy of its third corner in
  // v[3] from its creation, which flips leave alone (it is then the first
  // corner) and renumbering follows, so it always names a corner.
  int v[5] = {-1, -1, -1, -1, -1};
  int uv[5] = {-1, -1, -1, -1, -1};
  int e[5] = {-1, -1, -1, -1, -1};  // side edges, -1 = no edge
  float normal[3] = {0.0f, 0.0f, 0.0f};
  int group = 0;
  float depth = 0.0f;
  int visited = 0;
  int flipNeeded = 0;
  int visible = 0;
  QvSelectedFlag selected;                // written only by the scene
  float cx = 0.0f, cy = 0.0f, cz = 0.0f;  // mean of the corners
  float screenX = 0.0f, screenY = 0.0f;
};

struct QvUV {
  float u = 0.0f, v = 0.0f;
  int userFlag = 0;
  int userValue = 0;
};
