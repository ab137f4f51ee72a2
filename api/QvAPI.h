// The host facade: the one object every tool and extension receives. It owns
// nothing of the scene; each operation reaches the host (the main frame,
// QvHost.h) and, through it, the 3D view at the moment of the call, so no
// other pointer is cached.
// Besides the forwarders it keeps a mirror of the view's settings, which an
// extension refreshes with PullSettings at the start of every handler that
// reads it.
//
// Conventions: records travel by value, out-records are caller-owned
// pointers, scene elements are 0-based indices (-1 = none) and booleans are
// ints. An index outside its range never reaches the scene: getters then give
// a zeroed record and setters do nothing. Without a host or a view every
// operation does nothing and gives 0.
//
// Operations are grouped by family, one source file each (QvAPI*.cpp).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "api/QvAPIRecords.h"
#include "api/QvHost.h"
#include "scene/QvEditStep.h"

class QvAPIGraphics;
class QvExtWindow;
class QvExtension;
class QvView;
struct QvExtWindowSpec;
class Qv3DGLCanvas;
class wxString;

// The argument record of the file dialogs: what the dialog starts with,
// then where the chosen file goes (full path, folder, name without its
// extension, extension in lower case). Null result pointers are skipped.
struct QvFileDialogArgs {
  const char* message = "";
  const char* folder = "";
  const char* defaultFile = "";
  const char* wildcard = "*.*";
  // The kind of file asked for: dialogs of one kind given no folder open
  // where the user last chose a file of that kind. Null: the message names
  // the kind (the dialog is a kind of its own).
  const char* kind = nullptr;
  std::string* path = nullptr;
  std::string* directory = nullptr;
  std::string* name = nullptr;
  std::string* extension = nullptr;
};

class QvAPI;

// One edit made through the facade, as one step: the scene's scoped edit
// step (scene/QvEditStep.h) on the host's view, the one the tools and the
// commands edit in. Told what the edit changed (QvEditChange bits), its end
// runs the geometry update, the display update, the undo step under its
// name (none when nothing changed), the notifications and one frame, once
// and in that order; begun inside another step, it joins it. Without a
// facade or a view it does nothing.
class QvAPIEditStep {
 public:
  // An unnamed step: what it changed is shown, no undo step is recorded.
  explicit QvAPIEditStep(QvAPI* api);
  // A named step: the undo step under the name, taken as AddHistoryStep
  // takes it; markModified marks the scene for the next backup.
  QvAPIEditStep(QvAPI* api, const char* name, int markModified);
  QvAPIEditStep(const QvAPIEditStep&) = delete;
  QvAPIEditStep& operator=(const QvAPIEditStep&) = delete;

  void Changed(unsigned what) {
    if (m_step) m_step->Changed(what);
  }
  // A vertex whose position the edit wrote (the scene's spatial index hears of it).
  void Moved(int vertex) {
    if (m_step) m_step->Moved(vertex);
  }
  // A frame at the end even when nothing changed.
  void Redraw() {
    if (m_step) m_step->Redraw();
  }
  void NotifyAtEnd(int code) {
    if (m_step) m_step->NotifyAtEnd(code);
  }

 private:
  std::optional<QvEditStep> m_step;
};

class QvAPI {
 public:
  QvAPI();
  virtual ~QvAPI();
  QvAPI(const QvAPI&) = delete;
  QvAPI& operator=(const QvAPI&) = delete;

  // ==== lifetime and settings mirror (QvAPI.cpp) =================================
  void SetHost(QvHost* host);
  QvHost* GetHost() const { return m_host; }
  // The host's view at the time of the call (defined with the windows);
  // GetScene is its headless half (inline: tools take their view from it at
  // every use).
  Qv3DGLCanvas* GetCanvas() const;
  QvView* GetScene() const { return m_host ? m_host->GetScene() : nullptr; }
  // The OpenGL half (QvAPIGraphics.h); null gives back the one that works
  // without a display, which is also the start value.
  void SetGraphics(std::unique_ptr<QvAPIGraphics> graphics);
  QvAPIGraphics& Graphics() const { return *m_graphics; }
  // Copies the view's values into the mirror, and the mirror back into the
  // view (no redraw; a caller that pushes redraws itself).
  void PullSettings();
  void PushSettings();

