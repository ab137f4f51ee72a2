// SimpleEdit's state: option mirrors and their log lines, the hotkeys that
// act on auto-repeat or on key-up, the radius drag and the hover reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "geometry/QvGeom.h"
#include "tools/SimpleEdit.h"
#include "view/QvDisplayData.h"

namespace {

class SimpleEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* c : {"selverts", "seledges", "selfaces", "backfaces", "soft", "symselect",
                          "symtrans", "transform", "negscale", "excludesym"})
      fx.options.AddCheck(c, false);
    fx.options.AddSpin("softsize", 50, 1, 1000);
    fx.options.AddSpin("brushsize", 30, 1, 200);
    fx.options.AddSpin("symtresh", 10, 0, 1000);
    for (const char* r : {"selmode_rect", "selmode_circle", "selmode_lasso", "selmode_brush"})
      fx.options.AddRadio(r, "marquee", std::string(r) == "selmode_rect");
    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    edit->Init();
    edit->Activate();
    fx.log.clear();
  }

  // Binds the hotkey to a key of its own and presses (or releases) it.
  int Key(const char* hotkey, bool up = false) {
    QvHotkey* h = edit->FindHotkey(hotkey);
    EXPECT_TRUE(h) << hotkey;
    if (!h->m_assigned) h->SetKey(500 + static_cast<int>(next++), 0, 0, 0);
    return up ? edit->HandleKeyUp(h->m_keyCode, 0, 0, 0)
              : edit->HandleKeyDown(h->m_keyCode, 0, 0, 0);
  }

  QvToolFixture fx;
  SimpleEdit* edit = nullptr;
  int next = 0;
};

TEST_F(SimpleEditTest, HotkeyTogglesLogAsTheCheckBoxDoes) {
  struct Case {
    const char* hotkey;
    const char* option;
    bool SimpleEdit::*mirror;
  };
  const Case cases[] = {{"soft", "soft", &SimpleEdit::m_soft},
                        {"symsel", "symselect", &SimpleEdit::m_symSelect},
                        {"symtrans", "symtrans", &SimpleEdit::m_symTrans},
                        {"backfaces", "backfaces", &SimpleEdit::m_backfaces},
                        {"excludesym", "excludesym", &SimpleEdit::m_excludeSym},
                        {"selfaces", "selfaces", &SimpleEdit::m_selFaces}};
  for (const Case& c : cases) {
    fx.log.clear();
    EXPECT_EQ(Key(c.hotkey), 1) << c.hotkey;
    EXPECT_TRUE(edit->GetBool(c.option)) << c.hotkey;
    EXPECT_TRUE(edit->*c.mirror) << c.hotkey;
    EXPECT_EQ(fx.LogText(), std::string(c.option) + "=1\n") << c.hotkey;
  }
}

// Each element mode sets the three options in the order of its own row of
// the tool's hotkey table.
TEST_F(SimpleEditTest, ElementModesLogTheirOptionsInTheirOwnOrder) {
  const struct {
    const char* hotkey;
    const char* log;
  } cases[] = {{"vertexmode", "selverts=1\nseledges=0\nselfaces=0\n"},
               {"edgemode", "seledges=1\nselverts=0\nselfaces=0\n"},
               {"facemode", "seledges=0\nselverts=0\nselfaces=1\n"}};
  for (const auto& c : cases) {
    fx.log.clear();
    EXPECT_EQ(Key(c.hotkey), 1) << c.hotkey;
    EXPECT_EQ(fx.LogText(), c.log) << c.hotkey;
  }
}

TEST_F(SimpleEditTest, ElementModesSetAllThreeFlags) {
  Key("facemode");
  EXPECT_FALSE(edit->m_selVerts);
  EXPECT_FALSE(edit->m_selEdges);
  EXPECT_TRUE(edit->m_selFaces);
  Key("vertexmode");
  EXPECT_TRUE(edit->m_selVerts);
  EXPECT_FALSE(edit->m_selFaces);
}

TEST_F(SimpleEditTest, SymmetryTresholdIsLoggedOnly) {
  edit->SetInt("symtresh", 25);
  EXPECT_EQ(fx.LogText(), "Symmetry treshold=0.002500\n");
  EXPECT_FLOAT_EQ(edit->m_symTolerance, 0.0f);
}

TEST_F(SimpleEditTest, ManipulatorSizeFollowsAutoRepeatWithinLimits) {
  for (int i = 0; i < 100; ++i) Key("manipsize+");
  EXPECT_EQ(edit->m_gizmoSize, 1000);
  for (int i = 0; i < 100; ++i) Key("manipsize-");
  EXPECT_EQ(edit->m_gizmoSize, 200);
}

TEST_F(SimpleEditTest, MarqueeChangeClearsTheLasso) {
  edit->m_lasso.AddLine(2, 3, nullptr);
  Key("sellasso");
  EXPECT_EQ(edit->m_marqueeMode, 3);
  EXPECT_EQ(edit->m_lasso.GetCount(), 0);
}

TEST_F(SimpleEditTest, QuickBrushFromBrushModeTouchesNoRadio) {
  Key("selbrush");
  Key("togglebrushsel");
  EXPECT_EQ(Key("togglebrushsel", true), 1);
  EXPECT_EQ(edit->m_marqueeMode, 4);
  EXPECT_TRUE(edit->GetBool("selmode_brush"));
}

TEST_F(SimpleEditTest, RadiusDrag) {
  struct Case {
    const char* name;
    const char* mode;
    int dx;
    const char* option;
    int expected;
  };
  const Case cases[] = {
      {"soft: unmoved writes back the value", "selrect", 0, "softsize", 50},
      {"soft: follows the pointer", "selrect", 25, "softsize", 75},
      {"soft: beyond the range ignored", "selrect", -60, "softsize", 50},
      {"brush: unmoved", "selbrush", 0, "brushsize", 30},
      {"brush: follows the pointer", "selbrush", -10, "brushsize", 20},
      {"brush: past 200 ignored", "selbrush", 190, "brushsize", 30},
  };
  for (const Case& c : cases) {
    edit->SetInt("softsize", 50);
    edit->SetInt("brushsize", 30);
    Key(c.mode);
    edit->Activate();
    edit->OnMouseMove(100, 100);
    Key("brushradius");
    edit->OnMouseMove(100 + c.dx, 100);
    EXPECT_EQ(Key("brushradius", true), 1) << c.name;
    EXPECT_EQ(edit->GetInt(c.option), c.expected) << c.name;
    EXPECT_FALSE(edit->m_radiusDrag) << c.name;
  }
}

