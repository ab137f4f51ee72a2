// The Bridge's faces mode across a gap between two rows of border vertices
// on a curved reference, as a user lays the rows down with clicks: a drag
// along the gap makes what a click in each slot makes, one quad per slot
// with two corners from each row, mirrored where symmetry is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Bridge.h"

namespace {

constexpr float kRadius = 0.9f;

// Two rows of vertices, each joined into an open chain, facing each other
// across a gap; slot i lies between a[i], a[i + 1], b[i + 1] and b[i].
struct Rows {
  std::vector<int> a, b;
  int Slots() const { return static_cast<int>(a.size()) - 1; }
};

// How one generated case lies: the rows run along x from x0, their middle
// line at height y0 bending by `bend` (y grows with bend * t^2 along the
// row), B shifted along the rows by `shift` of a spacing.
struct Layout {
  int count = 5;
  float x0 = 0.0f, y0 = 0.0f, spacing = 0.1f, gap = 0.12f, bend = 0.0f, shift = 0.0f;
  std::vector<float> steps;  // spacing factor of each step along the rows
};

Layout RandomLayout(unsigned seed, bool mirrored) {
  QvTestRandom random(seed);
  Layout l;
  l.count = 4 + static_cast<int>(random.Next() % 3);
  l.spacing = random.Uniform(0.07f, 0.1f);
  l.gap = l.spacing * random.Uniform(0.7f, 1.6f);
  // Clear of the YZ plane when mirrored, so that the rows' ends and their
  // mirror images leave a gap of their own wider than the rows' slots; far
  // enough out that the sphere turns away under the rows.
  l.x0 = mirrored ? random.Uniform(0.16f, 0.2f) : random.Uniform(-0.35f, -0.05f);
  l.y0 = random.Uniform(-0.15f, 0.15f);
  l.bend = random.Uniform(-1.0f, 1.0f);
  l.shift = random.Uniform(-0.25f, 0.25f);
  for (int i = 0; i + 1 < l.count; ++i) l.steps.push_back(random.Uniform(0.85f, 1.15f));
  return l;
}

class BridgeDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeSphere(4, kRadius);
    fx.scene.m_referenceLoaded = 1;
    fx.scene.m_host = &fx.scene.recorder;
    fx.scene.AddDefaultSymPlanes();
    fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
    tool = fx.Adopt(new Bridge, "Bridge");
    fx.options.AddRadio("edges", "mode", true);
    fx.options.AddRadio("faces", "mode", false);
    tool->Init();
    tool->Activate();
    tool->OnHotkeyDown("faces");
  }

  // A vertex on the reference under (x, y) of the front, with the
  // reference's normal, as a click there adds it; mirrored across x = 0.
  int Place(float x, float y, bool mirror) {
    const float z = std::sqrt(std::max(0.0f, kRadius * kRadius - x * x - y * y));
    QvVertex on;
    fx.scene.ConformVertex(QvVertex(x, y, z), &on);
    if (mirror) on.x = -on.x, on.nx = -on.nx;
    return fx.scene.AddVertexAt(on.x, on.y, on.z, on.nx, on.ny, on.nz);
  }
  Rows MakeRowsOnce(const Layout& l, bool mirror) {
    Rows rows;
    float along = 0.0f;
    for (int i = 0; i < l.count; ++i) {
      const float t = along - 0.5f * l.spacing * (l.count - 1);
      const float y = l.y0 + l.bend * t * t;
      rows.a.push_back(Place(l.x0 + along, y - 0.5f * l.gap, mirror));
      rows.b.push_back(Place(l.x0 + along + l.shift * l.spacing, y + 0.5f * l.gap, mirror));
      if (i + 1 < l.count) along += l.spacing * l.steps[i];
    }
    fx.scene.AddPath(rows.a, false);
    fx.scene.AddPath(rows.b, false);
    return rows;
  }
  // The rows, and with symmetry their mirror image as the second entry.
  std::vector<Rows> MakeRows(const Layout& l, bool symmetry) {
    fx.scene.ClearScene();
    fx.scene.recorder.steps.clear();
    std::vector<Rows> all{MakeRowsOnce(l, false)};
    if (symmetry) all.push_back(MakeRowsOnce(l, true));
    fx.scene.UpdateGeometry(0, 0);
    fx.scene.m_symmetryOn = symmetry ? 1 : 0;
    tool->Activate();
    return all;
  }

  QvVertex At(int v) const { return fx.scene.m_vertices[v]; }
  static QvVertex Mean(const std::vector<QvVertex>& points) {
    QvVertex m(0, 0, 0);
    for (const QvVertex& p : points) m.x += p.x, m.y += p.y, m.z += p.z;
    const float n = static_cast<float>(points.size());
    return QvVertex(m.x / n, m.y / n, m.z / n);
  }
  QvVertex SlotCentre(const Rows& r, int i) const {
    return Mean({At(r.a[i]), At(r.a[i + 1]), At(r.b[i + 1]), At(r.b[i])});
  }
  QvVertex RungMiddle(const Rows& r, int i) const { return Mean({At(r.a[i]), At(r.b[i])}); }
  void Pixel(const QvVertex& p, int& px, int& py) { fx.scene.ProjectPoint(p, 0, px, py); }

  void Click(const QvVertex& p) {
    int px = 0, py = 0;
    Pixel(p, px, py);
    tool->OnMouseMove(px, py);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(px, py);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(px, py);
  }
  // A left drag along the gap's middle line, from before the first rung to
  // past the last one, a pixel or two per motion.
  void DragAlong(const Rows& r) {
    std::vector<QvVertex> line;
    const int n = static_cast<int>(r.a.size());
    const QvVertex first = RungMiddle(r, 0), second = RungMiddle(r, 1);
    const QvVertex last = RungMiddle(r, n - 1), before = RungMiddle(r, n - 2);
    auto beyond = [](const QvVertex& end, const QvVertex& next, float by) {
      return QvVertex(end.x + by * (end.x - next.x), end.y + by * (end.y - next.y),
                      end.z + by * (end.z - next.z));
    };
    line.push_back(beyond(first, second, 0.3f));
    for (int i = 0; i < n; ++i) line.push_back(RungMiddle(r, i));
    line.push_back(beyond(last, before, 0.3f));
    std::vector<std::pair<int, int>> pixels;
    for (size_t k = 0; k + 1 < line.size(); ++k)
      for (int s = 0; s < 40; ++s) {
        const float t = s / 40.0f;
        const QvVertex& p = line[k];
        const QvVertex& q = line[k + 1];
        int px = 0, py = 0;
        Pixel(QvVertex(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)), px,
              py);
        if (pixels.empty() || pixels.back() != std::make_pair(px, py)) pixels.emplace_back(px, py);
      }
    tool->OnMouseMove(pixels[0].first, pixels[0].second);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(pixels[0].first, pixels[0].second);
    for (const auto& [px, py] : pixels) tool->OnMouseMove(px, py);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(pixels.back().first, pixels.back().second);
  }

  // Every face as its sorted corners.
  std::set<std::vector<int>> FaceSet() const {
    std::set<std::vector<int>> faces;
    for (int f = 0; f < fx.scene.m_numFaces; ++f) {
      std::vector<int> c = fx.scene.Corners(f);
      std::sort(c.begin(), c.end());
      faces.insert(c);
    }
    return faces;
  }
  // The quads a click per slot is meant to make.
  static std::set<std::vector<int>> SlotQuads(const std::vector<Rows>& all) {
    std::set<std::vector<int>> quads;
    for (const Rows& r : all)
      for (int i = 0; i < r.Slots(); ++i) {
        std::vector<int> c{r.a[i], r.a[i + 1], r.b[i + 1], r.b[i]};
        std::sort(c.begin(), c.end());
        quads.insert(c);
      }
    return quads;
  }
  // No edge of more than two faces, no triangle.
  void ExpectCleanQuads() const {
    const QvTestScene& s = fx.scene;
    for (int e = 0; e < s.m_numEdges; ++e) EXPECT_LE(s.m_edges[e].faces.size(), 2u) << "edge " << e;
    for (int f = 0; f < s.m_numFaces; ++f) EXPECT_EQ(s.m_faces[f].numVerts, 4) << "face " << f;
  }
  void ExpectNoCandidate() const {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(tool->m_corners[k], -1) << k;
      EXPECT_EQ(tool->m_mirrorCorners[k], -1) << k;
    }
  }

  QvToolFixture fx;
  Bridge* tool = nullptr;
};

