// Rings of the Tubes tool swept over views, zooms and stroke placements on
// references of several parts: every ring vertex must lie on the surface of
// the part the stroke was drawn across, no farther from the section's centre
// than the stroke's half length and the part's thickness, and apart from the
// ring's other vertices. The same strokes on a copy of the reference wound
// inside out and on one with half its triangles turned must give the same
// rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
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
// Rings on references wound otherwise lie this close to the outward one's.
constexpr float kSameRing = 2e-4f;

// How a copy of the reference is wound: as made (outward), every triangle
// reversed, or a random half of them reversed.
enum Winding { kOutward, kInsideOut, kMixed };
const char* const kWindingNames[] = {"outward", "inside out", "mixed winding"};

// The reference rewound, its facet and corner normals taken again from the
// winding as a reader takes them.
QvObjModel* Rewound(QvObjModel* model, Winding winding) {
  if (winding == kOutward) return model;
  std::mt19937 random(20261215u);
  for (QvObjTriangle& tri : model->triangles)
    if (winding == kInsideOut || random() % 2u) {
      std::swap(tri.vertexIndices[0], tri.vertexIndices[2]);
      std::swap(tri.texCoordIndices[0], tri.texCoordIndices[2]);
    }
  QvObjModel::FacetNormals(model);
  if (!model->normals.empty()) QvObjModel::VertexNormals(model);
  return model;
}

// A turn about z by `roll` then about x by `pitch` (radians), and back.
struct Tilt {
  float roll = 0.0f, pitch = 0.0f;
  QvVertex Apply(const QvVertex& p) const {
    const float cr = std::cos(roll), sr = std::sin(roll), cp = std::cos(pitch),
                sp = std::sin(pitch);
    const QvVertex q(cr * p.x - sr * p.y, sr * p.x + cr * p.y, p.z);
    return QvVertex(q.x, cp * q.y - sp * q.z, sp * q.y + cp * q.z);
  }
  QvVertex Undo(const QvVertex& p) const {
    const float cr = std::cos(roll), sr = std::sin(roll), cp = std::cos(pitch),
                sp = std::sin(pitch);
    const QvVertex q(p.x, cp * p.y + sp * p.z, -sp * p.y + cp * p.z);
    return QvVertex(cr * q.x + sr * q.y, -sr * q.x + cr * q.y, q.z);
  }
};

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

