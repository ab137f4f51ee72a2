// Faces split inside themselves: a sweep over random simple polygons, from a
// fixed seed, each triangulated and held against the polygon it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/QvFaceTriangulation.h"

namespace {

using Triangle = QvFaceTriangulation::Triangle;

struct P2 {
  double x, y;
};

// Uniform numbers from the engine's raw output, which the standard fixes
// (unlike its distributions), so the sweep is the same everywhere.
class Numbers {
 public:
  explicit Numbers(uint64_t seed) : m_engine(seed) {}
  double Uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
  }
  int Int(int low, int high) {  // low .. high inclusive
    return low + static_cast<int>(m_engine() % static_cast<uint64_t>(high - low + 1));
  }
  bool Chance(double p) { return Uniform(0, 1) < p; }

 private:
  std::mt19937_64 m_engine;
};

enum class Kind { kConvex, kStar, kL, kU, kComb };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kConvex:
      return "convex";
    case Kind::kStar:
      return "star";
    case Kind::kL:
      return "L";
    case Kind::kU:
      return "U";
    case Kind::kComb:
      return "comb";
  }
  return "";
}

std::vector<P2> Outline(Kind kind, Numbers& rng) {
  std::vector<P2> ring;
  switch (kind) {
    case Kind::kConvex:
    case Kind::kStar: {
      const int n = kind == Kind::kConvex ? rng.Int(3, 12) : rng.Int(5, 20);
      // Angles at least a little apart, so that no two corners meet, and
      // less than half a turn apart, so that the centre sees every side and
      // the star is simple.
      std::vector<double> angles;
      for (bool open = true; open;) {
        angles.clear();
        while (static_cast<int>(angles.size()) < n) {
          const double a = rng.Uniform(0, 2 * M_PI);
          bool apart = true;
          for (double b : angles) {
            const double d = std::fabs(a - b);
            apart = apart && std::min(d, 2 * M_PI - d) > 0.05;
          }
          if (apart) angles.push_back(a);
        }
        std::sort(angles.begin(), angles.end());
        open = angles.front() + 2 * M_PI - angles.back() > 0.9 * M_PI;
        for (size_t i = 1; i < angles.size(); ++i)
          open = open || angles[i] - angles[i - 1] > 0.9 * M_PI;
      }
      const double rx = rng.Uniform(0.5, 3), ry = rng.Uniform(0.5, 3);
      for (double a : angles) {
        const double r = kind == Kind::kConvex ? 1.0 : rng.Uniform(0.25, 1.0);
        ring.push_back({rx * r * std::cos(a), ry * r * std::sin(a)});
      }
      break;
    }
    case Kind::kL:
      ring = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
      break;
    case Kind::kU:
      ring = {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
      break;
    case Kind::kComb: {
      const int teeth = rng.Int(2, 6);
      ring = {{0, 0}, {2.0 * teeth - 1, 0}};
      for (int i = teeth - 1; i >= 0; --i) {
        ring.push_back({2.0 * i + 1, 2});
        ring.push_back({2.0 * i, 2});
        if (i > 0) {
          ring.push_back({2.0 * i, 1});
          ring.push_back({2.0 * i - 1, 1});
        }
      }
      break;
    }
  }
  if (kind == Kind::kL || kind == Kind::kU || kind == Kind::kComb) {
    const double sx = rng.Uniform(0.3, 3), sy = rng.Uniform(0.3, 3);
    for (P2& p : ring) p = {p.x * sx, p.y * sy};
  }
  return ring;
}

// Corners in line: some sides get one or two more corners along them.
std::vector<P2> WithCornersInLine(const std::vector<P2>& ring, Numbers& rng) {
  std::vector<P2> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const P2 a = ring[i], b = ring[(i + 1) % ring.size()];
    out.push_back(a);
    if (!rng.Chance(0.4)) continue;
    const int extra = rng.Int(1, 2);
    for (int k = 1; k <= extra; ++k) {
      const double t = static_cast<double>(k) / (extra + 1);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return out;
}

double SignedArea(const std::vector<P2>& ring) {
  double twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const P2 a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

double Orient(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool InsidePolygon(const std::vector<P2>& ring, P2 p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const P2 a = ring[i], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Whether no two sides of the ring meet but neighbours at their corner.
bool IsSimple(const std::vector<P2>& ring) {
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const P2 a = ring[i], b = ring[(i + 1) % n], c = ring[j], d = ring[(j + 1) % n];
      const double o1 = Orient(a, b, c), o2 = Orient(a, b, d);
      const double o3 = Orient(c, d, a), o4 = Orient(c, d, b);
      if (((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0))) return false;
    }
  }
  return true;
}

// A random rotation (a unit quaternion from four normal numbers, made by the
// Box-Muller step from uniform ones) and a shift.
struct Placement {
  double m[3][3];
  double shift[3];
};

Placement RandomPlacement(Numbers& rng) {
  double q[4];
  for (double& c : q) {
    c = std::sqrt(-2 * std::log(rng.Uniform(1e-12, 1))) * std::cos(2 * M_PI * rng.Uniform(0, 1));
  }
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double w = q[0] / length, x = q[1] / length, y = q[2] / length, z = q[3] / length;
  Placement p{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
               {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
               {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}},
              {rng.Uniform(-50, 50), rng.Uniform(-50, 50), rng.Uniform(-50, 50)}};
  return p;
}

// A point of the plane z = height placed in space.
QvFacePoint Place(const Placement& p, P2 q, double height) {
  const double in[3] = {q.x, q.y, height};
  double out[3];
  for (int r = 0; r < 3; ++r)
    out[r] = p.m[r][0] * in[0] + p.m[r][1] * in[1] + p.m[r][2] * in[2] + p.shift[r];
  return {out[0], out[1], out[2]};
}

// The face seen in its best-fit plane, across its Newell normal, wound
// counter-clockwise: where a face out of its plane is judged.
std::vector<P2> InItsPlane(const std::vector<QvFacePoint>& points) {
  double n[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
  for (const QvFacePoint& p : points) {
    centre[0] += p.x / points.size(), centre[1] += p.y / points.size();
    centre[2] += p.z / points.size();
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const QvFacePoint& a = points[i];
    const QvFacePoint& b = points[(i + 1) % points.size()];
    n[0] += (a.y - b.y) * (a.z + b.z);
    n[1] += (a.z - b.z) * (a.x + b.x);
    n[2] += (a.x - b.x) * (a.y + b.y);
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= length;
  // e1 across the normal and the axis least along it; e2 = n x e1.
  const int least = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2])
                        ? 0
                        : (std::fabs(n[1]) <= std::fabs(n[2]) ? 1 : 2);
  double axis[3] = {0, 0, 0};
  axis[least] = 1;
  double e1[3] = {n[1] * axis[2] - n[2] * axis[1], n[2] * axis[0] - n[0] * axis[2],
                  n[0] * axis[1] - n[1] * axis[0]};
  const double e1Length = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double& c : e1) c /= e1Length;
  const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2],
                        n[0] * e1[1] - n[1] * e1[0]};
  std::vector<P2> out;
  for (const QvFacePoint& p : points) {
    const double d[3] = {p.x - centre[0], p.y - centre[1], p.z - centre[2]};
    out.push_back(
        {d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2], d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2]});
  }
  return out;
}

