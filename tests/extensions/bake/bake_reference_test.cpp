// Preparing the bake reference: the view's reference with its shown groups
// and their colours, a custom reference placed in the view's space (Y-up
// and Z-up), the limits of the octree window, and the failures of a custom
// file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BakeReferenceFixture.h"
#include "BakeUnusableReferences.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// Serves as the view's reference where a test needs one; its 15744 triangles set it apart from the
// tiny custom meshes.
const std::string kHead = std::string(QV_SAMPLES_DIR) + "/head_colors_binary.ply";

// Two unit squares side by side in z = 0, each of two triangles: group "a"
// (triangles of x in [0, 1]) and group "b" (x in [1, 2]).
std::string TwoGroupObj() {
  // Group b reuses the vertices 2 and 3 of the shared side. Triangles 0 and 1 belong to a, 2 and 3
  // to b.
  return "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
         "g a\nf 1 2 3\nf 1 3 4\ng b\nf 2 5 6\nf 2 6 3\n";
}

// Averages the three corners. Vertex indices count from 1 and slot 0 of the vertex array is
// unused, so an index times 3 is the offset with nothing subtracted.
void Centroid(const QvObjModel& m, int triangle, float* out) {
  out[0] = out[1] = out[2] = 0.0f;
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a)
      out[a] +=
          m.vertices[3 * static_cast<size_t>(m.triangles[triangle].vertexIndices[k]) + a] / 3.0f;
}

class BakeViewReferenceTest : public BakeReferenceTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(scene.LoadReferenceMesh(Write("two.obj", TwoGroupObj()).c_str(), 1), 1);
    // Takes the lines of the load out of the way, so the next call returns only what the
    // preparation logs.
    scene.NewLogText();
  }
};

TEST_F(BakeViewReferenceTest, HiddenGroupIsLeftOutAndShownOneCarriesItsColour) {
  QvObjGroup* a = QvObjModel::FindGroup(scene.m_reference, "a");
  QvObjGroup* b = QvObjModel::FindGroup(scene.m_reference, "b");
  ASSERT_TRUE(a && b);
  b->visible = 0;
  // Visibility and colour are set after the load and before the preparation, which has to pick
  // both up from the groups.
  a->colour[0] = 200, a->colour[1] = 20, a->colour[2] = 7;
  ASSERT_TRUE(bake.PrepareReference());
  EXPECT_EQ(bake.m_reference.referenceModel, scene.m_reference);
  // The count is that of the whole model, hidden group included; only the octree leaves the hidden
  // triangles out, as the log's 2 shows.
  EXPECT_EQ(bake.m_reference.referenceTriangleCount, 4);
  ASSERT_TRUE(bake.m_reference.referenceOctree);
  EXPECT_EQ(&bake.m_reference.referenceOctree->Model(), scene.m_reference);
  const std::string log = scene.NewLogText();
  EXPECT_NE(log.find("Source mesh has 4 triangles\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Adding 2 triangles to the octree...\n"), std::string::npos) << log;

  // Straight down onto the middle of each triangle: only group a's are hit.
  const float down[3] = {0.0f, 0.0f, -1.0f};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    float o[3];
    Centroid(*scene.m_reference, t, o);
    // The triangles lie in z = 0, so the ray starts half a unit above its target.
    o[2] += 0.5f;
    QvOctreeHit hit;
    // Red 200 was given to group a only, after loading, so a triangle has it only if the
    // preparation copied it there. Had it not, shown would be false for group a too, and its hits
    // would fail the check below.
    const bool shown = scene.m_reference->triangles[static_cast<size_t>(t)].colour[0] == 200;
    ASSERT_EQ(
        bake.m_reference.referenceOctree->CastRay(o, down, 1.0f, RULE_BOTH_SIDES, &hit, nullptr),
        shown);
    // A miss leaves no hit to compare.
    if (!shown) continue;
    EXPECT_EQ(hit.triangle, t);
    EXPECT_EQ(hit.colour[0], 200);
    EXPECT_EQ(hit.colour[1], 20);
    EXPECT_EQ(hit.colour[2], 7);
  }
}

