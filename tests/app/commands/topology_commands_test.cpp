// The topology, merge, bridge and relax commands through the dispatcher on
// small meshes: what each leaves, the one undo step it records, the dialog
// it asks, and consistent topology caches afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "app/QvDialogs.h"
#include "app/commands/QvCommandFixture.h"
#include "app/commands/topology_reference.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

using Ends = std::vector<std::pair<int, int>>;

// Answers text-entry dialogs from a script and keeps what was asked.
class ScriptAsker : public QvDialogAsker {
 public:
  // Each call uses up one scripted answer. The text is replaced only on OK, so after a cancel the
  // caller still holds what it offered.
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string& message,
                              std::string& text) override {
    // Noted before the text is replaced, so the entry holds the default the command offered.
    asked.push_back(caption + "|" + message + "|" + text);
    // A dialog beyond the script is cancelled, and its entry in asked still shows that it came up.
    if (answers.empty()) return kQvDialogCancel;
    auto [answer, entered] = answers.front();
    answers.pop_front();
    if (answer == kQvDialogOk) text = entered;
    return answer;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return false; }
  std::deque<std::pair<QvDialogAnswer, std::string>> answers;
  std::vector<std::string> asked;
};

// A lone square quad 0-1-2-3 of the given side, counter-clockwise on z = 0.
void BuildSquare(QvTestScene& scene, float side) {
  // The corners get indices 0 to 3 only in an empty scene, and the path below relies on that. The
  // face comes from the closed path when the geometry is updated.
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(side, 0.0f, 0.0f);
  scene.AddVertexAt(side, side, 0.0f);
  scene.AddVertexAt(0.0f, side, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.UpdateGeometry(0, 0);
}

// Runs commands with a scripted asker in place of real dialogs. Tests fill the script before
// running a command and read what was asked afterwards.
class TopologyCommandTest : public CommandTest {
 protected:
  // The asker is a member, already built when this body runs, and the destructor unhooks it before
  // it is destroyed, so the global pointer does not outlive it.
  TopologyCommandTest() { QvSetDialogAsker(&asker); }
  ~TopologyCommandTest() override { QvSetDialogAsker(nullptr); }
  // Expects the run to record exactly one step, named after the command, even where the command
  // changes nothing in the mesh, and then compares the topology caches.
  void ExpectOneStep(const std::string& name) {
    EXPECT_EQ(Run(name), std::vector<std::string>{name});
    EXPECT_TRUE(scene.TopologyCachesConsistent()) << name;
  }
  ScriptAsker asker;
};

// ---- delete_edge ----------------------------------------------------------------

TEST_F(TopologyCommandTest, DeleteEdgeInTheMiddleOfAChainTakesTheInnerVertices) {
  for (int i = 0; i < 4; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  scene.AddPath({0, 1, 2, 3}, false);
  scene.UpdateGeometry(0, 0);
  // Without 1-2 the vertices 1 and 2 each hang on a single edge. They go along with those edges,
  // which leaves 0 and 3 with nothing between them.
  SelectEdges({{1, 2}});
  ExpectOneStep("delete_edge");
  EXPECT_EQ(scene.m_numVertices, 2);
  EXPECT_EQ(scene.m_numEdges, 0);
}

TEST_F(TopologyCommandTest, DeleteEdgeInAGridKeepsEndsWithThreeEdges) {
  // A 3 by 2 grid has 12 vertices, 17 edges and 6 quads. Both ends of the deleted inner edge had
  // four edges and keep three, so they stay, and the two quads beside the edge are lost.
  BuildQuadGrid(scene, 3, 2);
  SelectEdges({{GridAt(3, 1, 1), GridAt(3, 2, 1)}});
  ExpectOneStep("delete_edge");
  EXPECT_EQ(scene.m_numVertices, 12);
  EXPECT_EQ(scene.m_numEdges, 16);
  EXPECT_EQ(scene.m_numFaces, 4);  // the six-sided hole makes no face
}

TEST_F(TopologyCommandTest, DeleteEdgeDissolvesAnEndLeftBetweenTwoEdges) {
  // Two quads share the edge 1-4. Once it is gone, 1 and 4 each lie between two edges and are
  // joined through: 6 vertices become 4, 7 edges become 4, and the outline closes as one quad.
  BuildQuadStrip(scene);
  SelectEdges({{1, 4}});
  ExpectOneStep("delete_edge");
  EXPECT_EQ(scene.m_numVertices, 4);
  EXPECT_EQ(scene.m_numEdges, 4);
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.m_faces[0].numVerts, 4);
}

TEST_F(TopologyCommandTest, DeleteEdgeOnNeighbouringEdgesTakesThemAll) {
  BuildQuadGrid(scene, 4, 4);
  // Selects the whole middle row of four edges; the calls add to the selection.
  for (int i = 0; i < 4; ++i) SelectEdges({{GridAt(4, i, 2), GridAt(4, i + 1, 2)}});
  ExpectOneStep("delete_edge");
  EXPECT_TRUE(SelEdges().empty());
  // Every end is left between two edges and joined through: the two middle
  // rows of quads become one row of taller quads.
  EXPECT_EQ(scene.m_numVertices, 20);
  // 16 quads lose the 8 beside the row and gain 4 taller ones; the 25 vertices lose the 5 of the
  // row.
  EXPECT_EQ(scene.m_numFaces, 12);
}

// ---- spin_edges -----------------------------------------------------------------

TEST_F(TopologyCommandTest, SpinTurnsTheDiagonalBetweenTwoTriangles) {
  BuildSquare(scene, 1.0f);
  scene.AddEdge(0, 2, 0);
  // Updating again after the diagonal splits the quad into the triangles 0-1-2 and 0-2-3, which
  // the spin needs on both sides.
  scene.UpdateGeometry(0, 0);
  SelectEdges({{0, 2}});
  ExpectOneStep("spin_edges");
  EXPECT_EQ(scene.FindEdge(0, 2), -1);
  const int spun = scene.FindEdge(1, 3);
  ASSERT_NE(spun, -1);
  // The turned edge takes over the selection, so the command can be run again on it.
  EXPECT_EQ(SelEdges(), std::vector<int>{spun});
  EXPECT_EQ(scene.m_numFaces, 2);
  EXPECT_NE(scene.FaceWithCorners({1, 2, 3}, true), -1);
  EXPECT_NE(scene.FaceWithCorners({0, 1, 3}, true), -1);
}

TEST_F(TopologyCommandTest, SpinLeavesAnEdgeBesideAQuad) {
  BuildQuadStrip(scene);
  // The extra vertex makes a triangle 2-6-5, so the edge 2-5 has a triangle on one side and a quad
  // on the other. The command leaves it and its selection alone but still records its step.
  const int six = scene.AddVertexAt(3.0f, 0.5f, 0.0f);
  scene.AddEdge(2, six, 0);
  scene.AddEdge(5, six, 0);
  scene.UpdateGeometry(0, 0);
  const Ends before = EdgeEnds(scene);
  SelectEdges({{2, 5}});
  ExpectOneStep("spin_edges");
  EXPECT_EQ(EdgeEnds(scene), before);
  EXPECT_EQ(SelEdges(), Edges({{2, 5}}));
}

TEST_F(TopologyCommandTest, SpinTurnsEverySelectedDiagonalOfAGrid) {
  BuildQuadGrid(scene, 3, 1);
  // One diagonal per quad, each between two triangles of its own, so turning one does not change
  // the faces beside another.
  for (int i = 0; i < 3; ++i) scene.AddEdge(GridAt(3, i, 0), GridAt(3, i + 1, 1), 0);
  scene.UpdateGeometry(0, 0);
  for (int i = 0; i < 3; ++i) SelectEdges({{GridAt(3, i, 0), GridAt(3, i + 1, 1)}});
  ExpectOneStep("spin_edges");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.FindEdge(GridAt(3, i, 0), GridAt(3, i + 1, 1)), -1);
    EXPECT_NE(scene.FindEdge(GridAt(3, i + 1, 0), GridAt(3, i, 1)), -1);
  }
  // Three quads of two triangles each, before and after.
  EXPECT_EQ(scene.m_numFaces, 6);
  EXPECT_EQ(SelEdges().size(), 3u);
}

