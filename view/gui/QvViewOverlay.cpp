// The overlay in screen coordinates: statistics, frame rate, logo, help
// tip; the bitmap font it is written with; the status bar statistics.
#include <GL/glew.h>  // before any other GL header
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include <string>

#include "view/QvViewText.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"
#include "view/gui/QvGeomGL.h"

// ---- font ------------------------------------------------------------------------

unsigned QvGLFont::s_lists = 0;
int QvGLFont::s_magnification = 0;

void QvGLFont::Build(int magnification) {
  if (magnification < 1) magnification = 1;
  if (s_lists && s_magnification == magnification) return;
  Destroy();
  // Glyph c is list Base() + c for c in 32..127, so callers address a glyph
  // by its code (the base itself may wrap below zero; GL adds modulo 2^32).
  const GLuint lists = glGenLists(kQvGlyphCount);
  if (!lists) return;
  s_lists = lists;
  s_magnification = magnification;
  const unsigned base = Base();
  // The bitmaps and their advances are in device pixels: a magnified glyph
  // stands where the window-pixel layout of the overlay puts it, as wide as
  // QvTextWidth counts it.
  const int m = magnification;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < kQvGlyphCount; ++i) {
    const int c = kQvFirstGlyph + i;
    const std::vector<unsigned char> bits = QvMagnifiedGlyph(c, m);
    glNewList(base + c, GL_COMPILE);
    glBitmap(kQvGlyphWidth * m, kQvGlyphHeight * m, 0.0f, 0.0f,
             static_cast<float>(QvGlyphAdvance(c) * m), 0.0f, bits.data());
    glEndList();
  }
}

void QvGLFont::Destroy() {
  if (!s_lists) return;
  glDeleteLists(s_lists, kQvGlyphCount);
  s_lists = 0;
  s_magnification = 0;
}

void QvGLFont::Draw(const char* text, int x, int y) {
  if (!s_lists || !text) return;
  std::string drawable;
  for (const char* p = text; *p; ++p)
    if (QvGlyphAdvance(static_cast<unsigned char>(*p))) drawable.push_back(*p);
  glPushAttrib(GL_LIST_BIT);
  glRasterPos2i(x, y);
  glListBase(Base());
  glCallLists(static_cast<GLsizei>(drawable.size()), GL_UNSIGNED_BYTE, drawable.data());
  glPopAttrib();
}

void QvGLFont::DrawLines(const std::vector<std::string>& lines, float x, float y) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Draw(lines[i].c_str(), static_cast<int>(x),
         static_cast<int>(y - static_cast<float>(kQvTextLineStep * i)));
  }
}

// ---- overlay ----------------------------------------------------------------------

namespace {

// Text in the given colour over a one-pixel outline of translucent black
// (the text drawn at the eight neighbouring offsets first).
void DrawOutlinedText(const char* text, int x, int y, const float colour[3]) {
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) QvGLFont::Draw(text, x + dx, y + dy);
  glColor4f(colour[0], colour[1], colour[2], 1.0f);
  QvGLFont::Draw(text, x, y);
}

}  // namespace

bool Qv3DGLCanvas::LoadLogo(const char* path) {
  if (!MakeCurrent()) return false;
  if (m_logoLoaded) TextureLoader::DeleteTexture(&m_logoTexture);
  m_logoLoaded = m_textureLoader.Load(path, &m_logoTexture);
  return m_logoLoaded != 0;
}

