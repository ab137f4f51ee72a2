// The Bake extension: Catmull-Clark subdivision of the scene (preview,
// conforming onto the reference, OBJ export) and the baking of texture maps
// from the reference mesh through a cage (normal, displacement, two ambient
// occlusions, colour and cavity maps). It adds the "Subdivision" and "Bake"
// menus, owns four windows built from the panel files of its data folder,
// and keeps the state its commands share.
//
// The state is kept in one record per area, each owned by this object (a
// program has one Bake; tests make several): the settings of the Advanced
// Parameters window, the windows, then the cage, the reference the rays hit,
// the maps, the subdivision working lists and what is drawn. The work of
// each area lives in source files of its own (Bake<Area>*.cpp here, the GL
// side in gui/), each adding its operations to its section below.
//
// Bake reaches the program through its facade (m_api) and the view the
// facade gives; the kernels it runs report through it as a BakeReport. All
// of it runs on the GUI thread; workers it starts only read its records.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/QvAPIRecords.h"
#include "extensions/bake/BakeOptions.h"
#include "extensions/bake/BakeReport.h"
#include "extensions/bake/BakeTangentSpace.h"
#include "extensions/bake/BakeTriangle.h"
#include "extensions/bake/QvSubdivMesh.h"
#include "extensions/bake/QvSubdivRecords.h"
#include "geometry/QvObjModel.h"
#include "view/QvExtension.h"

class BakeOctree;
struct BakeMaps;
class DummyOctree;
class QvExtWindow;
class QvView;

// ==== the names the menus and windows know Bake's parts by ===============================

// Menus, inserted before the help menu.
inline constexpr char kBakeSubdivisionMenu[] = "subdmenu";
inline constexpr char kBakeMenu[] = "bakemenu";

// Commands of the menus (handled by OnCommand).
inline constexpr char kBakeCmdSubdPreview[] = "subdpreview";
inline constexpr char kBakeCmdSubdWire[] = "subdwire";
inline constexpr char kBakeCmdSubdSave[] = "subdsave";
inline constexpr char kBakeCmdSubdParams[] = "subdparams";
inline constexpr char kBakeCmdGenerateMaps[] = "genmaps";
inline constexpr char kBakeCmdOctreeParams[] = "octreeparams";
inline constexpr char kBakeCmdTangentParams[] = "tsparams";
inline constexpr char kBakeCmdShowTangents[] = "showvt";
inline constexpr char kBakeCmdShowCage[] = "showtris";
inline constexpr char kBakeCmdShowCageWire[] = "showwire";
inline constexpr char kBakeCmdShowDummies[] = "showdummies";

// The windows' frame names (OnFrameCreated, OnFrameClosed).
inline constexpr char kBakeGenerateMapsFrame[] = "mainframe";
inline constexpr char kBakeOctreeFrame[] = "octreeparams";
inline constexpr char kBakeSubdivisionFrame[] = "subdparams";
inline constexpr char kBakeAdvancedFrame[] = "tsframe";

// Sets a flag of Bake's records for the life of a scope and gives it back its
// value at the end, also when the scope is left by an exception.
class BakeFlagScope {
 public:
  explicit BakeFlagScope(int& flag) : m_flag(flag), m_was(flag) { flag = 1; }
  ~BakeFlagScope() { m_flag = m_was; }
  BakeFlagScope(const BakeFlagScope&) = delete;
  BakeFlagScope& operator=(const BakeFlagScope&) = delete;

 private:
  int& m_flag;
  const int m_was;
};

// ==== the records Bake owns ================================================================

// The settings of the Advanced Parameters window, which the bake
// configuration files (".qbc") save and load, and the two choices "generate"
// takes from the Generate Maps window for the ray casts.
struct BakeSettings {
  BakeTangentSettings tangent;      // axis 1 ("tangenttonormal"), no flips, no swap
  int triangleMode = 1;             // how quads split: "tri1" to "tri4"; line 6 of a ".qbc"
  int intersectRule = 3;            // 1 inside the cage, 2 outside, 3 both sides ("intersectrule")
  int sampling = kBakeSamplingLow;  // BakeSampling ("samples")
};

