#include "tools/QvSketch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "geometry/QvGeom.h"

namespace {

float Dist2(const QvSketchPoint& a, float x, float y, float z) {
  float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return dx * dx + dy * dy + dz * dz;
}

float Dist2(const QvSketchPoint& a, const QvSketchPoint& b) { return Dist2(a, b.x, b.y, b.z); }

// Whether line p comes before line q in an order of their contents (point
// count, then positions), so that a pair of lines is measured one way round
// whichever of them asks.
bool ContentBefore(const QvSketchLine& p, const QvSketchLine& q) {
  if (p.GetCount() != q.GetCount()) return p.GetCount() < q.GetCount();
  for (int i = 0; i < p.GetCount(); ++i) {
    const QvSketchPoint& a = p.points[i];
    const QvSketchPoint& b = q.points[i];
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
  }
  return false;
}

// Where two lines cross or pass within reach: the segments of the closest
// approach on each line, the fraction along each segment and the point
// halfway between the two lines there.
struct Crossing {
  int first = 0, second = 0;
  float firstFraction = 0.0f, secondFraction = 0.0f;
  float at[3] = {0.0f, 0.0f, 0.0f};
};

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const QvSketchPoint& u, const QvSketchPoint& v) {
  return std::sqrt(double(Dist2(u, v)));
}

