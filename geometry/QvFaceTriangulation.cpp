#include "geometry/QvFaceTriangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "geometry/QvObjModel.h"

namespace QvFaceTriangulation {

namespace {

// The fewest cells and corners the grid may look at for one ear before it
// leaves the ear to the tree (see EarClip).
constexpr size_t kGridWork = 256;

// Squared sine of the angle under which three corners count as in line:
// corners that lie on one side of a face, written out in single precision,
// are off the line by about this much.
constexpr double kInLine2 = 1e-10;

struct Vec {
  double x, y, z;
};

inline Vec Sub(const QvFacePoint& a, const QvFacePoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Twice the face's area vector (its Newell normal): the sum of its fan
// triangles' area vectors, measured from corner 0 so that large coordinates
// do not swamp small faces.
Vec AreaVector(const QvFacePoint* p, size_t n) {
  Vec sum{0, 0, 0};
  for (size_t k = 1; k + 1 < n; ++k) {
    const Vec c = Cross(Sub(p[k], p[0]), Sub(p[k + 1], p[0]));
    sum.x += c.x;
    sum.y += c.y;
    sum.z += c.z;
  }
  return sum;
}

// The corners of a face in a grid of about one cell per corner, for finding
// the corners that could lie in an ear without walking the whole ring.
class CornerGrid {
 public:
  CornerGrid(const std::vector<double>& u, const std::vector<double>& v) {
    const size_t n = u.size();
    m_u0 = *std::min_element(u.begin(), u.end());
    m_v0 = *std::min_element(v.begin(), v.end());
    const double width = *std::max_element(u.begin(), u.end()) - m_u0;
    const double height = *std::max_element(v.begin(), v.end()) - m_v0;
    // Square cells of the size that gives about n of them over the face's
    // box; a box thin in one direction gets a row or a column of cells.
    double cell = std::sqrt(width * height / static_cast<double>(n));
    cell = std::max(cell, std::max(width, height) / static_cast<double>(n));
    if (!(cell > 0)) cell = 1;
    m_scale = 1 / cell;
    m_columns = std::min<long>(static_cast<long>(width * m_scale) + 1, static_cast<long>(n));
    m_rows = std::min<long>(static_cast<long>(height * m_scale) + 1, static_cast<long>(n));
    m_start.assign(static_cast<size_t>(m_columns * m_rows) + 1, 0);
    m_cellOf.resize(n);
    for (size_t k = 0; k < n; ++k) {
      m_cellOf[k] = static_cast<size_t>(Row(v[k]) * m_columns + Column(u[k]));
      ++m_start[m_cellOf[k] + 1];
    }
    for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_corners.resize(n);
    m_end.assign(m_start.begin(), m_start.end() - 1);
    for (size_t k = 0; k < n; ++k) m_corners[m_end[m_cellOf[k]]++] = static_cast<int>(k);
  }

  // Takes a corner that was cut off out of its cell.
  void Remove(int corner) {
    const size_t cell = m_cellOf[static_cast<size_t>(corner)];
    for (size_t k = m_start[cell]; k < m_end[cell]; ++k) {
      if (m_corners[k] == corner) {
        m_corners[k] = m_corners[--m_end[cell]];
        return;
      }
    }
  }

  // Calls visit(corner) for every corner in the cells that the triangle t
  // (grown by margin) meets, until visit returns false (then true all the
  // same), or until the cells and their corners come to more than `most`:
  // then false, the answer unknown. A thin triangle lying across the face
  // meets few of the cells of its box; one lying along a row of corners
  // closer than the cells are wide has them all in the cells under it.
  template <class Visit>
  bool ForEachIn(const double (&t)[3][2], double margin, size_t most, Visit&& visit) const {
    const double vLow = std::min({t[0][1], t[1][1], t[2][1]}) - margin;
    const double vHigh = std::max({t[0][1], t[1][1], t[2][1]}) + margin;
    const long r0 = Row(vLow), r1 = Row(vHigh);
    // The columns each row of cells needs: the triangle's u over the row's
    // band grown by the margin, from its corners in the band and its sides'
    // crossings of the band's edges; a corner within the margin of the
    // triangle lies in such a column.
    m_rowSpans.clear();
    double cells = 0;
    for (long r = r0; r <= r1; ++r) {
      const double bandLow = (r == r0 ? vLow : m_v0 + static_cast<double>(r) / m_scale) - margin;
      const double bandHigh =
          (r == r1 ? vHigh : m_v0 + static_cast<double>(r + 1) / m_scale) + margin;
      double uLow = HUGE_VAL, uHigh = -HUGE_VAL;
      for (int k = 0; k < 3; ++k) {
        const double* p = t[k];
        const double* q = t[(k + 1) % 3];
        if (p[1] >= bandLow && p[1] <= bandHigh) {
          uLow = std::min(uLow, p[0]);
          uHigh = std::max(uHigh, p[0]);
        }
        for (const double band : {bandLow, bandHigh}) {
          if ((p[1] - band) * (q[1] - band) < 0) {
            const double u = p[0] + (q[0] - p[0]) * (band - p[1]) / (q[1] - p[1]);
            uLow = std::min(uLow, u);
            uHigh = std::max(uHigh, u);
          }
        }
      }
      if (uLow > uHigh) continue;  // the band only grazes the grown triangle
      const long c0 = Column(uLow - margin), c1 = Column(uHigh + margin);
      cells += static_cast<double>(c1 - c0 + 1);
      if (cells > static_cast<double>(most)) return false;
      m_rowSpans.push_back({r, c0, c1});
    }
    size_t work = static_cast<size_t>(cells);
    for (const RowSpan& span : m_rowSpans) {
      for (long c = span.c0; c <= span.c1; ++c) {
        const size_t cell = static_cast<size_t>(span.row * m_columns + c);
        work += m_end[cell] - m_start[cell];
        if (work > most) return false;
        for (size_t k = m_start[cell]; k < m_end[cell]; ++k) {
          if (!visit(m_corners[k])) return true;
        }
      }
    }
    return true;
  }

 private:
  long Column(double u) const { return Clamp((u - m_u0) * m_scale, m_columns); }
  long Row(double v) const { return Clamp((v - m_v0) * m_scale, m_rows); }
  static long Clamp(double x, long count) {
    if (!(x > 0)) return 0;
    return x >= static_cast<double>(count - 1) ? count - 1 : static_cast<long>(x);
  }

  double m_u0 = 0, m_v0 = 0, m_scale = 1;
  long m_columns = 1, m_rows = 1;
  // Cell c holds the corners m_corners[m_start[c] .. m_end[c]), those not
  // cut off yet.
  std::vector<size_t> m_start, m_end, m_cellOf;
  std::vector<int> m_corners;
  struct RowSpan {
    long row, c0, c1;
  };
  mutable std::vector<RowSpan> m_rowSpans;  // room reused by ForEachIn
};

// The corners of a face in a tree of boxes, for finding the corners that
// could lie in an ear without walking the whole ring. Each box is split
// across its longer side at its middle corner, down to a few corners, so the
// boxes follow where the corners are: a thin triangle lying along a row of
// close corners (the fan that cuts the back of a comb, each triangle longer
// than the last) meets only the few boxes at its ends, where a grid of even
// cells, as coarse as the corners are on average, has every corner of the
// row in the cells under it. A box none of whose corners is left is passed
// over.
class CornerTree {
 public:
  // Over the corners `live` of the face whose corners lie at u, v.
  CornerTree(const std::vector<double>& u, const std::vector<double>& v, std::vector<int> live)
      : m_corners(std::move(live)) {
    const size_t n = m_corners.size();
    m_leafOf.assign(u.size(), -1);
    m_nodes.reserve(2 * (n / kLeafSize + 1));
    // Boxes are made parent first; a pending range knows its parent.
    struct Range {
      uint32_t begin, end;
      int32_t parent;
      bool second;
    };
    std::vector<Range> pending{{0, static_cast<uint32_t>(n), -1, false}};
    while (!pending.empty()) {
      const Range r = pending.back();
      pending.pop_back();
      Node node;
      node.begin = r.begin;
      node.liveEnd = r.end;
      node.live = r.end - r.begin;
      node.parent = r.parent;
      node.box[0] = node.box[2] = u[static_cast<size_t>(m_corners[r.begin])];
      node.box[1] = node.box[3] = v[static_cast<size_t>(m_corners[r.begin])];
      for (uint32_t k = r.begin; k < r.end; ++k) {
        const size_t c = static_cast<size_t>(m_corners[k]);
        node.box[0] = std::min(node.box[0], u[c]);
        node.box[1] = std::min(node.box[1], v[c]);
        node.box[2] = std::max(node.box[2], u[c]);
        node.box[3] = std::max(node.box[3], v[c]);
      }
      const int32_t index = static_cast<int32_t>(m_nodes.size());
      if (r.parent >= 0) (r.second ? m_nodes[r.parent].second : m_nodes[r.parent].first) = index;
      m_nodes.push_back(node);
      if (r.end - r.begin <= kLeafSize) {
        for (uint32_t k = r.begin; k < r.end; ++k)
          m_leafOf[static_cast<size_t>(m_corners[k])] = index;
        continue;
      }
      const std::vector<double>& along =
          node.box[2] - node.box[0] >= node.box[3] - node.box[1] ? u : v;
      const uint32_t middle = r.begin + (r.end - r.begin) / 2;
      std::nth_element(m_corners.begin() + r.begin, m_corners.begin() + middle,
                       m_corners.begin() + r.end, [&along](int a, int b) {
                         return along[static_cast<size_t>(a)] < along[static_cast<size_t>(b)];
                       });
      pending.push_back({middle, r.end, index, true});
      pending.push_back({r.begin, middle, index, false});
    }
  }

  // Takes a corner that was cut off out of its box and the boxes above it.
  void Remove(int corner) {
    int32_t index = m_leafOf[static_cast<size_t>(corner)];
    Node& leaf = m_nodes[static_cast<size_t>(index)];
    for (uint32_t k = leaf.begin; k < leaf.liveEnd; ++k) {
      if (m_corners[k] == corner) {
        std::swap(m_corners[k], m_corners[--leaf.liveEnd]);
        break;
      }
    }
    for (; index >= 0; index = m_nodes[static_cast<size_t>(index)].parent)
      --m_nodes[static_cast<size_t>(index)].live;
  }

  // Calls visit(corner) for every corner left in the boxes that mayHold
  // (box: lowest u, lowest v, highest u, highest v) does not rule out, until
  // visit returns false.
  template <class MayHold, class Visit>
  void ForEachIn(MayHold&& mayHold, Visit&& visit) const {
    m_stack.clear();
    if (!m_nodes.empty()) m_stack.push_back(0);
    while (!m_stack.empty()) {
      const Node& node = m_nodes[static_cast<size_t>(m_stack.back())];
      m_stack.pop_back();
      if (node.live == 0 || !mayHold(node.box)) continue;
      if (node.first < 0) {
        for (uint32_t k = node.begin; k < node.liveEnd; ++k) {
          if (!visit(m_corners[k])) return;
        }
        continue;
      }
      m_stack.push_back(node.second);
      m_stack.push_back(node.first);
    }
  }

 private:
  static constexpr uint32_t kLeafSize = 8;
  struct Node {
    double box[4];                                 // lowest u, lowest v, highest u, highest v
    uint32_t begin = 0, liveEnd = 0;               // its corners left: m_corners[begin .. liveEnd)
    uint32_t live = 0;                             // corners left in it and the boxes below
    int32_t parent = -1, first = -1, second = -1;  // no children: a leaf
  };
  // The corners box by box; a leaf keeps those not cut off yet first.
  std::vector<int> m_corners;
  std::vector<int32_t> m_leafOf;
  std::vector<Node> m_nodes;
  mutable std::vector<int32_t> m_stack;  // room reused by ForEachIn
};

// Ears clipped in the plane through the face across its area vector.
// Clipping an ear makes its neighbours' angles smaller, changes no other
// corner's triangle and takes a corner away, so no ear stops being one and
// only the neighbours need to be looked at again.
//
// Whether a corner is an ear is decided by the corners that lie in its
// triangle. A face of at least indexFrom corners finds them in a grid
// (only the cells under the triangle, grown by the test's tolerance, are
// looked at), or where that would take long, in a tree of boxes, rather
// than by walking the whole ring; all give the same answer, but a face of
// many corners is cut in time far below quadratic in its corners.
void EarClip(const QvFacePoint* p, size_t n, const Vec& area, std::vector<Triangle>& out,
             size_t indexFrom) {
  const double length = std::sqrt(Dot(area, area));
  const Vec normal{area.x / length, area.y / length, area.z / length};
  // A plane direction from the axis least along the normal.
  const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  const Vec axis = ax <= ay && ax <= az ? Vec{1, 0, 0} : (ay <= az ? Vec{0, 1, 0} : Vec{0, 0, 1});
  Vec e1 = Cross(normal, axis);
  const double e1Length = std::sqrt(Dot(e1, e1));
  e1 = {e1.x / e1Length, e1.y / e1Length, e1.z / e1Length};
  const Vec e2 = Cross(normal, e1);  // e1 x e2 = normal: the face winds positive

  std::vector<double> u(n), v(n);
  std::vector<int> prev(n), next(n);
  std::vector<char> convex(n), ear(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec d = Sub(p[i], p[0]);
    u[i] = Dot(d, e1);
    v[i] = Dot(d, e2);
    prev[i] = static_cast<int>(i == 0 ? n - 1 : i - 1);
    next[i] = static_cast<int>(i + 1 == n ? 0 : i + 1);
  }
  auto orient = [&](int a, int b, int c) {
    return (u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]);
  };
  auto distance2 = [&](int a, int b) {
    return (u[b] - u[a]) * (u[b] - u[a]) + (v[b] - v[a]) * (v[b] - v[a]);
  };
  // The sine of the turn at corner i, signed: positive where the face turns
  // left (convex), 0 for corners in line or on top of a neighbour.
  auto turn = [&](int i) {
    const double lengths = distance2(prev[i], i) * distance2(i, next[i]);
    return lengths > 0 ? orient(prev[i], i, next[i]) / std::sqrt(lengths) : 0.0;
  };
  // Twice the area of a triangle that rounding alone may give three corners
  // in line. Corners further off the line than that are taken as they lie,
  // however thin the triangle: every test below sees the same corners, so
  // they agree with each other.
  double extent = 0;
  for (size_t i = 0; i < n; ++i) extent = std::max({extent, std::fabs(u[i]), std::fabs(v[i])});
  const double onSide = 1e-12 * extent * extent;
  auto isConvex = [&](int i) { return orient(prev[i], i, next[i]) > onSide; };
  // A corner on the side the cut would make, or within rounding of it,
  // keeps the ear too: cutting there would leave the rest touching itself.
  auto samePlace = [&](int a, int b) { return u[a] == u[b] && v[a] == v[b]; };
  // Whether corner j, none of a, i and c, keeps a, i, c from being an ear.
  auto blocks = [&](int a, int i, int c, int j) {
    if (samePlace(j, a) || samePlace(j, i) || samePlace(j, c)) return false;
    return orient(a, i, j) >= -onSide && orient(i, c, j) >= -onSide && orient(c, a, j) >= -onSide;
  };
  // The corners that could block an ear are found through an index on a
  // face of many corners: a grid, and where the corners under a triangle
  // are too many for it, a tree of boxes, made the first time it is needed
  // over the corners not cut off yet.
  std::unique_ptr<CornerGrid> grid;
  std::unique_ptr<CornerTree> tree;
  std::vector<char> cut;  // corners already cut off
  if (n >= indexFrom) {
    grid = std::make_unique<CornerGrid>(u, v);
    cut.assign(n, 0);
  }
  size_t left = n;
  // Boxes and cells are grown by this much for rounding: each test below
  // then errs only towards looking at more corners.
  const double margin = 1e-9 * extent;
  // The region the three tests of blocks() let through is the triangle with
  // each side moved out by the tolerance over its length. Its corners, with
  // twice that, where the moved sides of each two meet; false when two of
  // them do not meet ahead (a triangle too thin to tell).
  auto movedCorners = [&](const int(&at)[3], double(&corner)[3][2]) {
    for (int k = 0; k < 3; ++k) {
      const int p0 = at[(k + 2) % 3], p1 = at[k], p2 = at[(k + 1) % 3];
      // Side p0 -> p1 and side p1 -> p2 meet at p1; each moved outwards.
      const double n1u = -(v[p1] - v[p0]), n1v = u[p1] - u[p0];
      const double n2u = -(v[p2] - v[p1]), n2v = u[p2] - u[p1];
      const double k1 = n1u * u[p0] + n1v * v[p0] - 2 * onSide;
      const double k2 = n2u * u[p1] + n2v * v[p1] - 2 * onSide;
      const double det = n1u * n2v - n1v * n2u;
      if (!(det > 0)) return false;
      corner[k][0] = (k1 * n2v - k2 * n1v) / det;
      corner[k][1] = (n1u * k2 - n2u * k1) / det;
    }
    return true;
  };
  // The tree's answer. A box is passed over when it lies beside the moved
  // triangle's box, or wholly beyond one of the moved sides: each side's
  // test is linear in the corner, so its largest value over a box is at the
  // box's corner furthest out along the side's left normal, and the box
  // grown by the margin raises that by the margin times |du| + |dv|.
  auto treeBlocked = [&](const int(&at)[3], const double(&corner)[3][2], bool bounded) {
    if (!tree) {
      std::vector<int> live;
      live.reserve(left);
      for (size_t k = 0; k < n; ++k)
        if (!cut[k]) live.push_back(static_cast<int>(k));
      tree = std::make_unique<CornerTree>(u, v, std::move(live));
    }
    double reach[4] = {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
    if (bounded) {
      reach[0] = std::min({corner[0][0], corner[1][0], corner[2][0]}) - margin;
      reach[1] = std::min({corner[0][1], corner[1][1], corner[2][1]}) - margin;
      reach[2] = std::max({corner[0][0], corner[1][0], corner[2][0]}) + margin;
      reach[3] = std::max({corner[0][1], corner[1][1], corner[2][1]}) + margin;
    }
    // Side k passes a box when du * v - dv * u at the box's furthest corner
    // reaches least[k]; the corner's u and v are box[uAt[k]] and box[vAt[k]].
    double du[3], dv[3], least[3];
    int uAt[3], vAt[3];
    for (int k = 0; k < 3; ++k) {
      const int s0 = at[k], s1 = at[(k + 1) % 3];
      du[k] = u[s1] - u[s0];
      dv[k] = v[s1] - v[s0];
      uAt[k] = dv[k] > 0 ? 0 : 2;
      vAt[k] = du[k] > 0 ? 3 : 1;
      least[k] =
          -onSide + du[k] * v[s0] - dv[k] * u[s0] - margin * (std::fabs(du[k]) + std::fabs(dv[k]));
    }
    auto mayHold = [&](const double(&box)[4]) {
      if (box[0] > reach[2] || box[2] < reach[0] || box[1] > reach[3] || box[3] < reach[1])
        return false;
      for (int k = 0; k < 3; ++k) {
        if (du[k] * box[vAt[k]] - dv[k] * box[uAt[k]] < least[k]) return false;
      }
      return true;
    };
    bool blocked = false;
    tree->ForEachIn(mayHold, [&](int j) {
      if (j == at[0] || j == at[1] || j == at[2]) return true;
      blocked = blocks(at[0], at[1], at[2], j);
      return !blocked;
    });
    return blocked;
  };
  // The index's answer for the ear a, i, c (convex: its sides turn left):
  // the grid's, where the cells and corners under the moved triangle are
  // few, else the tree's. Both look at every corner blocks() may pass. A
  // corner of an ear the grid gave up on is asked of the tree from then on:
  // the next ears there are as large (a fan from one corner, each triangle
  // longer than the last), and the grid would give up on them too, after
  // the work of finding out.
  std::vector<char> treeOnly(grid ? n : 0, 0);
  // The grid is the quicker of the two over corners spread about evenly,
  // also for long thin ears across the face (spikes), which meet more cells
  // the finer they are, as the square root of the corners: its work on one
  // ear is bounded in proportion.
  const size_t gridWork =
      std::max(kGridWork, static_cast<size_t>(4 * std::sqrt(static_cast<double>(n))));
  auto indexBlocked = [&](int a, int i, int c) {
    const int at[3] = {a, i, c};
    double corner[3][2];
    const bool bounded = movedCorners(at, corner);
    if (bounded && !treeOnly[a] && !treeOnly[i] && !treeOnly[c]) {
      bool blocked = false;
      if (grid->ForEachIn(corner, margin, gridWork, [&](int j) {
            if (j == a || j == i || j == c) return true;
            blocked = blocks(a, i, c, j);
            return !blocked;
          }))
        return blocked;
      treeOnly[a] = treeOnly[i] = treeOnly[c] = 1;
    }
    return treeBlocked(at, corner, bounded);
  };
  auto isEar = [&](int i) {
    if (!convex[i]) return false;
    const int a = prev[i], c = next[i];
    if (grid) return !indexBlocked(a, i, c);
    for (int j = next[c]; j != a; j = next[j]) {
      if (blocks(a, i, c, j)) return false;
    }
    return true;
  };
  auto classifyAll = [&](int start, size_t count) {
    int i = start;
    for (size_t s = 0; s < count; ++s, i = next[i]) convex[i] = isConvex(i);
    for (size_t s = 0; s < count; ++s, i = next[i]) ear[i] = isEar(i);
  };

  auto findEar = [&](int start, size_t count) {
    int i = start;
    for (size_t s = 0; s < count; ++s, i = next[i]) {
      if (ear[i]) return i;
    }
    return -1;
  };
  // A face of many corners keeps its ears in a queue instead of walking
  // the ring to the next one: a walk from the last cut can pass the same
  // corners that are no ears again and again. An entry holds the corner and
  // the number of times its flags were set when it was queued; only the
  // newest entry of a corner counts. After a cut its two neighbours are
  // queued again at the back, so the face is cut round after round, in ears
  // of about even size: cutting again at a neighbour would fan every next
  // triangle from one corner, each wider than the last, and finding the
  // corners under such triangles costs more the wider they get.
  std::deque<std::pair<int, unsigned>> queue;
  std::vector<unsigned> flagsSet(grid ? n : 0, 0);
  auto enqueue = [&](int i) {
    ++flagsSet[i];
    if (ear[i]) queue.emplace_back(i, flagsSet[i]);
  };
  auto nextEar = [&](int start, size_t count) {
    if (!grid) return findEar(start, count);
    while (!queue.empty()) {
      const auto [i, set] = queue.front();
      queue.pop_front();
      if (!cut[i] && set == flagsSet[i] && ear[i]) return i;
    }
    return -1;
  };
  auto refresh = [&](int start, size_t count) {
    classifyAll(start, count);
    if (!grid) return;
    queue.clear();
    int i = start;
    for (size_t s = 0; s < count; ++s, i = next[i]) enqueue(i);
  };

  int cursor = 0;
  refresh(cursor, left);
  bool stale = false;  // set after a corner was cut that was no clean ear
  while (left > 3) {
    // Flags are kept up to date around each cut only; all corners are looked
    // at afresh before giving up on a clean ear.
    bool fresh = stale;
    if (stale) refresh(cursor, left);
    int found = nextEar(cursor, left);
    if (found < 0 && !fresh) {
      refresh(cursor, left);
      found = nextEar(cursor, left);
    }
    const bool clean = found >= 0;
    if (!clean) {
      // No clean ear (the face crosses or touches itself). A corner in line
      // with its neighbours, or on top of one, is cut first: that takes no
      // area from the face. Else the cut is where it turns most sharply to
      // the left.
      double best = -2.0;
      int i = cursor;
      for (size_t s = 0; s < left; ++s, i = next[i]) {
        if (std::fabs(orient(prev[i], i, next[i])) <= onSide) {
          found = i;
          break;
        }
        const double t = turn(i);
        if (t > best) {
          best = t;
          found = i;
        }
      }
    }
    const int a = prev[found], c = next[found];
    out.push_back({a, found, c});
    next[a] = c;
    prev[c] = a;
    if (grid) {
      cut[found] = 1;
      grid->Remove(found);
      if (tree) tree->Remove(found);
    }
    --left;
    cursor = c;
    stale = !clean;
    if (clean) {
      convex[a] = isConvex(a);
      convex[c] = isConvex(c);
      ear[a] = isEar(a);
      ear[c] = isEar(c);
      if (grid) {
        enqueue(a);
        enqueue(c);
      }
    }
  }
  out.push_back({prev[cursor], cursor, next[cursor]});
}

}  // namespace

bool FanFits(const QvFacePoint* points, size_t n) {
  if (n < 4) return true;
  const Vec area = AreaVector(points, n);
  if (Dot(area, area) == 0) return true;
  for (size_t k = 1; k + 1 < n; ++k) {
    const Vec a = Sub(points[k], points[0]), b = Sub(points[k + 1], points[0]);
    const Vec c = Cross(a, b);
    if (Dot(c, area) < 0 && Dot(c, c) > kInLine2 * Dot(a, a) * Dot(b, b)) return false;
  }
  return true;
}

void Triangulate(const QvFacePoint* points, size_t n, std::vector<Triangle>& out,
                 size_t indexFrom) {
  out.clear();
  if (n < 3) return;
  if (FanFits(points, n)) {
    for (size_t k = 1; k + 1 < n; ++k)
      out.push_back({0, static_cast<int>(k), static_cast<int>(k + 1)});
    return;
  }
  EarClip(points, n, AreaVector(points, n), out, indexFrom);
}

void RefitFace(QvObjModel* model, uint32_t first, uint32_t cornerCount, Scratch& scratch) {
  const size_t n = cornerCount;
  if (n < 4) return;
  QvObjTriangle* fan = &model->triangles[first];
  if (n == 4) {
    const float* v = model->vertices.data();
    if (QuadFanPlainlyFits(
            &v[3 * size_t(fan[0].vertexIndices[0])], &v[3 * size_t(fan[0].vertexIndices[1])],
            &v[3 * size_t(fan[0].vertexIndices[2])], &v[3 * size_t(fan[1].vertexIndices[2])]))
      return;
  }
  // Corner k of the fan: the first triangle holds corners 0, 1 and 2, each
  // further triangle one more corner in its last place.
  auto triangleOf = [](size_t k) { return k < 2 ? 0 : k - 2; };
  auto slotOf = [](size_t k) { return k < 2 ? static_cast<int>(k) : 2; };
  scratch.points.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const int vertex = fan[triangleOf(k)].vertexIndices[slotOf(k)];
    const float* position = &model->vertices[3 * static_cast<size_t>(vertex)];
    scratch.points[k] = {position[0], position[1], position[2]};
  }
  if (FanFits(scratch.points.data(), n)) return;

  scratch.vertices.resize(n);
  scratch.normals.resize(n);
  scratch.texCoords.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const QvObjTriangle& t = fan[triangleOf(k)];
    scratch.vertices[k] = t.vertexIndices[slotOf(k)];
    scratch.normals[k] = t.normalIndices[slotOf(k)];
    scratch.texCoords[k] = t.texCoordIndices[slotOf(k)];
  }
  scratch.triangles.clear();
  EarClip(scratch.points.data(), n, AreaVector(scratch.points.data(), n), scratch.triangles,
          kIndexFrom);
  for (size_t i = 0; i < scratch.triangles.size(); ++i) {
    QvObjTriangle& t = fan[i];
    for (int c = 0; c < 3; ++c) {
      const int k = scratch.triangles[i][c];
      t.vertexIndices[c] = scratch.vertices[k];
      t.normalIndices[c] = scratch.normals[k];
      t.texCoordIndices[c] = scratch.texCoords[k];
    }
  }
}

}  // namespace QvFaceTriangulation
