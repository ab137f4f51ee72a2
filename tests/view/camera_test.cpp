// The camera's matrices against the textbook perspective and look-at
// matrices, projections and rays, and the navigation arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/QvFixtures.h"
#include "view/QvCamera.h"

namespace {

const double kPi = 3.14159265358979323846;

// The perspective matrix as the GL utility library documents it.
void TextbookPerspective(double fovy, double aspect, double n, double f, double m[16]) {
  // The matrix is column-major, as GL takes it: m[4 * c + r] holds row r of column c, so m[11] =
  // -1 sits in the bottom row and makes clip w equal to -z.
  for (int i = 0; i < 16; ++i) m[i] = 0.0;
  // fovy is the full angle in degrees, so fovy * pi / 360 is half of it in radians; 90 degrees
  // gives a cot of 1.
  const double cot = 1.0 / std::tan(fovy * kPi / 360.0);
  m[0] = cot / aspect;
  m[5] = cot;
  // Together with m[14] this takes depth -n to -1 and -f to +1. At z = -n the clip z comes to -n
  // and w to n, hence -1 after the divide.
  m[10] = (f + n) / (n - f);
  m[11] = -1.0;
  m[14] = 2.0 * f * n / (n - f);
}

// The look-at matrix as the GL utility library documents it.
void TextbookLookAt(const double eye[3], const double centre[3], const double up[3], double m[16]) {
  // f is the viewing direction. The eye must differ from the centre and up must not be parallel to
  // f, or one of the two normalisations below divides by zero.
  double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
  const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (double& c : f) c /= fl;
  double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                 f[0] * up[1] - f[1] * up[0]};
  const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (double& c : s) c /= sl;
  const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                       s[0] * f[1] - s[1] * f[0]};
  for (int i = 0; i < 16; ++i) m[i] = 0.0;
  // The side, up and backward vectors become the rows of the rotation, so each pass fills one
  // column.
  for (int c = 0; c < 3; ++c) {
    m[4 * c + 0] = s[c];
    m[4 * c + 1] = u[c];
    m[4 * c + 2] = -f[c];
  }
  m[15] = 1.0;
  // The translation is minus the rotated eye, which brings the eye to the origin. It reads the
  // rotation back out of m, so it has to follow the loop above.
  for (int r = 0; r < 3; ++r) m[12 + r] = -(m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2]);
}

// R^T v for the camera's rotation R = Rx(rotX) Ry(rotY): turns a vector of
// eye space into scene space.
void EyeToScene(double rotX, double rotY, const double v[3], double out[3]) {
  const double ax = rotX * kPi / 180.0, ay = rotY * kPi / 180.0;
  const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
  // Stored by rows as r[row][column]; the loop below reads it by columns, which applies the
  // transpose, the inverse of a rotation. With rotX 0 and rotY 90, eye-space (0, 0, 1) becomes
  // (-1, 0, 0) in the scene.
  const double r[3][3] = {{cy, 0, sy}, {sx * sy, cx, -sx * cy}, {-cx * sy, sx, cx * cy}};
  // out must not be the same array as v, since out[0] is written before v[0] is read for the other
  // two components.
  for (int i = 0; i < 3; ++i) out[i] = r[0][i] * v[0] + r[1][i] * v[1] + r[2][i] * v[2];
}

// distance is passed as the camera stores it, negative in front of the eye: -5 puts the eye 5
// units back from the target. The default 800 x 600 viewport is what gives the pick test its
// centre of (400, 300).
QvCamera MakeCamera(double rotX, double rotY, double distance, double panX, double panY, float tx,
                    float ty, float tz, int w = 800, int h = 600) {
  QvCamera c;
  c.m_rotX = rotX;
  c.m_rotY = rotY;
  c.m_distance = distance;
  c.m_panX = panX;
  c.m_panY = panY;
  c.m_target = QvVertex(tx, ty, tz);
  c.m_viewportWidth = w;
  c.m_viewportHeight = h;
  return c;
}

}  // namespace

