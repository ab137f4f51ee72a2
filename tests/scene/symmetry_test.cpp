// Symmetry planes and warps: the plane list, reflections across planes off
// the origin, warp evaluation, the on-plane flag and the falloff table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvSelectedFlagAccess.h"
#include "fixtures/QvTestNames.h"

namespace {

// Checks how a scene keeps its list of symmetry planes, reflects points, directions, vertices and
// edges across them, and bends those reflections with local warps. Every scene is local to its
// test body, so no state passes from one test to the next. A plane index of -1 stands for the
// selected plane, while 0 and above name a plane directly. Calls leave results behind in the
// scene, such as the on-plane flag and a warp's last evaluation, and tests read them right after
// the call. The last group covers the byte table behind a warp's falloff: its lookup, its span
// writer and its rebuild from curve handles.
void ExpectPoint(const float* got, float x, float y, float z) {
  EXPECT_NEAR(got[0], x, 1e-5f);
  EXPECT_NEAR(got[1], y, 1e-5f);
  EXPECT_NEAR(got[2], z, 1e-5f);
}

TEST(SymPlanes, DefaultsAreSixReadOnlyPlanesWithYZActive) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  const char* names[] = {"YZ", "XZ", "XY", "local_YZ", "local_XZ", "local_XY"};
  ASSERT_EQ(scene.m_symPlanes.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(scene.m_symPlanes[i].name, names[i]);
    EXPECT_EQ(scene.m_symPlanes[i].readOnly, 1);
    EXPECT_EQ(scene.m_symPlanes[i].selected, i == 0 ? 1 : 0);
  }
  EXPECT_EQ(scene.GetActiveSymPlane(), 0);
  // Quiet: nothing logged.
  EXPECT_EQ(scene.LogText().find("Adding"), std::string::npos);
}

TEST(SymPlanes, ReferencePlanesPassThroughTheReferenceOrigin) {
  QvEditScene scene;
  scene.m_referenceLoaded = 1;
  // The planes sit at the negated centre times the unit scale: (1, 2, -4) * -0.5 = (-0.5, -1, 2).
  // Only the first three planes take it; the three local ones stay at the origin.
  scene.m_referenceCentre = QvVertex(1.0f, 2.0f, -4.0f);
  scene.m_unitScale = 0.5;
  scene.AddDefaultSymPlanes();
  for (int i = 0; i < 3; ++i) ExpectPoint(scene.m_symPlanes[i].point, -0.5f, -1.0f, 2.0f);
  for (int i = 3; i < 6; ++i) ExpectPoint(scene.m_symPlanes[i].point, 0.0f, 0.0f, 0.0f);
}

TEST(SymPlanes, AddingLogsLocaleFreeNumbers) {
  QvEditScene scene;
  // The normal is logged with the length it was given, not made unit, and each number has six
  // decimals. Being the only plane does not make it the selected one.
  scene.AddSymmetryPlane(1.5f, -2.0f, 0.0f, 0.0f, 1.0f, 0.25f, "mine", 0, 0);
  EXPECT_NE(scene.LogText().find("Adding a symmetry plane(mine): 1.500000 -2.000000 0.000000 "
                                 "0.000000 1.000000 0.250000 0\nDone\n"),
            std::string::npos);
  EXPECT_EQ(scene.m_symPlanes[0].selected, 0);
}

struct DeletePlaneCase {
  int remove;
  size_t countAfter;
  int selectedAfter;
};

class DeletePlane : public ::testing::TestWithParam<DeletePlaneCase> {};

// Six built-in planes, then user planes 6 and 7.
TEST_P(DeletePlane, ErasesUserPlanesAndSelectsThePreviousOne) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.AddSymmetryPlane(0, 0, 0, 1, 1, 0, "a", 1, 0);
  scene.AddSymmetryPlane(0, 0, 0, 0, 1, 1, "b", 1, 0);
  // The selection moves to the index before the given one, but not below 0, whether or not a plane
  // was erased: removing 7 selects 6, the refused read-only 3 selects 2, and 8, past the end,
  // selects 7.
  scene.DeleteSymmetryPlane(GetParam().remove);
  EXPECT_EQ(scene.m_symPlanes.size(), GetParam().countAfter);
  EXPECT_EQ(scene.GetActiveSymPlane(), GetParam().selectedAfter);
  // The flags are summed because GetActiveSymPlane reports the first selected plane only, so a
  // stale flag on a later plane would go unseen.
  int selected = 0;
  for (const QvSymPlane& p : scene.m_symPlanes) selected += p.selected;
  EXPECT_EQ(selected, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, DeletePlane,
                         ::testing::Values(DeletePlaneCase{7, 7, 6},  // user plane
                                           DeletePlaneCase{6, 7, 5},  // user plane
                                           DeletePlaneCase{0, 8, 0},  // read-only, first
                                           DeletePlaneCase{3, 8, 2},  // read-only
                                           DeletePlaneCase{8, 8, 7},  // past the end
                                           DeletePlaneCase{-1, 8, 0}),
                         [](const testing::TestParamInfo<DeletePlaneCase>& info) {
                           const DeletePlaneCase& c = info.param;
                           return QvTestName("remove", c.remove);
                         });