TEST_F(BakeViewReferenceTest, LogsEveryStepWithTheWindowsLimits) {
  // The largest leaf size is one over the divisions, 1 / 32 = 0.031250 in the log, while the
  // triangle limit of 7 is passed on as it is.
  OctreeWindow().SetInt("maxdivs", 32);
  OctreeWindow().SetInt("maxtris", 7);
  ASSERT_TRUE(bake.PrepareReference());
  const std::string log = scene.NewLogText();
  const std::string expected =
      "Source mesh has 4 triangles\n"
      "Initialize reference mesh...\ndone\n"
      "Adding 4 triangles to the octree...\n"
      "Building acceleration structure...\n"
      "Octree maxleafsize set to 0.031250, maxtrisperleaf set to 7 \n"
      "Initializing triangle indices...\ndone\nInit octree root...\nBuilding octree...\ndone\n"
      "Octree nodes: ";
  // Only the start is compared, because the node count and the timing that follow are not fixed
  // here.
  ASSERT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_NE(log.find("Acceleration structure created in  "), std::string::npos);
  // The ending is exactly 10 characters long, with its spaces and the line break.
  EXPECT_EQ(log.substr(log.size() - 10), " seconds \n");
  EXPECT_EQ(bake.m_reference.referenceHasColours, 0);
}

TEST_F(BakeReferenceTest, WithoutAReferenceNothingIsPrepared) {
  EXPECT_FALSE(bake.PrepareReference());
  EXPECT_FALSE(bake.m_reference.referenceOctree);
  EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
}

// ---- custom references -----------------------------------------------------------------------

// The custom reference lands on the view's own load of the same file,
// whichever up axis the view loaded it with.
TEST_F(BakeReferenceTest, CustomReferenceCoincidesWithTheViewsLoad) {
  // The second pass loads the view's reference Z-up, which makes the custom mesh take the extra
  // turn.
  for (int yUp : {1, 0}) {
    SCOPED_TRACE(yUp);
    ASSERT_EQ(scene.LoadReferenceMesh(kHead.c_str(), yUp), 1);
    // On the second pass this octree is left over from the first, so it is dropped before
    // preparing again.
    bake.m_reference.referenceOctree.reset();
    UseCustomReference(kHead);
    scene.NewLogText();
    ASSERT_TRUE(bake.PrepareReference());
    const QvObjModel* custom = bake.m_reference.customReference.get();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(bake.m_reference.referenceModel, custom);
    const QvObjModel& view = *scene.m_reference;
    ASSERT_EQ(custom->vertexCount, view.vertexCount);
    ASSERT_EQ(custom->triangleCount, view.triangleCount);
    float worstPosition = 0.0f, worstNormal = 0.0f;
    // Starts at 3 to skip the unused slot 0, and runs through the last vertex, whose number equals
    // the count.
    for (size_t i = 3; i < 3 * (static_cast<size_t>(view.vertexCount) + 1); ++i)
      worstPosition = std::max(worstPosition, std::fabs(custom->vertices[i] - view.vertices[i]));
    for (uint32_t t = 0; t < view.triangleCount; ++t) {
      // Equal first corners show that the turn did not shift or reverse the corner order in a way
      // that moves that corner.
      EXPECT_EQ(custom->triangles[t].vertexIndices[0], view.triangles[t].vertexIndices[0]);
      for (int k = 0; k < 3; ++k) {
        // Normals are looked up through each model's own indices, so the two may number them
        // differently and still agree.
        const float* n =
            &custom->normals[3 * static_cast<size_t>(custom->triangles[t].normalIndices[k])];
        const float* m = &view.normals[3 * static_cast<size_t>(view.triangles[t].normalIndices[k])];
        for (int a = 0; a < 3; ++a) worstNormal = std::max(worstNormal, std::fabs(n[a] - m[a]));
      }
    }
    EXPECT_LE(worstPosition, 1e-6f);
    EXPECT_LE(worstNormal, 1e-6f);
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find("Loading custom reference mesh...\nReading ply custom ref...\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The custom reference mesh has no normals, creating normals...\n"
                       "pass 1...\npass 2...\ndone\n"),
              std::string::npos);
    // The line must appear exactly when the view was loaded Z-up; for Y-up its absence is checked.
    EXPECT_EQ(log.find("Flipping custom reference mesh...\n") != std::string::npos, yUp == 0);
    EXPECT_NE(log.find("Adjusting custom reference mesh...\ndone\n"), std::string::npos);
    // This file has normals and texture coordinates but no colours.
    EXPECT_EQ(bake.m_reference.referenceHasColours, 0);
  }
}

