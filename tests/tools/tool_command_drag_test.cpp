// A command run through the main frame while a tool drag is under way (a
// menu entry or a key with the mouse button still held): the drag ends as
// its release would, so the edit made so far is one undo step of its own,
// ahead of the command's, and the rest of the press adds nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvFrameFixture.h"
#include "fixtures/QvToolFixture.h"
#include "geometry/QvObjModel.h"
#include "scene/QvHistory.h"
#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/Extrude.h"
#include "tools/SimpleCreate.h"
#include "tools/SimpleEdit.h"
#include "tools/SimpleEditGizmo.h"
#include "view/QvDisplayData.h"

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// One scene with a main frame over it and the tools that record their step
// on a release, each with the options it reads.
class Rig {
 public:
  Rig() {
    fx.options.AddEveryToolsControls();
    fx.options.SetBool("selverts", true);
    fx.options.SetBool("makefaces", false);

    QvTestScene& s = fx.scene;
    if (s.m_reference->facetNormals.empty()) QvObjModel::FacetNormals(s.m_reference);
    frame.SetScene(&s);
    SetMainFrame(&frame);
    frame.RegisterCommands();

    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    create = fx.Adopt(new SimpleCreate, "SimpleCreate");
    bridge = fx.Adopt(new Bridge, "Bridge");
    brush = fx.Adopt(new Brush, "Brush");
    extrude = fx.Adopt(new Extrude, "Extrude");
    for (QvTool* t : std::vector<QvTool*>{edit, create, bridge, brush, extrude}) t->Init();
  }
  ~Rig() {
    frame.SetScene(nullptr);
    SetMainFrame(nullptr);
  }

  // A 4 x 4 grid of quads over the middle of the reference square.
  void Grid() {
    QvTestScene& s = fx.scene;
    std::vector<int> id;
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i)
        id.push_back(s.AddVertexAt(-0.6f + 0.3f * i, -0.6f + 0.3f * j, 0));
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i) {
        if (i < 4) s.AddEdge(id[At(j * 5 + i)], id[At(j * 5 + i + 1)], 0);
        if (j < 4) s.AddEdge(id[At(j * 5 + i)], id[At(j * 5 + i + 5)], 0);
      }
    Refresh();
  }
  // Two strips of quads with a gap between them along y = 0.
  void Strips() {
    QvTestScene& s = fx.scene;
    for (float outerY : {-0.5f, 0.5f}) {
      const float innerY = outerY < 0 ? -0.3f : 0.3f;
      std::vector<int> outer, inner;
      for (int i = 0; i < 5; ++i) outer.push_back(s.AddVertexAt(-0.4f + 0.2f * i, outerY, 0));
      for (int i = 0; i < 5; ++i) inner.push_back(s.AddVertexAt(-0.4f + 0.2f * i, innerY, 0));
      s.AddPath(outer, false);
      s.AddPath(inner, false);
      for (int i = 0; i < 5; ++i) s.AddEdge(outer[At(i)], inner[At(i)], 0);
    }
    Refresh();
  }
  void Refresh() {
    fx.scene.UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(fx.scene, fx.scene.GetActiveGroup(), data);
  }
  // SimpleEdit current with its gizmo on four selected vertices of the grid,
  // the selection the last undo step.
  void GizmoOnFourVertices() {
    Grid();
    fx.options.SetBool("transform", true);
    Start(edit);
    for (int v : {6, 8, 16, 18}) fx.scene.SetVertexSelected(At(v), 1);
    fx.scene.AddHistoryStep("change selection", 0);
    edit->UpdateGizmoCentre();
  }
  // The tool current, and the history starting from the scene as it is.
  void Start(QvTool* tool) {
    fx.scene.m_tool = tool;
    tool->Activate();
    fx.scene.m_history.AddEntry(QvHistory::kStartName);
  }
  void Pixel(float x, float y, int& px, int& py) {
    fx.scene.ProjectPoint(QvVertex(x, y, 0), 0, px, py);
  }
  void Press(int px, int py) {
    fx.scene.m_buttonDown = 1;
    fx.scene.m_tool->OnLMouseDown(px, py);
  }
  void Move(int px, int py) { fx.scene.m_tool->OnMouseMove(px, py); }
  void Release(int px, int py) {
    fx.scene.m_buttonDown = 0;
    fx.scene.m_tool->OnLMouseUp(px, py);
  }
  std::vector<std::string> StepNames() const {
    std::vector<std::string> names;
    const QvHistory& h = fx.scene.m_history;
    for (int i = 0; i <= h.Current(); ++i) names.push_back(h.Name(i));
    return names;
  }

  // The geometry as a list of numbers, to compare scenes by.
  std::vector<float> Shape() const {
    const QvTestScene& s = fx.scene;
    std::vector<float> out = {static_cast<float>(s.m_numVertices), static_cast<float>(s.m_numEdges),
                              static_cast<float>(s.m_numFaces)};
    for (int v = 0; v < s.m_numVertices; ++v) {
      const QvVertex& p = s.m_vertices[At(v)];
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  }

  QvToolFixture fx;
  QvTestFrame frame;
  SimpleEdit* edit = nullptr;
  SimpleCreate* create = nullptr;
  Bridge* bridge = nullptr;
  Brush* brush = nullptr;
  Extrude* extrude = nullptr;
  int& handle = fx.host.pickedHandle;
};

