// The host facade's GL half on a real view (Mesa's software renderer under
// xvfb): textures from the program's TGA files, a shader file that is not
// there, text, the camera transform and the reference texture.
#include <GL/glew.h>  // before any other GL header
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "api/gui/QvAPIGraphicsGL.h"
#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "display/QvFreshFolder.h"
#include "display/QvTestViewWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

// Exercises the facade's GL calls on a real context and then asks GL itself, through glIsTexture,
// glGetIntegerv or glReadPixels, whether what the facade reported is true. Each test gets its own
// window, context, facade and folder from the fixture, so no texture, matrix or log line carries
// over. The last test needs no drawing: it swaps in a scripted dialog asker and checks the text
// passed in both directions. Tests that issue GL matrix or drawing calls themselves make the
// view's context current first.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height from a TGA header.
void TgaSize(const std::string& path, int& width, int& height) {
  const std::string bytes = ReadAll(path);
  // A file that cannot be opened reads as an empty string and stops here. The assertion leaves
  // only this helper, so the caller goes on with the width and height it passed in.
  ASSERT_GE(bytes.size(), 18u);
  // Reads 16 bits, low byte first: bytes 0x40 0x01 give 64 + 256 = 320. The casts keep a byte of
  // 0x80 or more from turning negative where char is signed.
  auto word = [&](size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  width = word(12);
  height = word(14);
}

class ApiGLTest : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = QvFreshFolder("qv_api_gl_");
    ASSERT_FALSE(m_dir.empty());
    m_view = QvMakeTestView(m_frame, m_dir, kWidth, kHeight, "facade under test");
    m_core.SetScene(m_view);
    m_api = m_core.CreateHostFacade();
    m_api->SetGraphics(std::make_unique<QvAPIGraphicsGL>(m_api));
    QvStartTestViewGL(m_frame, m_view);
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
  }
  void TearDown() override {
    // The core lets go of the view first, because deleting the frame also destroys the view, its
    // child window.
    m_core.SetScene(nullptr);
    delete m_frame;
    QvLetEventsThrough();
    // With an error code, remove_all reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Log() const { return ReadAll(m_view->m_logPath); }

  std::string m_dir;
  wxFrame* m_frame = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  QvFrameCore m_core;
  QvAPI* m_api = nullptr;
};

}  // namespace

TEST_F(ApiGLTest, LogoTextureLoadsWithItsSizeAndDeletes) {
  const std::string logo = std::string(QV_SOURCE_DIR) + "/Data/Images/qv.tex";
  int width = 0, height = 0;
  TgaSize(logo, width, height);
  QvTextureView texture = m_api->LoadTexture(logo.c_str());
  ASSERT_GT(texture.name, 0);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(texture.name)), GL_TRUE);
  EXPECT_EQ(texture.width, width);
  EXPECT_EQ(texture.height, height);
  EXPECT_TRUE(texture.format == GL_RGB || texture.format == GL_RGBA);
  EXPECT_EQ(texture.bitsPerPixel, texture.format == GL_RGBA ? 32 : 24);
  m_api->BindTexture(&texture);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, texture.name);
  m_api->BindTexture(nullptr);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);

  // DeleteTexture overwrites the name with -1, so the name is kept here for asking GL afterwards,
  // and the copy shows that the other fields stay as they were.
  const GLuint name = static_cast<GLuint>(texture.name);
  const QvTextureView before = texture;
  m_api->DeleteTexture(&texture);
  EXPECT_EQ(texture.name, -1);
  EXPECT_EQ(texture.width, before.width);
  EXPECT_EQ(texture.height, before.height);
  EXPECT_EQ(texture.format, before.format);
  EXPECT_EQ(texture.bitsPerPixel, before.bitsPerPixel);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);

  EXPECT_EQ(m_api->LoadTexture((m_dir + "/missing.tex").c_str()).name, -1);
}

TEST_F(ApiGLTest, ReferenceTextureIsTakenOverByTheView) {
  const std::string logo = std::string(QV_SOURCE_DIR) + "/Data/Images/qv.tex";
  EXPECT_EQ(m_api->GetReferenceTexture().name, -1);
  m_api->SetReferenceTexture(nullptr);  // none before, none after
  EXPECT_EQ(m_view->m_referenceTextureLoaded, 0);
  const QvTextureView first = m_api->LoadTexture(logo.c_str());
  m_api->SetReferenceTexture(&first);
  EXPECT_EQ(m_api->GetReferenceTexture().name, first.name);
  EXPECT_EQ(m_api->GetBackgroundImage().width, first.width);
  // Loaded while the first texture still exists, so GL must give it a different name; otherwise
  // the check that the first name is gone would prove nothing.
  const QvTextureView second = m_api->LoadTexture(logo.c_str());
  m_api->SetReferenceTexture(&second);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(first.name)), GL_FALSE) << "the old one is released";
  m_api->SetReferenceTexture(nullptr);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(second.name)), GL_FALSE);
  EXPECT_EQ(m_api->GetReferenceTexture().name, -1);
}

