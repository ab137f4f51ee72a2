// The editable mesh over the reference and every operation on it. The view
// (QvView, then the window Qv3DGLCanvas) derives from it, so the scene
// operations are callable on the view under the same names, while the work
// and its tests live here without a display. What the scene asks of its
// window goes through one interface, QvSceneHost (m_host).
//
// The state lives in owned parts, one job each, whose fields keep the names
// the program reads them by:
//   QvSceneSettings   the settings the scene's operations read (the view
//                     has its own, view/QvViewSettings.h);
//   QvSceneMesh       the records and their counts;
//   QvTopologyCaches  (private) what the geometry update keeps beside them;
//   QvSymmetrySet     the symmetry planes, their warps and the falloff table;
//   QvSceneReference  the reference model, its octree and conform data;
//   QvToolChain       the last surface pick and the vertex-creation chain;
//   QvSceneLog        the log file, log window, splash and progress;
//   QvFileHistory     the recent files and the counters file.
// The operations below work across the parts; the undo history, the backup
// writer and the reference's owner are members.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/QvVertex.h"
#include "scene/QvBackupWriter.h"
#include "scene/QvFileHistory.h"
#include "scene/QvFileIo.h"
#include "scene/QvHistory.h"
#include "scene/QvNotifyCodes.h"
#include "scene/QvReferenceOwner.h"
#include "scene/QvRemovedSet.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneHost.h"
#include "scene/QvSceneIndex.h"
#include "scene/QvSceneLog.h"
#include "scene/QvSceneMesh.h"
#include "scene/QvSceneRecords.h"
#include "scene/QvSceneReference.h"
#include "scene/QvSceneServices.h"
#include "scene/QvSceneSettings.h"
#include "scene/QvSelectionList.h"
#include "scene/QvSymmetry.h"
#include "scene/QvSymmetrySet.h"
#include "scene/QvToolChain.h"

struct QvObjModel;
struct QvObjGroup;
class QvFileChooser;
class QvAPI;
class QvEditStep;

