// The bake's triangle record: one triangle of the cage with everything the
// ray casters interpolate across it, and the same record filled from the
// reference when a ray's hit is interpolated. Occlusion dummies use only the
// positions.
//
// Positions and normals are in the reference's normalised space (the space
// the 3D view keeps its reference in). The indices name entries of the
// bake's own working lists (vertices, texture coordinates, faces), not the
// scene's records.
#pragma once

#include <cstddef>

struct BakeVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct BakeUv {
  float u = 0.0f, v = 0.0f;
};

struct BakeColour {
  float r = 0.0f, g = 0.0f, b = 0.0f;  // 0 to 255
};

struct BakeTriangle {
  BakeVec3 position[3];
  BakeVec3 normal[3];     // unit length for a scene cage, as read for a custom cage
  BakeColour colour[3];   // reference triangles only
  BakeVec3 tangent[3];    // written by the tangent-space generation
  BakeVec3 bitangent[3];  // written by the tangent-space generation
  BakeUv uv[3];           // undefined where uvIndex is -1
  float handedness[3] = {0.0f, 0.0f, 0.0f};  // +1 or -1 per corner
  BakeVec3 faceNormal;                       // unit facet normal (scene cage only)
  int vertexIndex[3] = {0, 0, 0};            // into the working vertex list
  int uvIndex[3] = {0, 0, 0};                // into the working texture coordinates; -1 = none
  int faceIndex = 0;                         // the working face the triangle was cut from
};

// Workers copy cages of hundreds of thousands of triangles and readers walk
// them in order: the record stays plain floats and ints in the field order
// above, with no padding between them.
static_assert(sizeof(BakeVec3) == 3 * sizeof(float), "BakeVec3 is three floats");
static_assert(sizeof(BakeUv) == 2 * sizeof(float), "BakeUv is two floats");
static_assert(sizeof(BakeColour) == 3 * sizeof(float), "BakeColour is three floats");
static_assert(offsetof(BakeTriangle, position) == 0, "field order");
static_assert(offsetof(BakeTriangle, normal) == 36, "field order");
static_assert(offsetof(BakeTriangle, colour) == 72, "field order");
static_assert(offsetof(BakeTriangle, tangent) == 108, "field order");
static_assert(offsetof(BakeTriangle, bitangent) == 144, "field order");
static_assert(offsetof(BakeTriangle, uv) == 180, "field order");
static_assert(offsetof(BakeTriangle, handedness) == 204, "field order");
static_assert(offsetof(BakeTriangle, faceNormal) == 216, "field order");
static_assert(offsetof(BakeTriangle, vertexIndex) == 228, "field order");
static_assert(offsetof(BakeTriangle, uvIndex) == 240, "field order");
static_assert(offsetof(BakeTriangle, faceIndex) == 252, "field order");
static_assert(sizeof(BakeTriangle) == 256, "no padding");