// Normals given by the file are turned with the positions, never mirrored.
TEST_F(BakeReferenceTest, CustomNormalsTurnWithTheView) {
  // The normal is tilted away from the face's own direction (0, 0, 1), so one computed from the
  // corners could not pass for the one in the file.
  const std::string path =
      Write("normals.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0.6 0.8\nf 1//1 2//1 3//1\n");
  struct Case {
    int yUp;
    float normal[3];
    int firstCorner;
  };
  // Z-up turns (x, y, z) into (x, z, -y), so (0, 0.6, 0.8) becomes (0, 0.8, -0.6). A mirror would
  // leave the last part at +0.6. The first corner stays 1 in both cases because a turn keeps the
  // winding.
  const Case cases[] = {{1, {0.0f, 0.6f, 0.8f}, 1}, {0, {0.0f, 0.8f, -0.6f}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yUp);
    ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), c.yUp), 1);
    bake.m_reference.referenceOctree.reset();
    UseCustomReference(path);
    scene.NewLogText();
    ASSERT_TRUE(bake.PrepareReference());
    const QvObjModel& custom = *bake.m_reference.customReference;
    EXPECT_EQ(scene.NewLogText().find("no normals"), std::string::npos);
    EXPECT_EQ(custom.triangles[0].vertexIndices[0], c.firstCorner);
    const float* n = &custom.normals[3 * static_cast<size_t>(custom.triangles[0].normalIndices[0])];
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(n[a], c.normal[a]);
  }
}

TEST_F(BakeReferenceTest, CustomReferenceWithColoursSetsTheFlag) {
  ASSERT_EQ(scene.LoadReferenceMesh(kHead.c_str(), 1), 1);
  UseCustomReference(Write("coloured.ply",
                           "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                           "property float y\nproperty float z\nproperty uchar red\n"
                           "property uchar green\nproperty uchar blue\nelement face 1\n"
                           "property list uchar int vertex_indices\nend_header\n"
                           "0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n3 0 1 2\n"));
  ASSERT_TRUE(bake.PrepareReference());
  EXPECT_EQ(bake.m_reference.referenceHasColours, 1);
  // One triangle shows that the flag comes from the custom mesh and not from the view's head.
  EXPECT_EQ(bake.m_reference.referenceTriangleCount, 1);
}

