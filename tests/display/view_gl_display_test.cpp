// The 3D view's GL side on a real context (Mesa's software renderer under
// xvfb): shader programs, the font, the falloff texture, textures, the
// frame with a reference drawn from display lists and from vertex buffers.
#include <GL/glew.h>  // before any other GL header
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvFrameCore.h"
#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"
#include "display/QvRecordingCanvasHost.h"
#include "geometry/QvObjModel.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGeomGL.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A flat grid of w x h quads in the plane z = 0, spanning -0.8..0.8, facing +z.
QvObjModel* MakeGrid(int n) {
  QvObjModel* m = new QvObjModel;
  m->type = 1;
  m->vertexCount = static_cast<uint32_t>((n + 1) * (n + 1));
  m->vertices.assign(3, 0.0f);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      m->vertices.push_back(-0.8f + 1.6f * i / n);
      m->vertices.push_back(-0.8f + 1.6f * j / n);
      m->vertices.push_back(0.0f);
    }
  QvObjGroup* g = QvObjModel::FindOrAddGroup(m, "world");
  auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int corners[2][3] = {{id(i, j), id(i + 1, j), id(i + 1, j + 1)},
                                 {id(i, j), id(i + 1, j + 1), id(i, j + 1)}};
      for (const auto& c : corners) {
        QvObjTriangle t;
        for (int k = 0; k < 3; ++k) t.vertexIndices[k] = c[k];
        g->triangles.push_back(static_cast<int>(m->triangles.size()));
        m->triangles.push_back(t);
      }
    }
  g->triangleCount = static_cast<uint32_t>(g->triangles.size());
  m->triangleCount = g->triangleCount;
  QvObjModel::ApplyGroupColours(m);
  QvObjModel::FacetNormals(m);
  QvObjModel::VertexNormals(m);
  return m;
}

class ViewGLTest : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = QvFreshFolder(std::string("qv_view_gl_") +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
    ASSERT_FALSE(m_dir.empty());
    m_frame = new wxFrame(nullptr, wxID_ANY, "view under test");
    m_frame->SetClientSize(kWidth, kHeight);
    m_view = new Qv3DGLCanvas(m_frame, kQvViewWindowId, wxDefaultPosition, wxSize(kWidth, kHeight));
    m_view->m_logPath = Path("log.txt");
    m_view->m_historyPath = Path("qv_history.cfg");
    m_view->m_countersPath = Path("qv_dynamic.cfg");
    m_view->StartLog();
    m_recorder = std::make_unique<QvRecordingCanvasHost>(*m_view);
    m_view->m_host = m_recorder.get();
    m_frame->Show();
    for (int i = 0; i < 50 && !m_view->InitGL(); ++i) QvLetEventsThrough();
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
    m_view->MakeCurrent();
  }
  void TearDown() override {
    delete m_frame;
    QvLetEventsThrough();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  // The view's three programs from the source tree's data (the view itself
  // reads them relative to the working folder).
  void LoadShippedShaders() {
    const std::string base = std::string(QV_SOURCE_DIR) + "/";
    struct Entry {
      const char* name;
      int* v;
      int* f;
      int* p;
    };
    Qv3DGLCanvas& w = *m_view;
    const Entry entries[] = {
        {kQvAlphaMeshShader, &w.m_alphaMeshVertex, &w.m_alphaMeshFragment, &w.m_alphaMeshProgram},
        {kQvFastShadeShader, &w.m_fastShadeVertex, &w.m_fastShadeFragment, &w.m_fastShadeProgram},
        {kQvFastShadeSymShader, &w.m_fastShadeSymVertex, &w.m_fastShadeSymFragment,
         &w.m_fastShadeSymProgram}};
    for (const Entry& e : entries)
      m_view->LoadShaderProgram((base + e.name + ".vert").c_str(),
                                (base + e.name + ".frag").c_str(), e.v, e.f, e.p);
  }
  std::string Log() const { return ReadAll(m_view->m_logPath); }
  // The view's only tip, one paragraph, shown.
  void ShowOnlyTip(const std::string& name, const std::string& text) {
    QvTip tip;
    tip.name = name;
    tip.paragraphs = {text};
    m_view->m_tips = {tip};
    m_view->ShowTip(name);
  }

  // The back buffer after a frame drawn without swapping.
  std::vector<unsigned char> Frame() {
    m_view->MakeCurrent();
    m_view->DrawScene();
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(m_view->m_viewportWidth) *
                                   m_view->m_viewportHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_view->m_viewportWidth, m_view->m_viewportHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.data());
    return rgb;
  }
  // Pixels (x, y up) that are not the white background.
  static int Inked(const std::vector<unsigned char>& rgb, int w, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++n;
      }
    return n;
  }

  // The lowest and highest rows (y up) of the white pixels in each glyph's
  // columns of a line of text with its origin at column x, looked for
  // between the rows [y0, y1); -1 for a glyph without any. A glyph's ink
  // keeps to its advance less one column.
  static std::vector<std::pair<int, int>> WhiteRowsOfGlyphs(const std::vector<unsigned char>& rgb,
                                                            int w, const std::string& text, int x,
                                                            int y0, int y1) {
    std::vector<std::pair<int, int>> rows;
    for (const char ch : text) {
      const int advance = QvGlyphAdvance(static_cast<unsigned char>(ch));
      int lowest = -1, highest = -1;
      for (int y = y0; y < y1; ++y)
        for (int c = x; c < x + std::max(advance - 1, 1); ++c) {
          const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + c) * 3];
          if (std::min({p[0], p[1], p[2]}) < 200) continue;
          if (lowest < 0) lowest = y;
          highest = y;
        }
      rows.emplace_back(lowest, highest);
      x += advance;
    }
    return rows;
  }

  std::string m_dir;
  wxFrame* m_frame = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  std::unique_ptr<QvRecordingCanvasHost> m_recorder;
};

}  // namespace

