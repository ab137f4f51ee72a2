// Loading a reference into the scene: unit space, up axis, keeping the scene
// in place on the reference, the octree built on demand, and failures that
// leave the previous reference in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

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
  bool ChooseFile(Mode, const std::string& title, const std::string& folder, const std::string&,
                  const std::string& wildcard, std::string&) override {
    titles.push_back(title);
    folders.push_back(folder);
    wildcards.push_back(wildcard);
    return false;
  }
  std::vector<std::string> titles, folders, wildcards;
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
  const std::string folder = dir.Path("meshes.obj");
  std::filesystem::create_directory(folder);
  const std::string text = dir.Path("ref.txt");
  WriteFileText(text, "v 0 0 0\n");
  // 2^64 + 3, which a wrapping product read as vertex 3 and as 3 vertices.
  const std::string wrapping = dir.Path("wrapping.obj");
  WriteFileText(wrapping, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 18446744073709551619\n");
  const std::string wrappingPly = dir.Path("wrapping.ply");
  WriteFileText(wrappingPly,
                "ply\nformat ascii 1.0\nelement vertex 18446744073709551619\nproperty float x\n"
                "property float y\nproperty float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n");
  // The message keeps its first line and adds the reader's reason, with the
  // line of the file where it stopped.
  const struct {
    std::string path, reasonStart;
  } cases[] = {
      {dir.Path("missing.obj"), "file does not exist"},
      {folder, "is a folder"},
      {broken, broken + ":2: vertex index 2"},
      {text, "not an OBJ or PLY file"},
      {wrapping, wrapping + ":4: face corner \"18446744073709551619\" holds an index too large"},
      {wrappingPly, wrappingPly + ": element count too large"}};
  for (const auto& c : cases) {
    scene.messages.clear();
    const size_t logBefore = scene.LogText().size();
    EXPECT_EQ(scene.LoadReferenceMesh(c.path.c_str(), 1), 0) << c.path;
    // The log's line for a file named by path gives the reader's reason:
    // only a missing file is said not to exist.
    const std::string logged = scene.LogText().substr(logBefore);
    const size_t at = logged.find("Read error: " + c.reasonStart);
    ASSERT_NE(at, std::string::npos) << logged;
    const std::string rest = ", parameter defined\n" + c.path + "\nNot Ready\n";
    EXPECT_EQ(logged.substr(logged.find('\n', at) - rest.find('\n'), rest.size()), rest) << logged;
    EXPECT_EQ(logged.find("file does not exist") != std::string::npos,
              c.reasonStart == "file does not exist")
        << logged;
    EXPECT_EQ(scene.m_reference, model);
    EXPECT_EQ(scene.m_octree, octree);
    EXPECT_EQ(scene.m_referenceLoaded, 1);
    EXPECT_EQ(scene.m_referencePath, box);
    EXPECT_FLOAT_EQ(scene.m_vertices[v].x, 0.5f);
    EXPECT_FLOAT_EQ(scene.m_vertices[v].z, 0.125f);
    ASSERT_EQ(scene.messages.size(), 1u);
    const std::string first = "Could not open " + c.path + ". Please locate it.\n";
    EXPECT_EQ(scene.messages[0].substr(0, first.size()), first);
    EXPECT_EQ(scene.messages[0].substr(first.size(), c.reasonStart.size()), c.reasonStart);
    EXPECT_EQ(scene.messages[0].find('\n', first.size()), std::string::npos);
  }
  // Each failure offered the dialog to locate the file, in the file's own
  // folder, showing OBJ and PLY files together and, last, all files.
  ASSERT_EQ(chooser.titles.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(chooser.titles[i], "Load Highres Reference Mesh");
    EXPECT_EQ(chooser.folders[i], dir.Dir());
    EXPECT_EQ(chooser.wildcards[i],
              "Reference meshes (*.obj;*.ply)|*.obj;*.ply|Alias OBJ files (*.obj)|*.obj|"
              "PLY files (*.ply)|*.ply|All files (*)|*");
  }
  // A file in a folder that does not exist: the chooser opens in the
  // project's mesh folder instead.
  scene.m_projectFolder = dir.Dir();
  EXPECT_EQ(scene.LoadReferenceMesh(dir.Path("gone/head.obj").c_str(), 1), 0);
  ASSERT_EQ(chooser.folders.size(), std::size(cases) + 1);
  EXPECT_EQ(chooser.folders.back(), dir.Path("Meshes"));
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

TEST_F(ReferenceLoad, WideFacesFanAndLinesAreNamedAsLeftOut) {
  const std::string path = dir.Path("cylinder.obj");
  WriteFileText(path, CappedCylinderObj(32) + "l 1 33\nl 2 34 3\n");
  ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 1);
  // 32 sides of two triangles and two caps of 30.
  EXPECT_EQ(scene.m_reference->triangleCount, 124u);
  EXPECT_NE(scene.LogText().find("Left out 2 l lines (3 edges without a face) of the reference "
                                 "mesh: only its faces are read.\n"),
            std::string::npos)
      << scene.LogText();
}