TEST_F(BakeReferenceTest, CustomReferenceLoadedAgainFreesTheFirst) {
  ASSERT_EQ(scene.LoadReferenceMesh(kHead.c_str(), 1), 1);
  UseCustomReference(Write("one.obj", ObjText({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
  ASSERT_TRUE(bake.PrepareReference());
  EXPECT_EQ(bake.m_reference.referenceTriangleCount, 1);
  bake.m_reference.referenceOctree.reset();
  // Only the path changes; the custom reference stays switched on from the call above.
  Maps().SetString("reffile", Write("two.obj", TwoGroupObj()));
  scene.NewLogText();
  ASSERT_TRUE(bake.PrepareReference());
  EXPECT_EQ(bake.m_reference.referenceTriangleCount, 4);
  // A search from the end limited to position 0 matches only at the very start, so the old mesh is
  // freed before anything else is logged.
  EXPECT_EQ(scene.NewLogText().rfind("Free custom reference mesh...\ndone\n", 0), 0u);

  // Switched off, the view's reference is taken and the custom one let go.
  bake.m_reference.referenceOctree.reset();
  // The file path stays set, so the switch alone must decide which reference is used.
  Maps().SetBool("usecustomref", false);
  ASSERT_TRUE(bake.PrepareReference());
  EXPECT_EQ(bake.m_reference.referenceModel, scene.m_reference);
  EXPECT_FALSE(bake.m_reference.customReference);
}

// A custom reference that cannot be used prepares nothing for maps, and for
// the subdivision gives way to the view's reference. Either way it is
// switched off and one box and its log line name the file and the reason;
// the next preparation for maps takes the view's reference.
TEST_F(BakeReferenceTest, ACustomReferenceThatCannotBeUsedIsNamedAndSwitchedOff) {
  ASSERT_EQ(scene.LoadReferenceMesh(kHead.c_str(), 1), 1);
  for (const BakeReferenceUse use : {BakeReferenceUse::kMaps, BakeReferenceUse::kSubdivision}) {
    const bool maps = use == BakeReferenceUse::kMaps;
    for (const BakeUnusableReference& c : kBakeUnusableReferences) {
      SCOPED_TRACE(std::string(c.name) + (maps ? " for maps" : " for the subdivision"));
      const std::string path = WriteUnusableReference(dir, c);
      // Needed in each round, because the failure in the round before switched the custom
      // reference off.
      UseCustomReference(path);
      // The round before ended with an octree over the view's reference; left in place, it would
      // spoil the check that a failure for maps builds none.
      bake.m_reference.referenceOctree.reset();
      scene.messages.clear();
      scene.NewLogText();
      // The same bad file returns false for maps and true for the subdivision, which carries on
      // with the view's reference.
      EXPECT_EQ(bake.PrepareReference(use), !maps);
      EXPECT_FALSE(Maps().GetBool("usecustomref"));
      // Both the control in the window and the bake's own copy of the setting must be off.
      EXPECT_EQ(bake.m_reference.useCustomReference, 0);
      EXPECT_FALSE(bake.m_reference.customReference);
      ASSERT_EQ(scene.messages.size(), 1u);
      const std::string& text = scene.messages[0].first;
      EXPECT_EQ(scene.messages[0].second, "Error");
      // The expected text depends on the use as well as on the file and the reason.
      EXPECT_EQ(text, UnusableReferenceMessage(path, c, maps));
      const std::string log = scene.NewLogText();
      EXPECT_NE(log.find(text + "\n"), std::string::npos) << log;
      if (maps) {
        EXPECT_FALSE(bake.m_reference.referenceOctree);
        EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
        // For maps the preparation stops before it reports any source mesh, so no fallback took
        // place.
        EXPECT_EQ(log.find("Source mesh has"), std::string::npos) << log;
        ASSERT_TRUE(bake.PrepareReference(use));
        // The second attempt succeeds without another box, because the custom reference is off by
        // now and its file is not tried again.
        EXPECT_EQ(scene.messages.size(), 1u);
      } else {
        // 15744 is the triangle count of the head, so the view's reference was taken within the
        // same call.
        EXPECT_NE(log.find("Source mesh has 15744 triangles\n"), std::string::npos) << log;
      }
      // Both ways end alike: for maps after the second call, for the subdivision after the first.
      EXPECT_EQ(bake.m_reference.referenceModel, scene.m_reference);
      EXPECT_TRUE(bake.m_reference.referenceOctree);
    }
  }
}

}  // namespace