TEST_F(ViewGLTest, ShippedShaderProgramsCompileAndLink) {
  LoadShippedShaders();
  EXPECT_NE(m_view->m_alphaMeshProgram, 0);
  EXPECT_NE(m_view->m_fastShadeProgram, 0);
  EXPECT_NE(m_view->m_fastShadeSymProgram, 0);
  const std::string log = Log();
  size_t found = 0;
  for (size_t at = log.find("Shader created succesfully.\n"); at != std::string::npos;
       at = log.find("Shader created succesfully.\n", at + 1))
    ++found;
  EXPECT_EQ(found, 3u) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST_F(ViewGLTest, MissingFragmentFileKeepsTheProgramAtZero) {
  WriteAll(Path("a.vert"), "void main() { gl_Position = ftransform(); }\n");
  int vs = 0, fs = 0, program = 0;
  m_view->LoadShaderProgram(Path("a.vert").c_str(), Path("missing.frag").c_str(), &vs, &fs,
                            &program);
  EXPECT_NE(vs, 0);
  EXPECT_EQ(fs, 0);
  EXPECT_EQ(program, 0);
  EXPECT_NE(Log().find("(fragment)\nFragment shader file not found.\n"), std::string::npos)
      << Log();
  m_view->DeleteShaderProgram(&vs, &fs, &program);
}

TEST_F(ViewGLTest, ShaderThatFailsToCompileGivesNoProgram) {
  // A program that does not link cannot be made current; it must not be
  // handed out as if it worked.
  WriteAll(Path("b.vert"), "void main() { gl_Position = ftransform(); }\n");
  WriteAll(Path("b.frag"), "void main() { gl_FragColor = undefined_name; }\n");
  int vs = 0, fs = 0, program = 0;
  m_view->LoadShaderProgram(Path("b.vert").c_str(), Path("b.frag").c_str(), &vs, &fs, &program);
  EXPECT_EQ(program, 0);
  const std::string log = Log();
  EXPECT_NE(log.find("undefined_name"), std::string::npos) << log;
  EXPECT_NE(log.find("Shader creation failed.\n"), std::string::npos) << log;
  m_view->DeleteShaderProgram(&vs, &fs, &program);
}

TEST_F(ViewGLTest, UseProgramWaitsForShadersToBeSwitchedOn) {
  LoadShippedShaders();
  ASSERT_NE(m_view->m_fastShadeProgram, 0);
  GLint current = -1;
  m_view->UseProgram(m_view->m_fastShadeProgram);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  m_view->m_shadersOn = 1;
  m_view->UseProgram(m_view->m_fastShadeProgram);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, m_view->m_fastShadeProgram);
  m_view->UseProgram(0);
}