// Whether segment p0-p1 of one stroke and q0-q1 of another pass within
// reach (limit is its square); s, t and d2 as QvGeom::SegmentClosestApproach. Stroke
// points lie on the surface but their segments are chords that cut below
// it, the more the longer they are, so two strokes drawn across each other
// in a few long pointer moves can miss each other in depth by more than the
// reach. Where the points carry normals facing one way, the strokes are
// measured across the surface (the common normal taken out) and may be
// apart along the normal by the reach plus half their segments' lengths.
bool InReach(const QvSketchPoint& p0, const QvSketchPoint& p1, const QvSketchPoint& q0,
             const QvSketchPoint& q1, float limit, double& s, double& t, double& d2) {
  const QvSketchPoint* ends[4] = {&p0, &p1, &q0, &q1};
  double at[4][3];
  double n[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 4; ++i) {
    at[i][0] = ends[i]->x, at[i][1] = ends[i]->y, at[i][2] = ends[i]->z;
    n[0] += ends[i]->nx, n[1] += ends[i]->ny, n[2] += ends[i]->nz;
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  bool oneWay = len > 0.0;
  for (int i = 0; i < 4 && oneWay; ++i)
    oneWay = ends[i]->nx * n[0] + ends[i]->ny * n[1] + ends[i]->nz * n[2] > 0.0;
  if (!oneWay) {
    d2 = QvGeom::SegmentClosestApproach(at[0], at[1], at[2], at[3], s, t);
    return d2 < limit;
  }
  for (double& c : n) c /= len;
  double across[4][3];
  for (int i = 0; i < 4; ++i) {
    const double h = at[i][0] * n[0] + at[i][1] * n[1] + at[i][2] * n[2];
    for (int k = 0; k < 3; ++k) across[i][k] = at[i][k] - h * n[k];
  }
  d2 = QvGeom::SegmentClosestApproach(across[0], across[1], across[2], across[3], s, t);
  if (!(d2 < limit)) return false;
  double apart = 0.0;
  for (int k = 0; k < 3; ++k)
    apart += (at[0][k] + s * (at[1][k] - at[0][k]) - at[2][k] - t * (at[3][k] - at[2][k])) * n[k];
  const double depth = std::sqrt(double(limit)) + 0.5 * (Length(p0, p1) + Length(q0, q1));
  return std::fabs(apart) < depth;
}

// The crossings of two lines. Every pair of segments closer than
// sqrt(limit) is in reach; pairs in reach that are neighbours on both lines
// (segment indices at most one apart on each) belong to one crossing, so a
// crossing is found once however finely the lines are sampled and however
// far the reach goes, and lines that run close for a stretch meet once. Of
// each crossing the pair of closest approach gives its point.
std::vector<Crossing> FindCrossings(const QvSketchLine& p, const QvSketchLine& q, float limit) {
  struct Pair {
    int a, b;
    double d2, s, t;
  };
  // Segment boxes widened by the reach and half the segment's length (what
  // InReach allows each segment): pairs whose boxes miss each other are out
  // of reach without measuring them.
  const float reach = std::sqrt(std::max(0.0f, limit));
  struct Box {
    float lo[3], hi[3];
  };
  auto box = [reach](const QvSketchPoint& u, const QvSketchPoint& v) {
    const float w = reach + 0.5f * static_cast<float>(Length(u, v));
    Box b{{std::min(u.x, v.x) - w, std::min(u.y, v.y) - w, std::min(u.z, v.z) - w},
          {std::max(u.x, v.x) + w, std::max(u.y, v.y) + w, std::max(u.z, v.z) + w}};
    return b;
  };
  std::vector<Box> qBoxes;
  for (int b = 0; b + 1 < q.GetCount(); ++b) qBoxes.push_back(box(q.points[b], q.points[b + 1]));
  std::vector<Pair> reached;
  std::vector<int> parent;
  std::unordered_map<int64_t, int> byKey;
  const int64_t stride = q.GetCount() + 2;
  auto key = [stride](int a, int b) { return static_cast<int64_t>(a + 1) * stride + (b + 1); };
  auto root = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // The earlier pair stays the root, so crossings come in scan order.
  auto join = [&](int i, int j) {
    const int r = root(i), own = root(j);
    if (r != own) parent[std::max(r, own)] = std::min(r, own);
  };
  for (int a = 0; a + 1 < p.GetCount(); ++a) {
    const QvSketchPoint& a0 = p.points[a];
    const QvSketchPoint& a1 = p.points[a + 1];
    const Box pb = box(a0, a1);
    for (int b = 0; b + 1 < q.GetCount(); ++b) {
      const Box& qb = qBoxes[b];
      if (pb.hi[0] < qb.lo[0] || pb.lo[0] > qb.hi[0] || pb.hi[1] < qb.lo[1] ||
          pb.lo[1] > qb.hi[1] || pb.hi[2] < qb.lo[2] || pb.lo[2] > qb.hi[2])
        continue;
      Pair pair{a, b, 0.0, 0.0, 0.0};
      if (!InReach(a0, a1, q.points[b], q.points[b + 1], limit, pair.s, pair.t, pair.d2)) continue;
      const int index = static_cast<int>(reached.size());
      reached.push_back(pair);
      parent.push_back(index);
      byKey[key(a, b)] = index;
      // Joined to the neighbours in reach scanned before it.
      const int neighbours[4][2] = {{a - 1, b - 1}, {a - 1, b}, {a - 1, b + 1}, {a, b - 1}};
      for (const auto& n : neighbours) {
        const auto found = byKey.find(key(n[0], n[1]));
        if (found != byKey.end()) join(found->second, index);
      }
    }
  }
  // A closed line runs on across its start: there its last segment and its
  // first are neighbours, and a crossing at the start is one crossing. The
  // scan above joined every other pair of neighbours.
  const bool pLoop = p.IsClosed(), qLoop = q.IsClosed();
  if (pLoop || qLoop) {
    auto wrap = [](int i, int segments, bool loop) { return loop ? (i + segments) % segments : i; };
    for (int i = 0; i < static_cast<int>(reached.size()); ++i)
      for (int da = -1; da <= 1; ++da)
        for (int db = -1; db <= 1; ++db) {
          const int a = wrap(reached[i].a + da, p.GetCount() - 1, pLoop);
          const int b = wrap(reached[i].b + db, q.GetCount() - 1, qLoop);
          if (a == reached[i].a + da && b == reached[i].b + db) continue;
          const auto found = byKey.find(key(a, b));
          if (found != byKey.end()) join(found->second, i);
        }
  }
  // The closest pair of each crossing; of equal distances the first scanned.
  std::vector<int> best(reached.size(), -1);
  std::vector<int> roots;
  for (int i = 0; i < static_cast<int>(reached.size()); ++i) {
    const int r = root(i);
    if (best[r] < 0) roots.push_back(r);
    if (best[r] < 0 || reached[i].d2 < reached[best[r]].d2) best[r] = i;
  }
  std::sort(roots.begin(), roots.end());
  std::vector<Crossing> crossings;
  for (int r : roots) {
    const Pair& pair = reached[best[r]];
    const QvSketchPoint& a0 = p.points[pair.a];
    const QvSketchPoint& a1 = p.points[pair.a + 1];
    const QvSketchPoint& b0 = q.points[pair.b];
    const QvSketchPoint& b1 = q.points[pair.b + 1];
    Crossing c;
    c.first = pair.a;
    c.second = pair.b;
    c.firstFraction = static_cast<float>(pair.s);
    c.secondFraction = static_cast<float>(pair.t);
    const double onP[3] = {a0.x + pair.s * (double(a1.x) - a0.x),
                           a0.y + pair.s * (double(a1.y) - a0.y),
                           a0.z + pair.s * (double(a1.z) - a0.z)};
    const double onQ[3] = {b0.x + pair.t * (double(b1.x) - b0.x),
                           b0.y + pair.t * (double(b1.y) - b0.y),
                           b0.z + pair.t * (double(b1.z) - b0.z)};
    for (int k = 0; k < 3; ++k) c.at[k] = static_cast<float>(0.5 * (onP[k] + onQ[k]));
    crossings.push_back(c);
  }
  return crossings;
}

// The key index of the running sort (GUI thread only).
int g_sortKey = 0;

}  // namespace

