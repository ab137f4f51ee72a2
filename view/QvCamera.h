// The orbit camera of the 3D view and every matrix it implies, computed in
// the program rather than read back from OpenGL, so that projections, rays
// and the navigation arithmetic run and are tested without a display.
//
// The one transform sequence, used by drawing, projecting and picking alike:
//   projection: perspective(m_fov, width / height, kNear, far)
//   modelview:  translate(0, 0, m_distance) * translate(-m_panX, -m_panY, 0)
//               * rotate(m_rotX, X) * rotate(m_rotY, Y) * translate(-m_target)
// with far = kFarDraw for drawing and projecting, kFarPick for picks and rays.
// Matrices are 16 floats, column-major, ready for glLoadMatrixf.
//
// Window coordinates have their origin at the top-left of the view, y down;
// OpenGL window coordinates (y up) appear only inside the projection code.
#pragma once

#include "geometry/QvVertex.h"

// What one projection needs, computed once for a whole list of points.
struct QvCameraFrame {
  float modelview[16];
  float projection[16];
  int viewport[4];  // x, y, width, height
};

class QvCamera {
 public:
  static constexpr float kNear = 0.01f;
  static constexpr float kFarDraw = 100.0f;  // drawing and the projections
  static constexpr float kFarPick = 20.0f;   // picks and view rays

  // Navigation modes chosen at a button press.
  enum { NAV_NONE = 0, NAV_ROTATE = 1, NAV_ZOOM = 2, NAV_PAN = 3 };
  // Buttons as the view counts them (m_buttonDown).
  enum { BUTTON_NONE = 0, BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 3 };

  // ---- state -----------------------------------------------------------------
  double m_rotX = 15.0;               // degrees about X (vertical drags)
  double m_rotY = -45.0;              // degrees about Y (horizontal drags)
  double m_distance = 0.0;            // along the viewing axis; negative puts the target ahead
  double m_panX = 0.0, m_panY = 0.0;  // screen-plane shift, applied before the rotations
  QvVertex m_target;                  // orbit centre (x, y, z only)
  float m_fov = 20.0f;                // vertical field of view, degrees ("FOV")
  int m_viewportWidth = 0, m_viewportHeight = 0;

  // Distance from the field of view alone (-1.1 / tan(fov / 2), -6 for a zero
  // field of view); pan and target to zero; angles kept. Sends nothing.
  void Reset();

  // ---- matrices ----------------------------------------------------------------
  // Width / height in double precision; 0 for an empty view. A view of height
  // 0 also gives 0, so its perspective stays the identity instead of dividing
  // by zero.
  double AspectRatio() const;
  // Perspective with the view's field of view, near plane kNear.
  void ProjectionMatrix(float farPlane, float out[16]) const;
  // A pick region of w x h pixels centred on the OpenGL window point (x, y)
  // (y up), then the perspective: what selection-mode picks load.
  void PickProjectionMatrix(double x, double y, double w, double h, float farPlane,
                            float out[16]) const;
  void ModelviewMatrix(float out[16]) const;
  // Viewport, projection (with the given far plane) and modelview.
  QvCameraFrame Frame(float farPlane) const;

  // ---- projections -------------------------------------------------------------
  // OpenGL window coordinates (y up) of a scene point; false when the point
  // lies in the eye plane (w = 0), where nothing is written.
  static bool ProjectGL(const QvCameraFrame& frame, float x, float y, float z, double& wx,
                        double& wy, double& wz);
  // Window coordinates (y down). With clamp, the OpenGL coordinates are first
  // limited to the viewport (0 .. w - 1, 0 .. h - 1), so the flipped y lies in
  // 1 .. h. False, and nothing written, for a point in the eye plane.
  static bool ProjectToWindow(const QvCameraFrame& frame, float x, float y, float z, int clamp,
                              float& sx, float& sy);
  // The scene point at OpenGL window point (wx, wy) (y up) and window depth
  // wz; false when the matrices are singular.
  static bool UnprojectGL(const QvCameraFrame& frame, double wx, double wy, double wz,
                          QvVertex& out);

  // ---- the eye and view rays ------------------------------------------------------
  // The eye in scene coordinates.
  QvVertex EyePosition() const;
  // Unit direction from the eye through window point (x, y) (y down), aimed
  // at the far picking plane.
  void RayDirection(float x, float y, QvVertex& dir) const;

  // ---- navigation arithmetic (pixel deltas) ---------------------------------------
  // Rotation about X wraps: above 360 becomes 0, below 0 becomes 360; the
  // rotation about Y is left unbounded.
  void Rotate(int dx, int dy, float speed);
  // Uses the larger delta, dy on a tie; dragging down or right comes closer.
  void Zoom(int dx, int dy, float speed);
  // The scene follows the pointer.
  void Pan(int dx, int dy, float speed);
  // A positive wheel rotation comes closer.
  void Wheel(int rotation, float speed);
  void Navigate(int mode, int dx, int dy, float rotateSpeed, float zoomSpeed, float panSpeed);
  // The mode a press of `button` chooses, by mouse type (1..3), with
  // `buttonHeld` the button already down before this press.
  static int ChooseNavigationMode(int mouseType, int button, int buttonHeld, bool alt, bool ctrl);

  // ---- 4 x 4 helpers (column-major) ------------------------------------------------
  static void Identity(float m[16]);
  // out = a * b; out may alias neither.
  static void Multiply(const float a[16], const float b[16], float out[16]);
  // false for a singular matrix.
  static bool Invert(const double m[16], double out[16]);
};