// ---- connect_edges and connect_ring -----------------------------------------------

TEST_F(TopologyCommandTest, ConnectOnFourSidesOfALoneQuadMakesADiamond) {
  BuildSquare(scene, 2.0f);
  SelectEdges({{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  ExpectOneStep("connect_edges");
  EXPECT_EQ(scene.m_numVertices, 8);
  // The four sides become eight halves, and four new edges join the midpoints of neighbouring
  // sides.
  EXPECT_EQ(scene.m_numEdges, 12);
  int quads = 0, triangles = 0;
  // The conditional picks which counter to increase; a face that is not a quad counts as a
  // triangle here. The quad is the inner diamond and the triangles are the four cut corners.
  for (int f = 0; f < scene.m_numFaces; ++f) (scene.m_faces[f].numVerts == 4 ? quads : triangles)++;
  EXPECT_EQ(quads, 1);
  EXPECT_EQ(triangles, 4);
  EXPECT_EQ(SelEdges().size(), 8u);  // each side in two selected halves
  EXPECT_EQ(SelVerts(), (std::vector<int>{4, 5, 6, 7}));
  // The new vertices follow the four corners in the array, and the first is the middle of side
  // 0-1: halfway from x 0 to 2.
  const QvVertex& mid = scene.m_vertices[4];
  EXPECT_FLOAT_EQ(mid.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.y, 0.0f);
}

TEST_F(TopologyCommandTest, ConnectOnTwoOppositeSidesSplitsTheQuad) {
  BuildSquare(scene, 2.0f);
  SelectEdges({{0, 1}, {2, 3}});
  ExpectOneStep("connect_edges");
  EXPECT_EQ(scene.m_numVertices, 6);
  // Two sides in halves make four edges, the two untouched sides and the new edge between the
  // midpoints make seven.
  EXPECT_EQ(scene.m_numEdges, 7);
  ASSERT_EQ(scene.m_numFaces, 2);
  EXPECT_EQ(scene.m_faces[0].numVerts, 4);
  EXPECT_EQ(scene.m_faces[1].numVerts, 4);
}

TEST_F(TopologyCommandTest, ConnectRingAroundACylinderAddsALoop) {
  // Three rows of six vertices with two bands of six quads. Edge 0-6 runs from the first row to
  // the second, so its ring is the six upright edges of the first band.
  BuildTube(scene, 6, 2);
  ASSERT_EQ(scene.m_numFaces, 12);
  SelectEdges({{0, 6}});
  ExpectOneStep("connect_ring");
  // Six midpoints join the 18 vertices, and the first band's six quads become twelve: 6 + 12 = 18.
  EXPECT_EQ(scene.m_numVertices, 24);
  EXPECT_EQ(scene.m_numFaces, 18);
  for (int f = 0; f < scene.m_numFaces; ++f) EXPECT_EQ(scene.m_faces[f].numVerts, 4);
}

// ---- grab_edges -------------------------------------------------------------------

TEST_F(TopologyCommandTest, GrabSplitsTheNearestEdgeAndLeavesAVertexBeyondEveryEnd) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddEdge(0, 1, 0);
  scene.AddVertexAt(0.5f, 0.2f, 0.0f);  // above the middle of 0-1
  scene.AddVertexAt(3.0f, 0.1f, 0.0f);  // beyond both ends
  scene.UpdateGeometry(0, 0);
  SelectVerts({2, 3});
  ExpectOneStep("grab_edges");
  // Vertex 2 itself becomes the split point, with no vertex added. Vertex 3 lies past x = 1, where
  // the edge ends, so it gets no edge.
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 2}, {2, 1}}));
}