TEST_F(ReferenceLoad, FacesOfFewerThanThreeCornersAreNamedAsLeftOut) {
  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"short.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1\nf 1 2 3\nf 3 4\nf 1 3 4\n"},
      {"short.ply",
       "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
       "property float z\nelement face 3\nproperty list uchar int vertex_indices\nend_header\n"
       "0 0 0\n1 0 0\n1 1 0\n0 1 1\n3 0 1 2\n2 2 3\n3 0 2 3\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path(c.file);
    WriteFileText(path, c.text);
    ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 1) << c.file;
    EXPECT_EQ(scene.m_reference->triangleCount, 2u) << c.file;
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find("Left out 1 face of the reference mesh with fewer than three corners.\n"),
              std::string::npos)
        << c.file << ": " << log;
  }
}

TEST_F(ReferenceLoad, WhatTheReadersLeaveOutIsNamedInTheLog) {
  struct Case {
    const char* file;
    const char* text;
    uint32_t triangles;
    const char* line;
  };
  const Case cases[] = {
      {"curves.obj", "v 0 0 0\rv 1 0 0\rv 1 1 0\rcstype bspline\rcurv 0 1 1 2\rf 1 2 3\r", 1,
       "Left out 2 lines of the reference mesh that are not read (the first: \"cstype\").\n"},
      {"strips.ply",
       "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
       "property float z\nelement tristrips 1\nproperty list int int vertex_indices\n"
       "element edge 1\nproperty int vertex1\nproperty int vertex2\nend_header\n"
       "0 0 0\n1 0 0\n0 1 0\n1 1 0\n6 0 1 2 3 3 3\n0 1\n",
       2,
       "Left out 1 PLY element of the reference mesh that is not read (edge).\n"
       "Left out 2 triangles of the triangle strips of the reference mesh that repeat a "
       "corner.\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path(c.file);
    WriteFileText(path, c.text);
    ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 1) << c.file;
    EXPECT_EQ(scene.m_reference->triangleCount, c.triangles) << c.file;
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find(c.line), std::string::npos) << c.file << ": " << log;
  }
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

// ==== hidden reference groups and the octree ====

