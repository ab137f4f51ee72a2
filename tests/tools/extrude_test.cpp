// Extrude: the frames of border edges and corners, the build and offset of
// the copies in the three modes, and the tool's mouse protocol with its undo
// steps.
#include "tools/Extrude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "geometry/QvObjModel.h"
#include "scene/QvHistory.h"
#include "view/QvDisplayData.h"

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// A row of three quads across the reference square:
//   t0 - t1 - t2 - t3     (y = 0.2), its top border
//   |    |    |    |
//   b0 - b1 - b2 - b3     (y = -0.2), x = -0.6, -0.2, 0.2, 0.6
class ExtrudeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.options.AddRadio("crawl", "mode", true);
    fx.options.AddRadio("projectback", "mode", false);
    fx.options.AddRadio("free", "mode", false);
    fx.options.AddSlider("size", 30, 1, 100);
    tool = fx.Adopt(new Extrude, "Extrude");
    fx.host.onSetActiveTool = [this](const std::string& name) {
      switched.push_back(name);
      stepsAtSwitch = s().recorder.steps.size();
    };
    tool->Init();
    // As a loaded reference has them: the copies take them on re-projection.
    if (s().m_reference->facetNormals.empty()) QvObjModel::FacetNormals(s().m_reference);
    for (int i = 0; i < 4; ++i) bottom[i] = s().AddVertexAt(-0.6f + 0.4f * i, -0.2f, 0);
    for (int i = 0; i < 4; ++i) top[i] = s().AddVertexAt(-0.6f + 0.4f * i, 0.2f, 0);
    for (int i = 0; i < 3; ++i) {
      s().AddEdge(bottom[i], bottom[i + 1], 0);
      s().AddEdge(top[i], top[i + 1], 0);
    }
    for (int i = 0; i < 4; ++i) s().AddEdge(bottom[i], top[i], 0);
    for (int i = 0; i < 3; ++i) topEdge[i] = s().FindEdge(top[i], top[i + 1]);
    Refresh();
    ASSERT_EQ(s().m_numFaces, 3);
    tool->Activate();
  }
  QvTestScene& s() { return fx.scene; }
  void Refresh() {
    s().UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(s(), s().GetActiveGroup(), data);
  }
  void Select(const std::vector<int>& edges) {
    for (int e = 0; e < s().m_numEdges; ++e) s().SetEdgeSelected(At(e), 0);
    for (int e : edges) s().SetEdgeSelected(At(e), 1);
  }
  std::vector<int> SelectedEdges() {
    std::vector<int> out;
    for (int e = 0; e < s().m_numEdges; ++e)
      if (s().m_edges[At(e)].selected) out.push_back(e);
    return out;
  }
  void Pixel(float x, float y, int& px, int& py) {
    s().ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  }
  void Move(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    tool->OnMouseMove(px, py);
  }
  void Press(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    tool->OnLMouseDown(px, py);
  }
  void Release(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    tool->OnLMouseUp(px, py);
  }
  // Hovers the edge at its middle and clicks it.
  void ClickEdge(int edge) {
    const QvEdge& e = s().m_edges[At(edge)];
    const QvVertex& a = s().m_vertices[At(e.v1)];
    const QvVertex& b = s().m_vertices[At(e.v2)];
    handle = -1;
    Move((a.x + b.x) / 2, (a.y + b.y) / 2);
    Press((a.x + b.x) / 2, (a.y + b.y) / 2);
    Release((a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  // Grabs "moveY" on the manipulator at (x, y0) and drags it to y1.
  void DragHandle(float x, float y0, float y1) {
    handle = 0;
    Press(x, y0);
    Move(x, y1);
    Release(x, y1);
    handle = -1;
  }
  const QvVertex& V(int i) { return s().m_vertices[At(i)]; }

  QvToolFixture fx;
  Extrude* tool = nullptr;
  QvHeldKeys& keys = fx.host.keys;
  int& handle = fx.host.pickedHandle;
  std::vector<std::string> switched;
  size_t stepsAtSwitch = 0;
  int bottom[4] = {}, top[4] = {}, topEdge[3] = {};
};

TEST_F(ExtrudeTest, EdgeFramePointsAwayFromTheFace) {
  const ExtrudeEdge r = tool->MakeEdgeRecord(topEdge[1]);
  EXPECT_EQ(r.face, s().m_edges[At(topEdge[1])].faces[0]);
  EXPECT_NEAR(r.mid[0], 0.0f, 1e-6f);
  EXPECT_NEAR(r.mid[1], 0.2f, 1e-6f);
  EXPECT_NEAR(r.side[1], 1.0f, 1e-5f);  // the face lies below
  EXPECT_NEAR(std::fabs(r.normal[2]), 1.0f, 1e-5f);
  // (along, side, normal) stays right-handed after the flip.
  const float* e = r.along;
  const float* n = r.normal;
  const float cross[3] = {n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2],
                          n[0] * e[1] - n[1] * e[0]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cross[k], r.side[k], 1e-5f);
}

TEST_F(ExtrudeTest, EdgeWithoutFacesTakesTheMeanEndNormal) {
  const int a = s().AddVertexAt(0.7f, 0.7f, 0, 0, 0, 1);
  const int b = s().AddVertexAt(0.9f, 0.7f, 0, 0, 1, 0);
  s().AddEdge(a, b, 1);
  const ExtrudeEdge r = tool->MakeEdgeRecord(s().FindEdge(a, b));
  EXPECT_EQ(r.face, -1);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(r.normal[1], h, 1e-5f);
  EXPECT_NEAR(r.normal[2], h, 1e-5f);
  // along = a - b = -x; side = n x e, not flipped.
  EXPECT_NEAR(r.along[0], -1.0f, 1e-5f);
  EXPECT_NEAR(r.side[1], -h, 1e-5f);
  EXPECT_NEAR(r.side[2], h, 1e-5f);
}

TEST_F(ExtrudeTest, OpenRunAndClosedRingRecordsAndCopies) {
  struct Case {
    const char* name;
    bool ring;
    size_t corners;
    int newVertices, newEdges, newFaces, openEnds;
  };
  const Case cases[] = {
      {"an open run of three", false, 4, 4, 4 + 3, 3, 2},
      // The copy ring of four is itself a closed cycle: it closes a fifth quad.
      {"a closed ring of four", true, 4, 4, 4 + 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s().ClearScene();
    std::vector<int> ring;
    if (c.ring) {  // one quad alone: its four sides are the ring
      const int q[4] = {s().AddVertexAt(-0.2f, -0.2f, 0), s().AddVertexAt(0.2f, -0.2f, 0),
                        s().AddVertexAt(0.2f, 0.2f, 0), s().AddVertexAt(-0.2f, 0.2f, 0)};
      s().AddPath({q[0], q[1], q[2], q[3]}, true);
      for (int k = 0; k < 4; ++k) ring.push_back(s().FindEdge(q[k], q[(k + 1) % 4]));
    } else {
      SetUp();
      ring.assign(topEdge, topEdge + 3);
    }
    Refresh();
    Select(ring);
    tool->SetupManipulator(ring[1]);
    ASSERT_EQ(tool->m_cornerRecords.size(), c.corners);
    int ends = 0;
    for (const ExtrudeCorner& k : tool->m_cornerRecords) ends += k.other2 == -1 ? 1 : 0;
    EXPECT_EQ(ends, c.openEnds);
    const int v0 = s().m_numVertices, e0 = s().m_numEdges, f0 = s().m_numFaces;
    Select({});
    tool->BuildExtrusion(0.1f);
    EXPECT_EQ(tool->m_built, 1);
    EXPECT_EQ(s().m_numVertices - v0, c.newVertices);
    EXPECT_EQ(s().m_numEdges - e0, c.newEdges);
    EXPECT_EQ(s().m_numFaces - f0, c.newFaces);
    // Exactly the new outer edges are selected, the reference's copy among them.
    EXPECT_EQ(static_cast<int>(SelectedEdges().size()), c.newEdges - c.newVertices);
    ASSERT_GE(tool->m_newReferenceEdge, 0);
    EXPECT_TRUE(s().m_edges[At(tool->m_newReferenceEdge)].selected);
  }
}

TEST_F(ExtrudeTest, ModesDecideWhenCopiesMeetTheSurface) {
  struct Case {
    const char* mode;
    bool onSurfaceWhileDragging, onSurfaceAfterCommit;
  };
  const Case cases[] = {
      {"crawl", true, true}, {"projectback", false, true}, {"free", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    s().ClearScene();
    SetUp();
    fx.options.SetBool(c.mode, true);
    Select({topEdge[0], topEdge[1], topEdge[2]});
    tool->SetupManipulator(topEdge[1]);
    tool->ReadMode();
    Select({});
    tool->BuildExtrusion(0.1f);
    const float up[3] = {0.0f, 0.0f, 1.0f};  // along "moveZ": off the surface
    tool->OffsetExtrusion(up, 0.3f);
    for (const ExtrudeCorner& k : tool->m_cornerRecords) {
      EXPECT_NEAR(V(k.copy).z, c.onSurfaceWhileDragging ? 0.0f : 0.3f, 1e-4f) << k.copy;
      // A re-projected copy takes the surface's facet normal, and its corner
      // a side in the surface again.
      if (c.onSurfaceWhileDragging) {
        EXPECT_NEAR(std::fabs(V(k.copy).nz), 1.0f, 1e-5f) << k.copy;
        EXPECT_NEAR(std::fabs(k.side[1]), 1.0f, 1e-5f) << k.copy;
      }
    }
    s().recorder.steps.clear();
    tool->Commit();
    for (const ExtrudeCorner& k : tool->m_cornerRecords)
      EXPECT_NEAR(V(k.copy).z, c.onSurfaceAfterCommit ? 0.0f : 0.3f, 1e-4f) << k.copy;
    EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"extrude"});
  }
}

TEST_F(ExtrudeTest, CornerWhereTheBorderTurnsMovesLess) {
  // Two sides of the lone quad's corner: their side vectors are
  // perpendicular, so the corner's mean is 1/sqrt(2) long.
  s().ClearScene();
  const int q[4] = {s().AddVertexAt(-0.2f, -0.2f, 0), s().AddVertexAt(0.2f, -0.2f, 0),
                    s().AddVertexAt(0.2f, 0.2f, 0), s().AddVertexAt(-0.2f, 0.2f, 0)};
  s().AddPath({q[0], q[1], q[2], q[3]}, true);
  Refresh();
  Select({s().FindEdge(q[1], q[2]), s().FindEdge(q[2], q[3])});
  tool->SetupManipulator(s().FindEdge(q[2], q[3]));
  for (const ExtrudeCorner& k : tool->m_cornerRecords) {
    const float length = std::sqrt(k.side[0] * k.side[0] + k.side[1] * k.side[1]);
    EXPECT_NEAR(length, k.e2 == -1 ? 1.0f : std::sqrt(0.5f), 1e-5f) << k.vertex;
  }
}

TEST_F(ExtrudeTest, DragAlongMoveYBuildsOnceAndReleaseCommits) {
  ClickEdge(topEdge[1]);
  ASSERT_EQ(tool->m_shown, 1);
  ASSERT_EQ(tool->m_referenceEdge, topEdge[1]);
  s().recorder.steps.clear();
  const int v0 = s().m_numVertices, f0 = s().m_numFaces;
  DragHandle(0.0f, 0.2f, 0.3f);
  EXPECT_EQ(s().m_numVertices - v0, 2);
  EXPECT_EQ(s().m_numFaces - f0, 1);
  // Built at L and offset by L again on the first step.
  EXPECT_NEAR(V(v0).y, 0.4f, 0.01f);  // pixels round the pointer
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"extrude"});
  // The manipulator moved to the copy of the reference edge.
  ASSERT_EQ(SelectedEdges().size(), 1u);
  EXPECT_EQ(tool->m_referenceEdge, SelectedEdges()[0]);
  EXPECT_EQ(tool->m_shown, 1);
  float origin[3];
  tool->m_manipulator->m_matrix.GetTranslation(origin);
  EXPECT_NEAR(origin[1], V(v0).y, 1e-5f);
  // The next drag extrudes the new border again.
  DragHandle(0.0f, 0.4f, 0.5f);
  EXPECT_EQ(s().m_numFaces - f0, 2);
}