// The release of the radius key without its press (the key went down with
// Ctrl for a command) leaves both radii as they are.
TEST_F(SimpleEditTest, ARadiusKeyReleaseWithoutItsPressWritesNothing) {
  for (const char* mode : {"selrect", "selbrush"}) {
    edit->SetInt("softsize", 50);
    edit->SetInt("brushsize", 30);
    Key(mode);
    fx.log.clear();
    EXPECT_EQ(Key("brushradius", true), 1) << mode;
    EXPECT_EQ(edit->GetInt("softsize"), 50) << mode;
    EXPECT_EQ(edit->GetInt("brushsize"), 30) << mode;
    EXPECT_EQ(fx.LogText(), "") << mode;
  }
}

TEST_F(SimpleEditTest, TopologyNotificationsResetTheHover) {
  struct Case {
    int code;
    bool resets;
  };
  for (const Case& c : {Case{13, true}, Case{44, true}, Case{45, true}, Case{12, false}}) {
    edit->m_hoverType = 1;
    edit->m_hoverVertex = edit->m_partnerVertex = 3;
    edit->m_loopPreview.AddLine(2, 3, nullptr);
    edit->OnNotify(c.code);
    EXPECT_EQ(edit->m_hoverType == 0, c.resets) << c.code;
    EXPECT_EQ(edit->m_hoverVertex == -1, c.resets) << c.code;
    EXPECT_EQ(edit->m_partnerVertex == -1, c.resets) << c.code;
    EXPECT_EQ(edit->m_loopPreview.GetCount() == 0, c.resets) << c.code;
  }
}

TEST_F(SimpleEditTest, ActivateReadsTheOptionMirrors) {
  fx.options.SetBool("excludesym", true);
  fx.options.SetBool("selverts", true);
  fx.options.SetInt("brushsize", 44);
  edit->m_buttonState = 1;
  edit->Activate();
  EXPECT_TRUE(edit->m_excludeSym);
  EXPECT_TRUE(edit->m_selVerts);
  EXPECT_EQ(edit->m_brushRadius, 44);
  EXPECT_EQ(edit->m_buttonState, 0);
}

}  // namespace

namespace {

// A unit quad of the new mesh at z = 0 beside the symmetry plane x = 0, with
// every element type taking part.
class SimpleEditHoverTest : public SimpleEditTest {
 protected:
  void SetUp() override {
    SimpleEditTest::SetUp();
    for (const char* c : {"selverts", "seledges", "selfaces"}) fx.options.SetBool(c, true);
    edit->Activate();
    QvTestScene& s = fx.scene;
    a = s.AddVertexAt(0.2f, 0.2f, 0), b = s.AddVertexAt(0.6f, 0.2f, 0);
    c = s.AddVertexAt(0.6f, 0.6f, 0), d = s.AddVertexAt(0.2f, 0.6f, 0);
    s.AddPath({a, b, c, d}, true);
    Refresh();
    snap = s.m_weldTolerance;
    // The rule in the scene's units (screen-space selection off).
    s.m_screenSpaceSelection = 0;
  }
  QvVertex At(float x, float y) { return QvVertex(x, y, 0.0f); }
  // Faces from the new edges, and the valid flags the display sets.
  void Refresh() {
    fx.scene.UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(fx.scene, fx.scene.GetActiveGroup(), data);
  }

