// How the faces of a Tubes tube are wound. Between two rings the view closes
// a quad in every cycle of four edges; all the quads of one strip must run
// the same way round, also where the tube folds back on an arm seen nearly
// end on and a quad's corners look every which way.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvCylinderFixture.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Tubes.h"

namespace {

constexpr int kDivisions = 8;

QvVertex Plus(const QvVertex& a, const QvVertex& b, float t) {
  return QvVertex(a.x + t * b.x, a.y + t * b.y, a.z + t * b.z);
}

// Strokes across an arm: where along its axis (0 bottom, 1 top), how much
// longer than the arm is wide.
struct Stroke {
  float s, longer;
};

struct Case {
  std::string name;
  float pitch, lean;  // the arm turned toward the viewer, then sideways
  double rotX, rotY;  // the view
  std::vector<Stroke> strokes;
};

class TubesWindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.scene.m_host = &fx.scene.recorder;
    fx.options.AddSlider("tubes_divisions", kDivisions, 3, 50);
    tool = fx.Adopt(new Tubes, "Tubes");
  }
  // The arm off the symmetry plane when symmetry is on: its mirrored tube
  // then stands apart from it.
  void Load(const Case& c, int symmetry) {
    limb = QvHoledTube();
    limb.cx = symmetry ? 0.45f : 0.0f;
    limb.r0 = 0.16f;
    limb.r1 = 0.12f;
    limb.pitch = c.pitch;
    limb.lean = c.lean;
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeHoledTubes({limb});
    fx.scene.m_referenceLoaded = 1;
    tool->Activate();
    fx.scene.m_symmetryOn = symmetry;
    fx.scene.m_rotX = c.rotX;
    fx.scene.m_rotY = c.rotY;
    fx.scene.ResetView();
    fx.scene.ClearScene();
  }
  // A stroke across the arm's outline on the screen, square to its axis
  // as it shows there (or along x where the axis points at the viewer).
  bool DrawAcross(const Stroke& stroke) {
    QvVertex at, tangent, side;
    float radius = 0.0f;
    limb.Axis(stroke.s, at, tangent, side, radius);
    int ax = 0, ay = 0, bx = 0, by = 0;
    fx.scene.ProjectPoint(at, 0, ax, ay);
    fx.scene.ProjectPoint(Plus(at, tangent, 0.05f), 0, bx, by);
    float mv[16];
    fx.scene.Camera().ModelviewMatrix(mv);
    const QvVertex right(mv[0], mv[4], mv[8]);
    int rx = 0, ry = 0;
    fx.scene.ProjectPoint(Plus(at, right, radius / QvVertex::Length(right)), 0, rx, ry);
    const double half = stroke.longer * std::hypot(rx - ax, ry - ay);
    const double turn = bx == ax && by == ay ? 0.0
                                             : std::atan2(static_cast<double>(bx - ax),
                                                          static_cast<double>(ay - by));
    const int x0 = static_cast<int>(std::lround(ax - half * std::cos(turn)));
    const int y0 = static_cast<int>(std::lround(ay - half * std::sin(turn)));
    const int x1 = static_cast<int>(std::lround(ax + half * std::cos(turn)));
    const int y1 = static_cast<int>(std::lround(ay + half * std::sin(turn)));
    const size_t before = tool->m_sections.size();
    tool->OnLMouseDown(x0, y0);
    tool->OnMouseMove(x1, y1);
    tool->OnLMouseUp(x1, y1);
    return tool->m_sections.size() == before + 1;
  }
  // Which way a face runs past ring vertices m and m + 1 of its strip's
  // first ring (`stride` apart, from `first`): 1 from m to m + 1, -1 back,
  // 0 for a face not of the strip.
  int Runs(const QvFace& f, int first, int stride, int m) const {
    const int a = first + stride * m, b = first + stride * ((m + 1) % kDivisions);
    const int n = f.numVerts == 4 ? 4 : 3;
    for (int k = 0; k < n; ++k) {
      const int here = f.v[k], next = f.v[(k + 1) % n];
      if (here == a && next == b) return 1;
      if (here == b && next == a) return -1;
    }
    return 0;
  }
  // What is wrong with the windings of the built tube: "" for nothing.
  // With symmetry, ring and mirrored vertices alternate.
  std::string Fault(size_t rings, int symmetry) const {
    std::ostringstream fault;
    const QvScene& s = fx.scene;
    const int stride = symmetry ? 2 : 1;
    if (s.m_numVertices != stride * static_cast<int>(rings) * kDivisions) {
      fault << s.m_numVertices << " vertices; ";
      return fault.str();
    }
    if (s.m_numFaces != stride * static_cast<int>(rings - 1) * kDivisions)
      fault << s.m_numFaces << " faces; ";
    for (int side = 0; side < stride; ++side)
      for (size_t j = 0; j + 1 < rings; ++j) {
        const int first = stride * static_cast<int>(j) * kDivisions + side;
        int forward = 0, back = 0;
        for (int f = 0; f < s.m_numFaces; ++f) {
          const QvFace& face = s.m_faces[static_cast<size_t>(f)];
          bool ofStrip = true;
          for (int k = 0; k < (face.numVerts == 4 ? 4 : 3); ++k)
            ofStrip = ofStrip && face.v[k] >= first &&
                      face.v[k] < first + 2 * stride * kDivisions &&
                      (face.v[k] - first) % stride == 0;
          if (!ofStrip) continue;
          for (int m = 0; m < kDivisions; ++m) {
            const int runs = Runs(face, first, stride, m);
            forward += runs > 0;
            back += runs < 0;
          }
        }
        if (forward != 0 && back != 0)
          fault << (side ? "mirrored strip " : "strip ") << j << ": " << forward
                << " faces one way, " << back << " the other; ";
      }
    return fault.str();
  }

  QvToolFixture fx;
  Tubes* tool = nullptr;
  QvHoledTube limb;
};

