// Construction, GL set-up, destruction and the window events of the view.
#include "view/gui/Qv3DGLCanvas.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include <cmath>

#include "geometry/QvObjModel.h"
#include "view/gui/QvGLPixels.h"
#include "view/gui/QvMessageBoxGui.h"

const char* const kQvViewWindowName = "GLCanvas";
const char* const kQvLogoFile = "Data/Images/qv.tex";

namespace {

// Double-buffered RGBA with a depth buffer. The frame buffer needs no alpha
// of its own: blending only reads the incoming alpha.
const int kGLAttributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, 0};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Qv3DGLCanvas, wxGLCanvas)
  EVT_PAINT(Qv3DGLCanvas::OnPaint)
  EVT_SIZE(Qv3DGLCanvas::OnSize)
  EVT_ERASE_BACKGROUND(Qv3DGLCanvas::OnEraseBackground)
  EVT_TIMER(kQvViewTimerId, Qv3DGLCanvas::OnTimer)
  EVT_IDLE(Qv3DGLCanvas::OnIdleEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    Qv3DGLCanvas::Qv3DGLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name,
                               const int* attribList)
    : wxGLCanvas(parent, id, attribList ? attribList : kGLAttributes, pos, size,
                 style | wxFULL_REPAINT_ON_RESIZE, name) {
  m_host = &m_canvasHost;
  m_context = new wxGLContext(this);
  StartLog();
  // The GL state itself waits for InitGL: a GLX context can be made current
  // only once the window is shown.
  m_viewportMargins[0] = pos.x;
  m_viewportMargins[1] = pos.y;
  m_viewportMargins[2] = size.x;
  m_viewportMargins[3] = size.y;
  // The grid takes the inverse of the background, once, here; a later
  // background setting leaves it alone.
  m_gridColour = QvColour{255 - QvViewSettings::m_backgroundColour.r,
                          255 - QvViewSettings::m_backgroundColour.g,
                          255 - QvViewSettings::m_backgroundColour.b};
  ResetView();
  // The view keeps the Tab key for itself.
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
  m_timer = new wxTimer(this, kQvViewTimerId);
  m_timer->Start(1000, wxTIMER_CONTINUOUS);
}

Qv3DGLCanvas::~Qv3DGLCanvas() {
  if (m_timer) m_timer->Stop();
  delete m_timer;
  m_timer = nullptr;
  // A backup writer still running works from its own copies, but its
  // result and log line belong to this view: let it finish first.
  WaitForBackup();
  SaveFileHistory();
  DeleteOctree();
  CloseTablet();
  // GL objects can only be released with the context current; without it
  // (the window already gone) the context's destruction frees them.
  const bool gl = m_glReady && MakeCurrent();
  m_display = QvDisplayData();
  m_displayValid = 0;
  if (gl) {
    if (m_logoLoaded) TextureLoader::DeleteTexture(&m_logoTexture);
    if (m_referenceTextureLoaded) TextureLoader::DeleteTexture(&m_referenceTexture);
    if (m_falloffTexture) glDeleteTextures(1, &m_falloffTexture);
    DeleteShaderProgram(&m_alphaMeshVertex, &m_alphaMeshFragment, &m_alphaMeshProgram);
    DeleteShaderProgram(&m_fastShadeVertex, &m_fastShadeFragment, &m_fastShadeProgram);
    DeleteShaderProgram(&m_fastShadeSymVertex, &m_fastShadeSymFragment, &m_fastShadeSymProgram);
  }
  m_vertices.clear();
  m_edges.clear();
  m_faces.clear();
  m_numVertices = m_numEdges = m_numFaces = 0;
  // The model itself, the octree and the conform cache are the scene's to
  // free; only their copies on the graphics card are the view's.
  if (m_reference && gl) ReleaseReferenceGL();
  ReleaseReference();
  if (gl) QvGLFont::Destroy();
  Log(QvNowText());
  Log("\nQorvane shutdown\n");
  delete m_context;
  m_context = nullptr;
}

bool Qv3DGLCanvas::MakeCurrent() {
  if (!m_context || !IsShownOnScreen()) return false;
  return SetCurrent(*m_context);
}

bool Qv3DGLCanvas::InitGL() {
  if (m_glReady) return true;
  if (!MakeCurrent()) return false;
  glClearDepth(50.0);  // clamped to 1
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const wxSize client = GetClientSize();
  m_viewportWidth = client.x;
  m_viewportHeight = client.y;
  UpdatePixelScale();
  SetDrawableViewport();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDrawBuffer(GL_BACK);

  const GLfloat ambient[] = {0.7f, 0.7f, 0.7f, 1.0f};
  const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
  const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  const GLfloat both[] = {0.8f, 0.8f, 0.8f, 1.0f};
  const GLfloat front[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, both);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, front);

  InitFalloffTexture();
  QvGLFont::Build(m_pixelScale.Whole());
  m_glReady = true;
  return true;
}

