#include "tools/Bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"

namespace {

// Two strips of quads one row high, A below the gap and B above it, along x
// from -0.4 to 0.4 in steps of 0.2: A's rows at y = -0.5 and -0.3, B's at
// 0.3 and 0.5. The gap (0.6) is wider than the spacing.
struct Strips {
  std::vector<int> aInner, bInner;  // the rows along the gap, by x
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = fx.Adopt(new Bridge, "Bridge");
    fx.options.AddRadio("edges", "mode", true);
    fx.options.AddRadio("faces", "mode", false);
    fx.scene.m_host = &fx.scene.recorder;
    fx.scene.AddDefaultSymPlanes();
    fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
    tool->Init();
    tool->Activate();
  }
  // One strip row pair; returns the row nearer the gap.
  std::vector<int> Strip(float outerY, float innerY, float xOffset = 0.0f) {
    QvTestScene& s = fx.scene;
    std::vector<int> outer, inner;
    for (int i = 0; i < 5; ++i)
      outer.push_back(s.AddVertexAt(-0.4f + 0.2f * i + xOffset, outerY, 0));
    for (int i = 0; i < 5; ++i)
      inner.push_back(s.AddVertexAt(-0.4f + 0.2f * i + xOffset, innerY, 0));
    s.AddPath(outer, false);
    s.AddPath(inner, false);
    for (int i = 0; i < 5; ++i) s.AddEdge(outer[i], inner[i], 0);
    return inner;
  }
  Strips MakeStrips(float bOffset = 0.0f) {
    Strips st;
    st.aInner = Strip(-0.5f, -0.3f);
    st.bInner = Strip(0.5f, 0.3f, bOffset);
    fx.scene.UpdateGeometry(0, 0);
    return st;
  }
  void Screen(float x, float y, int& px, int& py) {
    fx.scene.ProjectPoint(QvVertex(x, y, 0), 0, px, py);
  }
  void Press(float x, float y) {
    int px = 0, py = 0;
    Screen(x, y, px, py);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(px, py);
  }
  void MoveTo(float x, float y) {
    int px = 0, py = 0;
    Screen(x, y, px, py);
    tool->OnMouseMove(px, py);
  }
  void Release() {
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(0, 0);
  }
  void Click(float x, float y) {
    Press(x, y);
    Release();
  }
  void Faces() { tool->OnHotkeyDown("faces"); }
  const std::vector<std::string>& Steps() const { return fx.scene.recorder.steps; }

  QvToolFixture fx;
  Bridge* tool = nullptr;
  QvHeldKeys& keys = fx.host.keys;
};

// Another tool chosen (its key) before the button comes up: the quad made by
// the press keeps its undo step.
TEST_F(BridgeTest, LeavingTheToolBeforeTheReleaseRecordsTheBridge) {
  MakeStrips();
  const int faces = fx.scene.m_numFaces;
  Faces();
  Press(0.1f, 0.0f);
  ASSERT_EQ(fx.scene.m_numFaces, faces + 1);
  tool->Deactivate();
  EXPECT_EQ(Steps(), std::vector<std::string>({"bridge"}));
  tool->Activate();
  Release();
  EXPECT_EQ(Steps(), std::vector<std::string>({"bridge"}));
}

TEST_F(BridgeTest, FacesClickInTheGapOrdersTheCornersAroundTheQuad) {
  const Strips st = MakeStrips();
  const int faces = fx.scene.m_numFaces;
  Faces();
  ASSERT_EQ(tool->m_mode, 2);
  // Nearest first: A1 and B1 tie (the lower index, A1, wins), then A2, B2.
  // The preview orders them as the click does.
  MoveTo(0.1f, 0.0f);
  const int a1 = st.aInner[2], a2 = st.aInner[3], b1 = st.bInner[2], b2 = st.bInner[3];
  EXPECT_EQ(std::vector<int>(tool->m_corners, tool->m_corners + 4),
            std::vector<int>({a1, a2, b2, b1}));
  Click(0.1f, 0.0f);
  // The quad made is outlined no more: the slot is no candidate now.
  EXPECT_EQ(std::vector<int>(tool->m_corners, tool->m_corners + 4),
            std::vector<int>({-1, -1, -1, -1}));
  EXPECT_EQ(fx.scene.m_numFaces, faces + 1);
  EXPECT_NE(fx.scene.FaceWithCorners({a1, a2, b2, b1}, true), -1);
  EXPECT_EQ(Steps(), std::vector<std::string>({"bridge"}));
  EXPECT_EQ(fx.scene.recorder.modified, std::vector<int>({1}));
}

