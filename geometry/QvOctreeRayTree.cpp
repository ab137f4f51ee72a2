// The ray search tree: a bounding-volume hierarchy eight wide over the
// triangles the cells list, each once, derived from the cells after the
// build, and the choice of the walks (QvOctreeRayWalk.h) of the nearest-hit,
// any-hit and all-hits queries on it.
//
// Each listed triangle is kept once, in the first leaf (depth first) that
// lists it; above cells of a few hundred such triangles the cells' split into
// octants gives the hierarchy (octants paired off along the axis that leaves
// the smaller boxes); below, the triangles are cut by surface-area heuristic
// into blocks of at most four; and the binary hierarchy is folded eight wide
// where a ray's expected visits to nodes, weighed by their boxes' areas, sum
// least.
//
// The boxes are the exact boxes of whole triangles, as stored and as the ray
// tests form them, so a ray that meets a triangle meets every box above it;
// a box is passed over only when the slab arithmetic says it is missed by
// more than its rounding error.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvLargeArrays.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvOctreeRayWalk.h"
#include "geometry/QvThreadPool.h"

namespace {

constexpr int kBlockSize = 4;
constexpr size_t kNodeLines = 4;   // lines of a node
constexpr size_t kBlockLines = 4;  // lines of a block
// Subtrees holding at most this many triangles are split by their triangles
// rather than by their cells. At most the least part size (256), so that
// which cells are cut so does not depend on the number of workers.
constexpr int kSmallSubtree = 256;
// Record cuts: ranges of more records than this are cut by kBins bins, the
// rest by the exact sweep.
constexpr int kSweepRecords = 16;
constexpr int kBins = 16;

// A box in four lanes, x y z and a copy of z. Add and AddPoint take the
// minimum and maximum as std::min(mine, theirs) and std::max(mine, theirs)
// take them (theirs only when strictly smaller or larger).
struct Box {
  __m128 lo = _mm_set1_ps(kInf);
  __m128 hi = _mm_set1_ps(-kInf);
  void Add(const Box& b) {
    lo = _mm_min_ps(b.lo, lo);
    hi = _mm_max_ps(b.hi, hi);
  }
  void AddPoint(const float* p) {
    const __m128 q = _mm_setr_ps(p[0], p[1], p[2], p[2]);
    lo = _mm_min_ps(q, lo);
    hi = _mm_max_ps(q, hi);
  }
  float Lo(int k) const { return Lane(lo, k); }
  float Hi(int k) const { return Lane(hi, k); }
  // Half the surface area: what a ray's chance to meet the box goes by,
  // dx dy + dy dz + dz dx in that order.
  float Area() const {
    const __m128 d = _mm_sub_ps(hi, lo);
    const __m128 p = _mm_mul_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 2, 1)));
    return _mm_cvtss_f32(
        _mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, 1)), _mm_shuffle_ps(p, p, 2)));
  }

 private:
  static float Lane(__m128 v, int k) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[k];
  }
};

// The box of a triangle as the ray tests see it. They take the corner p0
// and the edges p1 - p0, p2 - p0 formed in single precision, so the far
// corners they test, p0 plus an edge, may lie off the stored ones by the
// edge's rounding: a corner a hair off a plane (as sin(pi) leaves the pole
// of a sphere) can move onto it, or across. The box holds the stored
// corners and those, each rounded outwards to floats.
Box TestedBox(const float* c) {
  Box b;
  for (int v = 0; v < 3; ++v) b.AddPoint(c + 3 * v);
  float lo[3], hi[3];
  for (int v = 1; v < 3; ++v) {
    for (int k = 0; k < 3; ++k) {
      const float edge = c[3 * v + k] - c[k];
      const double tested = static_cast<double>(c[k]) + static_cast<double>(edge);
      const float near = static_cast<float>(tested);
      lo[k] = static_cast<double>(near) > tested ? std::nextafter(near, -kInf) : near;
      hi[k] = static_cast<double>(near) < tested ? std::nextafter(near, kInf) : near;
    }
    b.AddPoint(lo);
    b.AddPoint(hi);
  }
  return b;
}

// How many halvings take a to b (normal floats of the same mantissa, as a
// cell's half size comes from the root's), at most 126 so that 2^-depth is a
// normal float, or none.
inline int HalvingsOf(float a, float b, int none) {
  uint32_t ua, ub;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  const int ea = static_cast<int>((ua >> 23) & 0xFFu), eb = static_cast<int>((ub >> 23) & 0xFFu);
  const bool normal = ea != 0 && ea != 0xFF && eb != 0;
  const int depth = ea - eb;
  if (!normal || (ua & 0x807FFFFFu) != (ub & 0x807FFFFFu) || depth < 0 || depth > 126 ||
      depth >= none)
    return none;
  return depth;
}

}  // namespace

