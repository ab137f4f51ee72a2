// The octree build. The top two or three levels are split on the calling
// thread's batches (the root's triangles in chunks, then one cell per task);
// each cell below becomes one task on the worker pool that builds its whole
// subtree into a fragment of its own. The fragments are then stitched into
// the flat node array and the leaf entries laid out in depth-first order.
#include "geometry/QvOctree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "geometry/QvBuildReport.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvThreadPool.h"

namespace {

// Cells stop splitting at this depth whatever the settings say: more than
// maxTriangles triangles through one point would otherwise halve the cell
// until its size underflows.
constexpr int kMaxDepth = 30;

const char kBuildingText[] = "Building octree...";

}  // namespace

struct QvOctree::BuildState {
  const QvOctree* tree = nullptr;
  std::vector<Bounds> boxes;     // per triangle record: its corners' box
  std::vector<char> leavesRoot;  // per triangle record: 1 when its box is not inside the root
  unsigned maxTriangles = 0;
  float minHalfSize = 0.0f;
  std::atomic<unsigned> placed{0};

  bool IsLeaf(size_t count, float halfSize, int depth) const {
    return static_cast<unsigned>(count) < maxTriangles || halfSize < minHalfSize ||
           depth >= kMaxDepth;
  }

  // Deals the triangles of a cell out to its eight octants, keeping the
  // cell's order in each. The corner boxes settle most triangles: a box
  // well inside one octant needs no further test, a box well clear of an
  // octant cannot overlap it; only the rest take the exact overlap test.
  void Split(const uint32_t* list, size_t count, const float* c, float h,
             std::vector<uint32_t>* out) const {
    const float hh = h * 0.5f;
    float childCentre[8][3];
    for (int i = 0; i < 8; ++i) {
      childCentre[i][0] = c[0] + ((i & 1) ? hh : -hh);
      childCentre[i][1] = c[1] + ((i & 2) ? hh : -hh);
      childCentre[i][2] = c[2] + ((i & 4) ? hh : -hh);
    }
    const float half3[3] = {hh, hh, hh};
    float eps[3];
    for (int k = 0; k < 3; ++k) eps[k] = 1e-5f * (std::fabs(c[k]) + 2.0f * h);
    const std::vector<Tri>& tris = tree->m_tris;

    for (size_t n = 0; n < count; ++n) {
      const uint32_t id = list[n];
      const Bounds& b = boxes[id];
      int low[3], high[3], sure[3];
      for (int k = 0; k < 3; ++k) {
        low[k] = b.lo[k] <= c[k] + eps[k] && b.hi[k] >= c[k] - h - eps[k];
        high[k] = b.hi[k] >= c[k] - eps[k] && b.lo[k] <= c[k] + h + eps[k];
        const bool inLow = b.lo[k] >= c[k] - h + eps[k] && b.hi[k] <= c[k] - eps[k];
        const bool inHigh = b.lo[k] >= c[k] + eps[k] && b.hi[k] <= c[k] + h - eps[k];
        sure[k] = inLow || inHigh;
      }
      if (sure[0] && sure[1] && sure[2]) {
        const int i = (high[0] ? 1 : 0) | (high[1] ? 2 : 0) | (high[2] ? 4 : 0);
        out[i].push_back(id);
        continue;
      }
      for (int i = 0; i < 8; ++i) {
        if (!((i & 1) ? high[0] : low[0]) || !((i & 2) ? high[1] : low[1]) ||
            !((i & 4) ? high[2] : low[2]))
          continue;
        if (QvGeom::TriBoxOverlap(childCentre[i], half3, tris[id].corners)) out[i].push_back(id);
      }
    }
  }
};

namespace {

struct Fragment {
  std::vector<QvOctreeNode> nodes;  // nodes[0] is the cell the fragment was started for
  std::vector<int> entries;
};

struct Pending {
  int node = 0;
  float centre[3] = {0.0f, 0.0f, 0.0f};
  float halfSize = 0.0f;
  int depth = 0;
  std::vector<uint32_t> list;
};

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

void ChildCentre(const float* c, float h, int i, float* out) {
  const float hh = h * 0.5f;
  out[0] = c[0] + ((i & 1) ? hh : -hh);
  out[1] = c[1] + ((i & 2) ? hh : -hh);
  out[2] = c[2] + ((i & 4) ? hh : -hh);
}

}  // namespace

