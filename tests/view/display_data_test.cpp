// The flat arrays the net is drawn from: lists, colours, visibility and
// statistics.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "view/QvDisplayData.h"

namespace {

bool Has(const std::vector<uint32_t>& list, uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Pairs of the list as (a, b).
std::vector<std::pair<uint32_t, uint32_t>> Pairs(const std::vector<uint32_t>& list) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (size_t i = 0; i + 1 < list.size(); i += 2) out.push_back({list[i], list[i + 1]});
  return out;
}

std::array<int, 4> ColourOf(const QvDisplayData& d, int v) {
  return {d.colours[4 * v], d.colours[4 * v + 1], d.colours[4 * v + 2], d.colours[4 * v + 3]};
}

}  // namespace

TEST(DisplayData, EmptySceneGivesEmptyLists) {
  QvTestScene scene;
  QvDisplayData d;
  QvBuildDisplayData(scene, 0, d);
  EXPECT_TRUE(d.positions.empty());
  EXPECT_TRUE(d.points.empty() && d.borderPoints.empty() && d.edges.empty() && d.selEdges.empty());
}

TEST(DisplayData, BordersGetTheirOwnListsOnlyWhenShown) {
  // A 2 x 1 grid: the middle edge has two faces, every other edge one.
  QvTestScene scene;
  BuildQuadGrid(scene, 2, 1);
  ASSERT_EQ(scene.m_numFaces, 2);
  const int middleEdge = scene.FindEdge(1, 4);
  ASSERT_GE(middleEdge, 0);
  scene.SetVertexSelected(0, 1);
  scene.SetEdgeSelected(middleEdge, 1);

  QvDisplayData d;
  scene.m_showBorders = 1;
  QvBuildDisplayData(scene, 0, d);
  // Every vertex of a 2 x 1 grid lies on the border.
  EXPECT_EQ(d.borderPoints.size(), 6u);
  EXPECT_TRUE(d.points.empty());
  EXPECT_EQ(d.borderEdges.size() / 2, 6u);
  EXPECT_EQ(Pairs(d.selEdges).size(), 1u);
  EXPECT_TRUE(d.edges.empty());
  EXPECT_EQ(ColourOf(d, 0), (std::array<int, 4>{255, 255, 0, 255}));  // selected
  EXPECT_EQ(ColourOf(d, 1), (std::array<int, 4>{0, 0, 0, 255}));      // border colour

  scene.m_showBorders = 0;
  QvBuildDisplayData(scene, 0, d);
  EXPECT_TRUE(d.borderPoints.empty() && d.borderEdges.empty() && d.selBorderEdges.empty());
  EXPECT_EQ(d.points.size(), 6u);
  EXPECT_EQ(d.edges.size() / 2, 6u);
  EXPECT_EQ(ColourOf(d, 1), (std::array<int, 4>{255, 100, 100, 255}));
  EXPECT_EQ(d.stats.selectedVertices, 1);
  EXPECT_EQ(d.stats.selectedEdges, 1);
  EXPECT_EQ(d.stats.visibleVertices, 6);
  EXPECT_EQ(d.stats.visibleEdges, 7);
}

TEST(DisplayData, GroupsHideAndGreyOut) {
  QvModelDesc desc;
  desc.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  desc.groups = {"body", "head"};  // list order: head, body, world
  desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, "body"}, {{0, 1, 2}, {-1, -1, -1}, "head"}};
  QvTestScene scene;
  scene.m_reference = QvMakeModel(desc);
  scene.m_referenceLoaded = 1;
  EXPECT_EQ(QvGroupVisibility(scene), (std::vector<int>{1, 1, 1, 0}));  // world is empty

  // Vertex i and edge i belong to group i (0 none, 1 head, 2 body, 3 world).
  for (int i = 0; i < 4; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  for (int i = 0; i < 4; ++i) scene.m_vertices[i].group = i;
  scene.AddPath({0, 1, 2, 3}, true);
  for (int i = 0; i < 4; ++i) scene.m_edges[i].group = i;
  scene.SetVertexSelected(2, 1);

  QvDisplayData d;
  QvBuildDisplayData(scene, 1, d);            // head active
  EXPECT_EQ(scene.m_vertices[3].visible, 0);  // world has no triangles
  EXPECT_FALSE(Has(d.points, 3) || Has(d.borderPoints, 3));
  EXPECT_EQ(ColourOf(d, 0), (std::array<int, 4>{200, 200, 200, 255}));  // other group: grey
  EXPECT_EQ(ColourOf(d, 2), (std::array<int, 4>{255, 255, 0, 255}));    // selected keeps its colour
  // Edges of other groups are not drawn at all; the active group's edge is.
  const auto drawn = Pairs(d.borderEdges);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], (std::pair<uint32_t, uint32_t>{scene.m_edges[1].v1, scene.m_edges[1].v2}));
  EXPECT_EQ(d.stats.visibleVertices, 3);
  EXPECT_EQ(d.stats.visibleEdges, 3);

  // Hiding a group: its records lose their visible flags; selection still counts.
  QvGroupNamed(scene.m_reference, "body")->visible = 0;
  QvBuildDisplayData(scene, 0, d);
  EXPECT_EQ(scene.m_vertices[2].visible, 0);
  EXPECT_EQ(d.stats.visibleVertices, 2);
  EXPECT_EQ(d.stats.selectedVertices, 1);

  QvObjModel* model = scene.m_reference;
  scene.m_reference = nullptr;
  QvObjModel::Delete(model);
}

TEST(DisplayData, WithoutAReferenceEveryGroupIsVisible) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.m_vertices[0].group = 5;
  QvDisplayData d;
  QvBuildDisplayData(scene, 0, d);
  EXPECT_EQ(scene.m_vertices[0].visible, 1);
  EXPECT_EQ(d.borderPoints.size(), 1u);  // a vertex without edges is a border vertex
}

TEST(DisplayData, PositionUpdateCopiesOnlyWhileTheCountHolds) {
  QvTestScene scene;
  BuildQuadGrid(scene, 1, 1);
  QvDisplayData d;
  QvBuildDisplayData(scene, 0, d);
  const std::vector<unsigned char> colours = d.colours;
  scene.m_vertices[2].x = 7.0f;
  scene.m_vertices[2].nz = -1.0f;
  ASSERT_TRUE(QvUpdateDisplayPositions(scene, d));
  EXPECT_FLOAT_EQ(d.positions[6], 7.0f);
  EXPECT_FLOAT_EQ(d.normals[8], -1.0f);
  EXPECT_EQ(d.colours, colours);
  scene.AddVertexAt(3, 3, 0);
  EXPECT_FALSE(QvUpdateDisplayPositions(scene, d));
  EXPECT_EQ(d.positions.size(), 12u);
}
