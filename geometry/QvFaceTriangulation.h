// Splits a face of the file into triangles that stay inside it.
//
// The readers fan every face from its first corner, which is right for the
// convex faces almost every file holds and which other code relies on (a
// quad's diagonal runs from its first corner). A concave face fanned that way
// gets triangles outside itself, facing the other way; such a face is cut
// into ears instead, in the plane that best fits its corners, so that its
// triangles cover exactly the face, all in its winding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct QvObjModel;

struct QvFacePoint {
  double x = 0, y = 0, z = 0;
};

namespace QvFaceTriangulation {

// Three corner numbers (0 .. n - 1) of a face.
using Triangle = std::array<int, 3>;

// Whether the fan from corner 0 covers the face as it is drawn: every fan
// triangle faces the way the whole face does (one whose corners are in line,
// give or take rounding, faces neither way and is allowed). A face whose
// corners sum to no area keeps its fan: there is no better split to find.
bool FanFits(const QvFacePoint* points, size_t n);

// Faces of at least this many corners find the corners that could lie in an
// ear through a grid, or a tree of boxes where the grid would look at too
// many, instead of walking their whole ring: the same ears, in time far
// below quadratic in the corners, a comb's as a jagged ring's.
constexpr size_t kIndexFrom = 32;

// The n - 2 triangles of a face of n corners (n >= 3), each in the face's
// winding: the fan from corner 0 when it fits, else ears clipped in the
// face's best-fit plane. Never fails: corners that leave no clean ear (a
// face that crosses itself) are cut where the face turns most sharply.
// indexFrom is where the index takes over (the tests compare both ways).
void Triangulate(const QvFacePoint* points, size_t n, std::vector<Triangle>& out,
                 size_t indexFrom = kIndexFrom);

// The quick answer for a quad a, b, c, d (three floats each), most faces of
// most files: true when both fan triangles plainly face the way of the
// cross product of its diagonals, so its fan fits; false leaves it to
// RefitFace.
inline bool QuadFanPlainlyFits(const float* a, const float* b, const float* c, const float* d) {
  const double ab[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double ac[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  const double ad[3] = {double(d[0]) - a[0], double(d[1]) - a[1], double(d[2]) - a[2]};
  const double first[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                           ab[0] * ac[1] - ab[1] * ac[0]};
  const double second[3] = {ac[1] * ad[2] - ac[2] * ad[1], ac[2] * ad[0] - ac[0] * ad[2],
                            ac[0] * ad[1] - ac[1] * ad[0]};
  const double area[3] = {first[0] + second[0], first[1] + second[1], first[2] + second[2]};
  return first[0] * area[0] + first[1] * area[1] + first[2] * area[2] > 0 &&
         second[0] * area[0] + second[1] * area[1] + second[2] * area[2] > 0;
}

// Room reused from one face to the next while a file is read.
struct Scratch {
  std::vector<QvFacePoint> points;
  std::vector<int> vertices, normals, texCoords;
  std::vector<Triangle> triangles;
};

// The face whose fan fills model->triangles[first .. first + cornerCount - 3]
// is split again inside itself when its fan does not fit; its corners are
// read back from the fan, and the triangles keep their numbers (and so their
// group). Every vertex the face names must already hold its position.
void RefitFace(QvObjModel* model, uint32_t first, uint32_t cornerCount, Scratch& scratch);

}  // namespace QvFaceTriangulation
