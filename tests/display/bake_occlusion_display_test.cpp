// The graphics-card ambient occlusion on a real view (Mesa under xvfb): a
// ground square with a square roof above its centre. The centre of the
// ground reads 1 minus the roof's cosine-weighted view factor, the top of the
// roof reads 1 (an open surface under the whole sky), every direction counts
// whatever their number, and nothing is left bound.
#include <GL/glew.h>  // before any other GL header
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "display/QvGLViewFixture.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeSkylight.h"
#include "extensions/bake/gui/BakeHardwareOcclusion.h"
#include "fixtures/QvMeshFixtures.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

constexpr float kGround = 1.2f;               // half size of the ground at y = 0
constexpr float kRoof = 0.5f, kRoofY = 0.5f;  // half size and height of the roof
constexpr double kPi = 3.14159265358979323846;

// The cosine-weighted view factor from a point to a parallel square of half
// size a centred at height h above it: four corner rectangles.
double RoofViewFactor(double a, double h) {
  const double x = a / h;
  const double r = std::sqrt(1.0 + x * x);
  return 4.0 / (2.0 * kPi) * 2.0 * (x / r) * std::atan(x / r);
}

// What an unshadowed point facing up reads under these directions with the
// cosine on: 2 max(0, cos) per direction, over the count, times 2.
double OpenValue(const std::vector<BakeVec3>& directions) {
  double sum = 0.0;
  for (const BakeVec3& d : directions) {
    const double y = d.y + 0.5;  // towards the sky from the depth pass's centre
    const double length = std::sqrt(d.x * d.x + y * y + d.z * d.z);
    sum += 2.0 * std::max(0.0, y / length);
  }
  return sum / static_cast<double>(directions.size()) * 2.0;
}

class BakeOcclusionGLTest : public QvGLViewTest {
 protected:
  void SetUp() override {
    QvGLViewTest::SetUp();
    if (HasFatalFailure()) return;
    m_view->m_shadersOn = 1;
    ASSERT_TRUE(m_view->MakeCurrent());

    // Ground (up) and roof (both faces are drawn into the depth map).
    const float g = kGround, r = kRoof, y = kRoofY;
    m_view->ReleaseReference();
    m_view->m_reference = QvMakeModel({-g, 0, -g, g, 0, -g, g, 0, g, -g, 0, g,  //
                                       -r, y, -r, r, y, -r, r, y, r, -r, y, r},
                                      {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6});
    m_view->m_referenceLoaded = 1;
    m_view->m_renderBoost = 0;
    m_view->UploadReferenceGL();

    m_bake.SetAPIAndName(m_api, "Bake");
    const std::string shaders = std::string(QV_SOURCE_DIR) + "/Data/Shaders/";
    m_bake.m_display.occlusionProgram =
        m_api->LoadShader((shaders + "QVAO.vert").c_str(), (shaders + "QVAO.frag").c_str());
    m_bake.m_display.accumulationProgram =
        m_api->LoadShader((shaders + "QVAccum.vert").c_str(), (shaders + "QVAccum.frag").c_str());
    ASSERT_NE(m_bake.m_display.occlusionProgram.program, 0);
    ASSERT_NE(m_bake.m_display.accumulationProgram.program, 0);
    m_bake.m_maps.options.cosine = 1;
    m_bake.m_maps.options.sampleOffset = BakeSampleOffset(100);
  }
  void TearDown() override {
    m_api->DeleteShader(&m_bake.m_display.occlusionProgram);
    m_api->DeleteShader(&m_bake.m_display.accumulationProgram);
    QvGLViewTest::TearDown();
  }

  // A 4 x 2 map: texel 0 the ground's centre, texel 1 the roof's top, texel
  // 2 the ground far from the roof's shadow, the rest uncovered.
  BakeMaps Maps() {
    BakeMaps maps;
    maps.width = 4;
    maps.height = 2;
    EXPECT_TRUE(maps.AllocateMask());
    EXPECT_TRUE(maps.AllocateOcclusion());
    const float points[3][3] = {{0, 0, 0}, {0, kRoofY, 0}, {1.0f, 0, 1.0f}};
    for (int t = 0; t < 3; ++t) {
      maps.mask[static_cast<size_t>(t)] = kBakeCovered;
      for (int k = 0; k < 3; ++k) maps.occlusionSamples[t * 4 + k] = points[t][k];
      maps.occlusionSamples[t * 4 + 3] = 1.0f;
      maps.occlusionNormals[t * 4 + 1] = 1.0f;  // facing up
    }
    return maps;
  }

  Bake m_bake;
};

}  // namespace