QvOctree::QvOctree(const QvObjModel* model_, const unsigned char* includeMask_)
    : model(model_), includeMask(includeMask_) {}

QvOctree::~QvOctree() {
  Log("Deleting nodes...\n");
  m_nodes.clear();
  m_entries.clear();
  m_tris.clear();
  Log("Done deleting nodes\n");
}

void QvOctree::Log(const char* text) const {
  if (api) api->Log(text);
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
    out.push_back(
        m_tris[static_cast<size_t>(m_entries[static_cast<size_t>(leaf.firstEntry + e)])].triangle);
  return out;
}

bool QvOctree::Build(QvBuildReport* api_, unsigned triangleCount_, float halfWidth,
                     int maxTriangles, float minHalfSize, QvThreadPool* pool) {
  lastProgress = -1.0f;
  api = api_;
  triangleCount = triangleCount_;
  nodeCount = 0;
  placedCount = 0;
  m_progress.store(0, std::memory_order_relaxed);
  m_nodes.clear();
  m_entries.clear();
  m_tris.clear();
  m_loose.clear();
  triangleIndices.clear();
  if (!pool) pool = &QvThreadPool::Shared();

  // Only triangles the model really has, with corners it really has, enter:
  // a bad index in a file must not send a query outside the vertex array.
  Log("Initializing triangle indices...\n");
  const unsigned modelTriangles = model ? model->triangleCount : 0;
  const unsigned count = std::min(triangleCount, modelTriangles);
  const size_t vertexCount = model ? model->vertexCount : 0;
  for (unsigned i = 0; i < count; ++i) {
    if (includeMask && !includeMask[i]) continue;
    const int* vi = model->triangles[i].vertexIndices;
    bool valid = true;
    for (int k = 0; k < 3; ++k)
      valid = valid && vi[k] >= 1 && static_cast<size_t>(vi[k]) <= vertexCount &&
              3 * static_cast<size_t>(vi[k]) + 2 < model->vertices.size();
    if (valid) triangleIndices.push_back(static_cast<int>(i));
  }
  Log("Done\n");

  Log("Init octree root...\n");
  if (api) api->SetProgress(0, kBuildingText);
  Log("Building octree...\n");

  BuildState state;
  state.tree = this;
  state.maxTriangles = static_cast<unsigned>(maxTriangles);
  state.minHalfSize = minHalfSize;
  std::string error;
  bool ok = true;
  if (!pool->StartError().empty()) {
    const std::string line = "Worker threads: " + pool->StartError() + "\n";
    Log(line.c_str());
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
    state.leavesRoot.resize(n);
    const int chunks = static_cast<int>(std::min<size_t>(n / 4096 + 1, 256));
    ok = pool->Run(
        chunks,
        [&](int chunk) {
          const size_t begin = n * static_cast<size_t>(chunk) / static_cast<size_t>(chunks);
          const size_t end = n * static_cast<size_t>(chunk + 1) / static_cast<size_t>(chunks);
          for (size_t k = begin; k < end; ++k) {
            Tri& tri = m_tris[k];
            tri.triangle = triangleIndices[k];
            GetTriangleCorners(tri.triangle, tri.corners);
            Bounds& b = state.boxes[k];
            for (int a = 0; a < 3; ++a) {
              b.lo[a] =
                  std::fmin(tri.corners[a], std::fmin(tri.corners[3 + a], tri.corners[6 + a]));
              b.hi[a] =
                  std::fmax(tri.corners[a], std::fmax(tri.corners[3 + a], tri.corners[6 + a]));
            }
            bool inside = true;
            for (int a = 0; a < 3; ++a)
              inside = inside && b.lo[a] >= -halfWidth && b.hi[a] <= halfWidth;
            state.leavesRoot[k] = inside ? 0 : 1;
          }
        },
        &error);

    std::vector<int> staging;  // leaf entries as they are made, any order
    m_nodes.emplace_back();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    InitNode(m_nodes[0], origin, halfWidth);

    std::vector<Pending> level(1);
    level[0].node = 0;
    level[0].halfSize = halfWidth;
    level[0].list.resize(n);
    for (size_t k = 0; k < n; ++k) level[0].list[k] = static_cast<uint32_t>(k);

    auto makeLeaf = [&](QvOctreeNode& node, const std::vector<uint32_t>& list) {
      node.firstChild = -1;
      node.firstEntry = static_cast<int>(staging.size());
      node.entryCount = static_cast<int>(list.size());
      staging.insert(staging.end(), list.begin(), list.end());
      state.placed.fetch_add(static_cast<unsigned>(list.size()), std::memory_order_relaxed);
    };

    // The top levels, split breadth first until there is a cell per task.
    const int threads = std::max(1, pool->ThreadCount());
    const int topDepth = threads <= 16 ? 2 : 3;
    for (int depth = 0; ok && depth < topDepth && !level.empty(); ++depth) {
      const size_t cells = level.size();
      std::vector<std::vector<uint32_t>> splits(cells * 8);
      std::vector<char> leaf(cells);
      for (size_t c = 0; c < cells; ++c)
        leaf[c] = state.IsLeaf(level[c].list.size(), level[c].halfSize, level[c].depth);
      if (cells == 1 && !leaf[0]) {
        // One big cell: split its triangles in chunks, then join the chunks'
        // octant lists in chunk order so the cell's order is kept.
        const Pending& p = level[0];
        const size_t m = p.list.size();
        const int parts = static_cast<int>(std::min<size_t>(m / 8192 + 1, 4 * threads));
        std::vector<std::vector<uint32_t>> partial(static_cast<size_t>(parts) * 8);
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
                         std::vector<uint32_t>& out = splits[static_cast<size_t>(i)];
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
          makeLeaf(m_nodes[static_cast<size_t>(p.node)], p.list);
          continue;
        }
        const int base = static_cast<int>(m_nodes.size());
        m_nodes[static_cast<size_t>(p.node)].firstChild = base;
        m_nodes.resize(m_nodes.size() + 8);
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
    // Builds a subtree depth first; child lists of a cell live only while
    // that cell's children are built.
    struct SubtreeBuilder {
      BuildState& state;
      Fragment& frag;
      void Build(int index, const float* c, float h, int depth, std::vector<uint32_t>& list) {
        InitNode(frag.nodes[static_cast<size_t>(index)], c, h);
        if (state.IsLeaf(list.size(), h, depth)) {
          QvOctreeNode& node = frag.nodes[static_cast<size_t>(index)];
          node.firstEntry = static_cast<int>(frag.entries.size());
          node.entryCount = static_cast<int>(list.size());
          frag.entries.insert(frag.entries.end(), list.begin(), list.end());
          state.placed.fetch_add(static_cast<unsigned>(list.size()), std::memory_order_relaxed);
          return;
        }
        std::vector<uint32_t> children[8];
        state.Split(list.data(), list.size(), c, h, children);
        std::vector<uint32_t>().swap(list);
        const int base = static_cast<int>(frag.nodes.size());
        frag.nodes[static_cast<size_t>(index)].firstChild = base;
        frag.nodes.resize(frag.nodes.size() + 8);
        for (int i = 0; i < 8; ++i) {
          float cc[3];
          ChildCentre(c, h, i, cc);
          Build(base + i, cc, h * 0.5f, depth + 1, children[i]);
        }
      }
    };
    if (ok) {
      ok = pool->Run(
          static_cast<int>(order.size()),
          [&](int k) {
            const int c = order[static_cast<size_t>(k)];
            Pending& p = level[static_cast<size_t>(c)];
            Fragment& frag = fragments[static_cast<size_t>(c)];
            frag.nodes.resize(1);
            SubtreeBuilder builder{state, frag};
            builder.Build(0, p.centre, p.halfSize, p.depth, p.list);
          },
          &error, poll);
    }

    if (ok) {
      // Stitch: fragment node 0 takes the place of its top-level cell, the
      // others are appended with their child links moved along.
      for (size_t c = 0; c < level.size(); ++c) {
        Fragment& frag = fragments[c];
        const int target = level[c].node;
        const int offset = static_cast<int>(m_nodes.size()) - 1;
        const int entryBase = static_cast<int>(staging.size());
        staging.insert(staging.end(), frag.entries.begin(), frag.entries.end());
        for (size_t k = 0; k < frag.nodes.size(); ++k) {
          QvOctreeNode node = frag.nodes[k];
          if (node.firstChild >= 0)
            node.firstChild += offset;
          else
            node.firstEntry += entryBase;
          if (k == 0)
            m_nodes[static_cast<size_t>(target)] = node;
          else
            m_nodes.push_back(node);
        }
        std::vector<QvOctreeNode>().swap(frag.nodes);
        std::vector<int>().swap(frag.entries);
      }

      // Depth-first pass: leaf entries in traversal order, triangle records
      // renumbered by first use (neighbouring cells then read neighbouring
      // memory), and loose bounds for cells that list triangles reaching
      // outside the root.
      m_entries.resize(staging.size());
      std::vector<int> newId(m_tris.size(), -1);
      std::vector<Tri> tris;
      tris.reserve(m_tris.size());
      std::vector<Bounds> looseBoxes;
      size_t cursor = 0;
      struct Walker {
        QvOctree& tree;
        BuildState& state;
        std::vector<int>& staging;
        std::vector<int>& newId;
        std::vector<Tri>& tris;
        size_t& cursor;
        // Returns the node's loose bounds through out; false when the cell
        // bounds everything beneath.
        bool Walk(int index, Bounds* out) {
          QvOctreeNode& node = tree.m_nodes[static_cast<size_t>(index)];
          Bounds b;
          for (int k = 0; k < 3; ++k) {
            b.lo[k] = node.centre[k] - node.halfSize;
            b.hi[k] = node.centre[k] + node.halfSize;
          }
          bool loose = false;
          if (node.firstChild < 0) {
            const size_t first = cursor;
            for (int e = 0; e < node.entryCount; ++e) {
              const int id = staging[static_cast<size_t>(node.firstEntry + e)];
              if (newId[static_cast<size_t>(id)] < 0) {
                newId[static_cast<size_t>(id)] = static_cast<int>(tris.size());
                tris.push_back(tree.m_tris[static_cast<size_t>(id)]);
              }
              tree.m_entries[cursor++] = newId[static_cast<size_t>(id)];
              if (state.leavesRoot[static_cast<size_t>(id)]) {
                const Bounds& t = state.boxes[static_cast<size_t>(id)];
                for (int k = 0; k < 3; ++k) {
                  b.lo[k] = std::fmin(b.lo[k], t.lo[k]);
                  b.hi[k] = std::fmax(b.hi[k], t.hi[k]);
                }
                loose = true;
              }
            }
            node.firstEntry = static_cast<int>(first);
          } else {
            const int firstChild = node.firstChild;
            for (int i = 0; i < 8; ++i) {
              Bounds cb;
              if (Walk(firstChild + i, &cb)) {
                for (int k = 0; k < 3; ++k) {
                  b.lo[k] = std::fmin(b.lo[k], cb.lo[k]);
                  b.hi[k] = std::fmax(b.hi[k], cb.hi[k]);
                }
                loose = true;
              }
            }
          }
          QvOctreeNode& again = tree.m_nodes[static_cast<size_t>(index)];
          if (loose) {
            again.boundsIndex = static_cast<int>(tree.m_loose.size());
            tree.m_loose.push_back(b);
            *out = b;
          }
          return loose;
        }
      };
      Walker walker{*this, state, staging, newId, tris, cursor};
      Bounds rootBounds;
      walker.Walk(0, &rootBounds);
      m_tris.swap(tris);
      nodeCount = static_cast<int>(m_nodes.size());
      placedCount = state.placed.load(std::memory_order_relaxed);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    error = "out of memory";
  }

  if (!ok) {
    // Leave an empty root so that queries find nothing rather than crash.
    const std::string line = "Octree build failed: " + error + "\n";
    Log(line.c_str());
    m_nodes.clear();
    m_entries.clear();
    m_tris.clear();
    m_loose.clear();
    m_nodes.emplace_back();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    InitNode(m_nodes[0], origin, halfWidth);
    nodeCount = 1;
  }

  m_progress.store(100, std::memory_order_relaxed);
  if (api) api->SetProgress(100, nullptr);
  Log("Done\n");
  char line[64];
  std::snprintf(line, sizeof line, "QvOctree nodes: %d.\n", nodeCount);
  Log(line);
  return ok;
}