void Qv3DGLCanvas::UpdatePixelScale() {
  m_pixelScale = QvPixelScale::FromContentScale(GetContentScaleFactor());
  QvSetGLPixelScale(m_pixelScale);
  // A font already built follows the window to a screen of another scale;
  // InitGL builds the first.
  if (QvGLFont::Exists()) QvGLFont::Build(m_pixelScale.Whole());
}

void Qv3DGLCanvas::SetDrawableViewport() {
  const QvCameraFrame frame = DrawableFrame(QvCamera::kFarDraw);
  glViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
}

int Qv3DGLCanvas::InitGLExtensions() {
  if (!MakeCurrent()) return -1;
  glewExperimental = GL_TRUE;
  const GLenum err = glewInit();
  // GLEW 2.2 also probes GLX and reports a missing GLX display after the GL
  // entry points are already loaded; that is not a failure for the view.
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
  if (err == GLEW_ERROR_NO_GLX_DISPLAY) return 0;
#endif
  return static_cast<int>(err);
}

// ---- the scene's seams ----------------------------------------------------------------

QvCanvasHost::QvCanvasHost(Qv3DGLCanvas& canvas) : QvViewHost(canvas), m_canvas(canvas) {}

void QvCanvasHost::Render() { m_canvas.DrawFrame(); }

void QvCanvasHost::RebuildDisplayData() { m_canvas.BuildDisplayData(); }

void QvCanvasHost::UpdateDisplayPositions() { m_canvas.UpdateDisplayPositions(); }

void QvCanvasHost::UploadReferenceToView() { m_canvas.UploadReferenceGL(); }

void QvCanvasHost::ReleaseReferenceFromView() { m_canvas.ReleaseReferenceGL(); }

void QvCanvasHost::ShowMessage(const char* text, const char* caption) {
  QvMessageBox(wxString::FromUTF8(text ? text : ""),
               caption ? wxString::FromUTF8(caption) : wxString(wxMessageBoxCaptionStr),
               wxOK | wxICON_INFORMATION, &m_canvas);
}

int QvCanvasHost::AskYesNo(const char* caption, const char* text) {
  const int answer =
      wxMessageBox(wxString::FromUTF8(text ? text : ""), wxString::FromUTF8(caption ? caption : ""),
                   wxYES_NO | wxICON_QUESTION, &m_canvas);
  return answer == wxYES ? 1 : 0;
}

void QvCanvasHost::UpdateStatusBar(const char* text) { m_canvas.ShowStatus(text); }

void QvCanvasHost::SetBusyCursor(int busy) {
  m_canvas.SetCursor(busy ? *wxHOURGLASS_CURSOR : wxNullCursor);
}

void QvCanvasHost::SetFrameTitle(const std::string& title) {
  if (wxWindow* top = wxGetTopLevelParent(&m_canvas)) top->SetLabel(wxString::FromUTF8(title));
}

// ---- drawing and window events --------------------------------------------------------

void Qv3DGLCanvas::DrawFrame() {
  RefreshStatusCounts();
  if (!m_glReady || m_renderSuspended) return;
  if (!MakeCurrent()) return;
  BroadcastNotify(NOTIFY_FRAME_BEGIN);
  DrawScene();
  SwapBuffers();
}

void Qv3DGLCanvas::OnPaint(wxPaintEvent&) {
  // The paint context is always made, so the paint request is satisfied
  // even when nothing is drawn.
  wxPaintDC dc(this);
  DrawFrame();
  // Once, so that a watcher of the log knows the view has reached the screen.
  if (!m_paintLogged && m_glReady && !m_renderSuspended) {
    m_paintLogged = true;
    Log("3D view painted\n");
  }
}

void Qv3DGLCanvas::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  m_viewportWidth = client.x;
  m_viewportHeight = client.y;
  // Tips wrap to the view's width.
  for (QvTip& tip : m_tips) tip.Invalidate();
  if (m_tipIndex >= 0 && m_tipIndex < static_cast<int>(m_tips.size()))
    m_tips[m_tipIndex].Wrap(static_cast<float>(m_viewportWidth - 130));
  BroadcastNotify(NOTIFY_VIEW_RESIZED);
  Refresh(false);
  event.Skip();
}

void Qv3DGLCanvas::OnIdleEvent(wxIdleEvent& event) {
  QvScene::OnIdle();  // starts a backup writer when the scene is marked modified
  event.Skip();
}

void Qv3DGLCanvas::OnTimer(wxTimerEvent&) {
  if (m_frameCount != 0) {
    const long elapsed = m_frameWatch.Time();
    m_frameWatch.Start();
    m_fps =
        std::floor(static_cast<float>(m_frameCount) * 1000.0f / static_cast<float>(elapsed + 1));
    m_frameCount = 0;
  }
  BroadcastNotify(NOTIFY_TIMER);
}
