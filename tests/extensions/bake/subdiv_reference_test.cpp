// The flat working mesh against the literal model of subdiv_reference.h on
// random meshes: quads and triangles with holes and borders, uv seams, fans
// of valence 3 to 7, a closed box, fins (edges of three faces), loose
// vertices and unused uvs, all numbered in a shuffled order. Three levels of
// every pass with every option must give the same edges and relations, the
// same numbering and bit for bit the same points and uvs.
#include "extensions/bake/subdiv_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "extensions/bake/QvSubdivMesh.h"
#include "extensions/bake/subdiv_test_meshes.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// Comparing the bit patterns is stricter than comparing floats: 0.0f and -0.0f differ here, while
// a NaN equals itself when its bits agree.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Builds the random mesh in grid order, then renumbers vertices, uvs and
// faces at random.
SubdivInput RandomMesh(unsigned seed) {
  // Every choice below draws from this one generator, so the seed fixes the mesh, and adding or
  // moving a draw changes everything that follows it.
  QvTestRandom rnd(seed);
  SubdivInput in;
  // chance(30) holds for the remainders 0 to 29 of 100.
  auto chance = [&](int percent) { return static_cast<int>(rnd.Next() % 100) < percent; };
  auto vertex = [&](float x, float y, float z) {
    // Drawn one at a time, last first: the order of a call's arguments is the
    // compiler's.
    const int crease = chance(80) ? 1 : 0;
    const float dz = rnd.Uniform(-0.3f, 0.3f), dy = rnd.Uniform(-0.2f, 0.2f),
                dx = rnd.Uniform(-0.2f, 0.2f);
    return in.Vertex(x + dx, y + dy, z + dz, crease);
  };
  // Only u is jittered, so each call makes a single draw.
  auto uv = [&](float u, float v) { return in.Uv(u + rnd.Uniform(-0.01f, 0.01f), v); };
  // A face from corner lists, started at a random corner and at times
  // wound the other way.
  auto face = [&](std::vector<int> v, std::vector<int> t) {
    const int n = static_cast<int>(v.size());
    const int start = static_cast<int>(rnd.Next() % n);
    // Vertices and uvs are turned by the same start and reversed together, so each corner keeps
    // its own uv.
    std::rotate(v.begin(), v.begin() + start, v.end());
    std::rotate(t.begin(), t.begin() + start, t.end());
    // A face wound the other way runs its shared sides in the same direction as its neighbour,
    // which tests that edges are found whatever their direction.
    if (chance(20)) {
      std::reverse(v.begin(), v.end());
      std::reverse(t.begin(), t.end());
    }
    in.Face(v, t, chance(30) ? 1 : 0);
  };

  // A grid with holes and split cells; the columns from the seam on take
  // their own uvs.
  const int w = 3 + static_cast<int>(rnd.Next() % 4), h = 3 + static_cast<int>(rnd.Next() % 3);
  // The seam lies between 1 and w - 1, so there is at least one column of cells on either side of
  // it.
  const int seam = 1 + static_cast<int>(rnd.Next() % (w - 1));
  std::vector<int> gv, left, right;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) {
      gv.push_back(vertex(static_cast<float>(i), static_cast<float>(j), 0.0f));
      left.push_back(uv(0.1f * i, 0.1f * j));
      // The -1 only keeps the list in step with at(). It is not read, since a cell uses this list
      // only from column seam on, and its corners lie in columns i and i + 1. In the left list the
      // columns past the seam stay unused, which adds more uvs without a face.
      right.push_back(i >= seam ? uv(0.5f + 0.1f * i, 0.1f * j) : -1);
    }
  auto at = [&](int i, int j) { return j * (w + 1) + i; };
  std::vector<std::pair<int, int>> sides;  // (a, b) of grid faces, for fins
  std::vector<std::pair<int, int>> sideUvs;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (chance(10)) continue;
      const std::vector<int>& t = i >= seam ? right : left;
      const int c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      // A quarter of the cells become two triangles, and d picks the diagonal: 0 gives the corners
      // 0, 1, 2 and 0, 2, 3, while 1 gives 1, 2, 3 and 1, 3, 0. Only the last index can pass 3 and
      // needs the remainder.
      if (chance(25)) {
        const int d = static_cast<int>(rnd.Next() % 2);
        const int a = c[d], b = c[d + 1], cc = c[d + 2], dd = c[(d + 3) % 4];
        face({gv[a], gv[b], gv[cc]}, {t[a], t[b], t[cc]});
        face({gv[a], gv[cc], gv[dd]}, {t[a], t[cc], t[dd]});
      } else {
        face({gv[c[0]], gv[c[1]], gv[c[2]], gv[c[3]]}, {t[c[0]], t[c[1]], t[c[2]], t[c[3]]});
        // Only the first side of an unsplit cell is kept, with the uvs that this cell uses there,
        // so that a fin can share both edges.
        sides.push_back({gv[c[0]], gv[c[1]]});
        sideUvs.push_back({t[c[0]], t[c[1]]});
      }
    }

  // Fins: a quad on a grid side, sharing its uv edge too.
  for (int n = 0; n < 2 && !sides.empty(); ++n) {
    // If the cell below is present too, the fin becomes the third face on this side; otherwise it
    // turns a border side into an interior one. Both fins may pick the same side.
    const size_t s = rnd.Next() % sides.size();
    const int c = vertex(0.5f, 0.5f, 2.0f), d = vertex(0.0f, 0.5f, 2.0f);
    // The two uvs are drawn inside a braced list, which is evaluated from left to right, so the
    // order of the draws is fixed here, unlike among the arguments of a call.
    face({sides[s].first, sides[s].second, c, d},
         {sideUvs[s].first, sideUvs[s].second, uv(0.9f, 0.9f), uv(0.8f, 0.9f)});
  }

  // A fan of 3 to 7 triangles, closed around its centre or open.
  const int spokes = 3 + static_cast<int>(rnd.Next() % 5);
  const bool closed = chance(50);
  const int centre = vertex(10.0f, 0.0f, 1.0f);
  const int centreUv = uv(0.7f, 0.7f);
  std::vector<int> ring, ringUv;
  for (int k = 0; k < spokes; ++k) {
    ring.push_back(vertex(10.0f + std::cos(k * 1.1f), std::sin(k * 1.1f), 0.0f));
    ringUv.push_back(uv(0.7f + 0.05f * k, 0.6f));
  }
  // An open fan leaves out the triangle from the last ring point back to the first, so its centre
  // lies on the border. In a closed fan the centre is interior, with as many edges as spokes.
  for (int k = 0; k < spokes - (closed ? 0 : 1); ++k) {
    const int k1 = (k + 1) % spokes;
    face({centre, ring[k], ring[k1]}, {centreUv, ringUv[k], ringUv[k1]});
  }

  // A closed box, each face with uvs of its own (valence-3 corners, seams
  // everywhere).
  int box[8];
  // The bits of i choose x, y and z in turn: corner 5 is binary 101 and sits near (21, 0, 1)
  // before the jitter.
  for (int i = 0; i < 8; ++i)
    box[i] = vertex(i & 1 ? 21.0f : 20.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 1.0f : 0.0f);
  const int boxFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Each face draws four new uvs, so no uv edge is shared and all of them are borders, while every
  // position edge of the box has two faces.
  for (const auto& f : boxFaces)
    face({box[f[0]], box[f[1]], box[f[2]], box[f[3]]},
         {uv(0, 0), uv(0.2f, 0), uv(0.2f, 0.2f), uv(0, 0.2f)});

  // Loose vertices and unused uvs.
  for (int k = 0; k < 3; ++k) vertex(-5.0f, static_cast<float>(k), 0.0f);
  for (int k = 0; k < 2; ++k) uv(0.95f, 0.05f * k);

  // Renumber everything.
  auto shuffle = [&](std::vector<int>& order) {
    // Swaps each place, from the last down, with one at or before it. Stopping at 1 leaves out the
    // last swap, which could only exchange the first item with itself.
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rnd.Next() % i]);
  };
  std::vector<int> vOrder(in.vertices.size()), tOrder(in.uvs.size()), fOrder(in.faces.size());
  for (size_t i = 0; i < vOrder.size(); ++i) vOrder[i] = static_cast<int>(i);
  for (size_t i = 0; i < tOrder.size(); ++i) tOrder[i] = static_cast<int>(i);
  for (size_t i = 0; i < fOrder.size(); ++i) fOrder[i] = static_cast<int>(i);
  shuffle(vOrder);
  shuffle(tOrder);
  shuffle(fOrder);
  SubdivInput out;
  // vOrder gives the old index for each new place, and vNew is its inverse, which the faces need.
  // The order 2, 0, 1 puts old vertex 2 at place 0, so vNew[2] = 0.
  std::vector<int> vNew(vOrder.size()), tNew(tOrder.size());
  for (size_t i = 0; i < vOrder.size(); ++i) {
    vNew[vOrder[i]] = static_cast<int>(i);
    out.vertices.push_back(in.vertices[vOrder[i]]);
  }
  for (size_t i = 0; i < tOrder.size(); ++i) {
    tNew[tOrder[i]] = static_cast<int>(i);
    out.uvs.push_back(in.uvs[tOrder[i]]);
  }
  for (int f : fOrder) {
    QvSubdivFace face = in.faces[f];
    // Only the used corners are translated; the fourth slot of a triangle is no index and stays as
    // it is.
    for (int k = 0; k < face.count; ++k) {
      face.vertices[k] = vNew[face.vertices[k]];
      face.uvs[k] = tNew[face.uvs[k]];
    }
    out.faces.push_back(face);
  }
  return out;
}