void Qv3DGLCanvas::DrawHUD() {
  const int w = m_viewportWidth;
  const int h = m_viewportHeight;
  if (m_startupDone && m_shadersOn) UseProgram(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);

  // The counts are drawn with a dark outline, so they stay readable where a
  // light reference or background lies behind them.
  const float white[3] = {1.0f, 1.0f, 1.0f};
  DrawOutlinedText("Num", 45, h - 20, white);
  DrawOutlinedText("Vis", 95, h - 20, white);
  DrawOutlinedText("Sel", 145, h - 20, white);
  DrawOutlinedText("Verts ", 5, h - 50, white);
  DrawOutlinedText("Edges ", 5, h - 70, white);
  DrawOutlinedText("Faces ", 5, h - 90, white);

  const float selected[3] = {m_selPointColour.r / 255.0f, m_selPointColour.g / 255.0f,
                             m_selPointColour.b / 255.0f};
  const QvDisplayStats& s = m_display.stats;
  if (m_numFaces == 0) m_visibleFaceCount = 0;
  const int rows[3][3] = {{m_numVertices, s.visibleVertices, s.selectedVertices},
                          {m_numEdges, s.visibleEdges, s.selectedEdges},
                          {m_numFaces, m_visibleFaceCount, m_selectedFaceCount}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      DrawOutlinedText(std::to_string(rows[r][c]).c_str(), 45 + 50 * c, h - 50 - 20 * r, selected);
  DrawOutlinedText((std::to_string(static_cast<int>(m_fps)) + " FPS").c_str(), 5, 5, selected);
  glColor4f(selected[0], selected[1], selected[2], 1.0f);

  if (m_cornerDrag || m_cornerHover) {
    glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
    QvGLLineWidth(2.0f);
    glEnable(GL_LINE_STIPPLE);
    QvGLLineStipple(3, 0xAAAA);
    glBegin(GL_LINES);
    glVertex2i(1, 1);
    glVertex2i(w - 1, 1);
    glVertex2i(w - 1, 1);
    glVertex2i(w - 1, h - 1);
    glVertex2i(w - 1, h - 1);
    glVertex2i(1, h - 1);
    glVertex2i(1, h - 1);
    glVertex2i(1, 1);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
  }

  if (m_lazyMouse && m_strokeActive && !m_navigating) {
    const float t = m_lazyRadius != 0.0f ? m_lazyDistance / m_lazyRadius : 0.0f;
    glColor4f(1.0f, 1.0f - t, 0.0f, 1.0f);
    if (m_antialiasing) {
      glEnable(GL_POINT_SMOOTH);
      glEnable(GL_LINE_SMOOTH);
    }
    QvGLLineWidth(1.0f);
    QvGLPointSize(4.0f);
    glBegin(GL_LINES);
    glVertex2i(m_strokeX, h - m_strokeY);
    glVertex2i(m_lazyPointerX, h - m_lazyPointerY);
    glEnd();
    glBegin(GL_POINTS);
    glVertex2i(m_strokeX, h - m_strokeY);
    glEnd();
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
  }

  glDisable(GL_CULL_FACE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (m_logoLoaded) {
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_logoTexture.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2i(5, h - 5);
    glTexCoord2f(1, 1);
    glVertex2i(30, h - 5);
    glTexCoord2f(1, 0);
    glVertex2i(30, h - 30);
    glTexCoord2f(0, 0);
    glVertex2i(5, h - 30);
    glEnd();
    glDisable(GL_TEXTURE_2D);
  }

  if (m_showTips && m_tipIndex >= 0 && m_tipIndex < static_cast<int>(m_tips.size())) {
    // Clear of the floating windows over the view, so that it can be read.
    m_tipCovers = FloatingWindowsOver();
    m_tipPlacement = QvPlaceTip(m_tips[m_tipIndex], w, h, m_tipCovers);
    const QvScreenRect& box = m_tipPlacement.box;
    const float foot = static_cast<float>(h - box.y - box.height);
    const float lines = static_cast<float>(m_tipPlacement.lines.size());
    QvGeom::DrawRoundedRect(static_cast<float>(box.x), foot, 10.0f, static_cast<float>(box.width),
                            static_cast<float>(box.height), 0.2f, 0.2f, 0.2f, 0.85f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    QvGLFont::DrawLines(m_tipPlacement.lines, static_cast<float>(box.x + kQvTipTextInset),
                        foot + 20.0f * lines - 10.0f);
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_DEPTH_TEST);
}

// ---- help tips -------------------------------------------------------------------------

void Qv3DGLCanvas::LoadTips() {
  Log("Loading tips...\n");
  const QvTipsResult result = QvReadTips(kQvTipsFile, m_tips);
  if (result == QvTipsResult::kNoDocument) {
    Log("Error loading tips\n");
    wxMessageBox("Error loading help data", "Load Help", wxOK | wxCENTRE, this);
    return;
  }
  if (result == QvTipsResult::kNoRoot) {
    Log("Error loading help root data\n");
    wxMessageBox("Error loading help root data", "Load Help", wxOK | wxCENTRE, this);
    return;
  }
  Log("Reading tips...\n");
  Log("Done reading tips...\n");
}

void Qv3DGLCanvas::ShowTip(const std::string& name) {
  if (!m_showTips) return;
  // A tip taken away goes from the screen at once: left to the next drawing
  // it stayed there, the pointer long gone from its control, until
  // something else redrew the view.
  const bool wasShown = m_tipIndex >= 0;
  m_tipIndex = -1;
  m_tipName = "none";
  const int found = QvFindTip(m_tips, name);
  if (found < 0) {
    if (wasShown) Refresh(false);
    return;
  }
  m_tipIndex = found;
  m_tips[found].Wrap(static_cast<float>(m_viewportWidth - 130));
  m_tipName = m_tips[found].name;
  Refresh(false);
}

std::vector<QvScreenRect> Qv3DGLCanvas::FloatingWindowsOver() const {
  std::vector<QvScreenRect> covers;
  const wxWindow* own = wxGetTopLevelParent(const_cast<Qv3DGLCanvas*>(this));
  const wxPoint origin = ClientToScreen(wxPoint(0, 0));
  for (const wxWindow* window : wxTopLevelWindows) {
    if (window == own || !window->IsShown()) continue;
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(window);
    if (top && top->IsIconized()) continue;
    // A top-level window's place and size are its frame's, with the title
    // bar and borders the window manager puts around it.
    const wxRect frame(window->GetPosition(), window->GetSize());
    const QvScreenRect rect{frame.x - origin.x, frame.y - origin.y, frame.width, frame.height};
    if (rect.x < m_viewportWidth && rect.x + rect.width > 0 && rect.y < m_viewportHeight &&
        rect.y + rect.height > 0)
      covers.push_back(rect);
  }
  return covers;
}

void Qv3DGLCanvas::FollowTipCovers() {
  if (m_tipIndex < 0 || !m_showTips) return;
  if (FloatingWindowsOver() != m_tipCovers) Refresh(false);
}

// ---- status bar ------------------------------------------------------------------------

void Qv3DGLCanvas::ShowStatus(const char* text) {
  const std::string stats = QvStatusStatistics(*this, m_referenceName);
  if (!stats.empty() && m_statusBar) {
    if (text) m_statusBar->SetStatusText(wxString::FromUTF8(text), 0);
    m_statusBar->SetStatusText(wxString::FromUTF8(stats), 1);
    m_statusBar->Refresh();
    m_statusShown = QvStatusCountsOf(*this, m_referenceName);
  }
  BroadcastNotify(NOTIFY_STATUS_UPDATED);
}

void Qv3DGLCanvas::RefreshStatusCounts() {
  if (!m_statusBar || !m_reference || !m_referenceLoaded) return;
  if (QvStatusCountsOf(*this, m_referenceName) != m_statusShown) ShowStatus(nullptr);
}