// The four windows, made by Init in this order and hidden; the main frame
// owns them. Null where the host makes no windows.
struct BakeWindows {
  QvExtWindow* generateMaps = nullptr;           // "mainframe", scrolled
  QvExtWindow* octreeParameters = nullptr;       // "octreeparams"
  QvExtWindow* subdivisionParameters = nullptr;  // "subdparams"
  QvExtWindow* advancedParameters = nullptr;     // "tsframe"
};

// ---- cage state: the triangles the maps are baked through ---------------------------------
struct BakeCageState {
  std::vector<BakeTriangle> cageTriangles;
  std::vector<BakeVec3> cageUvPositions;  // a position per working texture coordinate
  std::vector<int> uvVertexIndex;         // the working vertex of each working texture coordinate
  std::vector<BakeVec3> cageNormals;      // the normals of a custom cage
  int cageValid = 0;                      // 1 when the last gathering can be baked
  float cageDistance = 0.0f;              // "cagedist" / 1000, taken when the bake window opens
  std::string customCagePath;             // the file chosen with "setcagefile"
  // The custom cage file as it was read last, with its path, size, file
  // number and modification time then: a gathering from the same file
  // unchanged takes it from here instead of reading the file again.
  std::unique_ptr<QvObjModel> customCageModel;
  std::string customCageStamp;
  // The cage subdivision's options from the Generate Maps window ("subdiv",
  // "subdivlevels", "smoothuvs", "keepuvborder"; "keepborder" goes to the
  // subdivision state's subdKeepMeshBorder).
  int cageSubdivide = 0;
  int cageSubdivLevels = 0;
  int cageSmoothUvs = 0;
  int cageKeepUvBorder = 0;
  int useCustomCage = 0;  // "usecustomcage"
  // Per working face of a custom cage, the normal (into cageNormals) of
  // each of its four corners; -1 past a triangle's third corner.
  std::vector<std::array<int, 4>> cageFaceNormals;
  // Display lists of an older cage, released by the drawing in the view's
  // context (a gathering may run where no GL context is current).
  std::vector<unsigned int> retiredCageLists;
  // Why the last gathering cannot be baked (what is missing and what to
  // do); empty when it can, or when nothing said why.
  std::string invalidReason;
  // While set, a gathering that finds no cage logs why and keeps it in
  // invalidReason but shows no box: its caller reports it.
  int holdMessages = 0;
  // Set when the scene or the reference changed after the cage was
  // gathered: the cage is no longer the scene's and is not drawn. Edits
  // that tell nobody (an extension moving vertices itself) still move the
  // scene's geometry revision, which the gathering keeps.
  int sceneChanged = 0;
  unsigned sceneRevision = 0;
};

// What a cage gathering works from: the cage's controls of the Generate Maps
// window, the custom cage file, and the tangent settings and quad split of
// the Advanced Parameters window. Bake fills it from its windows
// (ReadCageOptions); tests fill it directly.
struct BakeCageOptions {
  int useCustomCage = 0;       // "usecustomcage"
  std::string customCagePath;  // the file chosen with "setcagefile"
  BakeTangentSettings tangent;
  int triangleMode = 1;  // 1 diagonal 0-2, 2 diagonal 1-3, 3 the longer, 4 the shorter
  int subdivide = 0;     // "subdiv"
  int subdivLevels = 0;  // "subdivlevels"; below 1 the scene is copied
  int smoothUvs = 0;     // "smoothuvs"
  int keepBorder = 0;    // "keepborder"
  int keepUvBorder = 0;  // "keepuvborder"
};

// ---- reference state: what the bake's rays hit -------------------------------------------
struct BakeReferenceState {
  // The model the bake reads: the view's own reference (borrowed) or
  // customReference. Null until a bake or a preview prepares it.
  QvObjModel* referenceModel = nullptr;
  std::unique_ptr<QvObjModel> customReference;  // a custom reference while loaded
  int useCustomReference = 0;                   // mirror of "usecustomref"
  std::string customReferencePath;              // the file chosen with "setreffile"
  int referenceTriangleCount = 0;
  int referenceHasColours = 0;  // the prepared reference has vertex colours
  // The octrees over the prepared reference and over the occlusion dummies;
  // null means built before their next use.
  std::shared_ptr<BakeOctree> referenceOctree;
  std::shared_ptr<DummyOctree> dummyOctree;
  // Counts the loads of the occlusion dummies; the drawing remakes their
  // display list when it was made from another load.
  unsigned dummyRevision = 0;
};

