#include "geometry/QvFaceTriangulation.h"

#include <algorithm>
#include <cmath>

#include "geometry/QvObjModel.h"

namespace QvFaceTriangulation {

namespace {

// Squared sine of the angle under which three corners count as in line:
// corners that lie on one side of a face, written out in single precision,
// are off the line by about this much.
constexpr double kInLine2 = 1e-10;

struct Vec {
  double x, y, z;
};

inline Vec Sub(const QvFacePoint& a, const QvFacePoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Twice the face's area vector (its Newell normal): the sum of its fan
// triangles' area vectors, measured from corner 0 so that large coordinates
// do not swamp small faces.
Vec AreaVector(const QvFacePoint* p, size_t n) {
  Vec sum{0, 0, 0};
  for (size_t k = 1; k + 1 < n; ++k) {
    const Vec c = Cross(Sub(p[k], p[0]), Sub(p[k + 1], p[0]));
    sum.x += c.x;
    sum.y += c.y;
    sum.z += c.z;
  }
  return sum;
}

// Ears clipped in the plane through the face across its area vector.
// Clipping an ear makes its neighbours' angles smaller, changes no other
// corner's triangle and takes a corner away, so no ear stops being one and
// only the neighbours need to be looked at again.
void EarClip(const QvFacePoint* p, size_t n, const Vec& area, std::vector<Triangle>& out) {
  const double length = std::sqrt(Dot(area, area));
  const Vec normal{area.x / length, area.y / length, area.z / length};
  // A plane direction from the axis least along the normal.
  const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  const Vec axis = ax <= ay && ax <= az ? Vec{1, 0, 0} : (ay <= az ? Vec{0, 1, 0} : Vec{0, 0, 1});
  Vec e1 = Cross(normal, axis);
  const double e1Length = std::sqrt(Dot(e1, e1));
  e1 = {e1.x / e1Length, e1.y / e1Length, e1.z / e1Length};
  const Vec e2 = Cross(normal, e1);  // e1 x e2 = normal: the face winds positive

  std::vector<double> u(n), v(n);
  std::vector<int> prev(n), next(n);
  std::vector<char> convex(n), ear(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec d = Sub(p[i], p[0]);
    u[i] = Dot(d, e1);
    v[i] = Dot(d, e2);
    prev[i] = static_cast<int>(i == 0 ? n - 1 : i - 1);
    next[i] = static_cast<int>(i + 1 == n ? 0 : i + 1);
  }
  auto orient = [&](int a, int b, int c) {
    return (u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]);
  };
  auto distance2 = [&](int a, int b) {
    return (u[b] - u[a]) * (u[b] - u[a]) + (v[b] - v[a]) * (v[b] - v[a]);
  };
  // The sine of the turn at corner i, signed: positive where the face turns
  // left (convex), 0 for corners in line or on top of a neighbour.
  auto turn = [&](int i) {
    const double lengths = distance2(prev[i], i) * distance2(i, next[i]);
    return lengths > 0 ? orient(prev[i], i, next[i]) / std::sqrt(lengths) : 0.0;
  };
  // Twice the area of a triangle that rounding alone may give three corners
  // in line. Corners further off the line than that are taken as they lie,
  // however thin the triangle: every test below sees the same corners, so
  // they agree with each other.
  double extent = 0;
  for (size_t i = 0; i < n; ++i) extent = std::max({extent, std::fabs(u[i]), std::fabs(v[i])});
  const double onSide = 1e-12 * extent * extent;
  auto isConvex = [&](int i) { return orient(prev[i], i, next[i]) > onSide; };
  // A corner on the side the cut would make, or within rounding of it,
  // keeps the ear too: cutting there would leave the rest touching itself.
  auto samePlace = [&](int a, int b) { return u[a] == u[b] && v[a] == v[b]; };
  auto isEar = [&](int i) {
    if (!convex[i]) return false;
    const int a = prev[i], c = next[i];
    for (int j = next[c]; j != a; j = next[j]) {
      if (samePlace(j, a) || samePlace(j, i) || samePlace(j, c)) continue;
      if (orient(a, i, j) >= -onSide && orient(i, c, j) >= -onSide && orient(c, a, j) >= -onSide) {
        return false;
      }
    }
    return true;
  };
  auto classifyAll = [&](int start, size_t count) {
    int i = start;
    for (size_t s = 0; s < count; ++s, i = next[i]) convex[i] = isConvex(i);
    for (size_t s = 0; s < count; ++s, i = next[i]) ear[i] = isEar(i);
  };

  auto findEar = [&](int start, size_t count) {
    int i = start;
    for (size_t s = 0; s < count; ++s, i = next[i]) {
      if (ear[i]) return i;
    }
    return -1;
  };

  size_t left = n;
  int cursor = 0;
  classifyAll(cursor, left);
  bool stale = false;  // set after a corner was cut that was no clean ear
  while (left > 3) {
    // Flags are kept up to date around each cut only; all corners are looked
    // at afresh before giving up on a clean ear.
    bool fresh = stale;
    if (stale) classifyAll(cursor, left);
    int found = findEar(cursor, left);
    if (found < 0 && !fresh) {
      classifyAll(cursor, left);
      found = findEar(cursor, left);
    }
    const bool clean = found >= 0;
    if (!clean) {
      // No clean ear (the face crosses or touches itself). A corner in line
      // with its neighbours, or on top of one, is cut first: that takes no
      // area from the face. Else the cut is where it turns most sharply to
      // the left.
      double best = -2.0;
      int i = cursor;
      for (size_t s = 0; s < left; ++s, i = next[i]) {
        if (std::fabs(orient(prev[i], i, next[i])) <= onSide) {
          found = i;
          break;
        }
        const double t = turn(i);
        if (t > best) {
          best = t;
          found = i;
        }
      }
    }
    const int a = prev[found], c = next[found];
    out.push_back({a, found, c});
    next[a] = c;
    prev[c] = a;
    --left;
    cursor = c;
    stale = !clean;
    if (clean) {
      convex[a] = isConvex(a);
      convex[c] = isConvex(c);
      ear[a] = isEar(a);
      ear[c] = isEar(c);
    }
  }
  out.push_back({prev[cursor], cursor, next[cursor]});
}

}  // namespace

bool FanFits(const QvFacePoint* points, size_t n) {
  if (n < 4) return true;
  const Vec area = AreaVector(points, n);
  if (Dot(area, area) == 0) return true;
  for (size_t k = 1; k + 1 < n; ++k) {
    const Vec a = Sub(points[k], points[0]), b = Sub(points[k + 1], points[0]);
    const Vec c = Cross(a, b);
    if (Dot(c, area) < 0 && Dot(c, c) > kInLine2 * Dot(a, a) * Dot(b, b)) return false;
  }
  return true;
}

void Triangulate(const QvFacePoint* points, size_t n, std::vector<Triangle>& out) {
  out.clear();
  if (n < 3) return;
  if (FanFits(points, n)) {
    for (size_t k = 1; k + 1 < n; ++k)
      out.push_back({0, static_cast<int>(k), static_cast<int>(k + 1)});
    return;
  }
  EarClip(points, n, AreaVector(points, n), out);
}

void RefitFace(QvObjModel* model, uint32_t first, uint32_t cornerCount, Scratch& scratch) {
  const size_t n = cornerCount;
  if (n < 4) return;
  QvObjTriangle* fan = &model->triangles[first];
  if (n == 4) {
    const float* v = model->vertices.data();
    if (QuadFanPlainlyFits(
            &v[3 * size_t(fan[0].vertexIndices[0])], &v[3 * size_t(fan[0].vertexIndices[1])],
            &v[3 * size_t(fan[0].vertexIndices[2])], &v[3 * size_t(fan[1].vertexIndices[2])]))
      return;
  }
  // Corner k of the fan: the first triangle holds corners 0, 1 and 2, each
  // further triangle one more corner in its last place.
  auto triangleOf = [](size_t k) { return k < 2 ? 0 : k - 2; };
  auto slotOf = [](size_t k) { return k < 2 ? static_cast<int>(k) : 2; };
  scratch.points.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const int vertex = fan[triangleOf(k)].vertexIndices[slotOf(k)];
    const float* position = &model->vertices[3 * static_cast<size_t>(vertex)];
    scratch.points[k] = {position[0], position[1], position[2]};
  }
  if (FanFits(scratch.points.data(), n)) return;

  scratch.vertices.resize(n);
  scratch.normals.resize(n);
  scratch.texCoords.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const QvObjTriangle& t = fan[triangleOf(k)];
    scratch.vertices[k] = t.vertexIndices[slotOf(k)];
    scratch.normals[k] = t.normalIndices[slotOf(k)];
    scratch.texCoords[k] = t.texCoordIndices[slotOf(k)];
  }
  scratch.triangles.clear();
  EarClip(scratch.points.data(), n, AreaVector(scratch.points.data(), n), scratch.triangles);
  for (size_t i = 0; i < scratch.triangles.size(); ++i) {
    QvObjTriangle& t = fan[i];
    for (int c = 0; c < 3; ++c) {
      const int k = scratch.triangles[i][c];
      t.vertexIndices[c] = scratch.vertices[k];
      t.normalIndices[c] = scratch.normals[k];
      t.texCoordIndices[c] = scratch.texCoords[k];
    }
  }
}

}  // namespace QvFaceTriangulation