// ---- merge_to_closest_verts and merge_with_closest_verts ---------------------------

TEST_F(TopologyCommandTest, MergeToClosestOnALoneTriangleEnds) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddVertexAt(0.0f, 1.0f, 0.0f);
  scene.AddPath({0, 1, 2}, true);
  scene.UpdateGeometry(0, 0);
  // Each corner is already joined to the other two, so none has an unconnected vertex to merge
  // with. The command must still end, with the mesh whole and the selection cleared.
  SelectVerts({0, 1, 2});
  ExpectOneStep("merge_to_closest_verts");
  EXPECT_EQ(scene.m_numVertices, 3);
  EXPECT_TRUE(SelVerts().empty());
}

TEST_F(TopologyCommandTest, MergeToClosestJumpsOntoTheNearestUnconnectedVertex) {
  BuildQuadStrip(scene);
  const int lone = scene.AddVertexAt(2.2f, 1.1f, 0.0f);
  scene.UpdateGeometry(0, 0);
  SelectVerts({lone});
  ExpectOneStep("merge_to_closest_verts");
  EXPECT_EQ(scene.m_numVertices, 6);
  // Looked up by position, since a merge may renumber vertices. The loose vertex went to the one
  // at (2, 1), which did not move; meeting halfway would have given (2.1, 1.05).
  const int five = scene.NearestVertexFromPoint(QvVertex(2.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(scene.m_vertices[five].x, 2.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[five].y, 1.0f);
  EXPECT_EQ(scene.m_numFaces, 2);
}

TEST_F(TopologyCommandTest, MergeWithClosestMeetsHalfway) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddVertexAt(9.0f, 0.0f, 0.0f);
  SelectVerts({0, 1});
  ExpectOneStep("merge_with_closest_verts");
  // ASSERT rather than EXPECT, as the next line reads vertex 0. The pair at 0 and 1 becomes one
  // vertex at 0.5, still selected, and the vertex at 9 stays.
  ASSERT_EQ(scene.m_numVertices, 2);
  EXPECT_FLOAT_EQ(scene.m_vertices[0].x, 0.5f);
  EXPECT_EQ(SelVerts(), std::vector<int>{0});
}

// ---- normals and groups ------------------------------------------------------------

TEST_F(TopologyCommandTest, RebuildNormalsMendsAStaleAndAFlippedFace) {
  BuildQuadStrip(scene);
  // Gives face 0 a tilted normal that no longer fits its corners, without touching the winding.
  scene.m_faces[0].normal[0] = 0.6f;
  scene.m_faces[0].normal[2] = 0.8f;
  // Turns face 1 over, and the assert below makes sure the starting state really is wrong before
  // the command has to mend it.
  scene.FlipFace(1);
  ASSERT_LT(scene.m_faces[1].normal[2], 0.0f);
  ExpectOneStep("rebuild_normals");
  for (int f = 0; f < 2; ++f) {
    EXPECT_NEAR(scene.m_faces[f].normal[0], 0.0f, 1e-6f) << f;
    EXPECT_NEAR(scene.m_faces[f].normal[2], 1.0f, 1e-6f) << f;
  }
}

TEST_F(TopologyCommandTest, ReverseNormalsFlipsTheSelectedFacesOnly) {
  BuildQuadStrip(scene);
  scene.SetFaceSelected(1, 1);
  ExpectOneStep("reverse_normals");
  // Facing up is a positive z here, so the two signs tell the unselected face from the reversed
  // one.
  EXPECT_GT(scene.m_faces[0].normal[2], 0.0f);
  EXPECT_LT(scene.m_faces[1].normal[2], 0.0f);
}

TEST_F(TopologyCommandTest, AddToGroupWithoutAReferenceRecordsNothing) {
  BuildQuadStrip(scene);
  SelectVerts({0});
  EXPECT_TRUE(Run("add_to_group").empty());
  // Vertex 0 is still selected from the refused run, so the same command now has a group to put it
  // in. Vertex 1 shows that the unselected ones keep group 0.
  scene.SetActiveGroup(3);
  ExpectOneStep("add_to_group");
  EXPECT_EQ(scene.m_vertices[0].group, 3);
  EXPECT_EQ(scene.m_vertices[1].group, 0);
  scene.m_referenceLoaded = 0;
}

// ---- bridge ------------------------------------------------------------------------

TEST_F(TopologyCommandTest, BridgeWithThreeVerticesLeavesTheThirdSelected) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddVertexAt(5.0f, 0.0f, 0.0f);
  // 0 and 1 are the nearest pair, 1 apart. Once joined they lose their selection, and 2 has no
  // partner left.
  SelectVerts({0, 1, 2});
  ExpectOneStep("bridge_verts");
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}}));
  EXPECT_EQ(SelVerts(), std::vector<int>{2});
}

