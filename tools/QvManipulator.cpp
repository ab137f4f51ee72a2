/*
 * Turns mouse rays into constrained points and pairs of points into translations. The container
 * holds the ray and the frame; ComputeDrag passes both to the active handle, which finds the
 * nearest point on its axis or the ray's point in its plane. The owner then gives two such points
 * to DragActive and can apply the resulting matrix with ApplyTransform. Handles reach the
 * container's state through pointers set in AddWidget, and drawing goes through one painter shared
 * by all manipulators.
 */
#include "tools/QvManipulator.h"

#include <cmath>

namespace {

// Below this a denominator counts as zero and a parameter as exactly 0.
constexpr float kSmall = 0.0001f;
// The mouse ray is taken as a segment of this many ray lengths.
constexpr float kRaySegmentLength = 10.0f;

// Returned by reference so that SetPainter can assign to the one shared slot.
QvManipulatorPainter*& Painter() {
  static QvManipulatorPainter* painter = nullptr;
  return painter;
}

}  // namespace

float Vec3Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Vec3Sub(const float* a, const float* b, float* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

int RayPlaneIntersect(const float* normal, const float* rayDirection, const float* rayOrigin,
                      const float* planePoint, float* out) {
  const float den = Vec3Dot(rayDirection, normal);
  if (den > -kSmall && den < kSmall) return 0;
  float toPlane[3];
  Vec3Sub(planePoint, rayOrigin, toPlane);
  // For a ray from (0,0,5) along (0,0,-1) and the plane z = 0 with normal (0,0,1), den is -1, the
  // dot product is -5 and t is 5, which gives (0,0,0).
  const float t = Vec3Dot(normal, toPlane) / den;
  for (int k = 0; k < 3; ++k) out[k] = rayOrigin[k] + t * rayDirection[k];
  return 1;
}

// Keeps both parameters as fractions, sN/sD and tN/tD, and divides only after clamping. For a
// segment from (0,0,0) to (1,0,0) and another from (0.5,0,5) to (0.5,0,-5), den is 100 and both
// numerators are 50, so both parameters are 0.5, out is (0.5,0,0) and the distance is 0.
float SegmentSegmentClosest(const float* a0, const float* a1, const float* b0, const float* b1,
                            float* out) {
  float u[3], v[3], w[3];
  Vec3Sub(a1, a0, u);
  Vec3Sub(b1, b0, v);
  Vec3Sub(a0, b0, w);
  const float a = Vec3Dot(u, u), b = Vec3Dot(u, v), c = Vec3Dot(v, v);
  const float d = Vec3Dot(u, w), e = Vec3Dot(v, w);
  const float den = a * c - b * b;
  float sN, sD = den, tN, tD = den;
  if (den < kSmall) {  // parallel: any point of the first segment will do, take its start
    sN = 0.0f, sD = 1.0f, tN = e, tD = c;
  } else {
    sN = b * e - c * d;
    tN = a * e - b * d;
    // When the first parameter leaves 0..1 it is fixed at that end, and the second is solved again
    // as e / c for the start or (e + b) / c for the end.
    if (sN < 0.0f) {
      sN = 0.0f, tN = e, tD = c;
    } else if (sN > sD) {
      sN = sD, tN = e + b, tD = c;
    }
  }
  // The second segment's parameter clamped to its ends, the first one
  // recomputed for the clamped end.
  if (tN < 0.0f) {
    tN = 0.0f;
    // With the second parameter at 0 the best first one is -d / a, held to 0..1; at 1, in the
    // branch below, it is (b - d) / a. Setting sN to sD stands for exactly 1.
    if (-d < 0.0f)
      sN = 0.0f;
    else if (-d > a)
      sN = sD;
    else
      sN = -d, sD = a;
  } else if (tN > tD) {
    tN = tD;
    if (b - d < 0.0f)
      sN = 0.0f;
    else if (b - d > a)
      sN = sD;
    else
      sN = b - d, sD = a;
  }
  // The test on the numerator also avoids 0 / 0 when a segment has no length: if b0 equals b1,
  // both tN and tD are 0 and the parameter becomes 0.
  const float sc = std::fabs(sN) < kSmall ? 0.0f : sN / sD;
  const float tc = std::fabs(tN) < kSmall ? 0.0f : tN / tD;
  float gap[3];
  for (int k = 0; k < 3; ++k) {
    out[k] = a0[k] + sc * u[k];
    gap[k] = w[k] + sc * u[k] - tc * v[k];
  }
  return std::sqrt(Vec3Dot(gap, gap));
}

// ---- ManipulatorWidget ---------------------------------------------------------------

ManipulatorWidget::ManipulatorWidget(const char* name, int kind)
    : m_kind(kind), m_name(name ? name : "") {}

void ManipulatorWidget::ConstrainRay(const float* rayDirection, const float* rayOrigin,
                                     const Matrix4& frame, float* x, float* y, float* z) const {
  // The drawn size plays no part: the constraint works in the unscaled frame.
  float p[3], dir[3];
  frame.TransformPoint(p, m_origin);
  // The direction takes only the rotation part of the frame, while the origin above also takes its
  // translation.
  for (int k = 0; k < 3; ++k)
    dir[k] = frame.m[k] * m_direction[0] + frame.m[4 + k] * m_direction[1] +
             frame.m[8 + k] * m_direction[2];
  float result[3];
  if (m_kind == kAxis) {
    float end[3], rayEnd[3];
    for (int k = 0; k < 3; ++k) {
      end[k] = p[k] + m_length * dir[k];
      rayEnd[k] = rayOrigin[k] + kRaySegmentLength * rayDirection[k];
    }
    // The result stays on the handle's segment: with origin 0, direction x and length 1, a ray
    // crossing the axis at right angles at x = 3 gives x = 1.
    SegmentSegmentClosest(p, end, rayOrigin, rayEnd, result);
  } else {
    float normal[3];
    // A screen-plane handle uses the reversed ray as its normal, so its plane passes through the
    // handle's origin and faces the ray.
    for (int k = 0; k < 3; ++k) normal[k] = m_kind == kPlane ? dir[k] : -rayDirection[k];
    // On this return x, y and z keep what the caller had in them, so they must hold a usable point
    // beforehand.
    if (!RayPlaneIntersect(normal, rayDirection, rayOrigin, p, result)) return;
  }
  *x = result[0];
  *y = result[1];
  *z = result[2];
}

void ManipulatorWidget::SetOrigin(float x, float y, float z) {
  m_origin[0] = x, m_origin[1] = y, m_origin[2] = z;
}

void ManipulatorWidget::SetDirection(float x, float y, float z) {
  m_direction[0] = x, m_direction[1] = y, m_direction[2] = z;
}

namespace {

// Columns lie one after another in the array, four floats each, with the translation in column 3.
// A handle not yet added to a container has no matrix, and the outputs stay untouched.
void ReadColumn(const Matrix4* m, int column, float* x, float* y, float* z) {
  if (!m) return;
  *x = m->m[4 * column];
  *y = m->m[4 * column + 1];
  *z = m->m[4 * column + 2];
}

}  // namespace

void ManipulatorWidget::GetContainerTranslation(float* x, float* y, float* z) const {
  ReadColumn(m_containerMatrix, 3, x, y, z);
}
void ManipulatorWidget::GetContainerXAxis(float* x, float* y, float* z) const {
  ReadColumn(m_containerMatrix, 0, x, y, z);
}
void ManipulatorWidget::GetContainerYAxis(float* x, float* y, float* z) const {
  ReadColumn(m_containerMatrix, 1, x, y, z);
}
void ManipulatorWidget::GetContainerZAxis(float* x, float* y, float* z) const {
  ReadColumn(m_containerMatrix, 2, x, y, z);
}

const float* ManipulatorWidget::CurrentColour() const {
  if (m_hover) return m_hoverColour;
  if (m_active) return m_activeColour;
  return m_colour;
}

void ManipulatorWidget::Paint(bool colour) {
  // An invisible handle draws nothing and so can never be picked.
  if (!m_visible || !Painter()) return;
  Painter()->DrawWidget(*this, colour);
}

// Overwrites the whole of out; from (1,0,0) to (3,0,0) gives a translation of (2,0,0).
void ManipulatorWidget::Translation(const float* from, const float* to, Matrix4* out) {
  out->SetIdentity();
  out->SetTranslation(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
}

// ---- Manipulator ---------------------------------------------------------------------

Manipulator::~Manipulator() {
  for (ManipulatorWidget* w : m_widgets) delete w;
}

// The links point at the container's own members, so a new ray or scale reaches every handle
// without relinking. They hold only while the container stays at its address, which is why it
// cannot be copied.
void Manipulator::AddWidget(ManipulatorWidget* widget) {
  widget->m_containerMatrix = &m_matrix;
  widget->m_containerScale = &m_scale;
  widget->m_rayOrigin = m_rayOrigin;
  widget->m_rayDirection = m_rayDirection;
  widget->m_viewScale = &m_viewScale;
  m_widgets.push_back(widget);
}

// A null name matches nothing, and of several handles with the same name the first is found.
int Manipulator::FindByName(const char* name) const {
  for (size_t i = 0; i < m_widgets.size(); ++i)
    if (name && m_widgets[i]->m_name == name) return static_cast<int>(i);
  return -1;
}

void Manipulator::ActivateByName(const char* name) {
  SetActive(-1);
  const int i = FindByName(name);
  if (i >= 0) m_widgets[static_cast<size_t>(i)]->m_active = 1;
}

void Manipulator::SetHover(int index) {
  for (ManipulatorWidget* w : m_widgets) w->m_hover = 0;
  if (ManipulatorWidget* w = GetWidget(index)) w->m_hover = 1;
}

void Manipulator::SetActive(int index) {
  for (ManipulatorWidget* w : m_widgets) w->m_active = 0;
  if (ManipulatorWidget* w = GetWidget(index)) w->m_active = 1;
}

int Manipulator::AnyActive() const { return GetActive() >= 0 ? 1 : 0; }

int Manipulator::GetActive() const {
  for (size_t i = 0; i < m_widgets.size(); ++i)
    if (m_widgets[i]->m_active) return static_cast<int>(i);
  return -1;
}

void Manipulator::SetLineWidth(float width) {
  for (ManipulatorWidget* w : m_widgets) w->m_lineWidth = width;
}

void Manipulator::SetVisibleAll(int visible) {
  for (ManipulatorWidget* w : m_widgets) w->m_visible = visible;
}

// The range check lets callers pass on the -1 of a failed search and simply test for null.
ManipulatorWidget* Manipulator::GetWidget(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_widgets[static_cast<size_t>(index)];
}

ManipulatorWidget* Manipulator::GetByName(const char* name) const {
  return GetWidget(FindByName(name));
}

void Manipulator::SetVisibleByName(const char* name, int visible) {
  if (ManipulatorWidget* w = GetByName(name)) w->m_visible = visible;
}

int Manipulator::IsVisibleByName(const char* name) const {
  const ManipulatorWidget* w = GetByName(name);
  return w ? w->m_visible : 0;
}

void Manipulator::Draw() {
  QvManipulatorPainter* painter = Painter();
  if (!painter) return;
  painter->PushMatrix();
  for (ManipulatorWidget* w : m_widgets) w->Draw();
  painter->PopMatrix();
}

void Manipulator::DrawForPicking() {
  QvManipulatorPainter* painter = Painter();
  if (!painter) return;
  for (size_t i = 0; i < m_widgets.size(); ++i) {
    // A name is loaded even for a hidden handle, so the picked name remains the index into
    // m_widgets.
    painter->LoadName(static_cast<int>(i));
    m_widgets[i]->DrawForPicking();
  }
}

// Active handles write to the same three floats, so with several active the last one that writes
// decides.
void Manipulator::ComputeDrag(float* x, float* y, float* z) {
  for (ManipulatorWidget* w : m_widgets)
    if (w->m_active) w->ConstrainRay(m_rayDirection, m_rayOrigin, m_matrix, x, y, z);
}

void Manipulator::DragActive(const float* from, const float* to, Matrix4* out) {
  for (ManipulatorWidget* w : m_widgets)
    if (w->m_active) w->Drag(from, to, out);
}

void Manipulator::ApplyTransform(const Matrix4& t) { m_matrix.Multiply(&m_matrix, t); }

// Each output is the dot product with one axis of the frame, which undoes the rotation as long as
// the axes are unit length and perpendicular. With an x axis of (0,1,0), the world direction
// (0,1,0) gives ox = 1.
void Manipulator::ToLocalDirection(float x, float y, float z, float* ox, float* oy, float* oz,
                                   int flag, const Matrix4* other) const {
  (void)flag;
  const float* m = other ? other->m : m_matrix.m;
  *ox = m[0] * x + m[1] * y + m[2] * z;
  *oy = m[4] * x + m[5] * y + m[6] * z;
  *oz = m[8] * x + m[9] * y + m[10] * z;
}

void Manipulator::SetPainter(QvManipulatorPainter* painter) { Painter() = painter; }

QvManipulatorPainter* Manipulator::GetPainter() { return Painter(); }