  int a = -1, b = -1, c = -1, d = -1;
  float snap = 0.0f;
};

TEST_F(SimpleEditHoverTest, PrioritiesAtTheSnapDistance) {
  ASSERT_EQ(fx.scene.m_numFaces, 1);
  struct Case {
    const char* name;
    float x, y;
    bool override;
    int type;
  };
  const float e = snap * 0.5f;
  const Case cases[] = {
      {"far from everything", 0.4f, 0.0f, false, 0},
      {"near a vertex, off its edges", 0.2f - e * 0.3f, 0.2f - e * 0.3f, false, 1},
      {"on a vertex: also on its edges, which win", 0.2f, 0.2f, false, 2},
      {"just inside the snap distance of a vertex", 0.2f - snap * 0.9f, 0.2f, false, 1},
      {"just outside the snap distance of a vertex", 0.2f - snap * 1.01f, 0.2f, false, 0},
      {"near an edge, far from its ends", 0.4f, 0.2f + e * 0.3f, false, 2},
      {"on the face centre", 0.4f, 0.4f, false, 3},
      {"override: the nearest face always", 0.4f, 0.3f, true, 3},
      {"override: an edge beats the face", 0.4f, 0.2f, true, 2},
      {"off the reference", 9e7f, 9e7f, false, 0},
  };
  for (const Case& k : cases) {
    edit->UpdateHover(At(k.x, k.y), k.override);
    EXPECT_EQ(edit->m_hoverType, k.type) << k.name;
  }
}

TEST_F(SimpleEditHoverTest, RingAtTheMidpointTieElseLoop) {
  // On the edge a-b (0.2 .. 0.6 at y 0.2): the midpoint and the quarter
  // points are as near to it as to the nearer end.
  edit->UpdateHover(At(0.4f, 0.2f), true);
  ASSERT_EQ(edit->m_hoverType, 2);
  EXPECT_EQ(edit->m_edgeCursor, 1);
  edit->UpdateHover(At(0.3f, 0.2f), true);  // exactly halfway: the tie is a ring
  EXPECT_EQ(edit->m_edgeCursor, 1);
  edit->UpdateHover(At(0.28f, 0.2f), true);
  EXPECT_EQ(edit->m_edgeCursor, 2);
}

TEST_F(SimpleEditHoverTest, TypesSwitchedOffAreNeverHovered) {
  fx.options.SetBool("seledges", false);
  fx.options.SetBool("selverts", false);
  fx.scene.m_viewMesh = 0;
  edit->Activate();
  edit->UpdateHover(At(0.4f, 0.2f), true);
  EXPECT_EQ(edit->m_hoverType, 0);
  EXPECT_EQ(edit->m_edgeCursor, 0);
}

TEST_F(SimpleEditHoverTest, NearestSearchesTakeTheLowerIndexOnTies) {
  float dist = 0.0f;
  EXPECT_EQ(edit->PickNearestVertex(At(0.4f, 0.2f), dist), a);
  EXPECT_EQ(edit->PickEdgeNearPoint(At(0.4f, 0.4f), dist), 0);
  fx.scene.m_vertices[static_cast<size_t>(a)].visible = 0;
  EXPECT_EQ(edit->PickNearestVertex(At(0.4f, 0.2f), dist), b);
  EXPECT_EQ(edit->PickNearestVertex(At(50, 50), dist), c);
  fx.scene.m_numVertices = 0;
  EXPECT_EQ(edit->PickNearestVertex(At(0.4f, 0.2f), dist), -1);
  EXPECT_FLOAT_EQ(dist, 1000.0f);
}

TEST_F(SimpleEditHoverTest, MirrorPartners) {
  QvTestScene& s = fx.scene;
  s.AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s.ActivateSymPlaneByName("x");
  s.m_symmetryOn = 1;
  const int ma = s.AddVertexAt(-0.2f, 0.2f, 0), mb = s.AddVertexAt(-0.6f, 0.2f, 0);
  const int on = s.AddVertexAt(0.0f, 0.9f, 0);
  s.AddPath({mb, ma}, false);  // runs the other way
  Refresh();
  edit->UpdateHover(At(0.2f - snap * 0.1f, 0.2f - snap * 0.1f), false);
  ASSERT_EQ(edit->m_hoverType, 1);
  edit->UpdateSymmetricHover();
  EXPECT_EQ(edit->m_partnerVertex, ma);
  edit->UpdateHover(At(0.0f, 0.9f), false);
  edit->UpdateSymmetricHover();
  EXPECT_EQ(edit->m_partnerVertex, on);  // on the plane: its own partner
  EXPECT_EQ(edit->FindMirrorElement(on, 1), -1);
  EXPECT_EQ(edit->FindMirrorElement(a, 1), ma);
  const int mirrored = s.FindEdge(mb, ma);
  edit->UpdateHover(At(0.4f, 0.2f), true);
  ASSERT_EQ(edit->m_hoverType, 2);
  edit->UpdateSymmetricHover();
  EXPECT_EQ(edit->m_partnerEdge, mirrored);
  EXPECT_EQ(edit->m_partnerReversed, 1);
  edit->UpdateHover(At(0.6f, 0.4f), true);  // edge b-c: no mirrored ends
  edit->UpdateSymmetricHover();
  EXPECT_EQ(edit->m_partnerEdge, -1);
  edit->BuildMirrorVertexMap();
  EXPECT_EQ(edit->MirrorVertexOf(b), mb);
  EXPECT_EQ(edit->MirrorVertexOf(on), -1);
  const int added = s.AddVertexAt(0.5f, 0.9f, 0);
  EXPECT_EQ(edit->MirrorVertexOf(added), -1);  // added after the map was built
}

// The picks and partner searches against scans of every element in index
// order, on a grid whose mirror images land on other vertices and face
// centres, with doubled vertices (ties) and hidden ones.
TEST_F(SimpleEditHoverTest, SearchesAgreeWithScansOfEveryElement) {
  QvTestScene& s = fx.scene;
  BuildQuadGrid(s, 8, 6);
  for (int i = 0; i < 54; i += 5) s.AddVertexAt(s.m_vertices[i].x, s.m_vertices[i].y, 0.0f);
  for (int i = 3; i < s.m_numVertices; i += 11) s.m_vertices[static_cast<size_t>(i)].visible = 0;
  for (QvEdge& edge : s.m_edges) edge.visible = 1;
  for (int f = 0; f < s.m_numFaces; f += 4) s.m_faces[static_cast<size_t>(f)].visible = 0;
  s.AddSymmetryPlane(4.0f, 0, 0, 1, 0, 0, "mid", 1, 0);
  s.ActivateSymPlaneByName("mid");
  s.m_symmetryOn = 1;
  s.m_symTolerance = 300;
  const float tol = 0.3f;
  auto mirror = [&](float x, float y, float z) { return s.MirrorVertex(QvVertex(x, y, z), -1); };
  auto vertexAt = [&](const QvVertex& q) {
    const int v = s.NearestVertexToPoint(q);
    return v >= 0 && std::sqrt(QvVertex::Distance2(q, s.m_vertices[static_cast<size_t>(v)])) <= tol
               ? v
               : -1;
  };
  QvTestRandom random(11);
  for (int k = 0; k < 300; ++k) {
    // Half on the lattice of half units, where ties are common.
    // y first: the order of a call's arguments is the compiler's.
    const float y = k % 2 ? static_cast<float>(random.Next() % 16) * 0.5f - 1.0f
                          : random.Uniform(-2, 8);
    const QvVertex p = k % 2 ? QvVertex(static_cast<float>(random.Next() % 20) * 0.5f - 1.0f, y, 0)
                             : QvVertex(random.Uniform(-2, 10), y, 0);
    int wantV = -1, wantE = -1, wantF = -1;
    float dV = 1000.0f, dE = 1000.0f, dF = 1000.0f;
    for (int i = 0; i < s.m_numVertices; ++i) {
      const QvVertex& v = s.m_vertices[static_cast<size_t>(i)];
      const float d = std::sqrt(QvVertex::Distance2(p, v));
      if (v.visible && d < dV) dV = d, wantV = i;
    }
    for (int i = 0; i < s.m_numEdges; ++i) {
      const QvEdge& edge = s.m_edges[static_cast<size_t>(i)];
      float d = 0.0f;
      if (QvGeom::PointSegmentDistance(p, s.m_vertices[static_cast<size_t>(edge.v1)],
                                       s.m_vertices[static_cast<size_t>(edge.v2)], &d, nullptr) &&
          d < dE)
        dE = d, wantE = i;
    }
    for (int i = 0; i < s.m_numFaces; ++i) {
      const QvFace& f = s.m_faces[static_cast<size_t>(i)];
      const float d = std::sqrt(QvVertex::Distance2(p, QvVertex(f.cx, f.cy, f.cz)));
      if (f.visible && d < dF) dF = d, wantF = i;
    }
    float got = 0.0f;
    EXPECT_EQ(edit->PickNearestVertex(p, got), wantV);
    EXPECT_EQ(got, dV);
    EXPECT_EQ(edit->PickEdgeNearPoint(p, got), wantE);
    EXPECT_EQ(got, dE);
    EXPECT_EQ(edit->PickNearestFace(p, got), wantF);
    EXPECT_EQ(got, dF);
  }
  int partners = 0;
  for (int i = 0; i < s.m_numVertices; ++i) {
    const QvVertex& v = s.m_vertices[static_cast<size_t>(i)];
    const int want = vertexAt(mirror(v.x, v.y, v.z));
    EXPECT_EQ(edit->FindMirrorElement(i, 1), want == i ? -1 : want) << "vertex " << i;
    partners += want >= 0 && want != i;
  }
  EXPECT_GT(partners, 30);  // the grid is its own mirror image
  for (int i = 0; i < s.m_numEdges; ++i) {
    const QvEdge& edge = s.m_edges[static_cast<size_t>(i)];
    const QvVertex& a = s.m_vertices[static_cast<size_t>(edge.v1)];
    const QvVertex& b = s.m_vertices[static_cast<size_t>(edge.v2)];
    const int u = vertexAt(mirror(a.x, a.y, a.z)), w = vertexAt(mirror(b.x, b.y, b.z));
    const int want = u >= 0 && w >= 0 && u != w ? s.FindEdge(u, w) : -1;
    EXPECT_EQ(edit->FindMirrorElement(i, 2), want == i ? -1 : want) << "edge " << i;
  }
  for (int i = 0; i < s.m_numFaces; ++i) {
    const QvFace& f = s.m_faces[static_cast<size_t>(i)];
    const QvVertex q = mirror(f.cx, f.cy, f.cz);
    int best = -1;
    float bestD = 0.0f;
    for (int j = 0; j < s.m_numFaces; ++j) {
      const QvFace& g = s.m_faces[static_cast<size_t>(j)];
      const float d = QvVertex::Distance2(q, QvVertex(g.cx, g.cy, g.cz));
      if (best < 0 || d < bestD) best = j, bestD = d;
    }
    const int want = std::sqrt(bestD) <= tol ? best : -1;
    EXPECT_EQ(edit->FindMirrorElement(i, 3), want == i ? -1 : want) << "face " << i;
  }
}

}  // namespace

