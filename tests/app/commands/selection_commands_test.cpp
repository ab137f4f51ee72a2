// The selection commands run through the dispatcher on small meshes: what
// each selects, the undo step it records, and the walks against literal
// scan-everything versions on random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/commands/QvCommandFixture.h"
#include "app/commands/QvSelectionCommands.h"
#include "app/commands/selection_reference.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

using Ends = std::vector<std::pair<int, int>>;
using Ids = std::vector<int>;

// ---- whole sets and conversions ------------------------------------------------

// Two quads and, on their right, a triangle of 2, 5 and a vertex 6 beside
// them; and a lone vertex 7:
//   3 - 4 - 5
//   |   |   |  6
//   0 - 1 - 2
class MixedMeshTest : public CommandTest {
 protected:
  // The strip brings vertices 0 to 5, so the two added here become 6 and 7. Edges 2-6 and 5-6
  // close a triangle with the strip's right side 2-5, and the scene makes that face itself: no
  // face is added by hand, yet the table test counts three.
  MixedMeshTest() {
    BuildQuadStrip(scene);
    scene.AddVertexAt(3.0f, 0.5f, 0.0f);
    scene.AddEdge(2, 6, 0);
    scene.AddEdge(5, 6, 0);
    scene.AddVertexAt(9.0f, 9.0f, 0.0f);
    scene.UpdateGeometry(0, 0);
    // Faces are looked up by their corners, so the tests don't depend on the order in which the
    // scene numbered them.
    quad0 = scene.FaceWithCorners({0, 1, 4, 3}, true);
    quad1 = scene.FaceWithCorners({1, 2, 5, 4}, true);
    tri = scene.FaceWithCorners({2, 6, 5}, true);
  }
  int quad0 = -1, quad1 = -1, tri = -1;
};

// One row: the selection before the command and the whole selection expected after it. Edges are
// given by their ends and faces by letters, as their indices depend on how the mesh was built.
struct SelectionCase {
  const char* command;
  Ids verts;
  Ends edges;
  std::vector<char> faces;  // 'a' quad0, 'b' quad1, 't' triangle
  Ids expectVerts;
  Ends expectEdges;
  std::vector<char> expectFaces;
};

