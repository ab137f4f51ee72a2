// SimpleCreate, Bridge, Draw and Brush over references as scans come: a
// second wall behind the first (a shell 0.003 inside, or at a part of the
// radius), holes and slots, cracks, unwelded seams, patches wound the other
// way, open ends and a limb beside. What the user sees of a limb is its
// outer wall from outside; every vertex a tool puts down must lie there (near
// where the wall would be across a hole), never on the inner wall, in the
// hollow between the walls or on the other limb, its normal facing the eye
// that saw it, and no face the tool makes may be wound against its
// neighbours or into the limb. What the user sees at a pixel is told by the
// same limbs made whole (no hole, crack, seam, flipped patch or inner wall).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvScanFixture.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/Draw.h"
#include "tools/SimpleCreate.h"

namespace {

// On the wall: the facets' sag is a few ten-thousandths; a shell 0.003 in
// is not on it.
constexpr float kOnWall = 0.0015f;
// How far from where the wall would be a vertex by a hole may lie, in parts
// of the limb's radius.
constexpr float kAcrossHole = 0.15f;
constexpr float kTurn = 6.2831853f;
constexpr uint32_t kSeeds[] = {3, 8, 21, 34, 55, 89};

QvVertex Minus(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The limb drawn on, 0.12 round, with the faults given, and one beside it.
QvScanLimbs Scan(const std::string& name, const QvHoledTube& limb) {
  QvHoledTube beside;
  beside.cx = 0.32f;
  beside.r0 = beside.r1 = 0.1f;
  QvScanLimbs scan;
  scan.limbs = {limb, beside};
  scan.name = name;
  return scan;
}

// The named cases; quad column 12 faces the eye of the unturned view, 0 the
// limb beside.
std::vector<QvScanLimbs> NamedScans() {
  QvHoledTube plain;
  plain.r0 = plain.r1 = 0.12f;
  std::vector<QvScanLimbs> out;
  out.push_back(Scan("plain", plain));
  QvHoledTube l = plain;
  l.inner = 0.9f;
  out.push_back(Scan("inner wall at 0.9", l));
  l.inner = 1.0f - 0.003f / 0.12f;
  out.push_back(Scan("shell 0.003 inside", l));
  l.inner = 0.5f;
  l.innerInward = true;
  out.push_back(Scan("inner wall at 0.5 wound inward", l));
  l = plain;
  l.missing = QvTubeQuads(11, 3, 10, 3);
  out.push_back(Scan("hole 3 x 3 facing the eye", l));
  l.inner = 1.0f - 0.003f / 0.12f;
  out.push_back(Scan("hole 3 x 3 over a shell 0.003 inside", l));
  l = plain;
  l.missing = QvTubeQuads(46, 4, 4, 16);
  l.inner = 0.6f;
  out.push_back(Scan("slot facing the limb beside, inner wall at 0.6", l));
  l = plain;
  l.slits.push_back({12, 4, 14, 0.03f});
  out.push_back(Scan("crack facing the eye", l));
  l.inner = 1.0f - 0.003f / 0.12f;
  out.push_back(Scan("crack over a shell 0.003 inside", l));
  l = plain;
  l.slits.push_back({13, 0, 24, 0.0f});
  l.inner = 0.97f;
  out.push_back(Scan("unwelded seam over an inner wall at 0.97", l));
  l = plain;
  l.flipped = QvTubeQuads(9, 6, 8, 6);
  out.push_back(Scan("patch wound the other way", l));
  l.inner = 1.0f - 0.003f / 0.12f;
  out.push_back(Scan("patch wound the other way over a shell", l));
  l = plain;
  l.caps = false;
  l.inner = 0.97f;
  out.push_back(Scan("open ends, inner wall at 0.97", l));
  return out;
}

std::vector<QvScanLimbs> AllScans() {
  std::vector<QvScanLimbs> scans = NamedScans();
  for (const uint32_t seed : kSeeds) scans.push_back(QvRandomScanLimbs(seed));
  return scans;
}

class ScanToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (QvToolFixture* f : {&fx, &whole}) {
      f->scene.m_host = &f->scene.recorder;
      f->options.AddEveryToolsControls();
    }
  }
  void Load(const QvScanLimbs& s) {
    scan = s;
    QvScanLimbs made = s;
    for (QvHoledTube& limb : made.limbs) {
      limb.missing = nullptr;
      limb.flipped = nullptr;
      limb.slits.clear();
      limb.inner = 0.0f;
    }
    for (QvToolFixture* f : {&fx, &whole}) {
      f->scene.ClearScene();
      f->scene.ReleaseReference();
      f->scene.m_reference = (f == &fx ? s : made).Make();
      f->scene.m_referenceLoaded = 1;
      f->scene.m_octreeHalfWidth = 2.0f;
      f->scene.EnsureReferenceOctree();
    }
  }
  void Look(double rotX, double rotY, double zoom) {
    for (QvToolFixture* f : {&fx, &whole}) {
      f->scene.m_rotX = rotX;
      f->scene.m_rotY = rotY;
      f->scene.ResetView();
      f->scene.m_distance *= zoom;
    }
    std::ostringstream o;
    o << scan.name << ", view (" << rotX << ", " << rotY << ") x " << zoom;
    where = o.str();
  }
  // Random scan `seed` seen from the distance given; what a failure at the
  // pixel is told.
  std::string LookAtScan(uint32_t seed, double rotX, double rotY, double distance, int x, int y) {
    Load(QvRandomScanLimbs(seed));
    Look(rotX, rotY, 1.0);
    for (QvToolFixture* f : {&fx, &whole}) f->scene.m_distance = distance;
    std::ostringstream at;
    at << where << ", distance " << distance << ", pixel " << x << ", " << y << ": ";
    return at.str();
  }
  QvVertex Eye() {
    QvVertex eye;
    fx.scene.GetCameraPosition(eye);
    return eye;
  }
  // The angle round limb 0 facing the eye.
  float Facing() {
    const QvHoledTube& limb = scan.limbs[0];
    return kTurn * (static_cast<float>(limb.Facing(Eye())) + 0.5f) /
           static_cast<float>(limb.around);
  }
  // The pixel of limb 0's outer wall at s and angle; false when that side
  // of the wall faces away from the eye.
  bool WallPixel(float s, float angle, int& x, int& y) {
    const QvHoledTube& limb = scan.limbs[0];
    const QvVertex p = limb.WallPoint(s, angle);
    QvVertex at, tangent, side;
    float radius = 0.0f;
    limb.Axis(s, at, tangent, side, radius);
    fx.scene.ProjectPoint(p, 0, x, y);
    return QvVertex::Dot(Minus(p, at), Minus(Eye(), p)) > 0.0f;
  }
  // What the user sees at the pixel: false when the whole limbs show
  // nothing there.
  bool Seen(int x, int y, QvVertex& at) {
    whole.scene.PickSurfaceUnderCursor(x, y);
    at = whole.scene.m_brushHit;
    return whole.scene.m_brushHitValid != 0;
  }
  // Why the point is not on the seen wall of limb `limb` (any limb when -1);
  // empty when it is. By a hole or a slot the user sees into the limb: the
  // point may lie near where the wall would be or on what shows through,
  // not deep in the hollow between walls. By a crack, where the wall would
  // be.
  std::string OffWall(const QvVertex& p, int limb, const QvVertex* seen = nullptr) const {
    const QvScanPlace place = scan.Place(p);
    const QvHoledTube& tube = scan.limbs[static_cast<size_t>(place.limb)];
    const float radius = tube.r0 + (tube.r1 - tube.r0) * place.s;
    const bool byHole = ByHole(p) || (seen && ByHole(*seen));
    std::ostringstream o;
    o << "(" << p.x << ", " << p.y << ", " << p.z << ") ";
    if (limb >= 0 && place.limb != limb)
      o << "on limb " << place.limb << ", not " << limb;
    else if (place.InHollow(kOnWall) && !(byHole && -place.outer < kAcrossHole * radius))
      o << "in the hollow, " << place.outer << " off the outer wall";
    else if (byHole)
      return std::string();
    else if (place.wall != QvScanPlace::kOuterWall)
      o << "on the inner wall (off it " << place.inner << ")";
    else if (std::fabs(place.outer) > (place.nearHole ? kAcrossHole * radius : kOnWall))
      o << place.outer << " off the outer wall";
    else
      return std::string();
    return o.str();
  }
  // Whether the point lies by a hole or a slot of its limb, or by a crack
  // when cracksShowThrough.
  bool ByHole(const QvVertex& p) const {
    const QvScanPlace place = scan.Place(p);
    QvHoledTube holes = scan.limbs[static_cast<size_t>(place.limb)];
    if (!cracksShowThrough) holes.slits.clear();
    return holes.NearHole(place.s, place.angle);
  }
  // How many quads of limb 0 are left out within three of the point's.
  int MissingAround(const QvVertex& p) const {
    const QvHoledTube& limb = scan.limbs[0];
    if (!limb.missing) return 0;
    float s = 0.0f, angle = 0.0f, off = 0.0f;
    limb.Locate(p, s, angle, off);
    const int i = static_cast<int>(angle / kTurn * static_cast<float>(limb.around));
    const int j = static_cast<int>(s * static_cast<float>(limb.along));
    int missing = 0;
    for (int dj = -3; dj <= 3; ++dj)
      for (int di = -3; di <= 3; ++di)
        if (limb.missing((i + di + limb.around) % limb.around, j + dj)) ++missing;
    return missing;
  }
  // Whether limb 0 has an opening wider than a hole of three by three
  // quads (a slot).
  bool WideOpening() const {
    const QvHoledTube& limb = scan.limbs[0];
    if (!limb.missing) return false;
    for (int j = 0; j < limb.along; ++j)
      for (int i = 0; i < limb.around; ++i) {
        if (!limb.missing(i, j)) continue;
        int missing = 0;
        for (int dj = -3; dj <= 3; ++dj)
          for (int di = -3; di <= 3; ++di)
            if (limb.missing((i + di + limb.around) % limb.around, j + dj)) ++missing;
        if (missing > 9) return true;
      }
    return false;
  }
  // Why the vertex's normal does not face the eye; empty when it does.
  std::string NormalAway(const QvVertex& p) {
    const QvVertex n(p.nx, p.ny, p.nz);
    if (QvVertex::Dot(n, Minus(Eye(), p)) > 0.0f) return std::string();
    std::ostringstream o;
    o << "normal (" << p.nx << ", " << p.ny << ", " << p.nz << ") away from the eye";
    return o.str();
  }
  // Faults of the new mesh's faces: wound against a neighbour across an
  // edge, or facing into the limb they lie on.
  std::string FaceFaults() {
    QvView& v = fx.scene;
    int against = 0, inward = 0;
    for (int e = 0; e < v.m_numEdges; ++e) {
      const QvEdge& edge = v.m_edges[e];
      if (edge.faces.size() != 2) continue;
      int way[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const QvFace& f = v.m_faces[edge.faces[static_cast<size_t>(k)]];
        for (int c = 0; c < f.numVerts; ++c) {
          const int a = f.v[c], b = f.v[(c + 1) % f.numVerts];
          if (a == edge.v1 && b == edge.v2) way[k] = 1;
          if (a == edge.v2 && b == edge.v1) way[k] = -1;
        }
      }
      if (way[0] == way[1]) ++against;
    }
    for (int f = 0; f < v.m_numFaces; ++f) {
      const QvFace& face = v.m_faces[f];
      const QvVertex& a = v.m_vertices[face.v[0]];
      QvVertex n;
      for (int c = 1; c + 1 < face.numVerts; ++c) {
        const QvVertex u = Minus(v.m_vertices[face.v[c]], a);
        const QvVertex w = Minus(v.m_vertices[face.v[c + 1]], a);
        n = QvVertex(n.x + u.y * w.z - u.z * w.y, n.y + u.z * w.x - u.x * w.z,
                     n.z + u.x * w.y - u.y * w.x);
      }
      const QvVertex centre(face.cx, face.cy, face.cz);
      const QvScanPlace place = scan.Place(centre);
      const QvHoledTube& tube = scan.limbs[static_cast<size_t>(place.limb)];
      QvVertex at, tangent, side;
      float radius = 0.0f;
      tube.Axis(place.s, at, tangent, side, radius);
      if (QvVertex::Dot(n, Minus(centre, at)) < 0.0f) ++inward;
    }
    if (against == 0 && inward == 0) return std::string();
    std::ostringstream o;
    o << against << " edges between faces wound against each other, " << inward
      << " faces facing into the limb";
    return o.str();
  }
  // Whether the whole limbs show anything but limb 0 along the pixels from
  // (x0, y0) to (x1, y1).
  bool Hidden(int x0, int y0, int x1, int y1) {
    const int n = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 4));
    for (int k = 0; k <= n; ++k) {
      QvVertex at;
      if (Seen(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, at) && scan.Place(at).limb != 0)
        return true;
    }
    return false;
  }
  // The two border vertices of the new mesh nearest the point, nearest
  // first, and their distances.
  void NearestBorderPair(const QvVertex& p, float* nearest, int* pair) {
    QvView& sc = fx.scene;
    for (int i = 0; i < sc.m_numVertices; ++i) {
      if (!sc.IsBorderVertex(i)) continue;
      const float d = std::sqrt(QvVertex::Distance2(sc.m_vertices[i], p));
      if (d < nearest[0]) {
        nearest[1] = nearest[0], nearest[0] = d;
        pair[1] = pair[0], pair[0] = i;
      } else if (d < nearest[1]) {
        nearest[1] = d;
        pair[1] = i;
      }
    }
  }
  void Drag(QvTool* tool, int x0, int y0, int x1, int y1, int step) {
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(x0, y0);
    const int n = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) / step));
    for (int k = 1; k <= n; ++k) tool->OnMouseMove(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(x1, y1);
  }
  // A patch of quads' edges on limb 0's outer wall: columns round from
  // angle a0 by da, rows along from s0 by ds; normals outward.
  void Patch(float a0, float da, int columns, float s0, float ds, int rows) {
    QvTestScene& sc = fx.scene;
    const QvHoledTube& limb = scan.limbs[0];
    const int base = sc.m_numVertices;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const float s = s0 + static_cast<float>(r) * ds;
        const QvVertex p = limb.WallPoint(s, a0 + static_cast<float>(c) * da);
        QvVertex at, tangent, side;
        float radius = 0.0f;
        limb.Axis(s, at, tangent, side, radius);
        QvVertex n = Minus(p, at);
        const float length = QvVertex::Length(n);
        sc.AddVertexAt(p.x, p.y, p.z, n.x / length, n.y / length, n.z / length);
      }
    auto id = [&](int r, int c) { return base + r * columns + c; };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        if (c + 1 < columns) sc.AddEdge(id(r, c), id(r, c + 1), 0);
        if (r + 1 < rows) sc.AddEdge(id(r, c), id(r + 1, c), 0);
      }
    sc.UpdateGeometry(0, 0);
  }

  // Draw's options for a run of strokes on an empty scene, sweeping or
  // drawing lines.
  void FreshDraw(Draw* tool, bool sweep) {
    fx.scene.ClearScene();
    tool->OnOptionChanged("clearall");
    fx.options.SetInt("numpoints", 7);
    fx.options.SetInt("sweepsteps", 8);
    fx.options.SetInt("treshold", 60);
    for (const char* o : {"numpoints", "sweepsteps", "treshold"}) tool->OnOptionChanged(o);
    fx.options.SetBool(sweep ? "sweep" : "draw", true);
    tool->OnOptionChanged(sweep ? "sweep" : "draw");
  }
  // Random scan `seed` seen from (rotX, rotY) x zoom, a fresh sweep or
  // line stroke dragged from (x0, y0) to (x1, y1) and evaluated.
  void DrawOnScan(Draw* tool, uint32_t seed, double rotX, double rotY, double zoom, bool sweep,
                  int x0, int y0, int x1, int y1) {
    Load(QvRandomScanLimbs(seed));
    tool->Activate();
    Look(rotX, rotY, zoom);
    FreshDraw(tool, sweep);
    Drag(tool, x0, y0, x1, y1, sweep ? 4 : 3);
    tool->OnOptionChanged("evaluate");
  }
  // Two line strokes round limb 0 at s = along -+ 0.06 from angle face -
  // 1.1 to face + 1.1, and a loft stroke across both; whether the limb
  // beside shows in front of any of them (they are on it as much).
  bool Loft(Draw* tool, float face, float along) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool hidden = false;
    for (const float ds : {-0.06f, 0.06f}) {
      WallPixel(along + ds, face - 1.1f, x0, y0);
      WallPixel(along + ds, face + 1.1f, x1, y1);
      hidden = hidden || Hidden(x0, y0, x1, y1);
      Drag(tool, x0, y0, x1, y1, 12);
    }
    fx.options.SetBool("loft", true);
    tool->OnOptionChanged("loft");
    WallPixel(along - 0.1f, face + 0.2f, x0, y0);
    WallPixel(along + 0.1f, face + 0.2f, x1, y1);
    hidden = hidden || Hidden(x0, y0, x1, y1);
    Drag(tool, x0, y0, x1, y1, 3);
    tool->OnMouseMove(x1, y1);
    return hidden;
  }

  // Which of Draw's strokes a run judges.
  enum DrawGroup {
    kOtherStrokes,
    kSectionsOverOpenings,
    kThroughNamedSlots,
    kSweepsThroughRandomSlots,
    kThroughRandomSlots
  };
  int DrawStrokes(DrawGroup group);
  int BrushStrokes(bool knownFaults);
  // One brush stroke in the mode from (x0, y0) to (x1, y1) over a fresh
  // patch on limb 0's wall facing the eye; why a vertex is off that wall
  // after it, empty when none is.
  std::string BrushStroke(Brush* tool, const char* mode, int x0, int y0, int x1, int y1);

  QvToolFixture fx, whole;
  QvScanLimbs scan;
  // A crack wider than the gap to a shell under it shows the shell: the
  // strokes' walks and conforms may land on it there.
  bool cracksShowThrough = false;
  std::string where;
  std::vector<std::string> failures;
};

