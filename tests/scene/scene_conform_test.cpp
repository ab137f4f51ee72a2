// Conforming scene vertices through the conform index the scene keeps with
// its reference: the answers are those of a scan of every triangle, and the
// index follows the reference through loads, reloads, releases and changes
// of the visible groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "geometry/QvConformer.h"
#include "geometry/QvObjModel.h"

namespace {

// A bumpy sphere with, appended, a copy of triangle 0 (every point near it
// is equidistant to both), a triangle with collinear corners and one with
// all three corners in one place; split into three groups.
QvObjModel* MakeReference() {
  QvObjModel* sphere = QvMakeBumpySphere(3);
  std::vector<float> positions;
  std::vector<int> triangles;
  for (uint32_t v = 1; v <= sphere->vertexCount; ++v)
    for (int k = 0; k < 3; ++k) positions.push_back(sphere->vertices[3 * v + k]);
  for (uint32_t t = 0; t < sphere->triangleCount; ++t)
    for (int k = 0; k < 3; ++k) triangles.push_back(sphere->triangles[t].vertexIndices[k] - 1);
  for (int k = 0; k < 3; ++k) triangles.push_back(triangles[k]);
  const int base = static_cast<int>(positions.size() / 3);
  for (float f : {0.0f, 0.0f, 0.99f, 0.0f, 0.0f, 1.2f, 0.0f, 0.0f, 1.5f,  //
                  0.0f, 1.3f, 0.0f, 0.0f, 1.3f, 0.0f, 0.0f, 1.3f, 0.0f})
    positions.push_back(f);
  for (int k = 0; k < 6; ++k) triangles.push_back(base + k);
  QvObjModel::Delete(sphere);
  QvObjModel* model = QvMakeModel(positions, triangles);
  QvSplitIntoGroups(model, 3);
  return model;
}

// Near the surface, at corners and edge midpoints (ties between triangles),
// on the degenerate triangles, anywhere around, and far beyond the cut-off.
std::vector<QvVertex> MakePoints(const QvObjModel* model, int count, unsigned seed) {
  QvTestRandom rnd(seed);
  std::vector<QvVertex> points;
  for (int i = 0; i < count; ++i) {
    // Every twelfth point about the copied triangle.
    const unsigned t = i % 12 == 0 ? model->triangleCount - 3 : rnd.Next() % model->triangleCount;
    const QvObjTriangle& tri = model->triangles[t];
    const float* a = &model->vertices[3 * tri.vertexIndices[0]];
    const float* b = &model->vertices[3 * tri.vertexIndices[1]];
    float p[3];
    float d[3];
    rnd.Direction(d);
    const float off = rnd.Uniform(0.0f, 0.05f);
    for (int k = 0; k < 3; ++k) {
      switch (i % 6) {
        case 0:
          p[k] = a[k] + off * d[k];
          break;
        case 1:
          p[k] = a[k];
          break;
        case 2:
          p[k] = (a[k] + b[k]) * 0.5f;
          break;
        case 3:
          p[k] = rnd.Uniform(-1.5f, 1.5f);
          break;
        case 4:
          p[k] = (i / 6) % 2 ? 40.0f * d[k] : 31.0f * d[k];
          break;  // about the cut-off
        default:
          p[k] = (i / 6) % 2 ? model->vertices[3 * model->vertexCount + k] : 0.0f;
      }
    }
    if (i % 6 == 5 && (i / 6) % 2 == 0) p[2] = 1.3f;  // on the line of the collinear one
    QvVertex v(p[0], p[1], p[2]);
    v.nx = 0.25f;
    v.ny = 0.5f;
    v.nz = 0.75f;
    points.push_back(v);
  }
  return points;
}

struct Answer {
  int triangle;
  QvVertex out;
  int distance;
};

// A fresh job per point, as the scene makes one: without a point found the
// distance reads 0.
Answer Scan(const QvObjModel* model, const QvVertex& p) {
  QvConformJob job(model, nullptr, 3);
  Answer a;
  a.triangle = job.ConformVertex(p, &a.out);
  a.distance = job.lastDistance;
  return a;
}

void ExpectSame(const Answer& want, int triangle, const QvVertex& out, int distance, size_t i) {
  ASSERT_EQ(triangle, want.triangle) << "point " << i;
  EXPECT_EQ(out.x, want.out.x) << "point " << i;
  EXPECT_EQ(out.y, want.out.y) << "point " << i;
  EXPECT_EQ(out.z, want.out.z) << "point " << i;
  EXPECT_EQ(out.nx, want.out.nx) << "point " << i;
  EXPECT_EQ(out.ny, want.out.ny) << "point " << i;
  EXPECT_EQ(out.nz, want.out.nz) << "point " << i;
  EXPECT_EQ(distance, want.distance) << "point " << i;
}

class SceneConform : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.ReleaseReference();
    scene.m_reference = MakeReference();
    scene.m_referenceLoaded = 1;
  }
  // Every point conformed one by one through the scene, against a scan.
  void ExpectScanAnswers(const std::vector<QvVertex>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      const Answer want = Scan(scene.m_reference, points[i]);
      QvVertex out;
      const int triangle = scene.ConformVertex(points[i], &out);
      ExpectSame(want, triangle, out, scene.m_lastConformDistance, i);
      if (HasFailure()) return;
    }
  }
  QvEditScene scene;
};

}  // namespace

