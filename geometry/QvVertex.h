// The topology vertex record. Its first three fields double as the
// three-component vector that the geometry helpers work on.
#pragma once

#include <vector>

#include "geometry/QvSelectedFlag.h"

struct QvVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;     // position in scene units
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;  // unit normal
  QvSelectedFlag selected;                // written only by the scene
  int dirty = 0;                          // edge list must be rebuilt and its cycles searched
  int group = 0;                          // 1-based reference group, 0 = none
  int visible = 0;                        // its reference group is visible
  float screenX = 0.0f, screenY = 0.0f;
  int mark = 0;            // scratch tag for one operation
  int userFlag = 0;        // kept for tools and extensions only
  std::vector<int> faces;  // faces that have this vertex as a corner
  std::vector<int> edges;  // edges that end at this vertex

  QvVertex() = default;
  QvVertex(float px, float py, float pz) : x(px), y(py), z(pz) {}

  static float Dot(const QvVertex& a, const QvVertex& b);
  static float Length(const QvVertex& a);
  static float Distance2(const QvVertex& a, const QvVertex& b);
  static float* Position(float* out, const QvVertex& a);
};