void ExpectSameShape(const std::vector<float>& got, const std::vector<float>& want,
                     float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "entry " << i;
}

// A drag of one tool: the scene and tool it starts from, and the press and
// pointer path in window pixels (the command runs after the first half).
struct Drag {
  const char* name;
  const char* step;  // the undo step the tool records for it
  std::function<QvTool*(Rig&)> setUp;
  std::function<std::vector<std::pair<int, int>>(Rig&)> path;  // press first
};

std::vector<std::pair<int, int>> Line(Rig& r, float x0, float y0, float x1, float y1) {
  std::vector<std::pair<int, int>> points;
  for (int k = 0; k <= 6; ++k) {
    int px = 0, py = 0;
    r.Pixel(x0 + (x1 - x0) * k / 6.0f, y0 + (y1 - y0) * k / 6.0f, px, py);
    points.emplace_back(px, py);
  }
  return points;
}

const std::vector<Drag>& Drags() {
  static const std::vector<Drag> drags = {
      {"Brush stroke", "brush",
       [](Rig& r) {
         r.Grid();
         return static_cast<QvTool*>(r.brush);
       },
       [](Rig& r) { return Line(r, -0.05f, 0.0f, 0.25f, 0.1f); }},
      {"SimpleEdit single-vertex drag", "vertex move",
       [](Rig& r) {
         r.Grid();
         r.fx.scene.SetVertexSelected(12, 1);  // the middle of the grid
         return static_cast<QvTool*>(r.edit);
       },
       [](Rig& r) { return Line(r, 0.0f, 0.0f, 0.12f, 0.08f); }},
      {"SimpleEdit gizmo drag", "multiple transform",
       [](Rig& r) {
         r.Grid();
         r.fx.options.SetBool("transform", true);
         for (int v : {6, 8, 16, 18}) r.fx.scene.SetVertexSelected(At(v), 1);
         return static_cast<QvTool*>(r.edit);
       },
       [](Rig& r) {
         // From the scale handle on the right arm outwards.
         r.edit->UpdateGizmoCentre();
         const int cx = r.edit->m_gizmoX, cy = r.fx.scene.m_viewportHeight - r.edit->m_gizmoY;
         std::vector<std::pair<int, int>> points;
         for (int k = 0; k <= 6; ++k) points.emplace_back(cx + 79 + 10 * k, cy);
         return points;
       }},
      {"SimpleCreate click and drag", "simplecreate",
       [](Rig& r) {
         r.Grid();
         return static_cast<QvTool*>(r.create);
       },
       [](Rig& r) { return Line(r, 0.8f, 0.8f, 0.85f, 0.7f); }},
      {"Bridge press", "bridge",
       [](Rig& r) {
         r.Strips();
         r.bridge->OnHotkeyDown("faces");
         return static_cast<QvTool*>(r.bridge);
       },
       [](Rig& r) { return Line(r, 0.1f, 0.0f, 0.15f, 0.02f); }},
      {"Extrude manipulator drag", "extrude",
       [](Rig& r) {
         r.Strips();
         QvTestScene& s = r.fx.scene;
         // The upper strip's outer row (vertices 10 to 14, y = 0.5): the
         // edge from x = 0 to 0.2.
         const int e = s.FindEdge(12, 13);
         s.SetEdgeSelected(At(e), 1);
         r.extrude->SetupManipulator(e);
         r.handle = 0;
         return static_cast<QvTool*>(r.extrude);
       },
       [](Rig& r) { return Line(r, 0.1f, 0.5f, 0.1f, 0.7f); }},
  };
  return drags;
}