TEST_F(TopologyCommandTest, BridgeOfTwoJoinedVerticesAddsNothing) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddEdge(0, 1, 0);
  SelectVerts({0, 1});
  ExpectOneStep("bridge_verts");
  EXPECT_EQ(scene.m_numEdges, 1);
  // A pair that already shares an edge is not used up: both stay selected, unlike a pair that was
  // joined.
  EXPECT_EQ(SelVerts(), (std::vector<int>{0, 1}));
}

TEST_F(TopologyCommandTest, BridgeToClosestJoinsEachToItsNearest) {
  scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  scene.AddVertexAt(5.0f, 0.0f, 0.0f);
  // Vertex 1 is the nearest to both, at 1 and 4, though it is not selected; 0 and 2 are 5 apart
  // and are not joined to each other.
  SelectVerts({0, 2});
  ExpectOneStep("bridge_to_closest_verts");
  EXPECT_EQ(EdgeEnds(scene), (Ends{{1, 0}, {1, 2}}));
  EXPECT_TRUE(SelVerts().empty());
}

// ---- relax -------------------------------------------------------------------------

struct RelaxCase {
  const char* command;
  std::vector<std::pair<QvDialogAnswer, std::string>> answers;
  float expectX, expectY;  // where the middle vertex ends
  size_t dialogs;
};