TEST_F(ApiGLTest, MissingShaderFilesAreLoggedAndGiveNoProgram) {
  const QvShaderProgram none =
      m_api->LoadShader((m_dir + "/none.vert").c_str(), (m_dir + "/none.frag").c_str());
  EXPECT_EQ(none.program, 0);
  EXPECT_EQ(none.vertexShader, 0);
  EXPECT_NE(Log().find("Vertex shader file not found.\n"), std::string::npos) << Log();

  const std::string base = std::string(QV_SOURCE_DIR) + "/" + kQvFastShadeShader;
  QvShaderProgram program = m_api->LoadShader((base + ".vert").c_str(), (base + ".frag").c_str());
  EXPECT_NE(program.program, 0);
  EXPECT_NE(program.vertexShader, 0);
  EXPECT_NE(program.fragmentShader, 0);
  m_api->DeleteShader(&program);
  EXPECT_EQ(program.program, 0);
}

TEST_F(ApiGLTest, CameraTransformPushesAndPopsTheModelview) {
  m_view->MakeCurrent();
  m_view->ApplyCameraProjection(100.0f);
  m_view->ApplyCameraModelview();
  GLint depth = 0, after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  // The last argument chooses the direction: 1 pushes a matrix moved to the point, 0 pops it again
  // and the stack returns to its earlier depth.
  m_api->PushCameraTransform(0.5f, 0.0f, 0.0f, 1);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, depth + 1);
  // The origin of the new frame is the given point.
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  float camera[16];
  m_view->Camera().ModelviewMatrix(camera);
  for (int r = 0; r < 3; ++r) {
    // GL matrices are stored by column, with the translation in elements 12 to 14. The point (0.5,
    // 0, 0) therefore lands at half the first column plus the camera's translation.
    const float expected = camera[r] * 0.5f + camera[12 + r];
    EXPECT_NEAR(mv[12 + r], expected, 1e-4) << r;
  }
  m_api->PushCameraTransform(0, 0, 0, 0);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, depth);
}

TEST_F(ApiGLTest, TextLandsAtItsRowCountedFromTheTop) {
  m_view->MakeCurrent();
  // The viewport fields, glViewport and the projection are all set to the same size, so one unit
  // is one pixel and the row arithmetic below is exact.
  m_view->m_viewportWidth = kWidth;
  m_view->m_viewportHeight = kHeight;
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0, 0, 0);
  // Row 200 from the top of a 240 pixel view is 240 - 200 = 40 from the bottom, which is how
  // glReadPixels counts rows.
  m_api->DrawText("MMMM", 20.0f, 200.0f);  // baseline 40 pixels above the bottom
  glFinish();
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // Both limits start outside the picture, so the first dark pixel replaces them. Black text on
  // white makes the red byte alone enough to tell ink.
  int inked = 0, lowest = kHeight, highest = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (rgb[(static_cast<size_t>(y) * kWidth + x) * 3] < 128) {
        ++inked;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
  ASSERT_GT(inked, 0);
  // Leaves 4 pixels below the baseline and 14 above it for the glyphs; a row counted from the
  // bottom instead would put the text near 200 and fail.
  EXPECT_GE(lowest, 36);
  EXPECT_LE(highest, 40 + 14);
}

namespace {

// Stands in for the user: keeps the text the entry box would have opened with, then cancels.
class CancellingAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string&, const std::string&,
                              std::string& text) override {
    shown = text;
    return kQvDialogCancel;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return false; }
  std::string shown;
};

}  // namespace

TEST_F(ApiGLTest, TextEntryUnderTheToolkitsStringType) {
  CancellingAsker asker;
  QvSetDialogAsker(&asker);
  // The literal is split because a hex escape takes in every hex digit that follows, and the final
  // "e" would be read as part of \x9f.
  wxString value = wxString::FromUTF8(
      "Gr\xc3\xbc\xc3\x9f"
      "e");
  EXPECT_EQ(m_api->TextEntryDialog(&value, "Caption", "Message", "initial"), 0);
  // The registered asker is a local object, so it is unregistered before the test ends and leaves
  // the pointer dangling.
  QvSetDialogAsker(nullptr);
  // The box opens with the value's own text as UTF-8, not with "initial"; after the cancel the
  // call has returned 0 and the value reads "NONE".
  EXPECT_EQ(asker.shown,
            "Gr\xc3\xbc\xc3\x9f"
            "e");
  EXPECT_EQ(value, "NONE");
}