// Each drag pressed and taken half way, its scene before the press and half
// way kept; a test runs the command and the rest of the drag.
class CommandInTheMiddleOfADrag : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    QvTool* tool = drag.setUp(r);
    r.Start(tool);
    before = r.Shape();
    path = drag.path(r);
    r.Press(path[0].first, path[0].second);
    for (size_t k = 1; k < 4; ++k) r.Move(path[k].first, path[k].second);
    halfWay = r.Shape();
    ASSERT_NE(halfWay, before) << "the drag changed nothing";
  }
  void FinishDrag() {
    for (size_t k = 4; k < path.size(); ++k) r.Move(path[k].first, path[k].second);
    r.Release(path.back().first, path.back().second);
  }

  const Drag& drag = Drags()[GetParam()];
  Rig r;
  std::vector<std::pair<int, int>> path;
  std::vector<float> before, halfWay;
};

// The command half way is "select_allverts": the drag's step comes first and
// the release adds nothing after the command's.
TEST_P(CommandInTheMiddleOfADrag, TheDragKeepsItsOwnStepBeforeTheCommand) {
  const size_t stepsBefore = r.StepNames().size();
  r.frame.ExecuteCommand("select_allverts");
  const std::vector<float> afterCommand = r.Shape();
  FinishDrag();
  const std::vector<std::string> names = r.StepNames();
  ASSERT_GE(names.size(), stepsBefore + 2);
  EXPECT_EQ(names[names.size() - 2], drag.step);
  EXPECT_EQ(names.back(), "select_allverts");
  EXPECT_EQ(names.size(), stepsBefore + 2);
  // The rest of the press moved nothing.
  ExpectSameShape(r.Shape(), afterCommand);
  // Two undos: the command's, then the drag's, which brings back the scene
  // the press found.
  r.frame.ExecuteCommand("undo");
  r.frame.ExecuteCommand("undo");
  ExpectSameShape(r.Shape(), before);
}

// Ctrl+Z half way takes back the drag so far, and only it; Ctrl+Y brings it
// back.
TEST_P(CommandInTheMiddleOfADrag, UndoTakesBackTheDragSoFar) {
  r.frame.ExecuteCommand("undo");
  FinishDrag();
  ExpectSameShape(r.Shape(), before);
  const QvHistory& h = r.fx.scene.m_history;
  ASSERT_EQ(h.Count(), h.Current() + 2);
  EXPECT_EQ(h.Name(h.Current() + 1), drag.step);
  // The gizmo drops what it moved onto the surface as it ends.
  r.frame.ExecuteCommand("redo");
  ExpectSameShape(r.Shape(), halfWay, 0.01f);
  EXPECT_TRUE(r.fx.scene.TopologyCachesConsistent());
}