TEST_F(TopologyCommandTest, RelaxMovesTowardsTheNeighbours) {
  // The middle vertex starts at (1.2, 1.3) and its neighbours average (1, 1). Amount 1 goes all
  // the way; 0.5 goes half, to 1.2 - 0.1 = 1.1 and 1.3 - 0.15 = 1.15. A cancel or text that is no
  // number leaves it where it was.
  const std::vector<RelaxCase> cases = {
      {"relax", {{kQvDialogOk, "1"}}, 1.0f, 1.0f, 1},
      {"relax", {{kQvDialogOk, "0.5"}}, 1.1f, 1.15f, 1},
      {"relax", {{kQvDialogCancel, ""}}, 1.2f, 1.3f, 1},
      {"relax", {{kQvDialogOk, "abc"}}, 1.2f, 1.3f, 1},
      // Only the selected neighbours (left and right) pull; asked again
      // after a zero.
      {"relax_with_selected", {{kQvDialogOk, "0"}, {kQvDialogOk, "1"}}, 1.0f, 1.0f, 2},
  };
  for (const RelaxCase& c : cases) {
    BuildQuadGrid(scene, 2, 2);
    const int mid = GridAt(2, 1, 1);
    scene.m_vertices[mid].x = 1.2f;
    scene.m_vertices[mid].y = 1.3f;
    SelectVerts({mid});
    // The other variant averages selected neighbours, so it needs some besides the middle vertex.
    if (std::string(c.command) == "relax_with_selected")
      SelectVerts({GridAt(2, 0, 1), GridAt(2, 2, 1)});
    asker.asked.clear();
    // Replaces the whole script, so no answer left by one case reaches the next.
    asker.answers.assign(c.answers.begin(), c.answers.end());
    ExpectOneStep(c.command);
    EXPECT_NEAR(scene.m_vertices[mid].x, c.expectX, 1e-5f) << c.command;
    EXPECT_NEAR(scene.m_vertices[mid].y, c.expectY, 1e-5f) << c.command;
    // Stops the test on a mismatch, which also keeps the read of asked[0] below within bounds.
    ASSERT_EQ(asker.asked.size(), c.dialogs) << c.command;
    EXPECT_EQ(asker.asked[0], "Relax Vertices|Relax amount(0..1):|1.0");
    // The next case builds its grid from index 0 again, which GridAt depends on.
    scene.ClearScene();
  }
}

// Collects progress as lines of percent and text, such as "0 Relaxing Vertices...". The scene
// holds a bare pointer to it, so a test has to unhook it before it goes out of scope.
class ProgressLines : public QvProgressSink {
 public:
  // The conforming's own lines are left out.
  void SetProgress(int percent, const char* text) override {
    // Compares the text, not the pointer, by way of a string.
    if (std::string(text) != "Conforming...") lines.push_back(std::to_string(percent) + " " + text);
  }
  std::vector<std::string> lines;
};

TEST_F(TopologyCommandTest, RelaxReportsItsProgress) {
  BuildQuadGrid(scene, 2, 2);
  ProgressLines progress;
  scene.m_progress = &progress;
  SelectVerts({0, 4});
  // Scripts both runs at once, as each command asks for its own amount.
  asker.answers = {{kQvDialogOk, "1"}, {kQvDialogOk, "1"}};
  ExpectOneStep("relax");
  EXPECT_EQ(progress.lines, (std::vector<std::string>{"0 Relaxing Vertices...",
                                                      "90 Conforming Vertices...", "100 Done..."}));
  progress.lines.clear();
  // Selected anew so that the second command works on the same two vertices whatever the first
  // left selected. Vertex 4 gives 30 + 280 / 9, cut to 61.
  SelectVerts({0, 4});
  ExpectOneStep("relax_with_selected");
  // One line per selected vertex as it moves: 30 + 70 x index / 9.
  EXPECT_EQ(progress.lines,
            (std::vector<std::string>{"0 Relaxing Vertices...", "30 Relaxing Vertices...",
                                      "61 Relaxing Vertices...", "90 Conforming Vertices...",
                                      "100 Done..."}));
  // The sink is a local while the scene belongs to the fixture and outlives it.
  scene.m_progress = nullptr;
}

