// The octree build. The top two or three levels are split in batches on the
// worker pool (the root's triangles in chunks, then one cell per task); each
// cell below becomes one task that builds its whole subtree into a fragment
// of its own, with its triangle lists on one stack-like arena. The fragments
// are then copied in parallel into the flat node array and the entry array,
// whose leaf lists end up in depth-first order.
#include "geometry/QvOctree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctreeCells.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvThreadPool.h"

namespace {

using QvOctreeCells::ChildCentre;

// Cells stop splitting at this depth whatever the settings say: more than
// maxTriangles triangles through one point would otherwise halve the cell
// until its size underflows.
constexpr int kMaxDepth = 30;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The splitting budget of a build (see BuildState::budget): per included
// triangle, and for any reference. The shipped settings spend about 10 per
// triangle, leaves of 8 triangles about 17; settings that would split
// without end stop at about 100 bytes per unit.
constexpr long long kSplitBudgetPerTriangle = 24;
constexpr long long kSplitBudgetBase = 1 << 18;

const char kBuildingText[] = "Building octree...";

void InitNode(QvOctreeNode& node, const float* c, float h) {
  node.centre[0] = c[0];
  node.centre[1] = c[1];
  node.centre[2] = c[2];
  node.halfSize = h;
  node.firstChild = -1;
  node.firstEntry = 0;
  node.entryCount = 0;
  node.boundsIndex = -1;
}

// The box of a triangle's corners, and whether it lies inside the root.
template <typename Box>
bool CornerBox(const float* corners, float halfWidth, Box* b) {
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    const float x = corners[a], y = corners[3 + a], z = corners[6 + a];
    b->lo[a] = std::min(x, std::min(y, z));
    b->hi[a] = std::max(x, std::max(y, z));
    inside = inside && b->lo[a] >= -halfWidth && b->hi[a] <= halfWidth;
  }
  return inside;
}

struct Fragment {
  QvBigVector<QvOctreeNode> nodes;  // nodes[0] is the cell the fragment was started for
  QvBigVector<int> entries;         // leaf lists, depth first
};

struct Pending {
  int node = 0;
  float centre[3] = {0.0f, 0.0f, 0.0f};
  float halfSize = 0.0f;
  int depth = 0;
  QvBigVector<uint32_t> list;
};

}  // namespace

struct QvOctree::BuildState {
  const QvOctree* tree = nullptr;
  QvBigVector<QvOctreeCells::CornerBox> boxes;  // per triangle record: its corners' box
  unsigned maxTriangles = 0;
  float minHalfSize = 0.0f;
  bool flat = false;  // some triangle lies flat across an axis
  // The counters every task writes stand on a cache line of their own: the
  // fields above are read for every triangle dealt out, and sharing a line
  // with the counters made each task's writes cost the others a miss there.
  alignas(64) std::atomic<unsigned> placed{0};
  // What splitting may still cost: a split costs the cell's triangles and
  // its eight children, which bounds the nodes and leaf entries the build
  // makes by a multiple of the triangle count. Settings that would split
  // on and on (leaves of one triangle and cells of any size) then cost
  // memory in proportion to the reference: once this is spent, cells stay
  // leaves. Sensible settings spend a fraction of it.
  mutable std::atomic<long long> budget{0};

  bool IsLeaf(size_t count, float halfSize, int depth) const {
    // An empty cell has nothing to split, whatever maxTriangles says.
    if (count == 0 || static_cast<unsigned>(count) < maxTriangles || halfSize < minHalfSize ||
        depth >= kMaxDepth)
      return true;
    const long long cost = static_cast<long long>(count) + 8;
    return budget.fetch_sub(cost, std::memory_order_relaxed) < cost;
  }

  using Cell = QvOctreeCells::Cell;
  unsigned Classify(uint32_t id, const Cell& cell) const {
    return QvOctreeCells::Octants(tree->m_tris[id].corners, boxes[id], cell, 0xFFu, flat);
  }

