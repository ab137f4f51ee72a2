/*
 * Computes products, lengths, ray hits, nearest points and 4x4 matrices from vertex positions. The
 * functions share no state: inputs come by reference or value, and results leave through the
 * return value or an output argument. Larger routines build on the smaller ones or on the
 * double-precision SegmentClosestApproach in the header. Degenerate input is mostly caught by an
 * exact comparison with zero before a division.
 */
#include "geometry/QvGeom.h"

#include <cmath>
#include <cstring>

float QvVertex::Dot(const QvVertex& a, const QvVertex& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

float QvVertex::Length(const QvVertex& a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

float QvVertex::Distance2(const QvVertex& a, const QvVertex& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

float* QvVertex::Position(float* out, const QvVertex& a) {
  out[0] = a.x;
  out[1] = a.y;
  out[2] = a.z;
  return out;
}

namespace QvGeom {

void Cross(QvVertex& out, const QvVertex& a, const QvVertex& b) {
  // The components are stored one at a time while a and b are still being read; with out aliasing
  // a, the new x would already spoil out.y.
  out.x = a.y * b.z - a.z * b.y;
  out.y = a.z * b.x - a.x * b.z;
  out.z = a.x * b.y - a.y * b.x;
}

void Sub(QvVertex& out, const QvVertex& a, const QvVertex& b) {
  out.x = a.x - b.x;
  out.y = a.y - b.y;
  out.z = a.z - b.z;
}

void Normalize(QvVertex& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len == 0.0f) return;
  v.x /= len;
  v.y /= len;
  v.z /= len;
}

void NormalizeVec3(float* v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0.0f) return;
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
}

float RayPlane(float ox, float oy, float oz, float dx, float dy, float dz,
               float px, float py, float pz, float nx, float ny, float nz) {
  // The normal need not be unit, since its length cancels in the quotient. From z = 5 along (0, 0,
  // -1) to the plane z = 0 with normal +z, denom is -1, no is 5 and t is 5.
  const float denom = nx * dx + ny * dy + nz * dz;
  if (denom == 0.0f) return -1.0f;
  const float no = nx * ox + ny * oy + nz * oz;
  const float np = nx * px + ny * py + nz * pz;
  return -(no - np) / denom;
}

float RaySphere(float ox, float oy, float oz, float dx, float dy, float dz,
                float cx, float cy, float cz, float radius) {
  const float lx = ox - cx, ly = oy - cy, lz = oz - cz;
  // With a unit direction the equation is t^2 + 2bt + c = 0, so its roots are -b -+ sqrt(b^2 - c).
  // Starting 5 before the centre of a unit sphere gives b = -5, c = 24, disc = 1 and t = 4.
  const float b = dx * lx + dy * ly + dz * lz;
  const float c = lx * lx + ly * ly + lz * lz - radius * radius;
  const float disc = b * b - c;
  // Written as a negation so that a NaN discriminant also counts as a miss.
  if (!(disc > 0.0f)) return 0.0f;
  return -b - std::sqrt(disc);
}

int PointSegmentDistance(const QvVertex& p, const QvVertex& a, const QvVertex& b,
                         float* distance, QvVertex* closest) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float len2 = dx * dx + dy * dy + dz * dz;
  if (len2 == 0.0f) return 0;  // a degenerate segment has no perpendicular foot
  const float u = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2;
  // Nothing is clamped here: a foot beyond either end returns 0 with both outputs untouched.
  if (u < 0.0f || u > 1.0f) return 0;
  const float fx = a.x + u * dx, fy = a.y + u * dy, fz = a.z + u * dz;
  const float ex = p.x - fx, ey = p.y - fy, ez = p.z - fz;
  *distance = std::sqrt(ex * ex + ey * ey + ez * ez);
  if (closest) {
    closest->x = fx;
    closest->y = fy;
    closest->z = fz;
  }
  return 1;
}

float SegmentSegmentDistance2(const QvVertex& a0, const QvVertex& a1, const QvVertex& b0,
                              const QvVertex& b1, float* closest) {
  // In double precision: the squared lengths of segments 1e-5 long and
  // their products stay far from the bottom of the range, and the test for
  // parallel directions compares like with like.
  const double p0[3] = {a0.x, a0.y, a0.z}, p1[3] = {a1.x, a1.y, a1.z};
  const double q0[3] = {b0.x, b0.y, b0.z}, q1[3] = {b1.x, b1.y, b1.z};
  double s = 0.0, t = 0.0;
  const double d2 = SegmentClosestApproach(p0, p1, q0, q1, s, t);
  for (int k = 0; k < 3; ++k) closest[k] = static_cast<float>(p0[k] + s * (p1[k] - p0[k]));
  return static_cast<float>(d2);
}

QvVertex& ClosestPointOnSegment(QvVertex& out, const QvVertex& a, const QvVertex& b,
                                const QvVertex& p) {
  float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (len == 0.0f) {  // both ends coincide: the nearest point is that end
    out = a;
    return out;
  }
  dx /= len;
  dy /= len;
  dz /= len;
  // The direction is already unit, so t is a length and is compared with len rather than 1.
  const float t = (p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz;
  if (t < 0.0f) {
    out = a;
  } else if (t > len) {
    out = b;
  } else {
    out = QvVertex(a.x + t * dx, a.y + t * dy, a.z + t * dz);
  }
  return out;
}

void ReflectionMatrix(float* m, const QvVertex& point, const QvVertex& normal) {
  const float n[3] = {normal.x, normal.y, normal.z};
  const float d = point.x * n[0] + point.y * n[1] + point.z * n[2];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      // This is I - 2nn^T, and the translation 2dn accounts for planes off the origin. For the
      // plane z = 1, m[10] = -1 and m[14] = 2, which sends z = 3 to -1.
      m[4 * c + r] = (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c];
    }
    m[4 * c + 3] = 0.0f;
  }
  m[12] = 2.0f * d * n[0];
  m[13] = 2.0f * d * n[1];
  m[14] = 2.0f * d * n[2];
  m[15] = 1.0f;
}