std::string Fold(const std::vector<std::string>& failures) {
  std::string text;
  for (size_t k = 0; k < failures.size() && k < 12; ++k) text += failures[k] + "\n";
  return text;
}

// A click where the user sees limb 0's wall puts the vertex there, facing
// the eye; by a hole it may put none, or one where the wall would be.
TEST_F(ScanToolsTest, SimpleCreateClicksPutVerticesOnTheWallSeen) {
  SimpleCreate* tool = fx.Adopt(new SimpleCreate, "SimpleCreate");
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  int clicks = 0;
  for (const QvScanLimbs& s : AllScans()) {
    Load(s);
    for (int look = 0; look < 3; ++look) {
      // Drawn one at a time, last argument first: the order of a call's
      // arguments is the compiler's, and each would make other views and
      // pixels from the same seed.
      const float zoom = uniform(0.3f, 1.0f), turnY = uniform(-40, 40);
      Look(uniform(-20, 20), turnY, zoom);
      for (int n = 0; n < 30; ++n) {
        int x = 0, y = 0;
        QvVertex seen;
        const float round = Facing() + uniform(-1.2f, 1.2f);
        if (!WallPixel(uniform(0.15f, 0.85f), round, x, y) || !Seen(x, y, seen)) continue;
        const QvScanPlace place = scan.Place(seen);
        tool->Activate();
        const int before = fx.scene.m_numVertices;
        fx.scene.m_buttonDown = 1;
        tool->OnLMouseDown(x, y);
        fx.scene.m_buttonDown = 0;
        tool->OnLMouseUp(x, y);
        ++clicks;
        std::ostringstream at;
        at << where << ", pixel " << x << ", " << y << ": ";
        if (fx.scene.m_numVertices != before + 1) {
          if (!place.nearHole) failures.push_back(at.str() + "no vertex where the wall is seen");
          continue;
        }
        const QvVertex& p = fx.scene.m_vertices[before];
        std::string fault = OffWall(p, place.limb, &seen);
        if (fault.empty() && !place.nearHole &&
            std::sqrt(QvVertex::Distance2(p, seen)) > 4.0f * kOnWall)
          fault = "off the point seen";
        if (fault.empty()) fault = NormalAway(p);
        if (!fault.empty()) failures.push_back(at.str() + fault);
      }
    }
  }
  EXPECT_GT(clicks, 500);
  EXPECT_TRUE(failures.empty()) << failures.size() << " clicks wrong:\n" << Fold(failures);
}

