// The plain records that cross the host facade by value. Tools and
// extensions are built against their layouts: the field order and the word
// counts are fixed (checked below), and they differ from the scene's own
// records in the places marked. Words the facade does not fill are zero.
#pragma once

#include <type_traits>

#include "geometry/QvMatrix4.h"

// A vertex, and the facade's three-component vector (x, y, z).
struct QvVertexView {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  int selected = 0;
  int group = 0;  // before dirty here; the scene's record keeps dirty first
  int dirty = 0;
  int valid = 0;  // its reference group is shown
  int spare = 0;  // never filled nor read
  int mark = 0;
  int flag = 0;       // the scene's per-vertex int for tools (new vertices start at 1)
  int user[12] = {};  // the caller's own data
};

struct QvEdgeView {
  int first = 0, second = 0;
  int selected = 0;  // before group here; the scene's record keeps group first
  int group = 0;
  int visible = 0;
  int spare = 0;
  int mark = 0;
  int user[10] = {};
};

struct QvFaceView {
  int corners = 0;  // 3 or 4
  int deleteMark = 0;
  int v[4] = {};   // a triangle repeats its third corner in v[3]
  int uv[4] = {};  // -1 = none; a triangle reports uv[3] equal to uv[2]
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  int group = 0;
  int valid = 0;
  int selected = 0;
  float screenX = 0.0f, screenY = 0.0f;  // centre's window position at the last projection
  float cx = 0.0f, cy = 0.0f, cz = 0.0f;
  int user[10] = {};
};

struct QvUVView {
  float u = 0.0f, v = 0.0f;
  int link = 0;  // the scene's second integer: the UV tools' scratch index
  int flag = 0;  // the scene's first integer: a scratch mark
};

// A point on the reference surface: a surface pick or a conform.
struct QvSurfacePoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  int spare[5] = {};
  int valid = 0;  // 1 when a surface point was found; the fields above are filled only then
};

// A ray cast on the reference octree, copied from the octree's hit record.
struct QvRayHit {
  float t = 0.0f;            // ray parameter
  float u = 0.0f, v = 0.0f;  // barycentric weights of the second and third corner
  int hit = 0;
  QvVertexView point;  // x, y, z only
  int triangle = 0;    // reference triangle, 0-based
  int spare1 = 0;
  float red = 0.0f, green = 0.0f, blue = 0.0f;  // the triangle's colour, 0..255
  int spare2 = 0;
  int group = 0;  // ordinal of the triangle's group
};

// A texture in the view's OpenGL context. The record owns nothing: the
// caller deletes the texture through the facade.
struct QvTextureView {
  int name = 0;  // GL texture name; -1 = no texture
  int width = 0, height = 0;
  int format = 0;        // GL_RGB or GL_RGBA
  int bitsPerPixel = 0;  // 24 or 32
};

// A linked shader program and its two shaders (GL names; 0 = not created).
struct QvShaderProgram {
  int program = 0;
  int vertexShader = 0;
  int fragmentShader = 0;
};

static_assert(sizeof(QvVertexView) == 25 * 4, "QvVertexView is 25 words");
static_assert(sizeof(QvEdgeView) == 17 * 4, "QvEdgeView is 17 words");
static_assert(sizeof(QvFaceView) == 31 * 4, "QvFaceView is 31 words");
static_assert(sizeof(QvUVView) == 4 * 4, "QvUVView is 4 words");
static_assert(sizeof(Matrix4) == 16 * 4, "Matrix4 is 16 words");
static_assert(sizeof(QvSurfacePoint) == 12 * 4, "QvSurfacePoint is 12 words");
static_assert(sizeof(QvRayHit) == 36 * 4, "QvRayHit is 36 words");
static_assert(sizeof(QvTextureView) == 5 * 4, "QvTextureView is 5 words");
static_assert(sizeof(QvShaderProgram) == 3 * 4, "QvShaderProgram is 3 words");
static_assert(std::is_standard_layout<QvVertexView>::value &&
                  std::is_standard_layout<QvEdgeView>::value &&
                  std::is_standard_layout<QvFaceView>::value &&
                  std::is_standard_layout<QvUVView>::value &&
                  std::is_standard_layout<QvSurfacePoint>::value &&
                  std::is_standard_layout<QvRayHit>::value,
              "the records are plain layouts");