  // Deals a list out to the octants, keeping its order in each.
  void Split(const uint32_t* list, size_t count, const float* c, float h,
             QvBigVector<uint32_t>* out) const {
    const Cell cell(c, h);
    for (size_t n = 0; n < count; ++n) {
      for (unsigned rest = Classify(list[n], cell); rest; rest &= rest - 1u)
        out[__builtin_ctz(rest)].push_back(list[n]);
    }
  }
};

namespace {

// The eight bits of a mask, bit i moved to the lowest bit of byte i.
struct SpreadTable {
  uint64_t bytes[256];
  constexpr SpreadTable() : bytes() {
    for (unsigned m = 0; m < 256; ++m)
      for (unsigned i = 0; i < 8; ++i)
        if (m & (1u << i)) bytes[m] |= uint64_t(1) << (8 * i);
  }
};
constexpr SpreadTable kSpread;
inline uint64_t SpreadBits(unsigned mask) { return kSpread.bytes[mask & 0xFFu]; }

// Builds one subtree depth first. The triangle lists of the cells on the
// current path live on one arena, a child's list above its parent's, and are
// dropped as soon as the cell's children are done, so a task allocates a
// handful of times however many cells it makes.
template <typename State>
struct SubtreeBuilder {
  State& state;
  Fragment& frag;
  QvBigVector<uint32_t> arena;
  std::vector<unsigned char> masks;

  void Build(int index, const float* c, float h, int depth, size_t begin, size_t end) {
    InitNode(frag.nodes[static_cast<size_t>(index)], c, h);
    const size_t count = end - begin;
    if (state.IsLeaf(count, h, depth)) {
      QvOctreeNode& node = frag.nodes[static_cast<size_t>(index)];
      node.firstEntry = static_cast<int>(frag.entries.size());
      node.entryCount = static_cast<int>(count);
      frag.entries.insert(frag.entries.end(), arena.begin() + static_cast<long>(begin),
                          arena.begin() + static_cast<long>(end));
      state.placed.fetch_add(static_cast<unsigned>(count), std::memory_order_relaxed);
      return;
    }
    const typename State::Cell cell(c, h);
    const size_t maskBase = masks.size();
    masks.resize(maskBase + count);
    // Counted eight at once: byte i of a spread mask is bit i of the mask;
    // the bytes are emptied into counts before they can overflow.
    size_t counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t n = 0; n < count;) {
      const size_t stop = std::min(count, n + 255);
      uint64_t packed = 0;
      for (; n < stop; ++n) {
        const unsigned mask = state.Classify(arena[begin + n], cell);
        masks[maskBase + n] = static_cast<unsigned char>(mask);
        packed += SpreadBits(mask);
      }
      for (int i = 0; i < 8; ++i) counts[i] += (packed >> (8 * i)) & 0xFFu;
    }
    const size_t childBase = arena.size();
    size_t childBegin[9];
    childBegin[0] = childBase;
    for (int i = 0; i < 8; ++i) childBegin[i + 1] = childBegin[i] + counts[i];
    arena.resize(childBegin[8]);
    size_t cursor[8];
    for (int i = 0; i < 8; ++i) cursor[i] = childBegin[i];
    for (size_t n = 0; n < count; ++n) {
      const uint32_t id = arena[begin + n];
      for (unsigned rest = masks[maskBase + n]; rest; rest &= rest - 1u)
        arena[cursor[__builtin_ctz(rest)]++] = id;
    }
    masks.resize(maskBase);

    const int first = static_cast<int>(frag.nodes.size());
    frag.nodes[static_cast<size_t>(index)].firstChild = first;
    frag.nodes.resize(frag.nodes.size() + 8);
    for (int i = 0; i < 8; ++i) {
      float cc[3];
      ChildCentre(c, h, i, cc);
      Build(first + i, cc, h * 0.5f, depth + 1, childBegin[i], childBegin[i + 1]);
    }
    arena.resize(childBase);
  }
};

}  // namespace

