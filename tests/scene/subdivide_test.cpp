// Conforming scene vertices onto the reference, and subdividing the mesh or
// the shell of the selection into conformed quads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// Each report is appended in order, so values[i] and texts[i] belong to the same call. Assigning
// the recorder to a scene's m_progress lets a test compare the whole run of percentages, not just
// the last.
class ProgressRecorder : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    values.push_back(percent);
    // A null text is stored as an empty string, because building a std::string from a null pointer
    // is undefined. It also keeps both lists the same length.
    texts.push_back(text ? text : "");
  }
  std::vector<int> values;
  std::vector<std::string> texts;
};

// The plane z = height over -10..10 in x and y, facing +z, as two
// triangles; the scene owns it from then on.
void LoadPlane(QvScene& scene, float height) {
  const float h = height;
  // The shared diagonal runs along x = y. Triangle 0 covers the side where x is greater than y,
  // triangle 1 the side where x is smaller, and tests that expect a triangle number rely on this.
  // Both are wound counter-clockwise seen from +z.
  scene.m_reference =
      QvMakeModel({-10, -10, h, 10, -10, h, 10, 10, h, -10, 10, h}, {0, 1, 2, 0, 2, 3});
  scene.m_referenceLoaded = 1;
}

void AddQuad(QvTestScene& scene, float x, float y) {
  // Taken before the corners are added, so the path refers to this quad's own vertices even when
  // the scene already holds some. A second quad gets corners 4 to 7.
  const int base = scene.m_numVertices;
  scene.AddVertexAt(x, y, 0);
  scene.AddVertexAt(x + 1, y, 0);
  scene.AddVertexAt(x + 1, y + 1, 0);
  scene.AddVertexAt(x, y + 1, 0);
  scene.AddPath({base, base + 1, base + 2, base + 3}, true);
  scene.UpdateGeometry(0, 0);
}

TEST(Conform, WithoutAReferenceNothingIsWritten) {
  QvEditScene scene;
  // The output starts with recognisable values, since the return value of 0 is also what a hit on
  // triangle 0 gives. Only the untouched 7 shows that nothing was written.
  QvVertex out(7, 8, 9);
  EXPECT_EQ(scene.ConformVertex(QvVertex(1, 2, 3), &out), 0);
  EXPECT_EQ(out.x, 7.0f);
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST(Conform, PointLandsOnTheNearestTriangleWithItsFacetNormal) {
  QvEditScene scene;
  LoadPlane(scene, 1.0f);
  QvVertex in(2, -3, 4);
  // The input normal leans along x, so the nz of 1 checked below has to come from the facet and
  // not from the input.
  in.nx = 1.0f;
  QvVertex out;
  EXPECT_EQ(scene.ConformVertex(in, &out), 0);  // triangle 0 holds (2, -3)
  EXPECT_FLOAT_EQ(out.x, 2.0f);
  EXPECT_FLOAT_EQ(out.y, -3.0f);
  EXPECT_FLOAT_EQ(out.z, 1.0f);
  EXPECT_NEAR(out.nz, 1.0f, 1e-6f);
  // The stored distance is squared: the point drops from z = 4 to z = 1, and 3 * 3 = 9.
  EXPECT_EQ(scene.m_lastConformDistance, 9);
  // Here x is less than y, so the point lies over the second triangle and its index 1 is returned.
  EXPECT_EQ(scene.ConformVertex(QvVertex(-2, 3, 0), &out), 1);
}

TEST(Conform, NothingWithinReachKeepsThePointAndSaysSo) {
  QvEditScene scene;
  LoadPlane(scene, 100.0f);
  QvVertex in(0, 0, 0);
  in.ny = 1.0f;
  QvVertex out;
  // Unlike the case without a reference, a miss returns -1 and still fills the output, with the
  // input's position and normal.
  EXPECT_EQ(scene.ConformVertex(in, &out), -1);
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_EQ(out.ny, 1.0f);
}

TEST(Conform, SelectedVerticesWithProgress) {
  QvEditScene scene;
  ProgressRecorder progress;
  scene.m_progress = &progress;
  LoadPlane(scene, 1.0f);
  for (int i = 0; i < 10; ++i) scene.AddVertexAt(static_cast<float>(i) * 0.5f, 0, 0);
  scene.SelectVertex(5);
  scene.SelectVertex(9);
  scene.recorder.codes.clear();
  // An argument of -1 conforms the selected vertices.
  scene.ConformVertices(-1);
  // The percentage follows the vertex index in the whole scene, not the share of the selection
  // done: vertices 5 and 9 of 10 report 50 and 90, between an opening 0 and a closing 100.
  EXPECT_EQ(progress.values, (std::vector<int>{0, 50, 90, 100}));
  EXPECT_EQ(progress.texts[0], "Conforming...");
  EXPECT_FLOAT_EQ(scene.m_vertices[5].z, 1.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[9].z, 1.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[4].z, 0.0f);
  EXPECT_EQ(scene.m_vertices[5].selected, 1);
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_VERTICES_CONFORMED});

  progress.values.clear();
  scene.m_vertices[4].z = 3.0f;
  // Given an index, the call conforms that one vertex even though it is not selected, and reports
  // no progress.
  scene.ConformSelectedVertices(4);
  EXPECT_TRUE(progress.values.empty());
  EXPECT_FLOAT_EQ(scene.m_vertices[4].z, 1.0f);
}