// Clicks over a slot facing the limb beside, seen at a slant: the rays
// round the pointer meet the slot's rim on one side and the limb beside on
// the other, nearer the eye, and no wall lies between them. The vertex goes
// on limb 0's wall where it would be, or none is put; never in the air
// between the limbs.
TEST_F(ScanToolsTest, SimpleCreateClicksOverASlotBesideALimbPutNoVertexInTheAir) {
  SimpleCreate* tool = fx.Adopt(new SimpleCreate, "SimpleCreate");
  struct Case {
    uint32_t seed;
    double rotX, rotY, distance;
    int x, y;
  };
  const Case cases[] = {
      {143, 13.7046204, -27.566349, -5.14336946, 432, 341},
      {143, 13.7046204, -27.566349, -5.14336946, 440, 420},
      {192, 9.43262482, -38.2549477, -6.09615348, 426, 331},
      {192, 9.43262482, -38.2549477, -6.09615348, 426, 252},
      {232, 7.98464775, -39.8280258, -4.93907635, 417, 315},
  };
  for (const Case& c : cases) {
    const std::string at = LookAtScan(c.seed, c.rotX, c.rotY, c.distance, c.x, c.y);
    QvVertex seen;
    ASSERT_TRUE(Seen(c.x, c.y, seen)) << at;
    ASSERT_EQ(scan.Place(seen).limb, 0) << at;
    fx.scene.ClearScene();
    tool->Activate();
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(c.x, c.y);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(c.x, c.y);
    if (fx.scene.m_numVertices == 0) continue;
    const QvVertex& p = fx.scene.m_vertices[0];
    EXPECT_EQ(OffWall(p, 0, &seen), "") << at;
  }
}

