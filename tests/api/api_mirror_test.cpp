// The facade's lifetime and its settings mirror.
#include <gtest/gtest.h>

#include <cmath>

#include "api/QvApiFixture.h"
#include "fixtures/QvEditFixtures.h"

namespace {

// Each kind of query has its own empty answer: a count is 0, a vertex is all zeros, a search gives
// -1, and MirrorPoint copies its input to the output.
TEST(ApiLifetime, WithoutAHostEveryCallIsHarmless) {
  QvAPI api;
  api.PullSettings();
  api.PushSettings();
  EXPECT_EQ(api.GetScene(), nullptr);
  EXPECT_EQ(api.GetVertexCount(), 0);
  EXPECT_EQ(api.GetVertex(0).x, 0.0f);
  EXPECT_EQ(api.Undo(), 0);
  EXPECT_EQ(api.FindEdge(0, 1), -1);
  float out[3];
  api.MirrorPoint(out, 1, 2, 3);
  EXPECT_EQ(out[2], 3.0f);
  api.LoadScene("missing.qvs");
}

// Texts that are not set yet are pulled as "NONE" and not as empty strings.
TEST_F(ApiTest, PullBeforeAnyReferenceTextureOrProject) {
  api->PullSettings();
  EXPECT_EQ(api->m_referenceLoaded, 0);
  EXPECT_EQ(api->m_projectFolder, "NONE");
  EXPECT_EQ(api->m_referenceTexturePath, "NONE");
  EXPECT_EQ(api->m_screenSpaceSelection, 1);
  EXPECT_EQ(api->m_screenSelPointSize, 10);
}

// Alpha does not survive the round trip: 17 is pulled as 0 and pushed back as 255. The channels
// keep the 0..255 scale as floats.
TEST_F(ApiTest, ColourPulledAsFourFloatsAndPushedBackOpaque) {
  scene.m_meshColour = QvColour{200, 100, 50, 17};
  api->PullSettings();
  EXPECT_EQ(api->m_meshColour[0], 200.0f);
  EXPECT_EQ(api->m_meshColour[1], 100.0f);
  EXPECT_EQ(api->m_meshColour[2], 50.0f);
  EXPECT_EQ(api->m_meshColour[3], 0.0f);
  api->PushSettings();
  EXPECT_EQ(scene.m_meshColour.r, 200);
  EXPECT_EQ(scene.m_meshColour.g, 100);
  EXPECT_EQ(scene.m_meshColour.b, 50);
  EXPECT_EQ(scene.m_meshColour.a, 255);
}

// The fraction is dropped and the rest taken modulo 256: 300 - 256 = 44, and -300 + 512 = 212.
// 1e20 is a multiple of 256 and gives 0. Converting such values, NaN or infinity straight to an
// integer type is undefined in C++, so the push has to handle them itself; NaN and infinity become
// 0.
TEST_F(ApiTest, PushedChannelsAreTruncatedToTheirLowEightBits) {
  struct Case {
    float value;
    int stored;
  } const cases[] = {{300.0f, 44}, {255.9f, 255}, {256.0f, 0},    {0.99f, 0}, {128.0f, 128},
                     {-1.0f, 255}, {1e20f, 0},    {-300.0f, 212}, {NAN, 0},   {INFINITY, 0}};
  for (const Case& c : cases) {
    api->PullSettings();
    api->m_backgroundColour[1] = c.value;
    api->m_ambientColour[2] = c.value;
    api->PushSettings();
    EXPECT_EQ(scene.m_backgroundColour.g, c.stored) << c.value;
    EXPECT_EQ(scene.m_materialAmbient.b, c.stored) << c.value;
  }
}

// These two paths are only pulled. Changing them on the facade has no effect on the view, whereas
// the project folder does go back.
TEST_F(ApiTest, PushingLeavesBaseFolderAndTextureFileAlone) {
  scene.m_basePath = "/home/user/.local/share/qorvane";
  scene.m_referenceTexturePath = "skin.tga";
  api->PullSettings();
  api->m_basePath = "/elsewhere";
  api->m_referenceTexturePath = "other.tga";
  api->m_projectFolder = "/projects/head";
  api->PushSettings();
  EXPECT_EQ(scene.m_basePath, "/home/user/.local/share/qorvane");
  EXPECT_EQ(scene.m_referenceTexturePath, "skin.tga");
  EXPECT_EQ(scene.m_projectFolder, "/projects/head");  // pushed
}

// A count above the array's length is cut to it (100 to 6, 8 to 7) and a negative one becomes 0,
// so loops over the view's counts stay inside the arrays. A smaller count is accepted, which
// leaves vertices 4 and 5 outside it although they still exist.
TEST_F(ApiTest, PushedCountsStopAtTheArraysLengths) {
  BuildQuadStrip(scene);  // 6 vertices, 7 edges, 2 faces
  api->PullSettings();
  EXPECT_EQ(api->m_numVertices, 6);
  EXPECT_EQ(api->m_numEdges, 7);
  EXPECT_EQ(api->m_numFaces, 2);
  api->m_numVertices = 100;
  api->m_numEdges = 8;
  api->m_numFaces = -3;
  api->PushSettings();
  EXPECT_EQ(scene.m_numVertices, 6);
  EXPECT_EQ(scene.m_numEdges, 7);
  EXPECT_EQ(scene.m_numFaces, 0);
  api->m_numVertices = 4;  // a smaller count is pushed as it is
  api->PushSettings();
  EXPECT_EQ(scene.m_numVertices, 4);
}

// Some fields change their name on the way: m_referenceName is pulled into m_referenceFile and
// m_weldTolerance into m_snapDistance. Values such as 0.25 and -2 are exact in binary and can be
// compared for equality; 0.01 is not, so it gets the float comparison.
TEST_F(ApiTest, MirrorFieldsTravelBothWays) {
  scene.m_sceneFile = "/scenes/head.qvs";
  scene.m_referenceName = "head.obj";
  scene.m_unitScale = 0.25;
  scene.m_referenceCentre = QvVertex(1.5f, -2.0f, 3.0f);
  scene.m_weldTolerance = 0.01f;
  scene.m_yUp = 0;
  scene.m_fov = 35.0f;
  scene.m_shininess = 64;
  scene.m_materialSpecular = QvColour{1, 2, 3};
  scene.m_layoutFile = "Data/Skins/default/layout.cfg";
  scene.m_draftSize = 4.5f;
  api->PullSettings();
  EXPECT_EQ(api->m_sceneFile, "/scenes/head.qvs");
  EXPECT_EQ(api->m_referenceFile, "head.obj");
  EXPECT_EQ(api->m_unitScale, 0.25);
  EXPECT_EQ(api->m_centreY, -2.0);
  EXPECT_FLOAT_EQ(api->m_snapDistance, 0.01f);
  EXPECT_EQ(api->m_fov, 35.0f);
  EXPECT_EQ(api->m_shininess, 64);
  EXPECT_EQ(api->m_specularColour[2], 3.0f);
  EXPECT_EQ(api->m_layoutFile, "Data/Skins/default/layout.cfg");
  EXPECT_EQ(api->m_draftSize, 4.5f);

  // The second half goes the other way. Fields changed on the facade reach the view, and the
  // untouched scene file comes back as it was pulled.
  api->m_centreZ = 0.125;
  api->m_yUp = 1;
  api->m_autoConnect = 1;
  api->m_smoothShade = 1;
  api->m_renderSuspended = 1;
  api->PushSettings();
  EXPECT_EQ(scene.m_referenceCentre.z, 0.125f);
  EXPECT_EQ(scene.m_yUp, 1);
  EXPECT_EQ(scene.m_autoConnect, 1);
  EXPECT_EQ(scene.m_smoothShade, 1);
  EXPECT_EQ(scene.m_renderSuspended, 1);
  EXPECT_EQ(scene.m_sceneFile, "/scenes/head.qvs");
}

// The flag is pushed only as far as the view has a model behind it, so 1 becomes 0 here. Otherwise
// code that trusts the flag would work on an empty reference.
TEST_F(ApiTest, PushingNeverClaimsAReferenceTheViewLacks) {
  api->PullSettings();
  api->m_referenceLoaded = 1;
  api->PushSettings();
  EXPECT_EQ(scene.m_referenceLoaded, 0);
}

}  // namespace