TEST_F(ExtrudeTest, UndoOfAnExtrusionPutsTheManipulatorBackOnTheSelection) {
  ClickEdge(topEdge[1]);
  Qv3DHistory before(&s(), "before");
  DragHandle(0.0f, 0.2f, 0.3f);
  ASSERT_GE(tool->m_referenceEdge, 3 * 3 + 1);  // on a new edge
  // Undo restores the scene, then the frame tells the tool a command ran.
  before.Restore();
  tool->OnUpdate();
  EXPECT_EQ(tool->m_shown, 1);
  EXPECT_EQ(tool->m_referenceEdge, topEdge[1]);
  float origin[3];
  tool->m_manipulator->m_matrix.GetTranslation(origin);
  EXPECT_NEAR(origin[1], 0.2f, 1e-5f);
  // With nothing selected any more there is nothing to show it on.
  Select({});
  tool->OnUpdate();
  EXPECT_EQ(tool->m_shown, 0);
}

TEST_F(ExtrudeTest, UndoInTheMiddleOfADragLeavesTheRestoredSceneSound) {
  ClickEdge(topEdge[1]);
  Qv3DHistory before(&s(), "before");
  const int v0 = s().m_numVertices, e0 = s().m_numEdges, f0 = s().m_numFaces;
  handle = 0;
  Press(0.0f, 0.2f);
  Move(0.0f, 0.3f);
  ASSERT_GT(s().m_numVertices, v0);
  before.Restore();  // Ctrl+Z with the button still down
  Move(0.0f, 0.4f);
  Release(0.0f, 0.4f);
  handle = -1;
  EXPECT_TRUE(s().TopologyCachesConsistent());
  EXPECT_EQ(s().m_numVertices, v0);
  EXPECT_EQ(s().m_numEdges, e0);
  EXPECT_EQ(s().m_numFaces, f0);
  EXPECT_NEAR(V(top[1]).y, 0.2f, 1e-5f);
}

