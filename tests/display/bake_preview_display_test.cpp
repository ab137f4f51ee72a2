// The subdivision preview in a main frame built as the program builds it
// (fresh home and data folder, the shipped configuration, the bunny loaded,
// a quad scene over it), driven through the frame's commands as the
// "Subdivision" and "Bake" menus drive it: the preview's batches become
// buffer objects and the smooth surface and the counts are drawn while the
// view's own edges, faces and reference are off; switching it off, or
// opening Generate Maps, gives them back and deletes the buffers; Save
// writes the file chosen in the dialog.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvFacadeGrid.h"
#include "display/QvMainFrameRun.h"
#include "display/QvViewFrameGrab.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakePreviewDisplay.h"
#include "scene/QvSceneFileDialogs.h"
#include "view/QvExtWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BakePreviewDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_frame = QvStartMainFrame("qv_bake_preview_", s_scratch);
    ASSERT_TRUE(s_frame && !s_frame->StartupFailed());
    s_bake = QvFindExtension<Bake>(s_frame);
    ASSERT_NE(s_bake, nullptr);
    Qv3DGLCanvas* view = s_frame->GetCanvas();
    ASSERT_EQ(view->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1), 1);
    // A 3 x 3 grid of quads facing the viewer in front of the bunny.
    QvAddFacadeGrid(*s_frame->m_api);
    ASSERT_EQ(view->m_numFaces, 9);
    // Uvs from the grid, one per vertex: without them Generate Maps finds
    // no valid cage and stops at a modal error box.
    view->m_uvs.resize(0);
    for (int k = 0; k < 16; ++k) {
      QvUV uv;
      uv.u = static_cast<float>(k % 4) / 3.0f;
      uv.v = static_cast<float>(k / 4) / 3.0f;
      view->m_uvs.push_back(uv);
    }
    view->m_numUVs = 16;
    for (int f = 0; f < view->m_numFaces; ++f)
      for (int k = 0; k < view->m_faces[f].numVerts; ++k)
        view->m_faces[f].uv[k] = view->m_faces[f].v[k];
    s_bake->m_windows.subdivisionParameters->SetInt("subd_levels", 2);
    QvWaitFor([] { return false; }, 300);
  }
  static void TearDownTestSuite() { QvEndMainFrame(s_frame, s_scratch); }

  static QvAPI& Api() { return *s_frame->m_api; }
  static Qv3DGLCanvas& View() { return *s_frame->GetCanvas(); }

  // The back buffer after a frame drawn without swapping, rows from the bottom.
  static std::vector<unsigned char> Frame() { return QvDrawAndReadView(View()); }
  // Pixels of the box (x right, y down from the top) that pass the test.
  template <class Test>
  static int Count(const std::vector<unsigned char>& rgb, int x0, int y0, int x1, int y1,
                   Test test) {
    const int w = View().m_viewportWidth, h = View().m_viewportHeight;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const unsigned char* p = &rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
        if (test(p)) ++n;
      }
    return n;
  }
  static std::vector<unsigned int> Buffers() {
    const BakeDisplayState& d = s_bake->m_display;
    std::vector<unsigned int> all = d.previewVertexBuffers;
    all.insert(all.end(), d.previewNormalBuffers.begin(), d.previewNormalBuffers.end());
    all.insert(all.end(), d.previewIndexBuffers.begin(), d.previewIndexBuffers.end());
    return all;
  }
  static void ExpectViewStates(int net, int mesh, int ref) {
    EXPECT_EQ(Api().GetCheckState("view_net"), net);
    EXPECT_EQ(Api().GetCheckState("view_mesh"), mesh);
    EXPECT_EQ(Api().GetCheckState("view_ref"), ref);
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static Bake* s_bake;
};

std::string BakePreviewDisplayTest::s_scratch;
Qv3DFrame* BakePreviewDisplayTest::s_frame = nullptr;
Bake* BakePreviewDisplayTest::s_bake = nullptr;