// What the reference is prepared for. A bake stops at a custom reference it
// cannot use: maps from another mesh than the one asked for would replace
// the user's files. The subdivision writes no map and goes on with the
// view's reference.
enum class BakeReferenceUse { kMaps, kSubdivision };

// ---- map state: what the Generate Maps window asks for ------------------------------------
struct BakeMapState {
  // The map options as the window gave them last; the output paths (set at
  // start-up from the project and by the file pickers), the output types and
  // the cage distance of a bake are kept here too.
  BakeMapOptions options;
  int quality = 0;     // mirror of "quality": quality x 100 + 1 sky directions
  int hemisphere = 0;  // mirror of "hemisphere"
  std::vector<BakeVec3> skylightDirections;
  // The map files the last bake wrote and could not write.
  int filesWritten = 0;
  int filesFailed = 0;
  // While "generate" times a bake, the bake's message boxes wait here
  // (text, caption) and come up once the time is logged: a box left open
  // is no part of the bake.
  int holdMessages = 0;
  std::vector<std::pair<std::string, std::string>> heldMessages;
};

// ---- subdivision state: the working lists of the last level ---------------------------------
// The Subdivision Parameters window's options as one preview or export reads
// them (the panel's defaults where there is no window).
struct BakeSubdivisionOptions {
  int levels = 3;  // "subd_levels"; below 1 counts as 1
  int keepMeshBorder = 0;
  int smoothShade = 1;
  int conform = 1;
  int enhancedConform = 1;  // project after every level, not once at the end
  int multithreading = 1;
  int useSelection = 0;
  int conformOnRayMiss = 0;
  int compatSelection = 0;  // "subd_compat": 0 MUD, 1 ZTL
  int saveUvs = 1;
  int smoothUvs = 1;
  int keepUvBorder = 1;
};

// One run of the level loop: the preview's (no order, no uvs), or the
// export's in an order with or without the scene's uvs.
struct BakeSubdivisionRun {
  BakeSubdivisionOptions options;
  int compatMode = 0;  // 0 the preview's order, 1 MUD, 2 ZTL
  int withUvs = 0;
  int preview = 1;  // the preview: marks the used scene vertices, always builds the wire
};

// Filled by the preview, the OBJ export and the cage subdivision alike (each
// empties them first), from the working mesh of each level.
struct BakeSubdivisionState {
  std::vector<QvSubdivVertex> subdVertices;
  std::vector<QvSubdivUv> subdUvs;
  std::vector<QvSubdivFace> subdFaces;
  std::vector<BakeVec3> subdFaceNormals;    // a unit normal per face
  std::vector<BakeVec3> subdVertexNormals;  // a unit normal per vertex
  std::vector<QvSubdivEdge> subdWireEdges;  // the preview's wire
  std::unique_ptr<QvSubdivMesh> subdMesh;   // the level being computed
  // The Subdivision Parameters window's options, copied at the start of a
  // preview or an export.
  int subdKeepMeshBorder = 0;
  int subdSmoothShade = 0;
  int subdConform = 0;
  int subdEnhancedConform = 0;
  int subdMultithreading = 0;
  int subdThreadCount = 1;
  int subdCompatSelection = 0;  // "subd_compat": 0 MUD, 1 ZTL
  std::string subdObjPath;
  int subdSaveUvs = 0;
  int previewShown = 0;   // check state of "subdpreview"
  int previewWire = 1;    // check state of "subdwire"
  int previewLevels = 0;  // "subd_levels" when the preview was last computed
  // The scene the shown preview was computed from: set when the scene or the
  // reference changed after it (a notification), and the scene's geometry
  // revision at its end. A preview being computed or switched is not
  // followed again from inside (its view switches notify too).
  int previewSceneChanged = 0;
  unsigned previewRevision = 0;
  int previewSwitching = 0;
  // The view's "view_net", "view_mesh" and "view_ref" while the preview hides them.
  int savedViewNet = 0, savedViewMesh = 0, savedViewRef = 0;
  // What the conforming writes and reads beside each entry of subdVertices:
  // 1 when its ray hit the reference, the group ordinal of the triangle hit,
  // and 1 when "subd_useselection" takes it (its last face in face order is
  // selected).
  std::vector<unsigned char> subdHit;
  std::vector<int> subdHitGroup;
  std::vector<unsigned char> subdConformSelected;
  // Entry g is 1 when faces of reference group g are subdivided (entry 0,
  // no group, always); built at every preview and export.
  std::vector<int> subdGroupMask;
};

