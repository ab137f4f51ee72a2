// Rings of the Tubes tool round limbs whose surface has holes, as scans do:
// a direction of the ring that leaves the limb through a hole meets no wall
// of it. Every ring must still have its vertices apart from each other, in
// order round the limb's axis, each on the limb's wall (on the surface where
// there is surface, near where the wall would be across a hole) and none
// on the opposite wall or on the limb beside it. A limb with a second wall
// inside (a garment's thickness, a scan's inner shell) gets its vertices on
// the outer wall, the one seen from outside, where the same limb without
// the second wall gets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvCylinderFixture.h"
#include "fixtures/QvScanFixture.h"
#include "fixtures/QvToolFixture.h"
#include "geometry/QvOctree.h"
#include "tools/Tubes.h"

namespace {

constexpr int kDivisions = 8;
constexpr float kPi = 3.14159265f;
constexpr float kOnSurface = 0.003f;  // the facets' sag is well below this
// How far from where the wall would be a vertex across a hole may lie, in
// parts of the limb's radius.
constexpr float kAcrossHole = 0.15f;

struct Look {
  double rotX, rotY;
};

// A stroke across a limb: where along its axis (0 bottom, 1 top), how much
// longer than the limb is wide and how far turned from straight across
// (degrees).
struct Across {
  float s, longer, slant;
};

QvVertex Plus(const QvVertex& a, const QvVertex& b, float t) {
  return QvVertex(a.x + t * b.x, a.y + t * b.y, a.z + t * b.z);
}

// How far a vertex on a limb with a second wall may lie from where the same
// limb without it puts it, in parts of the limb's radius: the same wall,
// the same place up to the facets' sag and rounding.
constexpr float kAsWithoutSecondWall = 0.01f;

class TubesHolesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (QvToolFixture* f : {&fx, &plain}) {
      f->scene.m_host = &f->scene.recorder;
      f->options.AddSlider("tubes_divisions", kDivisions, 3, 50);
    }
    tool = fx.Adopt(new Tubes, "Tubes");
    plainTool = plain.Adopt(new Tubes, "Tubes");
  }
  // The limbs as the reference; the first is the one drawn across. Where a
  // limb has a second wall, the same limbs without it go to `plain`, whose
  // rings the others' are held to.
  void Load(const std::vector<QvHoledTube>& limbs, const std::string& name) {
    tubes = limbs;
    fixture = name;
    scan.limbs = limbs;
    scan.name = name;
    std::vector<QvHoledTube> single = limbs;
    walled = false;
    for (QvHoledTube& limb : single) {
      walled = walled || limb.inner > 0.0f;
      limb.inner = 0.0f;
    }
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeHoledTubes(tubes);
    fx.scene.m_referenceLoaded = 1;
    tool->Activate();
    plain.scene.ReleaseReference();
    plain.scene.m_reference = QvMakeHoledTubes(single);
    plain.scene.m_referenceLoaded = 1;
    plainTool->Activate();
  }
  void Load(const QvScanLimbs& limbs) { Load(limbs.limbs, limbs.name); }
  void View(const Look& look) {
    view = look;
    for (QvToolFixture* f : {&fx, &plain}) {
      f->scene.m_rotX = look.rotX;
      f->scene.m_rotY = look.rotY;
      f->scene.ResetView();
    }
  }
  // Faces shared by three or more rings' sides dropped or kept.
  void RejectInner(int on) { fx.scene.m_rejectInner = plain.scene.m_rejectInner = on; }
  QvVertex ViewRight() {
    float mv[16];
    fx.scene.Camera().ModelviewMatrix(mv);
    const QvVertex right(mv[0], mv[4], mv[8]);
    return Plus(QvVertex(), right, 1.0f / QvVertex::Length(right));
  }
  // Draws the stroke across the first limb, builds its ring and records
  // what is wrong with it.
  void Draw(const Across& across) {
    const QvHoledTube& limb = tubes[0];
    QvVertex at, tangent, side;
    float radius = 0.0f;
    limb.Axis(across.s, at, tangent, side, radius);
    int ax = 0, ay = 0, bx = 0, by = 0, rx = 0, ry = 0;
    fx.scene.ProjectPoint(at, 0, ax, ay);
    fx.scene.ProjectPoint(Plus(at, tangent, 0.05f), 0, bx, by);
    fx.scene.ProjectPoint(Plus(at, ViewRight(), radius), 0, rx, ry);
    const double half = across.longer * std::hypot(rx - ax, ry - ay);
    const double turn = std::atan2(static_cast<double>(bx - ax), static_cast<double>(ay - by)) +
                        across.slant * kPi / 180.0;
    const int x0 = static_cast<int>(std::lround(ax - half * std::cos(turn)));
    const int y0 = static_cast<int>(std::lround(ay - half * std::sin(turn)));
    const int x1 = static_cast<int>(std::lround(ax + half * std::cos(turn)));
    const int y1 = static_cast<int>(std::lround(ay + half * std::sin(turn)));
    // Where the limb beside shows in front of any of this one's width, a
    // stroke across it crosses that one as much: either has the right to
    // the ring.
    const double along[2] = {std::cos(turn), std::sin(turn)};
    for (double t = -0.9 * half / across.longer; t <= 0.9 * half / across.longer; t += 2.0) {
      fx.scene.PickSurfaceUnderCursor(static_cast<int>(std::lround(ax + t * along[0])),
                                      static_cast<int>(std::lround(ay + t * along[1])));
      if (fx.scene.m_brushHitValid && Nearest(fx.scene.m_brushHit) != 0) {
        ++hidden;
        return;
      }
    }
    std::ostringstream where;
    where << fixture << ", view (" << view.rotX << ", " << view.rotY << "), s " << across.s << ", "
          << across.longer << " x wide, slant " << across.slant << ": ";
    ++rings;
    const std::string fault = RingFault(x0, y0, x1, y1);
    if (!fault.empty()) failures.push_back(where.str() + fault);
  }
  // Strokes on random scans as the random limbs draw them: each scan's
  // seed, the view and the stroke.
  struct ScanStroke {
    uint32_t seed;
    Look look;
    Across across;
  };
  void DrawOnScans(const std::vector<ScanStroke>& strokes) {
    for (const ScanStroke& c : strokes) {
      Load(QvRandomScanLimbs(c.seed));
      RejectInner(static_cast<int>(c.seed % 2));
      View(c.look);
      Draw(c.across);
    }
  }
  // The limb whose wall (outer or inner) the point lies nearest.
  int Nearest(const QvVertex& p) const { return scan.Place(p).limb; }
  // Whether some sample of the stroke sees the limb's back behind its front:
  // where a hole behind lets every view ray under the stroke out, nothing
  // tells how deep the limb is.
  bool BackSeen(const TubeSection& s) {
    QvView& view = fx.scene;
    if (!view.m_octree) return false;
    QvVertex eye;
    view.GetCameraPosition(eye);
    QvRaySettings settings = view.m_octree->Settings();
    settings.rayMode = RAYMODE_AHEAD;
    settings.cull = 0;
    settings.maxDistance = 1000.0f;
    for (size_t k = 0; k < s.samples.size(); ++k) {
      if (!s.hits[k]) continue;
      view.PickSurfaceUnderCursor(s.samples[k].x, view.m_viewportHeight - s.samples[k].y);
      if (!view.m_brushHitValid) continue;
      const QvVertex front = view.m_brushHit;
      const QvVertex sight = Plus(front, eye, -1.0f);
      const float distance = QvVertex::Length(sight);
      const QvVertex dir = Plus(QvVertex(), sight, 1.0f / distance);
      const float origin[3] = {eye.x, eye.y, eye.z}, along[3] = {dir.x, dir.y, dir.z};
      std::vector<QvOctreeHit> hits;
      view.m_octree->RayCastAll(settings, origin, along, hits);
      for (const QvOctreeHit& h : hits)
        if (h.t > distance + 1e-3f && Nearest(Plus(eye, dir, h.t)) == 0) return true;
    }
    return false;
  }
  // The ring the same stroke builds on the limbs without their second
  // walls: what differs, "" for nothing. Where a hole shows the second wall
  // the stroke's samples see more of the limb and the section's centre may
  // move: the ring is then held to the one the same section gets there.
  std::string UnlikePlain(const TubeSection& section, int x0, int y0, int x1, int y1,
                          float radius) {
    plain.scene.ClearScene();
    plainTool->OnLMouseDown(x0, y0);
    plainTool->OnMouseMove(x1, y1);
    plainTool->OnLMouseUp(x1, y1);
    const bool sameCentre = plainTool->m_sections.size() == 1u &&
                            QvVertex::Distance2(plainTool->m_sections[0].c, section.c) <=
                                kAsWithoutSecondWall * radius * kAsWithoutSecondWall * radius;
    std::string unlike = PlainRing(radius);
    if (unlike.empty() || sameCentre) return unlike;
    plain.scene.ClearScene();
    plainTool->m_sections = {section};
    return PlainRing(radius);
  }
  std::string PlainRing(float radius) {
    plainTool->OnRMouseDown(10, 10);
    plainTool->OnRMouseUp(10, 10);
    std::ostringstream unlike;
    if (plain.scene.m_numVertices != fx.scene.m_numVertices) {
      unlike << plain.scene.m_numVertices << " vertices without the second wall; ";
      return unlike.str();
    }
    for (int k = 0; k < fx.scene.m_numVertices; ++k) {
      const float apart =
          std::sqrt(QvVertex::Distance2(fx.scene.m_vertices[k], plain.scene.m_vertices[k]));
      if (apart > kAsWithoutSecondWall * radius)
        unlike << "vertex " << k << " " << apart << " from where it lies without the second wall; ";
    }
    return unlike.str();
  }
  std::string RingFault(int x0, int y0, int x1, int y1) {
    fx.scene.ClearScene();
    tool->OnLMouseDown(x0, y0);
    tool->OnMouseMove(x1, y1);
    tool->OnLMouseUp(x1, y1);
    if (tool->m_sections.size() != 1u) {
      tool->OnOptionChanged("tubes_reset");
      return "no section";
    }
    const TubeSection s = tool->m_sections[0];
    if (!BackSeen(s)) {
      tool->OnOptionChanged("tubes_reset");
      ++backless;
      return "";
    }
    tool->OnRMouseDown(10, 10);
    tool->OnRMouseUp(10, 10);
    std::ostringstream fault;
    const QvHoledTube& limb = tubes[0];
    float cs = 0.0f, cAngle = 0.0f, cOff = 0.0f;
    limb.Locate(s.c, cs, cAngle, cOff);
    if (cOff > 0.0f) fault << "centre " << cOff << " outside the limb; ";
    if (fx.scene.m_numVertices != kDivisions) {
      fault << fx.scene.m_numVertices << " vertices";
      return fault.str();
    }
    float angles[kDivisions];
    bool atHole = false;
    for (int k = 0; k < kDivisions; ++k) {
      const QvVertex& p = fx.scene.m_vertices[k];
      float at = 0.0f, off = 0.0f;
      limb.Locate(p, at, angles[k], off);
      QvVertex axis, tangent, side;
      float radius = 0.0f;
      limb.Axis(at, axis, tangent, side, radius);
      const bool hole = limb.NearHole(at, angles[k]);
      atHole = atHole || hole;
      // Off the outer wall by less than half the way to the inner one.
      const float onWall = limb.inner > 0.0f
                               ? std::min(kOnSurface, 0.4f * (1.0f - limb.inner) * radius)
                               : kOnSurface;
      const QvScanPlace place = scan.Place(p);
      const char* where = place.limb != 0                               ? ""
                          : place.wall == QvScanPlace::kInnerWall       ? " on the inner wall"
                          : limb.inner > 0.0f && place.InHollow(onWall) ? " in the hollow"
                                                                        : "";
      if (std::fabs(off) > (hole ? kAcrossHole * radius : onWall))
        fault << "vertex " << k << " " << off << " off the wall" << (hole ? " at a hole" : "")
              << where << "; ";
      for (size_t other = 1; other < tubes.size(); ++other) {
        float os = 0.0f, oAngle = 0.0f, oOff = 0.0f;
        tubes[other].Locate(p, os, oAngle, oOff);
        if (std::fabs(oOff) <= std::fabs(off)) fault << "vertex " << k << " on the limb beside; ";
      }
      // Vertex k lies k eighths round from the stroke's start toward the
      // viewer: not across the centre.
      const float deg = 360.0f / kDivisions * static_cast<float>(k) * kPi / 180.0f;
      const QvVertex u = Plus(Plus(QvVertex(), s.a, std::cos(deg)), s.d, std::sin(deg));
      const QvVertex out = Plus(p, s.c, -1.0f);
      if (!(QvVertex::Dot(out, u) > 0.0f)) fault << "vertex " << k << " across the centre; ";
      for (int j = 0; j < k; ++j)
        if (std::sqrt(QvVertex::Distance2(p, fx.scene.m_vertices[j])) < 0.25f * radius)
          fault << "vertices " << j << " and " << k << " together; ";
    }
    // In order round the axis, one way, once round.
    float turned = 0.0f;
    int forward = 0;
    for (int k = 0; k < kDivisions; ++k) {
      float step = angles[(k + 1) % kDivisions] - angles[k];
      if (step > kPi) step -= 2.0f * kPi;
      if (step <= -kPi) step += 2.0f * kPi;
      turned += step;
      forward += step > 0.0f;
    }
    if ((forward != 0 && forward != kDivisions) || std::fabs(std::fabs(turned) - 2.0f * kPi) > 0.1f)
      fault << "not in order round the axis (" << forward << " steps forward); ";
    if (atHole) ++ringsAtHoles;
    if (walled) {
      QvVertex axis, tangent, side;
      float radius = 0.0f;
      limb.Axis(cs, axis, tangent, side, radius);
      fault << UnlikePlain(s, x0, y0, x1, y1, radius);
    }
    return fault.str();
  }
  // The limb leaning into the one beside, 45 degree slots in both facing
  // each other across the gap.
  void LoadLeaningLimbs() {
    QvHoledTube limb;
    limb.r0 = limb.r1 = 0.12f;
    limb.lean = 0.3f, limb.pitch = 0.25f;
    QvHoledTube neighbour;
    neighbour.r0 = neighbour.r1 = 0.1f;
    neighbour.cx = 0.12f + 0.03f + 0.1f;
    const int facing = limb.Facing(QvVertex(neighbour.cx, 0.0f, neighbour.cz));
    const int facingBack = neighbour.Facing(QvVertex(limb.cx, 0.0f, limb.cz));
    limb.missing = QvTubeQuads((facing + 48 - 3) % 48, 6, 7, 10);
    neighbour.missing = QvTubeQuads((facingBack + 48 - 3) % 48, 6, 7, 10);
    Load({limb, neighbour}, "45 degree slots, leaning limbs");
  }
  // Strokes across the leaning limb seen from the side, the slots one
  // behind the other, in a view of the size given.
  void DrawAcrossLeaningLimbs(int width, int height) {
    for (QvToolFixture* f : {&fx, &plain}) {
      f->scene.m_viewportWidth = width;
      f->scene.m_viewportHeight = height;
    }
    fixture = "45 degree slots, leaning limbs, " + std::to_string(width) + " x " +
              std::to_string(height) + " view";
    View({10, 90});
    for (const float s : {0.33f, 0.45f, 0.55f})
      for (const float slant : {15.0f, -15.0f}) Draw({s, 1.3f, slant});
  }
  std::string Report() const {
    std::ostringstream text;
    text << failures.size() << " of " << rings << " rings are wrong (" << hidden
         << " strokes not drawn: the limb beside in front; " << backless
         << " strokes seeing no back of the limb)";
    for (size_t i = 0; i < failures.size() && i < 12; ++i) text << "\n  " << failures[i];
    return text.str();
  }

  QvToolFixture fx, plain;
  Tubes* tool = nullptr;
  Tubes* plainTool = nullptr;
  bool walled = false;
  QvScanLimbs scan;
  std::vector<QvHoledTube> tubes;
  std::string fixture;
  Look view{0, 0};
  int rings = 0, ringsAtHoles = 0, hidden = 0, backless = 0;
  std::vector<std::string> failures;
};

