// Rings of the Tubes tool swept over views, zooms and stroke placements on
// references of several parts: every ring vertex must lie on the surface of
// the part the stroke was drawn across, no farther from the section's centre
// than the stroke's half length and the part's thickness, and apart from the
// ring's other vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvCylinderFixture.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Tubes.h"

namespace {

constexpr int kDivisions = 8;
constexpr float kOnSurface = 0.003f;  // the facets' sag is well below this
constexpr float kPi = 3.14159265f;

// A reference made of parts, with what the checks need to know of it.
struct Shape {
  std::string name;
  std::function<QvObjModel*()> make;
  // The part whose surface the point lies nearest to (inside a part counts
  // as nearer than outside any other), and the point's distance from it.
  std::function<int(const QvVertex&, float&)> part;
  std::function<float(int)> halfThickness;
};

// Signed distance from a closed cylinder along y (negative inside).
float CylinderDistance(const QvVertex& p, const QvLimb& limb, float halfLength) {
  const float dr = std::hypot(p.x - limb.cx, p.z - limb.cz) - limb.radius;
  const float dy = std::fabs(p.y) - halfLength;
  return std::min(std::max(dr, dy), 0.0f) + std::hypot(std::max(dr, 0.0f), std::max(dy, 0.0f));
}

Shape LimbsShape(const std::string& name, const std::vector<QvLimb>& limbs) {
  const float halfLength = 0.9f;
  Shape s;
  s.name = name;
  s.make = [=] { return QvMakeLimbs(limbs, halfLength, 48, 8); };
  s.part = [=](const QvVertex& p, float& off) {
    int best = 0;
    float bestDistance = 1e9f;
    for (size_t k = 0; k < limbs.size(); ++k) {
      const float d = CylinderDistance(p, limbs[k], halfLength);
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(k);
    }
    off = std::fabs(bestDistance);
    return best;
  };
  s.halfThickness = [=](int k) { return limbs[static_cast<size_t>(k)].radius; };
  return s;
}

// Four fingers of radius 0.07 with gaps of 0.08 between them.
Shape Fingers() {
  std::vector<QvLimb> limbs;
  for (int k = 0; k < 4; ++k)
    limbs.push_back({(static_cast<float>(k) - 1.5f) * 0.22f, 0.0f, 0.07f});
  return LimbsShape("fingers", limbs);
}

// A thick leg and a thin one, 0.05 apart.
Shape Legs() { return LimbsShape("legs", {{-0.145f, 0.0f, 0.12f}, {0.085f, 0.0f, 0.06f}}); }

// A torus in the plane z = 0 (radii 0.4 and 0.12); its left and right
// halves count as two parts, so that a vertex across the hole is off the part.
Shape Torus() {
  const float major = 0.4f, minor = 0.12f;
  Shape s;
  s.name = "torus";
  s.make = [=] { return QvMakeTorus(64, 24, major, minor); };
  s.part = [=](const QvVertex& p, float& off) {
    off = std::fabs(std::hypot(std::hypot(p.x, p.y) - major, p.z) - minor);
    return p.x < 0.0f ? 0 : 1;
  };
  s.halfThickness = [=](int) { return minor; };
  return s;
}

// A closed plate 1 x 1 x 0.02 in the plane z = 0.
Shape Plate() {
  Shape s;
  s.name = "plate";
  s.make = [] { return QvMakeBoxReference(0.5f, -0.01f, 0.01f); };
  s.part = [](const QvVertex& p, float& off) {
    const float q[3] = {std::fabs(p.x) - 0.5f, std::fabs(p.y) - 0.5f, std::fabs(p.z) - 0.01f};
    const float inside = std::min(std::max(q[0], std::max(q[1], q[2])), 0.0f);
    const float outside =
        std::sqrt(std::pow(std::max(q[0], 0.0f), 2.0f) + std::pow(std::max(q[1], 0.0f), 2.0f) +
                  std::pow(std::max(q[2], 0.0f), 2.0f));
    off = std::fabs(inside + outside);
    return 0;
  };
  s.halfThickness = [](int) { return 0.01f; };
  return s;
}

struct View {
  double rotX, rotY;
};
// Distances of the opening zoom (0: the view's reset) and one twice as near.
const double kZooms[] = {0.0, -3.2};

// The stroke ends measured along a line through the drawn part, in pixels.
enum Placement { kGapMiddle, kEdgeIn, kEdgeOut, kQuarterIn };
const char* const kPlacementNames[] = {"gap middle", "neighbour's edge - 2 px",
                                       "neighbour's edge + 2 px", "a quarter into the neighbour"};

class TubesSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.scene.m_host = &fx.scene.recorder;
    tool = fx.Adopt(new Tubes, "Tubes");
    fx.options.AddSlider("tubes_divisions", kDivisions, 3, 50);
  }
  void Load(const Shape& s) {
    shape = s;
    fx.scene.ReleaseReference();
    fx.scene.m_reference = shape.make();
    fx.scene.m_referenceLoaded = 1;
    tool->Activate();
  }
  void Look(const View& view, double zoom) {
    fx.scene.m_rotX = view.rotX;
    fx.scene.m_rotY = view.rotY;
    fx.scene.ResetView();
    if (zoom != 0.0) fx.scene.m_distance = zoom;
  }
  // The part pixel (x, y) shows, -1 for none.
  int Shown(int x, int y) {
    if (x < 0 || y < 0 || x >= fx.scene.m_viewportWidth || y >= fx.scene.m_viewportHeight)
      return -1;
    fx.scene.PickSurfaceUnderCursor(x, y);
    if (!fx.scene.m_brushHitValid) return -1;
    float off = 0.0f;
    return shape.part(fx.scene.m_brushHit, off);
  }
  void Stroke(double x0, double y0, double x1, double y1) {
    const int ax = static_cast<int>(std::lround(x0)), ay = static_cast<int>(std::lround(y0));
    const int bx = static_cast<int>(std::lround(x1)), by = static_cast<int>(std::lround(y1));
    tool->OnLMouseDown(ax, ay);
    tool->OnMouseMove(bx, by);
    tool->OnLMouseUp(bx, by);
  }
  // Draws the stroke, builds its ring and says what is wrong with it ("" for
  // nothing): the centre must lie in the drawn part and every vertex on its
  // surface, within the stroke's half length and the part's thickness of the
  // centre, and no two vertices closer than a quarter of its half-thickness.
  std::string RingFault(int drawn, double x0, double y0, double x1, double y1) {
    fx.scene.ClearScene();
    Stroke(x0, y0, x1, y1);
    if (tool->m_sections.size() != 1u) {
      tool->OnOptionChanged("tubes_reset");
      return "no section";
    }
    const TubeSection s = tool->m_sections[0];
    tool->OnRMouseDown(10, 10);
    tool->OnRMouseUp(10, 10);
    std::ostringstream fault;
    float off = 0.0f;
    const int centrePart = shape.part(s.c, off);
    if (centrePart != drawn) fault << "centre on part " << centrePart << "; ";
    if (fx.scene.m_numVertices != kDivisions) {
      fault << fx.scene.m_numVertices << " vertices";
      return fault.str();
    }
    const float half = shape.halfThickness(drawn);
    for (int k = 0; k < kDivisions; ++k) {
      const QvVertex& p = fx.scene.m_vertices[k];
      const int at = shape.part(p, off);
      if (at != drawn) fault << "vertex " << k << " on part " << at << "; ";
      if (off > kOnSurface) fault << "vertex " << k << " " << off << " off the surface; ";
      const float out = std::sqrt(QvVertex::Distance2(p, s.c));
      if (out > s.r + 2.0f * half + kOnSurface)
        fault << "vertex " << k << " " << out << " from the centre (r " << s.r << "); ";
      for (int j = 0; j < k; ++j)
        if (std::sqrt(QvVertex::Distance2(p, fx.scene.m_vertices[j])) < 0.25f * half)
          fault << "vertices " << j << " and " << k << " together; ";
    }
    return fault.str();
  }

  // Sweeps strokes across the parts at `targets` (scene points on the axes
  // of the parts, with the axes' directions there) over the views, both
  // zooms, the placements and three slants from straight across the axis on
  // the screen (straight across only where `slanted` is false); records the
  // failures and counts the cases.
  struct Target {
    QvVertex at, axis;
  };
  // Points on upright axes at x, at two heights.
  static std::vector<Target> Upright(const std::vector<float>& xs) {
    std::vector<Target> targets;
    for (const float x : xs)
      for (const float y : {0.0f, 0.4f})
        targets.push_back({QvVertex(x, y, 0.0f), QvVertex(0, 1, 0)});
    return targets;
  }
  void SweepAcross(const std::vector<View>& views, const std::vector<Target>& targets,
                   bool slanted = true) {
    const std::vector<int> slants = slanted ? std::vector<int>{0, 30, -30} : std::vector<int>{0};
    for (const View& view : views)
      for (const double zoom : kZooms)
        for (const Target& tg : targets)
          for (const int slant : slants) {
            Look(view, zoom);
            const QvVertex target = tg.at;
            int ax = 0, ay = 0, bx = 0, by = 0;
            fx.scene.ProjectPoint(target, 0, ax, ay);
            fx.scene.ProjectPoint(
                QvVertex(target.x + 0.05f * tg.axis.x, target.y + 0.05f * tg.axis.y,
                         target.z + 0.05f * tg.axis.z),
                0, bx, by);
            // Across the axis as it shows, left to right, then slanted.
            double across = std::atan2(static_cast<double>(bx - ax), static_cast<double>(ay - by));
            if (std::cos(across) < 0.0) across += kPi;
            across += slant * kPi / 180.0;
            float off = 0.0f;
            const int drawn = shape.part(target, off);
            const double dx = std::cos(across), dy = std::sin(across);
            auto shown = [&](int t) {
              return Shown(static_cast<int>(std::lround(ax + t * dx)),
                           static_cast<int>(std::lround(ay + t * dy)));
            };
            // A pixel of the drawn part on the line near the target's.
            int seed = 0;
            while (seed < 20 && shown(seed) != drawn && shown(-seed) != drawn) ++seed;
            if (seed == 20) {
              ++hidden;
              continue;
            }
            if (shown(seed) != drawn) seed = -seed;
            // Each side: where the part's outline is, where the next part
            // begins and how wide that one shows. A side with no part next
            // to it mirrors the other (30 pixels on and 40 wide when
            // neither has one).
            struct Side {
              int edge = 0, next = -1, width = 40;
            };
            auto look = [&](int sign) {
              Side side;
              int t = seed;
              while (std::abs(t) < 500 && shown(t) == drawn) t += sign;
              side.edge = std::abs(t);
              while (std::abs(t) < 500 && shown(t) == -1) t += sign;
              if (std::abs(t) >= 500) return side;
              side.next = std::abs(t);
              const int other = shown(t);
              while (std::abs(t) < 500 && shown(t) == other) t += sign;
              side.width = std::abs(t) - side.next;
              return side;
            };
            Side lo = look(-1), hi = look(1);
            auto mirror = [](Side& side, const Side& other) {
              if (side.next >= 0) return;
              side.next = side.edge + (other.next >= 0 ? other.next - other.edge : 30);
              side.width = other.width;
            };
            mirror(lo, hi);
            mirror(hi, lo);
            for (const Placement place : {kGapMiddle, kEdgeIn, kEdgeOut, kQuarterIn}) {
              auto end = [place](const Side& side) {
                switch (place) {
                  case kGapMiddle:
                    return 0.5 * (side.edge + side.next);
                  case kEdgeIn:
                    return side.next - 2.0;
                  case kEdgeOut:
                    return side.next + 2.0;
                  default:
                    return side.next + 0.25 * side.width;
                }
              };
              const double t0 = -end(lo), t1 = end(hi);
              double x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
              // Drawn the other way round at one slant.
              if (slant < 0) std::swap(x0, x1), std::swap(y0, y1);
              Record(RingFault(drawn, x0, y0, x1, y1), view, zoom, target,
                     std::string(kPlacementNames[place]) + ", slant " + std::to_string(slant));
            }
          }
  }
  void Record(const std::string& fault, const View& view, double zoom, const QvVertex& target,
              const std::string& stroke) {
    ++cases;
    if (fault.empty()) return;
    std::ostringstream line;
    line << shape.name << " view (" << view.rotX << ", " << view.rotY << ") zoom " << zoom
         << " at (" << target.x << ", " << target.y << ", " << target.z << "), " << stroke << ": "
         << fault;
    failures.push_back(line.str());
  }
  std::string Report() const {
    std::ostringstream text;
    text << failures.size() << " of " << cases << " rings are wrong (" << hidden
         << " places hidden)";
    for (size_t i = 0; i < failures.size() && i < 12; ++i) text << "\n  " << failures[i];
    return text.str();
  }

  QvToolFixture fx;
  Tubes* tool = nullptr;
  Shape shape;
  int cases = 0, hidden = 0;
  std::vector<std::string> failures;
};