// ---- display state: what is drawn and the GL objects drawing it ---------------------------
struct BakePreviewBatch;  // BakePreviewBatches.h

// GL names are kept as plain numbers; only the GL side (gui/) makes and
// releases them, in the view's context.
struct BakeDisplayState {
  int showVertexTangents = 0;  // "showvt"
  int showCage = 1;            // "showtris"
  int showCageWire = 1;        // "showwire"
  int showDummies = 1;         // "showdummies"
  int bakeWindowOpen = 0;      // from "genmaps" to "close": cage and dummies are drawn
  unsigned int cageList = 0, cageWireList = 0, cageFramesList = 0;
  int cageListsExist = 0;
  unsigned int dummyList = 0;
  int dummyListExists = 0;
  unsigned dummyListRevision = 0;  // the load of the dummies dummyList was made from
  // The graphics-card occlusion's programs; 0 when they did not load.
  QvShaderProgram occlusionProgram;     // "QVAO"
  QvShaderProgram accumulationProgram;  // "QVAccum"
  // The preview's buffer batches: positions, normals, 16-bit indices.
  std::vector<unsigned int> previewVertexBuffers;
  std::vector<unsigned int> previewNormalBuffers;
  std::vector<unsigned int> previewIndexBuffers;
  std::vector<int> previewTriangleCounts;
  int previewBatchCount = 0;
  // The GL side's part of the preview cache, set where there is a display:
  // makes the three buffer objects of a batch (positions, normals, indices)
  // and writes their names; deletes one buffer object.
  std::function<void(const BakePreviewBatch& batch, unsigned int names[3])> uploadPreviewBatch;
  std::function<void(unsigned int name)> deletePreviewBuffer;
};

// ---- the steps the windows and commands start that other parts of the bake provide ----------
// Each runs through Bake::Run<Step> (BakeSteps.cpp), which calls the hook when one is set and
// otherwise the default there. Tests set hooks to see a step start.
struct BakeSteps {
  std::function<int()> gatherCage;             // the cage's validity (cageValid)
  std::function<bool()> prepareReference;      // true when the reference octree is ready
  std::function<void()> loadOcclusionDummies;  // the files of "dummylist"
  std::function<void()> generateMaps;          // one bake from m_maps.options
  std::function<void()> deleteCageLists;       // the cage's display lists (window side)
  std::function<void()> deletePreviewBuffers;  // the preview's buffers (window side)
  std::function<void(const std::string&)> subdivisionCommand;  // "subdpreview" ...
  std::function<void(const std::string&)> subdivisionControl;  // the Subdivision Parameters'
};

// What the window side lends the bake: the graphics-card occlusion pass over
// the maps' occlusion buffers (1 when done) and the largest texture the card
// takes. Unset without a display.
struct BakeGraphicsCard {
  std::function<int(BakeMaps& maps, int shadowMapSize)> traceOcclusion;
  std::function<int()> maxTextureSize;
  // The window side's GL objects, released with the bake (the dummies' list).
  std::function<void()> releaseDisplayObjects;
};

// ==== the extension =========================================================================

class Bake : public QvExtension, public BakeReport {
 public:
  Bake();
  ~Bake() override;
  Bake(const Bake&) = delete;
  Bake& operator=(const Bake&) = delete;

