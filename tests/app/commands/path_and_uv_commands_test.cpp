// "select_path" and "unify_uvs" through the dispatcher, and the fast search
// and merge against their literal versions on random input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/commands/QvCommandFixture.h"
#include "app/commands/selection_reference.h"
#include "fixtures/QvMeshFixtures.h"
#include "scene/QvEditStep.h"

namespace {

using Ends = std::vector<std::pair<int, int>>;
using Ids = std::vector<int>;
using Steps = std::vector<std::string>;

// ---- select_path ------------------------------------------------------------------

TEST_F(CommandTest, PathAlongAGridRowSelectsItsEdges) {
  const int w = 5;
  BuildQuadGrid(scene, w, 2);
  SelectVerts({GridAt(w, 4, 1), GridAt(w, 1, 1)});
  NewLog();
  EXPECT_EQ(Run("select_path"), Steps{"select_path"});
  EXPECT_EQ(SelEdges(), Edges({{GridAt(w, 1, 1), GridAt(w, 2, 1)},
                               {GridAt(w, 2, 1), GridAt(w, 3, 1)},
                               {GridAt(w, 3, 1), GridAt(w, 4, 1)}}));
  EXPECT_TRUE(SelVerts().empty());
  EXPECT_NE(NewLog().find("Selected 18 verts\n"), std::string::npos);
  EXPECT_EQ(frame.HistoryEnabled(), 1);
}

TEST_F(CommandTest, PathBetweenNeighboursIsTheirEdge) {
  BuildQuadGrid(scene, 2, 2);
  SelectVerts({4, 5});
  Run("select_path");
  EXPECT_EQ(SelEdges(), Edges({{4, 5}}));
}

TEST_F(CommandTest, PathTakesTheLowerIndexNeighbourOnTies) {
  // From 0 to 4 across one quad there are two paths, through 1 and through
  // 3; the end steps back to its lowest-index neighbour nearer the start.
  BuildQuadGrid(scene, 2, 2);
  SelectVerts({0, 4});
  Run("select_path");
  EXPECT_EQ(SelEdges(), Edges({{0, 1}, {1, 4}}));
}

TEST_F(CommandTest, PathAcrossShellsChangesNothingAndRecordsNoStep) {
  BuildQuadGrid(scene, 1, 1);
  BuildQuadGrid(scene, 1, 1);
  SelectVerts({0, 6});
  scene.SetEdgeSelected(0, 1);
  EXPECT_TRUE(Run("select_path").empty());
  EXPECT_EQ(SelVerts(), (Ids{0, 6}));
  EXPECT_EQ(SelEdges(), Ids{0});
  EXPECT_EQ(frame.HistoryEnabled(), 1);
  // Undo recording still works for the next command.
  EXPECT_EQ(Run("to_edges"), Steps{"to_edges"});
}

TEST_F(CommandTest, PathBetweenTwoEdgesRunsFromTheirFirstEnds) {
  const int w = 4;
  BuildQuadGrid(scene, w, 1);
  const int left = scene.FindEdge(GridAt(w, 0, 0), GridAt(w, 0, 1));
  const int right = scene.FindEdge(GridAt(w, 4, 0), GridAt(w, 4, 1));
  scene.SetEdgeSelected(left, 1);
  scene.SetEdgeSelected(right, 1);
  const int a = scene.m_edges[left].v1, b = scene.m_edges[right].v1;
  ASSERT_EQ(a, GridAt(w, 0, 0));
  ASSERT_EQ(b, GridAt(w, 4, 0));
  EXPECT_EQ(Run("select_path"), Steps{"select_path"});
  Ends expected = {{GridAt(w, 0, 0), GridAt(w, 0, 1)}, {GridAt(w, 4, 0), GridAt(w, 4, 1)}};
  for (int i = 0; i < 4; ++i) expected.push_back({GridAt(w, i, 0), GridAt(w, i + 1, 0)});
  EXPECT_EQ(SelEdges(), Edges(expected));
  EXPECT_TRUE(SelVerts().empty());
}

TEST_F(CommandTest, TwoEdgesWithOneFirstEndOnlySelectThatVertex) {
  BuildQuadGrid(scene, 2, 1);
  SelectEdges({{0, 1}, {0, 3}});
  ASSERT_EQ(scene.m_edges[scene.FindEdge(0, 1)].v1, 0);
  ASSERT_EQ(scene.m_edges[scene.FindEdge(0, 3)].v1, 0);
  EXPECT_TRUE(Run("select_path").empty());
  EXPECT_EQ(SelVerts(), Ids{0});
  EXPECT_EQ(SelEdges().size(), 2u);
}

TEST_F(CommandTest, OtherSelectionsLeaveEverythingAsItWas) {
  BuildQuadGrid(scene, 2, 2);
  SelectVerts({0, 4, 8});
  EXPECT_TRUE(Run("select_path").empty());
  EXPECT_EQ(SelVerts(), (Ids{0, 4, 8}));
  EXPECT_TRUE(SelEdges().empty());
  Run("sel_none");
  SelectVerts({0});
  SelectEdges({{1, 2}});
  EXPECT_TRUE(Run("select_path").empty());
  EXPECT_EQ(SelVerts(), Ids{0});
}

TEST_F(CommandTest, PathIsMirroredWithSymmetryOn) {
  const int w = 4;
  BuildQuadGrid(scene, w, 2);  // symmetric about x = 2
  scene.AddSymmetryPlane(2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "X", 1, 0);
  scene.ActivateSymPlaneByName("X");
  ASSERT_GE(scene.GetActiveSymPlane(), 0);
  scene.m_symmetryOn = 1;
  SelectVerts({GridAt(w, 0, 0), GridAt(w, 0, 2)});
  SelectEdges({{GridAt(w, 1, 0), GridAt(w, 2, 0)}});  // selected before: mirrored too
  EXPECT_EQ(Run("select_path"), Steps{"select_path"});
  EXPECT_EQ(SelEdges(), Edges({{GridAt(w, 0, 0), GridAt(w, 0, 1)},
                               {GridAt(w, 0, 1), GridAt(w, 0, 2)},
                               {GridAt(w, 4, 0), GridAt(w, 4, 1)},
                               {GridAt(w, 4, 1), GridAt(w, 4, 2)},
                               {GridAt(w, 1, 0), GridAt(w, 2, 0)},
                               {GridAt(w, 2, 0), GridAt(w, 3, 0)}}));
}

// With symmetry on, the path and the edges selected before it take the
// edges whose midpoints lie nearest to their mirrored midpoints, as the
// one-edge scan finds them: on random meshes with hidden edges, after
// vertices moved in an edit step and with the scene's index kept from the
// run before.
TEST_F(CommandTest, MirroredPathAgreesWithTheScanOnRandomMeshes) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    QvTestRandom rnd(seed);
    const int w = 4 + 2 * static_cast<int>(rnd.Next() % 3), h = 3;
    BuildQuadGrid(scene, w, h);  // symmetric about x = w / 2
    for (int k = 0; k < 12; ++k) {
      // z first: the order of a call's arguments is the compiler's.
      const float z = rnd.Uniform(-0.05f, 0.05f), y = rnd.Uniform(-0.5f, h + 0.5f);
      const int v = scene.AddVertexAt(rnd.Uniform(-0.5f, w + 0.5f), y, z);
      scene.AddEdge(v, static_cast<int>(rnd.Next() % v), 0);
    }
    scene.UpdateGeometry(0, 0);
    for (int e = 0; e < scene.m_numEdges; ++e)
      if (rnd.Next() % 6 == 0) scene.m_edges[e].visible = 0;
    scene.AddSymmetryPlane(0.5f * static_cast<float>(w), 0, 0, 1, 0, 0, "X", 1, 0);
    scene.ActivateSymPlaneByName("X");
    scene.m_symTolerance = seed % 2 ? 10 : 500;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      if (round == 1) {
        QvEditStep step(scene, "move", 1);
        for (int k = 0; k < 4; ++k) {
          const int v = static_cast<int>(rnd.Next() % scene.m_numVertices);
          scene.m_vertices[v].y += rnd.Uniform(-0.2f, 0.2f);
          step.Moved(v);
        }
      }
      const int a = GridAt(w, static_cast<int>(rnd.Next() % (w + 1)), 0);
      const int b = GridAt(w, static_cast<int>(rnd.Next() % (w + 1)), h);
      const int before = static_cast<int>(rnd.Next() % scene.m_numEdges);
      auto select = [&] {
        scene.ClearSelection();
        SelectVerts({a, b});
        scene.SetEdgeSelected(before, 1);
      };
      select();
      scene.m_symmetryOn = 0;
      Run("select_path");
      const Ids path = SelEdges();
      std::vector<int> expected(static_cast<size_t>(scene.m_numEdges), 0);
      for (int e : path) {
        expected[e] = 1;
        const int m = scene.FindMirrorEdge(e);
        if (m != -1) expected[m] = 1;
      }
      select();
      scene.m_symmetryOn = 1;
      Run("select_path");
      for (int e = 0; e < scene.m_numEdges; ++e)
        ASSERT_EQ(scene.m_edges[e].selected != 0, expected[e] != 0) << "edge " << e;
    }
  }
}