int QvSketchPoint::GetInt(int k) const {
  int v;
  std::memcpy(&v, &values[k], sizeof v);
  return v;
}

void QvSketchPoint::SetInt(int k, int v) { std::memcpy(&values[k], &v, sizeof v); }

QvSketchLine::QvSketchLine(QvAPI* api, int prim, const float* values)
    : owner(api), primitive(prim) {
  if (values) std::copy(values, values + 10, lineValues);
}

void QvSketchLine::AddPoint(const QvSketchPoint& p) { points.push_back(p); }

void QvSketchLine::InsertPoint(int index, const QvSketchPoint& p) {
  points.insert(points.begin() + index, p);
}

void QvSketchLine::RemovePoint(int index) { points.erase(points.begin() + index); }

void QvSketchLine::Truncate(int n) {
  while (GetCount() > n && GetCount() > 0) points.pop_back();
}

void QvSketchLine::RemoveFirstPoints(int n) {
  for (int i = 0; i < n && !points.empty(); ++i) points.erase(points.begin());
}

int QvSketchLine::GetPoint(int index, QvSketchPoint& out) const {
  if (index < 0 || index >= GetCount()) return 0;
  out = points[index];
  return 1;
}

void QvSketchLine::SetPoint(int index, const QvSketchPoint& p) {
  if (index >= 0 && index < GetCount()) points[index] = p;
}

void QvSketchLine::Reverse() { std::reverse(points.begin(), points.end()); }

void QvSketchLine::SortByParam(int k) {
  g_sortKey = k;
  std::sort(points.begin(), points.end(), [](const QvSketchPoint& a, const QvSketchPoint& b) {
    return a.GetInt(g_sortKey) < b.GetInt(g_sortKey);
  });
}

void QvSketchLine::SortAlongLine() {
  std::sort(points.begin(), points.end(), [](const QvSketchPoint& a, const QvSketchPoint& b) {
    const int sa = a.GetInt(8), sb = b.GetInt(8);
    if (sa != sb) return sa < sb;
    return a.values[kCrossingFraction] < b.values[kCrossingFraction];
  });
}

int QvSketchLine::SortRoundLoop(const QvSketchLine& loop) {
  SortAlongLine();
  const int n = GetCount(), last = loop.GetCount() - 2;  // the loop's last segment
  if (n == 0 || last < 0) return 0;
  if (n >= 3 && CrossedAllRound(loop)) return 1;
  // Open: each crossing's distance from the loop's start along it.
  std::vector<double> along(static_cast<size_t>(loop.GetCount()), 0.0);
  for (int i = 1; i < loop.GetCount(); ++i)
    along[i] = along[i - 1] + Length(loop.points[i - 1], loop.points[i]);
  const double total = along.back();
  std::vector<double> at(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int s = std::clamp(points[k].GetInt(8), 0, last);
    at[k] =
        along[s] + points[k].values[kCrossingFraction] * Length(loop.points[s], loop.points[s + 1]);
  }
  // The stretch after crossing k, up to the next one round the loop.
  int longest = 0;
  double most = -1.0;
  for (int k = 0; k < n; ++k) {
    const double gap = k + 1 < n ? at[k + 1] - at[k] : total - at[k] + at[0];
    if (gap > most) most = gap, longest = k;
  }
  std::rotate(points.begin(), points.begin() + (longest + 1) % n, points.end());
  return 0;
}