// The binary hierarchy (bins) over the home records of one part of the
// cells. Bins are numbered within the part; MergeInto moves them into the
// whole tree's numbering.
struct QvOctree::RayTreeBuilder {
  // A bin is a group of at most four records (group >= 0), a pair, or, in
  // the cells above the parts, a part's root bin (part >= 0).
  //
  // Folding: cost[j - 1] is the least sum of the areas of the nodes below
  // the bin when it takes at most j children's places in the node above
  // (blocks cost alike however they are folded, so they do not count);
  // take[j - 1] how many of them its left side takes, 0 where it stands as
  // one child. Standing as one, a pair is a node of its own, split as
  // take[0] says (of all eight places). Given as many places as it has
  // blocks (places, at most eight), a bin costs nothing; the entries past
  // places are not kept, being those at places.
  struct Bin {
    Box box;
    int left = -1, right = -1;
    int group = -1;
    uint32_t count = 0;
    int part = -1, partBin = -1;
    float cost[kRayWidth] = {};
    unsigned char take[kRayWidth] = {};
    int places = 1;
  };
  struct Group {
    uint32_t record[kBlockSize];
    int count = 0;
  };
  // The layout of this builder's lines, numbered from its first line.
  struct PlannedNode {
    int line;
    int count;
    Box box[kRayWidth];
    int ref[kRayWidth];      // this builder's lines, or final where delegated
    unsigned delegated = 0;  // children another part lays out, as bits
  };
  struct PlannedBlock {
    int line;
    int group;
  };
  // A subtree another part lays out: from its bin, for a slot of one of this
  // builder's nodes; root receives that part's reference.
  struct Delegated {
    int bin;
    int node, slot;  // in the asking builder
    int asker;
    int root = kNoChild;
  };

  RayTreeBuilder(const QvOctree& tree_, const QvBigVector<uint32_t>& homed_,
                 const QvBigVector<unsigned char>& home_)
      : tree(tree_), homed(homed_), home(home_) {}

  const QvOctree& tree;
  const QvBigVector<uint32_t>& homed;      // home records below each node
  const QvBigVector<unsigned char>& home;  // per record: 1 where it is its triangle's first
  std::vector<Bin> bins;
  std::vector<Group> groups;
  std::vector<PlannedNode> plannedNodes;
  std::vector<PlannedBlock> plannedBlocks;
  std::vector<Delegated> delegated;  // subtrees this part lays out for others
  int lineCount = 0;
  int deepest = 0;

  // Scratch of the record splits.
  std::vector<uint32_t> recs;
  std::vector<Box> recBox;
  std::vector<std::array<float, 3>> recCentre;
  struct Lanes {
    __m128 v;
  };
  std::vector<Lanes> recLanes;  // recCentre in lanes
  std::vector<int> byAxis[3];
  std::vector<char> goesLeft;
  std::vector<int> rightScratch;
  std::vector<Box> suffix;

  int PairBin(int a, int b) {
    Bin bin;
    bin.left = a;
    bin.right = b;
    bin.box = bins[static_cast<size_t>(a)].box;
    bin.box.Add(bins[static_cast<size_t>(b)].box);
    bin.count = bins[static_cast<size_t>(a)].count + bins[static_cast<size_t>(b)].count;
    FoldingCosts(bins[static_cast<size_t>(a)], bins[static_cast<size_t>(b)], &bin);
    bins.push_back(bin);
    return static_cast<int>(bins.size() - 1);
  }

  // A pair's folding costs from its sides'. Ties go to the fewer places on
  // the left, then to standing as one child. A side given more places than
  // it has blocks costs no less, so such splits are passed over.
  static void FoldingCosts(const Bin& l, const Bin& r, Bin* pair) {
    const int places = std::min(kRayWidth, l.places + r.places);
    pair->places = places;
    // cost[j - 1], take[j - 1]: the best split over j places, j >= 2.
    for (int j = 2; j <= places; ++j) {
      float best = kInf;
      int bestK = 1;
      for (int k = std::max(1, j - r.places), last = std::min(j - 1, l.places); k <= last; ++k) {
        const float c = l.cost[k - 1] + r.cost[j - k - 1];
        if (c < best) {
          best = c;
          bestK = k;
        }
      }
      pair->cost[j - 1] = best;
      pair->take[j - 1] = static_cast<unsigned char>(bestK);
    }
    // Standing as one: a node split over all eight places (as over all its
    // blocks). Then each count of places keeps the best of fewer where a
    // split does not beat it.
    pair->cost[0] = pair->box.Area() + pair->cost[places - 1];
    pair->take[0] = pair->take[places - 1];
    if (!(pair->cost[1] < pair->cost[0])) {
      pair->cost[1] = pair->cost[0];
      pair->take[1] = 0;
    }
    for (int j = 3; j <= places; ++j)
      if (!(pair->cost[j - 1] < pair->cost[j - 2])) {
        pair->cost[j - 1] = pair->cost[j - 2];
        pair->take[j - 1] = pair->take[j - 2];
      }
  }

  // The records of positions idx[0, n) as one block's group.
  int MakeGroup(const int* idx, int n) {
    Group g;
    Bin bin;
    for (int k = 0; k < n; ++k) {
      g.record[k] = recs[static_cast<size_t>(idx[k])];
      bin.box.Add(recBox[static_cast<size_t>(idx[k])]);
    }
    g.count = n;
    bin.group = static_cast<int>(groups.size());
    bin.count = static_cast<uint32_t>(n);
    groups.push_back(g);
    bins.push_back(bin);
    return static_cast<int>(bins.size() - 1);
  }

