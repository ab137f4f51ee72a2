// SimpleEdit's edge-loop insertion: the slide parameter, the rungs and their
// flips, the split and join on release, and the middle-button drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "geometry/QvProgressSink.h"
#include "scene/QvHistory.h"
#include "tools/SimpleEdit.h"
#include "view/QvDisplayData.h"

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// A row of three quads across the middle of the reference square:
//   t0 - t1 - t2 - t3     (y = 0.2)
//   |    |    |    |
//   b0 - b1 - b2 - b3     (y = -0.2), x = -0.6, -0.2, 0.2, 0.6
// The four upright edges are the ring; `down` says which of them run from
// top to bottom.
class SimpleEditLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options are registered before the tool exists, and seledges is switched on before Init
    // and Activate run, so the tool starts in edge selection with the other checks off.
    for (const char* c : {"selverts", "seledges", "selfaces", "backfaces", "soft", "symselect",
                          "symtrans", "transform", "negscale", "excludesym"})
      fx.options.AddCheck(c, false);
    fx.options.SetBool("seledges", true);
    fx.options.AddSpin("softsize", 50, 1, 1000);
    fx.options.AddSpin("brushsize", 30, 1, 200);
    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    edit->Init();
    edit->Activate();
  }
  QvTestScene& s() { return fx.scene; }

  // Vertices go in bottom row first, so on an empty scene b is 0 to 3 and t is 4 to 7. No face is
  // added by hand: the three quads come out of the geometry update in Refresh.
  void BuildStrip(const std::vector<bool>& down) {
    for (int i = 0; i < 4; ++i) b[i] = s().AddVertexAt(-0.6f + 0.4f * i, -0.2f, 0);
    for (int i = 0; i < 4; ++i) t[i] = s().AddVertexAt(-0.6f + 0.4f * i, 0.2f, 0);
    for (int i = 0; i < 3; ++i) {
      s().AddEdge(b[i], b[i + 1], 0);
      s().AddEdge(t[i], t[i + 1], 0);
    }
    for (int i = 0; i < 4; ++i) {
      if (down[At(i)]) {
        s().AddEdge(t[i], b[i], 0);
      } else {
        s().AddEdge(b[i], t[i], 0);
      }
      // The lookup passes b before t whichever way the edge was added, so up[i] is the edge's
      // index and says nothing about its direction.
      up[i] = s().FindEdge(b[i], t[i]);
    }
    Refresh();
    // A fatal assertion in a helper returns from the helper alone; the calling test still carries
    // on.
    ASSERT_EQ(s().m_numFaces, 3);
  }
  void Refresh() {
    s().UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(s(), s().GetActiveGroup(), data);
  }
  // Clears the earlier edge selection first, so the selection afterwards is exactly the given
  // list.
  void SelectEdges(const std::vector<int>& edges) {
    for (int i = 0; i < s().m_numEdges; ++i) s().SetEdgeSelected(At(i), 0);
    for (int e : edges) s().SetEdgeSelected(At(e), 1);
  }
  // Walks from the seed at t and builds, as a middle drag released there would.
  void Insert(int seed, float slide) {
    // The slide has to be in place before the walk, which turns it into a slide for each edge it
    // reaches. A partner of -1 keeps the walk to a single seed.
    edit->m_slideT = slide;
    edit->m_seedPartnerEdge = -1;
    edit->WalkEdgeLoopSym(seed);
    edit->m_seedEdge = seed;
    edit->RebuildAfterEdgeOp();
  }
  // Relies on new vertices being appended, so those made since the count was taken are the indices
  // from before upwards.
  std::vector<int> NewVertices(int before) {
    std::vector<int> out;
    for (int i = before; i < s().m_numVertices; ++i) out.push_back(i);
    return out;
  }
  int SelectedEdgeCount() {
    int n = 0;
    for (int i = 0; i < s().m_numEdges; ++i) n += s().m_edges[At(i)].selected ? 1 : 0;
    return n;
  }
  void Pixel(float x, float y, int& px, int& py) {
    s().ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  }

  QvToolFixture fx;
  SimpleEdit* edit = nullptr;
  // Bound to a member of fx, so it has to stay declared after fx: members are initialised in
  // declaration order.
  QvHeldKeys& keys = fx.host.keys;
  int b[4] = {}, t[4] = {}, up[4] = {};
};

