// The 3D view: the OpenGL window over the scene. It is the scene too (the
// headless QvScene holds the records and every operation on them, and the
// headless QvView adds the camera, the picks and the pointer), so the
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
//      (the frame tests and logs the extensions it needs);
//   5. view->LoadViewShaders(), then view->m_shadersOn = 1;
//   6. view->LoadLogo(kQvLogoFile), view->LoadTips(), view->m_startupDone = 1.
// Every GL call happens on the GUI thread.
#pragma once

#include <GL/glew.h>  // before any other GL header
#include <wx/glcanvas.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "view/QvDisplayData.h"
#include "view/QvTablet.h"
#include "view/QvTextBlock.h"
#include "view/QvTipPlacement.h"
#include "view/QvView.h"
#include "view/QvViewText.h"
#include "view/gui/QvTextureLoader.h"

class wxStatusBar;

// The window id and name the main frame gives the view.
constexpr int kQvViewWindowId = 6122;
extern const char* const kQvViewWindowName;  // "GLCanvas"
constexpr int kQvViewTimerId = 1001;

// Data files of the view, relative to the working folder.
extern const char* const kQvLogoFile;            // "Data/Images/qv.tex"
extern const char* const kQvAlphaMeshShader;     // "Data/Shaders/QVAlphaMesh"
extern const char* const kQvFastShadeShader;     // "Data/Shaders/QVFastShade"
extern const char* const kQvFastShadeSymShader;  // "Data/Shaders/QVFastShadeSym"

// The one bitmap font of the overlay: 96 glyphs of 8 x 12 pixels for the
// characters 32..127, compiled into display lists addressed as base + c.
// One font for the whole program, shared by the host facade's text drawing.
// Its lengths are window pixels: on a drawable with more device pixels to a
// window pixel each glyph is built magnified that many times, so text keeps
// its size beside the rest of the program.
class QvGLFont {
 public:
  // Builds the glyphs at the magnification, first releasing a font built
  // at another; nothing when the font already has it.
  static void Build(int magnification = 1);
  static void Destroy();
  // Draws with the first glyph's origin at (x, y) of the current projection;
  // nothing while the font does not exist.
  static void Draw(const char* text, int x, int y);
  static float Width(const char* text) { return QvTextWidth(text); }
  // Draws the wrapped lines of a block, 18 pixels apart downwards.
  static void DrawBlock(const QvTextBlock& block, float x, float y) {
    DrawLines(block.lines, x, y);
  }
  static void DrawLines(const std::vector<std::string>& lines, float x, float y);
  // List of the glyph of character c: Base() + c. Meaningful while Exists().
  static unsigned Base() { return s_lists - kQvFirstGlyph; }
  static bool Exists() { return s_lists != 0; }

 private:
  static unsigned s_lists;  // first of the 96 reserved lists, 0 = no font
  static int s_magnification;
};

class Qv3DGLCanvas;

// The window's side of the scene's seams: drawing, the display data, the
// reference upload, message and Yes/No boxes, the status bar, the busy
// cursor and the frame's title; notifications as the view without a window
// sends them. The view makes it the scene's host at construction.
class QvCanvasHost : public QvViewHost {
 public:
  explicit QvCanvasHost(Qv3DGLCanvas& canvas);
  void Render() override;
  void RebuildDisplayData() override;
  void UpdateDisplayPositions() override;
  void UploadReferenceToView() override;
  void ReleaseReferenceFromView() override;
  void ShowMessage(const char* text, const char* caption) override;
  int AskYesNo(const char* caption, const char* text) override;
  void UpdateStatusBar(const char* text) override;
  void SetBusyCursor(int busy) override;
  void SetFrameTitle(const std::string& title) override;

 protected:
  Qv3DGLCanvas& m_canvas;
};

class Qv3DGLCanvas : public wxGLCanvas, public QvView {
 public:
  Qv3DGLCanvas(wxWindow* parent, wxWindowID id = kQvViewWindowId,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxString& name = kQvViewWindowName,
               const int* attribList = nullptr);
  ~Qv3DGLCanvas() override;