TEST_F(ViewGLTest, FalloffTextureHoldsTheInitialRamps) {
  ASSERT_NE(m_view->m_falloffTexture, 0u);
  glBindTexture(GL_TEXTURE_2D, m_view->m_falloffTexture);
  std::vector<unsigned char> image(512 * 512);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, image.data());
  // Row r holds entry r in every column.
  EXPECT_EQ(image[0], 255);
  EXPECT_EQ(image[128 * 512 + 7], 127);
  EXPECT_EQ(image[256 * 512 + 500], 255);
  EXPECT_EQ(image[511 * 512], 0);
}

TEST_F(ViewGLTest, FalloffTextureFollowsTheActiveWarpsCurve) {
  std::vector<unsigned char> image(512 * 512);
  auto readBack = [&] {
    glBindTexture(GL_TEXTURE_2D, m_view->m_falloffTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, image.data());
  };
  // Without an active warp table and texture stay as they were.
  m_view->AddDefaultSymPlanes();
  m_view->RebuildFalloffTexture();
  readBack();
  EXPECT_EQ(image[256 * 512], 255);
  // The default handles give one curve descending from 255 to near 0.
  m_view->CreateSymWarp(-1, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.2f);
  m_view->RebuildFalloffTexture();
  readBack();
  EXPECT_EQ(image[0], 255);
  EXPECT_LT(image[256 * 512], 200);
  EXPECT_GT(image[256 * 512], 50);
  for (int r = 1; r < 500; ++r) EXPECT_LE(image[r * 512], image[(r - 1) * 512]) << r;
  EXPECT_LT(image[500 * 512], 10);
  EXPECT_EQ(image[300 * 512 + 77], image[300 * 512]);
}

