// The sample meshes written by other programs read with the counts and
// groups their writers gave them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/QvObjModel.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvPlyReader.h"

namespace {

struct ModelDeleter {
  void operator()(QvObjModel* model) const { QvObjModel::Delete(model); }
};
using ModelPtr = std::unique_ptr<QvObjModel, ModelDeleter>;

std::string MeshPath(const std::string& name) {
  return std::string(QV_SAMPLES_DIR) + "/" + name;
}

struct GroupCount {
  std::string name;
  uint32_t triangles;
};

std::vector<GroupCount> Groups(const QvObjModel* model) {
  std::vector<GroupCount> groups;
  for (const QvObjGroup* g = model->groups; g; g = g->next)
    groups.push_back({g->name, g->triangleCount});
  return groups;
}

bool operator==(const GroupCount& a, const GroupCount& b) {
  return a.name == b.name && a.triangles == b.triangles;
}

void PrintTo(const GroupCount& g, std::ostream* os) { *os << g.name << ":" << g.triangles; }

// Every triangle in exactly one group, every index inside its array.
void ExpectConsistent(const QvObjModel* model) {
  std::vector<int> owners(model->triangleCount, 0);
  for (const QvObjGroup* g = model->groups; g; g = g->next) {
    ASSERT_EQ(g->triangles.size(), g->triangleCount);
    for (int t : g->triangles) ++owners[t];
  }
  for (uint32_t t = 0; t < model->triangleCount; ++t) {
    EXPECT_EQ(owners[t], 1) << "triangle " << t;
    for (int c = 0; c < 3; ++c) {
      const int v = model->triangles[t].vertexIndices[c];
      ASSERT_TRUE(v >= 1 && v <= static_cast<int>(model->vertexCount)) << "triangle " << t;
    }
  }
  for (size_t i = 3; i < model->vertices.size(); ++i)
    ASSERT_TRUE(std::isfinite(model->vertices[i]));
}

TEST(ReferenceFiles, BunnyIsOneWorldGroupOfTriangles) {
  std::string error;
  ModelPtr model(QvObjReader::ReadObj(MeshPath("bunny.obj"), nullptr, &error));
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->vertexCount, 1839u);
  EXPECT_EQ(model->triangleCount, 3674u);
  EXPECT_EQ(model->polygonCount, 3674u);
  EXPECT_EQ(model->normalCount, 0u);
  EXPECT_EQ(Groups(model.get()), (std::vector<GroupCount>{{"world", 3674}}));
  ExpectConsistent(model.get());
  EXPECT_FLOAT_EQ(model->vertices[3], 1.301895f);
}

TEST(ReferenceFiles, HeadCollarBoxHasThreeGroupsAndAnEmptyWorld) {
  std::string error;
  ModelPtr model(QvObjReader::ReadObj(MeshPath("head_collar_box.obj"), nullptr, &error));
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->vertexCount, 8542u);
  EXPECT_EQ(model->normalCount, 8166u);
  EXPECT_EQ(model->texCoordCount, 8808u);
  EXPECT_EQ(model->polygonCount, 8454u);
  EXPECT_EQ(model->triangleCount, 16908u);
  EXPECT_EQ(Groups(model.get()),
            (std::vector<GroupCount>{
                {"Box_Cube", 12}, {"Collar_Torus", 1152}, {"Head_Suzanne", 15744}, {"world", 0}}));
  ExpectConsistent(model.get());
  // Ordinals follow the list; "world" has no triangles and takes none.
  const QvObjGroup* box = QvObjModel::FindGroup(model.get(), "Box_Cube");
  const QvObjGroup* head = QvObjModel::FindGroup(model.get(), "Head_Suzanne");
  EXPECT_EQ(model->triangles[box->triangles[0]].groupOrdinal, 0);
  EXPECT_EQ(model->triangles[head->triangles[0]].groupOrdinal, 2);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(model->triangles[0].normalIndices[c], 1);
    EXPECT_GE(model->triangles[0].texCoordIndices[c], 1);
  }

  ModelPtr polygons(QvObjReader::ReadObjPolygons(MeshPath("head_collar_box.obj"), &error));
  ASSERT_TRUE(polygons) << error;
  EXPECT_EQ(polygons->polygonCount, 8454u);
  for (uint32_t i = 0; i < polygons->polygonCount; ++i) {
    ASSERT_EQ(polygons->polygons[i].cornerCount, 4);
  }
  EXPECT_EQ(polygons->polygons[0].vertexIndices[0], model->triangles[0].vertexIndices[0]);
}

TEST(ReferenceFiles, BinaryHeadPlyFansItsQuads) {
  std::string error;
  std::string log;
  ModelPtr model(QvPlyReader::ReadPly(
      MeshPath("head_colors_binary.ply"), [&log](const std::string& t) { log += t; }, &error));
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->vertexCount, 8157u);
  EXPECT_EQ(model->triangleCount, 15744u);
  EXPECT_EQ(model->hasColours, 0);
  EXPECT_EQ(Groups(model.get()), (std::vector<GroupCount>{{"world", 15744}}));
  ExpectConsistent(model.get());
  EXPECT_EQ(log, "numverts=8157\nnumtris=15744\ndone\n");
}

TEST(ReferenceFiles, AsciiBoxPlyIsACube) {
  std::string error;
  ModelPtr model(QvPlyReader::ReadPly(MeshPath("box_ascii.ply"), nullptr, &error));
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->vertexCount, 8u);
  EXPECT_EQ(model->triangleCount, 12u);
  ExpectConsistent(model.get());
  EXPECT_FLOAT_EQ(model->vertices[3], 1.35f);
  EXPECT_FLOAT_EQ(model->vertices[3 * 8], 1.85f);
  // The first quad 0 1 2 3 becomes (1 2 3) and (1 3 4).
  EXPECT_EQ(model->triangles[1].vertexIndices[1], 3);
  EXPECT_EQ(model->triangles[1].vertexIndices[2], 4);
}

}  // namespace