  // Records [first, first + n) split into blocks by surface-area heuristic:
  // each cut takes them sorted by centre along an axis (ties by record, so
  // that the split is the same on every run) and divides where the boxes'
  // areas weighted by the blocks they fill sum least. byAxis[a] holds the
  // positions [first, first + n) sorted along axis a; a cut keeps each part
  // sorted. A group takes its records in the order of the cut above it.
  int SplitRecords(int first, int n, int cutAxis) {
    if (n <= kBlockSize) return MakeGroup(byAxis[cutAxis].data() + first, n);
    float bestCost = kInf;
    int bestAxis = 0, bestLeft = n / 2;
    if (suffix.size() < static_cast<size_t>(n) + 1) suffix.resize(static_cast<size_t>(n) + 1);
    for (int axis = 0; axis < 3; ++axis) {
      const int* idx = byAxis[axis].data() + first;
      suffix[static_cast<size_t>(n)] = Box();
      for (int k = n; k-- > 0;) {
        suffix[static_cast<size_t>(k)] = suffix[static_cast<size_t>(k) + 1];
        suffix[static_cast<size_t>(k)].Add(recBox[static_cast<size_t>(idx[k])]);
      }
      Box prefix;
      for (int left = 1; left < n; ++left) {
        prefix.Add(recBox[static_cast<size_t>(idx[left - 1])]);
        const float cost = prefix.Area() * BlocksOf(left) +
                           suffix[static_cast<size_t>(left)].Area() * BlocksOf(n - left);
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestLeft = left;
        }
      }
    }
    // The other axes' orders split alike, each part keeping its order.
    const int* cut = byAxis[bestAxis].data() + first;
    for (int k = 0; k < n; ++k) goesLeft[static_cast<size_t>(cut[k])] = k < bestLeft;
    for (int axis = 0; axis < 3; ++axis) {
      if (axis == bestAxis) continue;
      int* idx = byAxis[axis].data() + first;
      int left = 0, right = 0;
      for (int k = 0; k < n; ++k) {
        if (goesLeft[static_cast<size_t>(idx[k])])
          idx[left++] = idx[k];
        else
          rightScratch[static_cast<size_t>(right++)] = idx[k];
      }
      std::copy(rightScratch.begin(), rightScratch.begin() + right, idx + left);
    }
    const int a = SplitRecords(first, bestLeft, bestAxis);
    const int b = SplitRecords(first + bestLeft, n - bestLeft, bestAxis);
    return PairBin(a, b);
  }

  // The records of recs as blocks: their boxes and centres, then the cuts.
  int SplitAllRecords() {
    const size_t n = recs.size();
    recBox.resize(n);
    recCentre.resize(n);
    recLanes.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const float* c = tree.m_leafTris[recs[k]].corners;
      recBox[k] = TestedBox(c);
      for (int a = 0; a < 3; ++a) recCentre[k][static_cast<size_t>(a)] = c[a] + c[3 + a] + c[6 + a];
      recLanes[k].v = _mm_setr_ps(recCentre[k][0], recCentre[k][1], recCentre[k][2], 0.0f);
    }
    for (int axis = 0; axis < 3; ++axis) byAxis[axis].resize(n);
    for (size_t k = 0; k < n; ++k) byAxis[0][k] = static_cast<int>(k);
    if (n <= static_cast<size_t>(kBlockSize))
      return MakeGroup(byAxis[0].data(), static_cast<int>(n));
    goesLeft.resize(n);
    rightScratch.resize(n);
    return SplitBinned(0, static_cast<int>(n));
  }

  // Positions [first, first + n) of byAxis[0], in any order, as blocks:
  // many records are cut by binned surface-area heuristic (the centres put
  // into kBins bins along each axis, the cut between bins where the boxes'
  // areas weighted by the blocks they fill sum least); few by the exact
  // sweep, over each axis's order.
  int SplitBinned(int first, int n) {
    int* idx = byAxis[0].data() + first;
    if (n <= kSweepRecords) return SweepRecords(first, n);
    __m128 cmin = _mm_set1_ps(kInf), cmax = _mm_set1_ps(-kInf);
    for (int k = 0; k < n; ++k) {
      const __m128 c = recLanes[static_cast<size_t>(idx[k])].v;
      cmin = _mm_min_ps(c, cmin);
      cmax = _mm_max_ps(c, cmax);
    }
    // Axes whose centres all lie alike get scale 0 and are not cut.
    const __m128 extent = _mm_sub_ps(cmax, cmin);
    const __m128 spread = _mm_cmpgt_ps(extent, _mm_setzero_ps());
    const __m128 scale =
        _mm_and_ps(spread, _mm_div_ps(_mm_set1_ps(static_cast<float>(kBins)), extent));
    const unsigned axes = static_cast<unsigned>(_mm_movemask_ps(spread)) & 7u;
    if (!axes) return SweepRecords(first, n);
    auto binsOf = [&](size_t position, int* out) {
      const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(recLanes[position].v, cmin), scale));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_min_epi16(b, _mm_set1_epi32(kBins - 1)));
    };
    Box binBox[3][kBins];
    int binCount[3][kBins] = {};
    for (int k = 0; k < n; ++k) {
      const size_t p = static_cast<size_t>(idx[k]);
      int b[4];
      binsOf(p, b);
      for (int a = 0; a < 3; ++a) {
        binBox[a][b[a]].Add(recBox[p]);
        ++binCount[a][b[a]];
      }
    }
    float bestCost = kInf;
    int bestAxis = -1, bestBin = 0;
    for (int axis = 0; axis < 3; ++axis) {
      if (!(axes & (1u << axis))) continue;
      float suffixArea[kBins];
      int suffixCount[kBins];
      Box right;
      int rightCount = 0;
      for (int b = kBins; b-- > 1;) {
        right.Add(binBox[axis][b]);
        rightCount += binCount[axis][b];
        suffixArea[b] = right.Area();
        suffixCount[b] = rightCount;
      }
      Box left;
      int leftCount = 0;
      for (int b = 1; b < kBins; ++b) {
        left.Add(binBox[axis][b - 1]);
        leftCount += binCount[axis][b - 1];
        if (leftCount == 0 || suffixCount[b] == 0) continue;
        const float cost =
            left.Area() * BlocksOf(leftCount) + suffixArea[b] * BlocksOf(suffixCount[b]);
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestBin = b;
        }
      }
    }
    if (bestAxis < 0) return SweepRecords(first, n);
    int leftCount = 0, rightCount = 0;
    for (int k = 0; k < n; ++k) {
      const int p = idx[k];
      int b[4];
      binsOf(static_cast<size_t>(p), b);
      if (b[bestAxis] < bestBin)
        idx[leftCount++] = p;
      else
        rightScratch[static_cast<size_t>(rightCount++)] = p;
    }
    std::copy(rightScratch.begin(), rightScratch.begin() + rightCount, idx + leftCount);
    const int a = SplitBinned(first, leftCount);
    const int b = SplitBinned(first + leftCount, rightCount);
    return PairBin(a, b);
  }
  // The blocks count records fill.
  static float BlocksOf(int count) {
    return static_cast<float>((count + kBlockSize - 1) / kBlockSize);
  }

  // Positions [first, first + n) of byAxis[0] cut by the exact sweep: each
  // axis's order (by centre, ties by record, so that the split is the same
  // on every run), then SplitRecords.
  int SweepRecords(int first, int n) {
    for (int axis = 0; axis < 3; ++axis) {
      int* idx = byAxis[axis].data() + first;
      if (axis > 0) std::copy(byAxis[0].data() + first, byAxis[0].data() + first + n, idx);
      const size_t a = static_cast<size_t>(axis);
      std::sort(idx, idx + n, [&](int x, int y) {
        const float kx = recCentre[static_cast<size_t>(x)][a],
                    ky = recCentre[static_cast<size_t>(y)][a];
        return kx < ky || (kx == ky && recs[static_cast<size_t>(x)] < recs[static_cast<size_t>(y)]);
      });
    }
    return SplitRecords(first, n, 0);
  }

  void GatherHomes(size_t index) {
    const QvOctreeNode& node = tree.m_nodes[index];
    if (node.IsLeaf()) {
      for (int e = 0; e < node.entryCount; ++e) {
        const size_t r = static_cast<size_t>(node.firstEntry + e);
        if (home[r]) recs.push_back(static_cast<uint32_t>(r));
      }
      return;
    }
    for (int c = 0; c < 8; ++c)
      if (homed[static_cast<size_t>(node.firstChild + c)])
        GatherHomes(static_cast<size_t>(node.firstChild + c));
  }

  // The octants of a cell paired off: split along the axis whose two halves
  // have the least summed area weighted by what they hold.
  int GroupOctants(const int* child, unsigned set) {
    if ((set & (set - 1)) == 0) return child[__builtin_ctz(set)];
    static const unsigned kHigh[3] = {0xAAu, 0xCCu, 0xF0u};
    float bestCost = kInf;
    unsigned bestLow = 0, bestHigh = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const unsigned low = set & ~kHigh[axis], high = set & kHigh[axis];
      if (!low || !high) continue;
      Box lb, hb;
      uint32_t ln = 0, hn = 0;
      for (unsigned i = 0; i < 8; ++i) {
        if (!(set & (1u << i))) continue;
        const Bin& b = bins[static_cast<size_t>(child[i])];
        (low & (1u << i) ? lb : hb).Add(b.box);
        (low & (1u << i) ? ln : hn) += b.count;
      }
      const float cost = lb.Area() * static_cast<float>(ln) + hb.Area() * static_cast<float>(hn);
      if (cost < bestCost) {
        bestCost = cost;
        bestLow = low;
        bestHigh = high;
      }
    }
    const int a = GroupOctants(child, bestLow);
    const int b = GroupOctants(child, bestHigh);
    return PairBin(a, b);
  }

  // The bins of the subtree at a node: small subtrees and leaves split by
  // their records, larger ones by their octants. Above the parts (partRoot
  // given), a part's root node stands as that part's root bin.
  int MakeBins(size_t index, const std::function<bool(size_t, Bin*)>* partRoot) {
    Bin external;
    if (partRoot && (*partRoot)(index, &external)) {
      bins.push_back(external);
      return static_cast<int>(bins.size() - 1);
    }
    const QvOctreeNode& node = tree.m_nodes[index];
    if (!partRoot && (homed[index] <= static_cast<uint32_t>(kSmallSubtree) || node.IsLeaf())) {
      recs.clear();
      GatherHomes(index);
      return SplitAllRecords();
    }
    int child[8];
    unsigned set = 0;
    for (int c = 0; c < 8; ++c) {
      const size_t ci = static_cast<size_t>(node.firstChild + c);
      child[c] = homed[ci] ? MakeBins(ci, partRoot) : -1;
      if (child[c] >= 0) set |= 1u << c;
    }
    return GroupOctants(child, set);
  }

  // A bin as (builder, bin), seen through a part's root bin to the part's.
  using BinRef = std::pair<int, int>;
  static BinRef Resolve(const std::vector<RayTreeBuilder*>& all, BinRef r) {
    const Bin& b = all[static_cast<size_t>(r.first)]->bins[static_cast<size_t>(r.second)];
    return b.part >= 0 ? BinRef{b.part, b.partBin} : r;
  }
  static const Bin& At(const std::vector<RayTreeBuilder*>& all, BinRef r) {
    return all[static_cast<size_t>(r.first)]->bins[static_cast<size_t>(r.second)];
  }

  // The bins at r that take at most places children's places, as the
  // folding costs chose them, appended to kids.
  static void Expand(const std::vector<RayTreeBuilder*>& all, BinRef r, int places, BinRef* kids,
                     int* count) {
    const Bin& b = At(all, r);
    const int k = places > 1 && b.group < 0 ? b.take[std::min(places, b.places) - 1] : 0;
    if (k == 0) {
      kids[(*count)++] = r;
      return;
    }
    Expand(all, Resolve(all, {r.first, b.left}), k, kids, count);
    Expand(all, Resolve(all, {r.first, b.right}), places - k, kids, count);
  }

  // The children of a pair's node.
  static int Open(const std::vector<RayTreeBuilder*>& all, BinRef pair, BinRef* kids) {
    const Bin& p = At(all, pair);
    int count = 0;
    Expand(all, Resolve(all, {pair.first, p.left}), p.take[0], kids, &count);
    Expand(all, Resolve(all, {pair.first, p.right}), kRayWidth - p.take[0], kids, &count);
    return count;
  }

  // Lays out, depth first, a node over kids: the node, the blocks of its
  // group children, then its pair children; children in another part are
  // handed to that part. Returns the node's line.
  int PlanNode(const std::vector<RayTreeBuilder*>& all, int self, const BinRef* kids, int n,
               int depth) {
    deepest = std::max(deepest, depth);
    const size_t at = plannedNodes.size();
    plannedNodes.push_back(PlannedNode{lineCount, n, {}, {}, 0});
    lineCount += static_cast<int>(kNodeLines);
    for (int j = 0; j < n; ++j) {
      const Bin& b = At(all, kids[j]);
      plannedNodes[at].box[j] = b.box;
      if (kids[j].first != self) {
        all[static_cast<size_t>(kids[j].first)]->delegated.push_back(
            Delegated{kids[j].second, static_cast<int>(at), j, self});
        plannedNodes[at].ref[j] = kNoChild;
        plannedNodes[at].delegated |= 1u << j;
      } else if (b.group >= 0) {
        plannedNodes[at].ref[j] = PlanBlock(b.group);
      }
    }
    for (int j = 0; j < n; ++j) {
      if (kids[j].first != self || At(all, kids[j]).group >= 0) continue;
      BinRef grand[kRayWidth];
      const int count = Open(all, kids[j], grand);
      plannedNodes[at].ref[j] = PlanNode(all, self, grand, count, depth + 1);
    }
    return plannedNodes[at].line;
  }
  int PlanBlock(int group) {
    plannedBlocks.push_back(PlannedBlock{lineCount, group});
    lineCount += static_cast<int>(kBlockLines);
    return -1 - plannedBlocks.back().line;
  }
  // The subtree at a bin of this part: its block, or a node over it.
  int PlanRoot(const std::vector<RayTreeBuilder*>& all, int self, int bin, bool needNode) {
    const Bin& b = bins[static_cast<size_t>(bin)];
    if (b.group >= 0 && !needNode) return PlanBlock(b.group);
    BinRef kids[kRayWidth] = {Resolve(all, {self, bin})};
    const Bin& r = At(all, kids[0]);
    const int n = r.group >= 0 ? 1 : Open(all, kids[0], kids);
    return PlanNode(all, self, kids, n, 0);
  }
};