TEST_F(ViewGLTest, FontDrawsGlyphsWithinTheirCells) {
  ASSERT_TRUE(QvGLFont::Exists());
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glColor3f(0, 0, 0);
  QvGLFont::Draw("W", 20, 20);
  QvGLFont::Draw("\tW", 120, 20);  // characters outside the font draw nothing
  glFinish();
  std::vector<unsigned char> rgb(kWidth * kHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const int inCell = Inked(rgb, kWidth, 20, 20, 28, 32);
  EXPECT_GT(inCell, 10);
  EXPECT_EQ(Inked(rgb, kWidth, 0, 0, kWidth, kHeight), 2 * inCell);
  EXPECT_EQ(Inked(rgb, kWidth, 120, 20, 128, 32), inCell);
}

TEST_F(ViewGLTest, OverlayTextStandsOnOneBaseline) {
  // White text over black: the statistics' labels and a help tip, every
  // glyph's white rows read from the frame. Capitals, ascenders and lower
  // case without them stand on the same row, descenders and the comma's
  // tail go below it.
  m_view->m_showGrid = 0;
  m_view->QvViewSettings::m_backgroundColour = QvColour{0, 0, 0};
  ShowOnlyTip("baseline", "Gary held a reg, yes.");
  const std::vector<unsigned char> rgb = Frame();
  const int w = m_view->m_viewportWidth, h = m_view->m_viewportHeight;
  // Rows from the baseline up of the glyphs used here: lowest and highest.
  const int xTop = kQvGlyphXHeight - 1, cap = kQvGlyphCapHeight - 1;
  auto expected = [&](char c) -> std::pair<int, int> {
    if (c == ' ') return {-1, -1};
    if (std::string("gy").find(c) != std::string::npos) return {-3, xTop};
    if (c == ',') return {-1, 1};
    if (c == '.') return {0, 0};
    if (std::string("acemrsu").find(c) != std::string::npos) return {0, xTop};
    return {0, cap};  // capitals, "d", "h", "l", "t"
  };
  auto check = [&](const std::string& text, const std::vector<std::pair<int, int>>& rows) {
    ASSERT_EQ(rows.size(), text.size());
    // The first glyph is a capital: its lowest row is the baseline.
    const int base = rows[0].first;
    ASSERT_GE(base, 0) << text;
    for (size_t i = 0; i < text.size(); ++i) {
      std::pair<int, int> read = rows[i];
      if (read.first >= 0) read = {read.first - base, read.second - base};
      EXPECT_EQ(read, expected(text[i])) << "'" << text[i] << "' of \"" << text << "\"";
    }
  };

  // The statistics' labels, at their origins 5 pixels from the left.
  const struct {
    const char* text;
    int y;
  } labels[] = {
      {"Num", h - 20}, {"Sel", h - 20}, {"Verts", h - 50}, {"Edges", h - 70}, {"Faces", h - 90}};
  for (const auto& l : labels) {
    const int left = std::string(l.text) == "Sel" ? 145 : std::string(l.text) == "Num" ? 45 : 5;
    check(l.text, WhiteRowsOfGlyphs(rgb, w, l.text, left, l.y - 4, l.y + kQvGlyphHeight + 4));
  }

  // The tip: one line within its box, descenders clear of the box's foot.
  ASSERT_EQ(m_view->m_tipPlacement.lines.size(), 1u);
  const QvScreenRect box = m_view->m_tipPlacement.box;
  const int foot = h - box.y - box.height, top = h - box.y;
  const std::string line = m_view->m_tipPlacement.lines[0];
  const std::vector<std::pair<int, int>> rows =
      WhiteRowsOfGlyphs(rgb, w, line, box.x + kQvTipTextInset, foot, top);
  check(line, rows);
  for (const auto& r : rows)
    if (r.first >= 0) {
      EXPECT_GE(r.first, foot + 2);
      EXPECT_LE(r.second, top - 3);
    }
}

TEST_F(ViewGLTest, OverlayCountsStayReadableOverALightBackground) {
  // White labels over a light grey: each must keep a dark rim around it, or
  // over a light reference or background it cannot be read.
  m_view->m_showGrid = 0;
  m_view->QvViewSettings::m_backgroundColour = QvColour{200, 200, 200};
  const std::vector<unsigned char> rgb = Frame();
  const int h = m_view->m_viewportHeight;
  const struct {
    const char* what;
    int x, y;  // the text's origin, y up
  } cells[] = {{"Num", 45, h - 20}, {"Verts", 5, h - 50}, {"a count", 45, h - 50}};
  for (const auto& c : cells) {
    int lighter = 0, dark = 0;
    for (int y = c.y - 2; y < c.y + kQvGlyphHeight + 2; ++y)
      for (int x = c.x - 2; x < c.x + 3 * kQvGlyphWidth; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        const int least = std::min({p[0], p[1], p[2]});
        const int most = std::max({p[0], p[1], p[2]});
        if (most > 215) ++lighter;
        if (least < 100 && most < 100) ++dark;
      }
    EXPECT_GT(lighter, 3) << c.what;
    EXPECT_GT(dark, 10) << c.what;
  }
}

TEST_F(ViewGLTest, ReferenceLooksTheSameFromListsAndFromBuffers) {
  m_view->m_refWire = 0;
  m_view->m_showGrid = 0;
  m_view->m_reference = MakeGrid(40);
  m_view->m_referenceLoaded = 1;
  m_view->m_batchSize = 100;  // many batches
  m_view->UploadReferenceToView();
  const std::vector<unsigned char> lists = Frame();
  m_view->ReleaseReferenceFromView();
  m_view->m_renderBoost = 1;
  m_view->UploadReferenceToView();
  EXPECT_GT(m_view->m_reference->groups->batchCount, 10u);
  const std::vector<unsigned char> buffers = Frame();
  // The grid covers the middle of the view.
  EXPECT_GT(
      Inked(lists, kWidth, kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20),
      1500);
  int differing = 0;
  for (size_t i = 0; i < lists.size(); ++i)
    if (std::abs(lists[i] - buffers[i]) > 2) ++differing;
  EXPECT_LT(differing, static_cast<int>(lists.size() / 200));
  m_view->ReleaseReferenceFromView();
  EXPECT_EQ(m_view->m_reference->groups->batchCount, 0u);
}

TEST_F(ViewGLTest, SuspendedViewDrawsNothingAndSendsNothing) {
  m_recorder->codes.clear();
  m_view->m_renderSuspended = 1;
  m_view->Render();
  EXPECT_EQ(m_recorder->Count(NOTIFY_FRAME_BEGIN), 0);
  m_view->m_renderSuspended = 0;
  m_view->Render();
  EXPECT_EQ(m_recorder->Count(NOTIFY_FRAME_BEGIN), 1);
  // The net of an empty scene draws nothing but is still announced.
  EXPECT_EQ(m_recorder->Count(NOTIFY_TOPOLOGY_DRAWN), 1);
}

TEST_F(ViewGLTest, ShadedReferenceDrawsWithTheSymmetryProgram) {
  // The programs in use with every uniform the view sets, a plane and a warp
  // included: the frame must draw the reference without GL errors.
  LoadShippedShaders();
  m_view->m_shadersOn = 1;
  m_view->m_pixelShade = 1;
  m_view->m_refWire = 0;
  m_view->m_reference = MakeGrid(20);
  m_view->m_referenceLoaded = 1;
  m_view->UploadReferenceToView();
  m_view->AddDefaultSymPlanes();
  m_view->CreateSymWarp(-1, 0.2f, 0.0f, 0.0f, 0.3f, 0.1f, 0.0f, 0.3f);
  m_view->m_usePlaneShading = 1;
  while (glGetError() != GL_NO_ERROR) {
  }
  const std::vector<unsigned char> sym = Frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  m_view->m_usePlaneShading = 0;
  const std::vector<unsigned char> plain = Frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const int centre =
      Inked(plain, kWidth, kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20);
  EXPECT_GT(centre, 1500);
  EXPECT_NE(sym, plain);  // the plane and the warp show on the surface
}

TEST_F(ViewGLTest, NetAndFacesOfTheNewMeshAreDrawnAndCounted) {
  // One quad facing the camera's default direction well enough to be seen.
  for (int i = 0; i < 4; ++i) {
    QvVertex v(i == 1 || i == 2 ? 0.5f : -0.5f, i >= 2 ? 0.5f : -0.5f, 0.0f);
    v.nz = 1.0f;
    m_view->m_vertices.push_back(v);
  }
  m_view->m_numVertices = 4;
  m_view->InvalidateTopologyCaches();
  for (int i = 0; i < 4; ++i) m_view->MarkVertexDirty(i);
  m_view->AddEdge(0, 1, 0);
  m_view->AddEdge(1, 2, 0);
  m_view->AddEdge(2, 3, 0);
  m_view->AddEdge(3, 0, 0);
  m_view->UpdateGeometry(0, 0);
  ASSERT_EQ(m_view->m_numFaces, 1);
  m_view->SetFaceSelected(0, 1);
  m_view->RebuildDisplayData();
  m_view->m_showGrid = 0;
  const std::vector<unsigned char> rgb = Frame();
  EXPECT_GT(Inked(rgb, kWidth, 40, 40, kWidth - 40, kHeight - 40), 200);
  EXPECT_EQ(m_view->m_visibleFaceCount, 1);
  EXPECT_EQ(m_view->m_selectedFaceCount, 1);
  EXPECT_EQ(m_view->m_display.stats.visibleVertices, 4);
}

TEST_F(ViewGLTest, TextureLoaderModesAndRefusals) {
  // 3 x 1, 24 bits: a width that is no multiple of 4.
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 3;
  tga[14] = 1;
  tga[16] = 24;
  tga += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
  WriteAll(Path("a.tga"), tga);
  TextureLoader loader;
  QvTextureInfo info;
  ASSERT_EQ(loader.LoadTGA(Path("a.tga").c_str(), &info), 1);
  EXPECT_NE(info.texture, 0u);
  EXPECT_EQ(info.format, GL_RGB);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);
  unsigned char back[9];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[2], 1);
  EXPECT_EQ(back[8], 7);
  TextureLoader::DeleteTexture(&info);

  std::string grey(18, '\0');
  grey[2] = 3;
  grey[12] = 2;
  grey[14] = 2;
  grey[16] = 8;
  WriteAll(Path("g.tga"), grey + std::string(4, '\0'));
  QvTextureInfo refused;
  EXPECT_EQ(loader.LoadTGA(Path("g.tga").c_str(), &refused), 0);
  EXPECT_EQ(refused.texture, 0u);
  EXPECT_EQ(refused.width, 2);
  EXPECT_FALSE(m_view->LoadLogo(Path("missing.tex").c_str()));
  EXPECT_TRUE(m_view->LoadLogo((std::string(QV_SOURCE_DIR) + "/Data/Images/qv.tex").c_str()));
  EXPECT_EQ(m_view->m_logoTexture.format, GL_RGBA);
}