TEST_F(ExtrudeTest, DragWithoutMovingBuildsAndRecordsNothing) {
  ClickEdge(topEdge[1]);
  s().recorder.steps.clear();
  const int v0 = s().m_numVertices;
  DragHandle(0.0f, 0.2f, 0.2f);
  EXPECT_EQ(s().m_numVertices, v0);
  EXPECT_TRUE(s().recorder.steps.empty());
}

TEST_F(ExtrudeTest, ReferenceEdgeLeftOutStillPutsTheManipulatorOnACopy) {
  Select({topEdge[0], topEdge[1], topEdge[2]});
  tool->SetupManipulator(topEdge[1]);
  keys.shift = true;
  ClickEdge(topEdge[1]);  // toggles the reference edge off
  keys.shift = false;
  ASSERT_FALSE(s().m_edges[At(topEdge[1])].selected);
  ASSERT_EQ(tool->m_shown, 1);
  DragHandle(0.0f, 0.2f, 0.3f);
  const std::vector<int> outer = SelectedEdges();
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_TRUE(tool->m_referenceEdge == outer[0] || tool->m_referenceEdge == outer[1]);
  EXPECT_EQ(tool->m_shown, 1);
}

TEST_F(ExtrudeTest, LeavingTheToolCommitsABuiltExtrusion) {
  struct Case {
    const char* name;
    bool right;  // a right release, else the tool is deactivated
  };
  for (const Case& c : {Case{"right release", true}, Case{"deactivate", false}}) {
    SCOPED_TRACE(c.name);
    s().ClearScene();
    switched.clear();
    SetUp();
    ClickEdge(topEdge[1]);
    handle = 0;
    Press(0.0f, 0.2f);
    Move(0.0f, 0.3f);  // built, not released
    ASSERT_EQ(tool->m_built, 1);
    s().recorder.steps.clear();
    if (c.right) {
      tool->OnRMouseUp(0, 0);
      ASSERT_EQ(switched, std::vector<std::string>{"SimpleEdit"});
      EXPECT_EQ(stepsAtSwitch, 1u);  // recorded before the switch
    } else {
      tool->Deactivate();
    }
    EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"extrude"});
    EXPECT_EQ(tool->m_built, 0);
  }
}