TEST_F(SimpleEditLoopTest, SlideParameterFollowsTheDistanceRatio) {
  BuildStrip({false, false, false, false});
  const int e = up[0];  // from (-0.6, -0.2) to (-0.6, 0.2)
  struct Case {
    const char* name;
    float x, y, slide;
  };
  // The edge is 0.4 long, so a quarter along is 0.1 / 0.4. Beside the middle, both ends are about
  // 0.224 away, which gives 0.5. Points past an end are held at 0 or 1: at y = -0.5 the plain
  // ratio 0.3 / (0.3 + 0.7) would give 0.3.
  const Case cases[] = {
      {"at the first end", -0.6f, -0.2f, 0.0f},     {"at the second end", -0.6f, 0.2f, 1.0f},
      {"a quarter along", -0.6f, -0.1f, 0.25f},     {"beside the middle", -0.5f, 0.0f, 0.5f},
      {"beyond the first end", -0.6f, -0.5f, 0.0f}, {"beyond the second end", -0.6f, 0.7f, 1.0f},
  };
  for (const Case& c : cases) {
    // A value outside 0 to 1, so a call that sets nothing fails instead of passing on the previous
    // case's result.
    edit->m_slideT = -1.0f;
    edit->EdgeParameterAt(e, QvVertex(c.x, c.y, 0.0f));
    EXPECT_NEAR(edit->m_slideT, c.slide, 1e-5f) << c.name;
  }
}

TEST_F(SimpleEditLoopTest, RingThroughOppositeDirectionsStaysStraight) {
  BuildStrip({false, true, false, true});
  SelectEdges({up[0], up[1], up[2], up[3]});
  const int before = s().m_numVertices;
  Insert(up[0], 0.25f);
  const std::vector<int> made = NewVertices(before);
  ASSERT_EQ(made.size(), 4u);
  // Edges running upwards are cut at -0.2 + 0.25 * 0.4 = -0.1. The two running downwards need the
  // flipped slide, 0.2 - 0.75 * 0.4 = -0.1; unflipped they would be cut at 0.1 and the loop would
  // zigzag.
  for (int v : made) EXPECT_NEAR(s().m_vertices[At(v)].y, -0.1f, 1e-4f) << v;
  EXPECT_EQ(s().m_numFaces, 6);
  for (int f = 0; f < s().m_numFaces; ++f) EXPECT_EQ(s().m_faces[At(f)].numVerts, 4);
  EXPECT_TRUE(s().TopologyCachesConsistent());
  EXPECT_EQ(SelectedEdgeCount(), 3);  // the new loop's three edges
  ASSERT_EQ(s().recorder.steps.size(), 1u);
  EXPECT_EQ(s().recorder.steps[0], "simpleedit connect faces");
  EXPECT_EQ(s().recorder.modified[0], 1);
}

