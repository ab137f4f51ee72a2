// Record views: the scene's records copied to and from the facade's records.
#include <gtest/gtest.h>

#include "api/QvApiFixture.h"
#include "fixtures/QvEditFixtures.h"

namespace {

// Two fields change their names on the way: visible is valid in the view, and userFlag is flag.
// Group, mark and userFlag get distinct values so that fields swapped in the copy would show.
TEST_F(ApiTest, VertexRoundTripKeepsGroupAndDirtyApart) {
  const int v = scene.AddVertexAt(1, 2, 3, 0, 1, 0);
  QvVertex& rec = scene.m_vertices[v];
  rec.group = 3;
  rec.dirty = 1;
  scene.SelectVertex(v);
  rec.visible = 0;
  rec.mark = 7;
  rec.userFlag = 9;
  const QvVertexView r = api->GetVertex(v);
  EXPECT_EQ(r.group, 3);
  EXPECT_EQ(r.dirty, 1);
  EXPECT_EQ(r.valid, 0);
  EXPECT_EQ(r.mark, 7);
  EXPECT_EQ(r.flag, 9);
  EXPECT_EQ(r.ny, 1.0f);
  EXPECT_EQ(r.spare, 0);
  for (int word : r.user) EXPECT_EQ(word, 0);

  api->SetVertex(v, r);
  EXPECT_EQ(rec.x, 1.0f);
  EXPECT_EQ(rec.z, 3.0f);
  EXPECT_EQ(rec.group, 3);
  EXPECT_EQ(rec.dirty, 1);
  EXPECT_EQ(rec.selected, 1);
  EXPECT_EQ(rec.visible, 0);
  EXPECT_EQ(rec.mark, 7);
  EXPECT_EQ(rec.userFlag, 9);
}

TEST_F(ApiTest, VertexMarkedDirtyThroughTheRecordIsUpdated) {
  BuildQuadStrip(scene);
  scene.DeleteFacesAroundVertex(0);
  scene.UpdateGeometry(0, 0);
  // This count includes the rebuilt face: the update has restored what the deletion took away.
  const int faces = scene.m_numFaces;
  QvVertexView r = api->GetVertex(0);
  EXPECT_EQ(r.dirty, 0);
  // The face around vertex 0 comes back only if the update visits it.
  scene.DeleteFacesAroundVertex(0);
  // Clearing the flag by hand makes the update pass the vertex by, so the count stays one short.
  // Setting dirty through the record is then what brings the face back.
  scene.m_vertices[0].dirty = 0;
  scene.UpdateGeometry(0, 0);
  EXPECT_EQ(scene.m_numFaces, faces - 1);
  r.dirty = 1;
  api->SetVertex(0, r);
  api->UpdateGeometry(0, 0);
  EXPECT_EQ(scene.m_numFaces, faces);
}

TEST_F(ApiTest, UVRoundTripKeepsBothIntegersInPlace) {
  QvUV uv;
  uv.u = 0.25f;
  uv.v = 0.75f;
  uv.userFlag = 5;
  uv.userValue = 9;
  scene.m_uvs.push_back(uv);
  scene.m_numUVs = 1;
  const QvUVView r = api->GetUV(0);
  // link carries userValue and flag carries userFlag; 9 and 5 differ, so a swap would fail.
  EXPECT_EQ(r.link, 9);
  EXPECT_EQ(r.flag, 5);
  api->SetUV(0, r);
  EXPECT_EQ(scene.m_uvs[0].userFlag, 5);
  EXPECT_EQ(scene.m_uvs[0].userValue, 9);
  EXPECT_EQ(scene.m_uvs[0].v, 0.75f);
  api->SetUVFlag(0, 2);
  EXPECT_EQ(scene.m_uvs[0].userFlag, 2);
  EXPECT_EQ(scene.m_uvs[0].userValue, 9);
}

TEST_F(ApiTest, TriangleReportsItsThirdUVTwiceAndWritesItBack) {
  const int a = scene.AddVertexAt(0, 0, 0), b = scene.AddVertexAt(1, 0, 0),
            c = scene.AddVertexAt(0, 1, 0);
  scene.AddFace(3, a, b, c, c, 0);
  QvFace& f = scene.m_faces[0];
  f.uv[0] = 4;
  f.uv[1] = 5;
  f.uv[2] = 6;
  // The spare slots start at -1, so the 6 read and written below must come from the third uv and
  // not from leftovers.
  f.uv[3] = f.uv[4] = -1;
  QvFaceView r = api->GetFace(0);
  EXPECT_EQ(r.corners, 3);
  EXPECT_EQ(r.v[3], c);
  EXPECT_EQ(r.uv[0], 4);
  EXPECT_EQ(r.uv[1], 5);
  EXPECT_EQ(r.uv[2], 6);
  EXPECT_EQ(r.uv[3], 6);
  api->SetFace(0, r);
  EXPECT_EQ(f.uv[3], 6);
  // The scene's arrays have a fifth entry as well; for a triangle it too takes the third corner's
  // values, here uv 6 and vertex c.
  EXPECT_EQ(f.uv[4], 6);
  EXPECT_EQ(f.v[4], c);
}

TEST_F(ApiTest, FaceRecordCarriesTheSceneFields) {
  BuildQuadStrip(scene);
  QvFace& f = scene.m_faces[1];
  f.group = 2;
  scene.SelectFace(1);
  f.visible = 1;
  f.screenX = 40.0f;
  const QvFaceView r = api->GetFace(1);
  EXPECT_EQ(r.corners, 4);
  EXPECT_EQ(r.group, 2);
  EXPECT_EQ(r.selected, 1);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.screenX, 40.0f);
  EXPECT_FLOAT_EQ(r.cx, f.cx);
  EXPECT_FLOAT_EQ(r.nz, f.normal[2]);
  // For a face this flag is the selection, whereas SetUVFlag writes userFlag.
  api->SetFaceFlag(1, 0);
  EXPECT_EQ(f.selected, 0);
}

