// The 3D view: the OpenGL window over the scene. It is the scene too (the
// headless QvScene holds the records and every operation on them), so the
// scene operations are called on the view under their own names; this class
// adds what needs a window or a GL context: the context itself, shader
// programs, the drawing of a frame, the reference upload, the overlay.
//
// Life cycle for the main frame:
//   1. new Qv3DGLCanvas(panel)        creates the window and its own context;
//   2. frame->Show()                  a GLX context can be made current only
//                                     on a shown (realised) window;
//   3. view->InitGL()                 first GL state, falloff texture, font;
//   4. view->InitGLExtensions()       GLEW; 0 when the entry points are there;
//      QvGLExtensionReport()          the extensions, for the frame's log;
//   5. view->LoadViewShaders(), then view->m_shadersOn = 1;
//   6. view->LoadLogo(kQvLogoFile), view->LoadTips().
// Every GL call happens on the GUI thread.
#pragma once

#include <GL/glew.h>  // before any other GL header

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "scene/QvScene.h"

// The window id and name the main frame gives the view.
constexpr int kQvViewWindowId = 6122;
extern const char* const kQvViewWindowName;  // "GLCanvas"
constexpr int kQvViewTimerId = 1001;

// The OpenGL extensions the view needs, by name, with whether the current
// context offers each. Call with the view's context current, after
// InitGLExtensions.
struct QvGLExtensionState {
  const char* name;
  bool present;
};
std::vector<QvGLExtensionState> QvGLExtensionReport();

class Qv3DGLCanvas : public wxGLCanvas, public QvScene {
 public:
  Qv3DGLCanvas(wxWindow* parent, wxWindowID id = kQvViewWindowId,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxString& name = kQvViewWindowName,
               const int* attribList = nullptr);
  ~Qv3DGLCanvas() override;

  // ---- GL set-up (GUI thread, window shown) --------------------------------
  // First GL state of the context. Returns false while the window cannot
  // take a context yet (not shown); later calls after a success do nothing.
  bool InitGL();
  // GLEW's initialisation: 0 on success, else GLEW's error code.
  int InitGLExtensions();
  int CheckGLReady() { return 1; }
  bool GLReady() const { return m_glReady; }

  // ---- frame drawing ---------------------------------------------------------
  // Draws one frame unless there is no context yet or drawing is suspended.
  // Always 0.
  int Render();
  void DrawScene();

  // ---- window events ---------------------------------------------------------
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}

  int m_renderSuspended = 0;

 private:
  // Makes the view's context current; false while the window is not shown.
  bool MakeCurrent();

  wxGLContext* m_context = nullptr;
  bool m_glReady = false;

  wxDECLARE_EVENT_TABLE();
};