namespace {

// Clicks through the fixture's camera, with the modifier keys the test holds.
class SimpleEditMouseTest : public SimpleEditHoverTest {
 protected:
  void SetUp() override {
    SimpleEditHoverTest::SetUp();
    e = s().AddVertexAt(0.9f, 0.9f, 0);  // a lone vertex, far from the quad
    Refresh();
    s().recorder.steps.clear();
  }
  QvTestScene& s() { return fx.scene; }
  void Pixel(float x, float y, int& px, int& py) {
    s().ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  }
  // Press (and release unless told) at the pixel of world point (x, y).
  void Press(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    s().m_buttonDown = 1;
    s().m_vertexDragged = 0;
    edit->OnLMouseDown(px, py);
  }
  void MoveTo(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    edit->OnMouseMove(px, py);
  }
  void Release(float x, float y) {
    int px = 0, py = 0;
    Pixel(x, y, px, py);
    s().m_buttonDown = 0;
    edit->OnLMouseUp(px, py);
  }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
  }
  // A point on vertex v's position but off its edges (outward of the quad).
  QvVertex Near(int v) {
    const QvVertex& p = s().m_vertices[static_cast<size_t>(v)];
    const float o = snap * 0.2f;
    return QvVertex(p.x + (p.x < 0.4f ? -o : o), p.y + (p.y < 0.4f ? -o : o), 0);
  }
  void ClickVertex(int v) {
    const QvVertex p = Near(v);
    Click(p.x, p.y);
  }
  std::vector<int> SelectedVertices() {
    std::vector<int> out;
    for (int i = 0; i < s().m_numVertices; ++i)
      if (s().m_vertices[static_cast<size_t>(i)].selected) out.push_back(i);
    return out;
  }

  QvHeldKeys& keys = fx.host.keys;
  int e = -1;
};

TEST_F(SimpleEditMouseTest, ClickSelectionByModifiers) {
  struct Case {
    const char* name;
    std::vector<int> before;
    bool shift, ctrl;
    int clicked;
    std::vector<int> after;
  };
  const struct { int a, b, c; } t = {a, b, c};
  const Case cases[] = {
      {"plain replaces", {t.a, t.b}, false, false, t.c, {t.c}},
      {"shift adds", {t.a}, true, false, t.c, {t.a, t.c}},
      {"shift removes", {t.a, t.c}, true, false, t.c, {t.a}},
      {"shift+ctrl adds", {t.a}, true, true, t.c, {t.a, t.c}},
      {"shift+ctrl keeps", {t.c}, true, true, t.c, {t.c}},
      {"ctrl, none selected: selects", {}, false, true, t.c, {t.c}},
      {"ctrl, one selected: selects", {t.a}, false, true, t.c, {t.a, t.c}},
      {"ctrl, two selected: nothing", {t.a, t.b}, false, true, t.c, {t.a, t.b}},
      {"ctrl, selected of two: removes", {t.a, t.c}, false, true, t.c, {t.a}},
      {"ctrl, the only selected: stays", {t.c}, false, true, t.c, {t.c}},
  };
  for (const Case& k : cases) {
    s().ClearVertexSelection();
    for (int v : k.before) s().SetVertexSelected(v, 1);
    keys.shift = k.shift, keys.ctrl = k.ctrl;
    s().recorder.steps.clear();
    ClickVertex(k.clicked);
    EXPECT_EQ(SelectedVertices(), k.after) << k.name;
    const bool changed = k.before != k.after;
    EXPECT_EQ(s().recorder.steps.size(), changed ? 1u : 0u) << k.name;
    if (changed) {
      EXPECT_EQ(s().recorder.steps[0], "change selection") << k.name;
    }
  }
}