  // ==== record views and scene access (QvAPIRecords.cpp) =========================
  int GetVertexCount() const;
  int GetEdgeCount() const;
  int GetFaceCount() const;
  int GetUVCount() const;
  QvVertexView GetVertex(int vertex) const;
  void SetVertex(int vertex, QvVertexView record);
  void SetVertexSelected(int vertex, int selected);
  // Appended at the record's position and normal; group -1 keeps the view's
  // active group.
  void AddVertexRecord(QvVertexView record, int update);
  QvEdgeView GetEdge(int edge) const;
  void SetEdge(int edge, QvEdgeView record);
  void AddEdgeWithGroup(QvEdgeView record, int update);
  QvFaceView GetFace(int face) const;
  void SetFace(int face, QvFaceView record);
  void SetFaceFlag(int face, int value);
  QvUVView GetUV(int uv) const;
  void SetUV(int uv, QvUVView record);
  void SetUVFlag(int uv, int value);
  // Unit normal of the first three corners.
  QvVertexView GetFaceNormal(int face) const;
  // Mean of its faces' normals, not renormalised; (1, 0, 0) without faces.
  QvVertexView GetVertexNormal(int vertex) const;
  // Mean position of its edge neighbours; its own position without edges.
  QvVertexView GetVertexNeighbourCentre(int vertex) const;

  // ==== editing, topology, history and scene files (QvAPIEditing.cpp) ===========
  // An edit as one step (QvAPIEditStep above): begun here, ended when it
  // goes out of scope. Edits go through it rather than AddHistoryStep,
  // UpdateDisplay and Redraw by hand.
  QvAPIEditStep BeginEdit(const char* name, int markModified) {
    return QvAPIEditStep(this, name, markModified);
  }
  // History, through the host.
  void AddHistoryStep(const char* name, int markModified);
  int Undo();  // 1 when the history had an entry and the undo ran
  int Redo();
  void SetHistoryEnabled(int enabled);

  // Adding and removing; the view checks the indices and logs its refusals.
  void AddVertex(float x, float y, float z, float nx, float ny, float nz, int update, int spare);
  void AddEdge(int first, int second, int update, int spare);
  int AddFace(int corners, int first, int second, int third, int fourth, int orient);
  int DeleteFace(int face);
  int DeleteEdge(int edge, int update);
  int DeleteUV(int uv);
  void DeleteFacesAroundVertex(int vertex);
  void DissolveVertex(int vertex, int update);
  int WeldVertex(int from, int to, int update);
  void CollapseEdge(int first, int second, int spare, int mode);
  int WeldSelected();
  int WeldCoincidentVertices(int update);
  int RemoveDuplicateEdges(int update);
  int FlipFace(int face);

  // Selection.
  void GrowSelection();
  void ShrinkSelection();
  void SelectConnected();
  void SetEdgeSelected(int edge, int selected);

  // Derived data and conforming.
  int UpdateGeometry(int spare, int showProgress);
  int UpdateDisplay(int mode);
  int RecomputeNormals();
  int ConformVertices(int vertex);  // -1: every selected vertex
  void ConformVerticesAlt(int vertex);
  // Every vertex up to the mirror's count (pull first), one at a time.
  void ConformAllOneByOne();
  void ConformAllOneByOneAlt();

  // Topology queries.
  int FindEdge(int first, int second) const;
  int FindTriangle(int first, int second, int third) const;
  int FindQuad(int first, int second, int third, int fourth) const;
  int FindOtherFaceWithEdge(int face, int first, int second) const;
  int GetFaceSideEdge(int face, int side) const;
  int CountVertexFaces(int vertex) const;
  int GetFaceCorner(int vertex, int face) const;  // 0-based, -1 when not a corner
  int IsEdgeOfFace(int edge, int face) const;
  int EdgeHasVertex(int vertex, int edge) const;
  int GetEdgeOtherVertex(int vertex, int edge) const;
  int IsBorderVertex(int vertex) const;
  int IsBorderEdge(int edge) const;  // counted over the faces, not the edge's list

  // Symmetry across the active plane; without one the input comes back.
  QvVertexView MirrorVertex(QvVertexView v);
  void MirrorPoint(float* out, float x, float y, float z);

