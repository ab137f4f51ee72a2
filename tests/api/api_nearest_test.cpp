// Nearest elements, conforming, placing on the surface and visibility
// through the facade.
#include <gtest/gtest.h>

#include <cmath>

#include "api/QvApiFixture.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// The plane z = 0 over -3..3 as reference, and a camera looking down -z
// onto an 800 x 600 view.
class NearestTest : public ApiTest {
 protected:
  // Two triangles share the diagonal between corners 0 and 2. The model and its loaded flag are
  // set apart, so a test can switch the reference off by the flag alone.
  void LoadPlane() {
    scene.m_reference = QvMakeModel({-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0}, {0, 1, 2, 0, 2, 3});
    scene.m_referenceLoaded = 1;
    scene.m_octreeHalfWidth = 6.0f;
  }
  void LookDownZ() {
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.m_rotX = 0;
    scene.m_rotY = 0;
    scene.ResetView();
  }
  // A face whose stored centre is (x, y, z); the search reads nothing else.
  void AddFaceCentredAt(float x, float y, float z) {
    QvFace f;
    f.cx = x;
    f.cy = y;
    f.cz = z;
    scene.m_faces.push_back(f);
    // The count is kept beside the vector and has to follow each push_back.
    scene.m_numFaces = static_cast<int>(scene.m_faces.size());
  }
};

}  // namespace

TEST_F(NearestTest, TiesKeepTheLowerIndex) {
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(-1, 0, 0);
  scene.AddVertexAt(0, 3, 0);
  // Vertices 0 and 1 both lie at squared distance 1, so in an upward scan only a strictly smaller
  // distance may replace the best so far.
  EXPECT_EQ(api->NearestVertexToPoint(0, 0, 0), 0);
  EXPECT_EQ(api->NearestVertexToPoint(0, 2, 0), 2);
  EXPECT_EQ(api->NearestVertexToPoint(0, 102, 0), 2) << "99^2 is within reach";
  EXPECT_EQ(api->NearestVertexToPoint(0, 103, 0), -1) << "10000 and more is not";
  // A vertex is not its own nearest: from (0, 3, 0) the other two tie at squared distance 1 + 9 =
  // 10, and index 0 wins.
  EXPECT_EQ(api->NearestVertexToVertex(2), 0);
  AddFaceCentredAt(0, 1, 0);
  AddFaceCentredAt(0, -1, 0);
  EXPECT_EQ(api->NearestFaceToPoint(0, 0, 0), 0);
  EXPECT_EQ(api->NearestFaceToVertex(2), 0);
  EXPECT_EQ(api->NearestFaceToVertex(3), -1);
}

TEST_F(NearestTest, FacesAtTheBoundOrBeyondAreNeverNearest) {
  // 100000 = 316.227..^2: a centre at exactly squared distance 100000 is out.
  AddFaceCentredAt(100000.0f / 400.0f, 0, 0);  // distance 250: in
  EXPECT_EQ(api->NearestFaceToPoint(0, 0, 0), 0);
  scene.m_faces[0].cx = 300.0f;
  scene.m_faces[0].cy = 100.0f;  // 90000 + 10000
  EXPECT_EQ(api->NearestFaceToPoint(0, 0, 0), -1);
  scene.m_faces[0].cx = 1000.0f;
  AddFaceCentredAt(0, 0, 400.0f);
  EXPECT_EQ(api->NearestFaceToPoint(0, 0, 0), -1);
}

TEST_F(NearestTest, ExcludedVerticesAreNeverReturned) {
  for (int i = 0; i < 5; ++i) scene.AddVertexAt(static_cast<float>(i), 0, 0);
  const int exclude[] = {1, 3, 0};
  // The count says how much of the list applies: 2 uses only {1, 3}, while 3 on the next line adds
  // 0 and so leaves 4.
  EXPECT_EQ(api->NearestVertexExcluding(2, 2, exclude), 0) << "0 and 4 tie";
  EXPECT_EQ(api->NearestVertexExcluding(2, 3, exclude), 4) << "neither itself nor 0, 1, 3";
  EXPECT_EQ(api->NearestVertexExcluding(0, 0, nullptr), 1);
  EXPECT_EQ(api->NearestVertexToPointExcluding(1, 0, 0, 2, exclude), 0);
  scene.m_vertices[2].mark = 7;
  EXPECT_EQ(api->NearestVertexWithMark(4, 7), 2);
  scene.SetVertexSelected(4, 1);
  EXPECT_EQ(api->NearestSelectedVertex(0), 4);
  scene.AddEdge(0, 1, 0);
  // Vertex 1 is closer but now shares an edge with 0, so the search passes on to 2.
  EXPECT_EQ(api->NearestUnlinkedVertex(0), 2);
  EXPECT_EQ(api->NearestSelectedUnlinkedVertex(3), 4);
  EXPECT_EQ(api->NearestOpenUnlinkedVertex(0), 2);
}