class QvScene : public QvSceneSettings,
                public QvSceneMesh,
                public QvSymmetrySet,
                public QvSceneReference,
                public QvToolChain,
                public QvSceneLog,
                public QvFileHistory,
                public QvTopologyCaches {
 public:
  QvScene();
  virtual ~QvScene();
  QvScene(const QvScene&) = delete;
  QvScene& operator=(const QvScene&) = delete;

  // ==== the mesh: queries, editing and upkeep (QvScene.cpp, QvSceneTopology.cpp) ===
  // ---- list helpers -------------------------------------------------------
  static int IndexInList(const std::vector<int>& list, int value);
  static int AddToList(std::vector<int>& list, int value);
  static int RemoveFromList(std::vector<int>& list, int value);

  // ---- topology queries (change nothing) ----------------------------------
  int FindEdge(int a, int b) const;
  bool HasEdgeRecord(int edge) const;
  bool HasFaceRecord(int face) const;
  int EdgeOtherVertex(int vertex, int edge) const;
  int EdgeHasVertex(int vertex, int edge) const;
  int FaceCornerOfVertex(int vertex, int face) const;
  int IsEdgeOfFace(int edge, int face) const;
  int FindOtherFaceWithEdge(int face, int a, int b) const;
  int FindTriangle(int a, int b, int c) const;
  int FindQuad(int a, int b, int c, int d) const;
  int CountFacesWithVertex(int vertex) const;
  int EdgeOfFaceSide(int face, int side) const;
  int IsBorderEdge(int edge) const;
  int IsBorderVertex(int vertex) const;
  int VertexOnBorder(int vertex) const;

  // ---- topology editing core ----------------------------------------------
  void AddVertexAtPick(int update, int unused = 0);
  void AddVertexAtMirrorPick(int update);
  void AddEdge(int a, int b, int update, int unused = 0);
  // While above zero, AddVertexAtPick and AddEdge asked to update still
  // update the geometry at once, but leave the display rebuild to the holder,
  // which rebuilds it once (UpdateDisplay) when its edits are done.
  int m_displayHeld = 0;
  void AddFace(int numVerts, int a, int b, int c, int d, int orient);
  void DeleteFace(int face);
  void DeleteFacesAroundVertex(int vertex);
  int UpdateGeometry(int unused, int showProgress);
  void FillFacesFromEdgeCycles(int previous, int current, int start, int depth, int c0, int c1,
                               int c2, int c3);
  void DeleteUV(int uv);

  // ---- cache upkeep --------------------------------------------------------
  // Marks a vertex for the next geometry update. Use this rather than writing
  // the flag, so that the update can visit only the vertices that need it.
  void MarkVertexDirty(int vertex);
  // Call after changing the records other than through the operations of
  // this class (loading, undo, re-pointing edges): the next update then
  // rebuilds its acceleration data from the arrays, and the selection lists
  // are taken from the flags again unless keepSelectionLists says that only
  // indices moved and the caller renumbered them.
  void InvalidateTopologyCaches(bool keepSelectionLists = false);
  // True when the acceleration data agrees with the arrays (for tests).
  bool TopologyCachesConsistent() const;

  // ---- normals, flips and selection ---------------------------------------
  void ComputeFaceNormal(int face);
  void FlipFace(int face);
  void OrientFace(int face, int a, int b);
  void OrientFaceToVertexNormals(int face);
  void OrientFacesToVertexNormals();
  void RecomputeNormals();
  void GrowSelection();
  void SelectConnected();
  // SelectConnected, naming the selected vertices afterwards: the ones
  // selected before in index order (`seeds` of them), then those it selected.
  std::vector<int> SelectConnectedListed(size_t* seeds = nullptr);
  void ShrinkSelection();

  // ==== the selection (QvSceneSelect.cpp) ======================================
  // The selected flags of the records are written only here. The scene lists
  // the selected elements of each kind beside the flags, so that an
  // operation on a few of them costs what they cost. A flag takes the value
  // given (any non-zero value selects); an index without a record is ignored.
  enum class ElementKind { Vertex, Edge, Face };
  void SetVertexSelected(int vertex, int value);
  void SetEdgeSelected(int edge, int value);
  void SetFaceSelected(int face, int value);
  void SelectVertex(int vertex) { SetVertexSelected(vertex, 1); }
  void SelectEdge(int edge) { SetEdgeSelected(edge, 1); }
  void SelectFace(int face) { SetFaceSelected(face, 1); }
  void DeselectVertex(int vertex) { SetVertexSelected(vertex, 0); }
  void DeselectEdge(int edge) { SetEdgeSelected(edge, 0); }
  void DeselectFace(int face) { SetFaceSelected(face, 0); }
  // A selected element becomes unselected, an unselected one selected (1).
  void ToggleVertexSelected(int vertex);
  void ToggleEdgeSelected(int edge);
  void ToggleFaceSelected(int face);
  // Gives every element of the kind the flag value: one pass over the flags,
  // the list made at once.
  void SetAllSelected(ElementKind kind, int value);
  // Gives every element of the kind the flag newFlag(index, flag) returns,
  // in one pass that also makes the list (whole-set commands). A template, so
  // that the rule is inlined into the pass rather than called per element.
  template <typename NewFlag>
  void RewriteSelectedFlags(ElementKind kind, NewFlag newFlag) {
    switch (kind) {
      case ElementKind::Vertex:
        RewriteFlagsOf(m_vertices, m_numVertices, m_vertexSelection, newFlag);
        break;
      case ElementKind::Edge:
        RewriteFlagsOf(m_edges, m_numEdges, m_edgeSelection, newFlag);
        break;
      case ElementKind::Face:
        RewriteFlagsOf(m_faces, m_numFaces, m_faceSelection, newFlag);
        break;
    }
  }
  // Clears the flags of the selected elements only.
  void ClearVertexSelection();
  void ClearEdgeSelection();
  void ClearFaceSelection();
  void ClearSelection();
  // The selected elements of a kind in index order (a copy: selecting while
  // walking it is safe), and their number.
  std::vector<int> SelectedVertices();
  std::vector<int> SelectedEdges();
  std::vector<int> SelectedFaces();
  int SelectedVertexCount();
  int SelectedEdgeCount();
  int SelectedFaceCount();
  // The records were replaced other than through the scene's calls (undo,
  // loading, a copy of the arrays): the lists are taken from the flags again
  // on their next read. InvalidateTopologyCaches does this too.
  void MarkSelectionStale();
  // For the removal code: a record left its array and the indices above it
  // dropped by one; the list of its kind follows.
  void SelectionRecordErased(ElementKind kind, int index);
  // True when every set flag is listed (for tests and checked builds).
  bool SelectionListsConsistent() const;

  // ==== deleting, dissolving and welding (QvSceneWeld.cpp) =======================
  // Every removal decreases by one each index above the removed record held
  // anywhere in the scene, and leaves the faces around the touched vertices
  // to the geometry update.
  void DeleteEdge(int edge, int update);
  void DeleteVertexWithEdges(int vertex, int update);
  void DissolveVertex(int vertex, int update);
  // Whether dissolving a vertex of the two edges `at` would join its two
  // neighbours once more (they are joined already, or both edges lead to
  // the same one): it then deletes both edges rather than make a second edge
  // between the same vertices, which no scene file keeps.
  bool DissolveDoublesAnEdge(int vertex, const std::vector<int>& at);
  void WeldVertex(int from, int to, int update);
  // mode 1: the survivor takes a's place, 2: b's, 3: the conformed midpoint.
  void CollapseEdge(int a, int b, int unused, int mode);
  void WeldCoincidentVertices(int update);
  int WeldSelected();  // j + 1 for the weld of i onto j, 0 when fewer than two are selected
  void RemoveDuplicateEdges(int update);
  void DeleteSelected();
  void ClearScene();

  // ==== selection walks (QvSceneSelection.cpp) ===================================
  // The walks are iterative over the vertices' edge and face lists, so their
  // cost follows the walk, and no loop is too long for them.
  // One flag per vertex in index order; the array is resized to fit.
  void SaveVertexSelection(std::vector<int>& flags) const;
  void RestoreVertexSelection(const std::vector<int>& flags);
  // The edges that end at a vertex, in index order (empty for a bad index).
  const std::vector<int>& EdgesAtVertex(int vertex);
  // Edge marks only: the ring across quads (stopping at triangles, borders
  // and marked edges), the loop through vertices of exactly four faces, and
  // the border edges reachable through shared ends. Each edge given a mark
  // is also appended to `marked` when one is passed.
  void WalkEdgeRing(int edge, int mark, std::vector<int>* marked = nullptr);
  void WalkEdgeLoop(int edge, std::vector<int>* marked = nullptr);
  void WalkBorderLoop(int edge, std::vector<int>* marked = nullptr);
  // The same walks over marks kept apart from the records (an edge not in
  // the set has mark 0), for a caller that would otherwise have to clear
  // every edge's mark first; the records' marks are neither read nor written.
  using EdgeMarkSet = std::unordered_map<int, int>;
  void WalkEdgeRing(int edge, int mark, EdgeMarkSet& marks, std::vector<int>* marked = nullptr);
  void WalkEdgeLoop(int edge, EdgeMarkSet& marks, std::vector<int>* marked = nullptr);
  void WalkBorderLoop(int edge, EdgeMarkSet& marks, std::vector<int>* marked = nullptr);
  // Selects the vertices of a shortest edge path from end back to start
  // (start included), moving only through allowed vertices (one flag per
  // vertex); among equal paths each vertex steps to its lowest-index
  // neighbour one edge nearer the start. Logs "Selected %d verts".
  void SelectShortestPath(int start, int end, const std::vector<int>& allowed);
  // The shell of a vertex: every vertex joined to it through edges whose
  // ends are both valid, itself included, in the order they are reached.
  std::vector<int> VertexShell(int vertex);
  // SelectShortestPath allowed through the given shell only (as VertexShell
  // gives it, no repeats), at the cost of the shell rather than the mesh;
  // returns the vertices it selected.
  std::vector<int> SelectShortestPathInShell(int start, int end, const std::vector<int>& shell);
  // Merges uvs within 0.0001 of a lower-index uv kept in the list into it and
  // renumbers the face corners.
  void UnifyUVs();

  // ==== nearest-vertex queries (QvNearestVertex.cpp) =============================
  // Linear searches by squared distance; the lower index wins ties; -1 when
  // no vertex qualifies. Hidden vertices never qualify.
  int NearestVertexFromPoint(const QvVertex& point) const;
  int NearestVertexToPoint(const QvVertex& point) const { return NearestVertexFromPoint(point); }
  int NearestVertexExcluding(float x, float y, float z, int count, const int* list) const;
  int NearestVertexNotInList(int vertex, int count, const int* list) const;
  int NearestVertex(int vertex) const;
  int NearestVertexWithMark(int vertex, int mark) const;
  int NearestSelectedVertex(int vertex) const;
  int NearestSelectedUnconnectedVertex(int vertex) const;
  int NearestUnconnectedVertex(int vertex) const;
  int NearestOpenUnconnectedVertex(int vertex) const;

  // ==== batched removal (QvSceneRemoval.cpp) ==================================
  // Between BeginRemovalBatch and EndRemovalBatch (they nest), DeleteEdge,
  // DissolveVertex, DeleteVertexWithEdges, WeldVertex and the face deletions
  // leave an empty record in place of what they remove instead of
  // renumbering, so indices held across a removal stay valid; the outermost
  // EndRemovalBatch drops the empty records and renumbers once. Every index
  // keeps its order, so the records, indices and caches come out as removing
  // one at a time would leave them. Until then the display is not rebuilt,
  // and loops over the arrays skip the removed records (IsVertexRemoved,
  // IsEdgeRemoved, IsFaceRemoved); receivers of the notifications sent
  // meanwhile see the empty records too. No undo step is recorded inside a
  // batch.
  void BeginRemovalBatch();
  void EndRemovalBatch();
  bool InRemovalBatch() const { return m_removalBatch > 0; }
  bool IsVertexRemoved(int vertex) const { return m_removedVertices.Has(vertex); }
  bool IsEdgeRemoved(int edge) const { return m_removedEdges.Has(edge); }
  bool IsFaceRemoved(int face) const { return m_removedFaces.Has(face); }
  // The numbers the vertices take when the open batch ends (none removed,
  // every number kept, outside a batch).
  QvRenumbering VertexNumbersAfterBatch() const {
    return QvRenumbering(m_removedVertices.SortedBelow(m_numVertices));
  }
  // Whole sets removed with one renumbering: the same as DeleteEdge,
  // DeleteVertexWithEdges or DeleteFace for each (any order) without
  // update, then one geometry update when asked.
  void DeleteEdgeList(const std::vector<int>& edges, int update);
  void DeleteVertexList(const std::vector<int>& vertices, int update);
  void DeleteFaces(const std::vector<int>& faces);
  // Records per task when the batch's end compacts the arrays: larger
  // arrays are cut into spans compacted at once on the shared pool. Below
  // two spans the pass runs on the caller alone, so a small mesh never
  // waits on the workers.
  int m_compactionSpan = 1 << 14;
  // The number of such spans for `count` records (1 for a small array), and
  // run(span, start, end) for each span, on the pool when there are several.
  int SpansFor(int count) const;
  void RunInSpans(int count, int spans, const std::function<void(int, int, int)>& run);
  // The display rebuild of an edit, left to the end of an open batch.
  void RebuildDisplayUnlessBatched();
  // The batched forms of the removals.
  void DeleteEdgeInBatch(int edge, int update);
  void DissolveVertexInBatch(int vertex, int update);
  void DeleteVertexWithEdgesInBatch(int vertex, int update);
  void EraseVertexInBatch(int vertex, int update);
  void EraseFacesInBatch(const std::vector<int>& sortedFaces);
  // Takes a face out of its corners' and edges' face lists.
  void UnlistFace(int face);
  void UnlinkEdgeFromAdjacency(int edge);
  void CompactRemovedRecords();
  // Drops the faces `removed` (ascending, distinct, below the face count,
  // already taken out of every list) and moves those above them down,
  // renumbering every list and the selection that names a moved face: through
  // the corners and sides of the moved faces when they are few, otherwise by
  // one pass over the vertices' and edges' face lists in spans on the pool.
  void ShiftFacesDown(const std::vector<int>& removed);
  int m_removalBatch = 0;
  QvRemovedSet m_removedVertices, m_removedEdges, m_removedFaces;
  bool m_removedAny = false;
  bool m_displayPending = false;
  // Computes every face's normal again from its corner positions
  // (QvSceneNormals.cpp).
  void UpdateFaceNormalsFromVertices();
  // ==== end of batched removal ==================================================

  // ==== conforming and subdivision (QvSceneConform.cpp, QvSceneSubdivide.cpp) ====
  // Moves a point onto the nearest visible reference triangle: returns that
  // triangle with the surface point and its facet normal in *out; -1, with
  // the point's own position and normal in *out, when no triangle is within
  // reach; 0 with *out untouched when no reference is loaded.
  int ConformVertex(const QvVertex& vertex, QvVertex* out);
  // The vertex, or with -1 every selected vertex (with progress); then
  // NOTIFY_VERTICES_CONFORMED.
  void ConformVertices(int vertex);
  void ConformSelectedVertices(int vertex);  // the same without progress
  // One level of splitting into quads, the new vertices conformed; the whole
  // mesh, or the shell that holds the selection.
  void Subdivide();
  void SubdivideShell();
  // Gives an edge a new second end, keeping the caches in step.
  void MoveEdgeEnd(int edge, int vertex);

  // ==== symmetry planes and warps on the symmetry set (QvSymmetry.cpp) ===========
  // A plane argument of -1 means the active plane.
  void AddSymmetryPlane(float px, float py, float pz, float nx, float ny, float nz,
                        const std::string& name, int quiet, int readOnly);
  void AddDefaultSymPlanes();
  void PlaceDefaultSymPlanes();
  void DeleteSymmetryPlane(int plane);
  void ClearSymmetryPlanes();
  void ActivateSymPlaneByName(const std::string& name);
  void ActivateSymPlane(int plane);
  int GetActiveSymPlane() const;
  int FindSymPlane(const std::string& name) const;
  int GetActiveWarp(int plane) const;
  void CreateSymWarp(int plane, float x, float y, float z, float wx, float wy, float wz,
                     float radius);
  void DeleteSymWarp(int plane, int warp);
  float GetTolerance() const;
  float PointPlaneDistance(float x, float y, float z) const;
  float SymPlaneDistance(const QvVertex& vertex) const;
  int SameSideOfActivePlane(float x1, float y1, float z1, float x2, float y2, float z2) const;
  int SameSideOfSymPlane(const QvVertex& a, const QvVertex& b) const;
  int VerticesWithinSnap(const QvVertex& a, const QvVertex& b, QvVertex* midpoint) const;
  void SnapBrushToMirror();
  // Mirrors write three floats to out; with no plane to use they write nothing.
  void MirrorDirection(float* out, float x, float y, float z, int plane);
  // The point reflected across the plane (no warps), minus the plane's point;
  // for a plane through the origin this mirrors a direction. Sets m_onPlane
  // when the point lies on the plane.
  void MirrorPoint(float* out, float x, float y, float z, int plane);
  void GetWarpPosition(float* out, int plane, int warp);
  void MirrorWarpCentre(float* out, int plane, const QvSymWarp& warp);
  void MirrorPointWarped(float* out, float x, float y, float z, int plane);
  void MirrorPointSnap(float* out, float x, float y, float z, int plane);
  QvVertex MirrorVertex(const QvVertex& vertex, int plane);
  int FindMirrorEdge(int edge);  // -1 when no edge lies within the tolerance
  // FindMirrorEdge for each edge of the list (-1 for none), through one
  // grid of the edge midpoints instead of a scan of every edge per query.
  std::vector<int> FindMirrorEdges(const std::vector<int>& edges);
  // p: the point being mirrored, m: its plain reflection; fill the warp caches.
  void EvaluateWarp(const float* p, const float* m, QvSymWarp& warp, int plane);
  void ApplyWarps(float* out, const float* p, const float* m, int plane);

  // The warp falloff table (m_falloffTable): the curve of the active warp of
  // the active plane, sampled. The view uploads it as a texture after
  // RebuildFalloffTable.
  float FalloffAt(float u) const;
  void SampleFalloffCurve(int plane, int warp, float t);
  static void FillFalloffSpan(QvFalloffTable& table, int index0, int index1, float value0,
                              float value1);
  // 1 when the table was resampled; 0, table unchanged, without an active warp.
  int RebuildFalloffTable();

  // ==== scene files, backups, recent files, reference loading ====================
  // (QvSceneFileXml.cpp, QvSceneFileText.cpp, QvSceneObj.cpp,
  // QvSceneFileCommands.cpp, QvBackupWriter.cpp, QvFileHistory.cpp,
  // QvReferenceLoad.cpp). The readers and writers return 1 on success and 0,
  // with a log line and a message, on failure; a failed read leaves the scene
  // and the reference as they were, a failed write leaves the previous file.
  int SaveScene(const char* path);
  int LoadScene(const char* path);
  int MergeScene(const char* path);
  int SaveSceneText(const char* path);
  int LoadSceneText(const char* path);
  int ExportOBJ(const char* path);
  int LoadOBJAsScene(const char* path);
  int MergeOBJ(const char* path);

  // Commands with their dialogs (asked through m_fileChooser). The savers
  // return 1 when a file was written, 0 when the dialog was cancelled or the
  // write failed.
  int QuickSave();
  // Whether a quick save may write the scene's own file: always, unless the
  // scene was partly loaded from it and the user answers No to replacing it.
  bool MayReplaceSceneFile();
  int SaveSceneAsDialog(const char* path);
  int SaveSceneAsTextDialog();
  // 1 when a file was loaded.
  int LoadSceneDialog(const char* path);
  void MergeSceneDialog();
  void LoadSceneTextDialog();
  void ResetInvalidGroups();
  // After a scene file loaded: it names the scene (the window title and the
  // file a quick save writes), and the scene as loaded is its saved state,
  // so leaving right away asks nothing.
  void NameLoadedScene(const std::string& path);
  // Makes path the scene's file (the title, and the file a quick save
  // writes without asking) and leaves the scene's saved state alone: a
  // recovered backup is that file's scene with edits not yet saved to it.
  void NameScene(const std::string& path);

  // The backup: OnIdle starts a writer when the scene is marked modified
  // (the view's idle handler calls it); WaitForBackup blocks until it is done.
  void OnIdle();
  std::string BackupFileName() const;
  // Edits that are not saved and are worth a backup (the quit question's
  // test, an empty untitled scene left out): what the mark of unsaved work
  // (MarkUnsavedWork, kept current by OnIdle) says.
  bool HasUnsavedWork() const;
  void WaitForBackup();

  // Recent files ("qv_history.cfg") and the counters file ("qv_dynamic.cfg",
  // the settings' start and crash counts and whether a named scene is being
  // worked on) written with them; WriteCountersFile is silent when the file
  // cannot be written (false).
  void LoadFileHistory() { LoadRecentFiles(*this); }
  void AddToFileHistory(const std::string& path) {
    AddRecentFile(path, *this, m_startCount, m_crashCount);
  }
  void SaveFileHistory() { SaveRecentFiles(*this, m_startCount, m_crashCount); }
  bool WriteCountersFile(int workingScene) {
    return WriteCounters(m_startCount, m_crashCount, workingScene);
  }

  // The reference. LoadReferenceMesh returns 1 when a model was loaded; with
  // a null path it asks for the file.
  int LoadReferenceMesh(const char* path, int yUp);
  void ReloadReferenceMesh();
  void CacheConformData();
  void InitReferenceMesh();
  void EnsureReferenceOctree();
  void DeleteOctree();
  // Frees the model, the octree and the conform cache.
  void ReleaseReference();

  // Helpers of the file operations.
  std::vector<QvObjGroup*> GroupsWithTriangles() const;
  // A copy of the scene as the files hold it; positions in the reference's
  // own units when referenceUnits, else in view space.
  QvSceneFileData TakeSceneFileData(int referenceUnits) const;
  // The map of an axis (0 x, 1 y, 2 z) from the reference's own units into
  // the view, which every load and save of positions in those units uses.
  QvSceneAxis ReferenceAxis(int axis) const;
  // Appends a file's vertices, uvs, edges and faces after the present ones
  // (indices shifted), refusing faces of other than three or four corners
  // and corners out of range with a log line; returns what it left out.
  QvSceneFileSkips AppendSceneFileData(const QvSceneFileData& data, int referenceUnits, int orient,
                                       const char* const* progressTexts);
  void NameReferenceGroups(const std::vector<std::string>& names);
  void ApplySymPlanes(const std::vector<QvSymPlane>& planes);
  std::string BuildObjText();
  int ImportOBJ(const char* path, int merge);
  // The closing steps of an OBJ import, run also when there was no reference
  // to import onto: selection cleared, drawing resumed, then FinishLoad's.
  void FinishImport();
  // The end of a load or a merge, as one edit step: the undo step under the
  // name (the scene not marked modified), the display rebuilt,
  // NOTIFY_SCENE_LOADED, one frame; then the status bar.
  void FinishLoad(const char* stepName);
  int ReadSceneFileForLoad(const char* path, int merging, QvSceneFileData& data);
  QvObjModel* ReadReferenceModel(const std::string& path, std::string* error);
  // Reads path, asking the user to locate the file while it cannot be read;
  // path becomes the file that was read. Null when none was.
  QvObjModel* ReadReferenceOrLocate(std::string& path);
  // Takes over a model that was read and makes it the reference.
  void InstallReferenceMesh(QvObjModel* model, const std::string& path, int yUp, int timing);
  std::string ScenesFolder() const;
  // Where the save dialogs start: the folder of the scene's file, else the
  // project's scenes folder.
  std::string SaveFolder() const;
  bool AskForSceneFile(int save, const char* title, const std::string& defaultName,
                       std::string& path);
  int SaveAsByExtension(const std::string& path, int text);
  int LoadByExtension(const std::string& path, int allowBackup);

  // ==== what the scene asks of its window (QvSceneHost, through m_host) ========
  // Each does nothing without a host. Sends a code to the extensions and
  // then the active tool.
  void BroadcastNotify(int code) {
    if (m_host) m_host->BroadcastNotify(code);
  }
  void Notify(int code) { BroadcastNotify(code); }
  // Records an undo step under the name (once a host exists); markModified
  // also marks the scene for the next backup.
  void AddHistoryStep(const std::string& name, int markModified);
  // The one active reference group that has triangles, else 0.
  int GetActiveGroup() const;
  // Rebuilds what the view draws from the records.
  void RebuildDisplayData() {
    TouchSelection();
    if (m_host) m_host->RebuildDisplayData();
  }
  // 1: positions and normals only; anything else rebuilds everything.
  void UpdateDisplay(int mode);
  // A message box under the caption, or the toolkit's default caption.
  void ShowMessage(const char* text, const char* caption = nullptr) {
    if (m_host) m_host->ShowMessage(text, caption);
  }
  // A file that could not be read or written: the failure's own line, then
  // the file and the reason, so the user knows which file and why.
  void ShowFileFailure(const char* failure, const std::string& file, const std::string& reason,
                       const char* caption = nullptr);
  // The status bar, the scene's name in the window title, a Yes/No box
  // (1 for Yes; without a host the answer is No).
  void UpdateStatusBar(const char* text) {
    if (m_host) m_host->UpdateStatusBar(text);
  }
  void SetSceneName(const char* name);
  int AskYesNo(const char* caption, const char* text) {
    return m_host ? m_host->AskYesNo(caption, text) : 0;
  }
  // Drawing, the busy cursor, the frame's title, and the reference's upload
  // to the graphics card and its release (display lists or buffer objects).
  // While an edit step is open, Render only asks it for the one frame it
  // draws at its end.
  void Render();
  // One frame now, also while an edit step is open: a long edit showing its
  // progress as it goes.
  void RenderNow() {
    if (m_host) m_host->Render();
  }
  void SetBusyCursor(int busy) {
    if (m_host) m_host->SetBusyCursor(busy);
  }
  void SetFrameTitle(const std::string& title) {
    if (m_host) m_host->SetFrameTitle(title);
  }
  void UploadReferenceToView() {
    if (m_host) m_host->UploadReferenceToView();
  }
  void ReleaseReferenceFromView() {
    if (m_host) m_host->ReleaseReferenceFromView();
  }

  // ==== the scene's own state, services and owned helpers ========================
  // Set by history steps that mark the scene; cleared on the GUI thread when a
  // backup writer takes its copy (OnIdle), so a later edit marks it again.
  std::atomic<int> m_modified{0};

  int m_renderSuspended = 0;  // no frame is drawn while set
  std::string m_sceneFile;    // path of the current scene file
  int m_hasSceneFile = 0;
  std::string m_sceneName = "Untitled";  // the window title text
  // The scene was loaded from its file without some of the file's records
  // (refused or moved): a quick save asks before it replaces that file, and
  // the title says so, until the scene is saved under its name.
  int m_partlyLoaded = 0;

  // AddHistoryStep records into m_history once the scene has a host (the
  // main frame gives the view its own); the history window only shows it.
  QvHistory m_history{this};

  // The window side of the scene (scene/QvSceneHost.h); null without one.
  QvSceneHost* m_host = nullptr;
  // The innermost edit step under way (scene/QvEditStep.h), null between
  // edits; and the number of geometry updates run, which tells a step
  // whether one ran after it was told of changed records.
  QvEditStep* m_openStep = nullptr;
  unsigned m_geometryUpdates = 0;
  QvAPI* m_api = nullptr;  // the host facade the main frame made

  std::string m_projectFolder = "NONE";  // "<PROJECT"
  // The working folder when the scene was made (the user's data folder, for
  // the view), handed to tools and extensions as the base of their files.
  std::string m_basePath = QvCurrentFolder();
  QvFileChooser* m_fileChooser = nullptr;  // the main window's dialogs, once it exists
  QvBackupWriter m_backupWriter;
  // The last backup failure the user was told of ("path: reason"), so that
  // a backup failing again for the same reason is not told at every edit.
  std::string m_backupFailureTold;
  QvReferenceOwner m_referenceOwner{this};

  // The grids over vertices, edges and face centres for nearest and range
  // searches (QvSceneIndex.h says how it stays current).
  QvSceneIndex& SpatialIndex() const { return m_spatialIndex; }

 private:
  // No records at all: an untitled scene like this is not backed up.
  bool IsEmptyForBackup() const;
  mutable QvSceneIndex m_spatialIndex{*this};
  // The selected elements of each kind (QvSceneSelect.cpp).
  QvSelectionList m_vertexSelection, m_edgeSelection, m_faceSelection;
  QvSelectionList& SelectionOf(ElementKind kind);
  template <typename Record>
  void WriteSelected(std::vector<Record>& records, int count, int index, int value,
                     QvSelectionList& list);
  template <typename Record>
  void ClearSelectedOf(std::vector<Record>& records, int count, QvSelectionList& list);
  template <typename Record>
  void SetAllOf(std::vector<Record>& records, int count, int value, QvSelectionList& list);
  template <typename Record, typename NewFlag>
  void RewriteFlagsOf(std::vector<Record>& records, int count, QvSelectionList& list,
                      NewFlag& newFlag) {
    const int n = std::min(count, static_cast<int>(records.size()));
    std::vector<int> listed = list.TakeStorage();
    listed.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int value = newFlag(i, static_cast<int>(records[i].selected));
      records[i].selected = value;
      if (value) listed.push_back(i);
    }
    list.Assign(std::move(listed));
  }
  // Keep the mesh part's edge lists in step with the edge array.
  void EnsureEdgeAdjacency();
  void LinkEdgeInAdjacency(int edge);
  // Deletes the faces in the list (any order) with one renumbering pass.
  void DeleteFaceList(std::vector<int> faces);
  void DeleteFacesAroundVertices(int a, int b);
  void EraseFaces(const std::vector<int>& sortedFaces);
  // Faces around the given edges are the only ones that can have become
  // inner since the last update.
  void RejectInnerFaces();
  // A single removal outside a batch (QvSceneWeld.cpp): the caches follow
  // the renumbering instead of being rebuilt by the next update. The first
  // is called while the edge's record is still in place.
  void ErasedEdgeFromCaches(int edge);
  void ErasedVertexFromCaches(int vertex);
  void EraseVertexRecord(int vertex, int update);
};