TEST_F(ApiTest, EdgeRecordPutsSelectedBeforeGroup) {
  BuildQuadStrip(scene);
  scene.m_edges[3].group = 4;
  scene.SetEdgeSelected(3, 1);
  scene.m_edges[3].mark = 8;
  QvEdgeView r = api->GetEdge(3);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.second, 4);
  EXPECT_EQ(r.selected, 1);
  EXPECT_EQ(r.group, 4);
  EXPECT_EQ(r.mark, 8);
  // One field is changed in the copy and the record is written back; the copy still holds group 4.
  r.selected = 0;
  api->SetEdge(3, r);
  EXPECT_EQ(scene.m_edges[3].selected, 0);
  EXPECT_EQ(scene.m_edges[3].group, 4);
}

TEST_F(ApiTest, AddVertexRecordKeepsTheActiveGroupOnlyForMinusOne) {
  struct Case {
    int group;
    // Only -1 stands for the active group; 0 is a real group and is stored as given.
    int expected;
  } const cases[] = {{-1, scene.GetActiveGroup()}, {3, 3}, {0, 0}};
  for (const Case& c : cases) {
    QvVertexView r = Vec(1, 2, 3);
    r.nz = 1.0f;
    r.group = c.group;
    r.flag = 6;
    r.valid = 1;
    r.selected = 1;  // not used
    api->AddVertexRecord(r, 0);
    const QvVertex& v = scene.m_vertices.back();
    EXPECT_EQ(v.group, c.expected) << c.group;
    EXPECT_EQ(v.userFlag, 6);
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.selected, 0);
    EXPECT_EQ(v.nz, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
  }
  EXPECT_EQ(api->GetVertexCount(), 3);
}

// The group may go only to an edge that was really appended. If it were set on the last edge
// whatever the outcome, the two later calls would turn the 5 into a 6.
TEST_F(ApiTest, AddEdgeWithGroupGivesTheNewEdgeItsGroup) {
  const int a = scene.AddVertexAt(0, 0, 0), b = scene.AddVertexAt(1, 0, 0);
  QvEdgeView r;
  r.first = a;
  r.second = b;
  r.group = 5;
  api->AddEdgeWithGroup(r, 0);
  ASSERT_EQ(api->GetEdgeCount(), 1);
  EXPECT_EQ(scene.m_edges[0].group, 5);
  r.group = 6;  // already joined: nothing appended, nothing regrouped
  api->AddEdgeWithGroup(r, 0);
  EXPECT_EQ(api->GetEdgeCount(), 1);
  EXPECT_EQ(scene.m_edges[0].group, 5);
  r.second = 9;  // the view refuses it
  api->AddEdgeWithGroup(r, 0);
  EXPECT_EQ(api->GetEdgeCount(), 1);
  EXPECT_NE(NewLog().find("Invalid edge, aborting...\n"), std::string::npos);
}