// Ctrl+Z with the button still holding the gizmo: the next paint shows it
// where the restored selection is (and not at all once the selection is
// taken back too), before the pointer moves again.
TEST(CommandInTheMiddleOfAGizmoDrag, UndoPlacesTheGizmoForTheNextPaint) {
  Rig r;
  r.GizmoOnFourVertices();
  QvTestScene& s = r.fx.scene;
  const int x0 = r.edit->m_gizmoX, y0 = r.edit->m_gizmoY;
  const int H = s.m_viewportHeight;
  struct Case {
    const char* name;
    int handle;         // the centre moves the selection, the arm end scales it
    int pressX, moveX;  // offsets from the centre, to the right
  };
  const Case cases[] = {{"move", 1, 0, 60}, {"scale", 5, 79, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.Press(x0 + c.pressX, H - y0);
    ASSERT_EQ(r.edit->m_gizmoHandle, c.handle);
    for (int k = 1; k <= 3; ++k) r.Move(x0 + c.pressX + (c.moveX - c.pressX) * k / 3, H - y0);
    r.frame.ExecuteCommand("undo");
    ASSERT_EQ(s.m_history.Name(s.m_history.Current()), "change selection");
    EXPECT_TRUE(r.edit->GizmoShown());
    EXPECT_EQ(r.edit->m_gizmoX, x0);
    EXPECT_EQ(r.edit->m_gizmoY, y0);
    EXPECT_FLOAT_EQ(r.edit->m_armX, 1.0f);
    EXPECT_FLOAT_EQ(r.edit->m_armY, 1.0f);
    r.Release(x0 + c.moveX, H - y0);
  }
  // A second Ctrl+Z in the middle of a drag takes the selection back: no
  // gizmo is left to draw.
  r.Press(x0, H - y0);
  r.Move(x0 + 30, H - y0);
  r.frame.ExecuteCommand("undo");
  r.frame.ExecuteCommand("undo");
  EXPECT_FALSE(r.edit->GizmoShown());
  EXPECT_TRUE(QvBuildGizmoDrawing(*r.edit).shapes.empty());
  r.Release(x0 + 30, H - y0);
}

// The ways an undo reaches the frame in the middle of a drag: Ctrl+Z (the
// command its binding names, run as its accelerator runs it: the menu
// item), the menu item itself, a click on the history window's row of the
// step the press began from, and the host facade.
struct UndoWay {
  const char* name;
  std::function<void(Rig&, int startEntry)> undo;
};

void RunMenuItem(Rig& r, const std::string& command) {
  QvMenuItem* item = r.frame.FindMenuItem(command);
  if (!item) {
    r.frame.AddMenu("edit_menu", "&Edit");
    item = r.frame.AppendMenuItem("edit_menu", command, "&Undo", "Undo", kQvMenuNormal);
  }
  r.frame.OnMenuRange(item->m_id, false);
}

const std::vector<UndoWay>& UndoWays() {
  static const std::vector<UndoWay> ways = {
      {"CtrlZ",
       [](Rig& r, int) {
         r.frame.FindCommand("undo")->SetHotkey('Z', 0, 1, 0);
         std::string name;
         ASSERT_TRUE(r.frame.GetCommandNameForKey('Z', 1, 0, 0, name));
         RunMenuItem(r, name);
       }},
      {"MenuItem", [](Rig& r, int) { RunMenuItem(r, "undo"); }},
      {"HistoryClick", [](Rig& r, int start) { EXPECT_EQ(r.frame.JumpInHistory(start, 0), 1); }},
      {"HostFacade", [](Rig& r, int) { EXPECT_EQ(r.frame.CreateHostFacade()->Undo(), 1); }},
  };
  return ways;
}

// Every drag, every way: the drag ends with its own step first, the undo
// takes back that step and only it, and the rest of the press adds nothing.
class UndoInTheMiddleOfADrag : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
 protected:
  const Drag& drag = Drags()[std::get<0>(GetParam())];
  const UndoWay& way = UndoWays()[std::get<1>(GetParam())];
  Rig r;
};