// Keeps the text and title of every message box and answers it OK before it
// is shown.
class MessageBoxAnswers : public wxModalDialogHook {
 public:
  MessageBoxAnswers() { Register(); }
  ~MessageBoxAnswers() override { Unregister(); }
  std::vector<std::string> messages, captions;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      messages.push_back(box->GetMessage().utf8_string());
      captions.push_back(box->GetTitle().utf8_string());
    }
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(ViewGLTest, AReferenceTextureThatDoesNotLoadIsToldWhereItWasChosen) {
  std::string rgb(18, '\0');  // 1 x 1, 24 bits
  rgb[2] = 2;
  rgb[12] = 1;
  rgb[14] = 1;
  rgb[16] = 24;
  WriteAll(Path("good.tga"), rgb + "\x01\x02\x03");
  std::string grey = rgb;
  grey[2] = 3;
  grey[16] = 8;
  WriteAll(Path("grey.tga"), grey + "\x01");
  WriteAll(Path("short.tga"), rgb.substr(0, 7));
  const struct {
    const char* file;
    bool loaded;
    const char* why;  // after the path in the box; empty for none
  } cases[] = {
      {"good.tga", true, ""},
      {"grey.tga", false, "not an uncompressed or run-length TGA image of 24 or 32 bits"},
      {"short.tga", false, "the file ends inside the TGA header"},
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.file);
    MessageBoxAnswers answers;
    m_view->LoadReferenceTextureFile(path);
    EXPECT_EQ(m_view->m_referenceTextureLoaded != 0, c.loaded) << c.file;
    if (c.loaded) {
      EXPECT_TRUE(answers.messages.empty()) << c.file;
      EXPECT_EQ(m_view->m_referenceTexturePath, path);
      continue;
    }
    ASSERT_EQ(answers.messages.size(), 1u) << c.file;
    EXPECT_EQ(answers.messages[0], "Reference texture not loaded:\n\n" + path + ": " + c.why);
    EXPECT_EQ(answers.captions[0], "Load Highres Reference Texture");
    EXPECT_NE(Log().find("Reference texture not loaded.\n"), std::string::npos);
  }
}