enum class Pass { kPreview, kCage, kMud, kMudUv, kZtl, kZtlUv };
const char* Name(Pass p) {
  // The names are looked up by enum value, so they must stay in the order of Pass.
  static const char* const names[] = {"Preview", "Cage", "Mud", "MudUv", "Ztl", "ZtlUv"};
  return names[static_cast<int>(p)];
}
bool WithUvs(Pass p) { return p == Pass::kCage || p == Pass::kMudUv || p == Pass::kZtlUv; }

// One switch drives both meshes, which works because they offer passes of the same names and
// parameters. Both are therefore sure to get the same call.
template <class Mesh>
void Run(Mesh& m, Pass p, int smoothUvs, int keepBorder, int keepUvBorder) {
  switch (p) {
    case Pass::kPreview:
      m.SubdividePreview(keepBorder);
      break;
    case Pass::kCage:
      m.SubdivideCage(smoothUvs, keepBorder, keepUvBorder);
      break;
    case Pass::kMud:
      m.SubdivideMud(keepBorder);
      break;
    case Pass::kMudUv:
      m.SubdivideMudUv(smoothUvs, keepBorder, keepUvBorder);
      break;
    case Pass::kZtl:
      m.SubdivideZtl(keepBorder);
      break;
    case Pass::kZtlUv:
      m.SubdivideZtlUv(smoothUvs, keepBorder, keepUvBorder);
      break;
  }
}