TEST(Camera, PerspectiveMatchesTheTextbookMatrix) {
  struct Case {
    float fov;
    int w, h;
    float far;
  } cases[] = {{20, 800, 600, 100}, {20, 800, 600, 20}, {45, 640, 480, 100}, {90, 300, 900, 20}};
  for (const Case& k : cases) {
    QvCamera c;
    c.m_fov = k.fov;
    c.m_viewportWidth = k.w;
    c.m_viewportHeight = k.h;
    float got[16];
    c.ProjectionMatrix(k.far, got);
    double want[16];
    // The near plane of 0.01 is not handed to the camera, so this expectation also pins the
    // camera's own near distance.
    TextbookPerspective(k.fov, double(k.w) / k.h, 0.01, k.far, want);
    // The tolerance grows with the size of the entry, since the camera's result is in single
    // precision and the reference in double.
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(got[i], want[i], 1e-5 * (1 + std::fabs(want[i]))) << k.fov << " " << i;
  }
}

// A view without width or height has no aspect ratio. The camera must answer 0 and an identity
// matrix instead of dividing by zero.
TEST(Camera, EmptyViewLeavesTheProjectionIdentity) {
  for (auto size : {std::pair<int, int>{0, 600}, {800, 0}, {0, 0}}) {
    QvCamera c;
    c.m_viewportWidth = size.first;
    c.m_viewportHeight = size.second;
    EXPECT_EQ(c.AspectRatio(), 0.0);
    float m[16];
    c.ProjectionMatrix(QvCamera::kFarDraw, m);
    // In a 4 x 4 matrix the indices divisible by 5 (0, 5, 10, 15) are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
  }
}

// The expected matrix is built from an eye, a centre and an up vector, not from the camera's own
// chain of rotations and translations, so a wrong order or sign there shows up. Angles such as 300
// and -720 check that values outside one half turn work too.
TEST(Camera, ModelviewMatchesTheLookAtOfTheOrbit) {
  struct Case {
    double rotX, rotY, distance, panX, panY;
    float tx, ty, tz;
  } cases[] = {
      {0, 0, -5, 0, 0, 0, 0, 0},           {15, -45, -6.238, 0, 0, 0, 0, 0},
      {30, 60, -2, 0, 0, 0.5f, -0.25f, 1}, {300, -720, -1, 0.1, -0.2, 0.3f, 0.2f, -0.1f},
      {89, 10, -3, -0.5, 0.5, 0, 1, 0},
  };
  for (const Case& k : cases) {
    const QvCamera c = MakeCamera(k.rotX, k.rotY, k.distance, k.panX, k.panY, k.tx, k.ty, k.tz);
    float got[16];
    c.ModelviewMatrix(got);
    // The eye looks at target + pan (in eye space) from -distance behind it.
    const double panEye[3] = {k.panX, k.panY, 0.0};
    // The stored distance is negative, so its negation lies on the positive z axis of eye space,
    // behind the centre.
    const double backEye[3] = {0.0, 0.0, -k.distance};
    // Up is turned along with the view, which keeps it square to the viewing direction. A fixed
    // scene up would be almost parallel to it at a pitch of 89 degrees.
    const double upEye[3] = {0.0, 1.0, 0.0};
    double pan[3], back[3], up[3];
    EyeToScene(k.rotX, k.rotY, panEye, pan);
    EyeToScene(k.rotX, k.rotY, backEye, back);
    EyeToScene(k.rotX, k.rotY, upEye, up);
    const double centre[3] = {k.tx + pan[0], k.ty + pan[1], k.tz + pan[2]};
    const double eye[3] = {centre[0] + back[0], centre[1] + back[1], centre[2] + back[2]};
    double want[16];
    TextbookLookAt(eye, centre, up, want);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 2e-5) << k.rotX << " " << i;

    // The eye position must include the pan as well as the orbit, because the pan moves centre and
    // eye together.
    const QvVertex e = c.EyePosition();
    EXPECT_NEAR(e.x, eye[0], 1e-4);
    EXPECT_NEAR(e.y, eye[1], 1e-4);
    EXPECT_NEAR(e.z, eye[2], 1e-4);
  }
}