TEST_F(SceneConform, OneByOneAndSelectedAnswerAsTheScanWithHiddenGroups) {
  QvObjGroup* hidden = QvObjModel::FindGroup(scene.m_reference, "g1");
  for (int hide : {0, 1}) {
    SCOPED_TRACE(hide ? "g1 hidden" : "all visible");
    hidden->visible = hide ? 0 : 1;
    const std::vector<QvVertex> points = MakePoints(scene.m_reference, 600, 7 + hide);
    ExpectScanAnswers(points);
    ASSERT_NE(scene.ConformIndex(), nullptr);
    EXPECT_TRUE(scene.ConformIndex()->IsCurrent());

    // The selected vertices in one command; the unselected stay where they are.
    scene.m_vertices = points;
    scene.m_numVertices = static_cast<int>(points.size());
    for (size_t i = 0; i < points.size(); ++i) scene.SetVertexSelected(i, i % 3 != 1);
    scene.m_lastConformDistance = -7;
    scene.ConformSelectedVertices(-1);
    int distance = -7;
    for (size_t i = 0; i < points.size(); ++i) {
      const QvVertex& got = scene.m_vertices[i];
      if (i % 3 == 1) {
        EXPECT_EQ(got.x, points[i].x);
        continue;
      }
      const Answer want = Scan(scene.m_reference, points[i]);
      distance = want.distance;
      ExpectSame(want, want.triangle, got, want.distance, i);
      if (HasFailure()) return;
    }
    EXPECT_EQ(scene.m_lastConformDistance, distance);
  }
}

TEST_F(SceneConform, TheIndexIsKeptWhileCurrentAndRebuiltWhenGroupsAreHiddenOrShown) {
  const QvConformIndex* first = scene.ConformIndex();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Model(), scene.m_reference);
  EXPECT_EQ(scene.ConformIndex(), first);
  const QvVertex p(0.1f, 0.2f, 0.3f);

  QvObjGroup* g0 = QvObjModel::FindGroup(scene.m_reference, "g0");
  g0->visible = 0;
  EXPECT_FALSE(first->IsCurrent());  // not freed yet: the scene drops it at its next conform
  ExpectScanAnswers({p});
  const QvConformIndex* hidden = scene.ConformIndex();
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->IsCurrent());

  g0->visible = 1;
  ExpectScanAnswers({p});
  ASSERT_NE(scene.ConformIndex(), nullptr);
  EXPECT_TRUE(scene.ConformIndex()->IsCurrent());
}

TEST_F(SceneConform, ReleasingTheReferenceDropsTheIndex) {
  ASSERT_NE(scene.ConformIndex(), nullptr);
  scene.ReleaseReference();
  EXPECT_EQ(scene.ConformIndex(), nullptr);
  QvVertex out(9, 9, 9);
  EXPECT_EQ(scene.ConformVertex(QvVertex(0.1f, 0.2f, 0.3f), &out), 0);
  EXPECT_EQ(out.x, 9.0f);

  // Another model in its place, wherever it was allocated.
  scene.m_reference = QvMakeModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  scene.m_referenceLoaded = 1;
  EXPECT_EQ(scene.ConformVertex(QvVertex(0.2f, 0.3f, 0.5f), &out), 0);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_EQ(scene.ConformIndex()->Model(), scene.m_reference);
}

TEST_F(SceneConform, WithoutAnIndexTheSceneScans) {
  // Corners at the end of the float range leave no octree that can hold
  // them: the build fails and every point is found by the scan.
  scene.ReleaseReference();
  const float far = 3.4e38f;
  scene.m_reference =
      QvMakeModel({0, 0, 0, 1, 0, 0, 0, 1, 0, far, 0, 0, far, 1, 0, far, 0, 1}, {0, 1, 2, 3, 4, 5});
  scene.m_referenceLoaded = 1;
  EXPECT_EQ(scene.ConformIndex(), nullptr);
  ExpectScanAnswers({QvVertex(0.2f, 0.3f, 0.5f), QvVertex(40, 0, 0), QvVertex(-1, -1, 0)});
  QvVertex out;
  EXPECT_EQ(scene.ConformVertex(QvVertex(0.2f, 0.3f, 0.5f), &out), 0);
  EXPECT_EQ(scene.m_lastConformDistance, 0);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
}

TEST(SceneConformReload, AReloadedReferenceIsConformedToAsItIsNow) {
  QvTempDir dir;
  QvFileTestScene scene;
  scene.m_historyPath = dir.Path("h.cfg");
  scene.m_countersPath = dir.Path("d.cfg");
  const std::string path = WriteBoxReference(dir.Path("box.obj"));
  ASSERT_EQ(scene.LoadReferenceMesh(path.c_str(), 1), 1);
  const QvVertex p(0.2f, 0.3f, 1.4f);  // above the top face, z = 1 in unit space
  QvVertex out;
  ASSERT_GE(scene.ConformVertex(p, &out), 0);
  EXPECT_FLOAT_EQ(out.z, 1.0f);

  // The same groups and triangle count, the top raised at one corner: the
  // reloaded model may sit where the old one was, its index may not.
  WriteFileText(path,
                "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n"
                "v 0 0 2\nv 2 0 2\nv 2 2 3\nv 0 2 2\n"
                "g rest\n"
                "f 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                "g top\n"
                "f 5 6 7 8\n");
  scene.ReloadReferenceMesh();
  const int triangle = scene.ConformVertex(p, &out);
  const Answer want = Scan(scene.m_reference, p);
  ExpectSame(want, triangle, out, scene.m_lastConformDistance, 0);
  EXPECT_NE(out.z, 1.0f);
  ASSERT_NE(scene.ConformIndex(), nullptr);
  EXPECT_EQ(scene.ConformIndex()->Model(), scene.m_reference);

  // Hiding the top lets the point fall to the sides.
  QvObjModel::FindGroup(scene.m_reference, "top")->visible = 0;
  const Answer sides = Scan(scene.m_reference, p);
  EXPECT_EQ(scene.ConformVertex(p, &out), sides.triangle);
  EXPECT_EQ(out.z, sides.out.z);
}