bool QvSketchLine::CrossedAllRound(const QvSketchLine& loop) const {
  const int last = loop.GetCount() - 2;  // the loop's last segment
  if (points.empty() || last < 0) return false;
  bool traced = false;
  for (const QvSketchPoint& p : loop.points) traced = traced || p.values[kFacing] != 0.0f;
  if (traced) {
    bool front = false, back = false;
    for (const QvSketchPoint& c : points) {
      const int s = std::clamp(c.GetInt(8), 0, last);
      const float t = std::clamp(c.values[kCrossingFraction], 0.0f, 1.0f);
      const float facing =
          (1.0f - t) * loop.points[s].values[kFacing] + t * loop.points[s + 1].values[kFacing];
      front = front || facing > kSideFacing;
      back = back || facing < -kSideFacing;
    }
    return front && back;
  }
  // The loop's plane (its normal by Newell's sum over the segments) and two
  // directions in it.
  double normal[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i <= last; ++i) {
    const QvSketchPoint& a = loop.points[i];
    const QvSketchPoint& b = loop.points[i + 1];
    normal[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
    normal[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
    normal[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
  }
  const double size = std::sqrt(Dot3(normal, normal));
  if (!(size > 0.0)) return false;
  for (double& c : normal) c /= size;
  // u: across the axis the normal is least along; v := normal x u.
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(normal[k]) < std::fabs(normal[axis])) axis = k;
  double e[3] = {0.0, 0.0, 0.0};
  e[axis] = 1.0;
  double u[3], v[3];
  Cross3(normal, e, u);
  const double ul = std::sqrt(Dot3(u, u));
  for (double& c : u) c /= ul;
  Cross3(normal, u, v);
  // The loop's direction at each crossing, as an angle in the plane.
  std::vector<double> angles;
  for (const QvSketchPoint& c : points) {
    const int s = std::clamp(c.GetInt(8), 0, last);
    const QvSketchPoint& a = loop.points[s];
    const QvSketchPoint& b = loop.points[s + 1];
    const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double x = Dot3(d, u), y = Dot3(d, v);
    if (x != 0.0 || y != 0.0) angles.push_back(std::atan2(y, x));
  }
  if (angles.size() < 2) return false;
  std::sort(angles.begin(), angles.end());
  const double turn = 2.0 * 3.14159265358979;
  double widest = turn - (angles.back() - angles.front());
  for (size_t k = 1; k < angles.size(); ++k) widest = std::max(widest, angles[k] - angles[k - 1]);
  return widest < 0.5 * turn;
}

void QvSketchLine::SetPointColour(float r, float g, float b) {
  for (QvSketchPoint& p : points) p.r = r, p.g = g, p.b = b;
}

void QvSketchLine::SetColourGradient(float r0, float g0, float b0, float r1, float g1, float b1) {
  const int n = GetCount();
  for (int j = 0; j < n; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(n);
    points[j].r = r0 * t + r1 * (1.0f - t);
    points[j].g = g0 * t + g1 * (1.0f - t);
    points[j].b = b0 * t + b1 * (1.0f - t);
  }
}

void QvSketchLine::SetLineColour(float r, float g, float b) {
  lineColour[0] = r, lineColour[1] = g, lineColour[2] = b;
}

bool QvSketchLine::IsClosed() const {
  if (GetCount() < 4) return false;
  const QvSketchPoint &a = points.front(), &b = points.back();
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

float QvSketchLine::GetLength() const {
  float len = 0.0f;
  for (int i = 1; i < GetCount(); ++i) len += std::sqrt(Dist2(points[i], points[i - 1]));
  return len;
}

float QvSketchLine::GetSquaredLengthSum() const {
  float sum = 0.0f;
  for (int i = 1; i < GetCount(); ++i) sum += Dist2(points[i], points[i - 1]);
  return sum;
}

int QvSketchLine::SamplePoint(float t, QvSketchPoint& out, int slot) const {
  if (!(t >= 0.0f && t <= 1.0f) || points.empty()) return 0;
  const QvSketchPoint* end = nullptr;
  if (t == 0.0f) end = &points.front();
  if (t == 1.0f) end = &points.back();
  if (end) {
    out.x = end->x, out.y = end->y, out.z = end->z;
    out.nx = end->nx, out.ny = end->ny, out.nz = end->nz;
    return 1;
  }
  if (GetCount() < 2) return 0;
  const float target = t * GetLength();
  float acc = 0.0f;
  int i = 1;
  float seg = 0.0f;
  for (; i < GetCount(); ++i) {
    seg = std::sqrt(Dist2(points[i], points[i - 1]));
    if (target <= acc + seg) break;
    acc += seg;
  }
  if (i >= GetCount()) {  // rounding left the target past the end: the last segment
    i = GetCount() - 1;
    seg = std::sqrt(Dist2(points[i], points[i - 1]));
    acc -= seg;
  }
  const float f = seg > 0.0f ? (target - acc) / seg : 0.0f;
  const QvSketchPoint& a = points[i - 1];
  const QvSketchPoint& b = points[i];
  out.x = a.x + f * (b.x - a.x), out.y = a.y + f * (b.y - a.y), out.z = a.z + f * (b.z - a.z);
  out.nx = a.nx + f * (b.nx - a.nx), out.ny = a.ny + f * (b.ny - a.ny);
  out.nz = a.nz + f * (b.nz - a.nz);
  out.SetInt(slot, i - 1);
  return 1;
}

float QvSketchLine::NearestPoint(float x, float y, float z, int& index) const {
  float best = 1000.0f;
  index = -1;
  for (int i = 0; i < GetCount(); ++i) {
    const float d = Dist2(points[i], x, y, z);
    if (d < best) best = d, index = i;
  }
  return best;
}

float QvSketchLine::NearestEnd(float x, float y, float z, int& index) const {
  if (points.empty()) {
    index = -1;
    return 1000.0f;
  }
  const float d0 = Dist2(points[0], x, y, z);
  const float best = d0 < 1000.0f ? d0 : 1000.0f;
  if (GetCount() > 1) {
    const float dn = Dist2(points.back(), x, y, z);
    if (dn < best) {
      index = GetCount() - 1;
      return dn;
    }
  }
  index = d0 < 1000.0f ? 0 : -1;
  return best;
}

float QvSketchLine::NearestInteriorPoint(float x, float y, float z, int& index) const {
  float best = 1000.0f;
  index = -1;
  for (int i = 1; i + 1 < GetCount(); ++i) {
    const float d = Dist2(points[i], x, y, z);
    if (d < best) best = d, index = i;
  }
  return best;
}

int QvSketchLine::IntersectLine(const QvSketchLine* other, float limit, QvSketchLine* out, int slot,
                                int value) const {
  // Measured the same way round from either line, so that the two lines of
  // a crossing get the very same point and the merge welds them whatever
  // its threshold.
  const bool swapped = ContentBefore(*other, *this);
  const std::vector<Crossing> crossings =
      swapped ? FindCrossings(*other, *this, limit) : FindCrossings(*this, *other, limit);
  for (const Crossing& c : crossings) {
    const int a = swapped ? c.second : c.first;
    const int b = swapped ? c.first : c.second;
    QvSketchPoint p = other->points[b + 1];
    p.x = c.at[0], p.y = c.at[1], p.z = c.at[2];
    p.nx = points[a + 1].nx, p.ny = points[a + 1].ny, p.nz = points[a + 1].nz;
    p.r = 1.0f, p.g = 0.0f, p.b = 0.0f;
    p.SetInt(slot, value);
    p.values[kCrossingFraction] = swapped ? c.secondFraction : c.firstFraction;
    p.SetInt(8, a);
    p.SetInt(9, b);
    out->AddPoint(p);
  }
  return crossings.empty() ? 0 : 1;
}

QvVertex QvSketchLine::GetDirection(int start, int step) const {
  QvVertex dir;
  dir.x = 1.0f;
  const int n = GetCount();
  if (step > n || n == 0) return dir;
  const int s = std::max(0, start < n - step ? start : n - step);
  // The first point from s + step on that lies 0.01 away, but never past the
  // last point (which stands in when none does).
  int partner = std::min(s + step, n - 1);
  while (partner < n - 1 && Dist2(points[partner], points[s]) < 0.0001f) ++partner;
  if (Dist2(points[partner], points[s]) <= 0.0f) return dir;
  dir.x = points[partner].x - points[s].x;
  dir.y = points[partner].y - points[s].y;
  dir.z = points[partner].z - points[s].z;
  QvGeom::Normalize(dir);
  return dir;
}

void QvSketchLine::RemoveClosePoints(float minDistance) {
  bool removed = true;
  while (removed) {
    removed = false;
    for (int i = 0; i + 1 < GetCount(); ++i) {
      if (std::sqrt(Dist2(points[i], points[i + 1])) < minDistance) {
        RemovePoint(i + 1);
        removed = true;
        break;
      }
    }
  }
}

QvSketch::~QvSketch() { Clear(); }

void QvSketch::ClearSelection() {
  for (QvSketchLine* l : m_lines) l->selected = 0;
}

void QvSketch::Erase(int index) {
  delete m_lines[index];
  m_lines.erase(m_lines.begin() + index);
}

int QvSketch::IndexOf(const QvSketchLine* l) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_lines[i] == l) return i;
  return -1;
}

int QvSketch::AddLine(float width, int primitive, const float* values) {
  ClearSelection();
  auto* line = new QvSketchLine(m_owner, primitive, values);
  line->width = width;
  m_lines.push_back(line);
  m_current = line;
  return GetCount();
}

void QvSketch::AddPoint(float x, float y, float z, float nx, float ny, float nz, float r, float g,
                        float b, int hasValues, const float* values) {
  QvSketchPoint p{x, y, z, nx, ny, nz, r, g, b, {}};
  if (hasValues && values) std::copy(values, values + 10, p.values);
  AddPointFull(p);
}

void QvSketch::AddPointFull(const QvSketchPoint& p) {
  if (m_current) m_current->AddPoint(p);
}

void QvSketch::InsertPoint(int index, float x, float y, float z, float nx, float ny, float nz,
                           float r, float g, float b, int hasValues, const float* values) {
  QvSketchPoint p{x, y, z, nx, ny, nz, r, g, b, {}};
  if (hasValues && values) std::copy(values, values + 10, p.values);
  if (m_current) m_current->InsertPoint(index, p);
}

void QvSketch::RemovePoint(int point, int line) {
  QvSketchLine* l = line == -1 ? m_current : GetLine(line);
  if (l && point >= 0 && point < l->GetCount()) l->RemovePoint(point);
}

void QvSketch::Clear() {
  for (QvSketchLine* l : m_lines) delete l;
  m_lines.clear();
  m_current = nullptr;
}

void QvSketch::RemoveLine(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (GetCount() == 1) {
    Clear();
    return;
  }
  const bool wasSelected = m_lines[index]->selected != 0;
  Erase(index);
  if (wasSelected) {
    m_current = m_lines.back();
    m_current->selected = 1;
    return;
  }
  const int sel = FindSelected();
  if (sel < GetCount()) {
    m_current = m_lines[sel];
  } else {  // no selection to follow: none selected, the last line current
    m_current = m_lines.back();
  }
}

void QvSketch::RemoveSelectedLine() {
  const int sel = FindSelected();
  if (sel >= GetCount()) return;  // nothing selected: nothing removed
  if (GetCount() == 1) {
    Clear();
    return;
  }
  Erase(sel);
  m_current = m_lines.back();
  m_current->selected = 1;
}

void QvSketch::RemoveLastLine() {
  ClearSelection();
  if (m_lines.empty()) return;
  if (GetCount() == 1) {
    Clear();
    return;
  }
  Erase(GetCount() - 1);
  m_current = m_lines.back();
  m_current->selected = 1;
}

void QvSketch::CleanupLines() {
  for (int i = 0; i < GetCount();) {
    if (m_lines[i]->GetCount() >= 2) {
      ++i;
      continue;
    }
    if (m_log) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "Cleanup line %d from %d lines\n", i, GetCount());
      m_log(buf);
    }
    if (m_lines[i]->selected) {
      m_current = nullptr;
      QvSketchLine* next = nullptr;
      if (i > 0) {
        next = m_lines[i - 1];
      } else if (GetCount() > 1) {
        next = m_lines[1];
      }
      if (next) next->selected = 1, m_current = next;
    } else if (m_current == m_lines[i]) {
      m_current = nullptr;
    }
    Erase(i);
  }
}