  // Scene and reference files.
  int QuickSave();
  void SaveSceneAsDialog(const char* path);
  int SaveScene(const char* path);
  void ExportObj(const char* path);
  // Names the scene after the file only when it loaded.
  void LoadScene(const char* path);
  void LoadSceneDialog(const char* path);
  void ImportObjAsScene(const char* path);
  void LoadReferenceMesh(const char* path);
  void ReloadReferenceMesh();

  // ==== picking, projection and the reference octree (QvAPIPicking.cpp) ==========
  // Window positions are pixels from the view's top left. The surface picks
  // cast the view ray through the reference octree.
  int PickSurface(int x, int y, QvSurfacePoint* out);    // the nearest surface
  int PickReference(int x, int y, QvSurfacePoint* out);  // the farthest surface
  // The element nearest the window point; distance gets the squared pixel
  // distance (the plain one for edges), 1000000 when nothing qualifies.
  int PickVertex(int x, int y, float* distance, int includeBackFacing);
  int PickEdge(int x, int y, float* distance, int includeBackFacing);
  int PickFace(int x, int y, float* distance, int includeBackFacing);
  int ProjectVertices(int clamp);  // always 1
  void ProjectFaceCentres();
  void ProjectToWindow(QvVertexView p, int* out, int clamp);
  void ProjectVertexToWindow(int vertex, int* out, int clamp);
  QvVertexView GetPixelRay(int x, int y);
  QvVertexView GetPointRay(float x, float y);
  QvVertexView GetCameraPosition();
  // The camera's axes in scene coordinates, from the matrices the program
  // computes (the GL modelview while the camera is loaded), so they hold
  // outside a render pass too.
  QvVertexView GetViewUp();
  QvVertexView GetViewRight();
  QvVertexView GetViewForward();
  Matrix4 GetViewMatrix();  // rows right, up, forward; no translation
  // 0, out untouched, when the ray through the pixel runs parallel to the plane.
  int UnprojectToPlane(int x, int y, QvVertexView planeNormal, QvVertexView planePoint,
                       QvVertexView* out);
  void PushCameraTransform(float x, float y, float z, int push);

  void EnsureReferenceOctree();
  // The reference's vertex (1-based, as the model counts) and triangle
  // (0-based); a zeroed record (corners 3 for the triangle) outside the model.
  QvVertexView GetReferenceVertex(int index);
  QvFaceView GetReferenceTriangle(int index);
  // -1 (-1.0) while no octree is usable (a loaded reference with its octree).
  int GetOctreeTriangleRefs();
  int GetOctreeNodeCount();
  int GetOctreeNodeTotal();
  int GetOctreeStat();  // 0: the counter it stood for is never kept
  int GetOctreeRayQueries();
  float GetOctreeMaxDistance();
  void SetOctreeMaxDistance(float distance);  // whenever an octree exists
  int GetOctreeRayMode();
  void SetOctreeRayMode(int mode);
  int GetOctreeCull();
  void SetOctreeCull(int cull);
  int RayCastReference(QvVertexView origin, QvVertexView direction, QvRayHit* out);
  int RayCastReferenceFromVertex(QvVertexView ray, QvRayHit* out);  // from x, y, z along nx, ny, nz
  // The hit nearest start + distance x side on a ring of rays about start;
  // 0 without an octree.
  int RayCastRing(QvVertexView start, QvVertexView axis, QvVertexView side, float distance,
                  int steps, QvVertexView* out, QvVertexView* direction, float* best,
                  int* triangle);

  // ==== nearest elements, conforming, visibility (QvAPINearest.cpp) ===============
  // Squared 3D distances, visible vertices only, below 100000 (10000 for a
  // point); the lower index wins ties; -1 for none.
  int NearestVertexToVertex(int vertex);
  int NearestVertexWithMark(int vertex, int mark);
  int NearestVertexToPointExcluding(float x, float y, float z, int count, const int* exclude);
  int NearestVertexExcluding(int vertex, int count, const int* exclude);
  int NearestSelectedVertex(int vertex);
  int NearestSelectedUnlinkedVertex(int vertex);
  int NearestUnlinkedVertex(int vertex);
  int NearestOpenUnlinkedVertex(int vertex);
  int NearestVertexToPoint(float x, float y, float z);
  // By the faces' stored centres, whatever their validity.
  int NearestFaceToPoint(float x, float y, float z);
  int NearestFaceToVertex(int vertex);
  // Neither changes the scene.
  QvSurfacePoint ConformPoint(QvVertexView p);
  QvSurfacePoint ConformVertexPosition(int vertex);
  // Onto the surface under the vertex's window position (last projection),
  // else conformed; kept as it is when neither finds a point.
  void PlaceVertexOnSurface(int vertex);
  // The names other parts of the program use for PlaceVertexOnSurface.
  void IsVertexOnScreen(int vertex) { PlaceVertexOnSurface(vertex); }
  void ReprojectVertexToSurface(int vertex) { PlaceVertexOnSurface(vertex); }
  // Faces the viewer, the surface under it is found, and lies within the
  // snap distance of it.
  int IsVertexVisible(int vertex);

