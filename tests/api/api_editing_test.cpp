// Editing, topology queries, history, symmetry and scene files through the
// facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/QvApiFixture.h"
#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"

namespace {

// The plane z = height over -10..10 in x and y, owned by the scene.
void LoadPlane(QvScene& s, float height) {
  // The corners run counter-clockwise seen from above and the two triangles {0, 1, 2} and {0, 2,
  // 3} share the diagonal, so the square is covered without a gap. A vertex with x and y inside
  // -10..10 therefore lands at z = height when it is conformed.
  const float h = height;
  s.m_reference = QvMakeModel({-10, -10, h, 10, -10, h, 10, 10, h, -10, 10, h}, {0, 1, 2, 0, 2, 3});
  // The model is assigned directly and not loaded from a file, so the flag that says a reference
  // is there has to be set by hand.
  s.m_referenceLoaded = 1;
}

// The answer is the vertex's position in the face's own corner list: vertex 4 is the third entry
// of {0, 1, 4, 3}, so its corner is 2. Vertex 2 is in the strip but not in face 0, and 99 is no
// vertex at all; both give -1.
TEST_F(ApiTest, FaceCornerIsZeroBased) {
  BuildQuadStrip(scene);  // face 0 is {0, 1, 4, 3}
  struct Case {
    int vertex, corner;
  } const cases[] = {{0, 0}, {1, 1}, {4, 2}, {3, 3}, {2, -1}, {99, -1}};
  for (const Case& c : cases) EXPECT_EQ(api->GetFaceCorner(c.vertex, 0), c.corner) << c.vertex;
}

// An edge counts as a border unless two faces hold it, so a loose edge with no face is a border
// too.
TEST_F(ApiTest, BorderEdgeCountsTheFacesHoldingIt) {
  BuildQuadStrip(scene);
  // Two vertices away from the strip, joined by an edge that no face uses. It is the newest edge,
  // which is why the check below reaches it as the last index.
  const int a = scene.AddVertexAt(5, 5, 0), b = scene.AddVertexAt(6, 5, 0);
  scene.AddEdge(a, b, 0);
  EXPECT_EQ(api->IsBorderEdge(3), 0);                        // 1-4, between the quads
  EXPECT_EQ(api->IsBorderEdge(0), 1);                        // 0-1, one face
  EXPECT_EQ(api->IsBorderEdge(api->GetEdgeCount() - 1), 1);  // no face
  // The edge's own list is not consulted.
  scene.m_edges[0].faces.clear();
  // With its list emptied edge 3 would look like a loose edge and answer 1; it must still answer
  // 0.
  scene.m_edges[3].faces.clear();
  EXPECT_EQ(api->IsBorderEdge(3), 0);
}

// The arguments are chosen to show what the queries ignore. FindEdge gets the ends of edge 1-4
// reversed, and FindQuad gets face 0's corners in the opposite direction; both still match. Three
// corners of a quad are not a triangle, hence -1. GetEdgeOtherVertex takes the vertex first and
// the edge second, and gives -1 for a vertex that is not on the edge.
TEST_F(ApiTest, TopologyQueriesForwardToTheView) {
  BuildQuadStrip(scene);
  EXPECT_EQ(api->FindEdge(4, 1), 3);
  EXPECT_EQ(api->FindQuad(3, 4, 1, 0), 0);
  EXPECT_EQ(api->FindTriangle(0, 1, 4), -1);
  EXPECT_EQ(api->FindOtherFaceWithEdge(0, 1, 4), 1);
  EXPECT_EQ(api->CountVertexFaces(4), 2);
  EXPECT_EQ(api->GetEdgeOtherVertex(1, 3), 4);
  EXPECT_EQ(api->GetEdgeOtherVertex(0, 3), -1);
  EXPECT_EQ(api->EdgeHasVertex(4, 3), 1);
  EXPECT_EQ(api->IsEdgeOfFace(3, 1), 1);
  EXPECT_EQ(api->IsBorderVertex(0), 1);
  EXPECT_EQ(api->GetFaceSideEdge(0, 0), scene.EdgeOfFaceSide(0, 0));
}

// The third argument of AddEdge asks for the update. It is 0 for the first two edges and 1 for the
// one that closes the cycle 0-1-2, so the face appears only then.
TEST_F(ApiTest, EditingForwardsWithTheViewsChecks) {
  api->AddVertex(0, 0, 0, 0, 0, 1, 0, 0);
  api->AddVertex(1, 0, 0, 0, 0, 1, 0, 0);
  api->AddVertex(1, 1, 0, 0, 0, 1, 0, 0);
  EXPECT_EQ(api->GetVertexCount(), 3);
  EXPECT_EQ(scene.m_vertices[2].nz, 1.0f);
  api->AddEdge(0, 1, 0, 0);
  api->AddEdge(1, 2, 0, 0);
  api->AddEdge(2, 0, 1, 0);
  EXPECT_EQ(api->GetEdgeCount(), 3);
  EXPECT_EQ(api->GetFaceCount(), 1);  // the update filled the cycle
  // Drops what the edits above logged, so that the next comparison sees the message of the refused
  // face alone.
  NewLog();
  // Only vertices 0 to 2 exist, so corner 7 makes the face invalid. The call is refused with a log
  // line, as is the deletion of edge 5 below.
  api->AddFace(3, 0, 1, 7, 7, 0);
  EXPECT_EQ(NewLog(), "Invalid face to add, aborting...\n");
  api->DeleteEdge(5, 0);
  EXPECT_EQ(NewLog(), "Invalid edge, aborting...\n");
  api->SetEdgeSelected(1, 1);
  EXPECT_EQ(scene.m_edges[1].selected, 1);
  // Vertex 2 is a corner of the only face, so dissolving it takes the face away as well.
  api->DissolveVertex(2, 1);
  EXPECT_EQ(api->GetVertexCount(), 2);
  EXPECT_EQ(api->GetFaceCount(), 0);
}

// The conform loop runs over the facade's pulled count, not the live one. PullSettings stores 6,
// the vertex added afterwards has index 6, and so it keeps z = 0 while 0 to 5 move to the plane.
TEST_F(ApiTest, ConformAllStopsAtAStaleCount) {
  BuildQuadStrip(scene);
  LoadPlane(scene, 0.5f);
  api->PullSettings();
  scene.AddVertexAt(3, 3, 0);  // after the pull: left where it is
  api->ConformAllOneByOne();
  for (int v = 0; v < 6; ++v) EXPECT_FLOAT_EQ(scene.m_vertices[v].z, 0.5f) << v;
  EXPECT_EQ(scene.m_vertices[6].z, 0.0f);

  // A larger stale count never reaches past the view's vertices.
  api->PullSettings();
  // The last pull stored 7, and these two calls leave five vertices, so the facade's count is now
  // too large. The heights are set back to 0 so that the next conform has to move each vertex
  // again to pass.
  scene.DissolveVertex(6, 0);
  scene.DissolveVertex(5, 0);
  for (QvVertex& v : scene.m_vertices) v.z = 0.0f;
  api->ConformAllOneByOneAlt();
  for (const QvVertex& v : scene.m_vertices) EXPECT_FLOAT_EQ(v.z, 0.5f);
  api->m_numVertices = 1000;
  api->ConformAllOneByOne();
  EXPECT_EQ(api->GetVertexCount(), 5);
}

// Covers both ways a load can fail: no file at all, and a file whose content is not a scene. In
// neither case may the view end up with a scene name, or a later save could go to a path that was
// never loaded.
TEST_F(ApiTest, LoadSceneNamesTheSceneOnlyAfterALoad) {
  QvTempDir dir;
  const std::string missing = dir.Path("missing.qvs");
  const std::string broken = dir.Path("broken.qvs");
  WriteFileText(broken, "<notascene");
  for (const std::string& path : {missing, broken}) {
    api->LoadScene(path.c_str());
    EXPECT_EQ(scene.m_hasSceneFile, 0) << path;
    EXPECT_EQ(scene.m_sceneFile, "") << path;
  }
}

TEST_F(ApiTest, SceneThatLoadsTakesTheFilesName) {
  QvTempDir dir;
  BuildSmallScene(scene, WriteBoxReference(dir.Path("box.obj")));
  const std::string path = dir.Path("small.qvs");
  ASSERT_EQ(api->SaveScene(path.c_str()), 1);
  // The name is cleared after the save, so only the load can satisfy the two checks below.
  scene.m_hasSceneFile = 0;
  scene.m_sceneFile.clear();
  api->LoadScene(path.c_str());
  EXPECT_EQ(scene.m_hasSceneFile, 1);
  EXPECT_EQ(scene.m_sceneFile, path);
}

// Mirror across x = 1 (a plane not through the origin), with a warp.
class ApiMirrorTest : public ApiTest {
 protected:
  // The new plane is activated by its index, the last in the list. The mirror tests pass -1 as the
  // plane and depend on this activation.
  void AddPlane() {
    scene.AddSymmetryPlane(1, 0, 0, 1, 0, 0, "offset", 1, 0);
    scene.ActivateSymPlane(static_cast<int>(scene.m_symPlanes.size()) - 1);
    scene.CreateSymWarp(-1, 0.0f, 0.0f, 0.0f, 2.0f, 0.3f, 0.0f, 1.0f);
  }
};

// Without a plane the vertex returns with its normal and mark intact. With a plane the mark comes
// back as 0, as the next test shows.
TEST_F(ApiMirrorTest, WithoutAPlaneTheInputComesBack) {
  QvVertexView v = Vec(0.2f, 0.3f, 0.4f);
  v.nx = 1.0f;
  v.mark = 5;
  const QvVertexView r = api->MirrorVertex(v);
  EXPECT_EQ(r.x, 0.2f);
  EXPECT_EQ(r.nx, 1.0f);
  EXPECT_EQ(r.mark, 5);
  float out[3] = {9, 9, 9};
  api->MirrorPoint(out, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(out[0], 0.2f);
  EXPECT_EQ(out[2], 0.4f);
}

// The normal is treated as a direction: (1, 0.5, 0) becomes (-1, 0.5, 0). Reflected as a point
// across x = 1 it would have kept x = 1, since 2 - 1 = 1, so the plane's offset must stay out of
// it. The warp does not touch it either.
TEST_F(ApiMirrorTest, PositionIsWarpedAndNormalIsTheReflectedDirection) {
  AddPlane();
  QvVertexView v = Vec(0.1f, 0.0f, 0.0f);
  v.nx = 1.0f;
  v.ny = 0.5f;
  v.mark = 5;
  float expected[3];
  // The expected position is taken from the view, so the test checks that the facade agrees with
  // it. The later check on y shows that a warp took part, because reflecting across x = 1 alone
  // would leave y at 0.
  scene.MirrorPointSnap(expected, 0.1f, 0.0f, 0.0f, -1);
  const QvVertexView r = api->MirrorVertex(v);
  EXPECT_FLOAT_EQ(r.x, expected[0]);
  EXPECT_FLOAT_EQ(r.y, expected[1]);
  EXPECT_FLOAT_EQ(r.z, expected[2]);
  EXPECT_NE(r.y, 0.0f);  // the warp moved it
  EXPECT_FLOAT_EQ(r.nx, -1.0f);
  EXPECT_FLOAT_EQ(r.ny, 0.5f);
  EXPECT_FLOAT_EQ(r.nz, 0.0f);
  EXPECT_EQ(r.mark, 0);

  float out[3];
  api->MirrorPoint(out, 0.1f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(out[0], expected[0]);
  EXPECT_FLOAT_EQ(out[1], expected[1]);
}

// The view's own MirrorPoint differs from the facade's: without a plane it leaves the output
// untouched, where the facade copies the input.
TEST_F(ApiMirrorTest, ViewMirrorPointIsTheReflectionLessThePlanePoint) {
  float out[3] = {7, 7, 7};
  scene.MirrorPoint(out, 0.5f, 2.0f, 3.0f, -1);  // no plane: nothing written
  EXPECT_EQ(out[0], 7.0f);
  AddPlane();
  scene.MirrorPoint(out, 0.5f, 2.0f, 3.0f, -1);
  // Reflected across x = 1: (1.5, 2, 3); less the plane's point (1, 0, 0).
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  EXPECT_FLOAT_EQ(out[2], 3.0f);
  EXPECT_EQ(scene.m_onPlane, 0);
  // A point with x = 1 lies on the plane and is its own reflection, so taking off the plane's
  // point leaves 0. The call also sets m_onPlane, which the previous call had left at 0.
  scene.MirrorPoint(out, 1.0f, 2.0f, 3.0f, -1);
  EXPECT_EQ(scene.m_onPlane, 1);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

// ---- edit steps ---------------------------------------------------------------------

// A scene that counts its display rebuilds and drawn frames.
class CountingScene : public QvTestScene {
 public:
  void OnRebuildDisplay() override { ++rebuilds; }
  void OnRender() override { ++frames; }
  int rebuilds = 0, frames = 0;
};

class ApiEditStepTest : public ::testing::Test {
 protected:
  ApiEditStepTest() : host(&scene) {
    api.SetHost(&host);
    scene.m_api = &api;
  }
  std::vector<std::string> Steps() const { return host.HistorySteps(); }

  // Declared before the host, because the constructor hands the scene's address to the host.
  CountingScene scene;
  QvRecordingApiHost host;
  QvAPI api;
};

// The step and the redraw happen when the QvAPIEditStep goes out of scope, which is why the edit
// sits in a block of its own and the results are checked after it. The flags given to Changed
// decide the outcome: records or selection cost a rebuild, scene state only a history step, and 0
// neither.
TEST_F(ApiEditStepTest, ANamedEditIsOneStepThroughTheHostShownOnce) {
  struct Case {
    const char* what;
    unsigned changed;
    std::vector<std::string> steps;
    int rebuilds;
  } const cases[] = {
      {"records", kQvEditRecords, {"Morpher 1"}, 1},
      {"selection", kQvEditSelection, {"Morpher 1"}, 1},
      // The planes and warps: the step and a frame, no display data.
      {"scene state", kQvEditState, {"Morpher 1"}, 0},
      {"nothing", 0, {}, 0},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    scene.rebuilds = scene.frames = 0;
    {
      QvAPIEditStep step = api.BeginEdit("Morpher", 1);
      step.Changed(c.changed);
      // What an extension draws in the middle only asks for the one frame.
      api.Redraw();
      EXPECT_EQ(scene.frames, 0) << c.what;
    }
    EXPECT_EQ(Steps(), c.steps) << c.what;
    EXPECT_EQ(scene.rebuilds, c.rebuilds) << c.what;
    EXPECT_EQ(scene.frames, 1) << c.what;  // one, at the end
  }
}

// The inner edit is destroyed before the command, so its change is passed on to the step still
// open around it. The host is asked for no step, the history shows the command's name, and the two
// scopes together cause one rebuild and one frame.
TEST_F(ApiEditStepTest, AnEditInsideACommandsStepJoinsIt) {
  {
    QvEditStep command(scene, "command", 1);
    QvAPIEditStep edit = api.BeginEdit("Morpher", 1);
    edit.Changed(kQvEditRecords);
  }
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(scene.m_history.Name(scene.m_history.Current()), "command");
  EXPECT_EQ(scene.rebuilds, 1);
  EXPECT_EQ(scene.frames, 1);
}

// Built directly from the facade, the edit has no name to record. The display is still refreshed.
TEST_F(ApiEditStepTest, AnUnnamedEditShowsItsChangeWithoutAStep) {
  {
    QvAPIEditStep edit(&api);
    edit.Changed(kQvEditSelection);
  }
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(scene.rebuilds, 1);
  EXPECT_EQ(scene.frames, 1);
}

// Covers a facade without a host and a null facade. The destructors at the end of the test are
// part of the check, since that is where an edit does its work.
TEST(ApiEditStep, WithoutAFacadeOrAViewNothingHappens) {
  QvAPI lone;
  QvAPIEditStep step = lone.BeginEdit("Morpher", 1);
  step.Changed(kQvEditRecords);
  step.Moved(0);
  step.NotifyAtEnd(1);
  QvAPIEditStep none(nullptr);
  none.Changed(kQvEditRecords);
}

}  // namespace