std::function<bool(int, int)> Hole(int i0, int wide, int j0, int high) {
  return QvTubeQuads(i0, wide, j0, high);
}

// A limb of radius 0.12 with a limb of radius 0.1 beside it, 0.06 apart.
std::vector<QvHoledTube> BesideANeighbour(std::function<bool(int, int)> missing) {
  QvHoledTube limb;
  limb.r0 = limb.r1 = 0.12f;
  limb.missing = std::move(missing);
  QvHoledTube neighbour;
  neighbour.cx = 0.28f;
  neighbour.r0 = neighbour.r1 = 0.1f;
  return {limb, neighbour};
}

const std::vector<Look> kLooks = {{0, 0}, {0, 45}, {0, -45}, {0, 90}, {20, 20}, {-15, -70}};

// A hole two quads round and two along where the stroke crosses: facing
// the viewer, facing the limb beside, and behind.
TEST_F(TubesHolesTest, RingsCrossingATwoByTwoHoleKeepEightVerticesRoundTheLimb) {
  struct Case {
    const char* name;
    int i0;
  };
  const std::vector<Case> table = {{"facing the viewer", 11},
                                   {"facing the limb beside", 47},
                                   {"behind", 35},
                                   {"away from the limb beside", 23}};
  for (const Case& c : table) {
    Load(BesideANeighbour(Hole(c.i0, 2, 11, 2)), std::string("2 x 2 hole ") + c.name);
    for (const Look& look : kLooks) {
      View(look);
      for (const float longer : {1.15f, 1.4f})
        for (const float slant : {0.0f, 15.0f, -20.0f}) Draw({0.5f, longer, slant});
    }
  }
  EXPECT_GT(ringsAtHoles, rings / 4);
  EXPECT_TRUE(failures.empty()) << Report();
}

