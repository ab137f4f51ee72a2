#include "geometry/QvMatrix4.h"

#include <algorithm>
#include <cmath>

namespace {

void SetColumn(float* m, int column, float x, float y, float z, float w) {
  m[4 * column + 0] = x;
  m[4 * column + 1] = y;
  m[4 * column + 2] = z;
  m[4 * column + 3] = w;
}

void GetColumn(const float* m, int column, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = m[4 * column + k];
}

}  // namespace

Matrix4::Matrix4(int identity) {
  if (identity)
    SetIdentity();
  else
    std::fill(m, m + 16, 0.0f);
}

void Matrix4::SetIdentity() {
  std::fill(m, m + 16, 0.0f);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::SetRotation(float degrees, float ax, float ay, float az) {
  const float r = degrees * 0.017453292f;
  const float c = std::cos(r), s = std::sin(r), k = 1.0f - c;
  const float rows[16] = {c + ax * ax * k,
                          ax * ay * k - az * s,
                          ax * az * k + ay * s,
                          0.0f,
                          ax * ay * k + az * s,
                          c + ay * ay * k,
                          ay * az * k - ax * s,
                          0.0f,
                          ax * az * k - ay * s,
                          ay * az * k + ax * s,
                          c + az * az * k,
                          0.0f,
                          0.0f,
                          0.0f,
                          0.0f,
                          1.0f};
  std::copy(rows, rows + 16, m);
}

float* Matrix4::TransformPoint(float* out, const float* p) const {
  const float x = p[0], y = p[1], z = p[2];
  for (int k = 0; k < 3; ++k) out[k] = m[k] * x + m[4 + k] * y + m[8 + k] * z + m[12 + k];
  return out;
}

void Matrix4::Transform(float x, float y, float z, float* ox, float* oy, float* oz) const {
  const float p[3] = {x, y, z};
  float out[3];
  TransformPoint(out, p);
  *ox = out[0];
  *oy = out[1];
  *oz = out[2];
}

void Matrix4::Copy(const float* sixteen) { std::copy(sixteen, sixteen + 16, m); }

void Matrix4::SetFromAxes(const float* xAxis, const float* yAxis, const float* zAxis,
                          const float* translation, Matrix4* out) {
  float* t = out ? out->m : m;
  SetColumn(t, 0, xAxis[0], xAxis[1], xAxis[2], 0.0f);
  SetColumn(t, 1, yAxis[0], yAxis[1], yAxis[2], 0.0f);
  SetColumn(t, 2, zAxis[0], zAxis[1], zAxis[2], 0.0f);
  SetColumn(t, 3, translation[0], translation[1], translation[2], 1.0f);
}

void Matrix4::SetXAxis(float x, float y, float z) { SetColumn(m, 0, x, y, z, 0.0f); }
void Matrix4::SetYAxis(float x, float y, float z) { SetColumn(m, 1, x, y, z, 0.0f); }
void Matrix4::SetZAxis(float x, float y, float z) { SetColumn(m, 2, x, y, z, 0.0f); }
void Matrix4::SetTranslation(float x, float y, float z) { SetColumn(m, 3, x, y, z, 1.0f); }

void Matrix4::GetXAxis(float* out) const { GetColumn(m, 0, out); }
void Matrix4::GetYAxis(float* out) const { GetColumn(m, 1, out); }
void Matrix4::GetZAxis(float* out) const { GetColumn(m, 2, out); }
void Matrix4::GetTranslation(float* out) const { GetColumn(m, 3, out); }

void Matrix4::Multiply(Matrix4* out, const Matrix4& b) const {
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[4 * row + k] * b.m[4 * k + c];
      r[4 * row + c] = sum;
    }
  out->Copy(r);
}

void Matrix4::Translate(float x, float y, float z) {
  for (int k = 0; k < 3; ++k) m[12 + k] += x * m[k] + y * m[4 + k] + z * m[8 + k];
}

void Matrix4::CopyRotation(Matrix4* out) const {
  out->Copy(m);
  out->m[12] = out->m[13] = out->m[14] = 0.0f;
}

void Matrix4::Transpose3(Matrix4* out) const {
  float r[16];
  std::fill(r, r + 16, 0.0f);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) r[4 * row + c] = m[4 * c + row];
  r[15] = 1.0f;
  out->Copy(r);
}