double QvOctree::FacesOffGrid(const QvOctreeNode& node) const {
  alignas(16) double x[12];
  for (int k = 0; k < 3; ++k) {
    const double c = node.centre[k], h = node.halfSize;
    x[4 * k] = c - h;
    x[4 * k + 1] = c + h;
    x[4 * k + 2] = node.centre[k] - node.halfSize;
    x[4 * k + 3] = node.centre[k] + node.halfSize;
  }
  // NearestPlane two at a time; a pair it would send to the library goes
  // through it.
  const double halfWidth = m_nodes[0].halfSize;
  const __m128d hw = _mm_set1_pd(halfWidth), minusHw = _mm_set1_pd(-halfWidth);
  const __m128d inverse = _mm_set1_pd(m_gridInverse), step = _mm_set1_pd(m_gridStep);
  const __m128d shift = _mm_set1_pd(kRoundShift), limit = _mm_set1_pd(kRoundLimit);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  __m128d worst = _mm_setzero_pd();
  for (int i = 0; i < 12; i += 2) {
    const __m128d v = _mm_load_pd(x + i);
    const __m128d y = _mm_mul_pd(_mm_add_pd(v, hw), inverse);
    __m128d plane;
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(y, magnitude), limit)) == 3)
      plane = _mm_add_pd(minusHw, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(y, shift), shift), step));
    else
      plane = _mm_setr_pd(NearestPlane(x[i]), NearestPlane(x[i + 1]));
    // A NaN distance is passed over, as std::max(worst, NaN) passes it.
    worst = _mm_max_pd(_mm_and_pd(_mm_sub_pd(v, plane), magnitude), worst);
  }
  alignas(16) double lanes[2];
  _mm_store_pd(lanes, worst);
  return std::max(lanes[0], lanes[1]);
}