TEST_F(TopologyCommandTest, ForceRefreshShowsTheProgressOfItsFacesAndTheOthersDoNot) {
  // One command with the vertices it needs selected, and whether the face update's progress should
  // reach the sink.
  struct Case {
    const char* command;
    std::vector<int> selected;
    bool shown;
  } const cases[] = {
      {"force_refresh", {4}, true},
      {"merge_verts", {1, 4}, false},
      {"connect_edges", {1, 4}, false},
      {"grab_edges", {4}, false},
  };
  for (const Case& c : cases) {
    BuildQuadGrid(scene, 2, 2);
    ProgressLines progress;
    scene.m_progress = &progress;
    SelectVerts(c.selected);
    // Taken before the command, to check that a refresh ends with as many faces as it began with.
    const int faces = scene.m_numFaces;
    ExpectOneStep(c.command);
    // Looks for the closing line of the face update anywhere, since a command may report other
    // progress of its own.
    const bool shown = std::find(progress.lines.begin(), progress.lines.end(),
                                 "100 Updating geometry...") != progress.lines.end();
    EXPECT_EQ(shown, c.shown) << c.command;
    if (c.shown) {
      EXPECT_EQ(progress.lines.front(), "0 Updating geometry...");
      // Its faces come back around the vertex, derived at the step's end.
      EXPECT_EQ(scene.m_numFaces, faces);
    }
    // The sink dies at the end of this pass while the scene goes on to the next, so it is unhooked
    // before the scene is used again.
    scene.m_progress = nullptr;
    scene.ClearScene();
  }
}

TEST_F(TopologyCommandTest, RelaxLeavesAVertexWithNothingToAverage) {
  scene.AddVertexAt(2.0f, 3.0f, 0.0f);
  scene.AddVertexAt(5.0f, 3.0f, 0.0f);
  SelectVerts({0, 1});
  // The amount is 1, the full way, so any average taken from nothing would show as a move.
  asker.answers = {{kQvDialogOk, "1"}, {kQvDialogOk, "1"}};
  // Neither vertex has an edge and so neither has a neighbour. Both commands still record their
  // step.
  ExpectOneStep("relax");
  ExpectOneStep("relax_with_selected");
  EXPECT_FLOAT_EQ(scene.m_vertices[0].x, 2.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[1].x, 5.0f);
}

TEST_F(TopologyCommandTest, RelaxWithOneSelectedVertexAsksNothing) {
  BuildQuadGrid(scene, 2, 2);
  SelectVerts({4});
  // No answer is scripted, and a dialog would be cancelled quietly, so the check on asked below is
  // what proves that none came up.
  ExpectOneStep("relax_with_selected");
  EXPECT_TRUE(asker.asked.empty());
}

// ---- every command: one step, consistent caches ------------------------------------

TEST_F(TopologyCommandTest, EveryCommandRecordsItsStepAndKeepsTheCachesConsistent) {
  const char* const commands[] = {"delete_edge",
                                  "spin_edges",
                                  "connect_edges",
                                  "connect_ring",
                                  "grab_edges",
                                  "merge_to_closest_verts",
                                  "reverse_normals",
                                  "rebuild_normals",
                                  "force_refresh",
                                  "conform_verts",
                                  "merge_with_closest_verts",
                                  "bridge_verts",
                                  "bridge_to_closest_verts",
                                  "relax",
                                  "relax_with_selected"};
  for (const char* name : commands) {
    // One scene to suit all the commands: a 4 by 4 grid with one quad split by a diagonal, for the
    // spin, and a loose vertex just above it, for the merging, bridging and grabbing.
    BuildQuadGrid(scene, 4, 4);
    scene.AddEdge(GridAt(4, 1, 1), GridAt(4, 2, 2), 0);
    scene.AddVertexAt(1.5f, 1.4f, 0.3f);
    scene.UpdateGeometry(0, 0);
    // The last index is the loose vertex added above. Vertices, edges and a face are all selected,
    // so each command finds its own kind.
    SelectVerts({GridAt(4, 1, 1), GridAt(4, 3, 3), scene.m_numVertices - 1});
    SelectEdges({{GridAt(4, 1, 1), GridAt(4, 2, 2)}, {GridAt(4, 0, 3), GridAt(4, 1, 3)}});
    scene.SetFaceSelected(0, 1);
    // Assigned afresh for each command, because those that ask nothing leave their answer behind.
    asker.answers = {{kQvDialogOk, "0.5"}};
    ExpectOneStep(name);
    scene.ClearScene();
  }
}

}  // namespace

// ---- against the literal rules on random meshes ------------------------------------

