// SimpleEdit's soft selection: weights and colours by distance, the three
// kinds of selection vertex and their order on ties, the ends of selected
// edges, and "excludesym" across the symmetry plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "tools/SimpleEdit.h"

namespace {

// Vertices on the x axis at z = 0; soft radius 0.1.
class SimpleEditSoftTest : public ::testing::Test {
 protected:
  // Only "soft" is on among the check boxes; tests select elements through the scene, not with the
  // mouse. The spin value counts thousandths, so 100 gives the radius 0.1.
  void SetUp() override {
    for (const char* c : {"selverts", "seledges", "selfaces", "symselect", "symtrans", "excludesym",
                          "backfaces", "transform", "negscale"})
      fx.options.AddCheck(c, false);
    fx.options.AddCheck("soft", true);
    fx.options.AddSpin("softsize", 100, 1, 1000);
    fx.options.AddSpin("brushsize", 30, 1, 200);
    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    edit->Init();
    edit->Activate();
  }
  QvTestScene& s() { return fx.scene; }
  int At(float x, float y = 0.0f) { return s().AddVertexAt(x, y, 0.0f); }
  // Adds and activates the plane x = 0 but leaves m_symmetryOn alone. The side filter is tested on
  // the plane and the "excludesym" option.
  void XPlane() {
    s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
    s().ActivateSymPlaneByName("x");
  }