// Front, turned either way by 25 and 50 degrees, tilted, and the opening view.
const std::vector<View> kLimbViews = {{0, 0},   {0, 25}, {0, -25}, {0, 50},
                                      {0, -50}, {20, 0}, {15, -45}};

TEST_F(TubesSweepTest, RingsGoRoundTheFingerDrawnAcross) {
  Load(Fingers());
  // Both middle fingers and an outer one.
  SweepAcross(kLimbViews, Upright({-0.11f, 0.11f, -0.33f}));
  EXPECT_GE(cases, 900);
  EXPECT_TRUE(failures.empty()) << Report();
}

TEST_F(TubesSweepTest, RingsGoRoundTheLegDrawnAcrossBesideOneOfAnotherWidth) {
  Load(Legs());
  SweepAcross(kLimbViews, Upright({-0.145f, 0.085f}));
  EXPECT_GE(cases, 600);
  EXPECT_TRUE(failures.empty()) << Report();
}

TEST_F(TubesSweepTest, RingsGoRoundTheTorusTubeNotAcrossTheHole) {
  Load(Torus());
  std::vector<Target> targets;
  for (const float degrees : {180.0f, 160.0f, 0.0f, 20.0f}) {
    const float c = std::cos(degrees * kPi / 180.0f), s = std::sin(degrees * kPi / 180.0f);
    targets.push_back({QvVertex(0.4f * c, 0.4f * s, 0.0f), QvVertex(-s, c, 0.0f)});
  }
  // Slanted, a stroke would run along the tube where it curves on the screen.
  SweepAcross({{40, 0}, {40, 25}, {40, -25}, {40, -50}, {-40, 0}}, targets, false);
  EXPECT_GE(cases, 150);
  EXPECT_TRUE(failures.empty()) << Report();
}