// Edges mode: a click on the wall between two rows of the new mesh joins
// the two free border vertices nearest the point seen; by a hole the point
// is where the wall would be, not the far wall inside.
TEST_F(ScanToolsTest, BridgeJoinsTheRowsBesideThePointSeen) {
  Bridge* tool = fx.Adopt(new Bridge, "Bridge");
  tool->Init();
  std::mt19937 random(3);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  int clicks = 0;
  for (const QvScanLimbs& s : AllScans()) {
    Load(s);
    for (int look = 0; look < 3; ++look) {
      const float zoom = uniform(0.3f, 0.7f), turnY = uniform(-20, 20);
      Look(uniform(-15, 15), turnY, zoom);
      const float middle = Facing() + uniform(-0.3f, 0.3f);
      for (int n = 0; n < 12; ++n) {
        fx.scene.ClearScene();
        // Two patches 0.3 radians apart round the limb either side of it.
        Patch(middle - 0.41f, 0.13f, 3, 0.25f, 0.05f, 11);
        Patch(middle + 0.15f, 0.13f, 3, 0.25f, 0.05f, 11);
        tool->Activate();
        int x = 0, y = 0;
        QvVertex seen;
        const float round = middle + uniform(-0.05f, 0.05f);
        if (!WallPixel(uniform(0.3f, 0.7f), round, x, y) || !Seen(x, y, seen) ||
            scan.Place(seen).limb != 0)
          continue;
        QvView& sc = fx.scene;
        float nearest[2] = {1e9f, 1e9f};
        int pair[2] = {-1, -1};
        NearestBorderPair(seen, nearest, pair);
        // Two of one patch are joined already: no bridge to expect.
        if (sc.FindEdge(pair[0], pair[1]) >= 0) continue;
        const int edges = sc.m_numEdges;
        sc.m_buttonDown = 1;
        tool->OnLMouseDown(x, y);
        sc.m_buttonDown = 0;
        tool->OnLMouseUp(x, y);
        ++clicks;
        std::ostringstream fault;
        fault << where << ", pixel " << x << ", " << y << ": ";
        // Over a hole the click may find no wall to join across.
        // Over an opening wider than the gap between the rows (a slot) the
        // user may point at the inside as much as across it.
        const bool byHole = ByHole(seen);
        if ((sc.m_numEdges == edges && byHole) || MissingAround(seen) > 9) continue;
        if (sc.m_numEdges != edges + 1 && !(byHole && sc.m_numEdges == edges)) {
          fault << sc.m_numEdges - edges << " edges made, not one";
          failures.push_back(fault.str());
          continue;
        }
        // Either of two border vertices about as near may be taken.
        const QvEdge& made = sc.m_edges[sc.m_numEdges - 1];
        for (const int end : {made.v1, made.v2}) {
          const float d = std::sqrt(QvVertex::Distance2(sc.m_vertices[end], seen));
          if (d > nearest[1] + (byHole ? 0.01f : 0.005f)) {
            fault << "joined a vertex " << d << " from the point seen, the second nearest "
                  << nearest[1];
            failures.push_back(fault.str());
            break;
          }
        }
      }
    }
  }
  EXPECT_GT(clicks, 200);
  EXPECT_TRUE(failures.empty()) << failures.size() << " clicks wrong:\n" << Fold(failures);
}