  QvToolFixture fx;
  SimpleEdit* edit = nullptr;
};

TEST_F(SimpleEditSoftTest, WeightAndColourByDistance) {
  const int sel = At(0.0f), same = At(0.0f), rim = At(0.1f), half = At(-0.05f), out = At(0.2f);
  s().SetVertexSelected(sel, 1);
  edit->ComputeSoftSelection();
  ASSERT_EQ(edit->softcount, s().m_numVertices);
  EXPECT_FLOAT_EQ(edit->softradius, 0.1f);
  struct Case {
    const char* name;
    int vertex, anchor;
    float weight, r, g, b;
  };
  // The weight falls in a straight line, 1 - distance / radius, so 0.05 of 0.1 gives 0.5. Red
  // stays 1, green is 1 - 0.6 * weight and blue 0.4 + 0.6 * weight, which makes both 0.7 halfway.
  // The radius itself still counts. A vertex without an anchor has weight -1 and a colour of
  // zeros.
  const Case cases[] = {
      {"at distance 0: weight 1, magenta", same, sel, 1.0f, 1.0f, 0.4f, 1.0f},
      {"at the radius: weight 0, pale yellow", rim, sel, 0.0f, 1.0f, 1.0f, 0.4f},
      {"halfway", half, sel, 0.5f, 1.0f, 0.7f, 0.7f},
      {"beyond the radius", out, -1, -1.0f, 0.0f, 0.0f, 0.0f},
      {"the selected vertex itself", sel, -1, -1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(edit->softanchor[k.vertex], k.anchor) << k.name;
    EXPECT_NEAR(edit->softweight[k.vertex], k.weight, 1e-5f) << k.name;
    // Four floats per vertex, so the colour of vertex 3 starts at index 12.
    const float* c = &edit->softcolor[static_cast<size_t>(k.vertex) * 4];
    EXPECT_NEAR(c[0], k.r, 1e-5f) << k.name;
    EXPECT_NEAR(c[1], k.g, 1e-5f) << k.name;
    EXPECT_NEAR(c[2], k.b, 1e-5f) << k.name;
    EXPECT_EQ(c[3], 0.0f) << k.name;
  }
}

TEST_F(SimpleEditSoftTest, NothingSelectedNothingSoft) {
  At(0.0f), At(0.05f);
  edit->ComputeSoftSelection();
  for (int a : edit->softanchor) EXPECT_EQ(a, -1);
}

TEST_F(SimpleEditSoftTest, EdgeEndsAreNeverSoftAndOthersMeasureToTheNearerEnd) {
  // near is 0.05 from q and about 0.104 from p, beyond the radius. other has both in reach, p at
  // 0.05 and q at about 0.078, and takes the nearer. p and q are only 0.06 apart, yet neither
  // becomes soft through the other.
  const int p = At(0.0f), q = At(0.06f), near = At(0.1f, 0.03f), other = At(0.0f, 0.05f);
  s().AddPath({p, q}, false);
  s().SetEdgeSelected(0, 1);
  const int lone = At(0.5f), lonePartner = At(0.52f);
  s().SetVertexSelected(lone, 1);
  edit->ComputeSoftSelection();
  EXPECT_EQ(edit->softanchor[p], -1);
  EXPECT_EQ(edit->softanchor[q], -1);
  EXPECT_EQ(edit->softanchor[near], q);
  EXPECT_EQ(edit->softanchor[other], p);
  EXPECT_EQ(edit->softanchor[lonePartner], lone);
}

TEST_F(SimpleEditSoftTest, TiesGoToVerticesThenEdgesThenFaces) {
  // u lies 0.05 from the selected vertex v, from the end of a selected edge
  // and from the corner of a selected triangle.
  const int u = At(0.0f);
  const int v = At(0.05f);
  const int e1 = At(-0.05f), e2 = At(-0.05f, -0.3f);
  const int f1 = At(0.0f, 0.05f), f2 = At(0.3f, 0.3f), f3 = At(0.0f, 0.3f);
  s().AddPath({e1, e2}, false);
  s().AddPath({f1, f2, f3}, true);
  s().UpdateGeometry(0, 0);
  ASSERT_EQ(s().m_numFaces, 1);
  struct Case {
    const char* name;
    bool vertex, edge, face;
    int anchor;
  };
  const Case cases[] = {
      {"vertex before edge and face", true, true, true, v},
      {"edge end before face corner", false, true, true, e1},
      {"face corner alone", false, false, true, f1},
  };
  for (const Case& k : cases) {
    // All three flags are written for every case, on or off, so nothing selected for one row is
    // still selected in the next. The other corners e2, f2 and f3 are at least 0.3 from u and
    // can't be its anchor.
    s().SetVertexSelected(v, k.vertex);
    s().SetEdgeSelected(s().FindEdge(e1, e2), k.edge);
    s().SetFaceSelected(0, k.face);
    edit->ComputeSoftSelection();
    EXPECT_EQ(edit->softanchor[u], k.anchor) << k.name;
  }
}

TEST_F(SimpleEditSoftTest, ExcludeSymmetryKeepsTheSelectionsOwnSide) {
  // x = 0 is the plane; the selected vertex lies at x = 0.03.
  const int sel = At(0.03f), own = At(0.08f), far = At(-0.03f), on = At(0.0f, 0.05f);
  const int beyond = At(-0.04f, 0.05f);
  s().SetVertexSelected(sel, 1);
  struct Case {
    const char* name;
    bool plane, exclude;
    int own, far, on;
  };
  const Case cases[] = {
      {"no filter", true, false, sel, sel, sel},
      {"with a plane: the far side gets nothing", true, true, sel, -1, sel},
      {"without a plane: no filter", false, true, sel, sel, sel},
  };
  for (const Case& k : cases) {
    s().ClearSymmetryPlanes();
    if (k.plane) XPlane();
    fx.options.SetBool("excludesym", k.exclude);
    // Activate reads the option again and computes the tables anew, so there is no call to
    // ComputeSoftSelection here.
    edit->Activate();
    EXPECT_EQ(edit->softanchor[own], k.own) << k.name;
    EXPECT_EQ(edit->softanchor[far], k.far) << k.name;
    EXPECT_EQ(edit->softanchor[on], k.on) << k.name;
  }
  // A selected vertex on the plane spreads to both sides.
  s().SetVertexSelected(sel, 0);
  s().SetVertexSelected(on, 1);
  // The last case cleared the planes and added none, so this is the only one. From on, the
  // farthest vertex is own at about 0.094, still within 0.1, so all four can take it as their
  // anchor.
  XPlane();
  fx.options.SetBool("excludesym", true);
  edit->Activate();
  EXPECT_EQ(edit->softanchor[own], on);
  EXPECT_EQ(edit->softanchor[far], on);
  EXPECT_EQ(edit->softanchor[sel], on);
  EXPECT_EQ(edit->softanchor[beyond], on);
}

TEST_F(SimpleEditSoftTest, OffKeepsTheTablesAndSizeRecomputesAtOnce) {
  const int sel = At(0.0f), u = At(0.08f);
  s().SetVertexSelected(sel, 1);
  edit->ComputeSoftSelection();
  ASSERT_EQ(edit->softanchor[u], sel);
  // Setting the size through the tool recomputes at once: u at 0.08 was within 0.1 but is beyond
  // 0.05. With "soft" off the same call leaves the radius and the tables as they were.
  edit->SetInt("softsize", 50);
  EXPECT_FLOAT_EQ(edit->softradius, 0.05f);
  EXPECT_EQ(edit->softanchor[u], -1);
  edit->SetBool("soft", false);
  edit->SetInt("softsize", 100);
  EXPECT_FLOAT_EQ(edit->softradius, 0.05f);  // off: not recomputed
  EXPECT_EQ(edit->softcount, 2);
}

}  // namespace

namespace {

TEST_F(SimpleEditSoftTest, SoftColoursOnlyForTheVertexCountTheyWereBuiltFor) {
  const int sel = At(0.0f);
  At(0.05f);
  s().SetVertexSelected(sel, 1);
  EXPECT_FALSE(edit->SoftColoursShown());  // no tables yet
  edit->ComputeSoftSelection();
  EXPECT_TRUE(edit->SoftColoursShown());
  // The tables now cover two vertices while the scene has three. The colour of vertex 2 would
  // start at index 8, just past the end of 2 * 4 floats, so the colours must not be shown until
  // they are recomputed.
  At(0.5f);  // added since
  EXPECT_FALSE(edit->SoftColoursShown());
  edit->ComputeSoftSelection();
  EXPECT_TRUE(edit->SoftColoursShown());
  edit->SetBool("soft", false);
  EXPECT_FALSE(edit->SoftColoursShown());
}

TEST_F(SimpleEditSoftTest, SnapTargetNeedsCtrlTheLeftButtonAndOneVertex) {
  // Two vertices make 0 and 1 the valid targets, so 2 is the first index out of range. Each row
  // that expects false changes one condition of the first row.
  At(0.0f), At(0.01f);
  struct Case {
    const char* name;
    bool ctrl;
    int button, count, target;
    bool shown;
  };
  const Case cases[] = {
      {"dragging one vertex with Ctrl", true, 1, 1, 1, true},
      {"without Ctrl", false, 1, 1, 1, false},
      {"without the left button", true, 0, 1, 1, false},
      {"an edge selected (two positions)", true, 1, 2, 1, false},
      {"no target", true, 1, 1, -1, false},
      {"a target beyond the vertices", true, 1, 1, 2, false},
  };
  for (const Case& k : cases) {
    edit->m_buttonState = k.button;
    edit->m_selectedVertexCount = k.count;
    edit->m_snapTarget = k.target;
    EXPECT_EQ(edit->SnapTargetShown(k.ctrl), k.shown) << k.name;
  }
}

TEST(SketchPointOrientation, PositiveToTheLeft) {
  QvSketchPoint p1, p2, p3;
  p2.x = 10.0f;
  p3.y = 2.5f;
  // Twice the signed area of the triangle: 10 * 2.5 = 25 with p1 at the origin. The last case
  // gives 10 * 0.05 = 0.5, which becomes 0.
  EXPECT_EQ(SketchPointOrientation(p1, p2, p3), 25);
  p3.y = -2.5f;
  EXPECT_EQ(SketchPointOrientation(p1, p2, p3), -25);
  p3.y = 0.05f;  // truncated
  EXPECT_EQ(SketchPointOrientation(p1, p2, p3), 0);
}

}  // namespace

namespace {

// The tables as a comparison of every pair gives them, the side filter off.
std::vector<int> PairwiseAnchors(const QvScene& s, float r) {
  const int n = s.m_numVertices;
  std::vector<int> anchor(static_cast<size_t>(n), -1);
  std::vector<float> dist(static_cast<size_t>(n), -1.0f);
  auto d = [&](int a, int b) {
    return std::sqrt(QvVertex::Distance2(s.m_vertices[a], s.m_vertices[b]));
  };
  for (int u = 0; u < n; ++u) {
    // Selected vertices take nothing in this pass, but the spreading from edges and faces below
    // does not skip them, so one can still get an edge end or a face corner as its anchor.
    if (s.m_vertices[u].selected) continue;
    const int near = s.NearestSelectedVertex(u);
    if (near >= 0 && d(u, near) <= r) anchor[u] = near, dist[u] = d(u, near);
  }
  auto spread = [&](int src, const std::vector<int>& own) {
    for (int u = 0; u < n; ++u) {
      // own holds the vertices of the element that src belongs to; they take nothing from it.
      if (std::find(own.begin(), own.end(), u) != own.end()) continue;
      const float du = d(u, src);
      // Only a strictly smaller distance replaces an anchor, so on a tie the earlier source stays.
      // The order of the passes, vertices, then edges, then faces, each by index, is thus part of
      // the result.
      if (du <= r && (anchor[u] == -1 || du < dist[u])) anchor[u] = src, dist[u] = du;
    }
  };
  for (int i = 0; i < s.m_numEdges; ++i) {
    const QvEdge& e = s.m_edges[i];
    if (!e.selected) continue;
    spread(e.v1, {e.v1, e.v2});
    spread(e.v2, {e.v1, e.v2});
  }
  for (int i = 0; i < s.m_numFaces; ++i) {
    const QvFace& f = s.m_faces[i];
    if (!f.selected) continue;
    const std::vector<int> own(f.v, f.v + f.numVerts);
    for (int c : own) spread(c, own);
  }
  // Has to come last: another edge or a face may have given an anchor to an end of a selected
  // edge, and this takes it away again. Face corners get no such pass and may be soft through
  // another element.
  for (int i = 0; i < s.m_numEdges; ++i)
    if (s.m_edges[i].selected) anchor[s.m_edges[i].v1] = anchor[s.m_edges[i].v2] = -1;
  return anchor;
}

TEST_F(SimpleEditSoftTest, CellsGiveThePairwiseTables) {
  // A 12 x 12 grid of quads of side 0.05 (many equal distances), a few
  // selected vertices, edges and faces, hidden vertices among them.
  BuildQuadGrid(s(), 12, 12);
  for (int i = 0; i < s().m_numVertices; ++i) {
    QvVertex& v = s().m_vertices[i];
    v.x *= 0.05f, v.y *= 0.05f;
    // The steps 7, 23, 41 and 37 spread the hidden and selected elements unevenly over the 169
    // vertices, so the kinds mix. Vertex 115, for one, is both hidden and selected.
    v.visible = i % 7 != 3;
    s().SetVertexSelected(i, i % 23 == 0);
  }
  s().TouchGeometry();  // positions written directly
  for (int i = 0; i < s().m_numEdges; ++i) s().SetEdgeSelected(i, i % 41 == 5);
  for (int i = 0; i < s().m_numFaces; ++i) s().SetFaceSelected(i, i % 37 == 11);
  // The radii run from 0.02, less than the side of a quad, over 0.05, equal to it, up to 1.0,
  // which exceeds the grid's diagonal of about 0.85, so every vertex is in reach of every other.
  for (int size : {20, 50, 120, 1000}) {
    fx.options.SetInt("softsize", size);
    edit->ComputeSoftSelection();
    EXPECT_EQ(edit->softanchor, PairwiseAnchors(s(), size / 1000.0f)) << size;
  }
}

}  // namespace
