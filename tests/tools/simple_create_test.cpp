#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "tools/SimpleCreate.h"

namespace {

// A click: the surface point to click at and the modifiers held.
struct Click {
  float x, y;
  int ctrl = 0, shift = 0;
};

class SimpleCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = fx.Adopt(new SimpleCreate, "SimpleCreate");
    fx.options.AddCheck("makefaces", false);
    fx.scene.m_host = &fx.scene.recorder;
    fx.scene.AddDefaultSymPlanes();
    fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
    tool->Activate();
  }
  void Press(float x, float y) {
    int px = 0, py = 0;
    fx.scene.ProjectPoint(QvVertex(x, y, 0), 0, px, py);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(px, py);
  }
  void Release() {
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(0, 0);
  }
  void ClickAt(const Click& c) {
    keys.ctrl = c.ctrl;
    keys.shift = c.shift;
    Press(c.x, c.y);
    Release();
    keys = QvHeldKeys();
  }
  std::string SceneLog() const { return fx.scene.LogText(); }

  QvToolFixture fx;
  SimpleCreate* tool = nullptr;
  QvHeldKeys& keys = fx.host.keys;
};

struct Sequence {
  const char* name;
  std::vector<Click> clicks;
  int makefaces, symmetry;
  int vertices, edges, faces;
  std::vector<const char*> logLines;
};

