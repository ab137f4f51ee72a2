// The host facade: the one object every tool and extension receives. It owns
// nothing of the scene; each operation reaches the main frame and, through
// it, the 3D view at the moment of the call, so no other pointer is cached.
// Besides the forwarders it keeps a mirror of the view's settings, which an
// extension refreshes with PullSettings at the start of every handler that
// reads it.
//
// Conventions: records travel by value, out-records are caller-owned
// pointers, scene elements are 0-based indices (-1 = none) and booleans are
// ints. An index outside its range never reaches the scene: getters then give
// a zeroed record and setters do nothing. Without a frame or a view every
// operation does nothing and gives 0.
//
// Operations are grouped by family, one source file each (QvAPI*.cpp).
#pragma once

#include <string>

#include "app/api/QvAPIRecords.h"

class QvFrameCore;
class QvView;
class Qv3DGLCanvas;

class QvAPI {
 public:
  QvAPI();
  virtual ~QvAPI();
  QvAPI(const QvAPI&) = delete;
  QvAPI& operator=(const QvAPI&) = delete;

  // ==== lifetime and settings mirror (QvAPI.cpp) =================================
  void SetFrame(QvFrameCore* frame);
  QvFrameCore* GetFrame() const { return m_frame; }
  // The frame's view at the time of the call (defined with the windows);
  // GetScene is its headless half.
  Qv3DGLCanvas* GetCanvas() const;
  QvView* GetScene() const;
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
  // History, through the main frame.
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
  QvFrameCore* m_frame = nullptr;
};