bool QvOctree::BuildRayTree(QvThreadPool* pool) {
  const size_t records = m_leafTris.size();
  const size_t triangles = model ? model->triangleCount : 0;
  const size_t nodes = m_nodes.size();
  auto run = [&](int count, const std::function<void(int)>& task) {
    if (pool && count > 1) return pool->Run(count, task);
    for (int i = 0; i < count; ++i) task(i);
    return true;
  };
  // [0, n) in parts of about grain elements, side by side: body(part,
  // begin, end) for part < partsOf(n, grain).
  auto partsOf = [](size_t n, size_t grain) {
    return static_cast<int>(std::min<size_t>(n / grain + 1, 256));
  };
  auto ranges = [&](size_t n, size_t grain, const std::function<void(int, size_t, size_t)>& body) {
    const int parts = partsOf(n, grain);
    return run(parts, [&](int part) {
      body(part, n * static_cast<size_t>(part) / static_cast<size_t>(parts),
           n * static_cast<size_t>(part + 1) / static_cast<size_t>(parts));
    });
  };
  constexpr size_t kNodeGrain = 1 << 14;

  if (records == 0 || records >= UINT32_MAX || nodes == 0) return false;

  // The first record (depth first) of each listed triangle: its home. The
  // workers lower the entries atomically.
  QvBigVector<uint32_t> first;
  first.assign(triangles, UINT32_MAX);
  bool ok = ranges(records, 1 << 16, [&](int, size_t begin, size_t end) {
    for (size_t e = begin; e < end; ++e) {
      uint32_t* f = &first[static_cast<size_t>(m_leafTris[e].triangle)];
      uint32_t seen = __atomic_load_n(f, __ATOMIC_RELAXED);
      while (e < seen && !__atomic_compare_exchange_n(f, &seen, static_cast<uint32_t>(e), true,
                                                      __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
      }
    }
  });
  auto isHome = [&](size_t e) { return first[static_cast<size_t>(m_leafTris[e].triangle)] == e; };

  // One pass over the nodes. How far the cells' faces, as the cell tests
  // compute them and exactly, lie off the grid of the smallest leaves: each
  // part's extreme, then the extreme of the parts. Which records are homes,
  // home records below each leaf, and the leaf of each home record.
  const double halfWidth = m_nodes[0].halfSize;
  m_gridStep = 2.0 * static_cast<double>(m_minLeafHalf);
  m_gridInverse = 1.0 / m_gridStep;
  std::vector<double> partSlack(static_cast<size_t>(partsOf(nodes, kNodeGrain)), 0.0);
  QvBigVector<unsigned char> home;
  home.resize(records);
  QvBigVector<uint32_t> homed;
  homed.resize(nodes);
  QvBigVector<uint32_t> leafOf;
  leafOf.resize(records);
  ok = ok && ranges(nodes, kNodeGrain, [&](int part, size_t begin, size_t end) {
         double slack = 0.0;
         for (size_t i = begin; i < end; ++i) {
           const QvOctreeNode& node = m_nodes[i];
           slack = std::max(slack, FacesOffGrid(node));
           if (!node.IsLeaf()) continue;
           uint32_t n = 0;
           for (int e = 0; e < node.entryCount; ++e) {
             const size_t r = static_cast<size_t>(node.firstEntry + e);
             home[r] = isHome(r) ? 1 : 0;
             if (!home[r]) continue;
             ++n;
             leafOf[r] = static_cast<uint32_t>(i);
           }
           homed[i] = n;
         }
         partSlack[static_cast<size_t>(part)] = slack;
       });
  if (!ok) return false;
  m_planeSlack = 0.0;
  for (double slack : partSlack) m_planeSlack = std::max(m_planeSlack, slack);
  // Rounding of the grid itself.
  m_planeSlack += 1e-7 * halfWidth;
  // A face and the middle plane of the cell above that it stands for lie
  // within m_planeSlack of one grid plane. Widening by a few millionths of
  // the root takes in the margins of hit points on faces from rays of the
  // root's size; by an eighth of the smallest leaf at most.
  if (m_hasFlat)
    m_cellSlack = static_cast<float>(
        std::max(2.0 * m_planeSlack,
                 std::min(8e-6 * halfWidth, 0.125 * static_cast<double>(m_minLeafHalf))));
  for (size_t i = nodes; i-- > 0;) {
    const QvOctreeNode& node = m_nodes[i];
    if (!node.IsLeaf())
      for (int c = 0; c < 8; ++c) homed[i] += homed[static_cast<size_t>(node.firstChild + c)];
  }
  if (homed[0] == 0) return false;

  // Parts built side by side: the cells below which few enough triangles
  // have their home. Then their bins in one numbering, and the cells above
  // them over the parts' root bins.
  const int threads = pool ? std::max(1, pool->ThreadCount()) : 1;
  const uint32_t partSize = std::max<uint32_t>(256, homed[0] / static_cast<uint32_t>(16 * threads));
  std::vector<size_t> partRoots;
  {
    std::vector<size_t> stack(1, 0);
    while (!stack.empty()) {
      const size_t index = stack.back();
      stack.pop_back();
      const QvOctreeNode& node = m_nodes[index];
      if (homed[index] <= partSize || node.IsLeaf()) {
        partRoots.push_back(index);
        continue;
      }
      for (int c = 7; c >= 0; --c)
        if (homed[static_cast<size_t>(node.firstChild + c)])
          stack.push_back(static_cast<size_t>(node.firstChild + c));
    }
  }
  const size_t partCount = partRoots.size();
  std::vector<std::unique_ptr<RayTreeBuilder>> owned(partCount + 1);
  std::vector<RayTreeBuilder*> all(partCount + 1);
  std::vector<int> partRootBin(partCount);
  ok = run(static_cast<int>(partCount), [&](int p) {
    auto b = std::make_unique<RayTreeBuilder>(*this, homed, home);
    const uint32_t count = homed[partRoots[static_cast<size_t>(p)]];
    b->bins.reserve(count);
    b->groups.reserve(count / 2 + 4);
    b->plannedNodes.reserve(count / 8 + 4);
    b->plannedBlocks.reserve(count / 3 + 4);
    partRootBin[static_cast<size_t>(p)] = b->MakeBins(partRoots[static_cast<size_t>(p)], nullptr);
    all[static_cast<size_t>(p)] = b.get();
    owned[static_cast<size_t>(p)] = std::move(b);
  });
  if (!ok) return false;

  // The cells above the parts, over the parts' root bins; the top of the
  // tree is laid out from there, handing subtrees to the parts.
  owned[partCount] = std::make_unique<RayTreeBuilder>(*this, homed, home);
  RayTreeBuilder& top = *owned[partCount];
  all[partCount] = &top;
  std::vector<int> partOfNode;
  QvLargeArrays::Assign(partOfNode, nodes, -1);
  for (size_t p = 0; p < partCount; ++p) partOfNode[partRoots[p]] = static_cast<int>(p);
  const std::function<bool(size_t, RayTreeBuilder::Bin*)> partRoot = [&](size_t index,
                                                                         RayTreeBuilder::Bin* out) {
    const int p = partOfNode[index];
    if (p < 0) return false;
    const int bin = partRootBin[static_cast<size_t>(p)];
    *out = all[static_cast<size_t>(p)]->bins[static_cast<size_t>(bin)];
    out->part = p;
    out->partBin = bin;
    return true;
  };
  const int self = static_cast<int>(partCount);
  top.PlanRoot(all, self, top.MakeBins(0, &partRoot), true);
  ok = run(static_cast<int>(partCount), [&](int p) {
    RayTreeBuilder& b = *all[static_cast<size_t>(p)];
    for (RayTreeBuilder::Delegated& d : b.delegated) d.root = b.PlanRoot(all, p, d.bin, false);
  });
  if (!ok) return false;

  // Each builder's lines in turn, the top's first.
  std::vector<size_t> base(partCount + 1);
  size_t lineTotal = static_cast<size_t>(top.lineCount);
  int deepest = top.deepest;
  base[partCount] = 0;
  for (size_t p = 0; p < partCount; ++p) {
    base[p] = lineTotal;
    lineTotal += static_cast<size_t>(all[p]->lineCount);
    deepest = std::max(deepest, top.deepest + 1 + all[p]->deepest);
  }
  if (lineTotal >= static_cast<size_t>(std::numeric_limits<int>::max()) || deepest >= kMaxRayDepth)
    return false;
  auto shifted = [](int ref, size_t by) {
    return ref >= 0 ? ref + static_cast<int>(by) : -1 - (-1 - ref + static_cast<int>(by));
  };
  for (size_t p = 0; p < partCount; ++p)
    for (const RayTreeBuilder::Delegated& d : all[p]->delegated)
      all[static_cast<size_t>(d.asker)]->plannedNodes[static_cast<size_t>(d.node)].ref[d.slot] =
          shifted(d.root, base[p]);

  m_rayLines.clear();
  m_rayLines.resize(lineTotal);
  const float rootHalf = m_nodes[0].halfSize;
  return run(static_cast<int>(partCount + 1), [&](int p) {
    const RayTreeBuilder& b = *all[static_cast<size_t>(p)];
    const size_t by = base[static_cast<size_t>(p)];
    for (const RayTreeBuilder::PlannedNode& planned : b.plannedNodes) {
      RayNode* node = new (&m_rayLines[by + static_cast<size_t>(planned.line)]) RayNode;
      const int lanes = planned.count > kRayWidth / 2 ? kRayWidth : kRayWidth / 2;
      std::fill(std::begin(node->bounds), std::end(node->bounds), 0.0f);
      for (int j = 0; j < kRayWidth; ++j) {
        const Box box = j < planned.count ? planned.box[j] : Box();
        for (int k = 0; k < 3 && j < lanes; ++k) {
          node->bounds[lanes * k + j] = box.Lo(k);
          node->bounds[lanes * (3 + k) + j] = box.Hi(k);
        }
        node->child[j] = j >= planned.count              ? kNoChild
                         : planned.delegated & (1u << j) ? planned.ref[j]
                                                         : shifted(planned.ref[j], by);
      }
    }
    for (const RayTreeBuilder::PlannedBlock& planned : b.plannedBlocks) {
      const RayTreeBuilder::Group& g = b.groups[static_cast<size_t>(planned.group)];
      RayBlock* block = new (&m_rayLines[by + static_cast<size_t>(planned.line)]) RayBlock;
      for (int lane = 0; lane < kBlockSize; ++lane) {
        const bool used = lane < g.count;
        const Tri* tri = used ? &m_leafTris[g.record[lane]] : nullptr;
        const float* c = used ? tri->corners : nullptr;
        for (int k = 0; k < 3; ++k) {
          block->geometry.p0[k][lane] = used ? c[k] : 0.0f;
          block->geometry.e1[k][lane] = used ? c[3 + k] - c[k] : 0.0f;
          block->geometry.e2[k][lane] = used ? c[6 + k] - c[k] : 0.0f;
        }
        block->triangle[lane] = used ? tri->triangle : -1;
        const QvObjTriangle* mt =
            used ? &model->triangles[static_cast<size_t>(tri->triangle)] : nullptr;
        block->groupOrdinal[lane] = used ? mt->groupOrdinal : 0;
        for (int k = 0; k < 3; ++k) block->colour[lane][k] = used ? mt->colour[k] : 0;
        // Where the cells list the triangle first: the home record's leaf,
        // whose half size is the root's halved depth times.
        block->firstRecord[lane] = used ? g.record[lane] : 0;
        const QvOctreeNode* leaf = used ? &m_nodes[leafOf[g.record[lane]]] : nullptr;
        block->colour[lane][3] = static_cast<unsigned char>(
            leaf ? HalvingsOf(rootHalf, leaf->halfSize, kNoDepth) : kNoDepth);
        for (int k = 0; k < 3; ++k) block->firstCentre[lane][k] = leaf ? leaf->centre[k] : 0.0f;
      }
    }
  });
}

void QvOctree::FillHitFrom(QvOctreeHit* record, const RayBlock& block, int lane, float t, float u,
                           float v, const float* origin, const float* direction) {
  record->t = t;
  record->hit = 1;
  record->u = u;
  record->v = v;
  record->triangle = block.triangle[lane];
  for (int k = 0; k < 3; ++k) record->colour[k] = block.colour[lane][k];
  record->groupOrdinal = block.groupOrdinal[lane];
  for (int k = 0; k < 3; ++k) record->point[k] = origin[k] + t * direction[k];
}

namespace {

// Set by tests to keep to the four-lane node test on a CPU with AVX.
std::atomic<bool> g_fourLaneNodeTest{false};

// Whether the walks test a node's eight boxes at once: where the CPU has AVX,
// asked once.
bool WideNodeTest() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx && !g_fourLaneNodeTest.load(std::memory_order_relaxed);
}

}  // namespace

