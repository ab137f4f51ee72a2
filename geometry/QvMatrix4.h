// A 4 x 4 transform in the element order glMultMatrixf takes: elements 0-2
// the x axis, 4-6 the y axis, 8-10 the z axis, 12-14 the translation, and
// 3, 7, 11 = 0 and 15 = 1 for a rigid frame. The host facade passes it by
// value and the manipulators keep their frames in it, so its layout is fixed
// at sixteen floats.
#pragma once

struct Matrix4 {
  explicit Matrix4(int identity = 1);
  void SetIdentity();
  // Turns points by degrees about the unit axis, clockwise seen from the
  // axis tip: 90 about (0, 0, 1) takes (1, 0, 0) to (0, -1, 0).
  void SetRotation(float degrees, float ax, float ay, float az);
  // p -> x axis * p.x + y axis * p.y + z axis * p.z + translation.
  float* TransformPoint(float* out, const float* p) const;
  void Transform(float x, float y, float z, float* ox, float* oy, float* oz) const;

  void Copy(const float* sixteen);
  // The four columns with fourth components 0, 0, 0, 1, into out or, when
  // out is null, into this matrix.
  void SetFromAxes(const float* xAxis, const float* yAxis, const float* zAxis,
                   const float* translation, Matrix4* out = nullptr);
  void SetXAxis(float x, float y, float z);  // the column's fourth component becomes 0
  void SetYAxis(float x, float y, float z);
  void SetZAxis(float x, float y, float z);
  void SetTranslation(float x, float y, float z);  // element 15 becomes 1
  void GetXAxis(float* out) const;
  void GetYAxis(float* out) const;
  void GetZAxis(float* out) const;
  void GetTranslation(float* out) const;
  // out[4r + c] = sum over k of m[4r + k] * b[4k + c]: b applied after this
  // matrix. out may be this matrix or b.
  void Multiply(Matrix4* out, const Matrix4& b) const;
  // Moves the origin by (x, y, z) measured along the matrix's own axes.
  void Translate(float x, float y, float z);
  // A copy without the translation.
  void CopyRotation(Matrix4* out) const;
  // The transposed 3 x 3 part with no translation: the inverse of a
  // rotation.
  void Transpose3(Matrix4* out) const;

  float m[16];
};
