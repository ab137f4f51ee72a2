// Loading a reference into the scene: unit space, up axis, keeping the scene
// in place on the reference, the octree built on demand, and failures that
// leave the previous reference in use.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

class ReferenceLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    box = WriteBoxReference(dir.Path("box.obj"));
    scene.m_historyPath = dir.Path("h.cfg");
    scene.m_countersPath = dir.Path("d.cfg");
    scene.AddDefaultSymPlanes();
  }
  // A box from (0, 0, 0) to (8, 4, 4): centre (4, 2, 2), scale 0.25.
  std::string WriteWideBox() {
    const std::string path = dir.Path("wide.obj");
    WriteFileText(path,
                  "v 0 0 0\nv 8 0 0\nv 8 4 0\nv 0 4 0\nv 0 0 4\nv 8 0 4\nv 8 4 4\nv 0 4 4\n"
                  "f 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\nf 5 6 7 8\n");
    return path;
  }
  QvTempDir dir;
  std::string box;
  QvFileTestScene scene;
};

class CountingChooser : public QvFileChooser {
 public:
  bool ChooseFile(Mode, const std::string& title, const std::string&, const std::string&,
                  const std::string&, std::string&) override {
    titles.push_back(title);
    return false;
  }
  std::vector<std::string> titles;
};

}  // namespace

TEST_F(ReferenceLoad, ScalesTheReferenceIntoTheUnitSpace) {
  ASSERT_EQ(scene.LoadReferenceMesh(WriteWideBox().c_str(), 1), 1);
  EXPECT_EQ(scene.m_referenceLoaded, 1);
  EXPECT_DOUBLE_EQ(scene.m_unitScale, 0.25);
  EXPECT_FLOAT_EQ(scene.m_referenceCentre.x, 4.0f);
  EXPECT_FLOAT_EQ(scene.m_referenceCentre.y, 2.0f);
  EXPECT_EQ(scene.m_referenceName, "wide.obj");
  EXPECT_EQ(scene.m_toolChainMode, 3);
  EXPECT_FLOAT_EQ(scene.m_reference->vertices[3 * 2], 1.0f);  // x of vertex 2: (8 - 4) / 4
  EXPECT_NE(
      std::find(scene.recorder.codes.begin(), scene.recorder.codes.end(), NOTIFY_REFERENCE_LOADED),
      scene.recorder.codes.end());
  // The built-in planes pass through the reference's own origin.
  const int yz = scene.FindSymPlane("YZ");
  ASSERT_GE(yz, 0);
  EXPECT_FLOAT_EQ(scene.m_symPlanes[yz].point[0], -1.0f);
}

TEST_F(ReferenceLoad, ZUpTurnsTheModelBeforeScaling) {
  ASSERT_EQ(scene.LoadReferenceMesh(WriteWideBox().c_str(), 0), 1);
  // (x, y, z) -> (x, z, -y): the box spans y 0..4 and z -4..0 before scaling.
  EXPECT_FLOAT_EQ(scene.m_referenceCentre.z, -2.0f);
  EXPECT_FLOAT_EQ(scene.m_referenceCentre.y, 2.0f);
}

TEST_F(ReferenceLoad, TheSceneKeepsItsPlaceOnTheReference) {
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);  // centre (1, 1, 1), scale 1
  const int v = scene.AddVertexAt(0.5f, -0.5f, 1.0f);     // reference point (1.5, 0.5, 2)
  ASSERT_EQ(scene.LoadReferenceMesh(WriteWideBox().c_str(), 1), 1);
  EXPECT_FLOAT_EQ(scene.m_vertices[v].x, (1.5f - 4.0f) * 0.25f);
  EXPECT_FLOAT_EQ(scene.m_vertices[v].y, (0.5f - 2.0f) * 0.25f);
  EXPECT_FLOAT_EQ(scene.m_vertices[v].z, (2.0f - 2.0f) * 0.25f);
}

TEST_F(ReferenceLoad, ReloadWithTheOtherAxisTurnsTheScene) {
  const std::string wide = WriteWideBox();
  ASSERT_EQ(scene.LoadReferenceMesh(wide.c_str(), 1), 1);
  const int v = scene.AddVertexAt(0.25f, 0.5f, -0.25f);  // reference point (5, 4, 1)
  scene.m_yUp = 0;
  scene.ReloadReferenceMesh();
  // Turned with the model, (5, 4, 1) -> (5, 1, -4); the new centre is (4, 2, -2).
  EXPECT_FLOAT_EQ(scene.m_vertices[v].x, (5.0f - 4.0f) * 0.25f);
  EXPECT_FLOAT_EQ(scene.m_vertices[v].y, (1.0f - 2.0f) * 0.25f);
  EXPECT_FLOAT_EQ(scene.m_vertices[v].z, (-4.0f + 2.0f) * 0.25f);
  EXPECT_EQ(scene.recorder.codes.back(), NOTIFY_REFERENCE_RELOADED);
}