namespace {

// A jittered grid with random diagonals and a few loose vertices near it;
// random vertices, or edges, selected.
void BuildRandomScene(QvTestScene& s, unsigned seed, bool selectEdges) {
  // The seed fixes the whole sequence of draws, so two scenes built with the same arguments come
  // out the same. Adding or moving a draw changes all that follow it.
  QvTestRandom random(seed);
  const int w = 8, h = 7;
  BuildQuadGrid(s, w, h);
  // The grid step is 1, so a shift of at most 0.2 either way leaves neighbours in a row at least
  // 0.6 apart in x and keeps their order.
  for (int v = 0; v < s.m_numVertices; ++v) {
    s.m_vertices[v].x += random.Uniform(-0.2f, 0.2f);
    s.m_vertices[v].y += random.Uniform(-0.2f, 0.2f);
  }
  // Splits about half of the 56 quads, so the mesh mixes quads with triangles.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (random.Next() % 2 == 0) s.AddEdge(GridAt(w, i, j), GridAt(w, i + 1, j + 1), 0);
  // Six vertices without edges, slightly above the grid, give the nearest-vertex searches
  // candidates that belong to no face.
  for (int k = 0; k < 6; ++k) {
    // y first: the order of a call's arguments is the compiler's.
    const float y = random.Uniform(0.0f, 7.0f);
    s.AddVertexAt(random.Uniform(0.0f, 8.0f), y, 0.1f);
  }
  // Derives the faces before the selection is made, so both scenes enter the command up to date.
  s.UpdateGeometry(0, 0);
  if (selectEdges) {
    // About one edge in four, and below about one vertex in five, so neighbours are often selected
    // together and the order of handling them matters.
    for (int e = 0; e < s.m_numEdges; ++e)
      if (random.Next() % 4 == 0) s.SetEdgeSelected(e, 1);
  } else {
    for (int v = 0; v < s.m_numVertices; ++v)
      if (random.Next() % 5 == 0) s.SetVertexSelected(v, 1);
  }
}

// Pairs a command with the plain function that carries out the same rule directly on a second
// scene; selectEdges says which kind the random scene selects.
struct LiteralCase {
  const char* command;
  void (*literal)(QvScene&);
  bool selectEdges;
};

TEST_F(TopologyCommandTest, CommandsAgreeWithTheLiteralRulesOnRandomMeshes) {
  const LiteralCase cases[] = {
      {"delete_edge", topo_ref::DeleteEdges, true},
      {"spin_edges", topo_ref::SpinEdges, true},
      {"merge_to_closest_verts", topo_ref::MergeToClosest, false},
      {"merge_with_closest_verts", topo_ref::MergeWithClosest, false},
      {"bridge_verts", topo_ref::BridgeVerts, false},
      {"bridge_to_closest_verts", topo_ref::BridgeToClosest, false},
      {"grab_edges", topo_ref::GrabEdges, false},
      {"connect_edges", topo_ref::ConnectEdges, true},
      {"connect_ring", topo_ref::ConnectRing, true},
  };
  for (const LiteralCase& c : cases) {
    // The second time round the removals compact the arrays, and sweep for
    // duplicate edges, in spans of a few records on the pool.
    for (unsigned run = 0; run < 32; ++run) {
      // Runs 0 to 15 and 16 to 31 go over the same seeds 1 to 16, so the two halves differ only in
      // the span.
      const unsigned seed = 1 + run % 16;
      // The first half uses 65536, far more than these meshes hold; the second uses 3 to 6. Run
      // 20, for example, has seed 5 and span 3 + 1 = 4.
      scene.m_compactionSpan = run >= 16 ? 3 + static_cast<int>(seed % 4) : 1 << 16;
      SCOPED_TRACE(std::string(c.command) + " seed " + std::to_string(seed) + " span " +
                   std::to_string(scene.m_compactionSpan));
      BuildRandomScene(scene, seed, c.selectEdges);
      // Built new for each run with the same seed, while the command's scene is the fixture's and
      // is cleared at the end.
      QvEditScene literal;
      BuildRandomScene(literal, seed, c.selectEdges);
      ExpectOneStep(c.command);
      c.literal(literal);
      // Compares the records themselves, so a difference in numbering or order fails as well as
      // one in shape.
      ExpectSameRecords(scene, literal);
      scene.ClearScene();
    }
  }
}

// One vertex at a time, again and again on the same mesh, as an artist
// works: from the second run on the searches go through the scene's spatial
// index, kept across the joins, and still answer as the literal rules do,
// with groups of vertices hidden and shown between runs.
TEST_F(TopologyCommandTest, RepeatedSingleVertexJoinsAgreeWithTheLiteralRules) {
  const LiteralCase cases[] = {
      {"bridge_to_closest_verts", topo_ref::BridgeToClosest, false},
      {"grab_edges", topo_ref::GrabEdges, false},
      {"merge_to_closest_verts", topo_ref::MergeToClosest, false},
      {"merge_with_closest_verts", topo_ref::MergeWithClosest, false},
  };
  for (const LiteralCase& c : cases) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(c.command) + " seed " + std::to_string(seed));
      QvEditScene literal;
      BuildRandomScene(scene, seed, false);
      BuildRandomScene(literal, seed, false);
      // A stream of its own for the choices made between runs, apart from the one that built the
      // meshes.
      QvTestRandom random(seed + 100);
      for (int round = 0; round < 10; ++round) {
        // The commands differ in what they leave selected, so both scenes start each round with
        // the same single vertex.
        scene.ClearVertexSelection();
        literal.ClearVertexSelection();
        // Drawn against the current count, which shrinks as merges remove vertices, and used for
        // both scenes, whose counts must still agree.
        const int v = static_cast<int>(random.Next() % scene.m_numVertices);
        scene.SetVertexSelected(v, 1);
        literal.SetVertexSelected(v, 1);
        // Rounds 2, 5 and 8 switch up to 12 vertices between hidden and shown, so a later round
        // can bring back what an earlier one hid.
        if (round % 3 == 2) {
          // Drawn once, outside the loop over the scenes, so both switch the same range; the end
          // is held to the vertex count when the range starts near the last vertex.
          const int from = static_cast<int>(random.Next() % scene.m_numVertices);
          for (QvScene* t : {static_cast<QvScene*>(&scene), static_cast<QvScene*>(&literal)})
            for (int u = from; u < std::min(from + 12, t->m_numVertices); ++u)
              t->m_vertices[u].visible = t->m_vertices[u].visible ? 0 : 1;
        }
        // On odd rounds a pointer query has left the index current, as a
        // hover does: the merges' searches inside their removal batch then
        // go through it too.
        if (round % 2)
          scene.SpatialIndex().NearestVertex(QvVertex(0, 0, 0), 1.0f, QvIndexMetric::kSquared);
        ExpectOneStep(c.command);
        c.literal(literal);
        // Checked after every round, so a difference shows at the join that caused it and not only
        // after ten.
        ExpectSameRecords(scene, literal);
      }
      // The mesh is kept through the ten rounds and cleared only between seeds.
      scene.ClearScene();
    }
  }
}

