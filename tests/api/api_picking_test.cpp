// Picking, projection and the reference octree through the facade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api/QvApiFixture.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvOctree.h"

namespace {

// A camera looking down -z from the +z axis onto an 800 x 600 view.
void LookDownZ(QvView& s) {
  s.m_viewportWidth = 800;
  s.m_viewportHeight = 600;
  s.m_rotX = 0;
  s.m_rotY = 0;
  s.ResetView();
}

// Squares of half size 1 parallel to the view plane, one per depth, facing
// the eye.
QvObjModel* Squares(const std::vector<float>& depths) {
  QvModelDesc desc;
  for (float z : depths) {
    const int base = static_cast<int>(desc.vertices.size());
    desc.vertices.push_back({-1, -1, z});
    desc.vertices.push_back({1, -1, z});
    desc.vertices.push_back({1, 1, z});
    desc.vertices.push_back({-1, 1, z});
    desc.triangles.push_back({{base, base + 1, base + 2}, {-1, -1, -1}, ""});
    desc.triangles.push_back({{base, base + 2, base + 3}, {-1, -1, -1}, ""});
  }
  return QvMakeModel(desc);
}

class PickingTest : public ApiTest {
 protected:
  void LoadReference(QvObjModel* model) {
    scene.ReleaseReference();
    scene.m_reference = model;
    scene.m_referenceLoaded = 1;
    scene.m_octreeHalfWidth = 6.0f;
  }
  void LoadBunny() {
    QvObjModel* model = QvLoadObjSurface(std::string(QV_SAMPLES_DIR) + "/bunny.obj");
    ASSERT_NE(model, nullptr);
    LoadReference(model);
    api->EnsureReferenceOctree();
    ASSERT_NE(scene.m_octree, nullptr);
  }
};

}  // namespace

TEST_F(PickingTest, RecordsHaveTheirWordCounts) {
  static_assert(sizeof(QvSurfacePoint) == 48 && sizeof(QvRayHit) == 144 &&
                    sizeof(QvTextureView) == 20 && sizeof(QvShaderProgram) == 12,
                "record sizes");
  const QvRayHit hit;
  EXPECT_EQ(hit.spare1, 0);
  EXPECT_EQ(hit.point.mark, 0);
}

TEST_F(PickingTest, RayCastMatchesTheOctreesNearestHitOnTheBunny) {
  LoadBunny();
  const QvOctree& octree = *scene.m_octree;
  QvTestRandom random(7);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    // From a shell around the model towards a point near its middle.
    // Each coordinate drawn on its own, z first: the order of a call's
    // arguments is the compiler's.
    const float oz = random.Uniform(-2, 2), oy = random.Uniform(-2, 2), ox = random.Uniform(-2, 2);
    const QvVertexView origin = Vec(ox, oy, oz);
    const float tz = random.Uniform(-0.3f, 0.3f), ty = random.Uniform(-0.3f, 0.3f),
                tx = random.Uniform(-0.3f, 0.3f);
    const QvVertexView target = Vec(tx, ty, tz);
    const QvVertexView dir = QvAPI::Normalize(QvAPI::Sub(target, origin));
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    QvOctreeHit expected;
    const int expectedHit = octree.RayCastHit(octree.Settings(), o, d, &expected);
    QvRayHit got;
    got.t = -7.0f;
    const int result = api->RayCastReference(origin, dir, &got);
    ASSERT_EQ(result != 0, expectedHit != 0) << i;
    if (!expectedHit) {
      EXPECT_EQ(got.t, -7.0f) << "a miss leaves out untouched";
      continue;
    }
    ++hits;
    EXPECT_EQ(got.triangle, expected.triangle) << i;
    EXPECT_EQ(got.t, expected.t) << i;
    EXPECT_EQ(got.u, expected.u);
    EXPECT_EQ(got.v, expected.v);
    EXPECT_EQ(got.hit, 1);
    EXPECT_EQ(got.point.x, expected.point[0]);
    EXPECT_EQ(got.point.z, expected.point[2]);
    EXPECT_EQ(got.red, static_cast<float>(expected.colour[0]));
    EXPECT_EQ(got.group, expected.groupOrdinal);
  }
  EXPECT_GT(hits, 100);
  EXPECT_EQ(api->GetOctreeRayQueries(), 300);
}