  // ---- GL set-up (GUI thread, window shown) --------------------------------
  // First GL state of the context, the falloff texture and the font. Returns
  // false while the window cannot take a context yet (not shown); later
  // calls after a success do nothing.
  bool InitGL();
  // GLEW's initialisation: 0 on success, else GLEW's error code.
  int InitGLExtensions();
  int CheckGLReady() { return 1; }
  bool GLReady() const { return m_glReady; }
  // Makes the view's context current; false while the window is not shown.
  bool MakeCurrent();
  // Takes the toolkit's device pixels to a window pixel into m_pixelScale
  // and the GL sizes, and the font's magnification with it; the context
  // must be current. The viewport over the whole drawable.
  void UpdatePixelScale();
  void SetDrawableViewport();

  // ---- shader programs ---------------------------------------------------------
  // Reads, compiles and links; the caller finds success in *program != 0.
  void LoadShaderProgram(const char* vertexFile, const char* fragmentFile, int* vertexShader,
                         int* fragmentShader, int* program);
  void DeleteShaderProgram(int* vertexShader, int* fragmentShader, int* program);
  // Makes the program current only while m_shadersOn; 0 is fixed function.
  void UseProgram(int program);
  void LogShaderInfo(int object);
  // The view's three programs, in the order alpha mesh, fast shade, fast
  // shade with symmetry.
  void LoadViewShaders();

  // ---- frame drawing ------------------------------------------------------------
  // Draws one frame unless there is no context yet or drawing is suspended
  // (the host's Render; the scene's Render reaches it through the host).
  void DrawFrame();
  void DrawScene();
  void DrawNet();
  void DrawHUD();
  void DrawReferenceMesh();
  // The camera's matrices (projection with the given far plane, then the
  // modelview), loaded into GL and left set.
  void ApplyCameraProjection(float farPlane);
  void ApplyLightAndMaterial(const QvColour& diffuse);
  void ApplyCameraModelview();

  // ---- display data ----------------------------------------------------------------
  // The host's display rebuilds: the whole display data, or the positions
  // only (a rebuild when the counts changed).
  void BuildDisplayData();
  void UpdateDisplayPositions();

  // ---- reference upload and drawing ---------------------------------------------------
  // Rewrites the model for upload and fills the per-group vertex buffers.
  void PrepareReferenceUpload();
  void ReleaseReferenceBuffers(QvObjModel* model, int hasUVs);
  // Both display-list sets of every group (plain, and coloured by normals).
  void BuildReferenceLists(QvObjModel* model);
  void DeleteReferenceLists(QvObjModel* model);
  // The GL half of a reference load: buffers with "RENDERBOOST", else
  // lists; and its release before the model is replaced or freed (the
  // host's UploadReferenceToView and ReleaseReferenceFromView).
  void UploadReferenceGL();
  void ReleaseReferenceGL();
  void LoadReferenceTexture();
  // The part after the dialog's OK: loads the chosen file, or tells why not.
  void LoadReferenceTextureFile(const std::string& path);

  // ---- falloff texture -------------------------------------------------------------------
  void InitFalloffTexture();
  // Resamples the active warp's curve and uploads it when there is one.
  void RebuildFalloffTexture() override;

  // ---- overlay, tips, status ------------------------------------------------------------------
  bool LoadLogo(const char* path);
  void LoadTips();
  void ShowTip(const std::string& name);
  // The rectangles the program's floating windows cover of the view, in
  // the view's pixels: the tip is drawn clear of them.
  std::vector<QvScreenRect> FloatingWindowsOver() const;
  // Draws the shown tip again when the windows have moved since it was
  // placed (the main frame calls it with every tip event, the repeats too).
  void FollowTipCovers();
  // The status bar's fields (the host's UpdateStatusBar).
  void ShowStatus(const char* text);
  // The statistics field again when what it counts has changed since it
  // was last shown: run with every frame, so no edit, undo or load leaves
  // it behind.
  void RefreshStatusCounts();

  // ---- the scene's seams ------------------------------------------------------------------
  QvViewHost& ViewHost() override { return m_canvasHost; }

  // ---- window events ---------------------------------------------------------------------
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnTimer(wxTimerEvent& event);
  void OnIdleEvent(wxIdleEvent& event);