void QvOctree::BuildLinks() {
  // Sibling blocks start at node numbers 1 mod 8 (the root, then blocks of
  // eight); the store is shifted so that each block fills one 64-byte line.
  m_linkStore.assign(m_nodes.size() + 16, Link{-1, 0});
  const uintptr_t base = reinterpret_cast<uintptr_t>(m_linkStore.data());
  size_t shift = 0;
  while ((base + (shift + 1) * sizeof(Link)) % 64 != 0 && shift < 8) ++shift;
  m_links = m_linkStore.data() + shift;
  Link* links = m_linkStore.data() + shift;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    const QvOctreeNode& node = m_nodes[i];
    links[i].child = node.firstChild >= 0 ? node.firstChild : -1 - node.firstEntry;
    links[i].info = node.entryCount;
  }
}

QvOctree::QvOctree(const QvObjModel* model_, const unsigned char* includeMask_,
                   QvOctreeLogTexts texts)
    : model(model_), includeMask(includeMask_), m_texts(std::move(texts)) {}

QvOctree::~QvOctree() {
  Log(m_texts.deleting);
  m_nodes.clear();
  m_tris.clear();
  m_leafTris.clear();
  m_rayLines.clear();
  Log(m_texts.deleted);
}

void QvOctree::Log(const std::string& text) const {
  if (api && !text.empty()) api->Log(text.c_str());
}

void QvOctree::GetTriangleCorners(int triangle, float* out) const {
  const int* vi = model->triangles[static_cast<size_t>(triangle)].vertexIndices;
  for (int k = 0; k < 3; ++k) {
    const float* p = model->vertices.data() + 3 * static_cast<size_t>(vi[k]);
    out[3 * k] = p[0];
    out[3 * k + 1] = p[1];
    out[3 * k + 2] = p[2];
  }
}

std::vector<int> QvOctree::LeafTriangles(const QvOctreeNode& leaf) const {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(leaf.entryCount));
  for (int e = 0; e < leaf.entryCount; ++e)
    out.push_back(m_leafTris[static_cast<size_t>(leaf.firstEntry + e)].triangle);
  return out;
}

