// The seven tools: created by class name with their hotkeys in order, and
// the hotkeys that only work the tool's own options.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "geometry/QvProgressSink.h"
#include "tools/Draw.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolCatalog.h"

namespace {

// Binds a hotkey to its own key (65 + its index) and presses it.
int Press(QvTool& tool, const char* hotkey, bool up = false) {
  QvHotkey* h = tool.FindHotkey(hotkey);
  EXPECT_TRUE(h) << hotkey;
  if (!h->m_assigned) {
    // The search has no end test, so it relies on FindHotkey having returned an entry of this same
    // tool's m_hotkeys.
    int index = 0;
    while (tool.m_hotkeys[static_cast<size_t>(index)] != h) ++index;
    // The code is 400 plus the position in the list, so two hotkeys bound here on one tool never
    // share a key: the third gets 402.
    h->SetKey(400 + index, 0, 0, 0);
  }
  // The modifiers are passed as zeros to match the binding above. The tool's own result is handed
  // back, 1 or 0 in the tests that check it.
  return up ? tool.HandleKeyUp(h->m_keyCode, 0, 0, 0) : tool.HandleKeyDown(h->m_keyCode, 0, 0, 0);
}

QvTool* Make(QvToolFixture& fx, const char* name) {
  // Registration is repeated for each tool made, so a test can run alone or in any order; it
  // therefore has to stay harmless when called again.
  QvRegisterTools();
  QvTool* tool = QvToolClasses::Create(name);
  EXPECT_TRUE(tool) << name;
  return fx.Adopt(tool, name);
}

TEST(ToolClasses, EveryToolIsMadeByNameWithItsHotkeysInOrder) {
  QvToolFixture fx;
  const char* const order[] = {"SimpleEdit", "SimpleCreate", "Draw",   "Bridge",
                               "Tubes",      "Brush",        "Extrude"};
  // An ASSERT, because the loop below indexes seven entries and must not run on a shorter table.
  ASSERT_EQ(QvToolDescs().size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const QvToolDesc& desc = QvToolDescs()[i];
    EXPECT_STREQ(desc.name, order[i]);
    QvTool* tool = Make(fx, desc.name);
    // Stops the test on a size mismatch, before the inner loop could index past the end of the
    // tool's list.
    ASSERT_EQ(tool->m_hotkeys.size(), desc.hotkeys.size()) << desc.name;
    for (size_t k = 0; k < desc.hotkeys.size(); ++k) {
      EXPECT_EQ(tool->m_hotkeys[k]->m_name, desc.hotkeys[k].name);
      EXPECT_EQ(tool->m_hotkeys[k]->m_description, desc.hotkeys[k].description);
      // A new tool's hotkeys come without a key, which is why Press has to bind one first.
      EXPECT_EQ(tool->m_hotkeys[k]->m_assigned, 0);
    }
  }
  // The lookup is case-sensitive, and an unknown name gives null rather than a default tool.
  EXPECT_EQ(QvToolClasses::Create("simpleedit"), nullptr);
}

TEST(ToolClasses, BrushModeKeysCycleThroughTheRadios) {
  QvToolFixture fx;
  // Listed in a different order from the cycle below, so the test fails if the key merely steps
  // through the radios as they were added.
  const char* radios[] = {"brush_move",          "brush_relax",         "brush_inflate",
                          "brush_screenproject", "brush_normalproject", "brush_standard",
                          "brush_select"};
  for (const char* r : radios) fx.options.AddRadio(r, "mode", r == radios[0]);
  QvTool* brush = Make(fx, "Brush");
  // move, relax, inflate, standard, screen project, normal project, select.
  const char* cycle[] = {"brush_relax",         "brush_inflate",       "brush_standard",
                         "brush_screenproject", "brush_normalproject", "brush_select",
                         "brush_move"};
  // Seven presses starting from brush_move visit the other six modes and end on brush_move again,
  // which covers the wrap at the end.
  for (const char* expected : cycle) {
    EXPECT_EQ(Press(*brush, "nextmode"), 1);
    EXPECT_TRUE(brush->GetBool(expected)) << expected;
  }
  // The cycle left brush_move active, so one step back has to wrap the other way, to the last
  // mode.
  Press(*brush, "previousmode");
  EXPECT_TRUE(brush->GetBool("brush_select"));

  // The size starts 5 below its maximum, so a step of 5 or more must end at exactly 250.
  fx.options.AddSlider("brush_size", 245, 10, 250);
  Press(*brush, "increasesize");
  EXPECT_EQ(brush->GetInt("brush_size"), 250);
}

TEST(ToolClasses, TubesDivisionsStayWithinTheirLimits) {
  QvToolFixture fx;
  fx.options.AddSpin("tubes_divisions", 50, 3, 50);
  QvTool* tubes = Make(fx, "Tubes");
  Press(*tubes, "divinc");
  EXPECT_EQ(tubes->GetInt("tubes_divisions"), 50);
  // One step down from the limit gives 49 at once, so the refused increase left nothing behind to
  // be undone first.
  Press(*tubes, "divdec");
  EXPECT_EQ(tubes->GetInt("tubes_divisions"), 49);
}

TEST(ToolClasses, QuickBrushSelectReturnsToTheMarqueeOnKeyUp) {
  QvToolFixture fx;
  for (const char* r : {"selmode_rect", "selmode_circle", "selmode_lasso", "selmode_brush"})
    fx.options.AddRadio(r, "marquee", false);
  QvTool* edit = Make(fx, "SimpleEdit");
  // A marquee mode is chosen first because all the radios start off; this is the mode that the key
  // release must restore.
  Press(*edit, "selcircle");
  EXPECT_TRUE(edit->GetBool("selmode_circle"));
  Press(*edit, "togglebrushsel");
  EXPECT_TRUE(edit->GetBool("selmode_brush"));
  EXPECT_EQ(Press(*edit, "togglebrushsel", true), 1);
  EXPECT_TRUE(edit->GetBool("selmode_circle"));
}

TEST(ToolClasses, DrawCountStepsActOnKeyUpOnly) {
  QvToolFixture fx;
  fx.options.AddSpin("numpoints", 5, 2, 100);
  fx.options.AddSpin("sweepsteps", 3, 3, 100);
  QvTool* draw = Make(fx, "Draw");
  EXPECT_EQ(Press(*draw, "increasepoints"), 0);
  EXPECT_EQ(draw->GetInt("numpoints"), 5);
  EXPECT_EQ(Press(*draw, "increasepoints", true), 1);
  EXPECT_EQ(draw->GetInt("numpoints"), 6);
  // The value already sits at its minimum of 3, so the release must leave it there.
  Press(*draw, "decreasesweepsteps", true);
  EXPECT_EQ(draw->GetInt("sweepsteps"), 3);
}

TEST(ToolClasses, SimpleCreateMakeFacesKeyTurnsTheOptionOver) {
  QvToolFixture fx;
  fx.options.AddCheck("makefaces", false);
  QvTool* create = Make(fx, "SimpleCreate");
  Press(*create, "makefaces");
  EXPECT_TRUE(create->GetBool("makefaces"));
  // An auto-repeat of the held key does nothing more.
  Press(*create, "makefaces");
  EXPECT_TRUE(create->GetBool("makefaces"));
  EXPECT_NE(fx.LogText().find("makefaces shortcut\n"), std::string::npos);
}

// ---- a tool made by name works headless with nothing but its facade ----

// Presses and releases the left button at a point of the fixture's square.
void ClickAt(QvToolFixture& fx, QvTool& tool, float x, float y) {
  int px = 0, py = 0;
  fx.scene.ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  // The button state is set before the press handler runs and cleared before the release handler,
  // so a handler that reads it sees the state that goes with its event.
  fx.scene.m_buttonDown = 1;
  tool.OnLMouseDown(px, py);
  fx.scene.m_buttonDown = 0;
  tool.OnLMouseUp(px, py);
}

TEST(ToolFacade, SimpleCreateByNameLaysAQuadAndHandsOverToSimpleEdit) {
  QvToolFixture fx;
  fx.options.AddCheck("makefaces", false);
  fx.scene.m_host = &fx.scene.recorder;
  QvTool* create = Make(fx, "SimpleCreate");
  create->Init();
  create->Activate();
  for (const auto& p : std::vector<std::array<float, 2>>{
           {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
    ClickAt(fx, *create, p[0], p[1]);
  // Ctrl, as the facade reports it, reuses the first vertex and closes the loop.
  fx.host.keys.ctrl = 1;
  ClickAt(fx, *create, -0.5f, -0.5f);
  fx.host.keys.ctrl = 0;
  // Five clicks leave four vertices because the last one reuses vertex 0. The edges are 0-1, 1-2,
  // 2-3 and the closing 3-0, and the closed loop becomes a face even with makefaces off.
  EXPECT_EQ(fx.scene.m_numVertices, 4);
  EXPECT_EQ(fx.scene.m_numEdges, 4);
  ASSERT_EQ(fx.scene.m_numFaces, 1);
  EXPECT_EQ(fx.scene.m_faces[0].numVerts, 4);
  EXPECT_NE(fx.LogText().find("Added edge between 3 and 0\n"), std::string::npos);
  // The right release makes SimpleEdit active through the facade, unless
  // the facade reports Alt held.
  fx.host.keys.alt = 1;
  create->OnRMouseDown(10, 10);
  create->OnRMouseUp(10, 10);
  EXPECT_TRUE(fx.Switched().empty());
  fx.host.keys.alt = 0;
  create->OnRMouseDown(10, 10);
  create->OnRMouseUp(10, 10);
  // Exactly one entry: the release with Alt held added none, and the plain one added a single
  // switch.
  EXPECT_EQ(fx.Switched(), std::vector<std::string>{"SimpleEdit"});
}

// How many vertices of a 10 x 10 grid over the square a Brush dab at its
// centre moves, with the pen at that pressure as the facade reports it.
int BrushDabMoves(float pressure) {
  QvToolFixture fx;
  fx.options.AddEveryToolsControls();
  fx.options.SetBool("brush_usetablet", true);
  fx.options.SetInt("brush_size", 60);
  fx.scene.m_host = &fx.scene.recorder;
  QvTestScene& s = fx.scene;
  // n counts cells, so there are 11 x 11 = 121 vertices. Vertex (i, j) has index j * 11 + i; the
  // middle one, i = j = 5, is number 60 and lies at the origin.
  const int n = 10;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) s.AddVertexAt(-0.9f + 0.18f * i, -0.9f + 0.18f * j, 0.0f);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      // Each vertex is joined to its right and upper neighbour; the guards skip the last column
      // and row, giving 2 * 10 * 11 = 220 edges.
      if (i < n) s.AddEdge(j * (n + 1) + i, j * (n + 1) + i + 1, 0);
      if (j < n) s.AddEdge(j * (n + 1) + i, (j + 1) * (n + 1) + i, 0);
    }
  s.UpdateGeometry(0, 0);
  std::vector<float> before;
  // Only x is kept, since the drag below runs along x from 0 to 0.1.
  for (int v = 0; v < s.m_numVertices; ++v) before.push_back(s.m_vertices[v].x);
  QvTool* brush = Make(fx, "Brush");
  brush->Init();
  brush->Activate();
  s.m_pressure = pressure;
  int px = 0, py = 0, qx = 0, qy = 0;
  s.ProjectPoint(QvVertex(0.0f, 0.0f, 0.0f), 0, px, py);
  s.ProjectPoint(QvVertex(0.1f, 0.0f, 0.0f), 0, qx, qy);
  brush->OnMouseMove(px, py);
  s.m_buttonDown = 1;
  brush->OnLMouseDown(px, py);
  brush->OnMouseMove(qx, qy);
  s.m_buttonDown = 0;
  brush->OnLMouseUp(qx, qy);
  // The whole press, drag and release must be recorded as one step, not one per mouse event.
  EXPECT_EQ(s.recorder.steps, std::vector<std::string>{"brush"});
  int moved = 0;
  // An exact comparison, so even the faintest shift in x counts as moved.
  for (int v = 0; v < s.m_numVertices; ++v) moved += s.m_vertices[v].x != before[v] ? 1 : 0;
  return moved;
}

TEST(ToolFacade, BrushByNameTakesThePenPressureFromTheFacade) {
  const int full = BrushDabMoves(1.0f);
  const int light = BrushDabMoves(0.3f);
  // Without this check a light dab that did nothing at all would still pass the comparison below.
  EXPECT_GT(light, 0);
  EXPECT_LT(light, full);
}

// The progress window as the scene's host shows it: every call in order.
struct ProgressLines : QvProgressSink {
  void SetProgress(int percent, const char* text) override {
    // A null text is replaced because building a std::string from a null pointer is undefined.
    lines.push_back(std::to_string(percent) + " " + (text ? text : "(none)"));
  }
  std::vector<std::string> lines;
};

TEST(ToolFacade, DrawByNameShowsItsProgressThroughTheFacade) {
  QvToolFixture fx;
  fx.options.AddEveryToolsControls();
  fx.scene.m_host = &fx.scene.recorder;
  ProgressLines progress;
  fx.scene.m_progress = &progress;
  // The cast gives access to m_strokes and is unchecked: it holds only while the name "Draw"
  // creates a Draw.
  auto* draw = static_cast<Draw*>(Make(fx, "Draw"));
  draw->Init();
  draw->Activate();
  for (const char* name : {"numpoints", "sweepsteps", "autoinvert", "forceends"})
    draw->OnOptionChanged(name);
  // Two line strokes across two others.
  const float values[10] = {static_cast<float>(Draw::kLine)};
  // Each row is x0, y0, x1, y1. Horizontals at y = -0.3 and 0.3 meet verticals at x = -0.3 and 0.3
  // in four points, the corners of the one quad expected at the end.
  const float strokes[4][4] = {{-0.6f, -0.3f, 0.6f, -0.3f},
                               {-0.6f, 0.3f, 0.6f, 0.3f},
                               {-0.3f, -0.6f, -0.3f, 0.6f},
                               {0.3f, -0.6f, 0.3f, 0.6f}};
  for (const auto& st : strokes) {
    // The new line becomes the current one, and the points added next go to it, so this must come
    // before them.
    draw->m_strokes.AddLine(1.5f, 3, values);
    // Thirteen points with both ends included, 0.1 apart; k = 3 gives -0.6 + 0.25 * 1.2 = -0.3, so
    // the crossings fall on sample points.
    for (int k = 0; k <= 12; ++k) {
      const float t = static_cast<float>(k) / 12.0f;
      draw->m_strokes.AddPoint(st[0] + t * (st[2] - st[0]), st[1] + t * (st[3] - st[1]), 0.0f, 0, 0,
                               1, 1, 1, 1, 0, nullptr);
    }
  }
  draw->OnOptionChanged("evaluate");
  // progress is declared after fx and so is destroyed first; clearing the pointer keeps the scene
  // from holding a dead sink while the fixture is torn down.
  fx.scene.m_progress = nullptr;
  auto shown = [&progress](const std::string& line) {
    for (const std::string& l : progress.lines)
      if (l == line) return true;
    // A line counts wherever it appears, so neither the order of the stages nor the percentages
    // between 0 and 100 are checked.
    return false;
  };
  for (const char* line : {"0 Detecting Lofts...", "100 Detecting Lofts...", "0 Intersecting...",
                           "100 Intersecting...", "0 Direct Lines...", "100 Direct Lines..."})
    EXPECT_TRUE(shown(line)) << line;
  EXPECT_EQ(fx.scene.m_numVertices, 4);
  EXPECT_EQ(fx.scene.m_numFaces, 1);
}

}  // namespace