TEST(Camera, ProjectAndUnprojectRoundTrip) {
  const QvCamera c = MakeCamera(15, -45, -6.238, 0.05, -0.03, 0.1f, 0.2f, -0.3f);
  // Both far planes are tried because the depth wz depends on them; unprojecting needs the very
  // frame that produced it.
  for (float far : {QvCamera::kFarDraw, QvCamera::kFarPick}) {
    const QvCameraFrame frame = c.Frame(far);
    const float pts[][3] = {{0, 0, 0}, {1, 0.5f, -0.25f}, {-1, -1, 1}, {0.3f, 0.9f, 0.1f}};
    for (const auto& p : pts) {
      double wx, wy, wz;
      ASSERT_TRUE(QvCamera::ProjectGL(frame, p[0], p[1], p[2], wx, wy, wz));
      QvVertex back;
      ASSERT_TRUE(QvCamera::UnprojectGL(frame, wx, wy, wz, back));
      EXPECT_NEAR(back.x, p[0], 1e-3);
      EXPECT_NEAR(back.y, p[1], 1e-3);
      EXPECT_NEAR(back.z, p[2], 1e-3);
    }
  }
}

TEST(Camera, TargetProjectsToTheCentreOfTheView) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.ResetView();
  // Set after ResetView, which puts the target back to the origin.
  scene.m_target = QvVertex(0.2f, -0.1f, 0.4f);
  int x = -1, y = -1;
  scene.ProjectPoint(scene.m_target, 0, x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
}

TEST(Camera, ProjectionsFlipYToTheTopLeftOrigin) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  // With both angles zero the scene's x and y axes line up with the screen's, so a step along one
  // leaves the other coordinate unchanged.
  scene.m_rotX = 0;
  scene.m_rotY = 0;
  scene.ResetView();
  // Up in the scene is up on the screen, so its window y is smaller.
  int x0, y0, x1, y1;
  scene.ProjectPoint(QvVertex(0, 0, 0), 0, x0, y0);
  scene.ProjectPoint(QvVertex(0, 0.2f, 0), 0, x1, y1);
  EXPECT_EQ(x1, x0);
  EXPECT_LT(y1, y0);
  scene.ProjectPoint(QvVertex(0.2f, 0, 0), 0, x1, y1);
  EXPECT_GT(x1, x0);
}

TEST(Camera, ClampedProjectionKeepsToTheView) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.m_rotX = 0;
  scene.m_rotY = 0;
  scene.ResetView();
  // Five units from the target in each direction lies well outside the view, so each point meets
  // one limit of the clamp.
  const int left = scene.AddVertexAt(-5, 0, 0), right = scene.AddVertexAt(5, 0, 0);
  const int below = scene.AddVertexAt(0, -5, 0), above = scene.AddVertexAt(0, 5, 0);
  scene.ProjectVertices(1);
  EXPECT_EQ(scene.m_vertices[left].screenX, 0.0f);
  EXPECT_EQ(scene.m_vertices[right].screenX, 799.0f);
  // The clamp comes before the flip, so y lies in 1 .. height.
  EXPECT_EQ(scene.m_vertices[below].screenY, 600.0f);
  // Worked through for a height of 600: a y clamped to 599 from the bottom flips to 600 - 599 = 1,
  // and one clamped to 0 flips to 600.
  EXPECT_EQ(scene.m_vertices[above].screenY, 1.0f);
  // This overwrites the same screenX and screenY fields, so the clamped values have to be checked
  // first.
  scene.ProjectVerticesUnclamped();
  EXPECT_LT(scene.m_vertices[left].screenX, 0.0f);
  EXPECT_GT(scene.m_vertices[below].screenY, 600.0f);
}