// A slot 45 degrees wide along most of the limb.
TEST_F(TubesHolesTest, RingsAlongA45DegreeSlotKeepEightVerticesRoundTheLimb) {
  struct Case {
    const char* name;
    int i0;
  };
  const std::vector<Case> table = {
      {"facing the viewer", 9}, {"facing the limb beside", 45}, {"behind", 33}};
  for (const Case& c : table) {
    Load(BesideANeighbour(Hole(c.i0, 6, 2, 20)), std::string("45 degree slot ") + c.name);
    for (const Look& look : kLooks) {
      View(look);
      for (const float s : {0.3f, 0.45f, 0.6f, 0.75f})
        for (const float slant : {0.0f, 20.0f}) Draw({s, 1.3f, slant});
    }
  }
  EXPECT_GT(ringsAtHoles, rings / 4);
  EXPECT_TRUE(failures.empty()) << Report();
}

// Straight, bent and tapered limbs of random radii with holes and slots of
// random sizes and places, a limb beside at a random distance; strokes
// across the holes and elsewhere from random views.
TEST_F(TubesHolesTest, RingsRoundRandomLimbsWithHolesKeepEightVerticesRoundTheLimb) {
  std::mt19937 random(20261216u);
  auto uniform = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  auto integer = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int n = 0; n < 16; ++n) {
    QvHoledTube limb;
    limb.r0 = uniform(0.06f, 0.16f);
    limb.r1 = n % 2 ? uniform(0.06f, 0.16f) : limb.r0;
    if (n % 3 == 1) limb.bend = (integer(0, 1) ? 1.0f : -1.0f) * uniform(1.2f, 3.0f);
    std::vector<std::function<bool(int, int)>> holes;
    std::vector<float> across;
    const bool slot = n % 4 == 3;
    if (slot) {
      const int j0 = integer(1, 6), high = integer(10, 22 - j0);
      // Drawn one at a time: the order of a call's arguments is the
      // compiler's, and each would make other limbs from the same seed.
      const int wide = integer(3, 8), i0 = integer(0, 47);
      holes.push_back(Hole(i0, wide, j0, high));
      for (int k = 0; k < 3; ++k)
        across.push_back((static_cast<float>(j0) + uniform(0.5f, static_cast<float>(high) - 0.5f)) /
                         24.0f);
    } else {
      for (int k = integer(1, 3); k > 0; --k) {
        const int wide = integer(1, 6), high = integer(1, 5), j0 = integer(4, 19 - high);
        holes.push_back(Hole(integer(0, 47), wide, j0, high));
        across.push_back((static_cast<float>(j0) + 0.5f * static_cast<float>(high)) / 24.0f);
      }
    }
    across.push_back(uniform(0.2f, 0.8f));
    limb.missing = [holes](int i, int j) {
      for (const std::function<bool(int, int)>& hole : holes)
        if (hole(i, j)) return true;
      return false;
    };
    QvHoledTube neighbour;
    neighbour.r0 = neighbour.r1 = uniform(0.05f, 0.15f);
    const float widest = std::max(limb.r0, limb.r1) + (limb.bend == 0.0f ? 0.0f : 0.35f);
    neighbour.cx =
        (integer(0, 1) ? 1.0f : -1.0f) * (widest + uniform(0.3f, 1.2f) * limb.r0 + neighbour.r0);
    neighbour.cz = uniform(-0.05f, 0.05f);
    std::ostringstream name;
    name << "limb " << n << " (r " << limb.r0 << " to " << limb.r1 << ", bend " << limb.bend
         << (slot ? ", slot" : ", holes") << ", beside at " << neighbour.cx << ")";
    Load({limb, neighbour}, name.str());
    for (int k = 0; k < 3; ++k) {
      View({uniform(-25.0f, 25.0f), uniform(-80.0f, 80.0f)});
      for (const float s : across) Draw({s, uniform(1.1f, 1.5f), uniform(-20.0f, 20.0f)});
    }
  }
  EXPECT_GT(ringsAtHoles, rings / 5);
  EXPECT_TRUE(failures.empty()) << Report();
}