TEST_F(BakePreviewDisplayTest, PreviewDrawsTheSurfaceAndCountsAndOffGivesTheViewBack) {
  const int net = Api().GetCheckState("view_net"), mesh = Api().GetCheckState("view_mesh"),
            ref = Api().GetCheckState("view_ref");
  ASSERT_EQ(net + mesh + ref, 3) << "the view draws its edges, faces and reference at start";
  Api().SetCheckState("subdpreview", 1);
  const BakeSubdivisionState& s = s_bake->m_subdivision;
  EXPECT_EQ(s.previewShown, 1);
  EXPECT_EQ(s.subdFaces.size(), 9u * 16u);
  ExpectViewStates(0, 0, 0);
  ASSERT_GE(s_bake->m_display.previewBatchCount, 1);
  View().MakeCurrent();
  for (unsigned int name : Buffers()) {
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(glIsBuffer(name)) << name;
  }

  const int w = View().m_viewportWidth, h = View().m_viewportHeight;
  std::vector<unsigned char> rgb = Frame();
  // The surface in shades of its clay (the grid and the background are grey).
  const auto clay = [](const unsigned char* p) { return p[0] > p[2] + 20 && p[0] > 40; };
  const int surface = Count(rgb, 0, 0, w, h, clay);
  EXPECT_GT(surface, 5000);
  // The surface's depth offset ends with it: what the view draws after the
  // preview keeps its own depths.
  BakeRenderPreview(*s_bake, 1);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  // The counts in cyan at 180 from the left, 50 and 90 from the top.
  const auto cyan = [](const unsigned char* p) { return p[0] < 80 && p[1] > 160 && p[2] > 160; };
  EXPECT_GT(Count(rgb, 170, 30, 260, 60, cyan), 10);
  EXPECT_GT(Count(rgb, 170, 70, 260, 100, cyan), 10);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Flat quads draw the same surface.
  s_bake->m_windows.subdivisionParameters->SetBool("subd_smoothshade", false);
  EXPECT_EQ(s.subdSmoothShade, 0);
  rgb = Frame();
  EXPECT_GT(Count(rgb, 0, 0, w, h, clay), surface * 9 / 10);
  s_bake->m_windows.subdivisionParameters->SetBool("subd_smoothshade", true);

  const std::vector<unsigned int> names = Buffers();
  Api().SetCheckState("subdpreview", 0);
  EXPECT_EQ(s.previewShown, 0);
  EXPECT_TRUE(s.subdVertices.empty());
  EXPECT_EQ(s_bake->m_display.previewBatchCount, 0);
  ExpectViewStates(net, mesh, ref);
  View().MakeCurrent();
  for (unsigned int name : names) EXPECT_FALSE(glIsBuffer(name)) << name;
  rgb = Frame();
  EXPECT_EQ(Count(rgb, 170, 30, 260, 60, cyan), 0);
}

TEST_F(BakePreviewDisplayTest, GenerateMapsSwitchesAShownPreviewOffFirst) {
  Api().SetCheckState("subdpreview", 1);
  ASSERT_EQ(s_bake->m_subdivision.previewShown, 1);
  ExpectViewStates(0, 0, 0);
  Api().RunCommand("genmaps");
  EXPECT_EQ(Api().GetCheckState("subdpreview"), 0);
  EXPECT_EQ(s_bake->m_subdivision.previewShown, 0);
  EXPECT_EQ(s_bake->m_display.previewBatchCount, 0);
  ExpectViewStates(1, 1, 1);
  if (QvExtWindow* maps = s_bake->m_windows.generateMaps) maps->ShowWindow(false);
}

TEST_F(BakePreviewDisplayTest, SaveWritesTheChosenFile) {
  QvScriptedChooser chooser;
  chooser.path = s_scratch + "/saved subdivision.obj";
  QvFileChooser* previous = View().m_fileChooser;
  View().m_fileChooser = &chooser;
  Api().RunCommand("subdsave");
  View().m_fileChooser = previous;
  const std::string text = ReadAll(chooser.path);
  ASSERT_EQ(text.rfind("g subd\n", 0), 0u) << text.substr(0, 100);
  size_t faces = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("f ", 0) == 0) ++faces;
  EXPECT_EQ(faces, 9u * 16u);
  EXPECT_TRUE(s_bake->m_subdivision.subdVertices.empty());  // the preview is not shown
}

}  // namespace