// Clicks between the rows over a hole facing the eye, on a limb with a slot
// and more holes round it (so light through them reaches the far wall's
// inside, which is then seen from both sides); the limb crossing in front
// shows beside some. The ray meets the far wall through the hole: the rows
// beside the wall that would be there are joined, or none, never two
// nearer the far wall.
TEST_F(ScanToolsTest, BridgeClicksOverAHoleJoinTheRowsBesideTheNearWall) {
  Bridge* tool = fx.Adopt(new Bridge, "Bridge");
  tool->Init();
  struct Case {
    uint32_t seed;
    double rotX, rotY, distance;
    float middle;  // the angle round limb 0 between the two patches
    int x, y;
  };
  const Case cases[] = {
      {140, 6.24443436, -17.1710052, -3.245964, 1.44751656f, 395, 449},
      {140, 6.24443436, -17.1710052, -3.245964, 1.44751656f, 396, 479},
      {140, 6.24443436, -17.1710052, -3.245964, 1.44751656f, 395, 401},
      {140, 6.24443436, -17.1710052, -3.245964, 1.44751656f, 396, 440},
  };
  for (const Case& c : cases) {
    const std::string at = LookAtScan(c.seed, c.rotX, c.rotY, c.distance, c.x, c.y);
    fx.scene.ClearScene();
    Patch(c.middle - 0.41f, 0.13f, 3, 0.25f, 0.05f, 11);
    Patch(c.middle + 0.15f, 0.13f, 3, 0.25f, 0.05f, 11);
    tool->Activate();
    QvVertex seen;
    ASSERT_TRUE(Seen(c.x, c.y, seen)) << at;
    ASSERT_EQ(scan.Place(seen).limb, 0) << at;
    float nearest[2] = {1e9f, 1e9f};
    int pair[2] = {-1, -1};
    NearestBorderPair(seen, nearest, pair);
    const int edges = fx.scene.m_numEdges;
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(c.x, c.y);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(c.x, c.y);
    if (fx.scene.m_numEdges == edges) continue;
    ASSERT_EQ(fx.scene.m_numEdges, edges + 1) << at;
    const QvEdge& made = fx.scene.m_edges[fx.scene.m_numEdges - 1];
    for (const int end : {made.v1, made.v2})
      EXPECT_LE(std::sqrt(QvVertex::Distance2(fx.scene.m_vertices[end], seen)), nearest[1] + 0.01f)
          << at << "joined a vertex farther from the wall than the second nearest";
  }
}