  // ---- state ---------------------------------------------------------------------------------
  wxStatusBar* m_statusBar = nullptr;  // set by the main frame
  QvStatusCounts m_statusShown;        // what the statistics field shows
  wxTimer* m_timer = nullptr;

  // Shader programs and their shader objects (0 = none: fixed function).
  int m_alphaMeshVertex = 0, m_alphaMeshFragment = 0, m_alphaMeshProgram = 0;
  int m_fastShadeVertex = 0, m_fastShadeFragment = 0, m_fastShadeProgram = 0;
  int m_fastShadeSymVertex = 0, m_fastShadeSymFragment = 0, m_fastShadeSymProgram = 0;
  int m_startupDone = 0;         // the main frame has finished its start-up
  int m_framebufferObjects = 1;  // [main frame] cleared when GL_EXT_framebuffer_object is missing

  // The net is drawn from these; m_displayValid is 0 until the first rebuild.
  QvDisplayData m_display;
  int m_displayValid = 0;
  int m_visibleFaceCount = 0, m_selectedFaceCount = 0;  // recounted every frame

  // Reference drawing.
  int m_referenceHasUVs = 0;
  QvTextureInfo m_referenceTexture;
  float m_lastWarpPos[3] = {0.0f, 0.0f, 0.0f};
  unsigned m_falloffTexture = 0;

  // Overlay.
  TextureLoader m_textureLoader;
  QvTextureInfo m_logoTexture;
  int m_logoLoaded = 0;
  std::vector<QvTip> m_tips;
  int m_tipIndex = -1;
  std::string m_tipName = "none";
  // Where the shown tip was last drawn, and around which windows.
  QvTipPlacement m_tipPlacement;
  std::vector<QvScreenRect> m_tipCovers;

  // Frames: the timer turns the count into the rate once a second.
  std::vector<int> m_groupVisible;
  long m_frameCount = 0;

 private:
  // Tool, then extensions, each inside a save and restore of all attributes.
  void RenderPass(int pass);
  void DrawFaces();
  void DrawGrid();
  void SetFaceMaterial(const QvColour& diffuse);
  void DrawReferenceGroups(bool textured, bool colours);
  void SetReferenceUniforms(int program, bool textured);

  QvCanvasHost m_canvasHost{*this};
  wxGLContext* m_context = nullptr;
  bool m_glReady = false;
  wxStopWatch m_frameWatch;  // time since the last counted timer tick
  // The first paint's log line is written.
  bool m_paintLogged = false;

 public:
  // ==== pointer, keys, tablet and tool cursor (QvViewInputHandlers.cpp) ====
  // Mouse events go to the current tool, then to every extension
  // (QvViewInput); keys go to the parent window. The handlers are bound at
  // construction by m_inputBinder.
  void BindInputHandlers();
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  void OnMiddleUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);  // key down and character events
  void OnKeyUp(wxKeyEvent& event);
  // The main frame calls these: after every command, and after commands,
  // tool switches and hotkeys (quiet 1) or a new active tool (quiet 0).
  void OnCommandExecuted();
  void OnHotCorner(int) {}
  void UpdateToolCursor(int quiet);
  // Once at start-up, after the log exists; CloseTablet is the destructor's
  // tablet step ("Closing tablet..." only when a pen was open).
  void InitTablet();
  void PollTablet();
  void CloseTablet();
  QvTablet m_tablet;
  // The manipulator handle under (x, y) in a pick region of size x size
  // pixels, -1 for none (QvViewManipulatorPick.cpp). The handles draw
  // themselves for picking, each under its index as the selection name.
  template <typename Handles>
  int PickManipulator(Handles& handles, int x, int y, int size) {
    return PickManipulatorWith([&handles] { handles.DrawForPicking(); }, x, y, size);
  }
  int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y, int size);

 private:
  struct QvInputBinder {
    explicit QvInputBinder(Qv3DGLCanvas* view) { view->BindInputHandlers(); }
  };
  QvInputBinder m_inputBinder{this};
  // ==== end of pointer, keys, tablet and tool cursor ====
  wxDECLARE_EVENT_TABLE();
};