// An open or capped cylinder of radius 0.35 with a copy inside at 0.3 to
// 0.99 of its radius (0.347 and 0.3 among them), wound outward like it or
// inward; faces shared by three rings' sides dropped and kept.
TEST_F(TubesHolesTest, RingsOverASecondWallLieOnTheOuterWallAsWithoutIt) {
  int reject = 0;
  for (const float inner : {0.347f / 0.35f, 0.3f / 0.35f, 0.3f, 0.6f, 0.95f})
    for (const bool caps : {false, true})
      for (const bool inward : {false, true}) {
        QvHoledTube limb;
        limb.r0 = limb.r1 = 0.35f;
        limb.caps = caps;
        limb.inner = inner;
        limb.innerInward = inward;
        std::ostringstream name;
        name << "r 0.35, inner wall at " << inner * 0.35f << (inward ? " inward" : " outward")
             << (caps ? ", capped" : ", open");
        Load({limb}, name.str());
        RejectInner(reject = 1 - reject);
        for (const Look& look : kLooks) {
          View(look);
          for (const float s : {0.4f, 0.6f})
            for (const float slant : {0.0f, 15.0f}) Draw({s, 1.2f, slant});
        }
      }
  EXPECT_GT(rings, 200);
  EXPECT_TRUE(failures.empty()) << Report();
}

