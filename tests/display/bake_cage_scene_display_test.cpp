// The bake cage follows the scene while Generate Maps is open, in a main
// frame built as the program builds it (fresh home and data folder, the
// shipped configuration, the bunny loaded, a grid of quads with uvs over
// it): after Clear Scene, Open Scene and a new reference, run as the menus
// run them, the cage drawn in the view is the current scene's, or none. The
// cage's pixels are those that change when the cage is shown; each must lie
// on the current scene's faces.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvMainFrameRun.h"
#include "display/QvViewFrameGrab.h"
#include "extensions/bake/Bake.h"
#include "scene/QvSceneFileDialogs.h"
#include "view/QvExtWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

// An OBJ scene of n x n quads from (x0, y0) across `size` at depth z in the
// view, a uv per vertex; written in the reference file's own units, as an
// OBJ scene is read.
void WriteGridScene(const Qv3DGLCanvas& view, const std::string& path, int n, float x0, float y0,
                    float size, float z) {
  const double scale = view.m_unitScale;
  const QvVertex& c = view.m_referenceCentre;
  std::ofstream out(path);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      out << "v " << c.x + (x0 + size * i / n) / scale << ' ' << c.y + (y0 + size * j / n) / scale
          << ' ' << c.z + z / scale << '\n';
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      out << "vt " << static_cast<float>(i) / n << ' ' << static_cast<float>(j) / n << '\n';
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i + 1;
      const int corners[4] = {a, a + 1, a + n + 2, a + n + 1};
      out << 'f';
      for (int c : corners) out << ' ' << c << '/' << c;
      out << '\n';
    }
}

class BakeCageSceneDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_frame = QvStartMainFrame("qv_bake_cage_scene_", s_scratch);
    ASSERT_TRUE(s_frame && !s_frame->StartupFailed());
    s_bake = QvFindExtension<Bake>(s_frame);
    ASSERT_NE(s_bake, nullptr);
    ASSERT_EQ(View().LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1), 1);
    QvWaitFor([] { return false; }, 300);
  }
  static void TearDownTestSuite() { QvEndMainFrame(s_frame, s_scratch); }

  static QvAPI& Api() { return *s_frame->m_api; }
  static Qv3DGLCanvas& View() { return *s_frame->GetCanvas(); }

  // Runs a command that asks for a file, answering with path.
  static void RunWithFile(const char* command, const std::string& path) {
    QvScriptedChooser chooser;
    chooser.path = path;
    QvFileChooser* previous = View().m_fileChooser;
    View().m_fileChooser = &chooser;
    Api().RunCommand(command);
    View().m_fileChooser = previous;
  }

  // The back buffer after a frame drawn without swapping, rows from the bottom.
  static std::vector<unsigned char> Frame() { return QvDrawAndReadView(View()); }

  struct CagePixels {
    int inside = 0;   // on the scene's faces (their box on screen)
    int outside = 0;  // anywhere else
  };
  // The pixels the cage's drawing changes, counted inside and outside the
  // screen box of the current scene's vertices (a few pixels wider).
  static CagePixels Cage() {
    BakeDisplayState& d = s_bake->m_display;
    d.showCage = 0;
    const std::vector<unsigned char> without = Frame();
    d.showCage = 1;
    const std::vector<unsigned char> with = Frame();
    Qv3DGLCanvas& view = View();
    const int w = view.m_viewportWidth, h = view.m_viewportHeight;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int v = 0; v < view.m_numVertices; ++v) {
      int at[2] = {0, 0};
      Api().ProjectVertexToWindow(v, at, 0);
      x0 = std::min(x0, at[0]);
      x1 = std::max(x1, at[0]);
      y0 = std::min(y0, at[1]);
      y1 = std::max(y1, at[1]);
    }
    constexpr int kMargin = 10;
    CagePixels pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference += std::abs(with[i + c] - without[i + c]);
        if (difference <= 12) continue;
        const bool inside =
            x >= x0 - kMargin && x <= x1 + kMargin && y >= y0 - kMargin && y <= y1 + kMargin;
        ++(inside ? pixels.inside : pixels.outside);
      }
    return pixels;
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static Bake* s_bake;
};

std::string BakeCageSceneDisplayTest::s_scratch;
Qv3DFrame* BakeCageSceneDisplayTest::s_frame = nullptr;
Bake* BakeCageSceneDisplayTest::s_bake = nullptr;

TEST_F(BakeCageSceneDisplayTest, TheDrawnCageIsTheCurrentScenesOrNone) {
  // Two grids in front of the bunny that do not overlap on screen: the
  // first on the left, the second smaller and on the right.
  const std::string left = s_scratch + "/left.obj", right = s_scratch + "/right.obj";
  // A new reference twice the bunny's size about much the same centre: the
  // scene, kept where it was on the reference, shrinks in the view.
  const std::string wall = s_scratch + "/wall.obj";
  std::ofstream(wall) << "v -10 -5 -4\nv 10 -5 -4\nv 10 15 -4\nv -10 15 -4\nf 1 2 3\nf 1 3 4\n";
  WriteGridScene(View(), left, 3, -0.7f, -0.3f, 0.6f, 0.6f);
  WriteGridScene(View(), right, 2, 0.25f, -0.2f, 0.4f, 0.6f);
  // Without the reference drawn, nothing hides a cage wherever a scene
  // change has put it.
  Api().SetCheckState("view_ref", 0);
  RunWithFile("load_scene", left);
  ASSERT_EQ(View().m_numFaces, 9);
  ASSERT_GT(View().m_numUVs, 0);
  Api().RunCommand("genmaps");
  ASSERT_EQ(s_bake->m_display.bakeWindowOpen, 1);
  ASSERT_EQ(s_bake->m_cage.cageValid, 1);
  CagePixels pixels = Cage();
  EXPECT_GT(pixels.inside, 500) << "the cage of the first grid is drawn";
  EXPECT_EQ(pixels.outside, 0);

  struct Step {
    const char* what;
    const char* command;
    std::string file;
    int faces;  // of the scene afterwards
  } const steps[] = {
      {"Open Scene", "load_scene", right, 4},
      {"new reference", "load_ref", wall, 4},
      {"Clear Scene", "clear_scene", "", 0},
      {"Open Scene after a clear", "load_scene", left, 9},
  };
  for (const Step& step : steps) {
    if (step.file.empty())
      Api().RunCommand(step.command);
    else
      RunWithFile(step.command, step.file);
    ASSERT_EQ(View().m_numFaces, step.faces) << step.what;
    ASSERT_EQ(s_bake->m_display.bakeWindowOpen, 1) << step.what;
    pixels = Cage();
    EXPECT_EQ(pixels.outside, 0) << step.what << ": a cage off the scene's faces";
    if (step.faces > 0)
      EXPECT_GT(pixels.inside, 100) << step.what << ": the current scene's cage";
    else
      EXPECT_EQ(pixels.inside, 0) << step.what;
  }
  if (QvExtWindow* maps = s_bake->m_windows.generateMaps) maps->ShowWindow(false);
}

}  // namespace