// A few selected vertices are paired among themselves without a grid; one
// of them hidden in some runs, which no search may take.
TEST_F(TopologyCommandTest, BridgingAFewVerticesAgreesWithTheLiteralRule) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (int keep = 2; keep <= 4; ++keep) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " keep " + std::to_string(keep));
      // One recipe for both scenes, so that they also agree on which vertices are deselected and
      // which one is hidden.
      auto build = [&](QvTestScene& t) {
        BuildRandomScene(t, seed, false);
        int kept = 0;
        for (int v = 0; v < t.m_numVertices; ++v) {
          if (!t.m_vertices[v].selected) continue;
          // Keeps the first 2 to 4 selected vertices in index order and deselects the rest.
          if (++kept > keep) t.SetVertexSelected(v, 0);
          // For seeds 3, 6, 9 and 12 the second kept vertex is hidden but stays selected. As keep
          // is at least 2, it is always one of those kept.
          if (kept == 2 && seed % 3 == 0) t.m_vertices[v].visible = 0;
        }
      };
      QvEditScene literal;
      build(scene);
      build(literal);
      ExpectOneStep("bridge_verts");
      topo_ref::BridgeVerts(literal);
      ExpectSameRecords(scene, literal);
      scene.ClearScene();
    }
  }
}

// However long the ring, connecting it walks no deeper than its own loop.
TEST_F(TopologyCommandTest, ConnectRingAroundAVeryLongTube) {
#ifdef QV_TOPOLOGY_CHECKS
  // Checked builds compare every cache with a rebuild after each update: a
  // shorter ring keeps that quadratic check within minutes.
  const int around = 300;
#else
  // A walk that went one call deeper for each quad would be 4000 calls deep here.
  const int around = 4000;
#endif
  // One band of quads between two rows, so the edge from 0 to around joins the rows and its ring
  // is the whole band.
  BuildTube(scene, around, 1);
  SelectEdges({{0, around}});
  ExpectOneStep("connect_ring");
  // Two rows plus one midpoint for each upright edge, 12000 vertices for 4000 around, and each
  // quad is cut in two.
  EXPECT_EQ(scene.m_numVertices, 3 * around);
  EXPECT_EQ(scene.m_numFaces, 2 * around);
}

}  // namespace