TEST_F(ViewGLTest, CameraFromTheCurrentModelview) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
  QvVertex eye, up;
  QvGeom::CameraFromModelview(eye, up);
  EXPECT_NEAR(eye.z, 5.0f, 1e-5);
  EXPECT_NEAR(eye.x, 0.0f, 1e-5);
  EXPECT_NEAR(up.y, 1.0f, 1e-5);
}

TEST_F(ViewGLTest, TipsWrapToTheViewAndHide) {
  QvTip tip;
  tip.name = "load_ref";
  tip.paragraphs = {std::string(40, 'a') + " " + std::string(40, 'a')};
  m_view->m_tips = {tip, tip};
  m_view->m_tips[1].name = "other";
  m_view->ShowTip("load_ref");
  EXPECT_EQ(m_view->m_tipIndex, 0);
  EXPECT_EQ(m_view->m_tipName, "load_ref");
  // 40 letters of 6 pixels do not fit twice into 320 - 130 pixels.
  EXPECT_EQ(m_view->m_tips[0].lines.size(), 2u);
  m_view->ShowTip("nothing by that name");
  EXPECT_EQ(m_view->m_tipIndex, -1);
  EXPECT_EQ(m_view->m_tipName, "none");
  m_view->m_showTips = 0;
  m_view->ShowTip("other");
  EXPECT_EQ(m_view->m_tipIndex, -1);
}