  // ==== the extension protocol (Bake.cpp) ==================================================
  // The menus, the windows with their lists and default paths, the render
  // mode line. The occlusion programs wait for the GL start.
  void Init() override;
  // Loads the occlusion programs, then runs the GL side's start.
  void StartGL() override;
  void OnControlEvent(const std::string& name) override;
  // The cage and reference files' fields, when their entry is done: the
  // typed cage file is taken and the cage gathered from it; a typed
  // reference file is taken for the next bake.
  void OnControlCommitted(const std::string& name) override;
  void OnFrameCreated(const std::string&) override {}
  void OnFrameClosed(const std::string&) override {}
  // True for Bake's own commands once they are handled; false otherwise.
  bool OnCommand(const std::string& name) override;
  // Bake registers no hotkeys; both answer true.
  bool OnHotkeyDown(const std::string&) override { return true; }
  bool OnHotkeyUp(const std::string&) override { return true; }
  // Reference, group, scene and project changes (BakeNotifications.cpp).
  void OnNotify(int code) override;
  // After every command: a shown subdivision preview the scene has left
  // behind is computed again (switched off when the scene has no faces),
  // and with the bake window open such a cage is gathered again
  // (BakeNotifications.cpp).
  void OnUpdate() override;
  // Picks the reference surface under the pointer (the view's brush hit),
  // unless Alt is held (the camera's button) or no reference is loaded.
  void OnMMouseUp(int x, int y) override;

  // ==== the log and progress of the bake's kernels (BakeReport), through the facade =========
  void Log(const char* text) override;
  void Log(const std::string& text) { Log(text.c_str()); }
  void LogVerbose(int level, const char* text) override;
  void SetProgress(int percent, const char* text) override;

  // ==== settings and windows (Bake.cpp) ======================================================
  BakeSettings m_settings;
  BakeWindows m_windows;
  QvView* m_view = nullptr;  // the facade's view, taken by Init

  // ==== window controls, menu commands, configuration files (BakeControls.cpp,
  // BakeCommands.cpp, BakeConfiguration.cpp, BakeNotifications.cpp, BakeSteps.cpp) ==========
  // The Advanced Parameters window's settings to and from a ".qbc" file
  // chosen in a dialog; the file halves without dialogs.
  void SaveConfiguration();
  void LoadConfiguration();
  bool WriteConfiguration(const std::string& path);
  bool ReadConfiguration(const std::string& path);
  // The graphics-card occlusion of one bake, for the map generator: 1 when
  // the pass ran; 0, with a log line, when the window side lends none.
  int TraceHardwareOcclusion(BakeMaps& maps, int shadowMapSize);
  // The card's largest texture side; 0 without a display.
  int MaxTextureSize();
  // The window's map controls read into m_maps.options.
  void ReadMapOptions();
  BakeSteps m_steps;
  BakeGraphicsCard m_graphicsCard;

  // ==== cage ===================================================================================
  // The gathering (BakeCage.cpp), the custom cage (BakeCustomCage.cpp) and
  // the drawing (gui/BakeCageDisplay.cpp).
  BakeCageState m_cage;

  // The options as the windows hold them (the mirrors where a window or a
  // control is missing); the window's values become the mirrors.
  BakeCageOptions ReadCageOptions();
  // Rebuilds the cage from the custom cage file or the scene, with normals,
  // uvs and tangent frames; 1 when it can be baked, which cageValid keeps
  // too. Without options it reads them from the windows.
  int GatherCage();
  int GatherCage(const BakeCageOptions& options);
  // The gathering itself; it throws when memory runs out, and the cage is
  // then dropped whole, with a message.
  int BuildCage(const BakeCageOptions& options);
  void DropCageForMemory();
  // Fills the working lists (vertices, uvs, faces, uvVertexIndex) from the
  // scene's faces that have uvs, copied or subdivided; 1 when filled.
  int SubdivideCage(const BakeCageOptions& options);
  // Reads the custom cage file into the working lists and the cage; 1 when
  // the cage was built, 0 (cage kept) when not.
  int LoadCustomCage(const BakeCageOptions& options);
  // The steps both gatherings share, on the working lists as they stand:
  // the vertex of every working uv (uvVertexIndex: the last face corner
  // naming it) and its position; the faces cut into cage triangles, quads
  // as triangleMode says (corner normals from cageNormals when
  // customNormals); the corners' uvs, where a corner without one logs and
  // makes the result invalidUvResult (else 1); and the tangent frames, with
  // the lists of the previous cage retired.
  void IndexCageUvVertices();
  void CacheCageUvPositions();
  void CutCageTriangles(int triangleMode, bool customNormals);
  int AssignCageUvs(int invalidUvResult);
  void FinishCage(const BakeTangentSettings& tangent);
  // The levels of SubdivideCage on the scene's usable faces.
  void SubdivideCageLevels(const BakeCageOptions& options, int faceCount, int vertexCount,
                           int uvCount, int usableFaces);
  // Retires the cage's display lists so the next drawing compiles new ones.
  void DeleteCageLists();
  // Whether the scene changed since the cage was gathered, and whether the
  // drawing shows the cage: a valid one, gathered from the scene as it is.
  bool CageLeftBehind() const;
  bool CageDrawable() const { return m_cage.cageValid && !CageLeftBehind(); }
  // Gathers the cage again without a box for a cage it cannot make (the
  // reason stays in invalidReason); returns cageValid.
  int RegatherHoldingMessages();
  // Draws the cage offset by the cage distance, its wire and its frames as
  // the show flags say; in the view's GL context (gui/BakeCageDisplay.cpp).
  void DrawCage();