TEST_F(SimpleEditMouseTest, PlainClickOnEmptySurfaceRecordsOneStep) {
  s().SetVertexSelected(a, 1);
  Click(-0.7f, -0.7f);
  EXPECT_TRUE(SelectedVertices().empty());
  EXPECT_EQ(s().recorder.steps.size(), 1u);
  s().recorder.steps.clear();
  Click(-0.7f, -0.7f);  // nothing left to deselect
  EXPECT_TRUE(s().recorder.steps.empty());
}

// Another tool chosen (its key) while a vertex is being dragged: the move so
// far keeps its undo step.
TEST_F(SimpleEditMouseTest, LeavingTheToolInTheMiddleOfAVertexDragRecordsTheMove) {
  ClickVertex(e);
  Press(Near(e).x, Near(e).y);
  MoveTo(-0.5f, 0.8f);
  s().recorder.steps.clear();
  edit->Deactivate();
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"vertex move"});
  EXPECT_EQ(s().m_vertexDragged, 0);
}

TEST_F(SimpleEditMouseTest, SingleVertexDragFollowsTheSurface) {
  ClickVertex(e);
  Press(Near(e).x, Near(e).y);
  MoveTo(-0.5f, 0.8f);
  Release(-0.5f, 0.8f);
  const QvVertex& v = s().m_vertices[static_cast<size_t>(e)];
  EXPECT_NEAR(v.x, -0.5f, 0.01f);
  EXPECT_NEAR(v.y, 0.8f, 0.01f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  ASSERT_FALSE(s().recorder.steps.empty());
  EXPECT_EQ(s().recorder.steps.back(), "vertex move");
}

TEST_F(SimpleEditMouseTest, HoverFindsADraggedVertexWhereItWasDropped) {
  // Hidden vertices all over make the grid fine, so that the drop lies many
  // cells from where the vertex was.
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      s().m_vertices[static_cast<size_t>(s().AddVertexAt(i * 0.05f - 1.0f, j * 0.05f - 1.0f, 0))]
          .visible = 0;
  ClickVertex(e);
  Press(Near(e).x, Near(e).y);
  MoveTo(-0.5f, 0.8f);
  // Still held: the hover waits, but the searches already see the move.
  float dist = 0.0f;
  EXPECT_EQ(edit->PickNearestVertex(QvVertex(-0.5f, 0.8f, 0.0f), dist), e);
  Release(-0.5f, 0.8f);
  MoveTo(-0.5f, 0.8f);
  EXPECT_EQ(edit->m_hoverType, 1);
  EXPECT_EQ(edit->m_hoverVertex, e);
  MoveTo(0.9f, 0.9f);  // where it was
  EXPECT_EQ(edit->m_hoverType, 0);
}

TEST_F(SimpleEditMouseTest, CtrlReleaseOverAVertexMergesIntoIt) {
  ClickVertex(a);
  const int vertices = s().m_numVertices;
  Press(Near(a).x, Near(a).y);
  keys.ctrl = true;
  MoveTo(0.9f, 0.9f);  // onto e
  Release(0.9f, 0.9f);
  EXPECT_EQ(s().m_numVertices, vertices - 1);
  EXPECT_EQ(s().recorder.steps.back(), "vertex snap");
  // a's edges now end at e (renumbered one down, as a was below it).
  EXPECT_GE(s().FindEdge(e - 1, b - 1), 0);
}

TEST_F(SimpleEditMouseTest, AStaleSnapTargetMergesNothing) {
  ClickVertex(a);
  // Ctrl-drag a onto e's pixel, let go of Ctrl, move away, release.
  Press(Near(a).x, Near(a).y);
  keys.ctrl = true;
  MoveTo(0.9f, 0.9f);
  keys.ctrl = false;
  MoveTo(-0.5f, -0.5f);
  Release(-0.5f, -0.5f);
  EXPECT_EQ(s().recorder.steps.back(), "vertex move");
  const int vertices = s().m_numVertices;
  ClickVertex(c);
  keys.ctrl = true;
  ClickVertex(c);  // Ctrl-click without moving, released with Ctrl
  EXPECT_EQ(s().m_numVertices, vertices);
  for (const std::string& step : s().recorder.steps) EXPECT_NE(step, "vertex snap");
}

TEST_F(SimpleEditMouseTest, ZeroSnapOntoThePlane) {
  s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s().ActivateSymPlaneByName("x");
  s().m_symmetryOn = 1;
  ClickVertex(e);
  Press(Near(e).x, Near(e).y);
  const float close = s().m_symZeroSnap * 0.001f * 0.2f;
  MoveTo(close, 0.8f);
  Release(close, 0.8f);
  EXPECT_NE(fx.LogText().find("Zero Snap single vertex\n"), std::string::npos);
  EXPECT_NEAR(s().m_vertices[static_cast<size_t>(e)].x, 0.0f, 1e-6f);
}

TEST_F(SimpleEditMouseTest, DoubleClickRunsRingOrLoopAndShiftMiddleFollows) {
  int px = 0, py = 0;
  Pixel(0.4f, 0.2f, px, py);  // the middle of edge a-b
  keys.ctrl = true;
  edit->OnMouseDClick(px, py);
  ASSERT_EQ(fx.Commands().size(), 1u);
  EXPECT_EQ(fx.Commands()[0], "select_ring");
  EXPECT_EQ(s().m_edges[static_cast<size_t>(s().FindEdge(a, b))].selected, 1);
  Pixel(0.22f, 0.2f, px, py);  // near a's end
  edit->OnMouseDClick(px, py);
  EXPECT_EQ(fx.Commands().back(), "select_loop");
  keys.shift = true;
  Pixel(0.4f, 0.2f, px, py);
  edit->OnMMouseDown(px, py);
  EXPECT_EQ(fx.Commands().back(), "delete_edge");
}

TEST_F(SimpleEditMouseTest, RightReleaseSwitchesToSimpleCreateUnlessAlt) {
  // A chain SimpleCreate left going: a vertex made, one reused, an edge.
  auto chainGoing = [this] {
    s().m_chainVertsAdded = 2, s().m_chainVertsReused = 1, s().m_chainEdgesAdded = 1;
    s().m_lastVertex = c, s().m_chainVertexA = b;
  };
  chainGoing();
  edit->OnRMouseDown(10, 10);
  edit->OnRMouseUp(10, 10);
  ASSERT_EQ(fx.Switched().size(), 1u);
  EXPECT_EQ(fx.Switched()[0], "SimpleCreate");
  EXPECT_EQ(s().m_chainVertsAdded, 0);
  EXPECT_EQ(s().m_chainVertsReused, 0);
  EXPECT_EQ(s().m_chainEdgesAdded, 0);
  EXPECT_EQ(s().m_lastVertex, -1);
  EXPECT_EQ(s().m_chainVertexA, -1);
  // With Alt (the camera moves), or with the topology hidden, nothing
  // switches and the chain goes on.
  struct Case {
    const char* name;
    bool alt;
    int viewNet;
  } cases[] = {{"alt held", true, 1}, {"topology hidden", false, 0}};
  for (const Case& k : cases) {
    chainGoing();
    keys.alt = k.alt;
    s().m_viewNet = k.viewNet;
    edit->OnRMouseDown(10, 10);
    edit->OnRMouseUp(10, 10);
    EXPECT_EQ(fx.Switched().size(), 1u) << k.name;
    EXPECT_EQ(s().m_chainVertsAdded, 2) << k.name;
    EXPECT_EQ(s().m_lastVertex, c) << k.name;
    EXPECT_EQ(edit->m_buttonState, 0) << k.name;
  }
}

}  // namespace