// Two strokes across the open cylinder with a copy inside at r 0.347 and a
// right click: two rings, every vertex at r 0.35, and the quads between.
TEST_F(TubesHolesTest, TwoStrokesAcrossACylinderWithACopyJustInsideMakeATubeOnItsOuterWall) {
  for (const float innerRadius : {0.347f, 0.3f}) {
    QvHoledTube limb;
    limb.r0 = limb.r1 = 0.35f;
    limb.caps = false;
    limb.inner = innerRadius / 0.35f;
    Load({limb}, "open cylinder with a copy inside");
    View({0, 0});
    fx.scene.ClearScene();
    for (const float y : {-0.2f, 0.2f}) {
      int ax = 0, ay = 0, bx = 0, by = 0;
      fx.scene.ProjectPoint(QvVertex(-0.45f, y, 0.0f), 0, ax, ay);
      fx.scene.ProjectPoint(QvVertex(0.45f, y, 0.0f), 0, bx, by);
      tool->OnLMouseDown(ax, ay);
      tool->OnMouseMove(bx, by);
      tool->OnLMouseUp(bx, by);
    }
    tool->OnRMouseDown(10, 10);
    tool->OnRMouseUp(10, 10);
    ASSERT_EQ(fx.scene.m_numVertices, 2 * kDivisions);
    EXPECT_EQ(fx.scene.m_numFaces, kDivisions);
    for (int k = 0; k < fx.scene.m_numVertices; ++k) {
      const QvVertex& p = fx.scene.m_vertices[k];
      EXPECT_NEAR(std::hypot(p.x, p.z), 0.35f, 0.001f)
          << "inner wall at " << innerRadius << ", vertex " << k;
    }
  }
}