TEST_F(ExtrudeTest, PressOnAnotherEdgeCommitsFirst) {
  ClickEdge(topEdge[1]);
  handle = 0;
  Press(0.0f, 0.2f);
  Move(0.0f, 0.3f);
  s().recorder.steps.clear();
  const int other = s().FindEdge(bottom[0], bottom[1]);
  ClickEdge(other);
  ASSERT_GE(s().recorder.steps.size(), 1u);
  EXPECT_EQ(s().recorder.steps[0], "extrude");
  EXPECT_EQ(tool->m_referenceEdge, other);
}

TEST_F(ExtrudeTest, ClickSelectionRecordsWhenTheSelectionWasThere) {
  struct Case {
    const char* name;
    std::vector<int> before;
    bool shift, ctrl;
    size_t steps;
  };
  const int t0 = topEdge[0], t1 = topEdge[1];
  const Case cases[] = {
      {"plain, nothing selected", {}, false, false, 0},
      {"plain, another selected", {t0}, false, false, 1},
      {"shift toggles on", {}, true, false, 1},
      {"shift toggles off", {t1}, true, false, 1},
      {"shift+ctrl adds", {}, true, true, 1},
      {"shift+ctrl, already selected", {t1}, true, true, 0},
      {"ctrl alone", {t0}, false, true, 0},
  };
  for (const Case& c : cases) {
    Select(c.before);
    keys.shift = c.shift, keys.ctrl = c.ctrl;
    s().recorder.steps.clear();
    ClickEdge(t1);
    EXPECT_EQ(s().recorder.steps.size(), c.steps) << c.name;
    for (const std::string& step : s().recorder.steps) EXPECT_EQ(step, "extrude select") << c.name;
  }
  keys = QvHeldKeys();
  Select({});
  s().recorder.steps.clear();
  Move(0.0f, -0.9f);  // on the surface, far from any edge
  ASSERT_EQ(tool->m_hoverEdge, -1);
  Press(0.0f, -0.9f);  // nothing selected
  EXPECT_TRUE(s().recorder.steps.empty());
  Select({t0});
  Press(0.0f, -0.9f);  // the same with an edge selected: deselected, recorded
  EXPECT_TRUE(SelectedEdges().empty());
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"extrude select"});
}