TEST_F(BridgeDragTest, DragAlongTheGapMakesWhatAClickPerSlotMakes) {
  for (bool symmetry : {false, true}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const Layout l = RandomLayout(seed, symmetry);
      SCOPED_TRACE("seed " + std::to_string(seed) + (symmetry ? " with symmetry" : ""));

      std::vector<Rows> rows = MakeRows(l, symmetry);
      const std::set<std::vector<int>> expected = SlotQuads(rows);
      for (int i = 0; i < rows[0].Slots(); ++i) Click(SlotCentre(rows[0], i));
      // The layout is one a click per slot bridges cleanly.
      ASSERT_EQ(FaceSet(), expected);
      ASSERT_EQ(fx.scene.recorder.steps.size(), static_cast<size_t>(rows[0].Slots()));

      rows = MakeRows(l, symmetry);
      DragAlong(rows[0]);
      EXPECT_EQ(FaceSet(), expected);
      ExpectCleanQuads();
      EXPECT_EQ(fx.scene.recorder.steps, std::vector<std::string>({"bridge"}));
      if (HasFailure()) return;
    }
  }
}

TEST_F(BridgeDragTest, ASlotBridgedByAClickIsNoLongerACandidate) {
  for (bool symmetry : {false, true}) {
    for (unsigned seed = 100; seed < 110; ++seed) {
      const Layout l = RandomLayout(seed, symmetry);
      SCOPED_TRACE("seed " + std::to_string(seed) + (symmetry ? " with symmetry" : ""));
      const std::vector<Rows> rows = MakeRows(l, symmetry);
      const Rows& r = rows[0];
      // Before the click the slot is the candidate, mirrored with symmetry.
      const QvVertex centre = SlotCentre(r, 1);
      int px = 0, py = 0;
      Pixel(centre, px, py);
      tool->OnMouseMove(px, py);
      std::vector<int> corners(tool->m_corners, tool->m_corners + 4);
      std::sort(corners.begin(), corners.end());
      std::vector<int> slot{r.a[1], r.a[2], r.b[2], r.b[1]};
      std::sort(slot.begin(), slot.end());
      ASSERT_EQ(corners, slot);
      if (symmetry) {
        EXPECT_NE(tool->m_mirrorCorners[0], -1);
      }

      Click(centre);
      ASSERT_EQ(fx.scene.m_numFaces, symmetry ? 2 : 1);
      // What the click made is outlined no more, and the pointer moving on
      // inside the slot finds nothing to bridge there.
      ExpectNoCandidate();
      const QvVertex inside = Mean({centre, centre, centre, At(r.a[2])});
      Pixel(inside, px, py);
      tool->OnMouseMove(px, py);
      ExpectNoCandidate();
      Pixel(centre, px, py);
      tool->OnMouseMove(px, py);
      ExpectNoCandidate();
      if (HasFailure()) return;
    }
  }
}

}  // namespace