TEST_P(UndoInTheMiddleOfADrag, EndsTheDragWithItsOwnStepAndTakesBackOnlyThat) {
  QvTool* tool = drag.setUp(r);
  r.Start(tool);
  const QvHistory& h = r.fx.scene.m_history;
  const int start = h.Current();
  const std::vector<float> before = r.Shape();
  const std::vector<std::pair<int, int>> path = drag.path(r);
  r.Press(path[0].first, path[0].second);
  for (size_t k = 1; k < 4; ++k) r.Move(path[k].first, path[k].second);
  ASSERT_NE(r.Shape(), before) << "the drag changed nothing";
  way.undo(r, start);
  // The drag's step came first and is the one taken back: the step before
  // it is current again, and the drag's waits to be redone.
  EXPECT_EQ(h.Current(), start);
  ASSERT_EQ(h.Count(), start + 2);
  EXPECT_EQ(h.Name(start + 1), drag.step);
  ExpectSameShape(r.Shape(), before);
  // The rest of the press moves nothing and records nothing.
  for (size_t k = 4; k < path.size(); ++k) r.Move(path[k].first, path[k].second);
  r.Release(path.back().first, path.back().second);
  ExpectSameShape(r.Shape(), before);
  EXPECT_EQ(h.Count(), start + 2);
  EXPECT_EQ(h.Current(), start);
  EXPECT_TRUE(r.fx.scene.TopologyCachesConsistent());
}

INSTANTIATE_TEST_SUITE_P(ToolsAndWays, UndoInTheMiddleOfADrag,
                         ::testing::Combine(::testing::Range(size_t{0}, Drags().size()),
                                            ::testing::Range(size_t{0}, UndoWays().size())),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                           std::string name;
                           for (const char* c = Drags()[std::get<0>(info.param)].name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name + "_" + UndoWays()[std::get<1>(info.param)].name;
                         });

// Each way with the button still holding the gizmo: the next paint shows
// it at the centre of the selection the undo restored, its arms at rest,
// before the pointer moves again.
TEST(UndoInTheMiddleOfAGizmoDrag, EveryWayPlacesTheGizmoForTheNextPaint) {
  for (const UndoWay& way : UndoWays()) {
    SCOPED_TRACE(way.name);
    Rig r;
    r.GizmoOnFourVertices();
    QvTestScene& s = r.fx.scene;
    const int selectionStep = s.m_history.Current();
    const int x0 = r.edit->m_gizmoX, y0 = r.edit->m_gizmoY;
    const int H = s.m_viewportHeight;
    // The move circle dragged to the right, away from the selection.
    r.Press(x0, H - y0);
    ASSERT_EQ(r.edit->m_gizmoHandle, 1);
    for (int k = 1; k <= 3; ++k) r.Move(x0 + 20 * k, H - y0);
    ASSERT_NE(r.edit->m_gizmoX, x0);
    way.undo(r, selectionStep);
    ASSERT_EQ(s.m_history.Name(s.m_history.Current()), "change selection");
    EXPECT_EQ(s.m_history.Name(s.m_history.Current() + 1), "multiple transform");
    EXPECT_TRUE(r.edit->GizmoShown());
    EXPECT_EQ(r.edit->m_gizmoX, x0);
    EXPECT_EQ(r.edit->m_gizmoY, y0);
    EXPECT_FLOAT_EQ(r.edit->m_armX, 1.0f);
    EXPECT_FLOAT_EQ(r.edit->m_armY, 1.0f);
    r.Release(x0 + 60, H - y0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, CommandInTheMiddleOfADrag,
                         ::testing::Range(size_t{0}, Drags().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (const char* c = Drags()[info.param].name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