  // ==== reference and octrees ==================================================================
  BakeReferenceState m_reference;

  // Prepares what the bake's rays hit (BakeReference.cpp): the view's
  // reference, or the custom OBJ or PLY file of "reffile" while
  // "usecustomref" is on (given normals when it has none, turned and moved
  // into the view reference's space); the triangles of its shown groups,
  // coloured with their group's colour; and the reference octree over them,
  // with the limits of the octree window. True when the octree was built;
  // false, with no octree, when the view has no reference. A custom file
  // that cannot be used switches "usecustomref" off and is named with the
  // reason in one box and log line; for maps nothing is built (false), for
  // the subdivision the view's reference is prepared instead.
  bool PrepareReference(BakeReferenceUse use = BakeReferenceUse::kMaps);
  // Loads the occlusion dummies listed in "dummylist" (BakeDummies.cpp):
  // their triangles in the reference's space and the dummy octree over them,
  // in place of those loaded before; none when no file could be read. The
  // display list is made again by the drawing before its next use.
  void LoadOcclusionDummies();
  // The occlusion dummies' triangles in list order; empty when none.
  const std::vector<BakeTriangle>& DummyTriangles() const;

  // ==== maps ===================================================================================
  BakeMapState m_maps;
  // One bake from m_maps.options, the cage and the prepared reference to the
  // written map files, with the log lines and progress of a bake
  // (BakeGenerate.cpp). Needs PrepareReference and a valid cage first.
  void GenerateMaps();

  // ==== subdivision ============================================================================
  BakeSubdivisionState m_subdivision;
  // The preview (BakeSubdivision.cpp): the scene's faces subdivided to the
  // window's level count, conformed when asked, with normals and the wire;
  // nothing without a reference.
  void PreviewSubdivision();
  // subdWireEdges := the mesh's edges whose two ends lie on the scene's edges.
  void BuildSubdivisionWire(QvSubdivMesh& mesh);
  // Moves subdVertices onto the reference along subdVertexNormals (rays of
  // reach 10 either way into the bake octree, on the shared worker pool);
  // with "subd_conformonraymiss" a used vertex that missed goes to the
  // nearest point of the view's reference.
  void ConformSubdivision();
  // The rays of the conforming, on the shared worker pool; with
  // selectedOnly only the vertices the selection takes.
  void CastSubdivisionRays(bool selectedOnly);
  // The export (BakeSubdivisionExport.cpp): asks for a file, subdivides in
  // the "subd_compat" order, with the scene's uvs when asked, and writes it.
  void SaveSubdivision();
  void WriteSubdivisionObj();
  // The "Subdivision" menu's commands and the Subdivision Parameters
  // window's buttons and "subd_smoothshade" (BakeSubdivision.cpp).
  void CommandSubdPreview();
  void CommandSubdWire();
  void CommandSubdSave();
  void CommandSubdParams();
  // Runs the command when it is one of the four above; false otherwise.
  bool OnSubdivisionCommand(const std::string& name);
  // Handles "donesubdparams", "defaultsubdparams", "subd_smoothshade" and
  // "subd_levels"; false for any other control.
  bool OnSubdivisionControl(const std::string& name);
  // Whether a level count of the window computes the shown preview again:
  // only while it is shown and at another level than it shows.
  bool PreviewFollowsLevels(int levels) const;
  // Whether the scene or the reference changed since the shown preview was
  // computed; and after a command, such a preview computed again, or
  // switched off when the scene has no faces left.
  bool PreviewLeftBehind() const;
  void FollowSceneWithPreview();
  // Empties the working lists and gives their memory back.
  void ReleaseSubdivisionLists();
  BakeSubdivisionOptions ReadSubdivisionOptions() const;
  // The shared steps of the preview and the export: the reference recorded
  // and the group mask built; the thread count and its log lines; the level
  // loop with conforming, normals and the closing log lines.
  void PrepareSubdivisionReference();
  void ChooseSubdivisionThreads(const BakeSubdivisionOptions& options);
  // False, with nothing kept, the log and the user told, when the memory
  // ran out or the points outgrew the mesh's numbering.
  bool RunSubdivisionLevels(const BakeSubdivisionRun& run);
  void SubdivideLevels(const BakeSubdivisionRun& run);  // the loop itself; may throw
  // Whether the faces of a scene group are subdivided (a group the mask
  // does not know is).
  bool SubdivisionGroupShown(int group) const;