// The face indices are checked first, because the rows would otherwise select and compare with an
// index that names no face.
TEST_F(MixedMeshTest, CommandsSelectAsTheTableSays) {
  ASSERT_EQ(scene.m_numFaces, 3);
  ASSERT_GE(quad0, 0);
  ASSERT_GE(quad1, 0);
  ASSERT_GE(tri, 0);
  const Ids all = {0, 1, 2, 3, 4, 5, 6, 7};
  // Some rows follow from the mesh's shape. Shrinking 0 to 5 leaves nothing, since each of them
  // lies on an edge with a single face, such as 0-1 or 4-5. Edge 2-5 becomes two faces because
  // quad1 and the triangle share it. With 0, 1, 4, 3, 2 and 6 selected only quad0 has all its
  // corners, as the other two faces also need 5.
  const std::vector<SelectionCase> cases = {
      {"select_allverts", {0}, {{0, 1}}, {'a'}, all, {{0, 1}}, {'a'}},
      {"select_alledges", {0}, {}, {}, {0}, EdgeEnds(scene), {}},
      {"select_allfaces", {}, {}, {}, {}, {}, {'a', 'b', 't'}},
      {"select_triangles", {}, {}, {'a'}, {}, {}, {'a', 't'}},
      {"sel_none", all, {{0, 1}, {4, 5}}, {'a', 't'}, {}, {}, {}},
      {"invert_selectv", {0, 7}, {}, {}, {1, 2, 3, 4, 5, 6}, {}, {}},
      {"invert_selectf", {}, {}, {'b'}, {}, {}, {'a', 't'}},
      {"filter_verts", {1}, {{0, 1}}, {'a'}, {1}, {}, {}},
      {"filter_edges", {1}, {{0, 1}}, {'a'}, {}, {{0, 1}}, {}},
      {"filter_faces", {1}, {{0, 1}}, {'a'}, {}, {}, {'a'}},
      {"to_verts", {7}, {{2, 6}}, {'a'}, {0, 1, 2, 3, 4, 6, 7}, {}, {}},
      {"to_edges", {1}, {}, {}, {}, {{0, 1}, {1, 2}, {1, 4}}, {}},
      {"to_edges", {}, {}, {'t'}, {}, {{2, 6}, {5, 6}, {2, 5}}, {}},
      // A vertex without edges has no edges to become.
      {"to_edges", {7}, {}, {}, {7}, {}, {}},
      {"to_faces", {1}, {}, {}, {}, {}, {'a', 'b'}},
      {"to_faces", {}, {{2, 5}}, {}, {}, {}, {'b', 't'}},
      {"to_cedges", {0, 1, 4}, {{5, 6}}, {}, {}, {{0, 1}, {1, 4}, {5, 6}}, {}},
      // Three corners of a quad do not make it.
      {"to_cfaces", {0, 1, 4}, {}, {}, {}, {}, {}},
      {"to_cfaces", {0, 1, 4, 3, 2, 6}, {}, {}, {}, {}, {'a'}},
      {"grow_verts", {0}, {}, {}, {0, 1, 3}, {}, {}},
      {"shrink_verts", {0, 1, 2, 3, 4, 5}, {}, {}, {}, {}, {}},
      {"to_shell", {6}, {}, {}, {0, 1, 2, 3, 4, 5, 6}, {}, {}},
      {"to_full_shell", {}, {{0, 1}}, {}, {0, 1, 2, 3, 4, 5, 6}, EdgeEnds(scene), {'a', 'b', 't'}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.command);
    // The rows share one mesh, so each starts by dropping what the row before left selected.
    Run("sel_none");
    // Any letter other than 'a' and 'b' stands for the triangle.
    auto face = [this](char k) { return k == 'a' ? quad0 : k == 'b' ? quad1 : tri; };
    SelectVerts(c.verts);
    SelectEdges(c.edges);
    for (char k : c.faces) scene.SetFaceSelected(face(k), 1);
    // The command must record exactly one undo step, named after itself.
    EXPECT_EQ(Run(c.command), std::vector<std::string>{c.command});
    EXPECT_EQ(SelVerts(), c.expectVerts);
    EXPECT_EQ(SelEdges(), Edges(c.expectEdges));
    Ids faces;
    for (char k : c.expectFaces) faces.push_back(face(k));
    // The row's letters need not be in index order, while the list they are compared with is.
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(SelFaces(), faces);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

TEST_F(MixedMeshTest, InvertingEdgesFlipsEveryFlag) {
  SelectEdges({{0, 1}, {2, 6}});
  Run("invert_selecte");
  // Two edges were selected, so all but those two must be now. The count alone would not tell
  // which, hence the look at edge 0-1.
  EXPECT_EQ(SelEdges().size(), static_cast<size_t>(scene.m_numEdges - 2));
  EXPECT_EQ(scene.m_edges[scene.FindEdge(0, 1)].selected, 0);
}

// Puts vertices 1 and 4, the edge between them and quad1 into group 2, then runs the group
// commands first with no single active group and then with group 2 active.
TEST_F(MixedMeshTest, GroupSelectionWithoutOneActiveGroupSelectsEverything) {
  scene.m_vertices[1].group = 2;
  scene.m_vertices[4].group = 2;
  scene.m_edges[scene.FindEdge(1, 4)].group = 2;
  scene.m_faces[quad1].group = 2;
  scene.SetVertexSelected(0, 1);
  // 0: none active, or two.
  scene.SetActiveGroup(0);
  EXPECT_EQ(Run("select_group_verts"), std::vector<std::string>{"select_group_verts"});
  EXPECT_EQ(SelVerts().size(), 8u);
  Run("select_group_faces");
  EXPECT_EQ(SelFaces().size(), 3u);
  scene.SetActiveGroup(2);
  // Earlier in this test the same command selected all 8 vertices; with group 2 active it must
  // come down to the two that carry it.
  Run("select_group_verts");
  EXPECT_EQ(SelVerts(), (Ids{1, 4}));
  Run("select_group_edges");
  EXPECT_EQ(SelEdges(), Edges({{1, 4}}));
  Run("select_group_faces");
  EXPECT_EQ(SelFaces(), Ids{quad1});
}

TEST_F(MixedMeshTest, SelListsTheSelectedElementsAndRecordsNoStep) {
  scene.SetVertexSelected(1, 1);
  scene.SetEdgeSelected(scene.FindEdge(1, 4), 1);
  scene.SetFaceSelected(quad0, 1);
  // Called for its effect: it passes over what has been logged so far, so the later call returns
  // only what the command writes.
  NewLog();
  EXPECT_TRUE(Run("sel").empty());
  const QvFace& f = scene.m_faces[quad0];
  auto list = [](const std::vector<int>& l) {
    std::string s;
    for (int i : l) s += " " + std::to_string(i);
    return s;
  };
  // All four slots are listed, as the command prints them for a face.
  auto corners = [](const int* a) {
    std::string s;
    for (int k = 0; k < 4; ++k) s += " " + std::to_string(a[k]);
    return s;
  };
  const int e14 = scene.FindEdge(1, 4);
  // Built from the scene's own lists, so the test fixes the layout and order of the listing and
  // not the numbering. The uv corners read -1 because this mesh has no texture coordinates. The
  // last line matches only while the measured time prints as zero.
  const std::string expected =
      "sel\n\n\nvert 1\n==========\nedges:" + list(scene.m_vertices[1].edges) +
      "\nfaces:" + list(scene.m_vertices[1].faces) + "\n\nedge " + std::to_string(e14) +
      "\n==========\nfaces:" + list(scene.m_edges[e14].faces) + "\n\nface " +
      std::to_string(quad0) + "\n==========\nverts:" + corners(f.v) + "\nuv's: -1 -1 -1 -1" +
      "\nedges's:" + corners(f.e) + "\n\nstopwatch 0.000000 seconds \n";
  EXPECT_EQ(NewLog(), expected);
  EXPECT_EQ(scene.m_vertices[1].edges, (Ids{0, 1, 3}));  // the strip's edges 1-0, 1-2, 1-4
}

// ---- loops, rings and borders ----------------------------------------------------

TEST_F(CommandTest, LoopRunsAlongAGridRowToTheBorder) {
  BuildQuadGrid(scene, 4, 4);
  const int w = 4;
  SelectEdges({{GridAt(w, 1, 2), GridAt(w, 2, 2)}});
  EXPECT_EQ(Run("select_loop"), std::vector<std::string>{"select_loop"});
  Ends row;
  for (int i = 0; i < 4; ++i) row.push_back({GridAt(w, i, 2), GridAt(w, i + 1, 2)});
  EXPECT_EQ(SelEdges(), Edges(row));
}

// Vertices 8 to 15 form the middle ring of the tube. The remainder closes it: for i = 7 the edge
// runs from 15 back to 8. With no border to stop at, the walk must end when it comes back round.
TEST_F(CommandTest, LoopClosesAroundATube) {
  BuildTube(scene, 8, 2);
  ASSERT_EQ(scene.m_numFaces, 16);
  SelectEdges({{8 + 3, 8 + 4}});
  Run("select_loop");
  Ends ring;
  for (int i = 0; i < 8; ++i) ring.push_back({8 + i, 8 + (i + 1) % 8});
  EXPECT_EQ(SelEdges(), Edges(ring));
}

// A border edge is walked along the border instead of straight on through the vertices, so all 8
// outer edges of the 2 by 2 grid are taken, corners included.
TEST_F(CommandTest, LoopOnABorderEdgeTakesTheWholeBorder) {
  BuildQuadGrid(scene, 2, 2);
  BuildQuadGrid(scene, 1, 1);  // a second shell keeps its own border
  SelectEdges({{GridAt(2, 0, 0), GridAt(2, 1, 0)}});
  Run("select_loop");
  EXPECT_EQ(SelEdges(), Edges({{0, 1}, {1, 2}, {2, 5}, {5, 8}, {8, 7}, {7, 6}, {6, 3}, {3, 0}}));
}

// The diagonal splits the quad between the rungs at 2 and 3. The rung at 2 is still reached from
// the quad on its left, but the ring can't cross the triangle behind it, so the rungs at 3 and 4
// stay unselected.
TEST_F(CommandTest, RingCrossesTheStripAndStopsAtATriangle) {
  BuildQuadGrid(scene, 4, 1);
  const int w = 4;
  // Quad 2 becomes two triangles.
  scene.AddEdge(GridAt(w, 2, 0), GridAt(w, 3, 1), 1);
  SelectEdges({{GridAt(w, 1, 0), GridAt(w, 1, 1)}});
  EXPECT_EQ(Run("select_ring"), std::vector<std::string>{"select_ring"});
  Ends rungs;
  for (int i = 0; i <= 2; ++i) rungs.push_back({GridAt(w, i, 0), GridAt(w, i, 1)});
  EXPECT_EQ(SelEdges(), Edges(rungs));
}

// Started from the rung at 1, the ring goes one step to the left border and two to the right,
// which gives the four rungs at 0 to 3 within the middle row of quads.
TEST_F(CommandTest, RingRunsBothWaysToTheBorder) {
  BuildQuadGrid(scene, 3, 3);
  const int w = 3;
  SelectEdges({{GridAt(w, 1, 1), GridAt(w, 1, 2)}});
  Run("select_ring");
  Ends rungs;
  for (int i = 0; i <= 3; ++i) rungs.push_back({GridAt(w, i, 1), GridAt(w, i, 2)});
  EXPECT_EQ(SelEdges(), Edges(rungs));
}

// A walk that called itself once per edge would nest up to 200000 calls deep here and could run
// out of stack, so this also guards the walks' use of memory on long strips.
TEST_F(CommandTest, ALoopOfTwoHundredThousandEdgesIsSelected) {
  const int w = 200000;
  BuildQuadGrid(scene, w, 2);
  SelectEdges({{GridAt(w, w / 2, 1), GridAt(w, w / 2 + 1, 1)}});
  Run("select_loop");
  const Ids row = SelEdges();
  ASSERT_EQ(row.size(), static_cast<size_t>(w));
  EXPECT_EQ(row.front(), scene.FindEdge(GridAt(w, 0, 1), GridAt(w, 1, 1)));
  // The border of the same grid, through shared ends.
  Run("sel_none");
  SelectEdges({{GridAt(w, 7, 0), GridAt(w, 8, 0)}});
  Run("select_loop");
  // The border is the two long sides of 200000 edges and the two short ones of 2 each: 400004
  // edges.
  EXPECT_EQ(SelEdges().size(), static_cast<size_t>(2 * w + 4));
  // And the ring across the strip of quads under the row.
  Run("sel_none");
  SelectEdges({{GridAt(w, 5, 0), GridAt(w, 5, 1)}});
  Run("select_ring");
  // A strip of 200000 quads has one rung more than it has quads, 200001.
  EXPECT_EQ(SelEdges().size(), static_cast<size_t>(w + 1));
}

// ---- shell borders ---------------------------------------------------------------

TEST_F(CommandTest, SelBorderOnAClosedShellSelectsNothingInOneStep) {
  BuildCube(scene);
  ASSERT_EQ(scene.m_numFaces, 6);
  scene.SetVertexSelected(3, 1);
  EXPECT_EQ(Run("sel_border"), std::vector<std::string>{"sel_border"});
  EXPECT_TRUE(SelVerts().empty());
  EXPECT_EQ(frame.HistoryEnabled(), 1);
}

// The commands grow the selection to its shell before they look at the border, so the centre alone
// is enough to reach the 8 border vertices. The second grid has none of its vertices selected and
// must stay out of every result.
TEST_F(CommandTest, ShellBorderCommands) {
  BuildQuadGrid(scene, 2, 2);  // centre 4, the rest on the border
  BuildQuadGrid(scene, 1, 1);  // 9..12, untouched
  const Ids border = {0, 1, 2, 3, 5, 6, 7, 8};
  struct Case {
    const char* command;
    Ids before, after;
  };
  const std::vector<Case> cases = {
      {"sel_border", {4}, border},
      {"add_border", {4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"deselect_border", {4}, {4}},  // no border vertex: unchanged
      {"deselect_border", {0, 4}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Run("sel_none");
    SelectVerts(c.before);
    EXPECT_EQ(Run(c.command), std::vector<std::string>{c.command});
    EXPECT_EQ(SelVerts(), c.after);
    EXPECT_EQ(frame.HistoryEnabled(), 1);
  }
}

// ---- every command: one step of its own (or none), caches intact ----------------

TEST_F(CommandTest, EveryCommandRecordsItsStepAndKeepsTheCaches) {
  BuildQuadGrid(scene, 3, 3);
  BuildQuadGrid(scene, 1, 1);
  const char* const commands[] = {"select_allverts",
                                  "select_alledges",
                                  "select_allfaces",
                                  "select_triangles",
                                  "sel_none",
                                  "invert_selectv",
                                  "invert_selecte",
                                  "invert_selectf",
                                  "filter_verts",
                                  "filter_edges",
                                  "filter_faces",
                                  "select_group_verts",
                                  "select_group_edges",
                                  "select_group_faces",
                                  "to_verts",
                                  "to_edges",
                                  "to_faces",
                                  "to_cedges",
                                  "to_cfaces",
                                  "grow_verts",
                                  "shrink_verts",
                                  "to_shell",
                                  "to_full_shell",
                                  "sel_border",
                                  "add_border",
                                  "deselect_border",
                                  "select_ring",
                                  "select_loop",
                                  "sel",
                                  "select_path",
                                  "unify_uvs"};
  for (const char* name : commands) {
    SCOPED_TRACE(name);
    // A name can be registered without code behind it; the callback shows that this one has some.
    ASSERT_NE(frame.FindCommand(name)->m_callback, nullptr);
    // Vertices and edges are reset through the scene, not by a command. Faces are not reset, so a
    // command may start with faces that an earlier one left selected.
    scene.ClearVertexSelection();
    scene.ClearEdgeSelection();
    // Vertices 5 and 10 are both inner vertices of the 3 by 3 grid, so "select_path" has exactly
    // two ends in one shell to join. Edge 4 gives the ring and loop commands a start.
    scene.SetVertexSelected(5, 1);
    scene.SetVertexSelected(10, 1);
    scene.SetEdgeSelected(4, 1);
    const std::vector<std::string> steps = Run(name);
    // Listing changes nothing, so there is nothing to undo.
    if (std::string(name) == "sel")
      EXPECT_TRUE(steps.empty());
    else
      EXPECT_EQ(steps, std::vector<std::string>{name});
    EXPECT_EQ(frame.HistoryEnabled(), 1);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

// ---- the walks against their literal versions -------------------------------------

// A grid with some quads split into triangles, some edges gone and a few
// stray edges, so that loops meet poles, triangles and borders.
void BuildRandomMesh(QvTestScene& scene, QvTestRandom& rnd) {
  // Gives 5 to 8 quads across and 4 to 7 up. The two sizes are drawn in separate declarators,
  // which are evaluated in order, so a seed gives the same mesh with any compiler.
  const int w = 5 + static_cast<int>(rnd.Next() % 4), h = 4 + static_cast<int>(rnd.Next() % 4);
  BuildQuadGrid(scene, w, h);
  for (int k = 0; k < 4; ++k) {
    const int i = static_cast<int>(rnd.Next() % w), j = static_cast<int>(rnd.Next() % h);
    // The diagonal of a random quad splits it into two triangles. The same quad may be drawn
    // again, so there can be fewer than four split quads.
    scene.AddEdge(GridAt(w, i, j), GridAt(w, i + 1, j + 1), 0);
  }
  // The edge count is read afresh for each draw, so the index stays in range as edges go.
  for (int k = 0; k < 3; ++k) scene.DeleteEdge(static_cast<int>(rnd.Next() % scene.m_numEdges), 0);
  // The two ends may lie anywhere and may even be the same vertex.
  const int a = static_cast<int>(rnd.Next() % scene.m_numVertices);
  const int b = static_cast<int>(rnd.Next() % scene.m_numVertices);
  scene.AddEdge(a, b, 0);
  // About half the meshes get a second shell, which walks and growing from the first should not
  // enter unless an edge joins them.
  if (rnd.Next() % 2) BuildQuadGrid(scene, 2, 3);
  scene.UpdateGeometry(0, 0);
}

// A copy is needed because the fast walk and the literal one write to the same mark fields; the
// first result would be lost when the second runs.
std::vector<int> Marks(const QvScene& s) {
  std::vector<int> m;
  for (int e = 0; e < s.m_numEdges; ++e) m.push_back(s.m_edges[e].mark);
  return m;
}

// Has to run before each walk that should start afresh, since marks left by an earlier one would
// take part in the next.
void ClearMarks(QvScene& s) {
  for (int e = 0; e < s.m_numEdges; ++e) s.m_edges[e].mark = 0;
}

// The edges a walk reported marking, as a mark per edge, to compare with the
// marks themselves.
std::vector<int> ReportedMarks(const QvScene& s, const std::vector<int>& reported, int mark) {
  // Edges that were not reported stay 0, so comparing this with the real marks catches both an
  // edge marked but not reported and one reported but not marked. An edge reported twice does not
  // show here.
  std::vector<int> m(static_cast<size_t>(s.m_numEdges), 0);
  for (int e : reported) m[e] = mark;
  return m;
}

// Takes every edge of every mesh as a start. Each fast walk is compared twice: with the edges it
// reported, and with the marks the literal walk leaves after the marks have been cleared. The
// first difference stops the test, and the trace gives its seed and edge.
TEST(SelectionWalks, AgreeWithTheLiteralWalksOnRandomMeshes) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    QvTestScene scene;
    QvTestRandom rnd(seed);
    BuildRandomMesh(scene, rnd);
    size_t longestRing = 0, longestLoop = 0;
    auto count = [](const std::vector<int>& m) {
      return static_cast<size_t>(std::count(m.begin(), m.end(), 1));
    };
    for (int e = 0; e < scene.m_numEdges; ++e) {
      ClearMarks(scene);
      std::vector<int> reported;
      scene.WalkEdgeRing(e, 1, &reported);
      const std::vector<int> ring = Marks(scene);
      ASSERT_EQ(ring, ReportedMarks(scene, reported, 1)) << "ring from " << e;
      ClearMarks(scene);
      ref::Ring(scene, e, 1);
      ASSERT_EQ(ring, Marks(scene)) << "ring from " << e;

      // The loop walk is tried from border edges too, although the command sends those to the
      // border walk.
      ClearMarks(scene);
      reported.clear();
      scene.WalkEdgeLoop(e, &reported);
      const std::vector<int> loop = Marks(scene);
      ASSERT_EQ(loop, ReportedMarks(scene, reported, 1)) << "loop from " << e;
      ClearMarks(scene);
      ref::Loop(scene, e);
      ASSERT_EQ(loop, Marks(scene)) << "loop from " << e;
      longestRing = std::max(longestRing, count(ring));
      longestLoop = std::max(longestLoop, count(loop));

      // The border walk is compared only from edges that lie on a border.
      if (!scene.IsBorderEdge(e)) continue;
      ClearMarks(scene);
      reported.clear();
      scene.WalkBorderLoop(e, &reported);
      const std::vector<int> border = Marks(scene);
      ASSERT_EQ(border, ReportedMarks(scene, reported, 1)) << "border from " << e;
      ClearMarks(scene);
      ref::BorderLoop(scene, e);
      ASSERT_EQ(border, Marks(scene)) << "border from " << e;
    }
    // The meshes are rich enough for walks that go somewhere.
    EXPECT_GE(longestRing, 3u);
    EXPECT_GE(longestLoop, 3u);
  }
}

// Several walks run one after another without clearing in between, as when a user has several
// edges selected, so a later walk can run into marks of an earlier one. The second half repeats
// this with the marks kept in a separate set.
TEST(SelectionWalks, LoopsFromSeveralEdgesShareTheirMarksAsTheLiteralWalk) {
  for (unsigned seed = 100; seed < 120; ++seed) {
    SCOPED_TRACE(seed);
    QvTestScene scene;
    QvTestRandom rnd(seed);
    BuildRandomMesh(scene, rnd);
    std::vector<int> chosen;
    for (int k = 0; k < 4; ++k) chosen.push_back(static_cast<int>(rnd.Next() % scene.m_numEdges));
    ClearMarks(scene);
    // The walk is chosen as the command chooses it: border edges follow the border, the others run
    // straight on.
    for (int e : chosen) scene.IsBorderEdge(e) ? scene.WalkBorderLoop(e) : scene.WalkEdgeLoop(e);
    const std::vector<int> fast = Marks(scene);
    ClearMarks(scene);
    for (int e : chosen) scene.IsBorderEdge(e) ? ref::BorderLoop(scene, e) : ref::Loop(scene, e);
    EXPECT_EQ(fast, Marks(scene));

    // With marks kept apart: the same marks and order of marking, whatever
    // stale marks the records hold, and the records' marks left alone.
    for (int e = 0; e < scene.m_numEdges; ++e) scene.m_edges[e].mark = rnd.Next() % 3 == 0 ? 5 : 0;
    // Kept so that the same stale marks can be put back before the second run and compared once it
    // is over.
    const std::vector<int> stale = Marks(scene);
    for (bool ring : {false, true}) {
      std::vector<int> inRecords, apart;
      // The walks that mark the records need a clean start. The walks with a set, further down,
      // must manage without one.
      ClearMarks(scene);
      for (int e : chosen) {
        if (ring)
          scene.WalkEdgeRing(e, 3, &inRecords);
        else
          scene.IsBorderEdge(e) ? scene.WalkBorderLoop(e, &inRecords)
                                : scene.WalkEdgeLoop(e, &inRecords);
      }
      // Copied now, because the next line overwrites the records with the stale marks.
      const std::vector<int> recordMarks = Marks(scene);
      for (int e = 0; e < scene.m_numEdges; ++e) scene.m_edges[e].mark = stale[e];
      // Shared by all the chosen edges, as the records were, so the later walks meet the marks of
      // the earlier ones here too.
      QvScene::EdgeMarkSet set;
      for (int e : chosen) {
        if (ring)
          scene.WalkEdgeRing(e, 3, set, &apart);
        else
          scene.IsBorderEdge(e) ? scene.WalkBorderLoop(e, set, &apart)
                                : scene.WalkEdgeLoop(e, set, &apart);
      }
      // Both lists hold the edges in the order they were marked, so this compares the order as
      // well as the edges.
      EXPECT_EQ(inRecords, apart) << (ring ? "ring" : "loop");
      std::vector<int> setMarks(static_cast<size_t>(scene.m_numEdges), 0);
      // An edge missing from the set counts as mark 0, just as an unmarked record does.
      for (const auto& [e, mark] : set) setMarks[e] = mark;
      EXPECT_EQ(recordMarks, setMarks) << (ring ? "ring" : "loop");
      // The records must still hold their stale marks, which shows that the walks wrote to the set
      // alone.
      EXPECT_EQ(stale, Marks(scene));
    }
  }
}

// The commands against the literal version (clear every mark, walk from each
// selected edge in index order, select by the marks), with stale marks and
// selected flags other than 1 left by earlier work.
struct WalkCommandRunner : CommandTest {
  // GoogleTest's base class leaves this function pure virtual. Giving it an empty body lets a
  // plain test build the fixture as an ordinary object, a fresh one for each seed, and the using
  // lines open up the members it needs. GoogleTest does not call SetUp on an object built this
  // way.
  void TestBody() override {}
  using CommandTest::Run;
  using CommandTest::scene;
  // The scene takes a copy of the other's records.
  void Take(const QvScene& from) {
    // The counts are stored apart from the lists, so both have to be copied. Only vertices, edges
    // and faces come across; other state of the scene stays the runner's own.
    scene.m_vertices = from.m_vertices;
    scene.m_edges = from.m_edges;
    scene.m_faces = from.m_faces;
    scene.m_numVertices = from.m_numVertices;
    scene.m_numEdges = from.m_numEdges;
    scene.m_numFaces = from.m_numFaces;
    // Comes after the copying, as anything cached from the old records no longer fits the new
    // ones.
    scene.InvalidateTopologyCaches();
  }
};

TEST(SelectionWalks, LoopAndRingCommandsSelectAsTheLiteralCommand) {
  for (unsigned seed = 200; seed < 230; ++seed) {
    for (const char* command : {"select_loop", "select_ring"}) {
      SCOPED_TRACE(std::string(command) + " " + std::to_string(seed));
      QvTestScene expect;
      // Seeded anew for each command, so both commands get the same mesh, marks and selection for
      // a given seed.
      QvTestRandom rnd(seed);
      BuildRandomMesh(expect, rnd);
      for (int e = 0; e < expect.m_numEdges; ++e) {
        // About a third of the edges carry a stale mark of 7, which the command must not take for
        // its own.
        expect.m_edges[e].mark = rnd.Next() % 3 == 0 ? 7 : 0;
        // About one edge in six is selected, with flag 1 or 2, so code that tests for exactly 1
        // would be caught.
        expect.SetEdgeSelected(e, rnd.Next() % 6 == 0 ? 1 + static_cast<int>(rnd.Next() % 2) : 0);
      }
      WalkCommandRunner runner;
      QvScene& scene = runner.scene;
      // Taken before the literal version starts, so the command sees the untouched marks and
      // flags.
      runner.Take(expect);

      const bool ring = std::string(command) == "select_ring";
      // The marks are cleared once and not between the selected edges, so the walks share their
      // marks.
      ClearMarks(expect);
      for (int e = 0; e < expect.m_numEdges; ++e) {
        if (!expect.m_edges[e].selected) continue;
        if (ring)
          ref::Ring(expect, e, 1);
        else if (expect.IsBorderEdge(e))
          ref::BorderLoop(expect, e);
        else
          ref::Loop(expect, e);
      }
      runner.Run(command);
      for (int e = 0; e < expect.m_numEdges; ++e) {
        const int mark = expect.m_edges[e].mark;
        // For a ring, any mark other than 0 means selected with flag 1. For a loop the flag must
        // equal the mark itself, so an edge that was selected with flag 2 does not keep that 2.
        ASSERT_EQ(scene.m_edges[e].selected, ring ? (mark != 0 ? 1 : 0) : mark) << "edge " << e;
      }
    }
  }
}

// The shell-border commands against the literal version: the flags saved,
// the shells grown, then every selected vertex judged by its border.
TEST(SelectionWalks, ShellBorderCommandsSelectAsTheLiteralCommand) {
  for (unsigned seed = 300; seed < 320; ++seed) {
    for (const char* command : {"sel_border", "add_border", "deselect_border"}) {
      SCOPED_TRACE(std::string(command) + " " + std::to_string(seed));
      QvTestScene expect;
      QvTestRandom rnd(seed);
      BuildRandomMesh(expect, rnd);
      for (int v = 0; v < expect.m_numVertices; ++v)
        expect.SetVertexSelected(v, rnd.Next() % 8 == 0 ? 1 + static_cast<int>(rnd.Next() % 2) : 0);
      WalkCommandRunner runner;
      QvScene& scene = runner.scene;
      runner.Take(expect);

      std::vector<int> before;
      // The flags have to be saved before growing, which selects the whole shells and so hides
      // which vertices were selected at first.
      expect.SaveVertexSelection(before);
      expect.SelectConnected();
      for (int v = 0; v < expect.m_numVertices; ++v) {
        // Vertices outside the grown shells keep their flags of 0.
        if (!expect.m_vertices[v].selected) continue;
        const bool border = expect.VertexOnBorder(v) != 0;
        // Takes a 2 by 2 grid with only its centre selected as an example: growing selects all 9
        // vertices. "sel_border" then drops the centre and leaves 8, "add_border" gives the centre
        // its old flag back and leaves 9, and "deselect_border" clears the 8 and leaves the
        // centre. Restoring the saved value also brings back a flag of 2, where a plain select
        // would not.
        if (std::string(command) == "sel_border" && !border) expect.DeselectVertex(v);
        if (std::string(command) == "add_border" && !border) expect.SetVertexSelected(v, before[v]);
        if (std::string(command) == "deselect_border")
          expect.SetVertexSelected(v, border ? 0 : before[v]);
      }
      EXPECT_EQ(runner.Run(command), std::vector<std::string>{command});
      std::vector<int> got, want;
      scene.SaveVertexSelection(got);
      expect.SaveVertexSelection(want);
      // Compares the flags themselves, so a 1 in place of a 2 counts as a difference.
      ASSERT_EQ(got, want);
    }
  }
}

// "to_cedges" against the literal version: every edge with both ends
// selected, then no vertex.
TEST(SelectionWalks, ClosedEdgesAreThoseTheLiteralCommandSelects) {
  for (unsigned seed = 400; seed < 420; ++seed) {
    SCOPED_TRACE(seed);
    QvTestScene expect;
    QvTestRandom rnd(seed);
    BuildRandomMesh(expect, rnd);
    expect.AddEdge(3, 3, 0);  // one end twice
    for (int v = 0; v < expect.m_numVertices; ++v)
      expect.SetVertexSelected(v, rnd.Next() % 3 == 0 ? 1 + static_cast<int>(rnd.Next() % 2) : 0);
    for (int e = 0; e < expect.m_numEdges; ++e) expect.SetEdgeSelected(e, rnd.Next() % 7 == 0);
    WalkCommandRunner runner;
    // The command's scene is copied first, since the loop below turns this one into the expected
    // result.
    runner.Take(expect);
    for (int e = 0; e < expect.m_numEdges; ++e) {
      const QvEdge& edge = expect.m_edges[e];
      // Edges are only added: one that was selected before stays selected even if its ends are
      // not. The edge from 3 to 3 needs just that one vertex.
      if (expect.m_vertices[edge.v1].selected && expect.m_vertices[edge.v2].selected)
        expect.SetEdgeSelected(e, 1);
    }
    runner.Run("to_cedges");
    for (int e = 0; e < expect.m_numEdges; ++e)
      ASSERT_EQ(runner.scene.m_edges[e].selected, expect.m_edges[e].selected) << "edge " << e;
    // The vertices served to choose the edges and must all be unselected afterwards, whatever
    // their flag was.
    for (int v = 0; v < expect.m_numVertices; ++v)
      ASSERT_EQ(runner.scene.m_vertices[v].selected, 0) << "vertex " << v;
  }
}

// Growing and shrinking against their literal versions, one pass over every
// edge judging from the selection as it was, on random selections with
// flags other than 1; and "to_full_shell" against ends, shells, then every
// edge and corner face of the shells.
TEST(SelectionWalks, GrowShrinkAndFullShellAgreeWithTheLiteralRules) {
  for (unsigned seed = 500; seed < 530; ++seed) {
    SCOPED_TRACE(seed);
    QvTestScene expect;
    QvTestRandom rnd(seed);
    BuildRandomMesh(expect, rnd);
    for (int v = 0; v < expect.m_numVertices; ++v)
      expect.SetVertexSelected(v, rnd.Next() % 3 == 0 ? 1 + static_cast<int>(rnd.Next() % 2) : 0);
    for (int e = 0; e < expect.m_numEdges; ++e) expect.SetEdgeSelected(e, rnd.Next() % 9 == 0);
    // Growing, shrinking and the full shell must each begin with the same selection, so the
    // vertices are put back from this copy before the second and the third.
    const std::vector<QvVertex> start = expect.m_vertices;
    const std::vector<QvEdge> startEdges = expect.m_edges;
    auto flags = [](const QvScene& s) {
      std::vector<int> f;
      s.SaveVertexSelection(f);
      return f;
    };

    // Both lists start from the flags as they are, so a vertex without edges comes out of either
    // rule unchanged.
    std::vector<int> grown = flags(expect), shrunk = flags(expect);
    for (int e = 0; e < expect.m_numEdges; ++e) {
      const QvEdge& edge = expect.m_edges[e];
      const bool s1 = start[edge.v1].selected != 0, s2 = start[edge.v2].selected != 0;
      // One selected end is enough to select both. A flag of 2 becomes 1 as well if the vertex has
      // an edge.
      if (s1 || s2) grown[edge.v1] = grown[edge.v2] = 1;
      // A vertex is dropped as soon as one of its edges has an unselected other end or fewer than
      // two faces. If both ends are selected and the edge has two faces, the edge drops neither,
      // but another edge still may. Tests read `start` and not the list being changed, so the
      // order of the edges has no effect.
      if (!s2 || edge.faces.size() < 2)
        shrunk[edge.v1] = start[edge.v1].selected ? 0 : shrunk[edge.v1];
      if (!s1 || edge.faces.size() < 2)
        shrunk[edge.v2] = start[edge.v2].selected ? 0 : shrunk[edge.v2];
    }
    expect.GrowSelection();
    EXPECT_EQ(flags(expect), grown);
    expect.m_vertices = start;
    expect.ShrinkSelection();
    EXPECT_EQ(flags(expect), shrunk);

    // Puts the first selection back, so the runner takes the mesh as it was before growing and
    // shrinking.
    expect.m_vertices = start;
    WalkCommandRunner runner;
    runner.Take(expect);
    runner.Run("to_full_shell");
    for (int e = 0; e < expect.m_numEdges; ++e) {
      // Reads the edge flags from the copy made at the start. The ends of each selected edge join
      // the selected vertices first, so that growing also fills the shells that had only an edge
      // selected.
      if (!startEdges[e].selected) continue;
      expect.SelectVertex(expect.m_edges[e].v1);
      expect.SelectVertex(expect.m_edges[e].v2);
    }
    expect.SelectConnected();
    for (int e = 0; e < expect.m_numEdges; ++e) {
      const QvEdge& edge = expect.m_edges[e];
      // Growing has already spread along the edges, so an edge with one end in a shell has the
      // other there too; testing either end is enough.
      if (expect.m_vertices[edge.v1].selected || expect.m_vertices[edge.v2].selected)
        expect.SetEdgeSelected(e, 1);
    }
    EXPECT_EQ(flags(runner.scene), flags(expect));
    for (int e = 0; e < expect.m_numEdges; ++e)
      ASSERT_EQ(runner.scene.m_edges[e].selected, expect.m_edges[e].selected) << "edge " << e;
  }
}

TEST(SelectionWalks, SelectConnectedReachesWhatRepeatedGrowingReaches) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    QvTestScene scene;
    QvTestRandom rnd(seed);
    BuildRandomMesh(scene, rnd);
    std::vector<int> grown(scene.m_numVertices, 0);
    const int seedVertex = static_cast<int>(rnd.Next() % scene.m_numVertices);
    scene.SetVertexSelected(seedVertex, 1);
    // This ends because growing never unselects a vertex and there are finitely many. The last
    // round changes nothing and leaves the loop.
    for (;;) {  // the literal rule: grow until the count stops changing
      std::vector<int> before;
      scene.SaveVertexSelection(before);
      scene.GrowSelection();
      std::vector<int> after;
      scene.SaveVertexSelection(after);
      if (after == before) break;
    }
    scene.SaveVertexSelection(grown);
    // Back to the one start vertex, so both methods are compared from the same beginning.
    for (int v = 0; v < scene.m_numVertices; ++v) scene.SetVertexSelected(v, v == seedVertex);
    scene.SelectConnected();
    std::vector<int> connected;
    scene.SaveVertexSelection(connected);
    EXPECT_EQ(connected, grown) << seed;
  }
}

}  // namespace

namespace {

// The conversions and the listing as the rules read: a scan of every
// element of the kinds concerned.
void LiteralConversion(QvScene& s, const std::string& command) {
  // Guards each use of an index as a vertex, so an edge end or face corner outside the list is
  // passed over.
  auto valid = [&s](int v) { return v >= 0 && v < s.m_numVertices; };
  // Scans all the faces instead of using the vertex's own list, so an error in that list can't
  // hide in both results. The break keeps a face from being listed twice.
  auto cornerFaces = [&s](int v) {
    std::vector<int> faces;
    for (int f = 0; f < s.m_numFaces; ++f) {
      for (int k = 0; k < s.m_faces[f].numVerts; ++k)
        if (s.m_faces[f].v[k] == v) {
          faces.push_back(f);
          break;
        }
    }
    return faces;
  };
  if (command == "to_verts") {
    for (int e = 0; e < s.m_numEdges; ++e) {
      if (!s.m_edges[e].selected) continue;
      if (valid(s.m_edges[e].v1)) s.SelectVertex(s.m_edges[e].v1);
      if (valid(s.m_edges[e].v2)) s.SelectVertex(s.m_edges[e].v2);
      // The edge is unselected even if neither end was valid. Vertices that were selected before
      // stay selected.
      s.DeselectEdge(e);
    }
    for (int f = 0; f < s.m_numFaces; ++f) {
      if (!s.m_faces[f].selected) continue;
      for (int k = 0; k < s.m_faces[f].numVerts; ++k)
        if (valid(s.m_faces[f].v[k])) s.SelectVertex(s.m_faces[f].v[k]);
      s.DeselectFace(f);
    }
  } else if (command == "to_edges") {
    for (int v = 0; v < s.m_numVertices; ++v) {
      if (!s.m_vertices[v].selected) continue;
      // A vertex stays selected if no edge uses it, since it would otherwise vanish from the
      // selection. The table's row for the lone vertex 7 expects the same.
      bool any = false;
      for (int e = 0; e < s.m_numEdges; ++e) {
        if (s.m_edges[e].v1 != v && s.m_edges[e].v2 != v) continue;
        s.SelectEdge(e);
        any = true;
      }
      if (any) s.DeselectVertex(v);
    }
    for (int f = 0; f < s.m_numFaces; ++f) {
      if (!s.m_faces[f].selected) continue;
      const QvFace& face = s.m_faces[f];
      // Any corner count other than 4 is treated as a triangle. The remainder joins the last
      // corner to the first: for a quad, k = 3 pairs corner 3 with corner 0.
      const int n = face.numVerts == 4 ? 4 : 3;
      for (int k = 0; k < n; ++k) {
        const int e = s.FindEdge(face.v[k], face.v[(k + 1) % n]);
        // A side without an edge of its own is skipped, but the face is unselected all the same.
        if (e != -1) s.SelectEdge(e);
      }
      s.DeselectFace(f);
    }
  } else if (command == "to_faces") {
    for (int v = 0; v < s.m_numVertices; ++v) {
      if (!s.m_vertices[v].selected) continue;
      for (int f : cornerFaces(v)) s.SelectFace(f);
      // Unlike in "to_edges", the vertex is unselected even if it has no face.
      s.DeselectVertex(v);
    }
    for (int e = 0; e < s.m_numEdges; ++e) {
      if (!s.m_edges[e].selected) continue;
      if (valid(s.m_edges[e].v1)) {
        // A face counts only if it has both ends as corners: the scan finds the faces at the first
        // end, and the test keeps those that also hold the second.
        for (int f : cornerFaces(s.m_edges[e].v1))
          if (s.FaceCornerOfVertex(s.m_edges[e].v2, f)) s.SelectFace(f);
      }
      s.DeselectEdge(e);
    }
  } else if (command == "to_cedges") {
    for (int e = 0; e < s.m_numEdges; ++e) {
      const QvEdge& edge = s.m_edges[e];
      if (valid(edge.v1) && valid(edge.v2) && s.m_vertices[edge.v1].selected &&
          s.m_vertices[edge.v2].selected)
        s.SelectEdge(e);
    }
    // Runs after all the edges have been judged; unselecting a vertex earlier would lose edges
    // that share it.
    for (int v = 0; v < s.m_numVertices; ++v) s.DeselectVertex(v);
  } else if (command == "to_cfaces") {
    for (int f = 0; f < s.m_numFaces; ++f) {
      const QvFace& face = s.m_faces[f];
      // Faces with any other number of corners are never selected here, and the loop below stops
      // at the first corner that is missing.
      bool all = face.numVerts == 3 || face.numVerts == 4;
      for (int k = 0; k < face.numVerts && all; ++k)
        all = valid(face.v[k]) && s.m_vertices[face.v[k]].selected;
      if (all) s.SelectFace(f);
    }
    for (int v = 0; v < s.m_numVertices; ++v) s.DeselectVertex(v);
  }
}

template <typename Record>
std::vector<int> Flags(const std::vector<Record>& records, int count) {
  std::vector<int> flags;
  // Keeps the raw value, so flags 1 and 2 are told apart when the lists are compared.
  for (int i = 0; i < count; ++i) flags.push_back(records[i].selected);
  return flags;
}

}  // namespace

TEST(SelectionWalks, ConversionsAgreeWithTheLiteralScansOnRandomMeshes) {
  for (unsigned seed = 300; seed < 330; ++seed) {
    for (const char* command : {"to_verts", "to_edges", "to_faces", "to_cedges", "to_cfaces"}) {
      SCOPED_TRACE(std::string(command) + " " + std::to_string(seed));
      QvTestScene expect;
      QvTestRandom rnd(seed);
      BuildRandomMesh(expect, rnd);
      // Gives 0 most of the time and, about once in `oneIn` draws, 1 or 2.
      auto flag = [&rnd](unsigned oneIn) {
        return rnd.Next() % oneIn == 0 ? 1 + static_cast<int>(rnd.Next() % 2) : 0;
      };
      for (int v = 0; v < expect.m_numVertices; ++v) expect.SetVertexSelected(v, flag(4));
      for (int e = 0; e < expect.m_numEdges; ++e) expect.SetEdgeSelected(e, flag(6));
      for (int f = 0; f < expect.m_numFaces; ++f) expect.SetFaceSelected(f, flag(5));
      WalkCommandRunner runner;
      QvScene& scene = runner.scene;
      // The copy has to come before the literal conversion, which changes `expect` in place.
      runner.Take(expect);
      LiteralConversion(expect, command);
      runner.Run(command);
      // All three kinds are compared for each command, so one that alters a kind it should leave
      // alone is caught as well.
      EXPECT_EQ(Flags(scene.m_vertices, scene.m_numVertices),
                Flags(expect.m_vertices, expect.m_numVertices));
      EXPECT_EQ(Flags(scene.m_edges, scene.m_numEdges), Flags(expect.m_edges, expect.m_numEdges));
      EXPECT_EQ(Flags(scene.m_faces, scene.m_numFaces), Flags(expect.m_faces, expect.m_numFaces));
    }
  }
}
