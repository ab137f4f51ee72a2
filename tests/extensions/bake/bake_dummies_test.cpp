// Loading the occlusion dummies: every listed file in order, placed in the
// reference's space as the view places its reference, the files that fail
// left out, and the dummy octree over the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BakeReferenceFixture.h"
#include "geometry/QvObjReader.h"

namespace {

// A cube of side 0.4 about c: 12 triangles.
std::string CubeObj(float c) {
  // Corner i takes its x, y and z side from bits 0, 1 and 2 of i. With c = 0, corner 5 (binary
  // 101) is (0.2, -0.2, 0.2).
  std::vector<float> p;
  for (int i = 0; i < 8; ++i) {
    p.push_back(c + (i & 1 ? 0.2f : -0.2f));
    p.push_back(c + (i & 2 ? 0.2f : -0.2f));
    p.push_back(c + (i & 4 ? 0.2f : -0.2f));
  }
  // Zero-based corner numbers, six to a face. The first six use corners 0 to 3, which have bit 2
  // clear, so they form the low z side.
  const std::vector<int> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return ObjText(p, t);
}

// A strip of ten quads along x in the plane z = 0.5: 20 triangles.
std::string StripObj() {
  // Eleven columns of two vertices, 22 in all. Column i holds vertex 2i at y = -0.1 and vertex 2i
  // + 1 at y = 0.1.
  std::vector<float> p;
  for (int i = 0; i <= 10; ++i) {
    const float x = -0.5f + 0.1f * static_cast<float>(i);
    for (float y : {-0.1f, 0.1f}) p.insert(p.end(), {x, y, 0.5f});
  }
  std::vector<int> t;
  // Quad i joins columns i and i + 1, so the last one, i = 9, ends at vertex 21, the last of the
  // list.
  for (int i = 0; i < 10; ++i)
    t.insert(t.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
  return ObjText(p, t);
}

class BakeDummiesTest : public BakeReferenceTest {
 protected:
  void SetUp() override {
    // A reference that is not already in unit space, so that placing shows.
    ASSERT_EQ(scene.LoadReferenceMesh(
                  Write("ref.obj", ObjText({0, 0, 0, 4, 0, 0, 0, 2, 6}, {0, 1, 2})).c_str(), 1),
              1);
    // Drops what loading the reference wrote, so that a test reads only the text of its own load.
    scene.NewLogText();
  }
  // Replaces the whole list, so a second call in one test does not add to the first and List({})
  // empties it.
  void List(const std::vector<std::string>& paths) {
    Maps().ClearItems("dummylist");
    for (const std::string& p : paths) Maps().AppendItem("dummylist", p);
  }
  // A file's triangles as the view would place them.
  std::vector<BakeTriangle> Placed(const std::string& path) {
    // The model is used unchecked, so the path must name a file that reads well.
    std::unique_ptr<QvObjModel> m(QvObjReader::ReadObj(path, nullptr));
    // The centre and scale are read from the facade below, so they are brought up to date first.
    facade.PullSettings();
    std::vector<BakeTriangle> out(m->triangleCount);
    for (uint32_t i = 0; i < m->triangleCount; ++i)
      for (int k = 0; k < 3; ++k) {
        const float* v = &m->vertices[3 * static_cast<size_t>(m->triangles[i].vertexIndices[k])];
        // Shift first, then scale, all in float. The results are compared for exact equality, so
        // another order or a wider type could differ in the last bit.
        out[i].position[k] = BakeVec3{
            (v[0] - static_cast<float>(facade.m_centreX)) * static_cast<float>(facade.m_unitScale),
            (v[1] - static_cast<float>(facade.m_centreY)) * static_cast<float>(facade.m_unitScale),
            (v[2] - static_cast<float>(facade.m_centreZ)) * static_cast<float>(facade.m_unitScale)};
      }
    return out;
  }
};

void ExpectSamePositions(const std::vector<BakeTriangle>& got, size_t from,
                         const std::vector<BakeTriangle>& want) {
  // Keeps the indexing below in range. A failed ASSERT leaves only this helper, and the calling
  // test goes on.
  ASSERT_GE(got.size(), from + want.size());
  for (size_t i = 0; i < want.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(got[from + i].position[k].x, want[i].position[k].x) << i;
      EXPECT_EQ(got[from + i].position[k].y, want[i].position[k].y) << i;
      EXPECT_EQ(got[from + i].position[k].z, want[i].position[k].z) << i;
    }
}

TEST_F(BakeDummiesTest, TwoFilesGiveTheirTrianglesInListOrder) {
  const std::string cube = Write("cube.obj", CubeObj(0.0f));
  const std::string strip = Write("strip.obj", StripObj());
  List({cube, strip});
  bake.LoadOcclusionDummies();
  const std::vector<BakeTriangle>& all = bake.DummyTriangles();
  ASSERT_EQ(all.size(), 32u);
  ExpectSamePositions(all, 0, Placed(cube));
  // The strip starts at 12, right after the cube's 12 triangles, and its 20 bring the total to 32.
  ExpectSamePositions(all, 12, Placed(strip));
  ASSERT_TRUE(bake.m_reference.dummyOctree);
  const std::string log = scene.NewLogText();
  const std::string head = "Generating dummy render data...\nLoading " + cube +
                           "...\ndone\nLoading " + strip +
                           "...\ndone\nDone loading meshes, generating render data...\n"
                           "Adding 32 triangles to the dummy octree...\n"
                           "Initializing triangle indices...\n";
  // Only the beginning and the end of the log are fixed. The lines that the octree's building
  // writes in between may vary.
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  const std::string tail = "done generating dummy renderdata\n";
  // Without this a log shorter than the tail would wrap the unsigned subtraction below, and substr
  // would throw.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);

  // The dummies occlude where they are: just under the strip's first
  // triangle, looking up, but not looking down.
  float o[3] = {0.0f, 0.0f, 0.0f};
  // Averages the three corners, which gives a point inside the triangle and away from its edges.
  for (const BakeVec3& p : all[12].position) {
    o[0] += p.x / 3.0f;
    o[1] += p.y / 3.0f;
    o[2] += p.z / 3.0f;
  }
  // The start lies 0.02 under the strip, nearer than the 0.05 given to both rays. The cube cannot
  // disturb the downward ray: before placing, its x starts at -0.2, while this point's x is about
  // -0.47.
  o[2] -= 0.02f;
  const float up[3] = {0.0f, 0.0f, 1.0f}, down[3] = {0.0f, 0.0f, -1.0f};
  EXPECT_TRUE(bake.m_reference.dummyOctree->Occluded(o, up, 0.0f, 0.05f));
  EXPECT_FALSE(bake.m_reference.dummyOctree->Occluded(o, down, 0.0f, 0.05f));
}

TEST_F(BakeDummiesTest, AFileThatFailsIsLoggedAndTheNextStillLoads) {
  const std::string missing = dir.Path("missing.obj");
  const std::string strip = Write("strip.obj", StripObj());
  List({missing, strip});
  bake.LoadOcclusionDummies();
  EXPECT_EQ(bake.DummyTriangles().size(), 20u);
  EXPECT_TRUE(bake.m_reference.dummyOctree);
  const std::string log = scene.NewLogText();
  // "done" follows a failed file too; the error line after it is what tells the failure.
  EXPECT_NE(log.find("Loading " + missing +
                     "...\ndone\nError loading ambient occlusion dummy: " + missing + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Adding 20 triangles to the dummy octree...\n"), std::string::npos);
}

TEST_F(BakeDummiesTest, NoReadableFileLeavesNoOctree) {
  // Two ways to fail: a file that does not exist, and one whose face names vertices that it never
  // defines.
  List({dir.Path("missing.obj"), Write("broken.obj", "f 1 2 3\n")});
  bake.LoadOcclusionDummies();
  EXPECT_TRUE(bake.DummyTriangles().empty());
  EXPECT_FALSE(bake.m_reference.dummyOctree);
  const std::string log = scene.NewLogText();
  // With no triangles the octree step is skipped along with its log line, but the closing line is
  // still written.
  EXPECT_EQ(log.find("dummy octree"), std::string::npos);
  EXPECT_NE(log.find("done generating dummy renderdata\n"), std::string::npos);
}

TEST_F(BakeDummiesTest, AnEmptiedListDropsTheDummies) {
  List({Write("cube.obj", CubeObj(0.0f))});
  bake.LoadOcclusionDummies();
  ASSERT_EQ(bake.DummyTriangles().size(), 12u);
  // Kept to compare after the second load. Dropping the dummies must change the revision too,
  // though by how much is left open.
  const unsigned revision = bake.m_reference.dummyRevision;
  bake.m_display.dummyListExists = 1;  // as the drawing leaves it
  List({});
  // Discards the first load's text, since the log is compared whole at the end.
  scene.NewLogText();
  bake.LoadOcclusionDummies();
  EXPECT_TRUE(bake.DummyTriangles().empty());
  EXPECT_FALSE(bake.m_reference.dummyOctree);
  EXPECT_NE(bake.m_reference.dummyRevision, revision);
  EXPECT_EQ(scene.NewLogText(),
            "Generating dummy render data...\nDeleting old render data...\ndone\n");
}

// The octree window's limits as they stand at each load.
TEST_F(BakeDummiesTest, ReloadTakesTheWindowsLimitsAgain) {
  List({Write("cube.obj", CubeObj(0.0f)), Write("strip.obj", StripObj())});
  // All 32 triangles fit under a limit of 1000, so the root stays the only node. A limit of 2
  // forces it to split.
  OctreeWindow().SetInt("maxtris", 1000);
  bake.LoadOcclusionDummies();
  ASSERT_TRUE(bake.m_reference.dummyOctree);
  EXPECT_EQ(bake.m_reference.dummyOctree->Tree().nodeCount, 1);
  OctreeWindow().SetInt("maxtris", 2);
  bake.LoadOcclusionDummies();
  ASSERT_TRUE(bake.m_reference.dummyOctree);
  EXPECT_GT(bake.m_reference.dummyOctree->Tree().nodeCount, 1);
}

// Dummies read from a Z-up file are turned as the view turned its reference:
// the reference file itself, loaded as a dummy, lies on the reference.
TEST_F(BakeReferenceTest, ZUpDummiesLieOnTheViewsReference) {
  // The cube has the same extent on each axis, so vertex 9 at (9, 1, 2) is added to make the
  // extents differ. Face 1 9 5 ties it in as the 13th triangle.
  const std::string path = Write("tilted.obj", CubeObj(3.0f) + "v 9 1 2\nf 1 9 5\n");
  ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 0), 1);
  Maps().AppendItem("dummylist", path);
  bake.LoadOcclusionDummies();
  const QvObjModel& view = *scene.m_reference;
  const std::vector<BakeTriangle>& dummies = bake.DummyTriangles();
  // The loop indexes the dummies by the view's triangle count, so the sizes must agree before it
  // runs.
  ASSERT_EQ(dummies.size(), view.triangleCount);
  for (uint32_t t = 0; t < view.triangleCount; ++t)
    for (int k = 0; k < 3; ++k) {
      // The view's vertices are already turned and placed, so they are compared as they stand, bit
      // for bit.
      const float* v = &view.vertices[3 * static_cast<size_t>(view.triangles[t].vertexIndices[k])];
      EXPECT_EQ(dummies[t].position[k].x, v[0]);
      EXPECT_EQ(dummies[t].position[k].y, v[1]);
      EXPECT_EQ(dummies[t].position[k].z, v[2]);
    }
}

}  // namespace