// The first difference between the two meshes' derived topology, or "".
std::string TopologyDifference(QvSubdivMesh& m, const ReferenceSubdivMesh& r) {
  std::ostringstream out;
  // Compares the stored direction as well as the ends, so an edge entered from the other side
  // counts as a difference.
  auto edges = [&](const std::vector<QvSubdivEdge>& a, const std::vector<QvSubdivEdge>& b,
                   const char* what) {
    if (a.size() != b.size()) {
      out << what << " count " << a.size() << " != " << b.size();
      return false;
    }
    for (size_t e = 0; e < a.size(); ++e)
      if (a[e].a != b[e].a || a[e].b != b[e].b) {
        out << what << " " << e << " differs";
        return false;
      }
    return true;
  };
  // get maps an index to the flat mesh's list. The items must agree in order too, not just as a
  // set, because the order decides how the floats are summed.
  auto lists = [&](auto get, const std::vector<std::vector<int>>& ref, const char* what) {
    for (size_t i = 0; i < ref.size(); ++i) {
      const QvSubdivList l = get(static_cast<int>(i));
      if (std::vector<int>(l.begin(), l.end()) != ref[i]) {
        out << what << " " << i << " differs";
        return false;
      }
    }
    return true;
  };
  // Equal edge counts are established first, since the loops below use the reference's indices on
  // the flat mesh.
  if (!edges(m.Edges(), r.edges, "edge") || !edges(m.UvEdges(), r.uvEdges, "uv edge"))
    return out.str();
  for (size_t f = 0; f < r.faces.size(); ++f) {
    const QvSubdivList s = m.FaceSides(static_cast<int>(f)), t = m.FaceUvSides(static_cast<int>(f));
    for (int k = 0; k < r.faces[f].count; ++k)
      if (s[k] != r.faceSides[f].edges[k] || t[k] != r.faceUvSides[f].edges[k])
        return "sides of face " + std::to_string(f);
  }
  // The chain stops at the first list that differs, so out holds just one message.
  if (!lists([&](int i) { return m.VertexEdges(i); }, r.vertexEdges, "vertexEdges") ||
      !lists([&](int i) { return m.VertexFaces(i); }, r.vertexFaces, "vertexFaces") ||
      !lists([&](int i) { return m.EdgeFaces(i); }, r.edgeFaces, "edgeFaces") ||
      !lists([&](int i) { return m.UvUvEdges(i); }, r.uvUvEdges, "uvUvEdges") ||
      !lists([&](int i) { return m.UvFaces(i); }, r.uvFaces, "uvFaces") ||
      !lists([&](int i) { return m.UvEdgeFaces(i); }, r.uvEdgeFaces, "uvEdgeFaces"))
    return out.str();
  for (size_t v = 0; v < r.vertices.size(); ++v)
    if (m.IsBorderVertex(static_cast<int>(v)) != r.IsBorderVertex(static_cast<int>(v)))
      return "border vertex " + std::to_string(v);
  for (size_t t = 0; t < r.uvs.size(); ++t)
    if (m.IsBorderUv(static_cast<int>(t)) != r.IsBorderUv(static_cast<int>(t)))
      return "border uv " + std::to_string(t);
  for (size_t e = 0; e < r.edges.size(); ++e) {
    const int a = r.edges[e].a, b = r.edges[e].b, i = static_cast<int>(e);
    // Both orders of the ends must find the edge. For an edge from a point to itself the two
    // lookups are the same.
    if (m.FindEdge(a, b) != i || m.FindEdge(b, a) != i || m.IsBorderEdge(i) != r.IsBorderEdge(i))
      return "edge lookup " + std::to_string(e);
  }
  for (size_t e = 0; e < r.uvEdges.size(); ++e) {
    const int a = r.uvEdges[e].a, b = r.uvEdges[e].b, i = static_cast<int>(e);
    if (m.FindUvEdge(a, b) != i || m.FindUvEdge(b, a) != i ||
        m.IsBorderUvEdge(i) != r.IsBorderUvEdge(i))
      return "uv edge lookup " + std::to_string(e);
  }
  return "";
}