TEST_F(ReferenceLoad, AFailedLoadKeepsThePreviousReference) {
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  scene.EnsureReferenceOctree();
  ASSERT_NE(scene.m_octree, nullptr);
  const QvObjModel* model = scene.m_reference;
  const QvOctree* octree = scene.m_octree;
  const int v = scene.AddVertexAt(0.5f, 0.25f, 0.125f);
  CountingChooser chooser;
  scene.m_fileChooser = &chooser;
  const std::string broken = dir.Path("broken.obj");
  WriteFileText(broken, "v 0 0 0\nf 1 2 3\n");
  for (const std::string& path : {dir.Path("missing.obj"), broken, dir.Path("ref.txt")}) {
    scene.messages.clear();
    EXPECT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 0) << path;
    EXPECT_EQ(scene.m_reference, model);
    EXPECT_EQ(scene.m_octree, octree);
    EXPECT_EQ(scene.m_referenceLoaded, 1);
    EXPECT_EQ(scene.m_referencePath, box);
    EXPECT_FLOAT_EQ(scene.m_vertices[v].x, 0.5f);
    EXPECT_FLOAT_EQ(scene.m_vertices[v].z, 0.125f);
    EXPECT_EQ(scene.messages,
              std::vector<std::string>{"Could not open " + path + ". Please locate it."});
  }
  // Each failure offered the dialog to locate the file.
  EXPECT_EQ(chooser.titles.size(), 3u);
  EXPECT_EQ(chooser.titles[0], "Load Highres Reference Mesh");
}

TEST_F(ReferenceLoad, TheOctreeIsBuiltOnceOnDemand) {
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  EXPECT_EQ(scene.m_octree, nullptr);
  scene.EnsureReferenceOctree();
  const QvOctree* first = scene.m_octree;
  ASSERT_NE(first, nullptr);
  scene.EnsureReferenceOctree();
  EXPECT_EQ(scene.m_octree, first);
  // It finds the box's top face.
  const float origin[3] = {0.0f, 0.0f, 5.0f};
  const float down[3] = {0.0f, 0.0f, -1.0f};
  QvOctreeHit hit;
  EXPECT_EQ(scene.m_octree->RayCastHit(origin, down, &hit), 1);
  EXPECT_NEAR(hit.point[2], 1.0f, 1e-5f);
  // A new reference drops the octree.
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  EXPECT_EQ(scene.m_octree, nullptr);
}

TEST_F(ReferenceLoad, HiddenGroupsStayOutOfTheOctree) {
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  for (QvObjGroup* g = scene.m_reference->groups; g; g = g->next) {
    if (g->name == "top") g->visible = 0;
  }
  scene.EnsureReferenceOctree();
  const float origin[3] = {0.0f, 0.0f, 5.0f};
  const float down[3] = {0.0f, 0.0f, -1.0f};
  QvOctreeHit hit;
  ASSERT_EQ(scene.m_octree->RayCastHit(origin, down, &hit), 1);
  EXPECT_NEAR(hit.point[2], -1.0f, 1e-5f);  // through the hidden top to the bottom
}

TEST_F(ReferenceLoad, PlyReferencesLoad) {
  const std::string path = std::string(QV_SAMPLES_DIR) + "/box_ascii.ply";
  ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 1);
  EXPECT_GT(scene.m_reference->triangleCount, 0u);
}

TEST_F(ReferenceLoad, ACancelledDialogLoadsNothing) {
  CountingChooser chooser;
  scene.m_fileChooser = &chooser;
  EXPECT_EQ(scene.LoadReferenceMesh(nullptr, 1), 0);
  EXPECT_EQ(scene.m_reference, nullptr);
  EXPECT_EQ(scene.m_referenceLoaded, 0);
  EXPECT_EQ(
      std::find(scene.recorder.codes.begin(), scene.recorder.codes.end(), NOTIFY_REFERENCE_LOADED),
      scene.recorder.codes.end());
}

TEST_F(ReferenceLoad, TheConformCacheCoversEveryTriangle) {
  scene.m_threadCount = 3;
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  ASSERT_EQ(scene.m_conformCache.size(), scene.m_reference->triangleCount);
  for (size_t i = 0; i < scene.m_conformCache.size(); ++i) {
    EXPECT_EQ(scene.m_conformCache[i].triangle, static_cast<int>(i));
    EXPECT_GT(scene.m_conformCache[i].radius2, 0.0f);
  }
  // A failed load keeps the cache of the reference in use.
  EXPECT_EQ(scene.LoadReferenceMesh(dir.Path("missing.obj").c_str(), 1), 0);
  EXPECT_EQ(scene.m_conformCache.size(), scene.m_reference->triangleCount);
}

TEST_F(ReferenceLoad, OnlyADialogLoadLogsTimingLines) {
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  EXPECT_EQ(scene.LogText().find("Unitized in "), std::string::npos);

  class Answer : public QvFileChooser {
   public:
    explicit Answer(std::string path) : m_path(std::move(path)) {}
    bool ChooseFile(Mode, const std::string&, const std::string& folder, const std::string&,
                    const std::string& wildcard, std::string& path) override {
      folders.push_back(folder);
      wildcards.push_back(wildcard);
      path = m_path;
      return true;
    }
    std::vector<std::string> folders, wildcards;

   private:
    std::string m_path;
  } answer(box);
  scene.m_projectFolder = "/projects/p";
  scene.m_fileChooser = &answer;
  ASSERT_EQ(scene.LoadReferenceMesh(nullptr, 1), 1);
  const std::string log = scene.LogText();
  for (const char* line :
       {"Unitized in ", "Facet normals in ", "Vertex normals in ", "Build spheres in "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  ASSERT_EQ(answer.folders.size(), 1u);
  EXPECT_EQ(answer.folders[0], "/projects/p/Meshes");
  EXPECT_EQ(answer.wildcards[0], "Alias OBJ files (*.obj)|*.obj|PLY files (*.ply)|*.ply");
}