TEST_F(BridgeTest, FacesClicksThatMustAddNothing) {
  struct Case {
    const char* name;
    float x, y;
    bool bridgeFirst;  // bridge the middle of the gap before the click
  };
  const Case cases[] = {
      {"outside the projected quad", 0.1f, 0.6f, false},
      {"beyond the strips' ends", 0.7f, 0.0f, false},
      {"over a face of the mesh", 0.1f, 0.0f, true},
      {"over a strip", -0.1f, -0.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.scene.ClearScene();
    fx.scene.recorder.steps.clear();
    MakeStrips();
    tool->Activate();
    Faces();
    if (c.bridgeFirst) Click(0.1f, 0.0f);
    const int edges = fx.scene.m_numEdges;
    const size_t steps = Steps().size();
    Click(c.x, c.y);
    EXPECT_EQ(fx.scene.m_numEdges, edges);
    EXPECT_EQ(Steps().size(), steps);
    EXPECT_EQ(tool->m_corners[0], -1);
  }
}

// Which loops of four corners bridge a slot: only one that gives the mesh
// exactly one new face, the quad, with two corners on each side of the gap.
TEST_F(BridgeTest, AQuadIsBridgedOnlyWhereItClosesOneCleanQuad) {
  // Row A at y = -0.1 and row B at y = 0.1, four each, x = -0.3 .. 0.3; two
  // loose vertices P and Q above B.
  enum { A0, A1, A2, A3, B0, B1, B2, B3, P, Q };
  const std::vector<std::pair<int, int>> rows = {{A0, A1}, {A1, A2}, {A2, A3},
                                                 {B0, B1}, {B1, B2}, {B2, B3}};
  auto with = [&rows](std::vector<std::pair<int, int>> more) {
    more.insert(more.begin(), rows.begin(), rows.end());
    return more;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> quad;
    bool closes;
  };
  const Case cases[] = {
      {"the first slot between two rows", rows, {A0, A1, B1, B0}, true},
      {"the slot after a quad", with({{A0, B0}, {A1, B1}}), {A1, A2, B2, B1}, true},
      {"three of one row past a rung", with({{A0, B0}, {A1, B1}}), {A0, A1, A2, B1}, false},
      {"three of one row before any rung", rows, {A0, A1, A2, B1}, false},
      {"a slot crossing a rung", with({{A0, B0}, {A1, B1}}), {A0, A2, B2, B0}, false},
      {"four loose vertices", {}, {A0, A1, B1, B0}, true},
      {"a notch filled from a loose vertex", {{A0, A1}, {A1, B1}}, {A0, A1, B1, B0}, true},
      {"a side with two faces already",
       with({{A0, B0}, {A1, B1}, {A2, B2}}),
       {A1, B1, Q, P},
       false},
      {"a new side closing a second quad",
       with({{A1, P}, {P, Q}, {Q, B1}}),
       {A0, A1, B1, B0},
       false},
      {"every side there already", with({{A0, B0}, {A1, B1}}), {A0, A1, B1, B0}, false},
      {"a corner twice", rows, {A0, A1, A1, B0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QvTestScene& s = fx.scene;
    s.ClearScene();
    std::vector<int> at;
    for (int i = 0; i < 4; ++i) at.push_back(s.AddVertexAt(-0.3f + 0.2f * i, -0.1f, 0));
    for (int i = 0; i < 4; ++i) at.push_back(s.AddVertexAt(-0.3f + 0.2f * i, 0.1f, 0));
    at.push_back(s.AddVertexAt(-0.1f, 0.3f, 0));
    at.push_back(s.AddVertexAt(0.1f, 0.3f, 0));
    for (const auto& [a, b] : c.edges) s.AddEdge(at[a], at[b], 0);
    s.UpdateGeometry(0, 0);
    const int q[4] = {at[c.quad[0]], at[c.quad[1]], at[c.quad[2]], at[c.quad[3]]};
    EXPECT_EQ(tool->ClosesOneQuad(q), c.closes);
  }
}

TEST_F(BridgeTest, FaceTestAsksForAFrontFacingFaceUnderTheCursor) {
  MakeStrips();
  int px = 0, py = 0;
  Screen(-0.1f, -0.4f, px, py);
  EXPECT_TRUE(tool->CursorOverFace(px, py));
  Screen(0.1f, 0.0f, px, py);
  EXPECT_FALSE(tool->CursorOverFace(px, py));
  // Seen from behind the faces turn away and no longer count.
  for (int f = 0; f < fx.scene.m_numFaces; ++f) fx.scene.FlipFace(f);
  Screen(-0.1f, -0.4f, px, py);
  EXPECT_FALSE(tool->CursorOverFace(px, py));
}

TEST_F(BridgeTest, CornersThatAlreadyFormAQuadAddNothing) {
  const Strips st = MakeStrips();
  // Turned away, the existing quad escapes the face test; the quad test
  // still refuses it.
  for (int f = 0; f < fx.scene.m_numFaces; ++f) fx.scene.FlipFace(f);
  Faces();
  const int edges = fx.scene.m_numEdges;
  Click(-0.1f, -0.4f);
  EXPECT_EQ(fx.scene.m_numEdges, edges);
  EXPECT_TRUE(Steps().empty());
  (void)st;
}

TEST_F(BridgeTest, EdgesClickJoinsTheTwoNearestBorderVertices) {
  const Strips st = MakeStrips();
  Click(0.05f, 0.0f);
  const int e = fx.scene.FindEdge(st.aInner[2], st.bInner[2]);
  EXPECT_NE(e, -1);
  EXPECT_EQ(Steps(), std::vector<std::string>({"bridge"}));
  // Again on the same pair: the edge is there, nothing changes, no step.
  const int edges = fx.scene.m_numEdges;
  Click(0.05f, 0.0f);
  EXPECT_EQ(fx.scene.m_numEdges, edges);
  EXPECT_EQ(Steps().size(), 1u);
}

TEST_F(BridgeTest, HiddenVerticesAreNotBridged) {
  const Strips st = MakeStrips();
  fx.scene.m_vertices[st.aInner[2]].visible = 0;
  Click(0.05f, 0.0f);
  EXPECT_EQ(fx.scene.FindEdge(st.aInner[2], st.bInner[2]), -1);
  for (int k = 0; k < 2; ++k) EXPECT_NE(tool->m_corners[k], st.aInner[2]);
}

TEST_F(BridgeTest, EdgesDragAlongTheGapZipsItOnceWithOneStep) {
  const Strips st = MakeStrips();
  const int edges = fx.scene.m_numEdges;
  Press(-0.45f, 0.0f);
  for (float x = -0.45f; x <= 0.45f; x += 0.02f) MoveTo(x, 0.0f);
  Release();
  for (int i = 0; i < 5; ++i) EXPECT_NE(fx.scene.FindEdge(st.aInner[i], st.bInner[i]), -1) << i;
  // Each vertex at most once: one edge per pair, none across.
  EXPECT_EQ(fx.scene.m_numEdges, edges + 5);
  EXPECT_EQ(Steps(), std::vector<std::string>({"bridge"}));
}

TEST_F(BridgeTest, SymmetryBridgesTheMirrorWhenEveryCounterpartIsInTolerance) {
  struct Case {
    const char* name;
    float bOffset;  // B moved along x: its mirror no longer matches
    int quads;
  };
  const Case cases[] = {{"matching sides", 0.0f, 2}, {"B off by 0.05", 0.05f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.scene.ClearScene();
    MakeStrips(c.bOffset);
    fx.scene.m_symmetryOn = 1;
    tool->Activate();
    Faces();
    const int faces = fx.scene.m_numFaces;
    // The preview finds the mirrored corners the click then bridges.
    MoveTo(0.3f + c.bOffset / 2, 0.0f);
    const std::vector<int> corners(tool->m_corners, tool->m_corners + 4);
    const std::vector<int> mirrored(tool->m_mirrorCorners, tool->m_mirrorCorners + 4);
    Click(0.3f + c.bOffset / 2, 0.0f);
    EXPECT_EQ(fx.scene.m_numFaces, faces + c.quads);
    if (c.quads == 2)
      for (int k = 0; k < 4; ++k) {
        ASSERT_GE(corners[k], 0);
        ASSERT_GE(mirrored[k], 0);
        const QvVertex& p = fx.scene.m_vertices[corners[k]];
        const QvVertex& m = fx.scene.m_vertices[mirrored[k]];
        EXPECT_FLOAT_EQ(m.x, -p.x);
        EXPECT_FLOAT_EQ(m.y, p.y);
      }
  }
}

TEST_F(BridgeTest, PreviewFindsTheCandidatesAndAddsNothing) {
  const Strips st = MakeStrips();
  const int edges = fx.scene.m_numEdges;
  MoveTo(0.05f, 0.0f);
  EXPECT_EQ(tool->m_corners[0], st.aInner[2]);
  EXPECT_EQ(tool->m_corners[1], st.bInner[2]);
  EXPECT_EQ(fx.scene.m_numEdges, edges);
  // A command clears the preview.
  tool->OnUpdate();
  EXPECT_EQ(tool->m_corners[0], -1);
}

TEST_F(BridgeTest, FewerThanFourBorderVerticesMakeNoQuad) {
  QvTestScene& s = fx.scene;
  for (float x : {-0.2f, 0.0f, 0.2f}) s.AddVertexAt(x, 0.1f, 0);
  Faces();
  Click(0.0f, 0.0f);
  EXPECT_EQ(s.m_numEdges, 0);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(BridgeTest, RightReleaseSwitchesToSimpleEditUnlessAlt) {
  keys.alt = 1;
  tool->OnRMouseUp(10, 10);
  EXPECT_TRUE(fx.Switched().empty());
  keys.alt = 0;
  tool->OnRMouseUp(10, 10);
  EXPECT_EQ(fx.Switched(), std::vector<std::string>{"SimpleEdit"});
  EXPECT_EQ(tool->m_buttonState, 0);
}

}  // namespace
