// Warps with the mouse while the "Symmetry Options" window is open: placing
// one with "warp_create" on (press, drag, release), cancelling with the right
// button, and dragging the two handles of the selected warp; Alt and camera
// moves keep the mouse off the warps.
#include <cmath>
#include <string>
#include <vector>

#include "extensions/SymPlanesFixture.h"

using namespace QvSymPlanesNames;

namespace {

void ExpectPoint(const float* p, float x, float y, float z) {
  EXPECT_NEAR(p[0], x, 1e-6f);
  EXPECT_NEAR(p[1], y, 1e-6f);
  EXPECT_NEAR(p[2], z, 1e-6f);
}

class SymPlanesMouseTest : public SymPlanesTest {
 protected:
  SymPlanesMouseTest() {
    plane = AddUserPlane();  // "YZ_copy": the plane x = 0
    Open();
    // The surface under a few window points.
    scene.surface[{100, 100}] = {0.2f, 0.1f, 0.0f};
    scene.surface[{110, 100}] = {0.2f, 0.4f, 0.0f};
    scene.surface[{120, 100}] = {0.5f, 0.5f, 0.0f};
    scene.surface[{200, 100}] = {-0.21f, 0.12f, 0.0f};
    scene.surface[{210, 100}] = {-0.5f, 0.6f, 0.0f};
    host.calls.clear();
    scene.NewLogText();
  }
  // A left drag through the window points, released at the last.
  void Drag(std::vector<std::pair<int, int>> points) {
    ext.OnLMouseDown(points.front().first, points.front().second);
    for (const auto& p : points) ext.OnMouseMove(p.first, p.second);
    ext.OnLMouseUp(points.back().first, points.back().second);
  }
  int plane = -1;
};

TEST_F(SymPlanesMouseTest, APressPlacesAWarpTheDragSizesAndTheReleaseRecords) {
  Check(kWarpCreate, true);
  ext.OnLMouseDown(100, 100);
  ASSERT_EQ(Active().warps.size(), 1u);
  const QvSymWarp& warp = Active().warps[0];
  EXPECT_EQ(warp.name, "YZ_copy_warp0");
  EXPECT_EQ(warp.radius, 0.05f);
  ExpectPoint(warp.centre, 0.2f, 0.1f, 0.0f);
  ExpectPoint(warp.target, -0.2f, 0.1f, 0.0f);
  EXPECT_NE(scene.NewLogText().find("Creating a symmetry warp (YZ_copy_warp0) on the 6 symmetry "
                                    "plane\nDone\n"),
            std::string::npos);
  EXPECT_TRUE(Steps().empty());

  ext.OnMouseMove(110, 100);
  EXPECT_NEAR(Active().warps[0].radius, 0.3f, 1e-6f);
  ext.OnMouseMove(300, 300);  // off the surface: the radius stays
  EXPECT_NEAR(Active().warps[0].radius, 0.3f, 1e-6f);
  ext.OnLMouseUp(300, 300);
  EXPECT_EQ(Steps(), std::vector<std::string>{"Add Warp 1"});
  EXPECT_EQ(ext.m_creatingWarp, 0);
  EXPECT_EQ(Control(kWarpCreate).value, 0);
  EXPECT_EQ(window->Find(kWarpsList)->items, std::vector<std::string>{"YZ_copy_warp0"});
  EXPECT_TRUE(Control(kFalloff).shown);
  EXPECT_NEAR(Control(kRadius).real, 0.3f, 1e-6f);
  ExpectPoint(ext.m_centreHandle->m_origin, 0.2f, 0.1f, 0.0f);

  // One press places one warp: the next drag places none.
  Drag({{120, 100}, {110, 100}});
  EXPECT_EQ(Active().warps.size(), 1u);
  EXPECT_EQ(Steps().size(), 1u);
}

TEST_F(SymPlanesMouseTest, APressOffTheSurfacePlacesTheWarpAtTheLastHit) {
  ext.OnMouseMove(110, 100);
  Check(kWarpCreate, true);
  ext.OnLMouseDown(300, 300);
  ASSERT_EQ(Active().warps.size(), 1u);
  ExpectPoint(Active().warps[0].centre, 0.2f, 0.4f, 0.0f);
}

TEST_F(SymPlanesMouseTest, ARightReleaseCancelsAndTheWarpStaysUnrecorded) {
  Check(kWarpCreate, true);
  ext.OnLMouseDown(100, 100);
  ext.OnRMouseUp(100, 100);
  EXPECT_EQ(ext.m_creatingWarp, 0);
  EXPECT_EQ(Control(kWarpCreate).value, 0);
  ext.OnMouseMove(110, 100);
  EXPECT_EQ(Active().warps[0].radius, 0.05f);
  ext.OnLMouseUp(110, 100);
  EXPECT_EQ(Active().warps.size(), 1u);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesMouseTest, AltOrACameraMoveKeepsTheMouseOffTheWarps) {
  Check(kWarpCreate, true);
  host.keys.alt = 1;
  Drag({{100, 100}, {110, 100}});
  scene.m_navigating = 1;
  host.keys.alt = 0;
  Drag({{100, 100}, {110, 100}});
  EXPECT_TRUE(Active().warps.empty());
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(ext.m_creatingWarp, 1);  // still waiting for a press that places one
  scene.m_navigating = 0;
  Drag({{100, 100}, {110, 100}});
  EXPECT_EQ(Active().warps.size(), 1u);
}

TEST_F(SymPlanesMouseTest, ABuiltInPlaneTakesNoWarp) {
  Choose(kPlanesList, 0);
  Check(kWarpCreate, true);
  Drag({{100, 100}, {110, 100}});
  EXPECT_TRUE(scene.m_symPlanes[0].warps.empty());
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesMouseTest, WithTheWindowClosedTheMouseLeavesWarpsAlone) {
  Check(kWarpCreate, true);
  Click(kDone);
  Check(kWarpCreate, true);
  Drag({{100, 100}, {110, 100}});
  EXPECT_TRUE(Active().warps.empty());
}

class SymPlanesHandleTest : public SymPlanesMouseTest {
 protected:
  SymPlanesHandleTest() {
    AddWarp(0.2f, 0.1f, 0.0f);
    Active().warps[0].radius = 0.1f;
    ext.FillPlanesList();
    ext.UpdateWarpManipulator();
    host.calls.clear();
  }
};

TEST_F(SymPlanesHandleTest, ThePointerOverAHandleMarksIt) {
  host.pickedHandle = 1;
  ext.OnMouseMove(100, 100);
  EXPECT_EQ(ext.m_targetHandle->m_hover, 1);
  EXPECT_EQ(ext.m_centreHandle->m_hover, 0);
  EXPECT_EQ(host.Last(), "PickManipulatorWith 100 100 20");
  scene.m_distance = -4.0;
  ext.OnMouseMove(300, 300);
  EXPECT_EQ(ext.Handles().m_viewScale, 4.0f);
}

TEST_F(SymPlanesHandleTest, DraggingTheCentreResetsTheTargetToTheMirror) {
  Active().warps[0].target[1] = 0.15f;  // bent
  host.pickedHandle = 0;
  Drag({{110, 100}, {120, 100}});
  const QvSymWarp& warp = Active().warps[0];
  ExpectPoint(warp.centre, 0.5f, 0.5f, 0.0f);
  ExpectPoint(warp.target, -0.5f, 0.5f, 0.0f);
  ExpectPoint(ext.m_centreHandle->m_origin, 0.5f, 0.5f, 0.0f);
  ExpectPoint(ext.m_targetHandle->m_origin, -0.5f, 0.5f, 0.0f);
  EXPECT_EQ(ext.Handles().GetActive(), 0);  // marked until the next press
}

TEST_F(SymPlanesHandleTest, DraggingTheTargetStopsInsideTheRadius) {
  host.pickedHandle = 1;
  ext.OnLMouseDown(200, 100);
  ext.OnMouseMove(200, 100);  // 0.016 from the mirrored centre
  ExpectPoint(Active().warps[0].target, -0.21f, 0.12f, 0.0f);
  ext.OnMouseMove(210, 100);  // far beyond the radius
  ExpectPoint(Active().warps[0].target, -0.21f, 0.12f, 0.0f);
  ExpectPoint(ext.m_targetHandle->m_origin, -0.21f, 0.12f, 0.0f);
  ExpectPoint(Active().warps[0].centre, 0.2f, 0.1f, 0.0f);
  ext.OnLMouseUp(210, 100);
}

TEST_F(SymPlanesHandleTest, APressAwayFromTheHandlesTakesNone) {
  host.pickedHandle = -1;
  Drag({{110, 100}, {120, 100}});
  ExpectPoint(Active().warps[0].centre, 0.2f, 0.1f, 0.0f);
  ExpectPoint(Active().warps[0].target, -0.2f, 0.1f, 0.0f);
}

TEST_F(SymPlanesHandleTest, PlacingAWarpTakesNoHandleOfTheOld) {
  host.pickedHandle = 0;
  Check(kWarpCreate, true);
  Drag({{110, 100}, {120, 100}});
  ASSERT_EQ(Active().warps.size(), 2u);
  ExpectPoint(Active().warps[0].centre, 0.2f, 0.1f, 0.0f);
  ExpectPoint(Active().warps[1].centre, 0.2f, 0.4f, 0.0f);
  EXPECT_EQ(ext.Handles().AnyActive(), 0);
}

}  // namespace