TEST_F(SimpleCreateTest, ClickSequences) {
  const std::vector<Sequence> table = {
      {"first click", {{0.2f, 0.2f}}, 0, 0, 1, 0, 0, {"Added vertex 0\n", "Added sym vertex -1\n"}},
      {"two new vertices",
       {{0.2f, 0.2f}, {0.5f, 0.2f}},
       0,
       0,
       2,
       1,
       0,
       {"Added edge between 0 and 1\n"}},
      {"triangle closed by ctrl",
       {{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}, {0.2f, 0.2f, 1}},
       0,
       0,
       3,
       3,
       1,
       {"Added edge between 2 and 0\n"}},
      {"quad closed by ctrl",
       {{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}, {0.2f, 0.6f}, {0.2f, 0.2f, 1}},
       0,
       0,
       4,
       4,
       1,
       {}},
      {"ctrl on the chain's own last vertex",
       {{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.2f, 1}},
       0,
       0,
       2,
       1,
       0,
       {}},
      {"shift splits a-b",
       {{-0.5f, 0.0f}, {0.5f, 0.0f}, {-0.5f, 0.5f}, {0.0f, 0.0f, 0, 1}},
       0,
       0,
       4,
       4,
       1,
       {}},
      {"makefaces joins the nearest unconnected vertex",
       {{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}},
       1,
       0,
       3,
       3,
       1,
       {}},
      {"symmetry mirrors every vertex and edge",
       {{0.3f, 0.2f}, {0.6f, 0.2f}},
       0,
       1,
       4,
       2,
       0,
       {"Added sym vertex 1\n", "Added sym edge between 1 and 3\n"}},
  };
  for (const Sequence& s : table) {
    SCOPED_TRACE(s.name);
    fx.scene.ClearScene();
    fx.scene.m_symmetryOn = s.symmetry;
    fx.options.controls["makefaces"].value = s.makefaces;
    tool->Activate();
    const size_t logStart = SceneLog().size();
    for (const Click& c : s.clicks) ClickAt(c);
    EXPECT_EQ(fx.scene.m_numVertices, s.vertices);
    EXPECT_EQ(fx.scene.m_numEdges, s.edges);
    EXPECT_EQ(fx.scene.m_numFaces, s.faces);
    const std::string log = SceneLog().substr(logStart);
    for (const char* line : s.logLines) EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(SimpleCreateTest, FirstClickAddsNoEdgeAndEveryClickIsOneStep) {
  ClickAt({0.2f, 0.2f});
  EXPECT_EQ(fx.scene.m_numEdges, 0);
  ClickAt({0.5f, 0.2f});
  ClickAt({0.5f, 0.5f});
  EXPECT_EQ(fx.scene.recorder.steps,
            std::vector<std::string>({"simplecreate", "simplecreate", "simplecreate"}));
}

// Another tool chosen (its key) before the button comes up: the click keeps
// its undo step.
TEST_F(SimpleCreateTest, LeavingTheToolBeforeTheReleaseRecordsTheClick) {
  ClickAt({0.2f, 0.2f});
  Press(0.5f, 0.2f);
  tool->Deactivate();
  EXPECT_EQ(fx.scene.recorder.steps, std::vector<std::string>({"simplecreate", "simplecreate"}));
  tool->Activate();
  Release();
  EXPECT_EQ(fx.scene.recorder.steps.size(), 2u);
  EXPECT_EQ(fx.scene.m_numEdges, 1);
}

// A Ctrl click on the chain's first vertex closes the loop with one edge,
// and the log and the chain's edge counts tell of it once (with symmetry,
// the mirrored edge too).
TEST_F(SimpleCreateTest, ClosingALoopLogsItsEdgeOnce) {
  auto count = [](const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (int symmetry : {0, 1}) {
    SCOPED_TRACE(symmetry ? "symmetry" : "no symmetry");
    fx.scene.ClearScene();
    fx.scene.m_symmetryOn = symmetry;
    tool->Activate();
    const size_t logStart = SceneLog().size();
    for (const Click& c : std::vector<Click>{
             {0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}, {0.2f, 0.6f}, {0.2f, 0.2f, 1}})
      ClickAt(c);
    const int stride = symmetry ? 2 : 1;
    EXPECT_EQ(fx.scene.m_numEdges, 4 * stride);
    EXPECT_EQ(fx.scene.m_chainEdgesAdded, 4);
    EXPECT_EQ(fx.scene.m_chainSymEdgesAdded, symmetry ? 4 : 0);
    const std::string log = SceneLog().substr(logStart);
    const int last = 3 * stride;
    EXPECT_EQ(count(log, "Added edge between " + std::to_string(last) + " and 0\n"), 1) << log;
    if (symmetry) {
      EXPECT_EQ(count(log, "Added sym edge between " + std::to_string(last + 1) + " and 1\n"), 1)
          << log;
    }
  }
}

TEST_F(SimpleCreateTest, ReusedVerticesChainOnce) {
  const int a = fx.scene.AddVertexAt(0.2f, 0.2f, 0);
  const int b = fx.scene.AddVertexAt(0.6f, 0.2f, 0);
  fx.scene.UpdateGeometry(0, 0);
  // Ctrl reuse as the first click, then a new vertex joined to it.
  ClickAt({0.2f, 0.2f, 1});
  EXPECT_EQ(fx.scene.m_numEdges, 0);
  ClickAt({0.2f, 0.6f});
  EXPECT_EQ(fx.scene.m_numEdges, 1);
  // Two reused vertices in a row are joined once.
  tool->Activate();
  ClickAt({0.2f, 0.2f, 1});
  ClickAt({0.6f, 0.2f, 1});
  EXPECT_EQ(fx.scene.m_numEdges, 2);
  EXPECT_NE(
      SceneLog().find("Added edge between " + std::to_string(a) + " and " + std::to_string(b)),
      std::string::npos);
  // A reused vertex after new ones gives one edge.
  tool->Activate();
  ClickAt({-0.5f, -0.5f});
  ClickAt({-0.2f, -0.5f});
  const int before = fx.scene.m_numEdges;
  ClickAt({0.2f, 0.2f, 1});
  EXPECT_EQ(fx.scene.m_numEdges, before + 1);
}

TEST_F(SimpleCreateTest, ClickOnThePlaneWeldsAndTheChainContinues) {
  fx.scene.m_symmetryOn = 1;
  ClickAt({0.001f, 0.2f});
  ASSERT_EQ(fx.scene.m_numVertices, 1);
  EXPECT_NEAR(fx.scene.m_vertices[0].x, 0.0f, 1e-4f);
  EXPECT_EQ(fx.scene.m_lastVertex, 0);
  EXPECT_EQ(fx.scene.m_lastMirrorVertex, 0);
  EXPECT_EQ(fx.LogText().find("Zero Snap created vertices\n") != std::string::npos, true);
  ClickAt({0.001f, 0.5f});
  EXPECT_EQ(fx.scene.m_numVertices, 2);
  EXPECT_EQ(fx.scene.m_numEdges, 1);
}

TEST_F(SimpleCreateTest, UndoRestoresTheChain) {
  ClickAt({0.2f, 0.2f});
  ClickAt({0.5f, 0.2f});
  QvScene& s = fx.scene;
  const int want[7] = {s.m_lastVertex,       s.m_chainVertexA,       s.m_chainVertexB,
                       s.m_lastMirrorVertex, s.m_chainMirrorVertexA, s.m_chainMirrorVertexB,
                       s.m_chainVertsAdded};
  ClickAt({0.5f, 0.5f});
  ClickAt({0.2f, 0.5f});
  s.m_history.Undo();
  s.m_history.Undo();
  const int got[7] = {s.m_lastVertex,       s.m_chainVertexA,       s.m_chainVertexB,
                      s.m_lastMirrorVertex, s.m_chainMirrorVertexA, s.m_chainMirrorVertexB,
                      s.m_chainVertsAdded};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], want[k]) << k;
  s.ClearScene();
  EXPECT_EQ(s.m_chainVertsAdded, 0);
  EXPECT_EQ(s.m_lastVertex, 0);
}

// Faults: indices left by a command that deleted vertices, the mirror kept
// after a right press, and releases that changed nothing.
TEST_F(SimpleCreateTest, StaleChainIndicesReadAsNone) {
  ClickAt({0.2f, 0.2f});
  ClickAt({0.5f, 0.2f});
  fx.scene.ClearScene();
  fx.scene.m_lastVertex = 7;
  fx.scene.m_chainVertsAdded = 2;
  ClickAt({0.3f, 0.3f});
  EXPECT_EQ(fx.scene.m_numVertices, 1);
  EXPECT_EQ(fx.scene.m_numEdges, 0);
}

TEST_F(SimpleCreateTest, MiddleDragAfterRightPressLeavesTheMirrorAlone) {
  fx.scene.m_symmetryOn = 1;
  ClickAt({0.5f, 0.2f});
  ASSERT_EQ(fx.scene.m_numVertices, 2);
  const QvVertex mirror = fx.scene.m_vertices[fx.scene.m_lastMirrorVertex];
  tool->OnRMouseDown(0, 0);
  tool->OnRMouseUp(0, 0);
  EXPECT_EQ(fx.Switched(), std::vector<std::string>{"SimpleEdit"});
  const size_t steps = fx.scene.recorder.steps.size();
  tool->OnMMouseDown(400, 300);
  fx.scene.m_buttonDown = 3;
  tool->OnMouseMove(420, 300);
  fx.scene.m_buttonDown = 0;
  tool->OnMMouseUp(420, 300);
  EXPECT_FLOAT_EQ(fx.scene.m_vertices[1].x, mirror.x);
  EXPECT_EQ(fx.scene.recorder.steps.size(), steps);
}

TEST_F(SimpleCreateTest, ReleasesThatChangedNothingRecordNoStep) {
  ClickAt({0.2f, 0.2f});
  ASSERT_EQ(fx.scene.recorder.steps.size(), 1u);
  keys.alt = 1;
  Press(0.5f, 0.5f);
  Release();
  keys.alt = 0;
  Press(5.0f, 5.0f);  // off the reference
  Release();
  EXPECT_EQ(fx.scene.recorder.steps.size(), 1u);
  EXPECT_EQ(fx.scene.m_numVertices, 1);
}

TEST_F(SimpleCreateTest, WeldNamesTheSurvivorWhenTheMirrorComesFirst) {
  fx.scene.m_symmetryOn = 1;
  // Chain end after its mirror in the vertex list.
  fx.scene.AddVertexAt(-0.001f, 0.3f, 0);
  fx.scene.AddVertexAt(0.001f, 0.3f, 0);
  fx.scene.UpdateGeometry(0, 0);
  fx.scene.m_lastVertex = 1;
  fx.scene.m_lastMirrorVertex = 0;
  fx.scene.m_chainVertsAdded = 1;
  fx.scene.m_chainSymVertsAdded = 1;
  tool->m_dragged = 1;
  tool->OnMMouseUp(0, 0);
  ASSERT_EQ(fx.scene.m_numVertices, 1);
  EXPECT_EQ(fx.scene.m_lastVertex, 0);
  EXPECT_EQ(fx.scene.m_lastMirrorVertex, 0);
}

}  // namespace