TEST(Camera, FaceCentresProjectLikePoints) {
  QvTestScene scene;
  scene.m_viewportWidth = 640;
  scene.m_viewportHeight = 480;
  scene.ResetView();
  BuildQuadGrid(scene, 2, 1);
  // Without a face the loop below would check nothing and still pass.
  ASSERT_GT(scene.m_numFaces, 0);
  scene.ProjectFaceCentres();
  for (int f = 0; f < scene.m_numFaces; ++f) {
    const QvFace& face = scene.m_faces[f];
    int x, y;
    scene.ProjectPoint(QvVertex(face.cx, face.cy, face.cz), 0, x, y);
    // ProjectPoint gives whole pixels while the face keeps its screen position as a float, so the
    // fraction is cut off before comparing.
    EXPECT_EQ(x, static_cast<int>(face.screenX));
    EXPECT_EQ(y, static_cast<int>(face.screenY));
  }
}

TEST(Camera, RayThroughTheCentrePixelPointsAtTheTarget) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.ResetView();
  scene.m_target = QvVertex(0.3f, 0.1f, -0.2f);
  QvVertex dir, eye;
  scene.PixelRayDirection(400, 300, dir);
  scene.GetCameraPosition(eye);
  QvVertex want(scene.m_target.x - eye.x, scene.m_target.y - eye.y, scene.m_target.z - eye.z);
  const float len = QvVertex::Length(want);
  EXPECT_NEAR(QvVertex::Length(dir), 1.0f, 1e-5);
  // One pixel at this distance subtends well under a thousandth.
  EXPECT_NEAR(dir.x, want.x / len, 1e-3);
  EXPECT_NEAR(dir.y, want.y / len, 1e-3);
  EXPECT_NEAR(dir.z, want.z / len, 1e-3);
}

TEST(Camera, RaysPassThroughTheProjectedPoint) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.m_rotX = 40;
  scene.m_rotY = 70;
  scene.ResetView();
  // The pan comes after ResetView, which would clear it, and before the frame is taken, so that
  // projection and ray see the same view.
  scene.m_panX = 0.02;
  const QvVertex p(0.4f, -0.3f, 0.25f);
  const QvCameraFrame frame = scene.Camera().Frame(QvCamera::kFarDraw);
  float sx, sy;
  // The window position stays fractional here; rounding it to a pixel would bend the ray away from
  // the point.
  ASSERT_TRUE(QvCamera::ProjectToWindow(frame, p.x, p.y, p.z, 0, sx, sy));
  QvVertex dir, eye;
  scene.PointRayDirection(sx, sy, dir);
  scene.GetCameraPosition(eye);
  QvVertex toP(p.x - eye.x, p.y - eye.y, p.z - eye.z);
  const float len = QvVertex::Length(toP);
  // For a dir of unit length this is the cosine of the angle between the ray and the line to the
  // point, 1 when they coincide.
  EXPECT_NEAR(QvVertex::Dot(dir, toP) / len, 1.0f, 1e-5);
}

TEST(Camera, ResetViewKeepsTheAnglesAndNotifies) {
  QvTestScene scene;
  scene.m_rotX = 33;
  scene.m_rotY = 77;
  scene.m_panX = 0.5;
  scene.m_target = QvVertex(1, 2, 3);
  scene.ResetView();
  EXPECT_NEAR(scene.m_distance, -6.238, 0.0005);
  EXPECT_EQ(scene.m_rotX, 33);
  EXPECT_EQ(scene.m_rotY, 77);
  EXPECT_EQ(scene.m_panX, 0.0);
  EXPECT_EQ(scene.m_target.x, 0.0f);
  EXPECT_EQ(scene.m_target.z, 0.0f);
  // Comparing the whole list also rules out a second or an unrelated notification.
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_VIEW_RESET});
  // A field of view of zero offers no angle to fit the distance to, so the reset must fall back to
  // exactly -6.
  scene.m_fov = 0;
  scene.ResetView();
  EXPECT_EQ(scene.m_distance, -6.0);
}