  // ==== user interface, commands, menus, textures, shaders (QvAPIInterface.cpp) ==
  void Log(const char* text);
  void LogVerbose(int level, const char* text);
  // From a worker thread this only publishes to the progress channel that
  // the GUI thread polls.
  void SetProgress(int percent, const char* text);
  void Redraw();
  void SetRenderSuspended(int suspended);
  void UpdateToolCursor();
  // At window column x, row y from the top; inside the render passes.
  void DrawText(const char* text, float x, float y);
  void Notify(int code);

  void MessageBox(const char* text, const char* caption);
  int AskYesNo(const char* message, const char* caption);
  // Starts from the value's text (initial is not shown); OK: 1 and the
  // entered text, Cancel: 0 and "NONE", otherwise 0 and value unchanged.
  int TextEntryDialog(wxString* value, const char* caption, const char* message,
                      const char* initial);  // defined with the windows
  int TextEntryDialog(std::string* value, const char* caption, const char* message,
                      const char* initial);
  int FileSaveDialog(QvFileDialogArgs args);
  int FileOpenDialog(QvFileDialogArgs args);

  void AddMenu(const char* menuName, const char* title);
  void InsertMenuBefore(const char* beforeMenuName, const char* menuName, const char* title);
  void InsertMenuAt(int position, const char* menuName, const char* title);
  int GetMenuCount();
  int GetMenuItemCount(const char* menuName);  // -1 for no such menu
  // Each registers the command without a callback (so that choosing the
  // item offers it to the extensions), then adds the item with the label as
  // its help text.
  void AddMenuItem(const char* menuName, const char* commandName, const char* label);
  void AddCheckMenuItem(const char* menuName, const char* commandName, const char* label);
  void AddRadioMenuItem(const char* menuName, const char* commandName, const char* label);
  void InsertMenuItemBefore(const char* menuName, const char* beforeLabel, const char* commandName,
                            const char* label);
  void InsertCheckMenuItemBefore(const char* menuName, const char* beforeLabel,
                                 const char* commandName, const char* label);
  void InsertRadioMenuItemBefore(const char* menuName, const char* beforeLabel,
                                 const char* commandName, const char* label);
  void InsertMenuItemAt(const char* menuName, int position, const char* commandName,
                        const char* label);
  void InsertCheckMenuItemAt(const char* menuName, int position, const char* commandName,
                             const char* label);
  void InsertRadioMenuItemAt(const char* menuName, int position, const char* commandName,
                             const char* label);
  void AddMenuSeparator(const char* menuName, const char* separatorName);
  void InsertMenuSeparatorBefore(const char* menuName, const char* beforeLabel,
                                 const char* separatorName);
  void InsertMenuSeparatorAt(const char* menuName, int position, const char* separatorName);

  int RunCommand(const char* name);
  // A configuration file (relative names in the working folder); rendering
  // is suspended while it runs, so its commands reach no extension.
  void ExecuteConfigFile(const char* path);
  int GetCheckState(const char* name);  // 0 without a check button or item of that name
  int SetCheckState(const char* name, int state);
  void SetActiveTool(const char* toolName);
  void AddTool(const char* className);
  void AddExtension(const char* className);