namespace {

// Click selection and hover with the view's screen-space selection: a
// vertex, an edge or a face is taken when it is drawn within the pick
// distance ("SCREENSELPOINTSIZE" pixels) of the pointer whatever the zoom;
// with the option off, within the snap distance in the scene.
class SimpleEditScreenPickTest : public SimpleEditTest {
 protected:
  void SetUp() override {
    SimpleEditTest::SetUp();
    for (const char* c : {"selverts", "seledges", "selfaces"}) fx.options.SetBool(c, true);
    edit->Activate();
  }
  // One element of the kind centred on (kX, kY): a lone vertex, an edge
  // from 60 pixels left of it to 60 right, a quad 120 pixels wide. Its
  // index.
  int Build(int type) {
    QvTestScene& s = fx.scene;
    s.ClearScene();
    int index = 0;
    if (type == 1) {
      index = fx.VertexAtPixel(kX, kY);
    } else if (type == 2) {
      s.AddPath({fx.VertexAtPixel(kX - 60, kY), fx.VertexAtPixel(kX + 60, kY)}, false);
    } else {
      s.AddPath({fx.VertexAtPixel(kX - 60, kY - 60), fx.VertexAtPixel(kX + 60, kY - 60),
                 fx.VertexAtPixel(kX + 60, kY + 60), fx.VertexAtPixel(kX - 60, kY + 60)},
                true);
    }
    s.UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(s, s.GetActiveGroup(), data);
    EXPECT_EQ(s.m_numFaces, type == 3 ? 1 : 0);
    return index;
  }
  int Selected(int type, int index) const {
    const QvTestScene& s = fx.scene;
    if (type == 1) return s.m_vertices[static_cast<size_t>(index)].selected;
    if (type == 2) return s.m_edges[static_cast<size_t>(index)].selected;
    return s.m_faces[static_cast<size_t>(index)].selected;
  }
  int Hovered(int type) const {
    if (edit->m_hoverType != type) return -1;
    return type == 1 ? edit->m_hoverVertex : type == 2 ? edit->m_hoverEdge : edit->m_hoverFace;
  }

  static constexpr int kX = 400, kY = 300;
  static constexpr double kCloser = -2.5;  // the snap distance about 3.4 pixels
};

TEST_F(SimpleEditScreenPickTest, ClicksTakeWhatIsDrawnWithinThePickDistance) {
  fx.scene.ResetView();
  const double opening = fx.scene.m_distance;  // the snap distance about 1.4 pixels
  struct Case {
    const char* name;
    int type;  // 1 vertex, 2 edge, 3 face
    double distance;
    int screenSpace, pickPixels;
    std::vector<int> taken;  // of the offsets 0, 2, 4, 8, 12 pixels
  };
  const std::vector<int> within10 = {0, 2, 4, 8};
  const Case cases[] = {
      {"vertex, opening view", 1, opening, 1, 10, within10},
      {"vertex, zoomed in", 1, kCloser, 1, 10, within10},
      {"vertex, pick distance 39", 1, opening, 1, 39, {0, 2, 4, 8, 12}},
      {"vertex, screen-space off, opening view", 1, opening, 0, 10, {0}},
      {"vertex, screen-space off, zoomed in", 1, kCloser, 0, 10, {0, 2}},
      {"edge, opening view", 2, opening, 1, 10, within10},
      {"edge, zoomed in", 2, kCloser, 1, 10, within10},
      {"edge, pick distance 39", 2, opening, 1, 39, {0, 2, 4, 8, 12}},
      {"edge, screen-space off, opening view", 2, opening, 0, 10, {0}},
      {"edge, screen-space off, zoomed in", 2, kCloser, 0, 10, {0}},
      {"face, opening view", 3, opening, 1, 10, within10},
      {"face, zoomed in", 3, kCloser, 1, 10, within10},
      {"face, screen-space off, opening view", 3, opening, 0, 10, {0}},
      {"face, screen-space off, zoomed in", 3, kCloser, 0, 10, {0, 2}},
  };
  for (const Case& c : cases) {
    fx.scene.m_distance = c.distance;
    fx.scene.m_screenSpaceSelection = c.screenSpace;
    fx.scene.m_screenSelPointSize = c.pickPixels;
    const int index = Build(c.type);
    for (int offset : {0, 2, 4, 8, 12}) {
      const bool taken = std::find(c.taken.begin(), c.taken.end(), offset) != c.taken.end();
      // Beside a vertex or a face centre, below an edge.
      const int x = c.type == 2 ? kX : kX + offset, y = c.type == 2 ? kY + offset : kY;
      fx.scene.ClearSelection();
      edit->OnMouseMove(x, y);
      EXPECT_EQ(Hovered(c.type), taken ? index : -1) << c.name << ", " << offset << " pixels";
      fx.scene.m_buttonDown = 1;
      edit->OnLMouseDown(x, y);
      fx.scene.m_buttonDown = 0;
      edit->OnLMouseUp(x, y);
      EXPECT_EQ(Selected(c.type, index), taken ? 1 : 0) << c.name << ", " << offset << " pixels";
    }
  }
}

// On screen a vertex in reach wins over the edges running through it.
TEST_F(SimpleEditScreenPickTest, AVertexInReachWinsAndElseTheNearest) {
  fx.scene.ResetView();
  Build(3);
  struct Case {
    const char* name;
    int x, y;
    int type;
  };
  const Case cases[] = {
      {"on a corner", kX - 60, kY - 60, 1},
      {"along an edge, 6 pixels from its corner", kX - 54, kY - 60, 1},
      {"on an edge, far from its corners", kX, kY - 60, 2},
      {"near the centre", kX + 3, kY, 3},
      {"20 pixels from an edge, 40 from the centre", kX, kY - 40, 0},
  };
  for (const Case& c : cases) {
    edit->OnMouseMove(c.x, c.y);
    EXPECT_EQ(edit->m_hoverType, c.type) << c.name;
  }
}

}  // namespace

