#include "tools/Brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "view/QvTablet.h"

namespace {

// A pen that is always there and hands out the packets it is given.
class FakePen : public QvTabletBackend {
 public:
  bool Load() override { return true; }
  bool HasDevice() override { return true; }
  std::string DeviceName() override { return "Fake Pen"; }
  void PressureRange(unsigned& lo, unsigned& hi) override { lo = 0, hi = 1000; }
  bool Open() override { return true; }
  bool NextPacket(unsigned& value) override {
    if (packets.empty()) return false;
    value = packets.front();
    packets.pop_front();
    return true;
  }
  void Overlap(bool) override {}
  void Close() override {}
  std::deque<unsigned> packets;
};

// The reference of the thin-part cases: an ear of elliptic section (half
// widths `half` along x and 0.3 along y) standing along z from -0.6 to 0.6,
// closed at both ends, and behind its rim a wall at y = 1 facing it, as
// the body lies behind a thin part. Wound outwards.
QvObjModel* MakeEarBeforeAWall(float half) {
  const int around = 48;
  std::vector<float> p;
  std::vector<int> t;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < around; ++i) {
      const double a = 2.0 * M_PI * i / around;
      p.insert(p.end(), {static_cast<float>(half * std::cos(a)),
                         static_cast<float>(0.3 * std::sin(a)), k ? 0.6f : -0.6f});
    }
  const int bottom = 2 * around, top = bottom + 1;
  p.insert(p.end(), {0, 0, -0.6f, 0, 0, 0.6f});
  for (int i = 0; i < around; ++i) {
    const int a = i, b = (i + 1) % around, c = around + b, d = around + i;
    t.insert(t.end(), {a, b, c, a, c, d, bottom, b, a, top, d, c});
  }
  const int w = top + 1;
  p.insert(p.end(), {-1.5f, 1, -1.5f, 1.5f, 1, -1.5f, 1.5f, 1, 1.5f, -1.5f, 1, 1.5f});
  t.insert(t.end(), {w, w + 1, w + 2, w, w + 2, w + 3});
  return QvMakeModel(p, t);
}

