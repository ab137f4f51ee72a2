// The headless half of the 3D view: the scene seen through a camera. It
// adds to the scene the camera and its projections, the element and surface
// picks under the pointer, the pointer and stroke state the view's input
// handlers keep, and the hooks through which pointer events and updates reach
// the current tool and the extensions. Qv3DGLCanvas derives from it, so all
// of it is callable on the window under the same names, and its tests run
// without a display.
#pragma once

#include <vector>

#include "scene/QvScene.h"
#include "view/QvCamera.h"
#include "view/QvPixelScale.h"
#include "view/QvViewHost.h"
#include "view/QvViewSettings.h"

class QvTool;
class QvExtension;

class QvView : public QvScene, public QvViewSettings {
 public:
  QvView() = default;
  ~QvView() override = default;

  // The camera state is the settings' m_rotX, m_rotY, m_distance, m_panX,
  // m_panY, m_target, m_fov and the viewport size; Camera() takes a copy with
  // the matrix arithmetic (QvCamera), SetCamera() writes one back. Projections
  // write the records' screenX and screenY in window coordinates (origin
  // top-left, y down).
  QvCamera Camera() const;
  void SetCamera(const QvCamera& camera);
  void ResetView();   // sends NOTIFY_VIEW_RESET
  void CenterView();  // selection, else the surface under the pointer; NOTIFY_VIEW_CENTERED
  void ProjectVertices(int clamp);
  void ProjectVerticesUnclamped();
  void ProjectFaceCentres();
  void ProjectPoint(const QvVertex& point, int clamp, int& x, int& y);
  void GetCameraPosition(QvVertex& eye);
  void PixelRayDirection(int x, int y, QvVertex& dir);
  void PointRayDirection(float x, float y, QvVertex& dir);

  // Device pixels of the GL drawable to a window pixel (QvPixelScale): the
  // window sets it from the toolkit. Everything above stays in window
  // pixels; only the drawing converts.
  QvPixelScale m_pixelScale;
  // What GL draws through: the camera's matrices (far plane as given) with
  // the viewport over the whole drawable, in device pixels. A point drawn
  // at device pixel (x, y) lies under the window point (x, y) / factor.
  QvCameraFrame DrawableFrame(float farPlane) const;

  // Surface picks fill m_brushHit / m_brushHitValid (and m_mirrorBrushHit);
  // element picks return an index or -1.
  virtual void PickSurfaceUnderCursor(int x, int y);
  // The surface the user sees under the pointer, for the tools that put
  // vertices on a scan: as PickSurfaceUnderCursor, except that where the
  // view ray passes an opening of the wall round it (a crack, a hole, an
  // unwelded seam's gap) the hit is where that wall runs across the ray,
  // not what lies behind it, and the normal faces the eye whichever way the
  // reference is wound there. Returns kSeenHit with a hit, kSeenNothing
  // with no surface under the pointer, kSeenOpening (m_brushHitValid 0)
  // when the pointer lies over the part but only inner surfaces show
  // through an opening whose wall cannot be told (beside a silhouette).
  enum { kSeenOpening = -1, kSeenNothing = 0, kSeenHit = 1 };
  int PickSeenSurfaceUnderCursor(int x, int y);
  virtual void PickFarSurfaceUnderCursor(int x, int y);
  // Puts the vertex on the reference surface under its window position at
  // the last projection when that pixel is in the view, the vertex faces the
  // eye there and the surface is hit; else on the nearest surface point;
  // else leaves it where it is.
  void PlaceVertexOnSurface(int vertex);
  // The farthest reference surface (the host facade's reference pick).
  void PickReferenceSurfaceColour(int x, int y) { PickFarSurfaceUnderCursor(x, y); }
  int PickVertex(int x, int y, float& sqDist, int includeBackFacing);
  int PickBorderVertex(int x, int y, float& sqDist, int includeBackFacing,
                       std::vector<int> exclude);
  int PickFace(int x, int y, float& sqDist, int includeBackFacing);
  int PickEdge(int x, int y, float& dist, int includeBackFacing);
  typedef int (*QvEdgeFilter)(QvView* view, int edge, float distance, int x, int y);
  int PickEdgeFiltered(int x, int y, float& dist, QvEdgeFilter filter);
  static void TransformPoint(const float m[16], QvVertex& v);

  // Pointer, buttons and navigation (the view's input handlers keep these).
  int m_mouseX = 0, m_mouseY = 0;
  int m_prevMouseX = 0, m_prevMouseY = 0;
  int m_buttonDown = 0;  // 0 none, 1 left, 2 right, 3 middle
  int m_navigating = 0;  // the last motion moved the camera or went to a corner drag
  int m_cornerDrag = 0, m_cornerHover = 0, m_corner = 0;
  int m_lazyPointerX = 0, m_lazyPointerY = 0;
  float m_lazyDistance = 0.0f;
  int m_strokeX = 0, m_strokeY = 0;
  int m_strokeActive = 0;
  int m_vertexDragged = 0;
  float m_pressure = 1.0f;  // pen pressure handed to the tools, 1 without a pen
  // Set by the symmetry extension while it shades the reference by plane; the
  // surface pick then keeps the mirrored hit too.
  int m_usePlaneShading = 0;
  // Resamples the active warp's falloff curve into the table warps are
  // evaluated with; the window also uploads it as the reference shader's
  // texture.
  virtual void RebuildFalloffTexture() { RebuildFalloffTable(); }

  // The current tool and the main frame's extensions (creation order). Mouse
  // events reach the tool unless m_toolInputOff, the extensions unless
  // m_extensionInputOff.
  QvTool* m_tool = nullptr;
  const std::vector<QvExtension*>* m_extensions = nullptr;
  int m_toolInputOff = 0;
  int m_extensionInputOff = 0;
  // type: 1 double-click, 2 left down, 3 left up, 4 right down, 5 right up,
  // 6 middle down, 7 middle up, 8 move.
  void DispatchMouseToExtensions(int type, int x, int y);
  void ExtensionsOnUpdate();
  // Every extension's OnNotify in creation order, then the current tool's.
  void NotifyPlugIns(int code);

  // The view's side of the scene's seams; the main frame makes it the
  // scene's host (m_host). A view with a window, or a test's view, gives its
  // own.
  virtual QvViewHost& ViewHost() { return m_viewHost; }

 private:
  QvViewHost m_viewHost{*this};
};