// A creature's thin limbs with an inner shell 0.003 inside, some with holes
// of a quad or two, side by side: strokes across each limb in turn.
TEST_F(TubesHolesTest, RingsRoundThinLimbsWithAShellJustInsideLieOnTheOuterWall) {
  std::mt19937 random(20270301u);
  auto integer = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const float radii[] = {0.035f, 0.05f, 0.042f, 0.06f};
  std::vector<QvHoledTube> limbs;
  float x = 0.0f;
  for (int k = 0; k < 4; ++k) {
    QvHoledTube limb;
    limb.cx = x;
    limb.r0 = radii[k];
    limb.r1 = 0.8f * radii[k];
    limb.inner = 1.0f - 0.003f / limb.r1;
    if (k % 2 == 1) {
      // Drawn one at a time, last argument first: the order of a call's
      // arguments is the compiler's.
      const int high = integer(1, 2), j0 = integer(6, 16), wide = integer(1, 2);
      limb.missing = Hole(integer(0, 47), wide, j0, high);
    }
    limbs.push_back(limb);
    x += radii[k] + 0.03f + radii[(k + 1) % 4];
  }
  RejectInner(1);
  for (int k = 0; k < 4; ++k) {
    std::vector<QvHoledTube> order = limbs;
    std::swap(order[0], order[static_cast<size_t>(k)]);
    Load(order, "thin limb " + std::to_string(k) + " with a shell 0.003 inside");
    for (const Look& look : kLooks) {
      View(look);
      for (const float s : {0.3f, 0.5f, 0.7f}) Draw({s, 1.3f, 0.0f});
    }
  }
  EXPECT_GT(rings, 40);
  EXPECT_TRUE(failures.empty()) << Report();
}