TEST(ShortestPath, AgreesWithTheLiteralSearchOnRandomMeshes) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    QvTestScene scene;
    QvTestRandom rnd(seed);
    const int w = 4 + static_cast<int>(rnd.Next() % 4), h = 3 + static_cast<int>(rnd.Next() % 3);
    BuildQuadGrid(scene, w, h);
    for (int k = 0; k < 5; ++k) {
      const int a = static_cast<int>(rnd.Next() % scene.m_numVertices);
      const int b = static_cast<int>(rnd.Next() % scene.m_numVertices);
      scene.AddEdge(a, b, 0);
    }
    for (int k = 0; k < 4; ++k)
      scene.DeleteEdge(static_cast<int>(rnd.Next() % scene.m_numEdges), 0);
    BuildQuadGrid(scene, 1, 2);  // another shell, never allowed
    scene.UpdateGeometry(0, 0);
    const int start = static_cast<int>(rnd.Next() % ((w + 1) * (h + 1)));
    for (int v = 0; v < scene.m_numVertices; ++v) scene.SetVertexSelected(v, v == start);
    scene.SelectConnected();
    std::vector<int> allowed;
    scene.SaveVertexSelection(allowed);
    // The shell found from the start alone is what growing reached.
    const std::vector<int> shell = scene.VertexShell(start);
    std::vector<int> inShell(static_cast<size_t>(scene.m_numVertices), 0);
    for (int v : shell) inShell[v] += 1;
    ASSERT_EQ(inShell, allowed);
    // Every end in the shell: the whole tree of predecessors is compared.
    for (int end = 0; end < scene.m_numVertices; ++end) {
      if (!allowed[end] || end == start) continue;
      scene.ClearVertexSelection();
      scene.SelectShortestPath(start, end, allowed);
      std::vector<int> fast;
      scene.SaveVertexSelection(fast);
      ASSERT_EQ(fast, ref::PathVertices(scene, start, end, allowed)) << start << " to " << end;
      // The same search held to the shell selects the same vertices and
      // names them.
      scene.ClearVertexSelection();
      std::vector<int> named = scene.SelectShortestPathInShell(start, end, shell);
      std::vector<int> local;
      scene.SaveVertexSelection(local);
      ASSERT_EQ(local, fast) << start << " to " << end;
      std::vector<int> namedFlags(static_cast<size_t>(scene.m_numVertices), 0);
      for (int v : named) namedFlags[v] = 1;
      ASSERT_EQ(namedFlags, fast) << start << " to " << end;
    }
  }
}