  // An extension's window from a panel file of its data folder (QvExtWindow.h);
  // the owner has had OnFrameCreated when it returns. The window lives as
  // long as the program; null without a host that makes windows.
  QvExtWindow* CreateExtWindow(QvExtension* owner, const QvExtWindowSpec& spec);
  // The same in the order of the window classes' own arguments: a plain
  // window, and one whose panel scrolls (its setters always echo).
  QvExtWindow* CreateExtFrame(const char* frameName, QvExtension* owner, const char* xrcFile,
                              const char* panelName, const char* title, int style);
  QvExtWindow* CreateScrolledExtFrame(const char* frameName, QvExtension* owner,
                                      const char* xrcFile, const char* panelName, const char* title,
                                      int style);

  // The modifier keys held at the input event being handled.
  QvHeldKeys GetHeldKeys();
  // The index of the handle nearest the eye inside a size x size box around
  // the window point, drawing the handles in their picking form (any type
  // with DrawForPicking, such as Manipulator); -1 for none.
  template <class Handles>
  int PickManipulator(Handles& handles, int x, int y, int size) {
    return PickManipulatorWith([&handles] { handles.DrawForPicking(); }, x, y, size);
  }
  int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y, int size);

  // The view's OpenGL context must be current (inside Init and the render
  // handlers); without the display a texture has name -1 and a program is 0.
  QvTextureView LoadTexture(const char* path);
  void BindTexture(const QvTextureView* texture);
  void DeleteTexture(QvTextureView* texture);  // name -1, other fields kept
  void SetReferenceTexture(const QvTextureView* texture);
  QvTextureView GetReferenceTexture();
  QvShaderProgram LoadShader(const char* vertexFile, const char* fragmentFile);
  void DeleteShader(QvShaderProgram* program);
  void UseShader(const QvShaderProgram* program);
  // The names other parts of the program use for the reference texture.
  QvTextureView GetBackgroundImage() { return GetReferenceTexture(); }
  void SetBackgroundImage(const QvTextureView* texture) { SetReferenceTexture(texture); }

  float GetTabletPressure();
  int IsNavigating();
  static int GetProcessorCount();
  static int GetCPUCount() { return GetProcessorCount(); }
  static void Sleep(int milliseconds);
  void EmptyHookA() {}
  void EmptyHookB() {}

  // ==== vector, matrix and intersection helpers (QvAPIVector.cpp) ================
  // Stateless and safe from any thread. Vectors are the x, y, z of records;
  // results fill x, y, z only unless said otherwise. Single precision.
  static QvVertexView TransformPoint(const Matrix4* m, const QvVertexView* p);
  static float Dot(QvVertexView a, QvVertexView b);
  static QvVertexView Cross(QvVertexView a, QvVertexView b);
  static QvVertexView Sub(QvVertexView a, QvVertexView b);
  static int IsFacingAway(QvVertexView a, QvVertexView b);
  static QvVertexView Normalize(QvVertexView a);  // a zero vector stays zero
  static float Length(QvVertexView a);
  static float LengthSquared(QvVertexView a);
  static float Distance(QvVertexView a, QvVertexView b);
  static float DistanceSquared(QvVertexView a, QvVertexView b);
  // 1 when segments a0-a1 and b0-b1 come closer than the squared distance
  // limit; always writes their squared distance and the point of a0-a1
  // nearest to b0-b1 (x, y, z of closest).
  static int SegmentsClose(QvVertexView a0, QvVertexView a1, QvVertexView b0, QvVertexView b1,
                           QvVertexView* closest, float limit, float* squaredDistance);
  // Radians in [0, pi]; 0 when either vector is zero.
  static float AngleBetween(QvVertexView a, QvVertexView b);
  // A copy of the axis record with x, y, z = p turned about it.
  static QvVertexView RotateAroundAxis(QvVertexView p, float degrees, QvVertexView axis);
  static void RotateVector(const float* p, float degrees, const float* axis, float* ox, float* oy,
                           float* oz);
  static float Lerp(float a, float b, float t);  // a * t + b * (1 - t)
  static QvVertexView LerpVertex(QvVertexView a, QvVertexView b, float t);
  static void Barycentric(QvVertexView p0, QvVertexView p1, QvVertexView p2, float u, float v,
                          float* out);
  static void BarycentricMix(QvVertexView p0, QvVertexView p1, QvVertexView p2, float w0, float w1,
                             float w2, float* out);
  static void Barycentric2D(QvUVView p0, QvUVView p1, QvUVView p2, float u, float v, float* out);
  static float AngleDegrees2D(int x1, int y1, int x2, int y2);

  // Intersections and distances.
  static int IntersectRayPlane(QvVertexView origin, QvVertexView direction, QvVertexView planePoint,
                               QvVertexView planeNormal, QvVertexView* out, float* t);
  static QvVertexView IntersectRayPlaneVertex(QvVertexView p, QvVertexView planePoint,
                                              QvVertexView planeNormal, float* t);
  static float RayPlaneParam(QvVertexView origin, QvVertexView direction, QvVertexView planePoint,
                             QvVertexView planeNormal);
  static int IntersectRayTriangle(QvVertexView origin, QvVertexView direction, QvVertexView a,
                                  QvVertexView b, QvVertexView c, int cull, float* t, float* u,
                                  float* v);
  // 0 none, 1 one point (in out), 2 collinear overlap starting at out.
  static int IntersectSegments2D(QvVertexView a0, QvVertexView a1, QvVertexView b0, QvVertexView b1,
                                 float* out);
  static int PointSegmentDistance(QvVertexView p, QvVertexView e1, QvVertexView e0, float* distance,
                                  QvVertexView* closest);
  static int SegmentsWithinDistance(QvVertexView a0, QvVertexView a1, QvVertexView b0,
                                    QvVertexView b1, QvVertexView* closest, float tolerance,
                                    float* squaredDistance);
  // The name other parts of the program use for SegmentsWithinDistance.
  static int IntersectSegmentTriangle(QvVertexView a0, QvVertexView a1, QvVertexView b0,
                                      QvVertexView b1, QvVertexView* closest, float tolerance,
                                      float* squaredDistance) {
    return SegmentsWithinDistance(a0, a1, b0, b1, closest, tolerance, squaredDistance);
  }

  // ==== the settings mirror, in the view's order =================================
  // Every field is written back by PushSettings except the base folder and
  // the reference texture file. Colours are red, green, blue as 0..255 and a
  // fourth float that PullSettings sets to 0.
  std::string m_sceneFile;      // the current scene file, empty without one
  std::string m_referenceFile;  // file name of the reference mesh
  std::string m_basePath;       // the working folder when the view was made (not pushed)
  double m_unitScale = 0.0;     // scene = (reference - centre) x scale
  double m_centreX = 0.0, m_centreY = 0.0, m_centreZ = 0.0;
  float m_snapDistance = 0.0f;  // 1 / n of "SNAPDIST" n
  int m_numVertices = 0, m_numEdges = 0, m_numFaces = 0;
  int m_yUp = 0;  // the reference is read Y-up
  int m_viewportWidth = 0, m_viewportHeight = 0;
  int m_referenceLoaded = 0;
  int m_viewRef = 0, m_viewMesh = 0, m_viewNet = 0;
  int m_interactionMode = 0;
  float m_edgeWidth = 0.0f, m_pointSize = 0.0f, m_fov = 0.0f;
  float m_backgroundColour[4] = {}, m_gridColour[4] = {};
  float m_pointColour[4] = {}, m_selPointColour[4] = {};
  float m_edgeColour[4] = {}, m_selEdgeColour[4] = {};
  float m_meshColour[4] = {};
  int m_shininess = 0;
  float m_diffuse1Colour[4] = {}, m_diffuse2Colour[4] = {};
  float m_specularColour[4] = {}, m_ambientColour[4] = {};
  int m_backfaceCulling = 0, m_showNormals = 0, m_smoothShade = 0;
  int m_screenSpaceSelection = 0;
  int m_referenceTextureLoaded = 0;
  int m_screenSelPointSize = 0;
  int m_autoConnect = 0;
  std::string m_layoutFile, m_defaultLayoutFile;
  std::string m_projectFolder;         // "NONE" without a project
  std::string m_referenceTexturePath;  // "NONE" without a texture (not pushed)
  float m_frameRate = 0.0f;
  int m_renderSuspended = 0;
  int m_refWire = 0, m_draftRender = 0;
  float m_draftSize = 0.0f;

 private:
  QvHost* m_host = nullptr;
  std::unique_ptr<QvAPIGraphics> m_graphics;
  // The facade is made on the GUI thread; other threads only publish progress.
  std::thread::id m_guiThread = std::this_thread::get_id();
};