namespace {

// Three groups side by side in the plane z = 0, facing +z, each a strip of
// two quads (four triangles): "first" holds triangles 0..3, "middle" 4..7,
// "last" 8..11. The list runs newest first: last, middle, first, world.
std::string WriteThreeGroupReference(const std::string& path) {
  std::string text;
  for (int i = 0; i <= 6; ++i) {
    text += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\n";
  }
  const char* names[3] = {"first", "middle", "last"};
  for (int g = 0; g < 3; ++g) {
    text += std::string("g ") + names[g] + "\n";
    for (int q = 2 * g; q < 2 * g + 2; ++q) {
      const int a = 2 * q + 1;  // (q, 0); a + 1 = (q, 1); a + 2 = (q + 1, 0)
      text += "f " + std::to_string(a) + " " + std::to_string(a + 2) + " " + std::to_string(a + 3) +
              " " + std::to_string(a + 1) + "\n";
    }
  }
  WriteFileText(path, text);
  return path;
}

const char* const kThreeGroups[3] = {"first", "middle", "last"};

// The nearest triangle of a visible group that a ray straight down through
// (x, y) meets, found by testing every triangle of the model; -1 for none.
int ScanDown(const QvObjModel& model, float x, float y, float* hitZ) {
  int best = -1;
  float bestZ = -1e30f;
  for (const QvObjGroup* g = model.groups; g; g = g->next) {
    if (!g->visible) continue;
    for (int t : g->triangles) {
      float p[3][3];
      for (int k = 0; k < 3; ++k) {
        const int v = model.triangles[t].vertexIndices[k];
        for (int a = 0; a < 3; ++a) p[k][a] = model.vertices[3 * static_cast<size_t>(v) + a];
      }
      // Barycentric weights of (x, y) in the triangle's shadow on z = 0.
      const float d =
          (p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]);
      if (d == 0.0f) continue;
      const float w0 =
          ((p[1][1] - p[2][1]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (y - p[2][1])) / d;
      const float w1 =
          ((p[2][1] - p[0][1]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (y - p[2][1])) / d;
      const float w2 = 1.0f - w0 - w1;
      if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
      const float z = w0 * p[0][2] + w1 * p[1][2] + w2 * p[2][2];
      if (best < 0 || z > bestZ) {
        best = t;
        bestZ = z;
      }
    }
  }
  if (hitZ) *hitZ = bestZ;
  return best;
}

std::string GroupOfTriangle(const QvObjModel& model, int triangle) {
  for (const QvObjGroup* g = model.groups; g; g = g->next) {
    for (int t : g->triangles) {
      if (t == triangle) return g->name;
    }
  }
  return "";
}

// The centre of a group's triangles, in the unit space.
QvVertex GroupCentre(const QvObjModel& model, const char* name) {
  const QvObjGroup* g = QvObjModel::FindGroup(&model, name);
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int t : g->triangles) {
    for (int k = 0; k < 3; ++k) {
      const int v = model.triangles[t].vertexIndices[k];
      for (int a = 0; a < 3; ++a) sum[a] += model.vertices[3 * static_cast<size_t>(v) + a];
      ++n;
    }
  }
  return QvVertex(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                  static_cast<float>(sum[2] / n));
}

class HiddenGroups : public ReferenceLoad {
 protected:
  void SetUp() override {
    ReferenceLoad::SetUp();
    ASSERT_EQ(scene.LoadReferenceMesh(WriteThreeGroupReference(dir.Path("three.obj")).c_str(), 1),
              1);
    ASSERT_EQ(scene.m_reference->triangleCount, 12u);
    // Looking straight down -z, as the surface picks do.
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.m_rotX = 0;
    scene.m_rotY = 0;
    scene.ResetView();
  }
  // Hides the groups whose bit is set in mask (bit 0 "first") and drops the
  // octree, as the groups window does, so the next query builds a new one.
  void Hide(int mask) {
    for (int g = 0; g < 3; ++g) {
      QvObjModel::FindGroup(scene.m_reference, kThreeGroups[g])->visible = (mask >> g) & 1 ? 0 : 1;
    }
    scene.DeleteOctree();
  }
  static std::string Describe(int mask) {
    std::string text = "hidden:";
    for (int g = 0; g < 3; ++g) {
      if ((mask >> g) & 1) text += std::string(" ") + kThreeGroups[g];
    }
    return text;
  }
};

}  // namespace