// The first difference between the two meshes' results, or "".
std::string ResultDifference(const QvSubdivMesh& m, const ReferenceSubdivMesh& r) {
  // The sizes are compared before the contents, so the loop can index both lists by the
  // reference's length.
  if (m.vertices.size() != r.vertices.size()) return "vertex count";
  for (size_t i = 0; i < r.vertices.size(); ++i) {
    const QvSubdivVertex &a = m.vertices[i], &b = r.vertices[i];
    if (Bits(a.x) != Bits(b.x) || Bits(a.y) != Bits(b.y) || Bits(a.z) != Bits(b.z) ||
        a.wire != b.wire || a.faceUse != b.faceUse)
      return "vertex " + std::to_string(i);
  }
  if (m.uvs.size() != r.uvs.size()) return "uv count";
  for (size_t i = 0; i < r.uvs.size(); ++i)
    if (Bits(m.uvs[i].u) != Bits(r.uvs[i].u) || Bits(m.uvs[i].v) != Bits(r.uvs[i].v))
      return "uv " + std::to_string(i);
  if (m.newFaces.size() != r.newFaces.size()) return "new face count";
  for (size_t i = 0; i < r.newFaces.size(); ++i) {
    const QvSubdivFace &a = m.newFaces[i], &b = r.newFaces[i];
    // All four uv slots are compared even in passes without uvs, where Quad leaves them at their
    // initial values.
    if (a.count != b.count || a.selected != b.selected ||
        !std::equal(a.vertices, a.vertices + 4, b.vertices) || !std::equal(a.uvs, a.uvs + 4, b.uvs))
      return "new face " + std::to_string(i);
  }
  return "";
}