TEST(SymPlanes, ActivateByNameSelectsEveryMatch) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.AddSymmetryPlane(0, 0, 0, 1, 0, 0, "XY", 1, 0);
  scene.ActivateSymPlaneByName("XY");
  EXPECT_EQ(scene.m_symPlanes[2].selected, 1);
  EXPECT_EQ(scene.m_symPlanes[6].selected, 1);
  EXPECT_EQ(scene.GetActiveSymPlane(), 2);
  EXPECT_EQ(scene.FindSymPlane("XY"), 2);
  // Names match by case. A name that matches nothing still clears the old selection, which leaves
  // no active plane.
  scene.ActivateSymPlaneByName("xy");
  EXPECT_EQ(scene.GetActiveSymPlane(), -1);
  EXPECT_EQ(scene.FindSymPlane("nothing"), -1);
}

struct MirrorCase {
  const char* name;
  float point[3];
  float normal[3];
  float in[3];
  float out[3];
};

class MirrorPoints : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorPoints, ReflectAcrossPlanesOffTheOrigin) {
  const MirrorCase& c = GetParam();
  QvEditScene scene;
  // Normals need not be unit length. For shifted_long_normal, d = (3, 5, 7) - (1, 0, 0) = (2, 5,
  // 7), n . d = 4 and n . n = 4, so x becomes 3 - 2 * (4 / 4) * 2 = -1. Without the division by n
  // . n it would be -13.
  scene.AddSymmetryPlane(c.point[0], c.point[1], c.point[2], c.normal[0], c.normal[1], c.normal[2],
                         "p", 1, 0);
  // The calls below mix -1 with the explicit index 0, so plane 0 has to be the selected one for
  // both forms to mean the same plane.
  scene.ActivateSymPlane(0);
  float out[3];
  scene.MirrorPointWarped(out, c.in[0], c.in[1], c.in[2], -1);
  ExpectPoint(out, c.out[0], c.out[1], c.out[2]);
  scene.MirrorPointSnap(out, c.in[0], c.in[1], c.in[2], 0);
  ExpectPoint(out, c.out[0], c.out[1], c.out[2]);
  QvVertex v(c.in[0], c.in[1], c.in[2]);
  // The source gets a normal and a selected flag so that copying the whole vertex would show up in
  // the checks below.
  v.nx = 1.0f;
  QvSelectedFlagAccess::Set(v.selected, 1);
  const QvVertex m = scene.MirrorVertex(v, -1);
  EXPECT_NEAR(m.x, c.out[0], 1e-5f);
  EXPECT_NEAR(m.y, c.out[1], 1e-5f);
  EXPECT_NEAR(m.z, c.out[2], 1e-5f);
  // Only the position is carried over.
  EXPECT_EQ(m.nx, 0.0f);
  EXPECT_EQ(m.selected, 0);
  // Mirroring twice comes back.
  float back[3];
  scene.MirrorPointWarped(back, out[0], out[1], out[2], -1);
  ExpectPoint(back, c.in[0], c.in[1], c.in[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MirrorPoints,
    ::testing::Values(MirrorCase{"yz_at_origin", {0, 0, 0}, {1, 0, 0}, {3, 5, 7}, {-3, 5, 7}},
                      MirrorCase{
                          "shifted_long_normal", {1, 0, 0}, {2, 0, 0}, {3, 5, 7}, {-1, 5, 7}},
                      MirrorCase{"xy_through_point", {1, 1, 1}, {0, 0, 1}, {0, 0, 3}, {0, 0, -1}},
                      MirrorCase{"diagonal", {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, -1, 0}},
                      MirrorCase{"diagonal_shifted", {1, 0, 0}, {1, 1, 0}, {1, 0, 2}, {1, 0, 2}}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

TEST(SymPlanes, DirectionsIgnoreThePlanePoint) {
  QvEditScene scene;
  scene.AddSymmetryPlane(5, 0, 0, 1, 0, 0, "YZ", 1, 1);
  scene.ActivateSymPlane(0);
  float out[3];
  // The plane stands at x = 5, across which the point (1, 0, 0) would land at x = 9. A direction
  // has no position, so it only turns round.
  scene.MirrorDirection(out, 1, 0, 0, -1);
  ExpectPoint(out, -1, 0, 0);
  EXPECT_EQ(scene.m_onPlane, 0);
  scene.MirrorDirection(out, 0, 1, 0, -1);
  ExpectPoint(out, 0, 1, 0);
  EXPECT_EQ(scene.m_onPlane, 1);  // a direction within the plane
}

TEST(SymPlanes, ANormalMadeUnitStaysTheSameWhenMadeUnitAgain) {
  const float normals[][3] = {
      {4e-7f, 4e-7f, 0}, {1e-15f, 1e-15f, 0}, {1e-6f, 4e-7f, 0}, {3, -4, 12}, {1e9f, 0, 0},
      {0, 0, -1000},     {0.1f, 0.2f, 0.3f},  {1, 1, 1},         {1, 0, 0},   {0.6f, 0.8f, 0}};
  for (const auto& n : normals) {
    float unit[3] = {n[0], n[1], n[2]};
    QvSymPlaneMakeUnitNormal(unit);
    // The expected length is taken in double, so its own rounding stays far below the few units in
    // the last place that EXPECT_FLOAT_EQ allows.
    const double length =
        std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(unit[k], static_cast<float>(n[k] / length)) << k;
    // The second pass is compared exactly: a change of even one unit in the last place would let a
    // normal creep when it is made unit repeatedly.
    float again[3] = {unit[0], unit[1], unit[2]};
    QvSymPlaneMakeUnitNormal(again);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(again[k], unit[k]) << n[0] << " " << k;
  }
}

TEST(SymPlanes, MirroringStaysFiniteOnlyWhereTheBoundsSaySo) {
  // Just under 1e30, while float ends near 3.4e38. A normal of 1e9 takes n . d to about 1e39, past
  // that end. The 1e-15 pair gives n . d near 2e15 but n . n near 2e-30, so the quotient would be
  // about 1e45.
  const float range = 9.9999994e29f;
  const struct {
    float point[3], normal[3];
    bool finite;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, true},
      {{range, -range, range}, {0.6f, 0.8f, 0}, true},
      {{range, range, range}, {0.57735026f, 0.57735026f, 0.57735026f}, true},
      {{0, 0, 0}, {1e9f, 0, 0}, false},  // n . d overflows
      {{range, 0, 0}, {1e9f, 0, 0}, false},
      {{0, 0, 0}, {1e-15f, 1e-15f, 0}, false},  // (n . d) / (n . n) overflows
      {{0, 0, 0}, {0, 0, 0}, false},            // no direction
      {{3e38f, 0, 0}, {1, 0, 0}, false},        // the offset overflows
  };
  for (const auto& c : cases) {
    QvSymPlane plane;
    for (int k = 0; k < 3; ++k) {
      plane.point[k] = c.point[k];
      plane.normal[k] = c.normal[k];
    }
    EXPECT_EQ(QvSymPlaneMirrorsFinitely(plane, range), c.finite)
        << c.point[0] << " " << c.normal[0] << " " << c.normal[1];
    if (!c.finite) continue;
    // What the bound promises, at the range's corners.
    QvEditScene scene;
    scene.AddSymmetryPlane(c.point[0], c.point[1], c.point[2], c.normal[0], c.normal[1],
                           c.normal[2], "p", 1, 0);
    // The three bits of corner pick the signs of x, y and z, so 0 to 7 visits all eight corners.
    // Plane 0 is named directly because this scene activates none.
    for (int corner = 0; corner < 8; ++corner) {
      float out[3] = {0, 0, 0};
      scene.MirrorPointWarped(out, corner & 1 ? range : -range, corner & 2 ? range : -range,
                              corner & 4 ? range : -range, 0);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(out[k])) << corner;
    }
  }
}

TEST(SymPlanes, OnPlaneFlagFollowsTheZeroSnap) {
  QvEditScene scene;
  scene.m_symZeroSnap = 10;  // 0.01
  scene.AddSymmetryPlane(0, 0, 0, 1, 0, 0, "YZ", 1, 1);
  scene.ActivateSymPlane(0);
  float out[3];
  // The snap is held against the distance between a point and its mirror image, which is twice the
  // distance to the plane. A snap of 0.01 therefore accepts points less than 0.005 from the plane.
  scene.MirrorPointSnap(out, 0.004f, 1, 1, -1);  // 0.008 from its mirror
  EXPECT_EQ(scene.m_onPlane, 1);
  scene.MirrorPointSnap(out, 0.006f, 1, 1, -1);  // 0.012
  EXPECT_EQ(scene.m_onPlane, 0);
  // Set by hand so that a reset would show. After MirrorPointWarped the flag still describes an
  // earlier call and says nothing about the point just mirrored.
  scene.m_onPlane = 1;
  scene.MirrorPointWarped(out, 0.5f, 1, 1, -1);  // no test of its own
  EXPECT_EQ(scene.m_onPlane, 1);
}

TEST(SymPlanes, WithoutPlanesMirrorsWriteNothing) {
  QvEditScene scene;
  // The preset values must survive: with no plane the output is left alone, so a caller that skips
  // the preset would read whatever was there. Calls that return a value give 0, -1 or a default
  // vertex instead.
  float out[3] = {7, 8, 9};
  scene.MirrorPointSnap(out, 1, 2, 3, -1);
  ExpectPoint(out, 7, 8, 9);
  scene.MirrorPointWarped(out, 1, 2, 3, -1);
  ExpectPoint(out, 7, 8, 9);
  EXPECT_EQ(scene.PointPlaneDistance(1, 2, 3), 0.0f);
  EXPECT_EQ(scene.FindMirrorEdge(0), -1);
  const QvVertex m = scene.MirrorVertex(QvVertex(1, 2, 3), -1);
  EXPECT_EQ(m.x, 0.0f);
}

TEST(SymPlanes, DistancesAndSides) {
  QvEditScene scene;
  scene.AddSymmetryPlane(1, 0, 0, 1, 0, 0, "x1", 1, 0);
  scene.ActivateSymPlane(0);
  EXPECT_FLOAT_EQ(scene.PointPlaneDistance(3, 9, 9), 2.0f);
  EXPECT_FLOAT_EQ(scene.PointPlaneDistance(0, 0, 0), -1.0f);
  EXPECT_FLOAT_EQ(scene.SymPlaneDistance(QvVertex(1, 5, 5)), 0.0f);
  EXPECT_EQ(scene.SameSideOfActivePlane(2, 0, 0, 3, 0, 0), 1);
  EXPECT_EQ(scene.SameSideOfActivePlane(2, 0, 0, 0, 0, 0), 0);
  // A distance of 0 counts as either side; the two distances here are 0 and -1.
  EXPECT_EQ(scene.SameSideOfActivePlane(1, 0, 0, 0, 0, 0), 1);  // on the plane
  EXPECT_EQ(scene.SameSideOfSymPlane(QvVertex(0, 0, 0), QvVertex(-5, 0, 0)), 1);
}

TEST(SymPlanes, SnapWritesTheMidpointEvenWhenFar) {
  QvEditScene scene;
  scene.m_symZeroSnap = 10;
  QvVertex mid;
  // The result only judges the distance, 2 against 0.01. The midpoint is written whatever the
  // verdict, so it is no sign of a match, and a null pointer means that no midpoint is wanted.
  EXPECT_EQ(scene.VerticesWithinSnap(QvVertex(0, 0, 0), QvVertex(2, 0, 0), &mid), 0);
  EXPECT_FLOAT_EQ(mid.x, 1.0f);
  EXPECT_EQ(scene.VerticesWithinSnap(QvVertex(0, 0, 0), QvVertex(0.005f, 0, 0), nullptr), 1);
}

TEST(SymPlanes, BrushSnapsOntoThePlaneOnlyWithSymmetryOn) {
  QvEditScene scene;
  scene.m_symZeroSnap = 10;
  // The hits are 0.004 apart, inside the 0.01 snap, so both move to their midpoint at x = 0. No
  // plane is added: the snap works from the two hits alone.
  scene.m_brushHit = QvVertex(0.002f, 1, 0);
  scene.m_mirrorBrushHit = QvVertex(-0.002f, 1, 0);
  scene.SnapBrushToMirror();
  EXPECT_FLOAT_EQ(scene.m_brushHit.x, 0.002f);
  scene.m_symmetryOn = 1;
  scene.SnapBrushToMirror();
  EXPECT_FLOAT_EQ(scene.m_brushHit.x, 0.0f);
  EXPECT_FLOAT_EQ(scene.m_mirrorBrushHit.x, 0.0f);
}

TEST(SymPlanes, MirrorEdgeIsFoundWithinTheSquaredTolerance) {
  QvEditScene scene;
  scene.m_symTolerance = 10;  // 0.01, compared with squared distances
  scene.AddDefaultSymPlanes();
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(1, 1, 0);
  scene.AddVertexAt(-1.05f, 0, 0);
  scene.AddVertexAt(-1.05f, 1, 0);
  scene.AddVertexAt(-1.2f, 0, 0);
  scene.AddVertexAt(-1.2f, 1, 0);
  scene.AddEdge(4, 5, 0);  // edge 0: midpoint 0.2 away from the mirror, 0.04 squared
  scene.AddEdge(0, 1, 0);  // edge 1
  scene.AddEdge(2, 3, 0);  // edge 2: 0.05 away, 0.0025 squared
  // Edges are matched by midpoint. Edge 1 has (1, 0.5, 0), mirrored to (-1, 0.5, 0); edge 2 has
  // (-1.05, 0.5, 0), which is 0.0025 away squared and under the limit of 0.01.
  EXPECT_EQ(scene.FindMirrorEdge(1), 2);
  EXPECT_EQ(scene.FindMirrorEdge(2), 1);
  EXPECT_EQ(scene.FindMirrorEdge(0), -1);  // nothing near enough: not edge 0
  scene.m_symTolerance = 50;               // 0.05: now 0.04 squared is within
  // Edges 0 and 2 both qualify now, at 0.04 and 0.0025. The nearer one must win over the lower
  // index.
  EXPECT_EQ(scene.FindMirrorEdge(1), 2);
  // Its midpoint has x = -0.025, mirrored to 0.025, so it lies 0.05 from its own image. The search
  // must not leave out the edge it was asked about.
  scene.AddEdge(0, 3, 0);  // edge 3: crosses the plane, its own mirror
  EXPECT_EQ(scene.FindMirrorEdge(3), 3);
}

// ---- warps -------------------------------------------------------------------------

// The YZ plane with one warp centred on (1, 0, 0) of radius 0.5 that moves
// the mirrored centre from (-1, 0, 0) to (-1, 0.5, 0).
void OneWarp(QvEditScene& scene) {
  scene.AddDefaultSymPlanes();
  // The -1 resolves to YZ, which the default planes select, so they have to be added first. The
  // warp's shift is its target less the mirrored centre: (-1, 0.5, 0) - (-1, 0, 0) = (0, 0.5, 0).
  scene.CreateSymWarp(-1, 1, 0, 0, -1, 0.5f, 0, 0.5f);
}

TEST(SymWarps, CentreGoesToTheTarget) {
  QvEditScene scene;
  OneWarp(scene);
  float out[3];
  scene.MirrorPointWarped(out, 1, 0, 0, -1);
  ExpectPoint(out, -1, 0.5f, 0);
  const QvSymWarp& w = scene.m_symPlanes[0].warps[0];
  EXPECT_EQ(w.applied, 1);
  // The weight is a distance in units of the radius: it is 0 at the centre, where the shift is at
  // its full strength.
  EXPECT_FLOAT_EQ(w.weight, 0.0f);
  EXPECT_FLOAT_EQ(w.blend, 1.0f);
  ExpectPoint(w.mirroredCentre, -1, 0, 0);
}

TEST(SymWarps, MirroredSideMovesTowardsTheSource) {
  // From the mirrored centre: w = |0.5 / -1| = 0.5, the initial table gives
  // full falloff there, so the result is A + 0.25 * (0, -1, 0).
  QvEditScene scene;
  OneWarp(scene);
  float out[3];
  scene.MirrorPointWarped(out, -1, 0, 0, -1);
  ExpectPoint(out, 1, -0.25f, 0);
  EXPECT_FLOAT_EQ(scene.m_symPlanes[0].warps[0].weight, 0.5f);
}

struct PlainCase {
  const char* name;
  float in[3];
  int enabled;
};

class WarpsMiss : public ::testing::TestWithParam<PlainCase> {};

// A miss must leave the plain mirror image and the applied flag at 0. The point at x = 1.5 is
// exactly 0.5 from the centre, and float holds both numbers exactly, so that case pins a strict
// comparison: the radius itself is outside.
TEST_P(WarpsMiss, PlainReflection) {
  QvEditScene scene;
  OneWarp(scene);
  scene.m_symPlanes[0].warps[0].enabled = GetParam().enabled;
  float out[3];
  const float* in = GetParam().in;
  scene.MirrorPointWarped(out, in[0], in[1], in[2], -1);
  ExpectPoint(out, -in[0], in[1], in[2]);
  EXPECT_EQ(scene.m_symPlanes[0].warps[0].applied, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WarpsMiss,
                         ::testing::Values(PlainCase{"exactly_at_the_radius", {1.5f, 0, 0}, 1},
                                           PlainCase{"far_away", {3, 3, 3}, 1},
                                           PlainCase{"disabled_at_the_centre", {1, 0, 0}, 0}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SymWarps, TwoWarpsBlendByWeight) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.CreateSymWarp(0, 1, 0, 0, -1, 0.5f, 0, 0.5f);
  scene.CreateSymWarp(0, 1, 0, 0, -1, 0, 0.5f, 0.5f);
  float out[3];
  scene.MirrorPointWarped(out, 1, 0, 0, 0);
  // Both warps pull at full strength, and their shifts (0, 0.5, 0) and (0, 0, 0.5) are averaged.
  // Adding them up would give (-1, 0.5, 0.5).
  ExpectPoint(out, -1, 0.25f, 0.25f);
}

TEST(SymWarps, MirrorEdgeAndVertexFollowTheWarp) {
  QvEditScene scene;
  OneWarp(scene);
  scene.m_symTolerance = 10;
  scene.AddVertexAt(0.9f, 0, 0);
  scene.AddVertexAt(1.1f, 0, 0);  // edge 0: midpoint on the warp's centre
  scene.AddVertexAt(-1.1f, 0, 0);
  scene.AddVertexAt(-0.9f, 0, 0);  // edge 1: at the plain mirror image
  scene.AddVertexAt(-1.1f, 0.5f, 0);
  scene.AddVertexAt(-0.9f, 0.5f, 0);  // edge 2: at the warp's target
  scene.AddEdge(0, 1, 0);
  scene.AddEdge(2, 3, 0);
  scene.AddEdge(4, 5, 0);
  // The midpoint (1, 0, 0) goes through the warp to (-1, 0.5, 0), which is edge 2's midpoint. Edge
  // 1 is then 0.5 away, 0.25 squared, far over the limit of 0.01.
  EXPECT_EQ(scene.FindMirrorEdge(0), 2);
  const QvVertex m = scene.MirrorVertex(QvVertex(1, 0, 0), -1);
  EXPECT_NEAR(m.x, -1.0f, 1e-5f);
  EXPECT_NEAR(m.y, 0.5f, 1e-5f);
}

TEST(SymWarps, WarpsOfOtherPlanesDoNotApply) {
  QvEditScene scene;
  OneWarp(scene);
  float out[3];
  scene.MirrorPointWarped(out, 0, 1, 0, 1);  // across XZ, which has no warp
  ExpectPoint(out, 0, -1, 0);
}

TEST(SymWarps, NamesCountAndActiveMoves) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.CreateSymWarp(-1, 0, 0, 0, 0, 0, 0, 1);
  scene.CreateSymWarp(-1, 0, 0, 0, 0, 0, 0, 1);
  // This refers to the vector, not to a warp, so it outlives the creations and deletions below.
  // Adding or removing a plane could move the vector and leave the reference dangling.
  std::vector<QvSymWarp>& warps = scene.m_symPlanes[0].warps;
  EXPECT_EQ(warps[0].name, "YZ_warp0");
  EXPECT_EQ(warps[1].name, "YZ_warp1");
  EXPECT_EQ(warps[0].active, 0);
  EXPECT_EQ(scene.GetActiveWarp(-1), 1);
  scene.DeleteSymWarp(-1, 0);
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0].active, 1);
  // The number in a name is the count of warps at creation, and deleting renames nothing. The
  // survivor is already YZ_warp1 and the new warp gets the same name, so the index, not the name,
  // tells warps apart.
  scene.CreateSymWarp(-1, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(warps[1].name, "YZ_warp1");
  scene.DeleteSymWarp(-1, 1);
  EXPECT_EQ(scene.GetActiveWarp(-1), 0);
  EXPECT_EQ(warps[0].active, 1);
  // A result of 0 also comes back for a plane without warps and for a list with no active flag, so
  // it does not prove that warp 0 exists.
  EXPECT_EQ(scene.GetActiveWarp(1), 0);  // a plane without warps
  warps[0].active = 0;
  EXPECT_EQ(scene.GetActiveWarp(-1), 0);
  EXPECT_NE(scene.LogText().find("Creating a symmetry warp (YZ_warp0) on the 0 symmetry plane\n"
                                 "Done\n"),
            std::string::npos);
}

TEST(SymWarps, WarpPositionIsTheReflectedCentre) {
  QvEditScene scene;
  scene.AddSymmetryPlane(1, 0, 0, 1, 0, 0, "x1", 1, 0);
  scene.ActivateSymPlane(0);
  scene.CreateSymWarp(0, 3, 1, 0, 0, 0, 0, 1);
  float out[3];
  // Preset to 1 because this call, unlike MirrorPointWarped, does update the flag: (3, 1, 0) and
  // its image (-1, 1, 0) are 4 apart, so it must drop to 0.
  scene.m_onPlane = 1;
  scene.GetWarpPosition(out, 0, 0);
  ExpectPoint(out, -1, 1, 0);
  EXPECT_EQ(scene.m_onPlane, 0);
}

// ---- falloff table ---------------------------------------------------------------------

TEST(Falloff, InitialTableIsTwoRamps) {
  QvEditScene scene;
  EXPECT_FLOAT_EQ(scene.FalloffAt(0.0f), 1.0f);
  // The first ramp has come down from 255 to 127 here, and the second starts again at 255 halfway
  // along. A new scene holds this table before any warp exists.
  EXPECT_FLOAT_EQ(scene.FalloffAt(0.25f), 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(scene.FalloffAt(0.5f), 1.0f);
}

struct OutsideCase {
  float u;
  int entry;
};

class FalloffOutside : public ::testing::TestWithParam<OutsideCase> {};

// Distances of 1 and beyond (reached on the mirrored side) read the last
// entry; nothing reads outside the table.
TEST_P(FalloffOutside, ClampsToTheTable) {
  QvEditScene scene;
  // Halving fits the entries into a byte, with 511 stored as 255. Converting infinity, NaN or 1e30
  // to int is undefined in C++, so the lookup has to clamp before it converts.
  for (int k = 0; k < kQvFalloffEntries; ++k)
    scene.m_falloffTable[k] = static_cast<unsigned char>(k / 2);
  EXPECT_FLOAT_EQ(scene.FalloffAt(GetParam().u), static_cast<float>(GetParam().entry / 2) / 255.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, FalloffOutside,
                         ::testing::Values(OutsideCase{1.0f, 511}, OutsideCase{1.7f, 511},
                                           OutsideCase{1e30f, 511},
                                           OutsideCase{std::numeric_limits<float>::infinity(), 511},
                                           OutsideCase{0.99999f, 511}, OutsideCase{-0.5f, 0},
                                           OutsideCase{std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const testing::TestParamInfo<OutsideCase>& info) {
                           const OutsideCase& c = info.param;
                           return QvTestName("u", c.u);
                         });

// A table with guard bytes on both sides to catch writes past its ends.
struct GuardedTable {
  // Members lie in declaration order, so a write just below entry 0 lands in this array and one
  // past the last entry lands in the array after the table.
  unsigned char before[64];
  QvFalloffTable table;
  unsigned char after[64];
};

struct SpanCase {
  const char* name;
  int index0, index1;
  float value0, value1;
  std::vector<std::pair<int, int>> entries;  // (index, value) expected
  int written;                               // number of entries changed
};

class Spans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(Spans, WriteTheLineWithinTheTable) {
  const SpanCase& c = GetParam();
  GuardedTable g;
  std::fill(std::begin(g.before), std::end(g.before), 7);
  std::fill(std::begin(g.after), std::end(g.after), 7);
  // No case writes the value 1, so an entry that differs from it afterwards was written, and
  // counting those gives the length of the span.
  g.table.fill(1);
  QvScene::FillFalloffSpan(g.table, c.index0, c.index1, c.value0, c.value1);
  for (auto [k, v] : c.entries) EXPECT_EQ(g.table[k], v) << "entry " << k;
  int changed = 0;
  for (unsigned char b : g.table) changed += b != 1;
  EXPECT_EQ(changed, c.written);
  for (unsigned char b : g.before) EXPECT_EQ(b, 7);
  for (unsigned char b : g.after) EXPECT_EQ(b, 7);
}

// The slope comes from the unclipped ends. From -6 to 2 the values 0 to 80 rise by 10 an entry, so
// entry 0 gets 60; clipping the index first would put 0 there. Likewise 508 to 516 reaches only 30
// at entry 511.
INSTANTIATE_TEST_SUITE_P(
    Table, Spans,
    ::testing::Values(SpanCase{"forward", 10, 14, 100, 200, {{10, 100}, {12, 150}, {14, 200}}, 5},
                      SpanCase{"backward", 14, 10, 200, 100, {{10, 100}, {12, 150}, {14, 200}}, 5},
                      // One entry: no fraction to divide by; it takes the later value.
                      SpanCase{"single_entry", 20, 20, 90, 30, {{20, 30}, {21, 1}}, 1},
                      SpanCase{"past_the_end", 508, 516, 0, 80, {{508, 0}, {511, 30}}, 4},
                      SpanCase{"before_the_start", -6, 2, 0, 80, {{0, 60}, {2, 80}}, 3},
                      SpanCase{"clamped_values", 0, 1, -50, 400, {{0, 0}, {1, 255}}, 2}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

TEST(Falloff, DefaultHandlesFallFromFullToNearZero) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.CreateSymWarp(-1, 1, 0, 0, -1, 0, 0, 0.5f);
  // The rebuild replaces the initial table with the active warp's curve. The loop below would fail
  // on the initial one, which jumps back up to 255 halfway.
  EXPECT_EQ(scene.RebuildFalloffTable(), 1);
  EXPECT_EQ(scene.m_falloffTable[0], 255);
  EXPECT_LT(scene.m_falloffTable[511], 8);
  for (int k = 1; k < kQvFalloffEntries; ++k)
    EXPECT_LE(scene.m_falloffTable[k], scene.m_falloffTable[k - 1]) << k;
}

TEST(Falloff, HandlesOutsideTheSquareStayInTheTable) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.CreateSymWarp(-1, 1, 0, 0, -1, 0, 0, 0.5f);
  QvSymWarp& w = scene.m_symPlanes[0].warps[0];
  w.handle1[0] = -3.0f;
  w.handle1[1] = 4.0f;
  w.handle2[0] = 5.0f;
  w.handle2[1] = -2.0f;
  // Such handles can carry the curve outside the unit square. The return of 1 shows that the
  // rebuild still ran; the resulting entries are not pinned.
  EXPECT_EQ(scene.RebuildFalloffTable(), 1);
  w.handle1[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(scene.RebuildFalloffTable(), 1);
}

TEST(Falloff, WithoutAnActiveWarpTheTableStays) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  const QvFalloffTable before = scene.m_falloffTable;
  EXPECT_EQ(scene.RebuildFalloffTable(), 0);
  scene.CreateSymWarp(-1, 1, 0, 0, -1, 0, 0, 0.5f);
  // GetActiveWarp answers 0 for this list just as it does when warp 0 is active, so the rebuild
  // has to look at the flag itself to refuse here.
  scene.m_symPlanes[0].warps[0].active = 0;
  EXPECT_EQ(scene.RebuildFalloffTable(), 0);
  EXPECT_TRUE(scene.m_falloffTable == before);
  scene.m_symPlanes.clear();
  EXPECT_EQ(scene.RebuildFalloffTable(), 0);
}

TEST(Falloff, CurveSamplesFollowTheBezier) {
  QvEditScene scene;
  scene.AddDefaultSymPlanes();
  scene.CreateSymWarp(-1, 1, 0, 0, -1, 0, 0, 0.5f);
  scene.SampleFalloffCurve(-1, 0, 0.0f);
  // Each sample moves the current point to the previous one before storing its own, so the order
  // of these calls matters: the point for 0 ends up as the previous one.
  scene.SampleFalloffCurve(-1, 0, 0.5f);
  EXPECT_FLOAT_EQ(scene.m_falloffPrevious[0], 0.0f);
  EXPECT_FLOAT_EQ(scene.m_falloffPrevious[1], 1.0f);
  EXPECT_FLOAT_EQ(scene.m_falloffCurrent[0], 0.5f);
  EXPECT_FLOAT_EQ(scene.m_falloffCurrent[1], 0.5f);
}

}  // namespace
