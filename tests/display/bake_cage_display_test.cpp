// The bake cage drawn into a real view's context (Mesa's software renderer
// under xvfb): a valid cage leaves its lit grey in the pixels, pushed out by
// the cage distance along the corner normals; an invalid cage draws nothing although its lists are
// still there; a rebuilt cage's old lists are released at the next drawing;
// the wire over the fill is as whole as the wire alone.
#include <GL/glew.h>  // before any other GL header
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/QvGLViewFixture.h"
#include "extensions/bake/Bake.h"

namespace {

using Pixel = std::array<int, 3>;

// A square from (-0.5, -0.5) to (0.5, 0.5) in the plane z = 0, facing +z,
// as two cage triangles.
std::vector<BakeTriangle> SquareCage() {
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  const int halves[2][3] = {{0, 1, 2}, {2, 3, 0}};
  std::vector<BakeTriangle> cage;
  for (const auto& half : halves) {
    BakeTriangle t;
    for (int k = 0; k < 3; ++k) {
      const float* c = corners[half[k]];
      t.position[k] = BakeVec3{c[0], c[1], 0.0f};
      t.normal[k] = BakeVec3{0.0f, 0.0f, 1.0f};
      t.tangent[k] = BakeVec3{1.0f, 0.0f, 0.0f};
      t.bitangent[k] = BakeVec3{0.0f, 1.0f, 0.0f};
      t.uv[k] = BakeUv{c[0] + 0.5f, c[1] + 0.5f};
      t.vertexIndex[k] = t.uvIndex[k] = half[k];
    }
    cage.push_back(t);
  }
  return cage;
}

class BakeCageDisplayTest : public QvGLViewTest {
 protected:
  void SetUp() override {
    QvGLViewTest::SetUp();
    if (HasFatalFailure()) return;
    m_bake.SetAPIAndName(m_api, "Bake");
    m_bake.m_cage.cageTriangles = SquareCage();
    m_bake.m_cage.cageValid = 1;
    m_bake.m_display.showCage = 1;
    m_bake.m_display.showCageWire = 0;
  }

  // Looking down -z at the square, two units across; a blue background.
  void StartFrame() {
    ASSERT_TRUE(m_view->MakeCurrent());
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The pixel at a point of the plane z = 0 (x, y in -1..1).
  Pixel At(float x, float y) {
    glFinish();
    unsigned char rgb[3] = {0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<int>((x + 1.0f) * 0.5f * kWidth),
                 static_cast<int>((y + 1.0f) * 0.5f * kHeight), 1, 1, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }
  static bool IsGrey(const Pixel& p) { return p[0] == p[1] && p[1] == p[2] && p[0] > 0; }
  // The pixels of the frame in the wire's light grey.
  static int WirePixels() {
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      if (rgb[i] >= 170 && rgb[i] == rgb[i + 1] && rgb[i + 1] == rgb[i + 2]) ++n;
    return n;
  }

  Bake m_bake;
};

const Pixel kBackground = {0, 0, 255};

}  // namespace

TEST_F(BakeCageDisplayTest, AValidCageLeavesItsGreyAndAnInvalidOneNothing) {
  StartFrame();
  m_bake.DrawCage();
  EXPECT_EQ(m_bake.m_display.cageListsExist, 1);
  const Pixel centre = At(0.0f, 0.0f);
  EXPECT_TRUE(IsGrey(centre)) << centre[0] << " " << centre[1] << " " << centre[2];
  EXPECT_EQ(At(0.8f, 0.8f), kBackground) << "outside the square";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The lists stay, but an invalid cage is not drawn.
  m_bake.m_cage.cageValid = 0;
  StartFrame();
  m_bake.DrawCage();
  EXPECT_EQ(m_bake.m_display.cageListsExist, 1);
  EXPECT_EQ(At(0.0f, 0.0f), kBackground);
}

TEST_F(BakeCageDisplayTest, TheCageDistancePushesTheCornersAlongTheirNormals) {
  // Normals along +x: a distance of 0.5 moves the square to x 0 .. 1.
  for (BakeTriangle& t : m_bake.m_cage.cageTriangles)
    for (BakeVec3& n : t.normal) n = BakeVec3{1.0f, 0.0f, 0.0f};
  m_bake.m_cage.cageDistance = 0.5f;
  StartFrame();
  m_bake.DrawCage();
  EXPECT_EQ(At(-0.3f, 0.0f), kBackground);
  EXPECT_TRUE(IsGrey(At(0.8f, 0.0f)));
}

TEST_F(BakeCageDisplayTest, ARebuiltCagesOldListsAreReleasedAtTheNextDrawing) {
  StartFrame();
  m_bake.DrawCage();
  const GLuint old = m_bake.m_display.cageList;
  ASSERT_NE(old, 0u);
  EXPECT_EQ(glIsList(old), GL_TRUE);
  m_bake.DeleteCageLists();
  EXPECT_EQ(m_bake.m_display.cageListsExist, 0);
  EXPECT_EQ(m_bake.m_cage.retiredCageLists.size(), 3u);
  StartFrame();
  m_bake.DrawCage();
  EXPECT_TRUE(m_bake.m_cage.retiredCageLists.empty());
  EXPECT_EQ(m_bake.m_display.cageListsExist, 1);
  EXPECT_TRUE(IsGrey(At(0.0f, 0.0f)));
  // The new names may reuse the old ones; whatever is not in use is gone.
  for (GLuint name = old; name < old + 3; ++name) {
    const bool inUse = name == m_bake.m_display.cageList || name == m_bake.m_display.cageWireList ||
                       name == m_bake.m_display.cageFramesList;
    EXPECT_EQ(glIsList(name) == GL_TRUE, inUse) << name;
  }
}

TEST_F(BakeCageDisplayTest, TheWireIsWholeOverTheFill) {
  // The square leant far back, where the fill's and the lines' depths
  // differ most from pixel to pixel.
  const auto lean = [] { glRotatef(75.0f, 1.0f, 0.0f, 0.0f); };
  StartFrame();
  m_bake.DrawCage();  // compiles the lists
  // The wire alone, as the cage draws it, is the measure.
  StartFrame();
  lean();
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(0.7f, 0.7f, 0.7f);
  glCallList(m_bake.m_display.cageWireList);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const int alone = WirePixels();
  ASSERT_GT(alone, 100);

  m_bake.m_display.showCageWire = 1;
  StartFrame();
  lean();
  m_bake.DrawCage();
  EXPECT_GE(WirePixels(), alone * 98 / 100) << "of " << alone;
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}