TEST_F(SimpleEditLoopTest, RungsAndJoinsByWhatIsSelected) {
  BuildStrip({false, false, false, false});
  const int bottom = s().FindEdge(b[0], b[1]), top = s().FindEdge(t[0], t[1]);
  struct Case {
    const char* name;
    std::vector<int> selected;
    int rungs, newVertices, joins;
  };
  // A rung joins two selected edges of the same quad. Three sides make three pairs, hence three
  // rungs; with four sides the edges are split but not joined. In the last case up[3] shares no
  // quad with up[0] or up[1], so it gets a vertex and no rung.
  const Case cases[] = {
      {"one edge alone is split alone", {up[3]}, 0, 1, 0},
      {"three sides of a quad join pairwise", {up[0], bottom, up[1]}, 3, 3, 3},
      {"four sides of a quad get no rung", {up[0], bottom, up[1], top}, 0, 4, 0},
      {"an unconnected edge is still split", {up[0], up[1], up[3]}, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases hold edge indices from the first build. They stay valid because the cleared scene
    // is refilled in the same order with the same directions.
    fx.scene.ClearScene();
    BuildStrip({false, false, false, false});
    SelectEdges(c.selected);
    edit->m_slideT = 0.5f;
    edit->m_seedPartnerEdge = -1;
    edit->WalkEdgeLoopSym(c.selected[0]);
    EXPECT_EQ(edit->m_loopPreview.GetCount(), c.rungs);
    const int before = s().m_numVertices;
    const int edgesBefore = s().m_numEdges;
    edit->m_seedEdge = c.selected[0];
    edit->RebuildAfterEdgeOp();
    EXPECT_EQ(s().m_numVertices - before, c.newVertices);
    // Each split adds one edge; each join one more.
    EXPECT_EQ(s().m_numEdges - edgesBefore, c.newVertices + c.joins);
    // The joins are what ends up selected; the halves of the split edges are not.
    EXPECT_EQ(SelectedEdgeCount(), c.joins);
  }
}

TEST_F(SimpleEditLoopTest, OnlyTheNewVerticesAreConformed) {
  BuildStrip({false, false, false, false});
  const int lifted = s().AddVertexAt(0.8f, 0.8f, 0.3f);  // selected, off the surface
  s().SetVertexSelected(At(lifted), 1);
  SelectEdges({up[0], up[1]});
  // The new vertices start off the surface too: the strip floats above it.
  for (int v : {b[0], b[1], t[0], t[1]}) s().m_vertices[At(v)].z = 0.1f;
  // Counted after the lifted vertex was added, so that one is not among the new vertices.
  const int before = s().m_numVertices;
  Insert(up[0], 0.5f);
  // The lifted vertex is selected and off the surface, so a conform that went by the user's
  // selection would pull it down from 0.3. It must also still be selected afterwards.
  EXPECT_FLOAT_EQ(s().m_vertices[At(lifted)].z, 0.3f);
  EXPECT_TRUE(s().m_vertices[At(lifted)].selected);
  for (int v : NewVertices(before)) {
    EXPECT_NEAR(s().m_vertices[At(v)].z, 0.0f, 1e-5f) << v;
    EXPECT_FALSE(s().m_vertices[At(v)].selected) << v;
  }
}

TEST_F(SimpleEditLoopTest, SymmetricSeedLogsWhetherThePartnerRunsBackwards) {
  BuildStrip({false, false, false, true});
  s().m_symmetryOn = 1;
  fx.options.SetBool("symtrans", true);
  edit->Activate();
  SelectEdges({up[0], up[3]});
  // The flag is set by hand with no press, so the same edge is tried both ways: the walk goes by
  // the flag, not by the edge's real direction. Reversed, the partner's slide is 1 - 0.25 = 0.75.
  for (int reversed : {0, 1}) {
    fx.log.clear();
    edit->m_partnerReversed = reversed;
    edit->m_slideT = 0.25f;
    edit->m_seedPartnerEdge = up[3];
    edit->m_seedEdge = up[0];
    edit->WalkEdgeLoopSym(up[0]);
    EXPECT_EQ(fx.LogText(), reversed ? "symedgeflipped=1\n" : "symedgeflipped=0\n");
    EXPECT_EQ(edit->m_edgeReached[At(up[3])], 1);
    EXPECT_FLOAT_EQ(edit->m_edgeSlide[At(up[3])], reversed ? 0.75f : 0.25f);
  }
  // symtrans on, no partner found: only the pressed edge is seeded.
  edit->m_seedPartnerEdge = -1;
  edit->WalkEdgeLoopSym(up[0]);
  // up[3] is still selected and was reached by the walks above, so this also shows that each walk
  // starts from a fresh reached list. No quad links it to up[0].
  EXPECT_EQ(edit->m_edgeReached[At(up[3])], 0);
}

TEST_F(SimpleEditLoopTest, MiddleDragSlidesAndReleaseSplitsTheRing) {
  BuildStrip({false, true, false, true});
  SelectEdges({up[0], up[1], up[2], up[3]});
  keys.shift = keys.ctrl = true;
  int px = 0, py = 0;
  Pixel(-0.6f, -0.15f, px, py);  // near the first end: the loop cursor
  s().m_buttonDown = 3;
  edit->OnMMouseDown(px, py);
  ASSERT_EQ(edit->m_seedEdge, up[0]);
  EXPECT_EQ(edit->m_loopPreview.GetCount(), 3);
  Pixel(-0.6f, 0.1f, px, py);  // three quarters up
  edit->OnMouseMove(px, py);
  // From y = -0.2 to 0.1 is 0.3 of the 0.4 length. The tolerance is wider than elsewhere because
  // the position passes through whole pixels.
  EXPECT_NEAR(edit->m_slideT, 0.75f, 0.02f);
  // The reversed rung ends sit a quarter up their own edges.
  for (int r = 0; r < edit->m_loopPreview.GetCount(); ++r)
    for (const QvSketchPoint& p : edit->m_loopPreview.GetLine(r)->points)
      EXPECT_NEAR(p.y, 0.1f, 0.01f);
  s().m_buttonDown = 0;
  edit->OnMMouseUp(px, py);
  EXPECT_EQ(s().m_numFaces, 6);
  // The release leaves no seed and no preview behind for the next drag.
  EXPECT_EQ(edit->m_seedEdge, -1);
  EXPECT_EQ(edit->m_loopPreview.GetCount(), 0);
  ASSERT_EQ(s().recorder.steps.size(), 1u);
  EXPECT_EQ(s().recorder.steps[0], "simpleedit connect faces");
}

// Every progress line of the geometry updates.
class GeometryProgress : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined.
    if (text && std::string(text) == "Updating geometry...")
      lines.push_back(std::to_string(percent));
  }
  std::vector<std::string> lines;
};