// Strokes 0.1 long across the plate's edge, straight and slanted 30 degrees
// either way, seen face-on, turned and tilted: the part runs on far beyond
// the stroke on one side.
TEST_F(TubesSweepTest, RingsAcrossAPlatesEdgeStayNearTheStroke) {
  Load(Plate());
  struct Edge {
    QvVertex at, across;  // a point on the edge, the unit direction off the plate
  };
  const std::vector<Edge> edges = {{QvVertex(0.5f, -0.3f, 0.0f), QvVertex(1, 0, 0)},
                                   {QvVertex(0.5f, 0.0f, 0.0f), QvVertex(1, 0, 0)},
                                   {QvVertex(0.5f, 0.3f, 0.0f), QvVertex(1, 0, 0)},
                                   {QvVertex(-0.2f, 0.5f, 0.0f), QvVertex(0, 1, 0)},
                                   {QvVertex(0.2f, -0.5f, 0.0f), QvVertex(0, -1, 0)}};
  for (const View& view : std::vector<View>{{0, 0}, {0, 25}, {0, -25}, {20, 0}, {15, -45}})
    for (const double zoom : kZooms)
      for (const Edge& edge : edges)
        for (const int slant : {0, 30, -30}) {
          Look(view, zoom);
          const float c = std::cos(slant * kPi / 180.0f), s = std::sin(slant * kPi / 180.0f);
          // The direction across the edge turned in the plate's plane.
          const QvVertex dir(c * edge.across.x - s * edge.across.y,
                             s * edge.across.x + c * edge.across.y, 0.0f);
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          fx.scene.ProjectPoint(QvVertex(edge.at.x - 0.05f * dir.x, edge.at.y - 0.05f * dir.y, 0),
                                0, x0, y0);
          fx.scene.ProjectPoint(QvVertex(edge.at.x + 0.05f * dir.x, edge.at.y + 0.05f * dir.y, 0),
                                0, x1, y1);
          Record(RingFault(0, x0, y0, x1, y1), view, zoom, edge.at,
                 "slant " + std::to_string(slant));
        }
  EXPECT_EQ(cases, 150);
  EXPECT_TRUE(failures.empty()) << Report();
}

}  // namespace