// ---- unify_uvs --------------------------------------------------------------------

struct UvCase {
  const char* what;
  std::vector<std::pair<float, float>> uvs;
  std::vector<int> corners;  // one quad's four uv corners
  std::vector<std::pair<float, float>> expectUvs;
  std::vector<int> expectCorners;
};

TEST_F(CommandTest, UnifyUvsMergesWhatLiesWithinTheDistance) {
  const std::vector<UvCase> cases = {
      {"same place",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}},
       {0, 1, 2, 1},
       {{0.5f, 0.5f}, {1, 0}},
       {0, 0, 1, 0}},
      {"0.00005 apart",
       {{0.2f, 0.2f}, {0.20005f, 0.2f}},
       {0, 1, 0, 1},
       {{0.2f, 0.2f}},
       {0, 0, 0, 0}},
      {"0.0002 apart",
       {{0.2f, 0.2f}, {0.2002f, 0.2f}},
       {0, 1, 0, 1},
       {{0.2f, 0.2f}, {0.2002f, 0.2f}},
       {0, 1, 0, 1}},
      {"first of a group kept",
       {{0, 0}, {1, 1}, {0, 0}},
       {0, 1, 2, 2},
       {{0, 0}, {1, 1}},
       {0, 1, 0, 0}},
      {"no texture coordinates", {{0, 0}}, {-1, -1, -1, -1}, {{0, 0}}, {-1, -1, -1, -1}},
      {"nothing near",
       {{0, 0}, {0.5f, 0}, {0, 0.5f}, {1, 1}},
       {3, 2, 1, 0},
       {{0, 0}, {0.5f, 0}, {0, 0.5f}, {1, 1}},
       {3, 2, 1, 0}},
      {"no uvs", {}, {-1, -1, -1, -1}, {}, {-1, -1, -1, -1}},
      // A chain: the third lies within reach of the second but not of the
      // first, which the second joined; it starts a group of its own.
      {"chain",
       {{0, 0}, {0.00008f, 0}, {0.00016f, 0}},
       {0, 1, 2, 2},
       {{0, 0}, {0.00016f, 0}},
       {0, 0, 1, 1}},
  };
  BuildQuadGrid(scene, 1, 1);
  for (const UvCase& c : cases) {
    SCOPED_TRACE(c.what);
    scene.m_uvs.clear();
    for (auto [u, v] : c.uvs) {
      QvUV uv;
      uv.u = u;
      uv.v = v;
      scene.m_uvs.push_back(uv);
    }
    scene.m_numUVs = static_cast<int>(scene.m_uvs.size());
    for (int k = 0; k < 4; ++k) scene.m_faces[0].uv[k] = c.corners[k];
    EXPECT_EQ(Run("unify_uvs"), Steps{"unify_uvs"});
    ASSERT_EQ(scene.m_numUVs, static_cast<int>(c.expectUvs.size()));
    ASSERT_EQ(scene.m_uvs.size(), c.expectUvs.size());
    for (size_t i = 0; i < c.expectUvs.size(); ++i) {
      EXPECT_EQ(scene.m_uvs[i].u, c.expectUvs[i].first) << i;
      EXPECT_EQ(scene.m_uvs[i].v, c.expectUvs[i].second) << i;
      EXPECT_EQ(scene.m_uvs[i].userFlag, 0);
      EXPECT_EQ(scene.m_uvs[i].userValue, -1);
    }
    EXPECT_EQ(std::vector<int>(scene.m_faces[0].uv, scene.m_faces[0].uv + 4), c.expectCorners);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

std::vector<QvUV> RandomUvs(QvTestRandom& rnd, int count, bool clustered) {
  std::vector<QvUV> uvs(count);
  for (QvUV& uv : uvs) {
    if (clustered) {
      // Cluster centres 0.01 apart, members within 0.00003 of theirs: no
      // chains, so the rule as stated and the mended one agree.
      uv.u = static_cast<float>(rnd.Next() % 20) * 0.01f + rnd.Uniform(-0.00003f, 0.00003f);
      uv.v = static_cast<float>(rnd.Next() % 20) * 0.01f + rnd.Uniform(-0.00003f, 0.00003f);
    } else {
      uv.u = rnd.Uniform(0.0f, 0.002f);
      uv.v = rnd.Uniform(-0.002f, 0.0f);
    }
  }
  return uvs;
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(UnifyUvs, AgreesWithTheLiteralMergeOnRandomUvs) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const bool clustered = seed % 2 == 0;
    QvTestRandom rnd(seed);
    QvTestScene scene;
    BuildQuadGrid(scene, 6, 6);
    scene.m_uvs = RandomUvs(rnd, 400, clustered);
    if (seed % 4 == 1) {
      // Thousands of cells, most of them with a single uv.
      std::vector<QvUV> spread = RandomUvs(rnd, 3000, false);
      for (QvUV& uv : spread) {
        uv.u *= 100.0f;
        uv.v *= 100.0f;
      }
      scene.m_uvs.insert(scene.m_uvs.end(), spread.begin(), spread.end());
    }
    if (seed % 3 == 0) {
      // Uvs that lie nowhere, and copies far out on both sides of zero,
      // where the cells' coordinates are large and negative.
      const float nowhere[] = {std::nanf(""), INFINITY, -INFINITY};
      for (int k = 0; k < 60; ++k) {
        QvUV& uv = scene.m_uvs[rnd.Next() % 400];
        if (k < 6) {
          uv.u = nowhere[k % 3];
        } else {
          uv.u = (k % 2 ? -1.0f : 1.0f) * (12345.678f + static_cast<float>(k % 7) * 0.00005f);
          uv.v = -98765.4f + static_cast<float>(k % 5) * 0.00007f;
        }
      }
    }
    scene.m_numUVs = static_cast<int>(scene.m_uvs.size());
    for (int f = 0; f < scene.m_numFaces; ++f)
      for (int k = 0; k < 4; ++k) scene.m_faces[f].uv[k] = static_cast<int>(rnd.Next() % 401) - 1;
    std::vector<std::vector<int>> before;
    for (int f = 0; f < scene.m_numFaces; ++f)
      before.emplace_back(scene.m_faces[f].uv, scene.m_faces[f].uv + 4);
    const std::vector<QvUV> input = scene.m_uvs;

    std::vector<QvUV> expectUvs;
    const std::vector<int> index = ref::MergeFirstKept(input, expectUvs);
    if (clustered) {
      std::vector<QvUV> stated;
      EXPECT_EQ(ref::MergeAsStated(input, stated), index);
      EXPECT_EQ(stated.size(), expectUvs.size());
    }
    scene.UnifyUVs();
    ASSERT_EQ(scene.m_numUVs, static_cast<int>(expectUvs.size()));
    for (size_t i = 0; i < expectUvs.size(); ++i) {
      // Bit for bit: a uv that lies nowhere stays as it was.
      EXPECT_EQ(Bits(scene.m_uvs[i].u), Bits(expectUvs[i].u)) << i;
      EXPECT_EQ(Bits(scene.m_uvs[i].v), Bits(expectUvs[i].v)) << i;
    }
    for (int f = 0; f < scene.m_numFaces; ++f) {
      for (int k = 0; k < 4; ++k) {
        const int old = before[f][k];
        const int now = scene.m_faces[f].uv[k];
        EXPECT_EQ(now, old < 0 ? old : index[old]);
        EXPECT_LT(now, scene.m_numUVs);  // every corner names a uv of the new list
      }
    }
  }
}

}  // namespace
