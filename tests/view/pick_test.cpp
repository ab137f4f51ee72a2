// Picking scene elements under the pointer by their projected positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "geometry/QvGeom.h"
#include "view/QvScreenPick.h"

namespace {

// A scene looked at straight down the -z axis (eye on +z), 800 x 600.
struct PickFixture : ::testing::Test {
  PickFixture() {
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.m_rotX = 0;
    scene.m_rotY = 0;
    scene.ResetView();
  }
  // Adds a visible vertex facing the eye (normal +z) unless told otherwise.
  int Vertex(float x, float y, float nz = 1.0f) {
    const int v = scene.AddVertexAt(x, y, 0.0f, 0.0f, 0.0f, nz);
    scene.m_vertices[v].visible = 1;
    return v;
  }
  void Window(int v, int& x, int& y) { scene.ProjectPoint(scene.m_vertices[v], 0, x, y); }
  QvTestScene scene;
};

}  // namespace

TEST_F(PickFixture, EmptyListsLeaveTheDistanceAlone) {
  float d = 42.0f;
  EXPECT_EQ(scene.PickVertex(400, 300, d, 1), -1);
  EXPECT_EQ(scene.PickFace(400, 300, d, 1), -1);
  EXPECT_EQ(scene.PickEdge(400, 300, d, 1), -1);
  EXPECT_EQ(scene.PickBorderVertex(400, 300, d, 1, {}), -1);
  EXPECT_EQ(d, 42.0f);
}

TEST_F(PickFixture, NearestVertexWinsAndTiesGoToTheLowerIndex) {
  const int a = Vertex(-0.1f, 0.0f), b = Vertex(0.1f, 0.0f), c = Vertex(0.3f, 0.0f);
  int ax, ay, bx, by;
  Window(a, ax, ay);
  Window(b, bx, by);
  float d = 0;
  // Halfway between a and b: both at the same squared distance.
  EXPECT_EQ(scene.PickVertex((ax + bx) / 2, ay, d, 0), a);
  int cx, cy;
  Window(c, cx, cy);
  EXPECT_EQ(scene.PickVertex(cx + 2, cy, d, 0), c);
  EXPECT_GE(d, 1.0f);
  EXPECT_LE(d, 9.0f);
  scene.m_vertices[c].visible = 0;
  EXPECT_EQ(scene.PickVertex(cx + 2, cy, d, 0), b);
}

TEST_F(PickFixture, BackFacingVerticesNeedToBeAskedFor) {
  const int v = Vertex(0.0f, 0.0f, -1.0f);  // normal away from the eye
  int x, y;
  Window(v, x, y);
  float d = 0;
  EXPECT_EQ(scene.PickVertex(x, y, d, 0), -1);
  EXPECT_EQ(d, 1000000.0f);
  EXPECT_EQ(scene.PickVertex(x, y, d, 1), v);
}

TEST_F(PickFixture, BorderVertexSkipsTheExcludedAndTheirNeighbours) {
  const int a = Vertex(-0.2f, 0.0f), b = Vertex(0.0f, 0.0f), c = Vertex(0.2f, 0.0f);
  const int d = Vertex(0.2f, 0.2f);
  scene.AddEdge(a, b, 1);
  scene.AddEdge(c, d, 1);
  int bx, by;
  Window(b, bx, by);
  float dist = 0;
  EXPECT_EQ(scene.PickBorderVertex(bx, by, dist, 0, {}), b);
  // a excluded: neither a nor b (joined to it) may be picked; c is next.
  EXPECT_EQ(scene.PickBorderVertex(bx, by, dist, 0, {a}), c);
  scene.m_vertices[c].mark = 1;
  EXPECT_EQ(scene.PickBorderVertex(bx, by, dist, 0, {a}), d);
}

TEST_F(PickFixture, FacesByTheirCentres) {
  BuildQuadGrid(scene, 2, 1);
  for (QvFace& f : scene.m_faces) f.visible = 1;
  scene.ProjectFaceCentres();
  const QvFace& right = scene.m_faces[1];
  float d = 0;
  const int got =
      scene.PickFace(static_cast<int>(right.screenX), static_cast<int>(right.screenY), d, 0);
  EXPECT_EQ(got, 1);
  EXPECT_LT(d, 2.0f);
  for (QvFace& f : scene.m_faces) f.normal[2] = -1.0f;
  EXPECT_EQ(scene.PickFace(400, 300, d, 0), -1);
  EXPECT_GE(scene.PickFace(400, 300, d, 1), 0);
}