TEST_F(ExtrudeTest, SymmetryHoversAndSelectsTheMirroredEdge) {
  // The strip is symmetric across x = 0: t0-t1 mirrors t2-t3.
  s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s().ActivateSymPlaneByName("x");
  s().m_symmetryOn = 1;
  // The mirrored edge needs no facing test.
  for (int v : {top[2], top[3]}) s().m_vertices[At(v)].nz = -1.0f;
  Move(-0.4f, 0.2f);
  ASSERT_EQ(tool->m_hoverEdge, topEdge[0]);
  EXPECT_EQ(tool->m_hoverMirrorEdge, topEdge[2]);
  Press(-0.4f, 0.2f);
  Release(-0.4f, 0.2f);
  EXPECT_EQ(SelectedEdges(),
            (std::vector<int>{std::min(topEdge[0], topEdge[2]), std::max(topEdge[0], topEdge[2])}));
  EXPECT_EQ(tool->m_referenceEdge, topEdge[0]);
}

TEST_F(ExtrudeTest, DoubleClickSelectsTheWholeBorder) {
  // The strip's border is one closed ring of eight edges.
  Move(0.0f, 0.2f);
  ASSERT_EQ(tool->m_hoverEdge, topEdge[1]);
  s().recorder.steps.clear();
  tool->OnMouseDClick(0, 0);
  EXPECT_EQ(SelectedEdges().size(), 8u);
  EXPECT_FALSE(s().m_edges[At(s().FindEdge(bottom[1], top[1]))].selected);  // inner
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"extrude select"});
  EXPECT_EQ(tool->m_shown, 1);
}

TEST_F(ExtrudeTest, LongBorderIsWalkedWithoutDeepRecursion) {
  s().ClearScene();
  const int n = 200000;
  std::vector<int> ring;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / n;
    ring.push_back(s().AddVertexAt(0.8f * std::cos(a), 0.8f * std::sin(a), 0));
  }
  s().AddPath(ring, true);
  s().SetEdgeSelected(0, 1);
  tool->SelectBorderLoop(0);
  EXPECT_EQ(SelectedEdges().size(), static_cast<size_t>(n));
}

TEST_F(ExtrudeTest, BorderEdgesFacingAwayAreNotHovered) {
  for (int v : {top[1], top[2]}) s().m_vertices[At(v)].nz = -1.0f;
  Move(0.0f, 0.2f);
  EXPECT_EQ(tool->m_hoverEdge, -1);
  Move(-0.4f, 0.2f);  // its own end normals face the viewer: still one end turned away
  EXPECT_EQ(tool->m_hoverEdge, -1);
  Move(-0.4f, -0.2f);
  EXPECT_EQ(tool->m_hoverEdge, s().FindEdge(bottom[0], bottom[1]));
}

}  // namespace