// Lines, sweeps, sections and lofts drawn on limb 0: every vertex on its
// seen wall (a section's on either limb), every face wound with its
// neighbours and outward. The strokes of the group are judged: sections
// over a limb with holes or a slot, the other strokes over a slot of a
// named scan, the sweeps or the lines and lofts (whose faults are still
// open) over a slot of a random one, or the rest; how many were.
int ScanToolsTest::DrawStrokes(DrawGroup group) {
  Draw* tool = fx.Adopt(new Draw, "Draw");
  tool->Init();
  cracksShowThrough = true;
  std::mt19937 random(11);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const char* kinds[] = {"line", "sweep", "section", "loft"};
  int runs = 0;
  const size_t named = NamedScans().size();
  const std::vector<QvScanLimbs> scans = AllScans();
  for (size_t which = 0; which < scans.size(); ++which) {
    Load(scans[which]);
    tool->Activate();
    const bool wide = WideOpening(), holed = static_cast<bool>(scan.limbs[0].missing);
    for (int look = 0; look < 2; ++look) {
      const float zoom = uniform(0.3f, 0.8f), turnY = uniform(-40, 40);
      Look(uniform(-20, 20), turnY, zoom);
      for (int n = 0; n < 3; ++n) {
        const float face = Facing(), along = uniform(0.25f, 0.75f);
        for (int kind = 0; kind < 4; ++kind) {
          FreshDraw(tool, kind == 1);
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          // Strokes drawn where the limb beside shows in front are on that
          // limb as much.
          bool hidden = false;
          if (kind == 0) {
            WallPixel(along, face - 1.2f, x0, y0);
            WallPixel(along + uniform(-0.05f, 0.05f), face + 1.2f, x1, y1);
            hidden = Hidden(x0, y0, x1, y1);
            Drag(tool, x0, y0, x1, y1, 3);
          } else if (kind == 1) {
            WallPixel(0.25f, face + uniform(-0.3f, 0.3f), x0, y0);
            WallPixel(0.75f, face + uniform(-0.3f, 0.3f), x1, y1);
            hidden = Hidden(x0, y0, x1, y1);
            Drag(tool, x0, y0, x1, y1, 4);
          } else if (kind == 2) {
            // From off the limb on one side to off it on the other.
            int cx = 0, cy = 0, rx = 0, ry = 0;
            WallPixel(along, face, cx, cy);
            WallPixel(along, face + 1.5708f, rx, ry);
            const int half = std::abs(rx - cx) + std::abs(ry - cy) + 6;
            hidden = Hidden(cx - half, cy, cx + half, cy);
            Drag(tool, cx - half, cy, cx + half, cy, 4);
          } else {
            hidden = Loft(tool, face, along);
          }
          if (hidden || tool->m_strokes.GetCount() == 0) continue;
          tool->OnOptionChanged("evaluate");
          const QvView& sc = fx.scene;
          if (sc.m_numVertices == 0) continue;
          const DrawGroup in = kind == 2 && holed ? kSectionsOverOpenings
                               : !wide            ? kOtherStrokes
                               : which < named    ? kThroughNamedSlots
                               : kind == 1        ? kSweepsThroughRandomSlots
                                                  : kThroughRandomSlots;
          if (in != group) continue;
          ++runs;
          const std::string at = where + ", " + kinds[kind] + ": ";
          for (int i = 0; i < sc.m_numVertices; ++i) {
            const std::string fault = OffWall(sc.m_vertices[i], kind == 2 ? -1 : 0);
            if (!fault.empty()) {
              failures.push_back(at + "vertex " + std::to_string(i) + " " + fault);
              break;
            }
          }
          const std::string faces = FaceFaults();
          if (!faces.empty()) failures.push_back(at + faces);
        }
      }
    }
  }
  return runs;
}

// A loft across a thin, flattened, bent limb with a shell just inside:
// its rows between the strokes sag below the wall by more than a quarter
// of their spacing, and every vertex still goes onto the wall seen, not
// into the shell (found with the views drawn in another order).
TEST_F(ScanToolsTest, LoftRowsOnAThinFlattenedLimbGoOntoTheWallSeen) {
  Draw* tool = fx.Adopt(new Draw, "Draw");
  tool->Init();
  Load(QvRandomScanLimbs(21));
  tool->Activate();
  Look(-10.8753, -38.0928, 0.465017);
  const float face = Facing();
  int lofts = 0;
  for (const float along : {0.35f, 0.45f, 0.55f, 0.6915f}) {
    FreshDraw(tool, false);
    if (Loft(tool, face, along)) continue;
    tool->OnOptionChanged("evaluate");
    ++lofts;
    const QvView& sc = fx.scene;
    EXPECT_GE(sc.m_numVertices, 14) << "along " << along;
    for (int i = 0; i < sc.m_numVertices; ++i)
      EXPECT_EQ(OffWall(sc.m_vertices[i], 0), "") << "along " << along << ", vertex " << i;
  }
  EXPECT_GT(lofts, 0);
}

// Sweeps on random scans (found on other seeds than the runs above): every
// ring lies on the outer wall of the limb drawn on and is wound like the
// first. Along a bent, flattened limb a walk starting on the narrow edge
// turns round it at once, so its first steps say nothing of the way it goes
// round; across a hole the walk keeps to the edge it left, not to a circle
// fitted over the flat side as well, far off the wall. A walk that ended
// first, back at its start after a way round the limb beside, is weighed
// against the whole walks of the others; one that came back along its own
// way makes no ring.
TEST_F(ScanToolsTest, SweepRingsLieOnTheOuterWallOfTheLimbDrawnOnWoundAlike) {
  struct Case {
    uint32_t seed;
    double rotX, rotY, zoom;
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      // Open ends, an inner wall; no hole: rings walked either way round.
      {136, 7.87302, -8.27039, 0.573102, 432, 511, 440, 91},
      // Capped, holes, a seam and a patch wound the other way.
      {126, 19.0078, -18.1185, 0.649405, 433, 478, 430, 126},
      {212, 4.99337, -5.0106, 0.488533, 452, 548, 435, 47},
      {166, 19.0078, -18.1185, 0.649405, 393, 485, 390, 115},
      // Round, capped, leaning by the limb beside: the first walk goes
      // round that limb too and comes back to its start.
      {151, 10.6887, 38.3504, 0.789847, 443, 455, 355, 154},
      // Open ends, a crack and a patch wound the other way at the same
      // place: a walk turns back at the crack and comes to its start along
      // its own way, round nothing.
      {159, 11.7335, -32.2907, 0.712734, 417, 474, 421, 141},
      // Flattened or crossed, beside a slot: the circle a walk follows
      // across an opening leaves the wall, and the walk goes on round it
      // off the wall, onto the limb beside, back to its start.
      {208, 12.3187, 1.2926, 0.748474, 400, 461, 394, 138},
      {165, 7.27133, 5.87838, 0.577702, 385, 522, 411, 85},
      {131, 16.6273, 4.39599, 0.651049, 396, 489, 407, 120},
  };
  Draw* tool = fx.Adopt(new Draw, "Draw");
  tool->Init();
  cracksShowThrough = true;
  for (const Case& c : cases) {
    DrawOnScan(tool, c.seed, c.rotX, c.rotY, c.zoom, true, c.x0, c.y0, c.x1, c.y1);
    const QvView& sc = fx.scene;
    EXPECT_GE(sc.m_numVertices, 3 * 8) << where;
    for (int i = 0; i < sc.m_numVertices; ++i)
      EXPECT_EQ(OffWall(sc.m_vertices[i], 0), "") << where << ", vertex " << i;
    EXPECT_EQ(FaceFaults(), "") << where;
  }
}