bool QvOctree::Build(QvProgressSink* api_, unsigned triangleCount_, float halfWidth,
                     int maxTriangles, float minHalfSize, QvThreadPool* pool) {
  lastProgress = -1.0f;
  api = api_;
  triangleCount = triangleCount_;
  nodeCount = 0;
  placedCount = 0;
  m_progress.store(0, std::memory_order_relaxed);
  m_nodes.clear();
  m_tris.clear();
  m_leafTris.clear();
  m_loose.clear();
  m_hasFlat = false;
  m_cellSlack = 0.0f;
  triangleIndices.clear();
  if (!pool) pool = &QvThreadPool::Shared();

  // Only triangles the model really has, with corners it really has, enter:
  // a bad index in a file must not send a query outside the vertex array.
  Log(m_texts.indices);
  const unsigned modelTriangles = model ? model->triangleCount : 0;
  const unsigned count = std::min(triangleCount, modelTriangles);
  const size_t vertexCount = model ? model->vertexCount : 0;
  triangleIndices.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    if (includeMask && !includeMask[i]) continue;
    const int* vi = model->triangles[i].vertexIndices;
    bool valid = true;
    for (int k = 0; k < 3; ++k)
      valid = valid && vi[k] >= 1 && static_cast<size_t>(vi[k]) <= vertexCount &&
              3 * static_cast<size_t>(vi[k]) + 2 < model->vertices.size();
    if (valid) triangleIndices.push_back(static_cast<int>(i));
  }
  Log(m_texts.indicesDone);

  Log(m_texts.root);
  if (api) api->SetProgress(0, kBuildingText);
  Log(m_texts.building);

  BuildState state;
  state.tree = this;
  state.maxTriangles = static_cast<unsigned>(maxTriangles);
  state.minHalfSize = minHalfSize;
  state.budget =
      kSplitBudgetPerTriangle * static_cast<long long>(triangleIndices.size()) + kSplitBudgetBase;
  std::string error;
  bool ok = true;
  if (!pool->StartError().empty()) {
    const std::string line = "Worker threads: " + pool->StartError() + "\n";
    Log(line);
  }

  auto poll = [&] {
    const unsigned placed = state.placed.load(std::memory_order_relaxed);
    float p = triangleCount
                  ? static_cast<float>(placed) / static_cast<float>(triangleCount) * 100.0f
                  : 0.0f;
    // A triangle listed in several leaves counts in each, so the ratio can
    // pass 100 before the build ends; 100 would hide the window early.
    p = std::min(p, 99.0f);
    if (p - lastProgress > 0.05f) {
      lastProgress = p;
      m_progress.store(static_cast<int>(p), std::memory_order_relaxed);
      if (api) api->SetProgress(static_cast<int>(p), kBuildingText);
    }
  };

  try {
    // Triangle records and their boxes, in parallel chunks.
    const size_t n = triangleIndices.size();
    m_tris.resize(n);
    state.boxes.resize(n);
    std::atomic<size_t> outside{0}, flat{0};
    const int chunks = static_cast<int>(std::min<size_t>(n / 4096 + 1, 256));
    ok = pool->Run(
        chunks,
        [&](int chunk) {
          const size_t begin = n * static_cast<size_t>(chunk) / static_cast<size_t>(chunks);
          const size_t end = n * static_cast<size_t>(chunk + 1) / static_cast<size_t>(chunks);
          size_t out = 0, flatHere = 0;
          for (size_t k = begin; k < end; ++k) {
            Tri& tri = m_tris[k];
            tri.triangle = triangleIndices[k];
            GetTriangleCorners(tri.triangle, tri.corners);
            Bounds box;
            out += CornerBox(tri.corners, halfWidth, &box) ? 0 : 1;
            const QvOctreeCells::CornerBox lanes(QvOctreeCells::Lanes3(box.lo),
                                                 QvOctreeCells::Lanes3(box.hi));
            flatHere += QvOctreeCells::FlatAxes(lanes) ? 1 : 0;
            state.boxes[k] = lanes;
          }
          outside.fetch_add(out, std::memory_order_relaxed);
          flat.fetch_add(flatHere, std::memory_order_relaxed);
        },
        &error);
    m_hasFlat = flat.load() > 0;
    state.flat = m_hasFlat;

    // Leaf lists of the top levels, kept apart until the final layout.
    std::vector<QvBigVector<uint32_t>> topLeaves;
    std::vector<int> topLeafOf;  // per top node: its list in topLeaves, or -1
    m_nodes.emplace_back();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    InitNode(m_nodes[0], origin, halfWidth);
    topLeafOf.push_back(-1);

    std::vector<Pending> level(1);
    level[0].node = 0;
    level[0].halfSize = halfWidth;
    level[0].list.resize(n);
    for (size_t k = 0; k < n; ++k) level[0].list[k] = static_cast<uint32_t>(k);

    // The top levels, split breadth first until there is a cell per task.
    // A fixed depth, not one chosen by the worker count, so that the node
    // layout is the same however many workers build it.
    const int threads = std::max(1, pool->ThreadCount());
    const int topDepth = 3;
    for (int depth = 0; ok && depth < topDepth && !level.empty(); ++depth) {
      const size_t cells = level.size();
      std::vector<QvBigVector<uint32_t>> splits(cells * 8);
      std::vector<char> leaf(cells);
      for (size_t c = 0; c < cells; ++c)
        leaf[c] = state.IsLeaf(level[c].list.size(), level[c].halfSize, level[c].depth);
      if (cells == 1 && !leaf[0]) {
        // One big cell: split its triangles in chunks, then join the chunks'
        // octant lists in chunk order so the cell's order is kept.
        const Pending& p = level[0];
        const size_t m = p.list.size();
        const int parts = static_cast<int>(std::min<size_t>(m / 8192 + 1, 4 * threads));
        std::vector<QvBigVector<uint32_t>> partial(static_cast<size_t>(parts) * 8);
        ok = ok &&
             pool->Run(
                 parts,
                 [&](int part) {
                   const size_t b = m * static_cast<size_t>(part) / static_cast<size_t>(parts);
                   const size_t e = m * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
                   state.Split(p.list.data() + b, e - b, p.centre, p.halfSize,
                               &partial[static_cast<size_t>(part) * 8]);
                 },
                 &error);
        ok = ok && pool->Run(
                       8,
                       [&](int i) {
                         size_t total = 0;
                         for (int part = 0; part < parts; ++part)
                           total += partial[static_cast<size_t>(part) * 8 + i].size();
                         QvBigVector<uint32_t>& out = splits[static_cast<size_t>(i)];
                         out.reserve(total);
                         for (int part = 0; part < parts; ++part) {
                           const auto& src = partial[static_cast<size_t>(part) * 8 + i];
                           out.insert(out.end(), src.begin(), src.end());
                         }
                       },
                       &error);
      } else {
        ok = ok && pool->Run(
                       static_cast<int>(cells),
                       [&](int c) {
                         if (leaf[static_cast<size_t>(c)]) return;
                         const Pending& p = level[static_cast<size_t>(c)];
                         state.Split(p.list.data(), p.list.size(), p.centre, p.halfSize,
                                     &splits[static_cast<size_t>(c) * 8]);
                       },
                       &error);
      }
      if (!ok) break;
      std::vector<Pending> next;
      for (size_t c = 0; c < cells; ++c) {
        Pending& p = level[c];
        if (leaf[c]) {
          QvOctreeNode& node = m_nodes[static_cast<size_t>(p.node)];
          node.entryCount = static_cast<int>(p.list.size());
          topLeafOf[static_cast<size_t>(p.node)] = static_cast<int>(topLeaves.size());
          topLeaves.emplace_back(p.list.begin(), p.list.end());
          state.placed.fetch_add(static_cast<unsigned>(p.list.size()), std::memory_order_relaxed);
          continue;
        }
        const int base = static_cast<int>(m_nodes.size());
        m_nodes[static_cast<size_t>(p.node)].firstChild = base;
        m_nodes.resize(m_nodes.size() + 8);
        topLeafOf.resize(m_nodes.size(), -1);
        for (int i = 0; i < 8; ++i) {
          Pending child;
          child.node = base + i;
          ChildCentre(p.centre, p.halfSize, i, child.centre);
          child.halfSize = p.halfSize * 0.5f;
          child.depth = p.depth + 1;
          child.list.swap(splits[c * 8 + static_cast<size_t>(i)]);
          InitNode(m_nodes[static_cast<size_t>(child.node)], child.centre, child.halfSize);
          next.push_back(std::move(child));
        }
      }
      level.swap(next);
    }

    // Every remaining cell is one task; the largest go first so that the
    // long subtrees start early.
    std::vector<Fragment> fragments(level.size());
    std::vector<int> order(level.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return level[static_cast<size_t>(a)].list.size() > level[static_cast<size_t>(b)].list.size();
    });
    if (ok) {
      ok = pool->Run(
          static_cast<int>(order.size()),
          [&](int k) {
            const int c = order[static_cast<size_t>(k)];
            Pending& p = level[static_cast<size_t>(c)];
            Fragment& frag = fragments[static_cast<size_t>(c)];
            frag.nodes.resize(1);
            SubtreeBuilder<BuildState> builder{state, frag, {}, {}};
            builder.arena.swap(p.list);
            const size_t size = builder.arena.size();
            builder.Build(0, p.centre, p.halfSize, p.depth, 0, size);
          },
          &error, poll);
    }

    if (ok) {
      // Layout: the fragments' nodes follow the top levels, each fragment's
      // first node taking the place of its cell; the leaf lists of the top
      // leaves and of the fragments are laid out in depth-first order of the
      // cells they belong to. Each leaf gets its own copies of its triangle
      // records, side by side: a query then reads one run of memory per leaf
      // instead of following an index into a shared array.
      std::vector<int> fragmentOf(m_nodes.size(), -1);
      for (size_t c = 0; c < level.size(); ++c)
        fragmentOf[static_cast<size_t>(level[c].node)] = static_cast<int>(c);
      std::vector<size_t> nodeOffset(level.size()), entryOffset(level.size());
      std::vector<size_t> topEntryOffset(topLeaves.size());
      size_t nodes = m_nodes.size(), entries = 0;
      for (size_t c = 0; c < level.size(); ++c) {
        nodeOffset[c] = nodes;
        nodes += fragments[c].nodes.size() - 1;
      }
      // Depth-first walk of the few top nodes for the entry offsets.
      std::vector<int> stack(1, 0);
      while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        const QvOctreeNode& node = m_nodes[static_cast<size_t>(index)];
        const int f = fragmentOf[static_cast<size_t>(index)];
        if (f >= 0) {
          entryOffset[static_cast<size_t>(f)] = entries;
          entries += fragments[static_cast<size_t>(f)].entries.size();
        } else if (node.firstChild >= 0) {
          for (int i = 7; i >= 0; --i) stack.push_back(node.firstChild + i);
        } else {
          const int t = topLeafOf[static_cast<size_t>(index)];
          topEntryOffset[static_cast<size_t>(t)] = entries;
          entries += topLeaves[static_cast<size_t>(t)].size();
        }
      }
      const size_t topCount = m_nodes.size();
      m_nodes.resize(nodes);
      m_leafTris.resize(entries);
      auto copyRecords = [&](const auto& list, size_t at) {
        for (size_t k = 0; k < list.size(); ++k)
          m_leafTris[at + k] = m_tris[static_cast<size_t>(list[k])];
      };
      for (size_t index = 0; index < topCount; ++index) {
        const int t = topLeafOf[index];
        if (t < 0) continue;
        copyRecords(topLeaves[static_cast<size_t>(t)], topEntryOffset[static_cast<size_t>(t)]);
        m_nodes[index].firstEntry = static_cast<int>(topEntryOffset[static_cast<size_t>(t)]);
      }
      ok = pool->Run(
          static_cast<int>(level.size()),
          [&](int c) {
            Fragment& frag = fragments[static_cast<size_t>(c)];
            const int shift = static_cast<int>(nodeOffset[static_cast<size_t>(c)]) - 1;
            const int entryShift = static_cast<int>(entryOffset[static_cast<size_t>(c)]);
            for (size_t k = 0; k < frag.nodes.size(); ++k) {
              QvOctreeNode node = frag.nodes[k];
              if (node.firstChild >= 0)
                node.firstChild += shift;
              else
                node.firstEntry += entryShift;
              const size_t target = k == 0 ? static_cast<size_t>(level[static_cast<size_t>(c)].node)
                                           : static_cast<size_t>(shift) + k;
              m_nodes[target] = node;
            }
            copyRecords(frag.entries, static_cast<size_t>(entryShift));
            QvBigVector<QvOctreeNode>().swap(frag.nodes);
            QvBigVector<int>().swap(frag.entries);
          },
          &error);

      // Which children list triangles, so that queries skip empty cells
      // without reading them. Children always follow their parent. On the
      // way, the smallest leaf that lists triangles.
      m_minLeafHalf = std::numeric_limits<float>::infinity();
      for (size_t index = m_nodes.size(); ok && index-- > 0;) {
        QvOctreeNode& node = m_nodes[index];
        if (node.firstChild < 0) {
          if (node.entryCount > 0) m_minLeafHalf = std::min(m_minLeafHalf, node.halfSize);
          continue;
        }
        int mask = 0;
        for (int i = 0; i < 8; ++i)
          if (!m_nodes[static_cast<size_t>(node.firstChild + i)].IsEmpty()) mask |= 1 << i;
        node.entryCount = mask;
      }

      // Loose bounds, only where triangles reach outside the root: a cell's
      // own box then no longer bounds what it lists.
      if (ok && outside.load() > 0) {
        struct Walker {
          QvOctree& tree;
          float halfWidth;
          bool Walk(int index, Bounds* out) {
            const QvOctreeNode node = tree.m_nodes[static_cast<size_t>(index)];
            Bounds b;
            for (int k = 0; k < 3; ++k) {
              b.lo[k] = node.centre[k] - node.halfSize;
              b.hi[k] = node.centre[k] + node.halfSize;
            }
            bool loose = false;
            auto widen = [&](const Bounds& t) {
              for (int k = 0; k < 3; ++k) {
                b.lo[k] = std::fmin(b.lo[k], t.lo[k]);
                b.hi[k] = std::fmax(b.hi[k], t.hi[k]);
              }
              loose = true;
            };
            if (node.firstChild < 0) {
              for (int e = 0; e < node.entryCount; ++e) {
                Bounds box;
                const Tri& tri = tree.m_leafTris[static_cast<size_t>(node.firstEntry + e)];
                if (!CornerBox(tri.corners, halfWidth, &box)) widen(box);
              }
            } else {
              for (int i = 0; i < 8; ++i) {
                Bounds cb;
                if (Walk(node.firstChild + i, &cb)) widen(cb);
              }
            }
            if (loose) {
              tree.m_nodes[static_cast<size_t>(index)].boundsIndex =
                  static_cast<int>(tree.m_loose.size());
              tree.m_loose.push_back(b);
              *out = b;
            }
            return loose;
          }
        };
        Walker walker{*this, halfWidth};
        Bounds rootBounds;
        walker.Walk(0, &rootBounds);
      }
      QvBigVector<Tri>().swap(m_tris);
      // Flat triangles lie on cell faces wherever they lie in a plane the
      // cells split at. Until the faces' rounding is measured (with the
      // search tree), a bound on it: each centre is at most kMaxDepth
      // roundings of a number below twice the half width off its grid plane,
      // and each face one more.
      m_cellSlack = m_hasFlat ? 2.0f * static_cast<float>(kMaxDepth + 2) *
                                    (std::nextafter(2.0f * halfWidth, kInfinity) - 2.0f * halfWidth)
                              : 0.0f;
      nodeCount = static_cast<int>(m_nodes.size());
      placedCount = state.placed.load(std::memory_order_relaxed);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    error = "out of memory";
  }

  if (!ok) {
    // Leave an empty root so that queries find nothing rather than crash.
    Log("Octree build failed: " + error + "\n");
    m_nodes.clear();
    m_tris.clear();
    m_leafTris.clear();
    m_loose.clear();
    m_nodes.emplace_back();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    InitNode(m_nodes[0], origin, halfWidth);
    nodeCount = 1;
  }

  BuildLinks();
  m_rayLines.clear();
  if (ok) {
    // Without its ray search tree the octree still answers every query,
    // through the cells.
    try {
      if (!BuildRayTree(pool)) m_rayLines.clear();
    } catch (const std::bad_alloc&) {
      QvBigVector<RayLine>().swap(m_rayLines);
    }
  }
  m_progress.store(100, std::memory_order_relaxed);
  if (api) api->SetProgress(100, nullptr);
  Log(m_texts.done);
  std::string line = m_texts.nodes;
  const size_t at = line.find("%d");
  if (at != std::string::npos) line.replace(at, 2, std::to_string(nodeCount));
  Log(line);
  return ok;
}