TEST_F(BakeOcclusionGLTest, TheRoofShadowsTheGroundByItsViewFactor) {
  m_bake.m_maps.skylightDirections = GenerateSkylightSamples(301, 10.0f, 0, 100, m_bake);
  ASSERT_EQ(m_bake.m_maps.skylightDirections.size(), 301u);
  BakeMaps maps = Maps();
  ASSERT_EQ(BakeTraceHardwareOcclusion(m_bake, maps, 512), 1) << Log();
  const double expected = 1.0 - RoofViewFactor(kRoof, kRoofY);
  EXPECT_NEAR(maps.occlusionNormals[0], expected, 0.06) << Log();
  // Measured against the open value of the same directions, closer still.
  EXPECT_NEAR(maps.occlusionNormals[0] / maps.occlusionNormals[1], expected, 0.03);
  // The top of the roof sees the whole sky: about 1, and exactly what the
  // directions give.
  EXPECT_NEAR(maps.occlusionNormals[1], 1.0, 0.1);
  EXPECT_NEAR(maps.occlusionNormals[1], OpenValue(m_bake.m_maps.skylightDirections), 0.01);
  EXPECT_GT(maps.occlusionNormals[2], maps.occlusionNormals[0]);
  for (size_t t = 3; t < 8; ++t) EXPECT_EQ(maps.occlusionNormals[t], kBakeEmptyOcclusion);
  const std::string log = Log();
  EXPECT_EQ(log.find("FBO error."), std::string::npos) << log;
  EXPECT_NE(log.find("Create acres fbo...\nDone\n"), std::string::npos) << log;
  // Nothing of the pass stays bound.
  GLint framebuffer = -1, program = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(program, 0);
}

TEST_F(BakeOcclusionGLTest, TheViewsBufferBatchesShadowAsItsDisplayLists) {
  m_bake.m_maps.skylightDirections = GenerateSkylightSamples(301, 10.0f, 0, 100, m_bake);
  BakeMaps lists = Maps();
  ASSERT_EQ(BakeTraceHardwareOcclusion(m_bake, lists, 512), 1);
  m_view->ReleaseReferenceGL();
  m_view->m_renderBoost = 1;
  m_view->UploadReferenceGL();
  ASSERT_FALSE(m_view->m_reference->groups->batchTables.empty());
  BakeMaps batches = Maps();
  ASSERT_EQ(BakeTraceHardwareOcclusion(m_bake, batches, 512), 1) << Log();
  for (size_t t = 0; t < 3; ++t)
    EXPECT_NEAR(batches.occlusionNormals[t], lists.occlusionNormals[t], 1e-6) << t;
}

TEST_F(BakeOcclusionGLTest, EveryDirectionCountsWhateverTheirNumber) {
  // 150 directions: 101 read back at direction 100, the other 49 after the
  // last. Were they lost the open roof would read about 101/150 of its value.
  std::vector<BakeVec3> directions = GenerateSkylightSamples(301, 10.0f, 0, 100, m_bake);
  directions.resize(150);
  m_bake.m_maps.skylightDirections = directions;
  BakeMaps maps = Maps();
  ASSERT_EQ(BakeTraceHardwareOcclusion(m_bake, maps, 256), 1) << Log();
  EXPECT_NEAR(maps.occlusionNormals[1], OpenValue(directions), 0.01);
}

TEST_F(BakeOcclusionGLTest, AnIncompleteFramebufferReleasesEverythingAndGivesNoMap) {
  m_bake.m_maps.skylightDirections = GenerateSkylightSamples(101, 10.0f, 0, 100, m_bake);
  GLint depthBefore = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthBefore);
  // Names after this one are the pass's.
  GLuint first = 0;
  glGenTextures(1, &first);
  glDeleteTextures(1, &first);
  BakeMaps maps = Maps();
  // A depth map of no size cannot be drawn into.
  EXPECT_EQ(BakeTraceHardwareOcclusion(m_bake, maps, 0), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("Framebuffer incomplete"), std::string::npos) << log;
  EXPECT_NE(log.find("FBO error.\n"), std::string::npos) << log;
  GLint depthAfter = -1, framebuffer = -1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthAfter);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(maps.occlusionSamples[4 + 1], kRoofY);  // the buffers as they were
  // The textures made before the failure are gone.
  for (GLuint name = first; name < first + 8; ++name) EXPECT_FALSE(glIsTexture(name)) << name;
  // A good pass afterwards still works.
  BakeMaps again = Maps();
  EXPECT_EQ(BakeTraceHardwareOcclusion(m_bake, again, 256), 1);
}

TEST_F(BakeOcclusionGLTest, WithoutProgramsOrDirectionsThereIsNoMap) {
  BakeMaps maps = Maps();
  m_bake.m_maps.skylightDirections.clear();
  EXPECT_EQ(BakeTraceHardwareOcclusion(m_bake, maps, 256), 0);
  m_bake.m_maps.skylightDirections = GenerateSkylightSamples(101, 10.0f, 0, 100, m_bake);
  m_view->m_framebufferObjects = 0;
  EXPECT_EQ(BakeTraceHardwareOcclusion(m_bake, maps, 256), 0);
  EXPECT_NE(Log().find("needs framebuffer objects, map skipped.\n"), std::string::npos);
  EXPECT_EQ(maps.occlusionSamples[4 + 1], kRoofY);  // untouched
  EXPECT_GE(BakeMaxTextureSize(m_bake), 1024);
}