TEST_F(ScanToolsTest, DrawPutsEveryVertexOnTheWallSeen) {
  EXPECT_GT(DrawStrokes(kOtherStrokes), 100);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// A section across a hole or a slot goes round the outer wall, across the
// opening where the wall would be: its walk neither turns back at the rim
// nor cuts inside the limb, and the inner wall seen through the opening
// makes no section of its own.
TEST_F(ScanToolsTest, DrawSectionsAcrossHolesAndSlotsKeepToTheOuterWall) {
  EXPECT_GT(DrawStrokes(kSectionsOverOpenings), 20);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// Lines, sweeps and lofts over the slot facing the limb beside, near the
// limb's silhouette, where the view's rings make up a wall off the limb:
// no vertex stands off the outer wall.
TEST_F(ScanToolsTest, DrawLinesAndLoftsOverASlotKeepToTheOuterWall) {
  EXPECT_GT(DrawStrokes(kThroughNamedSlots), 10);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// Sweeps along the slots of the random scans, of limbs with open ends as
// well, whose insides are seen from outside through the ends: no walk turns
// back at the slot's rim onto the wall behind it, so no ring is wound
// against the others.
TEST_F(ScanToolsTest, DrawSweepsAlongSlotsOfRandomScansWindTheirRingsAlike) {
  EXPECT_GT(DrawStrokes(kSweepsThroughRandomSlots), 10);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// Lines across a slot of a limb whose thin inner wall lies deep inside it
// (at 0.31 of the radius, wound inward): through the slot the pick shows
// the inner wall and then the inside of the far wall, each seen from
// outside, and a line that took them had its samples between them, deep in
// the hollow. Every vertex keeps to the outer wall, across the slot near
// where the wall would be.
TEST_F(ScanToolsTest, DrawLinesOverASlotWithAnInnerWallDeepInsideKeepToTheOuterWall) {
  Draw* tool = fx.Adopt(new Draw, "Draw");
  tool->Init();
  cracksShowThrough = true;
  Load(QvRandomScanLimbs(3));
  tool->Activate();
  Look(-7.18510151, -30.9505825, 0.739628077);
  const float face = Facing();
  // Where each line starts and ends along the limb; it runs round from
  // 1.2 before the angle facing the eye to 1.2 past it, over the slot.
  const float kLines[][2] = {{0.609190583f, 0.601456583f}, {0.56836319f, 0.575828791f}};
  for (const auto& line : kLines) {
    FreshDraw(tool, false);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WallPixel(line[0], face - 1.2f, x0, y0);
    WallPixel(line[1], face + 1.2f, x1, y1);
    ASSERT_FALSE(Hidden(x0, y0, x1, y1)) << "along " << line[0];
    Drag(tool, x0, y0, x1, y1, 3);
    tool->OnOptionChanged("evaluate");
    const QvView& sc = fx.scene;
    EXPECT_GE(sc.m_numVertices, 5) << "along " << line[0];
    for (int i = 0; i < sc.m_numVertices; ++i)
      EXPECT_EQ(OffWall(sc.m_vertices[i], 0), "") << "along " << line[0] << ", vertex " << i;
    EXPECT_EQ(FaceFaults(), "") << "along " << line[0];
  }
}

// Lines round random scans' limbs across a slot (found on other seeds than
// the runs above): over the slot the pick makes up no wall, or one the line
// leaves out, and the line resumes past it. Its samples across the gap lay
// on the straight chord between the rims, deep in the hollow; they keep to
// the wall's bend from either rim. Where the line resumes on an inner wall
// seen through the slot (the last case) it takes no point there either.
TEST_F(ScanToolsTest, DrawLinesAcrossASlotOfRandomScansKeepToTheWallsBend) {
  struct Case {
    uint32_t seed;
    double rotX, rotY, zoom;
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {103, 11.604, 33.908, 0.445132, 433, 319, 349, 312},
      {122, -0.851364, 31.7184, 0.597619, 432, 365, 367, 333},
      {153, -7.1851, -30.9506, 0.739628, 426, 361, 379, 375},
      {241, -14.5193, 30.5604, 0.689448, 432, 201, 355, 214},
  };
  Draw* tool = fx.Adopt(new Draw, "Draw");
  tool->Init();
  cracksShowThrough = true;
  for (const Case& c : cases) {
    DrawOnScan(tool, c.seed, c.rotX, c.rotY, c.zoom, false, c.x0, c.y0, c.x1, c.y1);
    const QvView& sc = fx.scene;
    EXPECT_GE(sc.m_numVertices, 5) << where;
    for (int i = 0; i < sc.m_numVertices; ++i)
      EXPECT_EQ(OffWall(sc.m_vertices[i], 0), "") << where << ", vertex " << i;
  }
}

// Lines and lofts over the slots of the random scans, some with a thin inner
// wall deep inside seen through the slot: no vertex in the hollow or on the
// inner wall, every one on the outer wall.
TEST_F(ScanToolsTest, DrawThroughSlotsOfRandomScans) {
  EXPECT_GT(DrawStrokes(kThroughRandomSlots), 10);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// Each brush over a patch on limb 0's wall leaves every vertex on that
// wall; by a slot (knownFaults) or elsewhere; how many strokes were judged.
int ScanToolsTest::BrushStrokes(bool knownFaults) {
  Brush* tool = fx.Adopt(new Brush, "Brush");
  tool->Init();
  cracksShowThrough = true;
  std::mt19937 random(5);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const char* modes[] = {"brush_move", "brush_relax", "brush_screenproject", "brush_normalproject"};
  int strokes = 0;
  for (const QvScanLimbs& s : AllScans()) {
    Load(s);
    const bool wide = WideOpening();
    for (int look = 0; look < 2; ++look) {
      const float zoom = uniform(0.3f, 0.7f), turnY = uniform(-30, 30);
      Look(uniform(-20, 20), turnY, zoom);
      for (const char* mode : modes) {
        for (int n = 0; n < 3; ++n) {
          const float face = Facing();
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          const float round0 = face + uniform(-0.6f, 0.6f);
          WallPixel(uniform(0.35f, 0.65f), round0, x0, y0);
          const float round1 = face + uniform(-0.6f, 0.6f);
          WallPixel(uniform(0.35f, 0.65f), round1, x1, y1);
          const std::string fault = BrushStroke(tool, mode, x0, y0, x1, y1);
          if (wide != knownFaults) continue;
          ++strokes;
          if (fault.empty()) continue;
          std::ostringstream stroke;
          stroke << ", " << mode << " (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                 << "): ";
          failures.push_back(where + stroke.str() + fault);
        }
      }
    }
  }
  return strokes;
}

std::string ScanToolsTest::BrushStroke(Brush* tool, const char* mode, int x0, int y0, int x1,
                                       int y1) {
  fx.scene.ClearScene();
  Patch(Facing() - 0.7f, 0.2f, 8, 0.3f, 0.06f, 7);
  fx.options.SetBool(mode, true);
  fx.options.SetInt("brush_size", 25);
  fx.options.SetInt("brush_falloff", 15);
  fx.options.SetInt("brush_strength", 80);
  tool->Activate();
  tool->OnOptionChanged(mode);
  tool->OnMouseMove(x0, y0);
  Drag(tool, x0, y0, x1, y1, 3);
  const QvView& sc = fx.scene;
  for (int i = 0; i < sc.m_numVertices; ++i) {
    const std::string fault = OffWall(sc.m_vertices[i], 0);
    if (!fault.empty()) return "vertex " + std::to_string(i) + " " + fault;
  }
  return std::string();
}

TEST_F(ScanToolsTest, BrushKeepsThePatchOnTheWallSeen) {
  EXPECT_GT(BrushStrokes(false), 150);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

// Strokes of random scans that once left a vertex off limb 0's wall: the
// point under the cursor stepping onto a limb crossing in front, or down
// through a slot onto an inner wall seen there and up again, carried the
// vertices along that depth; a vertex on an inner wall (seen slantwise
// through the slot) then kept to that wall under the outer one.
struct BrushCase {
  uint32_t seed;
  double rotX, rotY, zoom;
  const char* mode;
  int x0, y0, x1, y1;
};
const BrushCase kBrushCases[] = {
    {101, -10.9366, -0.395096, 0.682419, "brush_move", 336, 204, 411, 307},
    {119, -13.0976, -23.3257, 0.339555, "brush_move", 477, 342, 415, 476},
    {140, 14.8293, -26.6892, 0.388797, "brush_move", 388, 423, 425, 152},
    {161, -0.241226, -28.7934, 0.638497, "brush_move", 418, 273, 439, 395},
    {169, 3.52491, 29.2428, 0.570797, "brush_move", 384, 172, 424, 347},
    {225, 8.55836, -0.806574, 0.655571, "brush_move", 403, 234, 381, 372},
    {253, -4.11496, 0.5319, 0.694778, "brush_move", 412, 287, 404, 237},
    {253, -6.4982, -20.5055, 0.388737, "brush_move", 431, 325, 369, 164},
    {254, 1.13829, 2.78842, 0.611014, "brush_move", 446, 184, 377, 406},
    {255, -11.5133, 8.19267, 0.690084, "brush_move", 394, 332, 381, 268},
};

TEST_F(ScanToolsTest, BrushStrokesOfRandomScansKeepToTheWall) {
  Brush* tool = fx.Adopt(new Brush, "Brush");
  tool->Init();
  cracksShowThrough = true;
  for (const BrushCase& c : kBrushCases) {
    Load(QvRandomScanLimbs(c.seed));
    Look(c.rotX, c.rotY, c.zoom);
    EXPECT_EQ(BrushStroke(tool, c.mode, c.x0, c.y0, c.x1, c.y1), "") << where << ", " << c.mode;
  }
}

// Over a slot or a wide hole the projections keep a vertex that spans it
// where the wall would be: not on the inside of the limb showing through
// it, nor on a limb crossing in front.
TEST_F(ScanToolsTest, BrushOverSlots) {
  EXPECT_GT(BrushStrokes(true), 10);
  EXPECT_TRUE(failures.empty()) << failures.size() << " strokes wrong:\n" << Fold(failures);
}

}  // namespace