// Every combination of hidden groups, with leaves of one triangle and with
// the usual leaf size: the octree holds exactly the visible triangles, and a
// grid of rays finds what a scan of the visible triangles finds.
TEST_F(HiddenGroups, TheOctreeHoldsExactlyTheVisibleTriangles) {
  for (int maxTris : {1, 32}) {
    scene.m_octreeMaxTris = maxTris;
    for (int mask = 0; mask < 8; ++mask) {
      SCOPED_TRACE(Describe(mask) + ", leaves of " + std::to_string(maxTris));
      Hide(mask);
      scene.EnsureReferenceOctree();
      ASSERT_NE(scene.m_octree, nullptr);
      std::vector<int> visible;
      for (int t = 0; t < 12; ++t) {
        const std::string group = GroupOfTriangle(*scene.m_reference, t);
        for (int g = 0; g < 3; ++g) {
          if (group == kThreeGroups[g] && !((mask >> g) & 1)) visible.push_back(t);
        }
      }
      EXPECT_EQ(scene.m_octree->triangleIndices, visible);

      const float down[3] = {0.0f, 0.0f, -1.0f};
      for (int i = 0; i <= 24; ++i) {
        for (int j = 0; j <= 6; ++j) {
          const float x = -1.2f + 0.1f * static_cast<float>(i);
          const float y = -0.3f + 0.1f * static_cast<float>(j);
          float z = 0.0f;
          const int expected = ScanDown(*scene.m_reference, x, y, &z);
          const float origin[3] = {x, y, 2.0f};
          QvOctreeHit hit;
          const int found = scene.m_octree->RayCastHit(origin, down, &hit);
          ASSERT_EQ(found, expected >= 0 ? 1 : 0) << "ray at " << x << ", " << y;
          if (expected >= 0) {
            EXPECT_EQ(GroupOfTriangle(*scene.m_reference, hit.triangle),
                      GroupOfTriangle(*scene.m_reference, expected))
                << "ray at " << x << ", " << y;
            EXPECT_NEAR(hit.point[2], z, 1e-5f);
          }
        }
      }
    }
  }
}

// The first pick after hiding a group builds the octree: the pointer over a
// visible group hits it, over a hidden one finds nothing; conforming a point
// above a group lands on it when it is visible and on a visible one always.
TEST_F(HiddenGroups, PickingAndConformingFindTheVisibleGroups) {
  scene.m_octreeMaxTris = 1;
  for (int mask = 0; mask < 8; ++mask) {
    SCOPED_TRACE(Describe(mask));
    Hide(mask);
    for (int g = 0; g < 3; ++g) {
      const bool shown = !((mask >> g) & 1);
      const QvVertex centre = GroupCentre(*scene.m_reference, kThreeGroups[g]);
      int x = 0, y = 0;
      scene.ProjectPoint(centre, 0, x, y);
      scene.PickSurfaceUnderCursor(x, y);
      ASSERT_EQ(scene.m_brushHitValid, shown ? 1 : 0) << kThreeGroups[g];
      if (shown) {
        EXPECT_NEAR(scene.m_brushHit.x, centre.x, 0.02f) << kThreeGroups[g];
        EXPECT_NEAR(scene.m_brushHit.z, 0.0f, 1e-5f) << kThreeGroups[g];
      }

      QvVertex above = centre;
      above.z = 0.1f;
      QvVertex out;
      const int triangle = scene.ConformVertex(above, &out);
      if (mask == 7) {
        EXPECT_EQ(triangle, -1) << "nothing is visible";
        continue;
      }
      ASSERT_GE(triangle, 0) << kThreeGroups[g];
      const std::string landed = GroupOfTriangle(*scene.m_reference, triangle);
      if (shown) {
        EXPECT_EQ(landed, kThreeGroups[g]);
        EXPECT_NEAR(out.x, centre.x, 1e-5f);
        EXPECT_NEAR(out.z, 0.0f, 1e-5f);
      } else {
        EXPECT_NE(landed, kThreeGroups[g]);
        EXPECT_TRUE(QvObjModel::FindGroup(scene.m_reference, landed)->visible);
      }
    }
  }
}