TEST_F(PickingTest, OctreeServicesNeedALoadedReferenceWithItsOctree) {
  // No reference: every getter says -1 and a cast touches nothing.
  EXPECT_EQ(api->GetOctreeNodeCount(), -1);
  EXPECT_EQ(api->GetOctreeNodeTotal(), -1);
  EXPECT_EQ(api->GetOctreeTriangleRefs(), -1);
  EXPECT_EQ(api->GetOctreeStat(), -1);
  EXPECT_EQ(api->GetOctreeRayQueries(), -1);
  EXPECT_EQ(api->GetOctreeRayMode(), -1);
  EXPECT_EQ(api->GetOctreeCull(), -1);
  EXPECT_EQ(api->GetOctreeMaxDistance(), -1.0f);
  QvRayHit out;
  out.triangle = 5;
  EXPECT_EQ(api->RayCastReference(Vec(0, 0, 5), Vec(0, 0, -1), &out), 0);
  EXPECT_EQ(out.triangle, 5);

  LoadBunny();
  EXPECT_EQ(api->GetOctreeNodeCount(), scene.m_octree->nodeCount);
  EXPECT_GT(api->GetOctreeNodeCount(), 1);
  EXPECT_EQ(api->GetOctreeTriangleRefs(), static_cast<int>(scene.m_octree->placedCount));
  EXPECT_EQ(api->GetOctreeStat(), 0);
  EXPECT_EQ(api->GetOctreeRayMode(), RAYMODE_AHEAD);
  api->SetOctreeCull(1);
  EXPECT_EQ(api->GetOctreeCull(), 1);

  // The octree stays while the reference is no longer flagged loaded: the
  // maximum distance still reaches it, the ray mode does not.
  scene.m_referenceLoaded = 0;
  api->SetOctreeMaxDistance(3.5f);
  api->SetOctreeRayMode(RAYMODE_EITHER);
  EXPECT_EQ(scene.m_octree->maxDistance, 3.5f);
  EXPECT_EQ(scene.m_octree->rayMode, RAYMODE_AHEAD);
  EXPECT_EQ(api->GetOctreeMaxDistance(), -1.0f);
}

TEST_F(PickingTest, ReferenceVerticesAndTrianglesOutsideTheModelAreZeroed) {
  LoadReference(Squares({0.0f}));
  const QvObjModel& m = *scene.m_reference;
  const QvVertexView v = api->GetReferenceVertex(3);  // 1-based
  EXPECT_EQ(v.x, m.vertices[9]);
  EXPECT_EQ(v.y, m.vertices[10]);
  EXPECT_EQ(v.nz, m.normals[11]);
  const QvFaceView t = api->GetReferenceTriangle(1);
  EXPECT_EQ(t.corners, 3);
  EXPECT_EQ(t.v[0], 1);
  EXPECT_EQ(t.v[1], 3);
  EXPECT_EQ(t.v[2], 4);
  EXPECT_NEAR(t.nz, 1.0f, 1e-6);
  for (int index : {0, -1, 5, 1000}) {
    const QvVertexView z = api->GetReferenceVertex(index);
    EXPECT_EQ(z.x, 0.0f) << index;
    EXPECT_EQ(z.nz, 0.0f) << index;
  }
  for (int index : {-1, 2, 1000}) {
    const QvFaceView z = api->GetReferenceTriangle(index);
    EXPECT_EQ(z.corners, 3) << index;
    EXPECT_EQ(z.v[0], 0) << index;
    EXPECT_EQ(z.nz, 0.0f) << index;
  }
}

TEST_F(PickingTest, RingCastWithoutAnOctreeRefusesAndLeavesExtensionsOn) {
  QvVertexView out = Vec(9, 9, 9);
  float best = -3.0f;
  int triangle = -3;
  EXPECT_EQ(api->RayCastRing(Vec(0, 0, 1), Vec(0, 0, 1), Vec(1, 0, 0), 0.5f, 8, &out, nullptr,
                             &best, &triangle),
            0);
  EXPECT_EQ(scene.m_extensionInputOff, 0);
  EXPECT_EQ(out.x, 9.0f);
  EXPECT_EQ(triangle, -3);
}

TEST_F(PickingTest, RingCastFindsTheSurfaceAndClearsTheBusyFlag) {
  LoadReference(Squares({0.0f}));
  api->EnsureReferenceOctree();
  // A ring of radius 0.5 about a point 0.2 above the square, in the plane
  // of z and x, reaches down to it.
  QvVertexView out, direction;
  float best = 0.0f;
  int triangle = -1;
  const int found = api->RayCastRing(Vec(0, 0, 0.2f), Vec(0, 0, 1), Vec(1, 0, 0), 0.5f, 16, &out,
                                     &direction, &best, &triangle);
  EXPECT_EQ(scene.m_extensionInputOff, 0);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(out.z, 0.0f, 1e-5);
  EXPECT_NEAR(out.nz, 1.0f, 1e-6);  // the hit triangle's facet normal
  EXPECT_GE(triangle, 0);
  EXPECT_EQ(scene.m_octree->rayMode, RAYMODE_AHEAD);
  EXPECT_EQ(scene.m_octree->cull, 1);
}

TEST_F(PickingTest, SurfacePickTakesTheNearPlaneReferencePickTheFar) {
  LoadReference(Squares({0.0f, -0.5f}));
  LookDownZ(scene);
  QvSurfacePoint near, far;
  ASSERT_EQ(api->PickSurface(400, 300, &near), 1);
  ASSERT_EQ(api->PickReference(400, 300, &far), 1);
  EXPECT_EQ(near.valid, 1);
  EXPECT_EQ(far.valid, 1);
  EXPECT_NEAR(near.z, 0.0f, 1e-5);
  EXPECT_NEAR(far.z, -0.5f, 1e-5);
  EXPECT_NEAR(near.nz, 1.0f, 1e-5);

  // Over the background: nothing, valid 0, the position left alone.
  for (int reference = 0; reference < 2; ++reference) {
    QvSurfacePoint out;
    out.x = 42.0f;
    out.valid = 1;
    const int hit = reference ? api->PickReference(5, 5, &out) : api->PickSurface(5, 5, &out);
    EXPECT_EQ(hit, 0) << reference;
    EXPECT_EQ(out.valid, 0) << reference;
    EXPECT_EQ(out.x, 42.0f) << reference;
  }
}