namespace {

// A vertex dragged with Ctrl held merges into the vertex drawn where it is
// let go: within the view's pick distance in pixels of it whatever the
// zoom, or within the weld distance where that reaches farther. The red mark
// shows the target before the release; the merge is one undo step.
class SimpleEditCtrlDragTest : public SimpleEditTest {
 protected:
  void SetUp() override {
    SimpleEditTest::SetUp();
    fx.options.SetBool("selverts", true);
    edit->Activate();
  }
  QvTestScene& s() { return fx.scene; }
  // A vertex at pixel (x, y) with an edge to one 80 pixels below it; the
  // first of the two.
  int Spoke(int x, int y) {
    const int v = fx.VertexAtPixel(x, y);
    s().AddPath({v, fx.VertexAtPixel(x, y + 80)}, false);
    return v;
  }
  // The surface point drawn at pixel (x, y).
  QvVertex Drawn(int x, int y) {
    s().PickSurfaceUnderCursor(x, y);
    return s().m_brushHit;
  }
  void Show() {
    s().UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(s(), s().GetActiveGroup(), data);
  }
  // Selects vertex v with a click at its pixel, presses there with Ctrl
  // held, drags to (x, y) and says what the mark shows before the release.
  int CtrlDrag(int v, int x, int y) {
    int px = 0, py = 0;
    s().ProjectPoint(s().m_vertices[static_cast<size_t>(v)], 0, px, py);
    edit->OnMouseMove(px, py);
    s().m_buttonDown = 1;
    s().m_vertexDragged = 0;
    edit->OnLMouseDown(px, py);
    s().m_buttonDown = 0;
    edit->OnLMouseUp(px, py);
    keys.ctrl = true;
    s().m_buttonDown = 1;
    edit->OnLMouseDown(px, py);
    edit->OnMouseMove((px + x) / 2, (py + y) / 2);
    edit->OnMouseMove(x, y);
    return edit->SnapTargetShown(true) ? edit->m_snapTarget : -1;
  }
  void ReleaseAt(int x, int y) {
    s().m_buttonDown = 0;
    edit->OnLMouseUp(x, y);
    keys = QvHeldKeys();
  }
  // The index of the vertex at world point p (after the renumbering of a
  // merge), -1 for none.
  int VertexAt(const QvVertex& p) {
    for (int i = 0; i < s().m_numVertices; ++i)
      if (QvVertex::Distance2(s().m_vertices[static_cast<size_t>(i)], p) < 1e-12f) return i;
    return -1;
  }
  bool Joined(const QvVertex& p, const QvVertex& q) {
    const int a = VertexAt(p), b = VertexAt(q);
    return a >= 0 && b >= 0 && s().FindEdge(a, b) >= 0;
  }