TEST(Camera, CenterViewOnTheSelection) {
  QvTestScene scene;
  const int a = scene.AddVertexAt(1, 0, 0), b = scene.AddVertexAt(3, 2, 0);
  // This vertex stays unselected; if it were counted, the target would move away from the selected
  // one.
  scene.AddVertexAt(9, 9, 9);
  scene.SetVertexSelected(a, 1);
  scene.CenterView();
  EXPECT_FLOAT_EQ(scene.m_target.x, 1.0f);
  EXPECT_EQ(scene.m_distance, -1.0);

  // A selected edge and its two selected ends: the ends count twice.
  scene.AddEdge(a, b, 1);
  scene.SetVertexSelected(b, 1);
  scene.SetEdgeSelected(scene.FindEdge(a, b), 1);
  scene.m_panX = 0.3;
  // The first CenterView already left its codes here, and the comparison below expects those of
  // the second call alone.
  scene.recorder.codes.clear();
  scene.CenterView();
  // The mean over both vertices and both edge ends is (1 + 3 + 1 + 3) / 4 = 2 in x and (0 + 2 + 0
  // + 2) / 4 = 1 in y. Counting both ends twice leaves it where the plain mean would be.
  EXPECT_FLOAT_EQ(scene.m_target.x, 2.0f);
  EXPECT_FLOAT_EQ(scene.m_target.y, 1.0f);
  EXPECT_EQ(scene.m_panX, 0.0);
  EXPECT_EQ(scene.recorder.codes, (std::vector<int>{NOTIFY_VIEW_RESET, NOTIFY_VIEW_CENTERED}));
}

// With no selection and an empty scene there is nothing to centre on, yet the centred notification
// must still follow the reset one.
TEST(Camera, CenterViewWithNothingUnderThePointerResets) {
  QvTestScene scene;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.m_target = QvVertex(1, 1, 1);
  scene.CenterView();
  EXPECT_EQ(scene.m_target.x, 0.0f);
  EXPECT_NEAR(scene.m_distance, -6.238, 0.0005);
  EXPECT_EQ(scene.recorder.codes, (std::vector<int>{NOTIFY_VIEW_RESET, NOTIFY_VIEW_CENTERED}));
}

TEST(Camera, NavigationArithmetic) {
  QvCamera c;
  // The wrap jumps to the limit and drops the excess: 359.5 + 1 = 360.5 becomes 0, not 0.5, and
  // 0.5 - 1 = -0.5 becomes 360, not 359.5.
  c.m_rotX = 359.5;
  c.Rotate(0, 100, 1.0f);  // +1 degree: past 360 wraps to 0
  EXPECT_EQ(c.m_rotX, 0.0);
  c.m_rotX = 0.5;
  c.Rotate(0, -100, 1.0f);  // below 0 wraps to 360
  EXPECT_EQ(c.m_rotX, 360.0);
  c.m_rotY = 0;
  // Each call adds 100 degrees, and rotY is not wrapped, so five calls reach 500.
  for (int i = 0; i < 5; ++i) c.Rotate(10000, 0, 1.0f);
  EXPECT_NEAR(c.m_rotY, 500.0, 1e-9);

  // The larger movement by absolute value decides, at 0.001 a pixel: (6, -5) follows dx and (-7,
  // 2) gives -0.007. On a tie, as in (5, -5), dy wins.
  struct ZoomCase {
    int dx, dy;
    double change;
  } zooms[] = {{5, -5, -0.005}, {6, -5, 0.006}, {0, 3, 0.003}, {-7, 2, -0.007}};
  for (const ZoomCase& z : zooms) {
    c.m_distance = -2.0;
    c.Zoom(z.dx, z.dy, 1.0f);
    EXPECT_NEAR(c.m_distance, -2.0 + z.change, 1e-12) << z.dx << "," << z.dy;
  }
  c.m_panX = c.m_panY = 0;
  // Both axes move by 0.0004 a pixel at this speed but with opposite signs: 10 pixels lower panX
  // by 0.004, 20 raise panY by 0.008.
  c.Pan(10, 20, 2.0f);
  EXPECT_NEAR(c.m_panX, -0.004, 1e-12);
  EXPECT_NEAR(c.m_panY, 0.008, 1e-12);
  // The zoom cases left the distance at -2.007, so it is set again before the wheel. The wheel
  // step then brings it nearer to zero, which moves the eye closer.
  c.m_distance = -2.0;
  c.Wheel(120, 1.0f);
  EXPECT_NEAR(c.m_distance, -1.94, 1e-12);
}

