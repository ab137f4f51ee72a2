// The occlusion dummies drawn by Bake in the 3D view of a main frame built as
// the program builds it (the bunny loaded): render pass 1 draws them in black
// while the bake window is open and "showdummies" is on, their display list
// is made again after each load, and an emptied list draws nothing.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvMainFrameRun.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeDisplay.h"
#include "view/QvExtWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

constexpr int kSize = 64;

class BakeDummiesDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_frame = QvStartMainFrame("qv_bake_dummies_", s_scratch);
    ASSERT_TRUE(s_frame && !s_frame->StartupFailed());
    s_bake = QvFindExtension<Bake>(s_frame);
    ASSERT_NE(s_bake, nullptr);
    ASSERT_EQ(s_frame->GetCanvas()->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1),
              1);
    QvWaitFor([] { return false; }, 300);
  }
  static void TearDownTestSuite() { QvEndMainFrame(s_frame, s_scratch); }

  // An OBJ file of one triangle that lands, in the reference's space, on
  // (-0.5, -0.5, 0), (0.5, -0.5, 0), (0, 0.5, 0): the middle of the picture
  // drawn with identity matrices.
  static std::string WriteCentredTriangle() {
    QvAPI& api = *s_bake->m_api;
    api.PullSettings();
    const double placed[3][3] = {{-0.5, -0.5, 0.0}, {0.5, -0.5, 0.0}, {0.0, 0.5, 0.0}};
    const double centre[3] = {api.m_centreX, api.m_centreY, api.m_centreZ};
    const std::string path = s_scratch + "/dummy.obj";
    std::ofstream out(path);
    out.precision(9);
    for (const auto& p : placed)
      out << "v " << p[0] / api.m_unitScale + centre[0] << " " << p[1] / api.m_unitScale + centre[1]
          << " " << p[2] / api.m_unitScale + centre[2] << "\n";
    out << "f 1 2 3\n";
    return path;
  }

  // Pass 1 alone into a white square of kSize pixels with identity
  // matrices; the pixels read back, row by row from the bottom, as RGB.
  static std::vector<unsigned char> DrawPassOne() {
    Qv3DGLCanvas* canvas = s_frame->GetCanvas();
    EXPECT_TRUE(canvas->MakeCurrent());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    BakeRender(*s_bake, 1);
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(kSize) * kSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return rgb;
  }
  static int At(const std::vector<unsigned char>& rgb, int x, int y) {
    const size_t i = 3 * (static_cast<size_t>(y) * kSize + static_cast<size_t>(x));
    return rgb[i] + rgb[i + 1] + rgb[i + 2];
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static Bake* s_bake;
};

std::string BakeDummiesDisplayTest::s_scratch;
Qv3DFrame* BakeDummiesDisplayTest::s_frame = nullptr;
Bake* BakeDummiesDisplayTest::s_bake = nullptr;

TEST_F(BakeDummiesDisplayTest, PassOneDrawsTheLoadedDummiesInBlack) {
  QvExtWindow* maps = s_bake->m_windows.generateMaps;
  ASSERT_NE(maps, nullptr);
  maps->ClearItems("dummylist");
  maps->AppendItem("dummylist", WriteCentredTriangle());
  s_bake->LoadOcclusionDummies();
  ASSERT_EQ(s_bake->DummyTriangles().size(), 1u);
  s_bake->m_display.bakeWindowOpen = 1;
  s_bake->m_display.showDummies = 1;

  std::vector<unsigned char> rgb = DrawPassOne();
  EXPECT_EQ(s_bake->m_display.dummyListExists, 1);
  EXPECT_EQ(At(rgb, kSize / 2, kSize / 2), 0);  // inside the triangle: black
  EXPECT_EQ(At(rgb, 2, kSize - 3), 3 * 255);    // the top left corner: untouched

  // "Show Ambient Occlusion Dummies" off, or the bake window closed: nothing.
  s_bake->m_display.showDummies = 0;
  EXPECT_EQ(At(DrawPassOne(), kSize / 2, kSize / 2), 3 * 255);
  s_bake->m_display.showDummies = 1;
  s_bake->m_display.bakeWindowOpen = 0;
  EXPECT_EQ(At(DrawPassOne(), kSize / 2, kSize / 2), 3 * 255);
  s_bake->m_display.bakeWindowOpen = 1;

  // The list emptied: the old list is let go at the next frame.
  maps->ClearItems("dummylist");
  s_bake->LoadOcclusionDummies();
  rgb = DrawPassOne();
  EXPECT_EQ(s_bake->m_display.dummyListExists, 0);
  EXPECT_EQ(At(rgb, kSize / 2, kSize / 2), 3 * 255);
  s_bake->m_display.bakeWindowOpen = 0;
}

}  // namespace