void QvOctree::LineHits::Spill(const LineHit& h) {
  if (m_more.empty()) m_more.assign(m_inline, m_inline + kInline);
  m_more.push_back(h);
}

void QvOctree::UseFourLaneNodeTestForTesting(bool on) {
  g_fourLaneNodeTest.store(on, std::memory_order_relaxed);
}

QvOctree::TreeHit QvOctree::SearchRayTree(const QvRaySettings& settings, float maxDist, bool any,
                                          const float* origin, const float* direction) const {
  const bool zero = direction[0] == 0.0f || direction[1] == 0.0f || direction[2] == 0.0f;
  const int mode = settings.rayMode - RAYMODE_BEHIND;
  const SearchWalk walk =
      WideNodeTest() ? WideSearchWalk(mode, any, zero) : SearchWalkOf<false>(mode, any, zero);
  return (this->*walk)(settings, maxDist, origin, direction);
}

void QvOctree::CollectRayTree(const QvRaySettings& settings, const float* origin,
                              const float* direction, LineHits& out) const {
  const bool zero = direction[0] == 0.0f || direction[1] == 0.0f || direction[2] == 0.0f;
  const int mode = settings.rayMode - RAYMODE_BEHIND;
  const CollectWalk walk =
      WideNodeTest() ? WideCollectWalk(mode, zero) : CollectWalkOf<false>(mode, zero);
  (this->*walk)(settings, origin, direction, out);
}
