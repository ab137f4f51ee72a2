// The reference surface under the pointer, found by a view ray through the
// octree: nearest and farthest surface, culling, hidden groups, the pick box.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/QvFixtures.h"
#include "geometry/QvObjModel.h"

namespace {

struct Quad {
  const char* group;
  float z;        // the square spans -1..1 in x and y at this depth
  bool facingUp;  // winding towards +z (the eye)
};

// A reference of squares parallel to the view plane, one group each, with
// corner normals along their winding.
QvObjModel* MakeReference(const std::vector<Quad>& quads) {
  auto* model = new QvObjModel;
  model->type = 1;
  model->vertices.assign(3, 0.0f);
  model->normals.assign(3, 0.0f);
  for (const Quad& q : quads) {
    const int base = static_cast<int>(model->vertices.size() / 3);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      model->vertices.insert(model->vertices.end(), {c[0], c[1], q.z});
      model->normals.insert(model->normals.end(), {0.0f, 0.0f, q.facingUp ? 1.0f : -1.0f});
    }
    QvObjGroup* group = QvObjModel::FindOrAddGroup(model, q.group);
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : tris) {
      QvObjTriangle tri;
      for (int k = 0; k < 3; ++k) {
        const int corner = q.facingUp ? t[k] : t[2 - k];
        tri.vertexIndices[k] = base + corner;
        tri.normalIndices[k] = base + corner;
      }
      group->triangles.push_back(static_cast<int>(model->triangles.size()));
      model->triangles.push_back(tri);
    }
    group->triangleCount = static_cast<uint32_t>(group->triangles.size());
  }
  model->vertexCount = model->normalCount = static_cast<uint32_t>(model->vertices.size() / 3 - 1);
  model->triangleCount = static_cast<uint32_t>(model->triangles.size());
  QvObjModel::ApplyGroupColours(model);
  return model;
}

// Looking down -z from the +z axis, 800 x 600.
struct SurfacePickFixture : ::testing::Test {
  void Load(const std::vector<Quad>& quads) {
    // A new reference drops the octree of the old one.
    scene.ReleaseReference();
    scene.m_reference = MakeReference(quads);
    scene.m_referenceLoaded = 1;
    scene.m_octreeHalfWidth = 6.0f;
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.m_rotX = 0;
    scene.m_rotY = 0;
    scene.ResetView();
  }
  QvTestScene scene;
};

}  // namespace

TEST_F(SurfacePickFixture, NearestSurfaceUnderThePixel) {
  Load({{"front", 0.0f, true}, {"back", -0.5f, true}});
  scene.PickSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_brushHit.x, 0.0f, 1e-3);
  EXPECT_NEAR(scene.m_brushHit.y, 0.0f, 1e-3);
  EXPECT_NEAR(scene.m_brushHit.z, 0.0f, 1e-5);
  EXPECT_NEAR(scene.m_brushHit.nz, 1.0f, 1e-6);
  EXPECT_EQ(scene.m_brushHit.screenX, 400.0f);
  EXPECT_EQ(scene.m_brushHit.screenY, 300.0f);

  // The hit lies on the view ray through the pixel: it projects back there.
  scene.PickSurfaceUnderCursor(500, 250);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  int x, y;
  scene.ProjectPoint(scene.m_brushHit, 0, x, y);
  EXPECT_NEAR(x, 500, 1);
  EXPECT_NEAR(y, 250, 1);

  scene.PickFarSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_brushHit.z, -0.5f, 1e-5);
}

TEST_F(SurfacePickFixture, MissKeepsThePreviousHit) {
  Load({{"front", 0.0f, true}});
  scene.PickSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  const QvVertex before = scene.m_brushHit;
  scene.PickSurfaceUnderCursor(5, 5);  // off the square
  EXPECT_EQ(scene.m_brushHitValid, 0);
  EXPECT_EQ(scene.m_brushHit.x, before.x);
  EXPECT_EQ(scene.m_brushHit.z, before.z);
}

TEST_F(SurfacePickFixture, NoReferenceIsNoHit) {
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.ResetView();
  scene.m_brushHitValid = 1;
  scene.PickSurfaceUnderCursor(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
  scene.m_brushHitValid = 1;
  scene.PickFarSurfaceUnderCursor(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
}

TEST_F(SurfacePickFixture, CullingSkipsBackFacesOnlyWhenOn) {
  Load({{"turned", 0.0f, false}, {"behind", -0.5f, true}});
  scene.PickSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_brushHit.z, 0.0f, 1e-5);
  EXPECT_NEAR(scene.m_brushHit.nz, -1.0f, 1e-6);
  scene.m_backfaceCulling = 1;
  scene.PickSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_brushHit.z, -0.5f, 1e-5);
  // The far pick ignores culling.
  Load({{"turned", 0.0f, false}});
  scene.m_backfaceCulling = 1;
  scene.PickFarSurfaceUnderCursor(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 1);
}

TEST_F(SurfacePickFixture, HiddenGroupsAreNotPicked) {
  Load({{"front", 0.0f, true}, {"back", -0.5f, true}});
  scene.EnsureReferenceOctree();
  // "back" was added last, so it heads the group list.
  QvObjModel::FindGroup(scene.m_reference, "front")->visible = 0;
  scene.PickSurfaceUnderCursor(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_brushHit.z, -0.5f, 1e-5);
}

TEST_F(SurfacePickFixture, SurfacesBeyondFiveUnitsAreNeverHits) {
  Load({{"outside", -5.05f, true}});
  scene.PickSurfaceUnderCursor(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
  Load({{"inside", -4.95f, true}});
  scene.PickSurfaceUnderCursor(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 1);
}

TEST_F(SurfacePickFixture, MirrorOnlyWithSymmetryOrPlaneShading) {
  Load({{"front", 0.0f, true}});
  scene.AddDefaultSymPlanes();
  scene.m_mirrorBrushHit = QvVertex(9, 9, 9);
  scene.PickSurfaceUnderCursor(500, 300);
  EXPECT_EQ(scene.m_mirrorBrushHit.x, 9.0f);
  scene.m_symmetryOn = 1;
  scene.PickSurfaceUnderCursor(500, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  // The default active plane is YZ: x changes sign.
  EXPECT_NEAR(scene.m_mirrorBrushHit.x, -scene.m_brushHit.x, 1e-4);
  EXPECT_NEAR(scene.m_mirrorBrushHit.y, scene.m_brushHit.y, 1e-4);
}

namespace {

// The mirrored pick's normal is reflected as a direction: a plane away from
// the origin moves the mirrored point but must not bend the normal.
TEST_F(SurfacePickFixture, MirrorNormalIgnoresThePlaneOffset) {
  Load({{"front", 0.0f, true}});
  scene.AddDefaultSymPlanes();
  scene.m_symmetryOn = 1;
  for (QvSymPlane& plane : scene.m_symPlanes) {
    if (plane.selected) plane.point[0] = 0.25f;
  }
  scene.PickSurfaceUnderCursor(500, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  EXPECT_NEAR(scene.m_mirrorBrushHit.x, 0.5f - scene.m_brushHit.x, 1e-4);
  EXPECT_NEAR(scene.m_mirrorBrushHit.nx, -scene.m_brushHit.nx, 1e-5);
  EXPECT_NEAR(scene.m_mirrorBrushHit.ny, scene.m_brushHit.ny, 1e-5);
  EXPECT_NEAR(scene.m_mirrorBrushHit.nz, scene.m_brushHit.nz, 1e-5);
}

}  // namespace