TEST(Camera, NavigationModeByMouseType) {
  using C = QvCamera;
  // With mouse type 1, a second button held turns left or middle into zooming. With type 3 the
  // left and right buttons give no navigation even with alt down, and the modifiers choose among
  // the modes of the middle button.
  struct Case {
    int type, button, held;
    bool alt, ctrl;
    int mode;
  } cases[] = {
      {1, C::BUTTON_LEFT, 0, false, false, C::NAV_ROTATE},
      {1, C::BUTTON_LEFT, C::BUTTON_MIDDLE, false, false, C::NAV_ZOOM},
      {1, C::BUTTON_RIGHT, 0, false, false, C::NAV_ZOOM},
      {1, C::BUTTON_MIDDLE, 0, false, false, C::NAV_PAN},
      {1, C::BUTTON_MIDDLE, C::BUTTON_LEFT, false, false, C::NAV_ZOOM},
      {2, C::BUTTON_LEFT, 0, false, false, C::NAV_PAN},
      {2, C::BUTTON_RIGHT, 0, false, false, C::NAV_ROTATE},
      {2, C::BUTTON_MIDDLE, 0, false, false, C::NAV_ZOOM},
      {3, C::BUTTON_LEFT, 0, true, false, C::NAV_NONE},
      {3, C::BUTTON_RIGHT, 0, true, false, C::NAV_NONE},
      {3, C::BUTTON_MIDDLE, 0, true, false, C::NAV_ROTATE},
      {3, C::BUTTON_MIDDLE, 0, true, true, C::NAV_ZOOM},
      {3, C::BUTTON_MIDDLE, 0, false, true, C::NAV_PAN},
  };
  for (const Case& k : cases)
    EXPECT_EQ(C::ChooseNavigationMode(k.type, k.button, k.held, k.alt, k.ctrl), k.mode)
        << k.type << " " << k.button << " " << k.held;
}

TEST(Camera, PickMatrixMapsThePickRegionToTheClipVolume) {
  const QvCamera c = MakeCamera(15, -45, -6.238, 0, 0, 0, 0, 0);
  const QvCameraFrame plain = c.Frame(QvCamera::kFarPick);
  const float p[3] = {0.2f, 0.1f, -0.3f};
  double wx, wy, wz;
  ASSERT_TRUE(QvCamera::ProjectGL(plain, p[0], p[1], p[2], wx, wy, wz));
  // A 10-pixel pick region centred on the point puts the point at its centre.
  QvCameraFrame picked = plain;
  // Only the projection of the copy is replaced; model view and viewport stay those of the plain
  // frame. The centre is passed in the window coordinates ProjectGL returned, without a flip of y.
  c.PickProjectionMatrix(wx, wy, 10, 10, QvCamera::kFarPick, picked.projection);
  double px, py, pz;
  ASSERT_TRUE(QvCamera::ProjectGL(picked, p[0], p[1], p[2], px, py, pz));
  // The 10-pixel region is stretched over the whole 800 x 600 view, so being one pixel off centre
  // in the region would show as 80 pixels in x and 60 in y.
  EXPECT_NEAR(px, 400.0, 1e-2);
  EXPECT_NEAR(py, 300.0, 1e-2);
}