// Three strokes folding back on an arm turned toward the viewer, and arms at
// random from a fixed seed, turned 0 to 80 degrees toward the viewer, with
// three or four strokes in any order along them; symmetry off and on.
TEST_F(TubesWindingTest, EveryStripOfATubeHasOneWinding) {
  std::vector<Case> cases = {
      {"arm foreshortened, folding back",
       1.2f,
       0.3f,
       0,
       0,
       {{0.3f, 1.3f}, {0.7f, 1.3f}, {0.5f, 1.3f}}},
      {"arm end on, folding back", 1.4f, 0.0f, 0, 0, {{0.25f, 1.2f}, {0.75f, 1.2f}, {0.4f, 1.2f}}},
      {"arm foreshortened, seen from the side",
       1.1f,
       -0.4f,
       10,
       40,
       {{0.6f, 1.3f}, {0.3f, 1.3f}, {0.5f, 1.3f}}},
  };
  std::mt19937 random(20270303u);
  auto uniform = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (int k = 0; k < 60; ++k) {
    Case c;
    c.name = "random arm " + std::to_string(k);
    c.pitch = uniform(0.0f, 1.4f);
    c.lean = uniform(-0.6f, 0.6f);
    c.rotX = uniform(-20.0f, 20.0f);
    c.rotY = uniform(-60.0f, 60.0f);
    const int count = 3 + static_cast<int>(random() % 2u);
    for (int n = 0; n < count; ++n) c.strokes.push_back({uniform(0.2f, 0.8f), uniform(1.1f, 1.4f)});
    cases.push_back(c);
  }
  int tubes = 0;
  std::vector<std::string> failures;
  for (const int symmetry : {0, 1})
    for (const Case& c : cases) {
      Load(c, symmetry);
      size_t drawn = 0;
      for (const Stroke& stroke : c.strokes) drawn += DrawAcross(stroke);
      tool->OnRMouseDown(10, 10);
      tool->OnRMouseUp(10, 10);
      if (drawn < 2) continue;
      ++tubes;
      const std::string fault = Fault(drawn, symmetry);
      if (!fault.empty())
        failures.push_back(c.name + (symmetry ? ", symmetry on: " : ": ") + fault);
    }
  EXPECT_GT(tubes, 100);
  std::ostringstream report;
  report << failures.size() << " of " << tubes << " tubes have a strip wound both ways";
  for (const std::string& f : failures) report << "\n  " << f;
  EXPECT_TRUE(failures.empty()) << report.str();
}

}  // namespace