TEST_F(SimpleEditLoopTest, TheSplitDerivesItsFacesTwiceWithProgressInOneStep) {
  BuildStrip({false, true, false, true});
  SelectEdges({up[0], up[1], up[2], up[3]});
  GeometryProgress progress;
  s().m_progress = &progress;
  const unsigned updates = s().m_geometryUpdates;
  Insert(up[0], 0.5f);
  // The sink is a local of this test, so the scene must let go of it before it is destroyed.
  s().m_progress = nullptr;
  EXPECT_EQ(s().m_geometryUpdates, updates + 2);
  // Each pass shows its update from 0 to 100.
  ASSERT_GE(progress.lines.size(), 4u);
  EXPECT_EQ(progress.lines.front(), "0");
  EXPECT_EQ(progress.lines.back(), "100");
  EXPECT_EQ(std::count(progress.lines.begin(), progress.lines.end(), "0"), 2);
  EXPECT_EQ(std::count(progress.lines.begin(), progress.lines.end(), "100"), 2);
  EXPECT_EQ(s().m_numFaces, 6);
  // Both updates belong to one recorded step, and no step is left open afterwards.
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"simpleedit connect faces"});
  EXPECT_EQ(s().m_openStep, nullptr);
}

TEST_F(SimpleEditLoopTest, UndoInTheMiddleOfTheSlideBuildsNothingOnTheRestoredScene) {
  s().AddVertexAt(0.0f, 0.8f, 0);  // the scene an undo goes back to: one vertex
  s().UpdateGeometry(0, 0);
  Qv3DHistory before(&s(), "one vertex");
  BuildStrip({false, true, false, true});
  SelectEdges({up[0], up[1], up[2], up[3]});
  keys.shift = keys.ctrl = true;
  int px = 0, py = 0;
  Pixel(-0.6f, -0.15f, px, py);
  s().m_buttonDown = 3;
  edit->OnMMouseDown(px, py);
  ASSERT_EQ(edit->m_seedEdge, up[0]);
  // The restored scene has no edges, yet the tool was left holding up[0] as its seed. The move and
  // the release below therefore arrive with an index that no longer names an edge.
  before.Restore();  // Ctrl+Z with the middle button still down
  Pixel(-0.6f, 0.1f, px, py);
  edit->OnMouseMove(px, py);
  s().m_buttonDown = 0;
  edit->OnMMouseUp(px, py);
  EXPECT_TRUE(s().TopologyCachesConsistent());
  EXPECT_EQ(s().m_numVertices, 1);
  EXPECT_EQ(s().m_numEdges, 0);
  EXPECT_EQ(s().m_numFaces, 0);
}

TEST_F(SimpleEditLoopTest, MiddleReleaseWithoutASeedBuildsNothing) {
  BuildStrip({false, false, false, false});
  SelectEdges({up[0], up[1]});
  // Puts the tool in the middle-button state without a press, so no seed was picked. The two
  // selected edges would make a ring, so selection alone must not trigger the split.
  edit->m_buttonState = 3;
  edit->OnMMouseUp(0, 0);
  EXPECT_EQ(s().m_numVertices, 8);
  EXPECT_TRUE(s().recorder.steps.empty());
}

}  // namespace