TEST_F(ApiTest, NormalsAndNeighbourCentre) {
  const int lone = scene.AddVertexAt(5, 5, 5);
  // A vertex without faces has no face normals to draw on and gets (1, 0, 0) rather than a zero
  // vector.
  QvVertexView n = api->GetVertexNormal(lone);
  EXPECT_EQ(n.x, 1.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  EXPECT_EQ(api->GetVertexNeighbourCentre(lone).x, 5.0f);  // its own position

  const int a = scene.AddVertexAt(0, 0, 0), b = scene.AddVertexAt(2, 0, 0),
            m = scene.AddVertexAt(1, 3, 0);
  scene.AddPath({a, m, b}, false);
  // The neighbours of m are a and b, whose mean is ((0 + 2) / 2, 0, 0); the y of m itself, 3, does
  // not enter.
  const QvVertexView c = api->GetVertexNeighbourCentre(m);
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 0.0f);
  EXPECT_FLOAT_EQ(c.z, 0.0f);
}

TEST_F(ApiTest, FaceAndVertexNormalsFromCorners) {
  BuildQuadStrip(scene);
  const QvVertexView f = api->GetFaceNormal(0);
  EXPECT_FLOAT_EQ(f.z, 1.0f);
  EXPECT_EQ(f.selected, 0);
  const QvVertexView v = api->GetVertexNormal(1);  // shared by both faces
  EXPECT_FLOAT_EQ(v.z, 1.0f);
  // A degenerate face has a zero normal rather than NaNs.
  scene.m_vertices[1] = scene.m_vertices[0];
  // Vertices 0 and 1 now coincide, so an edge of the face has no length and a cross product with
  // it is zero; dividing by that length would give NaN.
  const QvVertexView d = api->GetFaceNormal(0);
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.z, 0.0f);
}

TEST_F(ApiTest, IndexOutsideItsRangeNeverReachesTheArrays) {
  BuildQuadStrip(scene);
  QvUV uv;
  scene.m_uvs.push_back(uv);
  scene.m_numUVs = 1;
  for (int bad : {-1, 1000}) {
    // -1 is used as it is, while 1000 stands for the count, the first index past the end, where a
    // check that is off by one would fail.
    const int vertex = bad < 0 ? bad : api->GetVertexCount();
    const int edge = bad < 0 ? bad : api->GetEdgeCount();
    const int face = bad < 0 ? bad : api->GetFaceCount();
    const int uvIndex = bad < 0 ? bad : api->GetUVCount();
    EXPECT_EQ(api->GetVertex(vertex).x, 0.0f);
    EXPECT_EQ(api->GetEdge(edge).second, 0);
    EXPECT_EQ(api->GetFace(face).corners, 0);
    EXPECT_EQ(api->GetUV(uvIndex).flag, 0);
    EXPECT_EQ(api->GetFaceNormal(face).z, 0.0f);
    // A bad index gives x = 0, whereas a valid vertex without faces gives 1, so the two cases
    // differ.
    EXPECT_EQ(api->GetVertexNormal(vertex).x, 0.0f);
    EXPECT_EQ(api->GetVertexNeighbourCentre(vertex).x, 0.0f);
    api->SetVertex(vertex, Vec(9, 9, 9));
    api->SetVertexSelected(vertex, 1);
    api->SetEdge(edge, QvEdgeView());
    api->SetFace(face, QvFaceView());
    api->SetFaceFlag(face, 1);
    api->SetUV(uvIndex, QvUVView());
    api->SetUVFlag(uvIndex, 1);
  }
  // The setters have to drop the write rather than append or clamp to the last element: the sizes
  // hold and the last edge still joins 4 and 5.
  EXPECT_EQ(scene.m_vertices.size(), 6u);
  EXPECT_EQ(scene.m_faces.size(), 2u);
  EXPECT_EQ(EdgeEnds(scene).back(), std::make_pair(4, 5));
}

}  // namespace