namespace {

TEST_F(SimpleCreateTest, MarkersShowThePlacedAndHoveredElements) {
  ClickAt({0.2f, 0.2f});
  ClickAt({0.6f, 0.2f});
  // Hover with Ctrl over the first vertex and with Shift over the edge.
  keys.ctrl = keys.shift = 1;
  int px = 0, py = 0;
  fx.scene.ProjectPoint(QvVertex(0.2f, 0.2f, 0), 0, px, py);
  tool->OnMouseMove(px, py);
  const std::vector<SimpleCreate::Marker> markers = tool->Markers();
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].index, 0);  // hovered vertex, red
  EXPECT_FLOAT_EQ(markers[0].colour[1], 0.2f);
  EXPECT_EQ(markers[1].index, 1);  // the placed vertex, white
  EXPECT_FLOAT_EQ(markers[1].colour[1], 1.0f);
  EXPECT_EQ(markers[2].edge, 1);
  EXPECT_FLOAT_EQ(markers[2].size, fx.scene.m_borderEdgeWidth + 1.0f);
}

}  // namespace

namespace {

// A left drag carries the chain's end and its mirror over the surface; the
// release welds them once they meet at the plane.
TEST_F(SimpleCreateTest, DragTowardsThePlaneWeldsOnRelease) {
  fx.scene.m_symmetryOn = 1;
  Press(0.5f, 0.2f);
  ASSERT_EQ(fx.scene.m_numVertices, 2);
  int px = 0, py = 0;
  fx.scene.ProjectPoint(QvVertex(0.3f, 0.4f, 0), 0, px, py);
  tool->OnMouseMove(px, py);
  EXPECT_NEAR(fx.scene.m_vertices[0].x, 0.3f, 0.01f);
  EXPECT_NEAR(fx.scene.m_vertices[1].x, -0.3f, 0.01f);
  fx.scene.ProjectPoint(QvVertex(0.001f, 0.4f, 0), 0, px, py);
  tool->OnMouseMove(px, py);
  Release();
  EXPECT_EQ(fx.scene.m_numVertices, 1);
  EXPECT_EQ(fx.scene.m_lastVertex, 0);
  EXPECT_EQ(fx.scene.m_lastMirrorVertex, 0);
  EXPECT_EQ(fx.scene.recorder.steps, std::vector<std::string>({"simplecreate"}));
}

}  // namespace

