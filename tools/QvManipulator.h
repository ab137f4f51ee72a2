// 3D drag handles. A Manipulator is the container a tool or an extension
// owns: its handles (ManipulatorWidget), the frame they are drawn in, two
// size factors and the current mouse ray. The owner draws it, asks the 3D
// view which handle lies under the pointer (Qv3DGLCanvas::PickManipulator,
// which calls DrawForPicking), activates that handle and turns each mouse ray
// into a point constrained by it (ComputeDrag) and two such points into a
// translation (DragActive).
//
// All of this is plain arithmetic; the drawing goes through a painter that
// the window side installs (tools/gui/QvManipulatorDraw.h). Without one the
// handles draw nothing.
#pragma once

#include <string>
#include <vector>

#include "geometry/QvMatrix4.h"

class ManipulatorWidget;

class QvManipulatorPainter {
 public:
  virtual ~QvManipulatorPainter() = default;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  // The selection name the next handle is picked under.
  virtual void LoadName(int name) = 0;
  // One visible handle; colour is false when drawing for picking.
  virtual void DrawWidget(ManipulatorWidget& widget, bool colour) = 0;
};

// Three-float helpers.
float Vec3Dot(const float* a, const float* b);
void Vec3Sub(const float* a, const float* b, float* out);
// The ray (origin, direction) taken as a line, t may be negative, against
// the plane through planePoint with that normal. Parallel (|R.N| < 0.0001):
// 0 and out is not written; else 1.
int RayPlaneIntersect(const float* normal, const float* rayDirection, const float* rayOrigin,
                      const float* planePoint, float* out);
// The point of segment a0-a1 closest to segment b0-b1 into out; returns the
// distance between the two closest points.
float SegmentSegmentClosest(const float* a0, const float* a1, const float* b0, const float* b1,
                            float* out);

class ManipulatorWidget {
 public:
  enum Kind { kAxis = 1, kPlane = 2, kScreenPlane = 3 };

  ManipulatorWidget(const char* name, int kind);
  virtual ~ManipulatorWidget() = default;
  ManipulatorWidget(const ManipulatorWidget&) = delete;
  ManipulatorWidget& operator=(const ManipulatorWidget&) = delete;

  virtual void Draw() {}
  virtual void DrawForPicking() {}
  // out := the identity translated by to - from, for the concrete kinds.
  virtual void Drag(const float* from, const float* to, Matrix4* out) {
    (void)from, (void)to, (void)out;
  }

  // The mouse ray held to this handle in the unscaled frame: the closest
  // point of the axis segment, or the ray's point in the handle's plane. A
  // ray parallel to that plane defines no point and writes nothing.
  void ConstrainRay(const float* rayDirection, const float* rayOrigin, const Matrix4& frame,
                    float* x, float* y, float* z) const;

  void SetOrigin(float x, float y, float z);
  void SetDirection(float x, float y, float z);
  // Read from the container's matrix.
  void GetContainerTranslation(float* x, float* y, float* z) const;
  void GetContainerXAxis(float* x, float* y, float* z) const;
  void GetContainerYAxis(float* x, float* y, float* z) const;
  void GetContainerZAxis(float* x, float* y, float* z) const;

  // The colour a coloured draw uses: hover wins over active.
  const float* CurrentColour() const;

  int m_kind;
  int m_active = 0;
  int m_hover = 0;
  float m_origin[3] = {0.0f, 0.0f, 0.0f};     // in the container's frame
  float m_direction[3] = {1.0f, 0.0f, 0.0f};  // in the container's frame
  float m_length = 1.0f;                      // of the axis constraint segment
  float m_lineWidth = 1.0f;
  std::string m_name;  // compared exactly, case included
  int m_visible = 1;

  // Links into the container, set by Manipulator::AddWidget.
  const Matrix4* m_containerMatrix = nullptr;
  const float* m_containerScale = nullptr;
  const float* m_rayOrigin = nullptr;
  const float* m_rayDirection = nullptr;
  const float* m_viewScale = nullptr;

  float m_colour[3] = {1.0f, 1.0f, 1.0f};  // the creator sets it
  float m_activeColour[3] = {1.0f, 1.0f, 0.0f};
  float m_hoverColour[3] = {1.0f, 1.0f, 1.0f};

 protected:
  // Hands a visible handle to the installed painter.
  void Paint(bool colour);
  static void Translation(const float* from, const float* to, Matrix4* out);
};