TEST(Conform, NothingSelectedShowsNoProgressAndStillNotifies) {
  QvEditScene scene;
  ProgressRecorder progress;
  scene.m_progress = &progress;
  LoadPlane(scene, 1.0f);
  scene.AddVertexAt(0, 0, 0);
  scene.recorder.codes.clear();
  scene.ConformVertices(-1);
  EXPECT_TRUE(progress.values.empty());
  EXPECT_EQ(scene.m_vertices[0].z, 0.0f);
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_VERTICES_CONFORMED});
}

struct SplitCase {
  const char* name;
  std::function<void(QvTestScene&)> build;
  // Expected totals after the split. Vertices are the old ones plus one per edge and one per face;
  // edges are twice the old count plus one spoke per face corner; quads are one per face corner.
  // Two quads sharing an edge have 6 vertices, 7 edges and 8 corners, which gives 6 + 7 + 2 = 15,
  // 14 + 8 = 22, and 8.
  int vertices, edges, quads;
};

class SubdivideWhole : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SubdivideWhole, SplitsIntoConformedQuads) {
  const SplitCase& c = GetParam();
  QvEditScene scene;
  LoadPlane(scene, 0.25f);
  c.build(scene);
  const int before = scene.m_numVertices;
  // A copy by value, because subdividing appends to the scene's vertex vector and the old heights
  // must remain for comparison.
  std::vector<QvVertex> old(scene.m_vertices.begin(), scene.m_vertices.end());
  scene.recorder.codes.clear();
  scene.Subdivide();
  EXPECT_EQ(scene.m_numVertices, c.vertices);
  EXPECT_EQ(scene.m_numEdges, c.edges);
  ASSERT_EQ(scene.m_numFaces, c.quads);
  for (int f = 0; f < scene.m_numFaces; ++f) EXPECT_EQ(scene.m_faces[f].numVerts, 4);
  // Old vertices must not be conformed. The single quad starts at z = 0 under a plane at 0.25, so
  // a corner that was pulled onto the plane would show here.
  for (int v = 0; v < before; ++v) {
    EXPECT_EQ(scene.m_vertices[v].z, old[v].z) << "old vertex " << v << " moved";
  }
  for (int v = before; v < scene.m_numVertices; ++v) {
    EXPECT_FLOAT_EQ(scene.m_vertices[v].z, 0.25f) << "new vertex " << v;
    EXPECT_EQ(scene.m_vertices[v].selected, 0);
  }
  const std::vector<int>& codes = scene.recorder.codes;
  ASSERT_GE(codes.size(), 2u);
  // Only the last two notifications and their order are fixed; the edits made during the split may
  // send others before them.
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()),
            (std::vector<int>{NOTIFY_SUBDIVIDED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(scene.m_renderSuspended, 0);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SubdivideWhole,
    ::testing::Values(SplitCase{"one_quad", [](QvTestScene& s) { AddQuad(s, 0, 0); }, 9, 12, 4},
                      SplitCase{"one_triangle",
                                [](QvTestScene& s) {
                                  s.AddVertexAt(0, 0, 0);
                                  s.AddVertexAt(1, 0, 0);
                                  s.AddVertexAt(0, 1, 0);
                                  s.AddPath({0, 1, 2}, true);
                                  s.UpdateGeometry(0, 0);
                                },
                                7, 9, 3},
                      // The shared edge gets one midpoint, used by both centres.
                      SplitCase{"two_quads_sharing_an_edge",
                                [](QvTestScene& s) { BuildQuadStrip(s); }, 15, 22, 8}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(Subdivide, NewVerticesAreNumberedCentresThenMidpoints) {
  QvEditScene scene;
  LoadPlane(scene, 0.0f);
  AddQuad(scene, 0, 0);
  scene.Subdivide();
  // The quad's corners keep indices 0 to 3, so its one centre is 4 and the midpoints are 5 to 8.
  EXPECT_FLOAT_EQ(scene.m_vertices[4].x, 0.5f);  // the centre
  EXPECT_FLOAT_EQ(scene.m_vertices[4].y, 0.5f);
  // Midpoints follow the edges 0-1, 1-2, 2-3, 3-0.
  const std::pair<float, float> mid[4] = {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(scene.m_vertices[5 + k].x, mid[k].first) << k;
    EXPECT_FLOAT_EQ(scene.m_vertices[5 + k].y, mid[k].second) << k;
  }
}

TEST(Subdivide, WithoutAReferenceOnlyNotifies) {
  QvEditScene scene;
  AddQuad(scene, 0, 0);
  scene.recorder.codes.clear();
  scene.Subdivide();
  EXPECT_EQ(scene.recorder.codes, (std::vector<int>{NOTIFY_SUBDIVIDED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(scene.m_numVertices, 4);
  scene.recorder.codes.clear();
  // A vertex is selected so that the missing reference, and not an empty selection, is what stops
  // the shell split.
  scene.SetVertexSelected(0, 1);
  scene.SubdivideShell();
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_SHELL_SUBDIVIDED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(scene.m_numFaces, 1);
}

TEST(Subdivide, SplitFacesLoseTheirUvs) {
  QvEditScene scene;
  LoadPlane(scene, 0.0f);
  AddQuad(scene, 0, 0);
  scene.m_uvs.push_back(QvUV{0.5f, 0.5f, 0, 0});
  scene.m_numUVs = 1;
  // All four corners point at the one UV entry, so a -1 afterwards shows the link was dropped
  // rather than never set.
  for (int k = 0; k < 4; ++k) scene.m_faces[0].uv[k] = 0;
  scene.Subdivide();
  for (int f = 0; f < scene.m_numFaces; ++f)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(scene.m_faces[f].uv[k], -1);
}

TEST(Subdivide, SideWithoutAnEdgeGetsNoSpoke) {
  QvEditScene scene;
  LoadPlane(scene, 0.0f);
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(0, 1, 0);
  scene.AddEdge(0, 1, 0);
  scene.AddEdge(1, 2, 0);
  scene.AddFace(3, 0, 1, 2, 0, 0);  // as a loader would: the side 2-0 has no edge
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 1);
  // The six vertices expected below are three corners, one centre and two midpoints; the side
  // without an edge adds none.
  scene.Subdivide();
  // Two split edges (four halves) and two spokes; the centre and the middle
  // corner close one quad.
  EXPECT_EQ(scene.m_numVertices, 6);
  EXPECT_EQ(scene.m_numEdges, 6);
  EXPECT_EQ(scene.m_numFaces, 1);
  // The split must not create the missing edge either.
  EXPECT_EQ(scene.FindEdge(0, 2), -1);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(SubdivideShell, SplitsOnlyTheSelectedMesh) {
  QvEditScene scene;
  LoadPlane(scene, 0.0f);
  AddQuad(scene, 0, 0);
  AddQuad(scene, 5, 0);
  // The second quad owns vertices 4 to 7, and one selected corner is enough to pick its whole
  // connected mesh.
  scene.SetVertexSelected(6, 1);  // a corner of the second quad
  scene.recorder.codes.clear();
  scene.SubdivideShell();
  EXPECT_EQ(scene.m_numVertices, 8 + 5);
  EXPECT_EQ(scene.m_numFaces, 1 + 4);
  EXPECT_NE(scene.FaceWithCorners({0, 1, 2, 3}, true), -1);  // the first quad stays
  // The shell is selected again afterwards, the other mesh not.
  for (int v = 0; v < 4; ++v) EXPECT_EQ(scene.m_vertices[v].selected, 0);
  // This range takes in the five new vertices, 8 to 12, as well as the old corners. Subdividing
  // the whole mesh, by contrast, leaves new vertices unselected.
  for (int v = 4; v < scene.m_numVertices; ++v) EXPECT_EQ(scene.m_vertices[v].selected, 1) << v;
  const std::vector<int>& codes = scene.recorder.codes;
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()),
            (std::vector<int>{NOTIFY_SHELL_SUBDIVIDED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(SubdivideShell, NothingSelectedChangesNothing) {
  QvEditScene scene;
  // With a reference loaded, the empty selection is the only reason left for nothing to be split.
  LoadPlane(scene, 0.0f);
  AddQuad(scene, 0, 0);
  scene.recorder.codes.clear();
  scene.SubdivideShell();
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_SHELL_SUBDIVIDED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(scene.m_numVertices, 4);
}

TEST(SubdivideShell, QuadCentreWithoutASurfaceKeepsItsOwnNormal) {
  // The only reference triangles lie far out of reach and face +x. A quad
  // centre that finds no triangle keeps its own normal rather than taking
  // that of triangle 0.
  QvEditScene scene;
  scene.m_reference = QvMakeModel({500, 0, 0, 500, 1, 0, 500, 0, 1}, {0, 1, 2});
  scene.m_referenceLoaded = 1;
  AddQuad(scene, 0, 0);
  scene.SetVertexSelected(0, 1);
  scene.SubdivideShell();
  // The split goes ahead although no point finds a surface: four corners, one centre and four
  // midpoints.
  ASSERT_EQ(scene.m_numVertices, 9);
  const QvVertex& centre = scene.m_vertices[4];
  EXPECT_FLOAT_EQ(centre.x, 0.5f);
  // Triangle 0 would have given a normal of (1, 0, 0), so nz = 1 with nx = 0 rules it out.
  EXPECT_FLOAT_EQ(centre.nz, 1.0f);
  EXPECT_EQ(centre.nx, 0.0f);
  EXPECT_EQ(scene.m_numFaces, 4);
}

TEST(SubdivideShell, QuadCentreTakesTheFacetNormalOfItsTriangle) {
  QvEditScene scene;
  LoadPlane(scene, 0.5f);
  AddQuad(scene, 0, 0);
  // New vertices start with the brush's normal, which is not the plane's.
  scene.m_brushHit.nx = 1.0f;
  // Set after the quad is built, so that only vertices created by the split can pick up this
  // normal.
  scene.m_brushHit.nz = 0.0f;
  scene.SetVertexSelected(2, 1);
  scene.SubdivideShell();
  const QvVertex& centre = scene.m_vertices[4];
  EXPECT_FLOAT_EQ(centre.z, 0.5f);
  EXPECT_NEAR(centre.nz, 1.0f, 1e-6f);
  EXPECT_NEAR(centre.nx, 0.0f, 1e-6f);
  // The four midpoints are conformed as well; only their height is checked, not their normals.
  for (int v = 5; v < 9; ++v) EXPECT_FLOAT_EQ(scene.m_vertices[v].z, 0.5f) << v;
}

}  // namespace