QvSketchLine* QvSketch::GetLine(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_lines[index];
}

int QvSketch::FindSelected() const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_lines[i]->selected) return i;
  return GetCount();
}

void QvSketch::SelectLine(int index) {
  ClearSelection();
  if (index < 0 || index >= GetCount()) return;
  m_lines[index]->selected = 1;
  m_current = m_lines[index];
}

void QvSketch::SetCurrentLineWidth(float width) {
  if (m_current) m_current->width = width;
}

int QvSketch::GetScaledPointCount(int line, float factor) const {
  return static_cast<int>(static_cast<float>(m_lines[line]->GetCount()) * factor);
}

void QvSketch::DuplicateCurrentLine() {
  if (!m_current) return;
  QvSketchLine* src = m_current;
  AddLine(src->width, 3, nullptr);
  m_current->points = src->points;
}

void QvSketch::SplitLine(int point, int line) {
  QvSketchLine* l = line == -1 ? m_current : GetLine(line);
  if (!l || !m_current) return;
  DuplicateCurrentLine();
  m_current->Truncate(point);
  l->RemoveFirstPoints(point);
}

void QvSketch::SelectNearestLine(float x, float y, float z) {
  float best = 10000.0f;
  int found = -1;
  for (int i = 0; i < GetCount(); ++i) {
    int idx;
    const float d = m_lines[i]->NearestPoint(x, y, z, idx);
    if (d < best) best = d, found = i;
  }
  if (found >= 0) SelectLine(found);
}