  QvHeldKeys& keys = fx.host.keys;
  static constexpr int kX = 400, kY = 300;
};

TEST_F(SimpleEditCtrlDragTest, ReleaseBesideAVertexMergesIntoIt) {
  s().ResetView();
  const double opening = s().m_distance;  // the weld distance about 1.4 pixels
  const double far = opening * 0.07;      // the weld distance about 20 pixels
  struct Case {
    const char* name;
    double distance;
    int offset;  // pixels right of the target
    bool merges;
  };
  const Case cases[] = {
      {"on the vertex", opening, 0, true},
      {"3 pixels beside", opening, 3, true},
      {"5 pixels beside", opening, 5, true},
      {"9 pixels beside", opening, 9, true},
      {"12 pixels beside", opening, 12, false},
      {"zoomed far in, 5 pixels beside", far, 5, true},
      {"zoomed far in, 15 pixels beside: within the weld distance", far, 15, true},
      {"zoomed far in, 25 pixels beside: beyond the weld distance", far, 25, false},
  };
  for (const Case& c : cases) {
    s().ClearScene();
    s().m_distance = c.distance;
    const int dragged = Spoke(kX - 60, kY), target = Spoke(kX, kY);
    Show();
    const QvVertex targetAt = s().m_vertices[static_cast<size_t>(target)];
    const QvVertex draggedEnd = s().m_vertices[static_cast<size_t>(dragged + 1)];
    const QvVertex targetEnd = s().m_vertices[static_cast<size_t>(target + 1)];
    if (c.distance == far && c.offset > 10) {
      // The case is what it says: beyond the pick distance, and within the
      // weld distance or not.
      const QvVertex released = Drawn(kX + c.offset, kY);
      ASSERT_EQ(std::sqrt(QvVertex::Distance2(released, targetAt)) <= s().m_weldTolerance, c.merges)
          << c.name;
    }
    s().recorder.steps.clear();
    EXPECT_EQ(CtrlDrag(dragged, kX + c.offset, kY), c.merges ? target : -1) << c.name;
    ReleaseAt(kX + c.offset, kY);
    EXPECT_EQ(s().m_numVertices, c.merges ? 3 : 4) << c.name;
    ASSERT_FALSE(s().recorder.steps.empty()) << c.name;
    EXPECT_EQ(s().recorder.steps.back(), c.merges ? "vertex snap" : "vertex move") << c.name;
    // The dragged vertex's edge now ends at the target, which keeps its own.
    EXPECT_EQ(Joined(targetAt, draggedEnd), c.merges) << c.name;
    EXPECT_TRUE(Joined(targetAt, targetEnd)) << c.name;
  }
}

// The vertex drawn under the pointer while dragging is the dragged one:
// alone, it has nothing to merge with.
TEST_F(SimpleEditCtrlDragTest, TheDraggedVertexIsNeverItsOwnTarget) {
  s().ResetView();
  const int dragged = Spoke(kX, kY);
  Show();
  EXPECT_EQ(CtrlDrag(dragged, kX + 40, kY), -1);
  ReleaseAt(kX + 40, kY);
  EXPECT_EQ(s().m_numVertices, 2);
  EXPECT_EQ(s().recorder.steps.back(), "vertex move");
}

TEST_F(SimpleEditCtrlDragTest, OneUndoTakesTheMergeBack) {
  s().ResetView();
  const int dragged = Spoke(kX - 60, kY), target = Spoke(kX, kY);
  Show();
  const QvVertex was = s().m_vertices[static_cast<size_t>(dragged)];
  const int edges = s().m_numEdges;
  EXPECT_EQ(CtrlDrag(dragged, kX + 5, kY), target);
  ReleaseAt(kX + 5, kY);
  ASSERT_EQ(s().m_numVertices, 3);
  s().m_history.Undo();
  EXPECT_EQ(s().m_numVertices, 4);
  EXPECT_EQ(s().m_numEdges, edges);
  EXPECT_EQ(VertexAt(was), dragged);
}

// With symmetry the moving mirror merges into the target's mirror image,
// which lies as far beside it as the target beside the dragged vertex; a
// target on the plane takes both. A vertex's own mirror is never its target
// (the zero snap welds the two on the plane instead).
TEST_F(SimpleEditCtrlDragTest, TheMirrorMergesIntoTheTargetsMirror) {
  // The mirror moves with the dragged vertex; only the one is selected.
  fx.options.SetBool("symtrans", true);
  edit->Activate();
  s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s().ActivateSymPlaneByName("x");
  s().m_symmetryOn = 1;
  s().ResetView();
  int planeX = 0, planeY = 0;
  s().ProjectPoint(QvVertex(0, 0, 0), 0, planeX, planeY);
  struct Case {
    const char* name;
    int dragged, target;  // pixels right of the plane; no target: -1
    int releasedAt;       // pixels right of the plane
    int vertices;         // after the release, of 8 (6 with the target on the plane, 4 alone)
    const char* step;
    // The target made first: released right on it, the pointer's hover
    // takes the target (the lower index), not the dragged vertex.
    bool targetFirst;
  };
  const Case cases[] = {
      {"5 pixels beside a target", 120, 60, 65, 6, "vertex snap", false},
      {"9 pixels beside a target", 120, 60, 51, 6, "vertex snap", false},
      {"12 pixels beside a target", 120, 60, 72, 8, "vertex move", false},
      {"right on a target made before it", 120, 60, 60, 6, "vertex snap", true},
      {"5 pixels beside a target on the plane", 120, 0, 5, 4, "vertex snap", false},
      {"beside its own mirror", 60, -1, 4, 4, "vertex move", false},
  };
  for (const Case& c : cases) {
    s().ClearScene();
    // A spoke and its mirror image, for the dragged vertex and the target.
    auto mirrored = [&](int x) {
      const int v = Spoke(planeX + x, kY);
      if (x == 0) return v;
      for (int k : {v, v + 1}) {
        const QvVertex p = s().m_vertices[static_cast<size_t>(k)];
        s().AddVertexAt(-p.x, p.y, p.z);
      }
      s().AddPath({s().m_numVertices - 2, s().m_numVertices - 1}, false);
      return v;
    };
    const int first = c.targetFirst ? mirrored(c.target) : -1;
    const int dragged = mirrored(c.dragged);
    const int target = c.targetFirst ? first : c.target >= 0 ? mirrored(c.target) : -1;
    Show();
    const int mirrorTarget = c.target > 0 ? target + 2 : target;
    auto at = [&](int v) { return s().m_vertices[static_cast<size_t>(v)]; };
    const QvVertex targetAt = target >= 0 ? at(target) : QvVertex();
    const QvVertex mirrorAt = target >= 0 ? at(mirrorTarget) : QvVertex();
    const QvVertex end = at(dragged + 1), mirrorEnd = at(dragged + 3);
    s().recorder.steps.clear();
    const bool merges = std::string(c.step) == "vertex snap";
    EXPECT_EQ(CtrlDrag(dragged, planeX + c.releasedAt, kY), merges ? target : -1) << c.name;
    EXPECT_EQ(edit->m_partnerSnapTarget, merges ? mirrorTarget : -1) << c.name;
    ReleaseAt(planeX + c.releasedAt, kY);
    EXPECT_EQ(s().m_numVertices, c.vertices) << c.name;
    ASSERT_FALSE(s().recorder.steps.empty()) << c.name;
    EXPECT_EQ(s().recorder.steps.back(), c.step) << c.name;
    if (merges) {
      EXPECT_TRUE(Joined(targetAt, end)) << c.name;
      EXPECT_TRUE(Joined(mirrorAt, mirrorEnd)) << c.name;
    }
  }
}

}  // namespace