Shape LimbsShape(const std::string& name, const std::vector<QvLimb>& limbs, Tilt tilt = {}) {
  const float halfLength = 0.9f;
  Shape s;
  s.name = name;
  s.make = [=] {
    QvObjModel* model = QvMakeLimbs(limbs, halfLength, 48, 8);
    if (tilt.roll == 0.0f && tilt.pitch == 0.0f) return model;
    for (size_t at = 3; at + 2 < model->vertices.size(); at += 3) {
      const QvVertex p = tilt.Apply(
          QvVertex(model->vertices[at], model->vertices[at + 1], model->vertices[at + 2]));
      model->vertices[at] = p.x, model->vertices[at + 1] = p.y, model->vertices[at + 2] = p.z;
    }
    QvObjModel::FacetNormals(model);
    QvObjModel::VertexNormals(model);
    return model;
  };
  s.part = [=](const QvVertex& p, float& off) {
    int best = 0;
    float bestDistance = 1e9f;
    const QvVertex upright = tilt.Undo(p);
    for (size_t k = 0; k < limbs.size(); ++k) {
      const float d = CylinderDistance(upright, limbs[k], halfLength);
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
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_TUBES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_TUBES_SANITIZED 1
#endif
#endif
#ifdef QV_TUBES_SANITIZED
// Slow: the opening zoom only, and strokes straight across only.
constexpr bool kSanitized = true;
const std::vector<double> kZooms = {0.0};
#else
constexpr bool kSanitized = false;
// Distances of the opening zoom (0: the view's reset) and one twice as near.
const std::vector<double> kZooms = {0.0, -3.2};
#endif
// The least number of cases a sweep of `full` cases keeps when thinned.
constexpr int Thinned(int full) { return kSanitized ? full / 6 : full; }

// The stroke ends measured along a line through the drawn part, in pixels.
enum Placement { kGapMiddle, kEdgeIn, kEdgeOut, kQuarterIn };
const char* const kPlacementNames[] = {"gap middle", "neighbour's edge - 2 px",
                                       "neighbour's edge + 2 px", "a quarter into the neighbour"};

class TubesSweepTest : public ::testing::Test {
 protected:
  // The tool on a copy of the reference wound otherwise.
  struct Copy {
    QvToolFixture fx;
    Tubes* tool = nullptr;
  };
  void SetUp() override {
    fx.scene.m_host = &fx.scene.recorder;
    tool = fx.Adopt(new Tubes, "Tubes");
    fx.options.AddSlider("tubes_divisions", kDivisions, 3, 50);
    for (std::unique_ptr<Copy>& copy : copies) {
      copy.reset(new Copy);
      copy->fx.scene.m_host = &copy->fx.scene.recorder;
      copy->tool = copy->fx.Adopt(new Tubes, "Tubes");
      copy->fx.options.AddSlider("tubes_divisions", kDivisions, 3, 50);
    }
  }
  void Load(const Shape& s) {
    shape = s;
    LoadInto(fx, *tool, kOutward);
    LoadInto(copies[0]->fx, *copies[0]->tool, kInsideOut);
    LoadInto(copies[1]->fx, *copies[1]->tool, kMixed);
  }
  void LoadInto(QvToolFixture& f, Tubes& t, Winding winding) {
    f.scene.ReleaseReference();
    f.scene.m_reference = Rewound(shape.make(), winding);
    f.scene.m_referenceLoaded = 1;
    t.Activate();
  }
  void Look(const View& view, double zoom) {
    for (QvToolFixture* f : {&fx, &copies[0]->fx, &copies[1]->fx}) {
      f->scene.m_rotX = view.rotX;
      f->scene.m_rotY = view.rotY;
      f->scene.ResetView();
      if (zoom != 0.0) f->scene.m_distance = zoom;
    }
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
  static void Stroke(Tubes& t, double x0, double y0, double x1, double y1) {
    const int ax = static_cast<int>(std::lround(x0)), ay = static_cast<int>(std::lround(y0));
    const int bx = static_cast<int>(std::lround(x1)), by = static_cast<int>(std::lround(y1));
    t.OnLMouseDown(ax, ay);
    t.OnMouseMove(bx, by);
    t.OnLMouseUp(bx, by);
  }
  // The ring the stroke builds on a copy wound otherwise, against the
  // outward one's (in fx): what differs, "" for nothing.
  std::string Unlike(const QvToolFixture& outward, Copy& copy, Winding winding, double x0,
                     double y0, double x1, double y1) {
    QvView& scene = copy.fx.scene;
    scene.ClearScene();
    Stroke(*copy.tool, x0, y0, x1, y1);
    copy.tool->OnRMouseDown(10, 10);
    copy.tool->OnRMouseUp(10, 10);
    std::ostringstream unlike;
    if (scene.m_numVertices != outward.scene.m_numVertices) {
      unlike << kWindingNames[winding] << ": " << scene.m_numVertices << " vertices; ";
      ++misplaced[winding];
      return unlike.str();
    }
    bool placed = true;
    for (int k = 0; k < scene.m_numVertices; ++k) {
      const QvVertex& p = scene.m_vertices[k];
      const QvVertex& q = outward.scene.m_vertices[k];
      const float apart = std::sqrt(QvVertex::Distance2(p, q));
      // Corner normals averaged over triangles wound against each other
      // are lost: the facet's own stands in, up to about 40 degrees off.
      const float facing = p.nx * q.nx + p.ny * q.ny + p.nz * q.nz;
      const float lengths =
          std::hypot(std::hypot(p.nx, p.ny), p.nz) * std::hypot(std::hypot(q.nx, q.ny), q.nz);
      placed = placed && apart <= kSameRing;
      if (apart > kSameRing || !(facing > 0.7f * lengths))
        unlike << kWindingNames[winding] << ": vertex " << k << " " << apart
               << " from the outward one's, normals " << facing << "; ";
    }
    if (!placed) ++misplaced[winding];
    return unlike.str();
  }
  // Draws the stroke, builds its ring and says what is wrong with it ("" for
  // nothing): the centre must lie in the drawn part and every vertex on its
  // surface, within the stroke's half length and the part's thickness of the
  // centre, and no two vertices closer than a quarter of its half-thickness.
  std::string RingFault(int drawn, double x0, double y0, double x1, double y1) {
    fx.scene.ClearScene();
    Stroke(*tool, x0, y0, x1, y1);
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
    fault << Unlike(fx, *copies[0], kInsideOut, x0, y0, x1, y1)
          << Unlike(fx, *copies[1], kMixed, x0, y0, x1, y1);
    return fault.str();
  }

 public:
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

 protected:
  void SweepAcross(const std::vector<View>& views, const std::vector<Target>& targets,
                   bool slanted = true) {
    const std::vector<int> slants =
        slanted && !kSanitized ? std::vector<int>{0, 30, -30} : std::vector<int>{0};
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
            // A part showing less than half its width beside one in front
            // of it: a stroke across it crosses that one as much, and
            // either part has the right to the ring.
            int rx = 0, ry = 0;
            fx.scene.ProjectPoint(Add(target, Scale(ViewRight(), shape.halfThickness(drawn))), 0,
                                  rx, ry);
            int from = seed, to = seed;
            while (std::abs(from) < 500 && shown(from - 1) == drawn) --from;
            while (std::abs(to) < 500 && shown(to + 1) == drawn) ++to;
            if (to - from + 1 < std::hypot(rx - ax, ry - ay)) {
              ++hidden;
              continue;
            }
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
              double t0 = -end(lo), t1 = end(hi);
              if (jitter) {
                std::uniform_real_distribution<double> shift(-3.0, 3.0);
                t0 += shift(*jitter), t1 += shift(*jitter);
              }
              double x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
              // Drawn the other way round at one slant.
              if (slant < 0) std::swap(x0, x1), std::swap(y0, y1);
              Record(RingFault(drawn, x0, y0, x1, y1), view, zoom, target,
                     std::string(kPlacementNames[place]) + ", slant " + std::to_string(slant));
            }
          }
  }
  // The unit direction to the right of the view, in the scene.
  QvVertex ViewRight() {
    float mv[16];
    fx.scene.Camera().ModelviewMatrix(mv);
    return Scale(QvVertex(mv[0], mv[4], mv[8]), 1.0f / std::hypot(std::hypot(mv[0], mv[4]), mv[8]));
  }
  static QvVertex Add(const QvVertex& a, const QvVertex& b) {
    return QvVertex(a.x + b.x, a.y + b.y, a.z + b.z);
  }
  static QvVertex Scale(const QvVertex& a, float s) { return QvVertex(a.x * s, a.y * s, a.z * s); }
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
         << " places hidden or mostly hidden); placed otherwise inside out "
         << misplaced[kInsideOut] << ", with mixed winding " << misplaced[kMixed];
    for (size_t i = 0; i < failures.size() && i < 12; ++i) text << "\n  " << failures[i];
    return text.str();
  }

  QvToolFixture fx;
  Tubes* tool = nullptr;
  std::unique_ptr<Copy> copies[2];  // inside out, mixed
  std::mt19937* jitter = nullptr;   // moves the stroke's ends by up to 3 px when set
  Shape shape;
  int cases = 0, hidden = 0;
  int misplaced[3] = {0, 0, 0};  // rings placed otherwise than the outward one's, by winding
  std::vector<std::string> failures;
};

// Points on the tilted axes of upright limbs at x, at two heights.
std::vector<TubesSweepTest::Target> Tilted(const std::vector<float>& xs, const Tilt& tilt) {
  std::vector<TubesSweepTest::Target> targets;
  for (const float x : xs)
    for (const float y : {0.0f, 0.4f})
      targets.push_back({tilt.Apply(QvVertex(x, y, 0.0f)), tilt.Apply(QvVertex(0, 1, 0))});
  return targets;
}

// Front, turned either way by 25 and 50 degrees, tilted, and the opening view.
const std::vector<View> kLimbViews = {{0, 0},   {0, 25}, {0, -25}, {0, 50},
                                      {0, -50}, {20, 0}, {15, -45}};

TEST_F(TubesSweepTest, RingsGoRoundTheFingerDrawnAcross) {
  Load(Fingers());
  // Both middle fingers and an outer one.
  SweepAcross(kLimbViews, Upright({-0.11f, 0.11f, -0.33f}));
  EXPECT_GE(cases, Thinned(900));
  EXPECT_TRUE(failures.empty()) << Report();
}

TEST_F(TubesSweepTest, RingsGoRoundTheLegDrawnAcrossBesideOneOfAnotherWidth) {
  Load(Legs());
  SweepAcross(kLimbViews, Upright({-0.145f, 0.085f}));
  EXPECT_GE(cases, Thinned(600));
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
  EXPECT_GE(cases, Thinned(150));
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
  EXPECT_EQ(cases, kSanitized ? 75 : 150);
  EXPECT_TRUE(failures.empty()) << Report();
}

}  // namespace