// A closed box about the origin with the given half sizes, wound outwards.
QvObjModel* MakeBox(float hx, float hy, float hz) {
  std::vector<float> p;
  for (int k = 0; k < 8; ++k)
    p.insert(p.end(), {k & 1 ? hx : -hx, k & 2 ? hy : -hy, k & 4 ? hz : -hz});
  // Each face's corners counterclockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<int> t;
  for (const auto& f : faces) t.insert(t.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return QvMakeModel(p, t);
}

class BrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = fx.Adopt(new Brush, "Brush");
    QvTableOptions& o = fx.options;
    const char* const modes[] = {"brush_move",          "brush_relax",         "brush_inflate",
                                 "brush_screenproject", "brush_normalproject", "brush_standard",
                                 "brush_select"};
    for (const char* m : modes) o.AddRadio(m, "mode", m == modes[0]);
    o.AddSlider("brush_size", 100, 10, 250);
    o.AddSlider("brush_falloff", 30, 1, 250);
    o.AddSlider("brush_strength", 50, 0, 100);
    o.AddSlider("brush_sizeaffect", 100, 0, 100);
    o.AddSlider("brush_strengthaffect", 100, 0, 100);
    for (const char* c : {"brush_useselection", "brush_keepborder", "brush_usetablet",
                          "brush_animtablet", "brush_showverts"})
      o.AddCheck(c, false);
    fx.scene.m_host = &fx.scene.recorder;
    fx.scene.AddDefaultSymPlanes();
    fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
    tool->Init();
    tool->Activate();
  }
  // A grid of n x n quads of side `step` centred on the origin at z = 0;
  // returns the vertex at (i, j).
  std::vector<int> Grid(int n, float step) {
    QvTestScene& s = fx.scene;
    std::vector<int> at;
    const float o = -0.5f * step * n;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) at.push_back(s.AddVertexAt(o + step * i, o + step * j, 0));
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        if (i < n) s.AddEdge(at[j * (n + 1) + i], at[j * (n + 1) + i + 1], 0);
        if (j < n) s.AddEdge(at[j * (n + 1) + i], at[(j + 1) * (n + 1) + i], 0);
      }
    s.UpdateGeometry(0, 0);
    return at;
  }
  void Screen(float x, float y, int& px, int& py) {
    fx.scene.ProjectPoint(QvVertex(x, y, 0), 0, px, py);
  }
  void MoveTo(float x, float y) {
    int px = 0, py = 0;
    Screen(x, y, px, py);
    tool->OnMouseMove(px, py);
  }
  void Press(float x, float y) {
    int px = 0, py = 0;
    Screen(x, y, px, py);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(px, py);
  }
  void Release() {
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(0, 0);
  }
  // Affects exactly the listed vertices at weight 1.
  void Affect(const std::vector<int>& vertices) {
    tool->m_affected.clear();
    for (int v : vertices) tool->m_affected.push_back({v, 1.0f, 0});
  }
  // Installs the model as the reference and lets the tool take it up.
  void UseReference(QvObjModel* model) {
    fx.scene.ReleaseReference();
    fx.scene.m_reference = model;
    fx.scene.m_referenceLoaded = 1;
    fx.scene.m_octreeHalfWidth = 2.0f;
    tool->Activate();
  }
  // The nearest point of the reference and its facet normal.
  QvVertex OnReference(const QvVertex& p) {
    QvVertex out;
    fx.scene.ConformVertex(p, &out);
    return out;
  }
  // Three rings of eight vertices around the z axis at z = -0.1, 0 and 0.1,
  // each a circle of the radius put onto the reference as Tubes puts its
  // rings, joined into 16 quads; ring k turned by k x twist radians.
  std::vector<int> RingOfQuads(float radius, float twist, float centreY = 0.0f) {
    QvTestScene& s = fx.scene;
    std::vector<int> at;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 8; ++i) {
        const double a = 2.0 * M_PI * i / 8 + twist * k;
        const QvVertex p = OnReference(QvVertex(static_cast<float>(radius * std::cos(a)),
                                                static_cast<float>(centreY + radius * std::sin(a)),
                                                0.1f * (k - 1)));
        at.push_back(s.AddVertexAt(p.x, p.y, p.z, p.nx, p.ny, p.nz));
      }
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 8; ++i) {
        s.AddEdge(at[8 * k + i], at[8 * k + (i + 1) % 8], 0);
        if (k < 2) s.AddEdge(at[8 * k + i], at[8 * (k + 1) + i], 0);
      }
    s.UpdateGeometry(0, 0);
    return at;
  }
  const std::vector<std::string>& Steps() const { return fx.scene.recorder.steps; }

  QvToolFixture fx;
  Brush* tool = nullptr;
  QvHeldKeys& keys = fx.host.keys;
};