namespace {

// Ctrl joins the vertex drawn under the pointer: within the view's pick
// distance in pixels at any zoom, or the snap tolerance where that reaches
// farther; the red mark shows what the click joins.
class SimpleCreateCtrlJoinTest : public SimpleCreateTest {
 protected:
  void ClickPixel(int x, int y, bool ctrl) {
    keys.ctrl = ctrl;
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(x, y);
    Release();
    keys = QvHeldKeys();
  }
  // The vertex the Ctrl mark shows with the pointer at (x, y).
  int MarkAt(int x, int y) {
    keys.ctrl = 1;
    tool->OnMouseMove(x, y);
    keys = QvHeldKeys();
    return tool->m_hoverVertex;
  }

  static constexpr int kX = 400, kY = 300;
  static constexpr double kCloser = -2.5;  // the snap tolerance about 3.4 pixels
};

TEST_F(SimpleCreateCtrlJoinTest, CtrlJoinsTheVertexDrawnNearThePointer) {
  fx.scene.ResetView();
  const double opening = fx.scene.m_distance;  // the snap tolerance about 1.4 pixels
  struct Case {
    const char* name;
    double distance;
    int pickPixels;
    int offset;  // pixels right of the vertex
    bool joins;
  };
  const Case cases[] = {
      {"opening view, on the vertex", opening, 10, 0, true},
      {"opening view, 2 pixels off", opening, 10, 2, true},
      {"opening view, 4 pixels off", opening, 10, 4, true},
      {"opening view, 8 pixels off", opening, 10, 8, true},
      {"opening view, 12 pixels off", opening, 10, 12, false},
      {"zoomed in, 2 pixels off", kCloser, 10, 2, true},
      {"zoomed in, 8 pixels off", kCloser, 10, 8, true},
      {"zoomed in, 12 pixels off", kCloser, 10, 12, false},
      {"pick distance 39, 12 pixels off", opening, 39, 12, true},
      {"pick distance 1: the snap tolerance reaches farther", kCloser, 1, 2, true},
      {"pick distance 1, beyond the snap tolerance", kCloser, 1, 4, false},
  };
  for (const Case& c : cases) {
    fx.scene.ClearScene();
    tool->Activate();
    fx.scene.m_distance = c.distance;
    fx.scene.m_screenSelPointSize = c.pickPixels;
    const int target = fx.VertexAtPixel(kX, kY);
    ASSERT_GE(target, 0) << c.name;
    ClickPixel(kX - 100, kY, false);  // the chain's first vertex
    ASSERT_EQ(fx.scene.m_numVertices, 2) << c.name;
    const int mark = MarkAt(kX + c.offset, kY);
    EXPECT_EQ(mark, c.joins ? target : -1) << c.name;
    ClickPixel(kX + c.offset, kY, true);
    EXPECT_EQ(fx.scene.m_numVertices, c.joins ? 2 : 3) << c.name;
    // The click joined what the mark showed.
    EXPECT_EQ(fx.scene.m_chainVertexA, mark) << c.name;
    EXPECT_EQ(fx.scene.FindEdge(1, target) >= 0, c.joins) << c.name;
  }
}

// With symmetry the mirrored chain joins the mirror of the vertex joined,
// though the mirrored hit lies as far beside it as the pointer did.
TEST_F(SimpleCreateCtrlJoinTest, MirroredJoinFollowsTheJoinedVertex) {
  fx.scene.m_symmetryOn = 1;
  int px = 0, py = 0;
  fx.scene.ProjectPoint(QvVertex(0.4f, 0.2f, 0), 0, px, py);
  // Three vertices and their mirrors, then Ctrl beside the first closes
  // both triangles.
  ClickPixel(px, py, false);
  ClickPixel(px + 80, py, false);
  ClickPixel(px + 40, py + 80, false);
  ASSERT_EQ(fx.scene.m_numVertices, 6);
  EXPECT_EQ(MarkAt(px + 6, py), 0);
  EXPECT_EQ(tool->m_hoverMirrorVertex, 1);
  ClickPixel(px + 6, py, true);
  EXPECT_EQ(fx.scene.m_numVertices, 6);
  EXPECT_EQ(fx.scene.m_chainVertexA, 0);
  EXPECT_EQ(fx.scene.m_chainMirrorVertexA, 1);
  EXPECT_GE(fx.scene.FindEdge(4, 0), 0);
  EXPECT_GE(fx.scene.FindEdge(5, 1), 0);
  EXPECT_EQ(fx.scene.m_numFaces, 2);
}

}  // namespace