struct SweepCase {
  std::string name;
  bool convex;
};

// Holds the triangles against the polygon they came from, in the polygon's
// own plane: n - 2 triangles of its own corners, each facing its way,
// together covering every point of it once and nothing outside it.
void ExpectCovers(const SweepCase& c, const std::vector<Triangle>& triangles,
                  const std::vector<P2>& ring, Numbers& rng) {
  const size_t n = ring.size();
  ASSERT_EQ(triangles.size(), n - 2) << c.name;
  double extent = 0;
  for (const P2& p : ring) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  const double area = SignedArea(ring);
  ASSERT_GT(area, 0) << c.name;
  double sum = 0, slack = 0;
  for (const Triangle& t : triangles) {
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(t[k] >= 0 && t[k] < static_cast<int>(n)) << c.name;
    ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << c.name;
    const P2 a = ring[t[0]], b = ring[t[1]], d = ring[t[2]];
    const double twice = Orient(a, b, d);
    // Corners in line within the sine the fan test allows face neither way.
    const double inLine =
        1e-5 * std::hypot(b.x - a.x, b.y - a.y) * std::hypot(d.x - a.x, d.y - a.y);
    EXPECT_GE(twice, -1e-9 * extent * extent - inLine)
        << c.name << ": a triangle faces the other way";
    if (twice < 0) slack += -twice;
    sum += std::fabs(twice) / 2;
  }
  EXPECT_NEAR(sum, area, 1e-9 * extent * extent + slack)
      << c.name << ": triangles overlap or stick out";
  double lowX = ring[0].x, highX = lowX, lowY = ring[0].y, highY = lowY;
  for (const P2& p : ring) {
    lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
    lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
  }
  for (int s = 0; s < 200; ++s) {
    const P2 q{rng.Uniform(lowX, highX), rng.Uniform(lowY, highY)};
    int covering = 0;
    for (const Triangle& t : triangles) {
      const P2 a = ring[t[0]], b = ring[t[1]], d = ring[t[2]];
      if (Orient(a, b, q) > 0 && Orient(b, d, q) > 0 && Orient(d, a, q) > 0) ++covering;
    }
    EXPECT_EQ(covering, InsidePolygon(ring, q) ? 1 : 0)
        << c.name << " at (" << q.x << ", " << q.y << ")";
  }
}