TEST_F(ViewGLTest, TipIsDrawnClearOfTheFloatingWindowsOverTheView) {
  const int w = 640;
  m_frame->SetClientSize(w, kHeight);
  m_view->SetSize(w, kHeight);
  for (int i = 0; i < 50 && m_view->m_viewportWidth != w; ++i) QvLetEventsThrough();
  ASSERT_EQ(m_view->m_viewportWidth, w);
  m_view->m_showGrid = 0;
  m_view->QvViewSettings::m_backgroundColour = QvColour{255, 255, 255};
  // A floating window over the left of the view's foot, and one hidden over
  // the rest of it.
  const wxPoint origin = m_view->ClientToScreen(wxPoint(0, 0));
  const long style = wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR;
  auto* shown = new wxFrame(m_frame, wxID_ANY, "over the view", origin + wxPoint(0, 140),
                            wxSize(300, 100), style);
  new wxFrame(m_frame, wxID_ANY, "hidden", origin + wxPoint(300, 140), wxSize(340, 100), style);
  shown->Show();
  QvLetEventsThrough();
  EXPECT_EQ(m_view->FloatingWindowsOver(), (std::vector<QvScreenRect>{{0, 140, 300, 100}}));

  ShowOnlyTip("short", "A short tip.");
  const std::vector<unsigned char> rgb = Frame();
  // One line: the box from 10 to 40 above the foot, right of the window.
  EXPECT_EQ(Inked(rgb, w, 60, 12, 300, 38), 0);
  EXPECT_GT(Inked(rgb, w, 312, 12, w - 62, 38), (w - 62 - 312) * 26 * 9 / 10);
  EXPECT_EQ(m_view->m_tipPlacement.box.x, 310);
  EXPECT_EQ(m_view->m_tipCovers, m_view->FloatingWindowsOver());

  // Hidden, the window leaves the tip its usual place.
  shown->Hide();
  QvLetEventsThrough();
  EXPECT_TRUE(m_view->FloatingWindowsOver().empty());
  const std::vector<unsigned char> bare = Frame();
  EXPECT_GT(Inked(bare, w, 62, 12, 298, 38), (298 - 62) * 26 * 9 / 10);
  EXPECT_EQ(m_view->m_tipPlacement.box.x, 60);
}

TEST_F(ViewGLTest, HostFacadeReachesTheViewAndItsDisplayUpdate) {
  {
    QvFrameCore frame;
    frame.SetScene(m_view);
    QvAPI* api = frame.CreateHostFacade();
    EXPECT_EQ(api->GetCanvas(), m_view);
    EXPECT_EQ(m_view->m_api, api);
    api->AddVertex(0.1f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0);
    EXPECT_EQ(m_view->m_displayValid, 0);
    api->UpdateDisplay(2);  // the view's own rebuild, not the headless one
    EXPECT_EQ(m_view->m_displayValid, 1);
  }
  EXPECT_EQ(m_view->m_api, nullptr);  // the frame took it back when it went
  m_view->m_host = m_recorder.get();
}