void CameraFromMatrix(const float* m, QvVertex& eye, QvVertex& up) {
  up.x = m[1];
  up.y = m[5];
  up.z = m[9];
  const float tx = m[12], ty = m[13], tz = m[14];
  // The eye is -R^T t: the transpose stands in for the inverse, which holds only while the upper
  // 3x3 is a pure rotation.
  eye.x = -(m[0] * tx + m[1] * ty + m[2] * tz);
  eye.y = -(m[4] * tx + m[5] * ty + m[6] * tz);
  eye.z = -(m[8] * tx + m[9] * ty + m[10] * tz);
}

void LookAtMatrix(float* m, const QvVertex& position, const QvVertex& target,
                  const QvVertex& up) {
  QvVertex z;
  Sub(z, target, position);
  Normalize(z);
  QvVertex x, y;
  // Neither cross product is normalised, so X and Y are unit only when up is unit and
  // perpendicular to Z.
  Cross(x, up, z);
  Cross(y, z, x);
  const float cols[4][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z},
                            {position.x, position.y, position.z}};
  for (int c = 0; c < 4; ++c) {
    m[4 * c + 0] = cols[c][0];
    m[4 * c + 1] = cols[c][1];
    m[4 * c + 2] = cols[c][2];
    m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
}

float InvSqrt(float x) {
  const float half = 0.5f * x;
  int i;
  std::memcpy(&i, &x, sizeof i);
  // Shifting the bits halves the exponent and subtracting negates it, giving a first guess that
  // one Newton step refines. For x = 4 the guess is about 0.483 and the result about 0.499.
  i = 0x5f3759df - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - half * y * y);
}

}  // namespace QvGeom