// The sweep of random simple polygons, each cut with the grid taking over
// from indexFrom corners on.
void SweepSimplePolygons(size_t indexFrom) {
  Numbers rng(20261215);
  const Kind kinds[] = {Kind::kConvex, Kind::kStar, Kind::kL, Kind::kU, Kind::kComb};
  int splitByEars = 0;
  for (int round = 0; round < 2000; ++round) {
    const Kind kind = kinds[round % 5];
    SweepCase c;
    std::vector<P2> ring = Outline(kind, rng);
    const bool inLine = rng.Chance(0.5);
    if (inLine) ring = WithCornersInLine(ring, rng);
    // Any corner may come first, and either winding.
    std::rotate(ring.begin(), ring.begin() + rng.Int(0, static_cast<int>(ring.size()) - 1),
                ring.end());
    const bool reversed = rng.Chance(0.5);
    if (reversed) std::reverse(ring.begin(), ring.end());
    // Corners lifted a little out of the plane; not with corners in line,
    // whose being in line the lift would undo.
    const bool bent = kind != Kind::kConvex && !inLine && rng.Chance(0.4);
    c.name = std::string(KindName(kind)) + " #" + std::to_string(round) +
             (inLine ? ", corners in line" : "") + (reversed ? ", reversed" : "") +
             (bent ? ", not flat" : "");
    c.convex = kind == Kind::kConvex;
    const Placement placement = RandomPlacement(rng);
    std::vector<QvFacePoint> points;
    for (const P2& p : ring)
      points.push_back(Place(placement, p, bent ? rng.Uniform(-0.005, 0.005) : 0));
    // A thin face lifted out of its plane may cross itself as seen across its
    // best-fit plane; such a face has no inside to cover, and is laid flat.
    if (bent && !IsSimple(InItsPlane(points))) {
      points.clear();
      for (const P2& p : ring) points.push_back(Place(placement, p, 0));
    }

    std::vector<Triangle> triangles;
    QvFaceTriangulation::Triangulate(points.data(), points.size(), triangles, indexFrom);
    ExpectCovers(c, triangles, InItsPlane(points), rng);
    bool fan = true;
    for (size_t k = 0; k < triangles.size(); ++k) {
      fan = fan && triangles[k] == Triangle{0, static_cast<int>(k + 1), static_cast<int>(k + 2)};
    }
    if (c.convex) {
      EXPECT_TRUE(fan) << c.name << ": a convex face keeps the fan from its first corner";
      EXPECT_TRUE(QvFaceTriangulation::FanFits(points.data(), points.size())) << c.name;
    }
    if (!fan) ++splitByEars;
    if (::testing::Test::HasFailure()) return;
  }
  // The sweep reaches the ear path, not only fans that happen to fit.
  EXPECT_GT(splitByEars, 400);
}