// The callers fill this from a braced list, so the order of the members matters.
struct Options {
  int smoothUvs, keepBorder, keepUvBorder;
};

// Runs three levels of one pass on both meshes, feeding each result back in as the next input. The
// ASSERT macros return only from this function, so after a difference the remaining levels are
// skipped but the other passes and options still run.
void CompareThreeLevels(const SubdivInput& start, Pass pass, Options o, const std::string& what) {
  SubdivInput in = start;
  if (!WithUvs(pass)) in.DropUvs();
  for (int level = 1; level <= 3; ++level) {
    // Both meshes are built anew on each level, since the edges and lists come from filling and
    // not from the pass before.
    QvSubdivMesh mesh;
    ReferenceSubdivMesh reference;
    FillMesh(mesh, in);
    FillMesh(reference, in);
    const std::string where = what + " " + Name(pass) + " smoothUvs " +
                              std::to_string(o.smoothUvs) + " keepBorder " +
                              std::to_string(o.keepBorder) + " keepUvBorder " +
                              std::to_string(o.keepUvBorder) + " level " + std::to_string(level);
    ASSERT_EQ(mesh.hasTriangles, reference.hasTriangles) << where;
    // Has to run before the passes. They append vertices and uvs for which the reference has no
    // lists, and TopologyDifference walks all vertices and uvs.
    ASSERT_EQ(TopologyDifference(mesh, reference), "") << where;
    Run(mesh, pass, o.smoothUvs, o.keepBorder, o.keepUvBorder);
    Run(reference, pass, o.smoothUvs, o.keepBorder, o.keepUvBorder);
    ASSERT_EQ(ResultDifference(mesh, reference), "") << where;
    in = NextInput(mesh, WithUvs(pass));
  }
}

void CompareEveryPass(const SubdivInput& start, const std::string& what) {
  // Passes with uvs try all 8 option sets, the others only the 2 values of keepBorder. Bit 0 is
  // keepBorder, bit 1 smoothUvs and bit 2 keepUvBorder, so 5 means both borders kept and no uv
  // smoothing.
  for (Pass pass :
       {Pass::kPreview, Pass::kCage, Pass::kMud, Pass::kMudUv, Pass::kZtl, Pass::kZtlUv})
    for (int bits = 0; bits < (WithUvs(pass) ? 8 : 2); ++bits)
      CompareThreeLevels(start, pass, {bits >> 1 & 1, bits & 1, bits >> 2 & 1}, what);
}

TEST(SubdivReference, RandomMeshesMatchBitForBit) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const SubdivInput mesh = RandomMesh(seed);
    // Guards against a mesh so small that the comparison would pass without testing much.
    ASSERT_GT(mesh.faces.size(), 20u);
    CompareEveryPass(mesh, "seed " + std::to_string(seed));
  }
}

// Corners that all refer to one uv make a uv edge from it to itself; a face
// that names a vertex twice makes an edge from it to itself too.
TEST(SubdivReference, EdgesFromAPointToItselfMatch) {
  // The uvs are dropped once here, before the passes with uvs run as well, so that those meet the
  // uv edges from a uv to itself.
  SubdivInput one = RandomMesh(7);
  one.DropUvs();
  CompareEveryPass(one, "one uv");
  SubdivInput twice = RandomMesh(8);
  // Gives the sides 0-1, 1-1 and 1-0: one edge from a vertex to itself, and one edge that lists
  // this face twice.
  twice.Face({0, 1, 1}, {0, 1, 1});
  // Here vertex 2 is named twice without being its own neighbour. The sides 2-3, 3-2, 2-4 and 4-2
  // make only two edges, and each of them lists the face twice.
  twice.Face({2, 3, 2, 4}, {2, 3, 2, 4});
  CompareEveryPass(twice, "vertex named twice");
}

}  // namespace