TEST_F(PickFixture, EdgesOnlyWhereThePerpendicularFootLiesOnThem) {
  const int a = Vertex(-0.2f, 0.0f), b = Vertex(0.2f, 0.0f);
  scene.AddEdge(a, b, 1);
  scene.m_edges[0].visible = 1;
  int ax, ay, bx, by;
  Window(a, ax, ay);
  Window(b, bx, by);
  float d = 0;
  EXPECT_EQ(scene.PickEdge((ax + bx) / 2, ay - 5, d, 0), 0);
  EXPECT_NEAR(d, 5.0f, 1.01f);
  // Just beyond the end: close, but not on the segment.
  EXPECT_EQ(scene.PickEdge(bx + 3, by, d, 0), -1);
  EXPECT_EQ(d, 1000000.0f);
  // The filtered pick still offers it, at distance 1000.
  static std::vector<float> offered;
  offered.clear();
  auto filter = [](QvView*, int, float distance, int, int) {
    offered.push_back(distance);
    return 1;
  };
  EXPECT_EQ(scene.PickEdgeFiltered(bx + 3, by, d, filter), 0);
  EXPECT_EQ(offered, std::vector<float>{1000.0f});
  auto refuse = [](QvView*, int, float, int, int) { return 0; };
  EXPECT_EQ(scene.PickEdgeFiltered((ax + bx) / 2, ay, d, refuse), -1);
  // Hidden edges and back-facing ends.
  scene.m_edges[0].visible = 0;
  EXPECT_EQ(scene.PickEdge((ax + bx) / 2, ay, d, 1), -1);
  scene.m_edges[0].visible = 1;
  scene.m_vertices[b].nz = -1.0f;
  EXPECT_EQ(scene.PickEdge((ax + bx) / 2, ay, d, 0), -1);
  EXPECT_EQ(scene.PickEdge((ax + bx) / 2, ay, d, 1), 0);
}

TEST_F(PickFixture, EdgeWhoseEndsShareAPixelIsNeverPicked) {
  const int a = Vertex(0.0f, 0.0f), b = Vertex(0.00001f, 0.0f);
  scene.AddEdge(a, b, 1);
  scene.m_edges[0].visible = 1;
  int x, y;
  Window(a, x, y);
  float d = 0;
  EXPECT_EQ(scene.PickEdge(x, y, d, 1), -1);
}

TEST_F(PickFixture, TransformPointAppliesTheColumnMajorMatrix) {
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // 90 degrees about z
  QvVertex v(1, 2, 3);
  v.nx = 0.5f;
  QvView::TransformPoint(m, v);
  EXPECT_FLOAT_EQ(v.x, 5 - 2);
  EXPECT_FLOAT_EQ(v.y, 6 + 1);
  EXPECT_FLOAT_EQ(v.z, 10);
  EXPECT_EQ(v.nx, 0.5f);
}

namespace {

// A wavy quad grid seen at a slant, for the screen picks around a point.
struct ScreenPickFixture : PickFixture {
  ScreenPickFixture() {
    scene.m_rotX = 35;
    scene.m_rotY = 20;
    scene.ResetView();
    BuildQuadGrid(scene, 40, 40);
    ReshapeMesh(scene, [](QvVertex& v) {
      v.x = -0.5f + v.x / 40.0f, v.y = -0.5f + v.y / 40.0f, v.z = Height(v.x, v.y);
    });
  }
  static float Height(float x, float y) { return 0.05f * std::sin(9.0f * x) * std::cos(7.0f * y); }
  bool Drawn(const QvVertex& p, float& x, float& y) {
    return QvCamera::ProjectToWindow(scene.Camera().Frame(QvCamera::kFarDraw), p.x, p.y, p.z, 0, x,
                                     y);
  }
};

}  // namespace