TEST_F(NearestTest, ConformPointLeavesTheSceneAsItWas) {
  LoadPlane();
  const int v = scene.AddVertexAt(0.5f, 0.25f, 0.75f);
  const QvVertex before = scene.m_vertices[v];
  const QvSurfacePoint p = api->ConformPoint(Vec(0.5f, 0.25f, 0.75f));
  EXPECT_EQ(p.valid, 1);
  EXPECT_NEAR(p.x, 0.5f, 1e-6);
  EXPECT_NEAR(p.z, 0.0f, 1e-6);
  EXPECT_NEAR(std::fabs(p.nz), 1.0f, 1e-6);
  const QvSurfacePoint q = api->ConformVertexPosition(v);
  EXPECT_EQ(q.valid, 1);
  EXPECT_NEAR(q.y, 0.25f, 1e-6);
  EXPECT_EQ(api->GetVertexCount(), 1);
  // ConformVertexPosition returns the surface point and leaves the stored z at 0.75;
  // PlaceVertexOnSurface is the call that moves the vertex.
  EXPECT_EQ(scene.m_vertices[v].z, before.z);
  EXPECT_EQ(scene.m_vertices[v].nz, before.nz);
  EXPECT_EQ(scene.m_renderSuspended, 0);

  scene.m_referenceLoaded = 0;
  const QvSurfacePoint none = api->ConformPoint(Vec(0.5f, 0.25f, 0.75f));
  EXPECT_EQ(none.valid, 0);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(api->ConformVertexPosition(5).valid, 0);
}

TEST_F(NearestTest, PlaceVertexOnSurfaceTakesThePickInViewElseConforms) {
  LoadPlane();
  LookDownZ();
  // Above the plane, off the view axis: the pick under its pixel lies
  // farther out along the eye ray than the conform straight below it.
  const int v = scene.AddVertexAt(0.3f, 0.2f, 0.5f);
  // This fills screenX and screenY, which the placement picks under, so it has to run after the
  // vertex is added or moved.
  api->ProjectVertices(0);
  api->PlaceVertexOnSurface(v);
  const QvVertex picked = scene.m_vertices[v];
  EXPECT_NEAR(picked.z, 0.0f, 1e-5);
  EXPECT_GT(picked.x, 0.31f);

  // Pixels run from 0 to 799 across and start at 0 vertically, so 800 and -1 are the first ones
  // outside. A negative screenX in a row means that the projected position is kept.
  struct Case {
    const char* what;
    float screenX, screenY;
    float nz;
  } const cases[] = {
      {"one pixel right of the view", 800.0f, 300.0f, 1.0f},
      {"one pixel above the view", 400.0f, -1.0f, 1.0f},
      {"facing away from the viewer", -1.0f, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    QvVertex& w = scene.m_vertices[v];
    // The round before left the vertex on the plane, so position and normal are set anew before
    // projecting.
    w.x = 0.3f;
    w.y = 0.2f;
    w.z = 0.5f;
    w.nz = c.nz;
    api->ProjectVertices(0);
    // The override has to come after ProjectVertices, which would otherwise write over it.
    if (c.screenX >= 0.0f) {
      w.screenX = c.screenX;
      w.screenY = c.screenY;
    }
    api->PlaceVertexOnSurface(v);
    // x stays at 0.3 only when the vertex drops straight down; a pick along the eye ray would
    // carry it beyond 0.31, as above.
    EXPECT_NEAR(w.x, 0.3f, 1e-5) << c.what;
    EXPECT_NEAR(w.y, 0.2f, 1e-5) << c.what;
    EXPECT_NEAR(w.z, 0.0f, 1e-5) << c.what;
  }
}

TEST_F(NearestTest, PlaceVertexOnSurfaceOutsideTheArrayOrWithoutASurface) {
  LookDownZ();
  const int v = scene.AddVertexAt(0.3f, 0.2f, 0.5f, 0, 1, 0);
  api->ProjectVertices(0);
  // No reference: neither pick nor conform finds a point; nothing moves.
  api->PlaceVertexOnSurface(v);
  EXPECT_EQ(scene.m_vertices[v].z, 0.5f);
  EXPECT_EQ(scene.m_vertices[v].ny, 1.0f);
  LoadPlane();
  // With the plane loaded a valid index would move the vertex, so only the index check keeps z at
  // 0.5. The count, 1, is the first index past the end.
  api->PlaceVertexOnSurface(api->GetVertexCount());
  api->PlaceVertexOnSurface(-1);
  EXPECT_EQ(scene.m_vertices[v].z, 0.5f);
}

TEST_F(NearestTest, VisibleOnlyOnTheSurfaceFacingTheViewer) {
  LoadPlane();
  LookDownZ();
  const int onSurface = scene.AddVertexAt(0.3f, 0.2f, 0.0f);
  // The plane lies between this vertex and the eye on +z. The next one lies in the plane but its
  // normal points away, so hiding and facing are tested separately.
  const int behind = scene.AddVertexAt(0.3f, -0.2f, -0.5f);
  const int turned = scene.AddVertexAt(-0.3f, 0.2f, 0.0f, 0, 0, -1);
  api->ProjectVertices(0);
  EXPECT_EQ(api->IsVertexVisible(onSurface), 1);
  EXPECT_EQ(api->IsVertexVisible(behind), 0);
  EXPECT_EQ(api->IsVertexVisible(turned), 0);
  EXPECT_EQ(api->IsVertexVisible(3), 0);
}