// A 45 degree slot along 30 to 70 % of each of two limbs, facing each
// other across a narrow gap; the limb beside crossing the one drawn across
// in front or behind; the drawn limb tilted or elliptic. A direction out
// through the slot gets its vertex where the drawn limb's wall would be,
// not on the limb beside, seen through its own slot or not.
TEST_F(TubesHolesTest, RingsThroughASlotTowardAnotherLimbStayOnTheDrawnLimb) {
  struct Case {
    const char* name;
    float gap;        // between the walls where the limbs face each other
    float crossLean;  // the limb beside crossing in front (radians), 0 beside
    float lean, pitch, flat;
  };
  const std::vector<Case> table = {{"close limbs", 0.02f, 0, 0, 0, 1},
                                   {"very close limbs", 0.006f, 0, 0, 0, 1},
                                   {"limbs a radius apart", 0.12f, 0, 0, 0, 1},
                                   {"crossing in front", 0.03f, 0.5f, 0, 0, 1},
                                   {"crossing behind", -0.03f, -0.6f, 0, 0, 1},
                                   // Leaning toward the limb beside: below
                                   // the middle the two pass into each other.
                                   {"tilted", 0.03f, 0, 0.3f, 0.25f, 1},
                                   {"elliptic", 0.03f, 0, 0, 0, 0.6f},
                                   {"tilted and elliptic", 0.02f, 0, -0.25f, 0.3f, 0.7f}};
  const std::vector<Look> looks = {{0, 0},   {0, 30},  {0, -30},   {0, 60},
                                   {0, -60}, {20, 15}, {-20, -15}, {10, 90}};
  for (const Case& c : table) {
    QvHoledTube limb;
    limb.r0 = limb.r1 = 0.12f;
    limb.lean = c.lean, limb.pitch = c.pitch, limb.flat = c.flat;
    QvHoledTube neighbour;
    neighbour.r0 = neighbour.r1 = 0.1f;
    if (c.crossLean == 0.0f) {
      neighbour.cx = 0.12f + c.gap + 0.1f;
    } else {
      neighbour.cz = (c.gap > 0.0f ? 1.0f : -1.0f) * (0.22f + std::fabs(c.gap));
      neighbour.lean = c.crossLean;
    }
    // The slots face each other: at the middle of the limbs, the quads
    // round each that look at the other.
    const int facing = limb.Facing(QvVertex(neighbour.cx, 0.0f, neighbour.cz));
    const int facingBack = neighbour.Facing(QvVertex(limb.cx, 0.0f, limb.cz));
    limb.missing = Hole((facing + 48 - 3) % 48, 6, 7, 10);
    neighbour.missing = Hole((facingBack + 48 - 3) % 48, 6, 7, 10);
    Load({limb, neighbour}, std::string("45 degree slots, ") + c.name);
    for (const Look& look : looks) {
      View(look);
      for (const float s : {0.33f, 0.45f, 0.55f, 0.67f})
        for (const float slant : {0.0f, 15.0f}) Draw({s, 1.3f, slant});
    }
  }
  EXPECT_GT(ringsAtHoles, rings / 5);
  EXPECT_TRUE(failures.empty()) << Report();
}

// The limb leaning into the one beside as above, seen from the side with
// the slots one behind the other, in views of several sizes: the stroke's
// samples and the ring's centre fall elsewhere on the limb in each, and a
// direction out through the slots meets the limb beside's walls, inside
// the drawn limb or past it, at other distances. At 1512 x 1105 every
// sample over the drawn limb's far side looks out of its back straight
// into the limb beside, through that one's slot.
TEST_F(TubesHolesTest, RingsThroughSlotsIntoALeaningLimbStayOnTheDrawnLimbInViewsOfAnySize) {
  LoadLeaningLimbs();
  const int sizes[][2] = {{800, 600}, {1000, 750}, {1300, 1000}, {1800, 1300}, {1512, 1105}};
  for (const auto& size : sizes) DrawAcrossLeaningLimbs(size[0], size[1]);
  EXPECT_GT(ringsAtHoles, rings / 2);
  EXPECT_TRUE(failures.empty()) << Report();
}

// The same in views of sizes drawn at random, wide and tall, from 640 x 480
// to 2560 x 1600.
TEST_F(TubesHolesTest, RingsThroughSlotsIntoALeaningLimbStayOnTheDrawnLimbInViewsOfRandomSizes) {
  std::mt19937 random(20261217u);
  auto integer = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  LoadLeaningLimbs();
  for (int n = 0; n < 16; ++n) {
    // Drawn one at a time: the order of a call's arguments is the
    // compiler's.
    const int longer = integer(640, 2560);
    const int shorter = integer(480, std::min(1600, longer));
    if (n % 2 == 0)
      DrawAcrossLeaningLimbs(longer, shorter);
    else
      DrawAcrossLeaningLimbs(shorter, longer);
  }
  EXPECT_GT(ringsAtHoles, rings / 2);
  EXPECT_TRUE(failures.empty()) << Report();
}