// A line from the origin along the direction; drags along that axis.
class MoveManipulatorWidget : public ManipulatorWidget {
 public:
  explicit MoveManipulatorWidget(const char* name) : ManipulatorWidget(name, kAxis) {}
  void Draw() override { Paint(true); }
  void DrawForPicking() override { Paint(false); }
  void Drag(const float* from, const float* to, Matrix4* out) override {
    Translation(from, to, out);
  }
};

// A square outline in the plane normal to the direction, spanned by its
// own x and z axes; drags in that plane.
class PlanarMoveManipulatorWidget : public ManipulatorWidget {
 public:
  explicit PlanarMoveManipulatorWidget(const char* name) : ManipulatorWidget(name, kPlane) {}
  void Draw() override { Paint(true); }
  void DrawForPicking() override { Paint(false); }
  void Drag(const float* from, const float* to, Matrix4* out) override {
    Translation(from, to, out);
  }
  float m_xAxis[3] = {1.0f, 0.0f, 0.0f};
  float m_zAxis[3] = {0.0f, 0.0f, 1.0f};
};

// A square outline in the container's frame; drags in the plane facing the
// viewer.
class ScreenMoveManipulatorWidget : public ManipulatorWidget {
 public:
  explicit ScreenMoveManipulatorWidget(const char* name) : ManipulatorWidget(name, kScreenPlane) {}
  void Draw() override { Paint(true); }
  void DrawForPicking() override { Paint(false); }
  void Drag(const float* from, const float* to, Matrix4* out) override {
    Translation(from, to, out);
  }
};

// A filled disc that always faces the viewer; drags in the plane facing the
// viewer. The disc's display list is made by the painter at the first draw,
// when the view's context is current, and kept for the widget's lifetime.
class WarpMoveManipulatorWidget : public ManipulatorWidget {
 public:
  explicit WarpMoveManipulatorWidget(const char* name) : ManipulatorWidget(name, kScreenPlane) {}
  void Draw() override { Paint(true); }
  void DrawForPicking() override { Paint(false); }
  void Drag(const float* from, const float* to, Matrix4* out) override {
    Translation(from, to, out);
  }
  unsigned m_displayList = 0;  // 0 until made
};

class Manipulator {
 public:
  Manipulator() = default;
  ~Manipulator();  // deletes every widget
  Manipulator(const Manipulator&) = delete;
  Manipulator& operator=(const Manipulator&) = delete;

  // The container takes ownership and links the widget to its matrix,
  // scale, ray and view scale.
  void AddWidget(ManipulatorWidget* widget);
  // -1 when no widget bears the name (exact, case-sensitive).
  int FindByName(const char* name) const;
  // Deactivates all, then activates the named widget if there is one.
  void ActivateByName(const char* name);
  // Clear the flag on every widget, then set it on widget index (-1: none).
  void SetHover(int index);
  void SetActive(int index);
  int AnyActive() const;
  int GetActive() const;  // the first active widget, -1 when none
  void SetLineWidth(float width);
  void SetVisibleAll(int visible);
  ManipulatorWidget* GetWidget(int index) const;         // null for -1 or out of range
  ManipulatorWidget* GetByName(const char* name) const;  // null when none bears it
  void SetVisibleByName(const char* name, int visible);
  int IsVisibleByName(const char* name) const;  // 0 when none bears it
  int GetCount() const { return static_cast<int>(m_widgets.size()); }

  void Draw();
  // Each widget under its index as the selection name.
  void DrawForPicking();

  // The container's ray constrained by each active widget in turn; nothing
  // is written when none is active.
  void ComputeDrag(float* x, float* y, float* z);
  // The Drag of each active widget; out is untouched when none is active.
  void DragActive(const float* from, const float* to, Matrix4* out);
  // t applied after the frame: a translation t moves the frame by t's
  // translation in world space.
  void ApplyTransform(const Matrix4& t);
  // A world direction in the frame's axes: multiplied by the transposed
  // rotation part of the matrix, or of other when it is given. flag is not
  // read.
  void ToLocalDirection(float x, float y, float z, float* ox, float* oy, float* oz, int flag,
                        const Matrix4* other) const;

  // The drawing used by every manipulator; null draws nothing.
  static void SetPainter(QvManipulatorPainter* painter);
  static QvManipulatorPainter* GetPainter();

  Matrix4 m_matrix;
  float m_scale = 1.0f;
  std::vector<ManipulatorWidget*> m_widgets;  // the index is the pick name
  float m_rayOrigin[3] = {0.0f, 0.0f, 0.0f};
  float m_rayDirection[3] = {0.0f, 0.0f, -1.0f};
  float m_viewScale = 1.0f;  // owners keep it at |camera distance|
};