  // ==== display ================================================================================
  BakeDisplayState m_display;
  // The preview's batches (BakePreviewBatches.cpp): split into triangles and
  // cut into batches of the view's batch size, each handed to the GL side.
  void CacheSubdivisionGeometry();
  // Deletes every batch's buffer objects; previewBatchCount becomes 0.
  void DeletePreviewBuffers();

 private:
  // ---- the windows' controls, the commands (BakeControls.cpp, BakeCommands.cpp)
  bool OnMapFileControl(const std::string& name);
  bool OnCageOrReferenceControl(const std::string& name);
  bool OnCageSettingControl(const std::string& name);
  bool OnGenerateMapsControl(const std::string& name);
  bool OnParameterWindowControl(const std::string& name);
  void PickMapFile(int map);
  void PickCageFile();
  // Takes the text of "cagefile" as the custom cage file and gathers the
  // cage, when it differs from the file taken before or always; true when
  // it gathered.
  bool CommitCageFile(bool always = false);
  // The same without the gathering: true when the file taken changed.
  bool TakeCageFileText(bool always = false);
  void PickReferenceFile();
  // Takes the text of "reffile" as the custom reference file when it
  // differs from the file taken before, or always: the reference prepared
  // from the old one and its octree are dropped. True when it was taken.
  bool TakeReferenceFileText(bool always = false);
  void LoadDummy();
  void DeleteDummy();
  void FreeCustomReference();
  // ---- the custom reference (BakeReference.cpp)
  // The custom reference file read, or null with the reason it cannot be used.
  QvObjModel* ReadCustomReference(const std::string& path, std::string& reason);
  // Switches "usecustomref" off and says in one box and log line which file
  // could not be used, why, and what is done instead.
  void RefuseCustomReference(const std::string& path, const std::string& reason,
                             BakeReferenceUse use);
  void RegenerateSkylights();
  void Generate();
  void OpenGenerateMaps();
  // ---- the other parts' steps (BakeSteps.cpp)
  int RunGatherCage();
  bool RunPrepareReference();
  void RunLoadOcclusionDummies();
  void RunGenerateMaps();
  void RunDeleteCageLists();
  void RunSubdivisionCommand(const std::string& name);
  void RunDeletePreviewBuffers();
  void RunSubdivisionControl(const std::string& name);
  void Regather() {
    m_cage.sceneChanged = 0;
    m_cage.cageValid = RunGatherCage();
  }

  // Init's steps.
  void AddMenus();
  void CreateWindows();
  void FillChoiceLists();
  void SetDefaultMapPaths();
  void LoadOcclusionPrograms();
  // Empties the choice, fills it and selects the entry; a panel without
  // that choice is reported in the log and passed over.
  void FillChoice(QvExtWindow* window, const char* panelFile, const char* control,
                  const std::vector<std::string>& entries, int selected);
};
