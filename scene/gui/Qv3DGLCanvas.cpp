// Construction, GL set-up, destruction and the window events of the view.
#include "scene/gui/Qv3DGLCanvas.h"

#include <wx/dcclient.h>

const char* const kQvViewWindowName = "GLCanvas";

namespace {

// Double-buffered RGBA with a depth buffer; the overlay blends, so the frame
// buffer needs no alpha of its own.
const int kGLAttributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, 0};

}  // namespace

wxBEGIN_EVENT_TABLE(Qv3DGLCanvas, wxGLCanvas)
  EVT_PAINT(Qv3DGLCanvas::OnPaint)
  EVT_SIZE(Qv3DGLCanvas::OnSize)
  EVT_ERASE_BACKGROUND(Qv3DGLCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

Qv3DGLCanvas::Qv3DGLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name,
                           const int* attribList)
    : wxGLCanvas(parent, id, attribList ? attribList : kGLAttributes, pos, size,
                 style | wxFULL_REPAINT_ON_RESIZE, name) {
  m_context = new wxGLContext(this);
  // The view keeps the Tab key for itself.
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
}

Qv3DGLCanvas::~Qv3DGLCanvas() {
  delete m_context;
}

bool Qv3DGLCanvas::MakeCurrent() {
  if (!m_context || !IsShownOnScreen()) return false;
  return SetCurrent(*m_context);
}

bool Qv3DGLCanvas::InitGL() {
  if (m_glReady) return true;
  if (!MakeCurrent()) return false;
  glClearDepth(50.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const wxSize client = GetClientSize();
  glViewport(0, 0, client.x, client.y);
  m_glReady = true;
  return true;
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

std::vector<QvGLExtensionState> QvGLExtensionReport() {
  std::vector<QvGLExtensionState> out;
  const char* names[] = {"GL_ARB_shader_objects", "GL_ARB_vertex_shader",
                         "GL_ARB_fragment_shader", "GL_ARB_shading_language_100",
                         "GL_ARB_vertex_buffer_object", "GL_ARB_multitexture"};
  for (const char* n : names) out.push_back({n, glewIsSupported(n) == GL_TRUE});
  return out;
}

int Qv3DGLCanvas::Render() {
  if (!m_glReady || m_renderSuspended) return 0;
  if (!MakeCurrent()) return 0;
  DrawScene();
  SwapBuffers();
  return 0;
}

void Qv3DGLCanvas::DrawScene() {
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Qv3DGLCanvas::OnPaint(wxPaintEvent&) {
  // The paint context is always made so the paint request is satisfied.
  wxPaintDC dc(this);
  Render();
}

void Qv3DGLCanvas::OnSize(wxSizeEvent& event) {
  event.Skip();
  Refresh(false);
}