namespace {

constexpr float kDegreesToRadians = kPi / 180.0f;

// Two limbs of radius 0.08 only 0.015 apart, leaning 30 degrees sideways and
// 20 back: the gap shows narrower than the stroke's 10-pixel sample step.
TEST_F(TubesSweepTest, RingsGoRoundTheTiltedLimbDrawnAcrossBesideOneJustApart) {
  const Tilt tilt{30.0f * kDegreesToRadians, 20.0f * kDegreesToRadians};
  Load(LimbsShape("tilted limbs", {{-0.0875f, 0.0f, 0.08f}, {0.0875f, 0.0f, 0.08f}}, tilt));
  std::vector<View> views = kLimbViews;
  for (const View behind : {View{0, 180}, View{0, 155}, View{20, 200}}) views.push_back(behind);
  SweepAcross(views, Tilted({-0.0875f, 0.0875f}, tilt));
  EXPECT_GE(cases, Thinned(600));
  EXPECT_TRUE(failures.empty()) << Report();
}

// Pairs of limbs of random radii, gaps (a third of them narrower than the
// sample step), tilts and views, the stroke ends moved at random.
TEST_F(TubesSweepTest, RingsGoRoundRandomLimbsDrawnAcross) {
  std::mt19937 random(51215u);
  jitter = &random;
  auto uniform = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (int n = 0; n < (kSanitized ? 2 : 6); ++n) {
    const float r0 = uniform(0.04f, 0.14f), r1 = uniform(0.04f, 0.14f);
    const float gap = n % 3 == 0 ? uniform(0.004f, 0.02f) : uniform(0.02f, 0.12f);
    const float x0 = -0.5f * (r0 + gap + r1), x1 = x0 + r0 + gap + r1;
    const Tilt tilt{uniform(-45.0f, 45.0f) * kDegreesToRadians,
                    uniform(-30.0f, 30.0f) * kDegreesToRadians};
    std::ostringstream name;
    name << "limbs r " << r0 << ", " << r1 << " gap " << gap << " tilt " << tilt.roll << ", "
         << tilt.pitch;
    Load(LimbsShape(name.str(), {{x0, 0.0f, r0}, {x1, 0.0f, r1}}, tilt));
    std::vector<View> views;
    for (int k = 0; k < 3; ++k) views.push_back({uniform(-30.0f, 30.0f), uniform(-180.0f, 180.0f)});
    SweepAcross(views, Tilted({x0, x1}, tilt));
  }
  EXPECT_GE(cases, kSanitized ? 60 : 1000);
  EXPECT_TRUE(failures.empty()) << Report();
}

}  // namespace