float QvSketch::FindNearestPoint(float x, float y, float z, int& line, int& point, int allLines,
                                 int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestPoint, 1000000.0f, x, y, z, line, point,
                           allLines ? 1 : 0, excludedCount, excluded);
}

float QvSketch::FindNearestLineEnd(float x, float y, float z, int& line, int& point, int mode,
                                   int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestEnd, 100000.0f, x, y, z, line, point, mode,
                           excludedCount, excluded);
}

float QvSketch::FindNearestInteriorPoint(float x, float y, float z, int& line, int& point, int mode,
                                         int excludedCount, const int* excluded) const {
  return FindNearestByMode(&QvSketchLine::NearestInteriorPoint, 10000.0f, x, y, z, line, point,
                           mode, excludedCount, excluded);
}

float QvSketch::FindNearestByMode(LineQuery query, float excludedValue, float x, float y, float z,
                                  int& line, int& point, int mode, int excludedCount,
                                  const int* excluded) const {
  float best = 10000.0f;
  if (mode == 1 || mode == -1) {
    for (int i = 0; i < GetCount(); ++i) {
      if (mode == -1 && m_lines[i]->selected) continue;
      if (IsInList(i, excludedCount, excluded)) break;
      int idx;
      const float d = (m_lines[i]->*query)(x, y, z, idx);
      if (d < best) best = d, line = i, point = idx;
    }
  } else if (mode == 0 && m_current && GetCount() > 0) {
    const int cur = IndexOf(m_current);
    int idx;
    float d = (m_current->*query)(x, y, z, idx);
    if (IsInList(cur, excludedCount, excluded)) d = excludedValue;
    if (d < best) best = d, point = idx, line = cur;
  }
  return std::sqrt(best);
}

int IsInList(int key, int count, const int* values) {
  for (int i = 0; i < count; ++i)
    if (values && values[i] == key) return 1;
  return 0;
}