// Scan-like references made at random from a fixed seed: a second wall
// inside at 0.3 to 0.99 of the radius, holes of 1 x 1 to 3 x 3 quads and
// slots facing the limb beside, cracks, open ends, unwelded seams and
// patches wound the other way, on straight, bent, tapered, tilted and
// elliptic limbs, the limb beside close or crossing.
TEST_F(TubesHolesTest, RingsRoundRandomScanLikeLimbsLieOnTheOuterWallOfTheDrawnLimb) {
  std::mt19937 random(20270302u);
  auto uniform = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    Load(QvRandomScanLimbs(seed));
    RejectInner(static_cast<int>(seed % 2));
    for (int k = 0; k < 3; ++k) {
      View({uniform(-25.0f, 25.0f), uniform(-90.0f, 90.0f)});
      for (int n = 0; n < 4; ++n)
        Draw({uniform(0.28f, 0.72f), uniform(1.1f, 1.5f), uniform(-20.0f, 20.0f)});
    }
  }
  EXPECT_GT(rings, 250);
  EXPECT_TRUE(failures.empty()) << Report();
}

}  // namespace

// A bent, tapered limb with a slot a little beside the strokes' path, the
// limb beside far off, seen from the side; found by the random limbs.
TEST_F(TubesHolesTest, RingsBesideASlotOnABentTaperedLimbLieOnTheWall) {
  QvHoledTube limb;
  limb.r0 = 0.0822429061f;
  limb.r1 = 0.123179644f;
  limb.bend = 1.3932724f;
  limb.missing = Hole(16, 5, 3, 19);
  QvHoledTube neighbour;
  neighbour.r0 = neighbour.r1 = 0.0866713822f;
  neighbour.cx = 0.638111234f;
  neighbour.cz = -0.0132311583f;
  Load({limb, neighbour}, "bent tapered limb with a slot");
  View({-4.64395, 77.1707});
  Draw({0.813974f, 1.36489f, 16.2687f});
  EXPECT_TRUE(failures.empty()) << Report();
}

// A stroke a little longer than the limb is wide, its last sample still on
// the limb a step short of its end: the limb does not run on past the
// stroke, and a direction out through the slot facing the limb beside,
// which meets that limb's far wall, is no wall of the drawn one. Found by
// the random limbs (a leaning limb with a second wall inside).
TEST_F(TubesHolesTest, RingsThroughASlotOfALimbEndingWithinTheStrokeStayOffTheLimbBeside) {
  Load(QvRandomScanLimbs(84));
  View({-21.5862, 49.3169});
  Draw({0.669211f, 1.10763f, 0.927074f});
  EXPECT_TRUE(failures.empty()) << Report();
}

// Strokes whose samples at one end meet the limb's front and go out through
// a hole or slot in its back: they show no back, yet the limb lies under
// them, and the wall past them is the limb's own, not one to take off and
// fill across (onto the second wall inside, or off the wall). Found by the
// random limbs.
TEST_F(TubesHolesTest, RingsWhereTheStrokeSeesThroughTheBackLieOnTheOuterWall) {
  const std::vector<ScanStroke> table = {
      // A bent, tapered limb with a second wall 0.003 inside.
      {98, {1.27229, 40.032}, {0.454945f, 1.4894f, 19.9164f}},
      // A bent limb with a second wall halfway in and a seam.
      {60, {-24.5758, 84.0509}, {0.449732f, 1.41245f, 13.3154f}},
      // A second wall three quarters in, the limb beside close.
      {62, {-10.609, -33.4956}, {0.63688f, 1.29722f, 12.5983f}},
      // Open ends, a second wall halfway in, seen from the side.
      {72, {6.02101, -81.5241}, {0.59997f, 1.17687f, -6.15289f}}};
  DrawOnScans(table);
  EXPECT_EQ(rings, 4);
  EXPECT_TRUE(failures.empty()) << Report();
}

// Where the view's line through the ring's centre leaves the limb through a
// hole, front or back, the limb's depth there is not measured; the walls
// out to the side, a little past the stroke's half length, are still the
// limb's own, as the stroke's samples saw it that deep. Without the second
// wall (where nothing else stops the line) the ring lost those vertices.
// Found by the random limbs.
TEST_F(TubesHolesTest, RingsWhereTheViewThroughTheCentreLeavesThroughAHoleKeepTheSideWalls) {
  const std::vector<ScanStroke> table = {
      // A second wall four fifths in, holes and a crack.
      {88, {-24.1767, 31.3856}, {0.428184f, 1.1584f, -7.0141f}},
      {88, {-24.1767, 31.3856}, {0.443759f, 1.11143f, -16.922f}},
      // Elliptic and leaning, open ends, the limb beside crossing it.
      {196, {17.2062, -20.8108}, {0.675741f, 1.15951f, 16.8587f}}};
  DrawOnScans(table);
  EXPECT_EQ(rings, 3);
  EXPECT_TRUE(failures.empty()) << Report();
}