TEST(FaceTriangulation, RandomSimplePolygonsAreCoveredExactlyFromInside) {
  SweepSimplePolygons(QvFaceTriangulation::kIndexFrom);
}

TEST(FaceTriangulation, TheGridOfAFaceOfManyCornersFindsTheSameCover) {
  // Every face of four corners or more through the grid and the queue of
  // ears that faces of many corners use.
  SweepSimplePolygons(4);
}

TEST(FaceTriangulation, FacesOfThousandsOfCornersAreCoveredExactly) {
  // Stars of random radii, spikes and notches, and combs of many teeth
  // whose base is one long side: shapes whose ears are few or far between.
  // Once its teeth are cut off, a comb's back holds every base corner in a
  // row, and only fans of ever longer triangles along that row cut it.
  Numbers rng(64000);
  struct Case {
    const char* name;
    int corners;
  };
  for (const Case& c : {Case{"star", 3000}, Case{"jagged ring", 6000}, Case{"comb", 2000},
                        Case{"comb of uneven teeth, its foot in line", 24000}}) {
    std::vector<P2> ring;
    const std::string name(c.name);
    if (name.compare(0, 4, "comb") == 0) {
      const bool uneven = name != "comb";
      const int teeth = c.corners / 4;
      for (int t = 0; t < teeth; ++t) {
        const double length = uneven ? rng.Uniform(1.5, 40) : 10;
        ring.push_back({double(t), 1});
        ring.push_back({double(t), length});
        ring.push_back({t + 0.5, length});
        ring.push_back({t + 0.5, 1});
      }
      ring.push_back({double(teeth), 0});
      if (uneven) {
        for (int k = 1; k <= 3; ++k) ring.push_back({teeth * (1 - k / 4.0), 0});
      }
      ring.push_back({0, 0});
    } else {
      for (int i = 0; i < c.corners; ++i) {
        const double a = 2 * M_PI * i / c.corners;
        const double r = name == "star" ? (i % 2 ? rng.Uniform(0.2, 0.6) : rng.Uniform(0.7, 1.0))
                                        : rng.Uniform(1.0, 1.3);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
      }
    }
    const Placement placement = RandomPlacement(rng);
    std::vector<QvFacePoint> points;
    for (const P2& p : ring) points.push_back(Place(placement, p, 0));
    std::vector<Triangle> triangles;
    QvFaceTriangulation::Triangulate(points.data(), points.size(), triangles);
    ExpectCovers({c.name, false}, triangles, InItsPlane(points), rng);
  }
}

TEST(FaceTriangulation, FanFitsOnlyWhereItStaysInside) {
  struct Case {
    const char* name;
    std::vector<QvFacePoint> points;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
      {"dart from its reflex corner", {{0.4, 0.4, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, true},
      {"dart from beside its reflex corner",
       {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0.4, 0.4, 0}},
       false},
      {"L from the corner that sees it all",
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
       true},
      {"L from beside its reflex corner",
       {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}},
       false},
      {"square with a corner in line after the first",
       {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       true},
      {"quad folded out of its plane", {{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0.3}}, true},
      {"all corners in one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvFaceTriangulation::FanFits(c.points.data(), c.points.size()), c.fits) << c.name;
  }
}

TEST(FaceTriangulation, FacesThatCrossThemselvesStillGiveEveryTriangle) {
  // A bow tie and a face folded onto itself have no clean split; they still
  // give n - 2 triangles of their own, distinct corners.
  const std::vector<std::vector<QvFacePoint>> faces = {
      {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 2, 0}},
      {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {3, -1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}},
  };
  for (const auto& face : faces) {
    std::vector<Triangle> triangles;
    QvFaceTriangulation::Triangulate(face.data(), face.size(), triangles);
    ASSERT_EQ(triangles.size(), face.size() - 2);
    std::vector<int> used(face.size(), 0);
    for (const Triangle& t : triangles) {
      EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
      for (int k : t) ++used[static_cast<size_t>(k)];
    }
    for (int u : used) EXPECT_GT(u, 0);
  }
}

}  // namespace