// The index's search by the screen measure finds an element at least as
// near on screen as a scan of every element drawn within the pick distance
// and lying near the point, and reports its distance as drawn.
TEST_F(ScreenPickFixture, FindsWhatAScanOfTheDrawnElementsFinds) {
  const float pixels = 10.0f;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> along(-0.45f, 0.45f);
  int found[3] = {0, 0, 0};
  for (int k = 0; k < 300; ++k) {
    const float u = along(random), w = along(random);
    const QvVertex at(u, w, Height(u, w));
    float px = 0, py = 0, qx = 0, qy = 0;
    ASSERT_TRUE(Drawn(at, px, py));
    // Scene units a pixel spans here at most (a slanted step looks shorter).
    ASSERT_TRUE(Drawn(QvVertex(at.x + 0.001f, at.y, at.z), qx, qy));
    const float near = pixels * 0.001f / std::hypot(qx - px, qy - py);
    auto nearAt = [&](const QvVertex& p) { return std::sqrt(QvVertex::Distance2(p, at)) <= near; };
    auto drawnPixels = [&](const QvVertex& p) {
      float sx = 0, sy = 0;
      return Drawn(p, sx, sy) ? std::hypot(sx - px, sy - py) : 1e9f;
    };
    auto segmentPixels = [&](const QvEdge& e) {
      QvVertex a, b;
      Drawn(scene.m_vertices[static_cast<size_t>(e.v1)], a.x, a.y);
      Drawn(scene.m_vertices[static_cast<size_t>(e.v2)], b.x, b.y);
      a.z = b.z = 0;
      float d = 1e9f;
      return QvGeom::PointSegmentDistance(QvVertex(px, py, 0), a, b, &d, nullptr) ? d : 1e9f;
    };
    QvScreenPick pick(scene, at, pixels);
    float scan = 1e9f;
    for (const QvVertex& v : scene.m_vertices)
      if (nearAt(v)) scan = std::min(scan, drawnPixels(v));
    float d = -1.0f;
    int i = pick.Vertex(d);
    if (scan <= pixels) {
      ASSERT_GE(i, 0) << k;
      EXPECT_LE(d, scan + 1e-3f) << k;
      EXPECT_NEAR(d, drawnPixels(scene.m_vertices[static_cast<size_t>(i)]), 1e-2f) << k;
      ++found[0];
    }
    scan = 1e9f;
    for (const QvEdge& e : scene.m_edges) {
      // Both ends near: the whole edge is.
      if (nearAt(scene.m_vertices[static_cast<size_t>(e.v1)]) &&
          nearAt(scene.m_vertices[static_cast<size_t>(e.v2)]))
        scan = std::min(scan, segmentPixels(e));
    }
    i = pick.Edge(d);
    if (scan <= pixels) {
      ASSERT_GE(i, 0) << k;
      EXPECT_LE(d, scan + 1e-3f) << k;
      EXPECT_NEAR(d, segmentPixels(scene.m_edges[static_cast<size_t>(i)]), 1e-2f) << k;
      ++found[1];
    }
    scan = 1e9f;
    for (const QvFace& f : scene.m_faces) {
      const QvVertex c(f.cx, f.cy, f.cz);
      if (nearAt(c)) scan = std::min(scan, drawnPixels(c));
    }
    i = pick.Face(d);
    if (scan <= pixels) {
      ASSERT_GE(i, 0) << k;
      EXPECT_LE(d, scan + 1e-3f) << k;
      ++found[2];
    }
  }
  // Most points have something of each kind within reach.
  EXPECT_GT(found[0], 200);
  EXPECT_GT(found[1], 200);
  EXPECT_GT(found[2], 200);
}

TEST_F(ScreenPickFixture, NothingAroundAPointBeyondThePicksReach) {
  float d = 42.0f;
  EXPECT_EQ(QvScreenPick(scene, QvVertex(9e7f, 9e7f, 9e7f), 10.0f).Vertex(d), -1);
  EXPECT_EQ(d, 42.0f);
}

// A vertex moved since the index was built (a drag) is found where it is
// now, not where it was.
TEST_F(ScreenPickFixture, AMovedVertexIsFoundWhereItIsNow) {
  const QvVertex at(0.1f, 0.1f, Height(0.1f, 0.1f));
  float d = 0.0f;
  const int before = QvScreenPick(scene, at, 10.0f).Vertex(d);
  ASSERT_GE(before, 0);
  QvVertex& v = scene.m_vertices[static_cast<size_t>(before)];
  v.x += 0.2f;
  scene.SpatialIndex().VertexMoved(before);
  EXPECT_NE(QvScreenPick(scene, at, 10.0f).Vertex(d), before);
  const QvVertex now(v.x, v.y, v.z);
  EXPECT_EQ(QvScreenPick(scene, now, 10.0f).Vertex(d), before);
  EXPECT_LT(d, 1e-2f);
}
