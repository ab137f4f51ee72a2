// The 4 x 4 frame record: element order, axis and translation setters, the
// product that applies one transform after another, and the rigid helpers.
#include <gtest/gtest.h>

#include "geometry/QvMatrix4.h"

namespace {

Matrix4 Translation(float x, float y, float z) {
  Matrix4 t;
  t.SetTranslation(x, y, z);
  return t;
}

// A rigid frame: axes (0 1 0), (-1 0 0), (0 0 1) (90 degrees about z), origin (1 2 3).
Matrix4 Turned() {
  Matrix4 m(0);
  const float x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1}, t[3] = {1, 2, 3};
  m.SetFromAxes(x, y, z, t);
  return m;
}

void ExpectPoint(const Matrix4& m, const float* p, float x, float y, float z) {
  float out[3];
  m.TransformPoint(out, p);
  EXPECT_NEAR(out[0], x, 1e-5f);
  EXPECT_NEAR(out[1], y, 1e-5f);
  EXPECT_NEAR(out[2], z, 1e-5f);
}

TEST(Matrix4, SetFromAxesWritesColumnsWithRigidFourthComponents) {
  const Matrix4 m = Turned();
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
  const float p[3] = {1, 0, 0};
  ExpectPoint(m, p, 1, 3, 3);

  // With an output the matrix itself is left alone.
  Matrix4 self, out(0);
  const float a[3] = {2, 0, 0}, b[3] = {0, 2, 0}, c[3] = {0, 0, 2}, t[3] = {5, 5, 5};
  self.SetFromAxes(a, b, c, t, &out);
  EXPECT_FLOAT_EQ(self.m[0], 1.0f);
  EXPECT_FLOAT_EQ(self.m[12], 0.0f);
  EXPECT_FLOAT_EQ(out.m[0], 2.0f);
  EXPECT_FLOAT_EQ(out.m[15], 1.0f);
}

TEST(Matrix4, AxisSettersClearTheFourthComponentAndTranslationSetsOne) {
  Matrix4 m(0);
  for (float& e : m.m) e = 7.0f;
  m.SetXAxis(1, 2, 3);
  m.SetYAxis(4, 5, 6);
  m.SetZAxis(7, 8, 9);
  m.SetTranslation(10, 11, 12);
  const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
  float v[3];
  m.GetYAxis(v);
  EXPECT_FLOAT_EQ(v[1], 5.0f);
  m.GetTranslation(v);
  EXPECT_FLOAT_EQ(v[2], 12.0f);
}

TEST(Matrix4, MultiplyAppliesTheArgumentAfterTheMatrix) {
  // Turn, then move: the point is turned about the frame first, then moved in world space.
  const Matrix4 m = Turned();
  Matrix4 r(0);
  m.Multiply(&r, Translation(0, 3, 0));
  const float p[3] = {1, 0, 0};
  ExpectPoint(r, p, 1, 6, 3);
  float axis[3];
  r.GetXAxis(axis);
  EXPECT_FLOAT_EQ(axis[1], 1.0f);

  // The output may be the matrix itself.
  Matrix4 same = Turned();
  same.Multiply(&same, Translation(0, 3, 0));
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(same.m[i], r.m[i]) << i;
}

TEST(Matrix4, TranslateMovesAlongTheMatrixsOwnAxes) {
  Matrix4 m = Turned();
  m.Translate(1, 0, 0);  // the frame's x axis is world y
  float t[3];
  m.GetTranslation(t);
  EXPECT_FLOAT_EQ(t[0], 1.0f);
  EXPECT_FLOAT_EQ(t[1], 3.0f);
  EXPECT_FLOAT_EQ(t[2], 3.0f);
}

TEST(Matrix4, Transpose3InvertsTheRotationAndCopyRotationDropsTheTranslation) {
  const Matrix4 m = Turned();
  Matrix4 rotation(0), inverse(0), both(0);
  m.CopyRotation(&rotation);
  m.Transpose3(&inverse);
  EXPECT_FLOAT_EQ(rotation.m[12], 0.0f);
  EXPECT_FLOAT_EQ(rotation.m[1], 1.0f);
  EXPECT_FLOAT_EQ(inverse.m[4], 1.0f);
  EXPECT_FLOAT_EQ(inverse.m[12], 0.0f);
  EXPECT_FLOAT_EQ(inverse.m[15], 1.0f);
  rotation.Multiply(&both, inverse);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(both.m[i], Matrix4().m[i], 1e-6f) << i;
}

}  // namespace