TEST_F(BrushTest, PressureScalesRadiusFalloffAndStrength) {
  struct Case {
    const char* name;
    int useTablet, button, sizeAffect, strengthAffect;
    float pressure;
    float radius, falloff, strength;
  };
  // Size 100, falloff 30, strength 0.5.
  const Case cases[] = {
      {"full size affect at a quarter", 1, 1, 100, 100, 0.25f, 25.0f, 7.5f, 0.125f},
      {"tablet off ignores the pen", 0, 1, 100, 100, 0.25f, 100.0f, 30.0f, 0.5f},
      {"hovering uses pressure 1", 1, 0, 100, 100, 0.25f, 100.0f, 30.0f, 0.5f},
      {"size drag uses pressure 1", 1, 2, 100, 100, 0.25f, 100.0f, 30.0f, 0.5f},
      {"no size affect", 1, 1, 0, 100, 0.25f, 100.0f, 30.0f, 0.125f},
      {"half affects", 1, 1, 50, 50, 0.5f, 75.0f, 22.5f, 0.375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.options.SetBool("brush_usetablet", c.useTablet);
    fx.options.SetInt("brush_sizeaffect", c.sizeAffect);
    fx.options.SetInt("brush_strengthaffect", c.strengthAffect);
    tool->Activate();
    fx.scene.m_pressure = c.pressure;
    tool->m_buttonState = c.button;
    tool->UpdatePressure();
    EXPECT_FLOAT_EQ(tool->m_radius, c.radius);
    EXPECT_FLOAT_EQ(tool->m_falloffWidth, c.falloff);
    EXPECT_FLOAT_EQ(tool->m_effStrength, c.strength);
  }
}

TEST_F(BrushTest, PenPressureReachesTheBrushFromTheTablet) {
  QvTablet tablet;
  auto* pen = new FakePen;
  pen->packets = {250};
  tablet.Init(pen, [](const char*) {});
  ASSERT_TRUE(tablet.Poll());
  fx.scene.m_pressure = tablet.m_pressure;
  fx.options.SetBool("brush_usetablet", true);
  tool->Activate();
  tool->m_buttonState = 1;
  tool->UpdatePressure();
  EXPECT_FLOAT_EQ(tool->m_radius, 25.0f);
  tablet.Shutdown([](const char*) {});
}

TEST_F(BrushTest, RightAndMiddleDragsSetSizeFalloffAndStrength) {
  struct Case {
    const char* name;
    int button;
    bool shift;
    std::vector<std::pair<int, int>> steps;  // pointer offsets from the press
    const char* option;
    int stored;  // the control after release
  };
  const Case cases[] = {
      {"right 300 px from 100", 2, false, {{100, 0}, {200, 0}, {300, 0}}, "brush_size", 250},
      {"down 200 px from 100", 2, false, {{0, 100}, {0, 200}}, "brush_size", 10},
      {"diagonal counts as vertical", 2, false, {{-40, -40}}, "brush_size", 140},
      {"Shift down stops the falloff at 1", 2, true, {{0, 200}}, "brush_falloff", 1},
      {"Shift right widens the falloff", 2, true, {{20, 5}}, "brush_falloff", 50},
      {"middle 150 px right from 0.5", 3, false, {{150, 0}}, "brush_strength", 100},
      {"middle up 60 px", 3, false, {{0, -60}}, "brush_strength", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.options.SetInt("brush_size", 100);
    fx.options.SetInt("brush_falloff", 30);
    fx.options.SetInt("brush_strength", 50);
    tool->Activate();
    keys.shift = c.shift;
    const int x0 = 400, y0 = 300;
    if (c.button == 2)
      tool->OnRMouseDown(x0, y0);
    else
      tool->OnMMouseDown(x0, y0);
    ASSERT_EQ(tool->m_buttonState, c.button);
    for (const auto& s : c.steps) tool->OnMouseMove(x0 + s.first, y0 + s.second);
    if (c.button == 2)
      tool->OnRMouseUp(x0, y0);
    else
      tool->OnMMouseUp(x0, y0);
    keys = QvHeldKeys();
    int value = 0;
    fx.options.GetInt(c.option, value);
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(tool->m_buttonState, 0);
  }
}

TEST_F(BrushTest, GatheringWeighsBySquaredDistance) {
  struct Case {
    const char* name;
    float x;  // the vertex on the x axis, the hit at the origin
    float inner2, outer2;
    bool taken;
    float weight;
  };
  const Case cases[] = {
      {"at the outer radius", 0.5f, 0.0625f, 0.25f, false, 0.0f},
      {"at the inner radius", 0.5f, 0.25f, 1.0f, true, 1.0f},
      {"no falloff", 0.5f, 0.5f, 0.5f, true, 1.0f},
      {"in the falloff, linear in d squared", 0.75f, 0.25f, 1.0f, true, 1.0f - 0.3125f / 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.scene.ClearScene();
    const int v = fx.scene.AddVertexAt(c.x, 0, 0);
    tool->Activate();
    tool->m_hit = QvVertex(0, 0, 0);
    tool->m_inner2 = c.inner2;
    tool->m_outer2 = c.outer2;
    tool->m_affected.clear();
    tool->GatherAffected();
    ASSERT_EQ(tool->m_affected.size(), c.taken ? 1u : 0u);
    if (c.taken) {
      EXPECT_EQ(tool->m_affected[0].vertex, v);
      EXPECT_FLOAT_EQ(tool->m_affected[0].weight, c.weight);
    }
  }
}

TEST_F(BrushTest, KeepBorderAndUseSelectionLimitTheGathering) {
  const std::vector<int> g = Grid(2, 0.2f);  // centre vertex g[4] is the only inner one
  const int isolated = fx.scene.AddVertexAt(0.05f, 0.05f, 0);
  auto gathered = [&]() {
    tool->Activate();
    tool->m_hit = QvVertex(0, 0, 0);
    tool->m_inner2 = tool->m_outer2 = 1.0f;
    tool->m_affected.clear();
    tool->GatherAffected();
    std::vector<int> out;
    for (const BrushWeight& w : tool->m_affected) out.push_back(w.vertex * 2 + w.mirrored);
    return out;
  };
  fx.options.SetBool("brush_keepborder", true);
  EXPECT_EQ(gathered(), std::vector<int>({g[4] * 2}));
  fx.options.SetBool("brush_keepborder", false);
  fx.options.SetBool("brush_useselection", true);
  fx.scene.SelectVertex(g[1]);
  EXPECT_EQ(gathered(), std::vector<int>({g[1] * 2}));
  // Select mode takes every vertex directly, but only selected ones mirrored.
  tool->SetBool("brush_select", true);
  fx.scene.m_symmetryOn = 1;
  tool->m_mirrorHit = QvVertex(0, 0, 0);
  const std::vector<int> all = gathered();
  EXPECT_EQ(all.size(), 10u + 1u);
  EXPECT_EQ(all.back(), g[1] * 2 + 1);
  (void)isolated;
}

TEST_F(BrushTest, PushingStrokesStepBySquaredStrength) {
  const std::vector<int> g = Grid(2, 0.2f);
  const int c = g[4];
  struct Case {
    const char* name;
    std::function<void(Brush&)> stroke;
    bool ctrl;
    float dz;
  };
  // The faces look up +z, the camera looks down -z.
  const Case cases[] = {{"inflate", [](Brush& b) { b.StrokeInflate(); }, false, 0.01f},
                        {"inflate with Ctrl", [](Brush& b) { b.StrokeInflate(); }, true, -0.01f},
                        {"standard", [](Brush& b) { b.StrokeStandard(); }, false, 0.01f},
                        {"standard with Ctrl", [](Brush& b) { b.StrokeStandard(); }, true, -0.01f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fx.scene.m_vertices[c].z = 0.0f;
    keys.ctrl = k.ctrl;
    tool->m_effStrength = 1.0f;
    tool->m_painted = 0;
    Affect({c});
    k.stroke(*tool);
    EXPECT_NEAR(fx.scene.m_vertices[c].z, k.dz, 1e-6f);
    EXPECT_NEAR(fx.scene.m_vertices[c].x, 0.0f, 1e-6f);
    EXPECT_EQ(tool->m_painted, 1);
  }
}

TEST_F(BrushTest, RelaxMovesTowardTheNeighboursAndBackOntoTheSurface) {
  const std::vector<int> g = Grid(2, 0.2f);
  const int c = g[4];
  fx.scene.m_vertices[c].x = 0.1f;
  fx.scene.m_vertices[c].z = 0.05f;
  tool->m_effStrength = 0.5f;
  Affect({c});
  tool->StrokeRelax();
  // Halfway to the neighbours' centre (0, 0, 0), then along the normal to z = 0.
  EXPECT_NEAR(fx.scene.m_vertices[c].x, 0.05f, 1e-6f);
  EXPECT_NEAR(fx.scene.m_vertices[c].z, 0.0f, 1e-6f);
}

TEST_F(BrushTest, ProjectionsPullTowardTheSurface) {
  const std::vector<int> g = Grid(2, 0.2f);
  const int c = g[4];
  const std::function<void(Brush&)> strokes[] = {[](Brush& b) { b.StrokeScreenProject(); },
                                                 [](Brush& b) { b.StrokeNormalProject(); }};
  for (const auto& stroke : strokes) {
    fx.scene.m_vertices[c].z = 0.2f;
    tool->m_effStrength = 0.5f;
    Affect({c});
    stroke(*tool);
    EXPECT_NEAR(fx.scene.m_vertices[c].z, 0.1f, 1e-5f);
  }
}

TEST_F(BrushTest, MoveFollowsTheSurfacePointWithTheMirrorDeltaForMirroredEntries) {
  fx.scene.AddVertexAt(0.3f, 0, 0);
  fx.scene.AddVertexAt(-0.3f, 0, 0);
  tool->m_effStrength = 1.0f;
  tool->m_affected = {{0, 1.0f, 0}, {1, 0.5f, 1}};
  tool->StrokeMove(QvVertex(0.1f, 0, 0), QvVertex(-0.1f, 0, 0));
  EXPECT_NEAR(fx.scene.m_vertices[0].x, 0.4f, 1e-6f);
  EXPECT_NEAR(fx.scene.m_vertices[1].x, -0.35f, 1e-6f);
}

TEST_F(BrushTest, PaintingRecordsOneStepOnlyWhenSomethingWasInReach) {
  const std::vector<int> g = Grid(4, 0.1f);
  fx.scene.m_vertices[g[12]].z = 0.05f;  // the centre, lifted
  tool->SetBool("brush_relax", true);
  // Far from every vertex (inside the reference): nothing in reach.
  fx.options.SetInt("brush_size", 10);
  fx.options.SetInt("brush_falloff", 1);
  MoveTo(0.8f, 0.8f);
  Press(0.8f, 0.8f);
  MoveTo(0.81f, 0.8f);
  Release();
  EXPECT_TRUE(Steps().empty());
  fx.options.SetInt("brush_size", 100);
  MoveTo(-0.05f, 0.0f);
  Press(-0.05f, 0.0f);
  for (float x = -0.05f; x < 0.05f; x += 0.01f) MoveTo(x, 0.0f);
  Release();
  EXPECT_EQ(Steps(), std::vector<std::string>({"brush"}));
  EXPECT_NEAR(fx.scene.m_vertices[g[12]].z, 0.0f, 1e-6f);
}

// Another tool chosen by its key in the middle of a stroke: the paint so far
// keeps an undo step of its own.
TEST_F(BrushTest, LeavingTheToolInTheMiddleOfAStrokeRecordsIt) {
  const std::vector<int> g = Grid(4, 0.1f);
  fx.scene.m_vertices[g[12]].z = 0.05f;
  tool->SetBool("brush_relax", true);
  MoveTo(-0.05f, 0.0f);
  Press(-0.05f, 0.0f);
  for (float x = -0.05f; x < 0.05f; x += 0.01f) MoveTo(x, 0.0f);
  ASSERT_NEAR(fx.scene.m_vertices[g[12]].z, 0.0f, 1e-6f);
  tool->Deactivate();
  EXPECT_EQ(Steps(), std::vector<std::string>({"brush"}));
  tool->Activate();
  Release();  // the release reaches the tool chosen back: nothing more
  EXPECT_EQ(Steps(), std::vector<std::string>({"brush"}));
}

TEST_F(BrushTest, ShiftRelaxesInAnyModeAndTheModeStays) {
  const std::vector<int> g = Grid(4, 0.1f);
  fx.scene.m_vertices[g[12]].x = 0.03f;
  tool->SetBool("brush_select", true);
  MoveTo(0.0f, 0.0f);
  Press(0.0f, 0.0f);
  keys.shift = true;
  MoveTo(0.001f, 0.0f);
  keys.shift = false;
  Release();
  EXPECT_LT(fx.scene.m_vertices[g[12]].x, 0.03f);
  EXPECT_EQ(fx.scene.m_vertices[g[12]].selected, 0);
  EXPECT_EQ(tool->m_mode, 7);
}

TEST_F(BrushTest, SelectStrokeSelectsAndCtrlDeselects) {
  const std::vector<int> g = Grid(2, 0.2f);
  Affect({g[0], g[4]});
  tool->StrokeSelect();
  EXPECT_EQ(fx.scene.m_vertices[g[4]].selected, 1);
  EXPECT_EQ(fx.scene.m_vertices[g[1]].selected, 0);
  keys.ctrl = true;
  tool->StrokeSelect();
  EXPECT_EQ(fx.scene.m_vertices[g[0]].selected, 0);
  EXPECT_EQ(fx.scene.m_vertices[g[4]].selected, 0);
}

TEST_F(BrushTest, SelectClickBesideTheMeshDeselectsAllUnlessAlt) {
  const std::vector<int> g = Grid(2, 0.2f);
  tool->SetBool("brush_select", true);
  for (int v : g) fx.scene.SetVertexSelected(v, 1);
  int px = 0, py = 0;
  Screen(1.5f, 1.5f, px, py);  // off the reference
  keys.alt = true;
  tool->OnLMouseDown(px, py);
  Release();
  EXPECT_EQ(fx.scene.m_vertices[g[0]].selected, 1);
  EXPECT_TRUE(Steps().empty());
  keys.alt = false;
  tool->OnLMouseDown(px, py);
  Release();
  for (int v : g) EXPECT_EQ(fx.scene.m_vertices[v].selected, 0);
  EXPECT_EQ(Steps(), std::vector<std::string>({"brush"}));
}

TEST_F(BrushTest, WorldRadiiFollowThePixelRadiiAtTheSurface) {
  Grid(2, 0.2f);
  fx.options.SetInt("brush_size", 100);
  fx.options.SetInt("brush_falloff", 50);
  tool->Activate();
  MoveTo(0.0f, 0.0f);
  // One pixel radius in world units at the surface, from the projection.
  int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  Screen(0.0f, 0.0f, px0, py0);
  Screen(0.5f, 0.0f, px1, py1);
  const float unitsPerPixel = 0.5f / static_cast<float>(px1 - px0);
  EXPECT_NEAR(std::sqrt(tool->m_inner2), 100 * unitsPerPixel, 3 * unitsPerPixel);
  EXPECT_NEAR(std::sqrt(tool->m_outer2), 150 * unitsPerPixel, 3 * unitsPerPixel);
  EXPECT_EQ(tool->m_hover, 1);
}

TEST_F(BrushTest, HotkeysStepTheControlsAndCycleTheModes) {
  tool->OnHotkeyDown("increasesize");
  int size = 0;
  fx.options.GetInt("brush_size", size);
  EXPECT_EQ(size, 110);
  EXPECT_FLOAT_EQ(tool->m_size, 110.0f);
  tool->OnHotkeyDown("select");
  tool->OnHotkeyDown("nextmode");
  EXPECT_EQ(tool->m_mode, 1);
  tool->OnHotkeyDown("previousmode");
  EXPECT_EQ(tool->m_mode, 7);
  tool->OnHotkeyDown("keepborder");
  EXPECT_EQ(tool->m_keepBorder, 1);
}

// The gathering goes through the scene's vertex index; strokes that move
// vertices keep it current, so every later gathering still takes exactly
// what a scan of every vertex would.
TEST_F(BrushTest, GatheringMatchesAScanWhileStrokesMoveVertices) {
  Grid(20, 0.05f);
  tool->m_inner2 = 0.0025f;
  tool->m_outer2 = 0.01f;
  tool->m_effStrength = 1.0f;
  QvTestRandom random(3);
  for (int dab = 0; dab < 60; ++dab) {
    // y first: the order of a call's arguments is the compiler's.
    const float hitY = random.Uniform(-0.4f, 0.4f);
    tool->m_hit = QvVertex(random.Uniform(-0.4f, 0.4f), hitY, 0.0f);
    tool->m_affected.clear();
    tool->GatherAffected();
    std::vector<int> scanned, gathered;
    for (int v = 0; v < fx.scene.m_numVertices; ++v)
      if (QvVertex::Distance2(fx.scene.m_vertices[v], tool->m_hit) < tool->m_outer2)
        scanned.push_back(v);
    for (const BrushWeight& w : tool->m_affected) gathered.push_back(w.vertex);
    ASSERT_EQ(gathered, scanned) << "dab " << dab;
    const float moveY = random.Uniform(-0.3f, 0.3f);
    tool->StrokeMove(QvVertex(random.Uniform(-0.3f, 0.3f), moveY, 0.0f), QvVertex());
  }
}

// A ring of quads around a thin part, as Tubes leaves it around an ear:
// there the normal of a ring vertex may lie nearly along the surface, and a
// ray along it finds a far part of the surface or none. A drag of relax
// motions keeps every vertex on the reference, near where it was and on
// its own side of the ear.
TEST_F(BrushTest, RelaxAroundAThinPartKeepsTheRingOnTheSurfaceNearWhereItWas) {
  struct Case {
    const char* name;
    float half;     // the ear's half thickness
    float centreY;  // the ring's circles are centred this far toward the rim
    float twist;
  };
  const Case cases[] = {
      {"ring across the middle, turned along the ear", 0.03f, 0.2f, 0.2f},
      {"ring near the rim, turned along the ear", 0.06f, 0.25f, 0.2f},
      {"ring near the rim of a thinner ear, where normals miss it", 0.01f, 0.2f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.scene.ClearScene();
    UseReference(MakeEarBeforeAWall(c.half));
    const std::vector<int> ring = RingOfQuads(0.3f, c.twist, c.centreY);
    ASSERT_EQ(fx.scene.m_numFaces, 16);
    tool->m_effStrength = 0.5f;
    double worstOff = 0.0, worstStep = 0.0;
    int otherSide = 0;
    for (int motion = 0; motion < 12; ++motion) {
      std::vector<QvVertex> was;
      for (int v : ring) was.push_back(fx.scene.m_vertices[v]);
      Affect(ring);
      tool->StrokeRelax();
      for (size_t k = 0; k < ring.size(); ++k) {
        const QvVertex& v = fx.scene.m_vertices[ring[k]];
        worstOff = std::max(worstOff, std::sqrt(double(QvVertex::Distance2(v, OnReference(v)))));
        worstStep = std::max(worstStep, std::sqrt(double(QvVertex::Distance2(v, was[k]))));
        // Front (x > 0) and back stay apart; the rim may go either way.
        if (std::fabs(was[k].x) > 0.5f * c.half && v.x * was[k].x < 0.0f) ++otherSide;
      }
    }
    EXPECT_LT(worstOff, 1e-5);
    // A relax motion at half strength moves a vertex a fraction of an edge
    // (the ring's edges are under 0.25 long).
    EXPECT_LT(worstStep, 0.1);
    EXPECT_EQ(otherSide, 0);
  }
}

// Past the border of an open surface a ray along the normal finds nothing;
// the vertex comes back onto the border instead of staying off the surface.
TEST_F(BrushTest, MoveAndRelaxPastTheBorderOfAnOpenSurfaceComeBackOntoIt) {
  struct Case {
    const char* name;
    std::function<std::vector<int>(const std::vector<int>&)> stroke;
  };
  const Case cases[] = {
      {"move the last column outward",
       [this](const std::vector<int>& g) {
         const std::vector<int> column = {g[2], g[5], g[8]};
         Affect(column);
         tool->StrokeMove(QvVertex(0.2f, 0, 0), QvVertex());
         return column;
       }},
      {"relax toward an overhanging column",
       [this](const std::vector<int>& g) {
         for (int v : {g[2], g[5], g[8]}) fx.scene.m_vertices[v].x = 2.2f;
         Affect({g[4]});
         tool->StrokeRelax();
         return std::vector<int>{g[4]};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.scene.ClearScene();
    // The reference is the square |x|, |y| <= 1 at z = 0; the grid's last
    // column lies at x = 0.95.
    const std::vector<int> g = Grid(2, 0.2f);
    for (int v : g) fx.scene.m_vertices[v].x += 0.75f;
    tool->m_effStrength = 1.0f;
    for (int v : c.stroke(g)) {
      EXPECT_NEAR(fx.scene.m_vertices[v].x, 1.0f, 1e-5f);
      EXPECT_NEAR(fx.scene.m_vertices[v].z, 0.0f, 1e-6f);
    }
  }
}

// A stroke that takes vertices past the middle of a thin shell leaves them
// nearer its other side; they come back onto the side they were on.
TEST_F(BrushTest, MoveThroughAThinShellStaysOnItsSide) {
  UseReference(MakeBox(1.0f, 1.0f, 0.01f));
  const std::vector<int> g = Grid(2, 0.2f);
  for (int v : g) fx.scene.m_vertices[v].z = 0.01f;
  std::vector<QvVertex> was;
  for (int v : g) was.push_back(fx.scene.m_vertices[v]);
  tool->m_effStrength = 1.0f;
  Affect(g);
  tool->StrokeMove(QvVertex(0.05f, 0, -0.015f), QvVertex());
  for (size_t k = 0; k < g.size(); ++k) {
    const QvVertex& v = fx.scene.m_vertices[g[k]];
    EXPECT_NEAR(v.z, 0.01f, 1e-6f) << "vertex " << k;
    EXPECT_NEAR(v.x, was[k].x + 0.05f, 1e-5f) << "vertex " << k;
  }
}

}  // namespace