TEST_F(PickingTest, SurfacePicksWithoutAReferenceFindNothing) {
  LookDownZ(scene);
  QvSurfacePoint out;
  out.valid = 1;
  EXPECT_EQ(api->PickSurface(400, 300, &out), 0);
  EXPECT_EQ(out.valid, 0);
}

TEST_F(PickingTest, ViewAxesComeFromTheCameraOutsideARenderPass) {
  LookDownZ(scene);
  struct Case {
    const char* axis;
    QvVertexView got;
    float x, y, z;
  } const cases[] = {{"forward", api->GetViewForward(), 0, 0, -1},
                     {"up", api->GetViewUp(), 0, 1, 0},
                     {"right", api->GetViewRight(), 1, 0, 0}};
  for (const Case& c : cases) {
    const QvVertexView& a = c.got;
    EXPECT_NEAR(a.x, c.x, 1e-6) << c.axis;
    EXPECT_NEAR(a.y, c.y, 1e-6) << c.axis;
    EXPECT_NEAR(a.z, c.z, 1e-6) << c.axis;
  }
  const Matrix4 m = api->GetViewMatrix();
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;

  // A quarter turn about y: the camera looks along -x... or +x, as the
  // right axis turns with it, and forward stays up x right.
  scene.m_rotY = 90;
  const QvVertexView f = api->GetViewForward(), r = api->GetViewRight();
  EXPECT_NEAR(QvAPI::Dot(f, r), 0.0f, 1e-6);
  EXPECT_NEAR(std::fabs(f.x), 1.0f, 1e-6);
}

TEST_F(PickingTest, UnprojectToPlaneHitsThePlaneOrLeavesOutAlone) {
  LookDownZ(scene);
  QvVertexView out = Vec(7, 7, 7);
  // The centre ray runs along -z: parallel to a plane whose normal is x.
  EXPECT_EQ(api->UnprojectToPlane(400, 300, Vec(1, 0, 0), Vec(0, 0, 0), &out), 0);
  EXPECT_EQ(out.x, 7.0f);
  EXPECT_EQ(out.y, 7.0f);
  EXPECT_EQ(out.z, 7.0f);
  ASSERT_EQ(api->UnprojectToPlane(400, 300, Vec(0, 0, 1), Vec(0, 0, -0.25f), &out), 1);
  EXPECT_NEAR(out.x, 0.0f, 1e-4);
  EXPECT_NEAR(out.y, 0.0f, 1e-4);
  EXPECT_NEAR(out.z, -0.25f, 1e-5);
  // A pixel right of the centre lands right of the axis and back where the
  // projection puts it.
  ASSERT_EQ(api->UnprojectToPlane(600, 300, Vec(0, 0, 1), Vec(0, 0, 0), &out), 1);
  EXPECT_GT(out.x, 0.0f);
  int window[2] = {0, 0};
  api->ProjectToWindow(out, window, 0);
  EXPECT_NEAR(window[0], 600, 1);
  EXPECT_NEAR(window[1], 300, 1);
}

TEST_F(PickingTest, ProjectionsWriteWindowPositions) {
  LookDownZ(scene);
  const int v = scene.AddVertexAt(0, 0, 0);
  int out[2] = {-5, -5};
  api->ProjectVertexToWindow(v, out, 0);
  EXPECT_EQ(out[0], 400);
  EXPECT_EQ(out[1], 300);
  int untouched[2] = {-5, -5};
  api->ProjectVertexToWindow(v + 1, untouched, 0);
  EXPECT_EQ(untouched[0], -5);
  EXPECT_EQ(api->ProjectVertices(0), 1);
  EXPECT_NEAR(scene.m_vertices[0].screenX, 400.0f, 1e-3);
}

TEST_F(PickingTest, ElementPicksReportTheirDistances) {
  LookDownZ(scene);
  float distance = 5.0f;
  // An empty scene: -1 and the distance left alone.
  EXPECT_EQ(api->PickVertex(400, 300, &distance, 0), -1);
  EXPECT_EQ(api->PickFace(400, 300, &distance, 0), -1);
  EXPECT_EQ(distance, 5.0f);
  const int a = scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(0.1f, 0, 0);
  EXPECT_EQ(api->PickVertex(401, 300, &distance, 0), a);
  EXPECT_NEAR(distance, 1.0f, 1e-2);
  // A back-facing vertex only when asked for.
  scene.m_vertices[0].nz = -1.0f;
  scene.m_vertices[1].nz = -1.0f;
  EXPECT_EQ(api->PickVertex(401, 300, &distance, 0), -1);
  EXPECT_EQ(distance, 1000000.0f);
  EXPECT_EQ(api->PickVertex(401, 300, &distance, 1), a);
}
