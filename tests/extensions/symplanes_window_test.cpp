// The "Symmetry Options" window over the built-in planes: what it lists and
// enables, what each control does to the active plane and its warps, and the
// undo steps: one for each change, none for a control that only shows the
// value it already holds.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "extensions/QvExtensionCatalog.h"
#include "extensions/SymPlanesFixture.h"
#include "scene/QvNotifyCodes.h"
#include "tools/QvClassRegistry.h"

using namespace QvSymPlanesNames;

namespace {

const char* const kEveryControl[] = {
    kPlanesList, kWarpsList, kPosX,       kPosY,        kPosZ,       kNormalX,    kNormalY,
    kNormalZ,    kRadius,    kWarpCreate, kWarpEnabled, kDone,       kDuplicate,  kRename,
    kDelete,     kMove,      kLookAt,     kAlign,       kWarpRename, kWarpDelete, kReset};

std::vector<std::string> EnabledControls(QvTableExtWindow& w) {
  std::vector<std::string> enabled;
  for (const char* name : kEveryControl)
    if (w.Find(name)->enabled) enabled.push_back(name);
  return enabled;
}

void ExpectPoint(const float* p, float x, float y, float z) {
  EXPECT_NEAR(p[0], x, 1e-6f);
  EXPECT_NEAR(p[1], y, 1e-6f);
  EXPECT_NEAR(p[2], z, 1e-6f);
}

TEST(SymPlanesCatalog, StartUpCreatesItByName) {
  QvRegisterExtensions();
  QvExtension* made = QvExtensionClasses::Create("SymPlanes");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<SymPlanes*>(made), nullptr);
  delete made;
}

TEST_F(SymPlanesTest, InitMakesTheWindowHiddenAndCentredWithTheBuiltInPlanes) {
  SymPlanes fresh;
  fresh.SetAPIAndName(&api, "SymPlanes");
  fresh.Init();
  EXPECT_EQ(host.calls.front(), "CreateExtWindow mainframe mainframe.xrc panel Symmetry Options " +
                                    std::to_string(kQvExtToolStyle) + " plain");
  QvTableExtWindow* made = host.windows.windows.back().get();
  EXPECT_FALSE(made->IsWindowShown());
  EXPECT_EQ(made->centred, 1);
  EXPECT_EQ(made->Find(kPlanesList)->items,
            (std::vector<std::string>{"YZ (R)", "XZ (R)", "XY (R)", "local_YZ (R)", "local_XZ (R)",
                                      "local_XY (R)"}));
  EXPECT_EQ(made->GetSelection(kPlanesList), 0);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesTest, TheGLStartLogsThePlaneTexture) {
  ext.StartGL();  // no display: the texture has no name
  EXPECT_EQ(ext.m_texture.name, -1);
  EXPECT_NE(scene.NewLogText().find("ptex: -1\n"), std::string::npos);
}

TEST_F(SymPlanesTest, OpeningTakesTheMouseFromTheToolAndShadesThePlane) {
  EXPECT_FALSE(ext.OnCommand("symmetry"));
  Open();
  EXPECT_TRUE(window->IsWindowShown());
  EXPECT_EQ(scene.m_toolInputOff, 1);
  EXPECT_EQ(scene.m_usePlaneShading, 1);
  EXPECT_GT(scene.frames, 0);

  Check(kWarpCreate, true);
  EXPECT_EQ(ext.m_creatingWarp, 1);
  Click(kDone);
  EXPECT_FALSE(window->IsWindowShown());
  EXPECT_EQ(scene.m_toolInputOff, 0);
  EXPECT_EQ(scene.m_usePlaneShading, 0);
  EXPECT_EQ(Control(kWarpCreate).value, 0);
  EXPECT_EQ(ext.m_creatingWarp, 0);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesTest, ACloseRequestEndsTheEditingAsDoneDoes) {
  Open();
  Check(kWarpCreate, true);
  window->UserClosed();  // the close box, Alt+F4 or Escape
  EXPECT_FALSE(window->IsWindowShown());
  EXPECT_EQ(scene.m_toolInputOff, 0);
  EXPECT_EQ(scene.m_usePlaneShading, 0);
  EXPECT_EQ(Control(kWarpCreate).value, 0);
  EXPECT_EQ(ext.m_creatingWarp, 0);
  EXPECT_NE(log.find("Extension frame interface event: done\n"), std::string::npos);
  Open();
  EXPECT_TRUE(window->IsWindowShown());
  EXPECT_EQ(scene.m_toolInputOff, 1);
}

TEST_F(SymPlanesTest, ABuiltInPlaneLeavesOnlyTheListDoneAndDuplicate) {
  Open();
  EXPECT_EQ(window->GetItemText(kPlanesList, 0), "YZ (R)");
  EXPECT_EQ(EnabledControls(*window), (std::vector<std::string>{kPlanesList, kDone, kDuplicate}));
  EXPECT_FALSE(Control(kFalloff).shown);
  EXPECT_FALSE(Control(kFalloffText).shown);
  EXPECT_EQ(ext.m_warpEditing, 0);
  EXPECT_EQ(ext.Handles().IsVisibleByName("Pos"), 0);

  // Refused with a message, even when the event comes.
  Click(kDelete);
  Click(kRename);
  EXPECT_EQ(scene.messages,
            (std::vector<std::string>{"Qorvane: You cannot delete a readonly symmetry plane.",
                                      "Qorvane: You cannot rename a readonly symmetry plane."}));
  EXPECT_EQ(scene.m_symPlanes.size(), 6u);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesTest, DuplicateMakesAnActiveEditableCopy) {
  Open();
  scene.m_symPlanes[0].point[0] = 0.25f;
  scene.NewLogText();
  Click(kDuplicate);
  ASSERT_EQ(scene.m_symPlanes.size(), 7u);
  const QvSymPlane& copy = scene.m_symPlanes[6];
  EXPECT_EQ(copy.name, "YZ_copy");
  EXPECT_EQ(copy.readOnly, 0);
  EXPECT_TRUE(copy.warps.empty());
  ExpectPoint(copy.point, 0.25f, 0.0f, 0.0f);
  ExpectPoint(copy.normal, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(scene.GetActiveSymPlane(), 6);
  EXPECT_EQ(window->GetSelection(kPlanesList), 6);
  EXPECT_EQ(window->GetSelectionText(kPlanesList), "YZ_copy");
  EXPECT_NE(scene.NewLogText().find("Adding a symmetry plane(YZ_copy)"), std::string::npos);
  EXPECT_EQ(Steps(), std::vector<std::string>{"Symmetry Options 1"});
  // Its plane controls are live; the warp controls wait for a warp.
  EXPECT_EQ(EnabledControls(*window),
            (std::vector<std::string>{kPlanesList, kPosX, kPosY, kPosZ, kNormalX, kNormalY,
                                      kNormalZ, kWarpCreate, kDone, kDuplicate, kRename, kDelete,
                                      kMove, kLookAt, kAlign}));
  EXPECT_EQ(Control(kPosX).real, 0.25f);
}

TEST_F(SymPlanesTest, AnUndoneEditShowsInTheOpenWindow) {
  Open();
  const QvSymPlane builtIn = scene.m_symPlanes[0];
  AddUserPlane();
  Type(kPosX, 0.5f);
  ASSERT_EQ(scene.m_symPlanes.size(), 7u);
  // A geometry update that leaves the planes alone leaves the window alone.
  window->Find(kPosX)->real = 0.75f;
  ext.OnNotify(NOTIFY_GEOMETRY_UPDATED);
  EXPECT_EQ(Control(kPosX).real, 0.75f);
  // An undo puts back the planes from before the copy, then updates the
  // geometry: the window shows them, the built-in plane active again.
  scene.m_symPlanes.pop_back();
  scene.m_symPlanes[0].selected = 1;
  ext.OnNotify(NOTIFY_GEOMETRY_UPDATED);
  EXPECT_EQ(window->GetItemCount(kPlanesList), 6);
  EXPECT_EQ(window->GetSelection(kPlanesList), 0);
  EXPECT_EQ(Control(kPosX).real, builtIn.point[0]);
  // The user's next change starts from what the window shows.
  Click(kDuplicate);
  EXPECT_EQ(scene.m_symPlanes.back().point[0], builtIn.point[0]);
}

TEST_F(SymPlanesTest, EachChangeIsOneStepAndOneFrameWithoutNewDisplayData) {
  struct Case {
    const char* what;
    std::function<void()> change;
    size_t steps;
  };
  const Case cases[] = {
      {"a point coordinate", [this] { Type(kPosY, 0.5f); }, 1},
      {"a normal coordinate", [this] { Type(kNormalZ, 0.5f); }, 1},
      {"a copy", [this] { Click(kDuplicate); }, 1},
      {"a deletion", [this] { Click(kDelete); }, 1},
      {"another plane chosen", [this] { Choose(kPlanesList, 0); }, 0},
      {"the value it has", [this] { Type(kPosX, Control(kPosX).real); }, 0},
  };
  Open();
  for (const Case& c : cases) {
    AddUserPlane();
    host.calls.clear();
    scene.frames = scene.displayRebuilds = 0;
    const int entries = scene.m_history.Count();
    c.change();
    EXPECT_EQ(Steps().size(), c.steps) << c.what;
    EXPECT_EQ(scene.m_history.Count(), entries) << c.what;  // taken through the host
    EXPECT_EQ(scene.frames, 1) << c.what;
    EXPECT_EQ(scene.displayRebuilds, 0) << c.what;
  }
}

TEST_F(SymPlanesTest, DeletingActivatesThePlaneBeforeOrTheFirst) {
  struct Case {
    const char* what;
    std::vector<const char*> planes;  // user planes only
    int deleted;
    const char* active;
  };
  const Case cases[] = {
      {"the last", {"A", "B", "C"}, 2, "B"},
      {"a middle one", {"A", "B", "C"}, 1, "A"},
      {"the first", {"A", "B", "C"}, 0, "B"},
  };
  for (const Case& c : cases) {
    scene.ClearSymmetryPlanes();
    for (const char* name : c.planes) scene.AddSymmetryPlane(0, 0, 0, 1, 0, 0, name, 1, 0);
    ext.FillPlanesList();
    Choose(kPlanesList, c.deleted);
    host.calls.clear();
    Click(kDelete);
    EXPECT_EQ(scene.m_symPlanes.size(), c.planes.size() - 1) << c.what;
    EXPECT_EQ(Active().name, c.active) << c.what;
    EXPECT_EQ(window->GetSelectionText(kPlanesList), c.active) << c.what;
    EXPECT_EQ(Steps(), std::vector<std::string>{"Symmetry Options 1"}) << c.what;
  }
}

TEST_F(SymPlanesTest, AListEventWithoutAnEntryOrAPlaneDoesNothing) {
  AddUserPlane();
  host.calls.clear();
  Choose(kPlanesList, -1);
  EXPECT_EQ(scene.GetActiveSymPlane(), 6);
  for (QvSymPlane& p : scene.m_symPlanes) p.selected = 0;
  for (const char* name : {kPosX, kDuplicate, kDelete, kMove, kWarpsList, kReset, kRadius})
    Click(name);
  EXPECT_EQ(scene.m_symPlanes.size(), 7u);
  EXPECT_TRUE(scene.messages.empty());
  EXPECT_TRUE(Steps().empty());
  Choose(kPlanesList, 2);  // the list still chooses one
  EXPECT_EQ(scene.GetActiveSymPlane(), 2);
}

TEST_F(SymPlanesTest, AControlSetToItsOwnValueRecordsNothing) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  Open();
  host.calls.clear();
  Type(kPosX, Active().point[0]);
  Type(kRadius, Active().warps[0].radius);
  EXPECT_TRUE(Steps().empty());

  Type(kPosX, 0.5f);
  Type(kNormalZ, 0.25f);
  Type(kRadius, 0.125f);
  EXPECT_EQ(Active().point[0], 0.5f);
  ExpectPoint(Active().normal, 1.0f, 0.0f, 0.25f);  // not made unit length
  EXPECT_EQ(Active().warps[0].radius, 0.125f);
  EXPECT_EQ(Steps().size(), 3u);
}

TEST_F(SymPlanesTest, ShowingAPlaneWithAWarpRecordsNoStep) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  Active().warps[0].radius = 0.0731f;
  host.calls.clear();
  Open();                             // the window opened
  Choose(kWarpsList, 0);              // a warp chosen
  ext.OnNotify(NOTIFY_SCENE_OPENED);  // a scene opened and loaded
  ext.OnNotify(NOTIFY_SCENE_LOADED);
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(Control(kRadius).real, 0.0731f);
  EXPECT_EQ(Active().warps[0].radius, 0.0731f);
  // The controls' own events for the values the refill set are the
  // program's, not the user's: not logged.
  EXPECT_EQ(log.find("Extension frame interface event: radius\n"), std::string::npos);
}

TEST_F(SymPlanesTest, TheWarpControlsFollowTheChosenWarp) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  AddWarp(0.3f, -0.1f, 0.0f);
  Active().warps[0].handle1[0] = 0.2f;
  Active().warps[0].radius = 0.5f;
  Active().warps[1].enabled = 0;
  host.calls.clear();
  Open();
  EXPECT_EQ(window->Find(kWarpsList)->items,
            (std::vector<std::string>{"YZ_copy_warp0", "YZ_copy_warp1"}));
  EXPECT_EQ(window->GetSelection(kWarpsList), 1);
  EXPECT_EQ(Control(kWarpEnabled).value, 0);
  EXPECT_TRUE(Control(kFalloff).shown);
  EXPECT_EQ(ext.Handles().IsVisibleByName("Warp"), 1);

  const int rebuilds = scene.falloffRebuilds;
  Choose(kWarpsList, 0);
  EXPECT_EQ(Active().warps[0].active, 1);
  EXPECT_EQ(Active().warps[1].active, 0);
  EXPECT_EQ(Control(kWarpEnabled).value, 1);
  EXPECT_EQ(Control(kRadius).real, 0.5f);
  EXPECT_EQ(Control(kFalloff).falloff[0], 0.2f);
  EXPECT_GT(scene.falloffRebuilds, rebuilds);
  ExpectPoint(ext.m_centreHandle->m_origin, 0.2f, 0.1f, 0.0f);
  ExpectPoint(ext.m_targetHandle->m_origin, -0.2f, 0.1f, 0.0f);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesTest, WarpEnabledTogglesWhateverTheBoxShows) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  Open();
  host.calls.clear();
  ASSERT_EQ(Control(kWarpEnabled).value, 1);
  Click(kWarpEnabled);  // the box still shows it on
  EXPECT_EQ(Active().warps[0].enabled, 0);
  Click(kWarpEnabled);
  EXPECT_EQ(Active().warps[0].enabled, 1);
  EXPECT_EQ(Steps().size(), 2u);
}

TEST_F(SymPlanesTest, ResetRestoresTheCurveAndPutsTheTargetOnTheMirror) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  QvSymWarp& warp = Active().warps[0];
  warp.handle1[0] = 0.1f, warp.handle1[1] = 0.3f;
  warp.handle2[0] = 0.9f, warp.handle2[1] = 0.7f;
  warp.target[0] = -0.3f, warp.target[1] = 0.25f;
  Open();
  host.calls.clear();
  const int rebuilds = scene.falloffRebuilds;
  Click(kReset);
  EXPECT_EQ(warp.handle1[0], 0.5f);
  EXPECT_EQ(warp.handle1[1], 1.0f);
  EXPECT_EQ(warp.handle2[0], 0.5f);
  EXPECT_EQ(warp.handle2[1], 0.0f);
  ExpectPoint(warp.target, -0.2f, 0.1f, 0.0f);
  ExpectPoint(warp.mirroredCentre, -0.2f, 0.1f, 0.0f);
  const float* shown = Control(kFalloff).falloff;
  EXPECT_EQ(std::vector<float>(shown, shown + 4), (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));
  ExpectPoint(ext.m_targetHandle->m_origin, -0.2f, 0.1f, 0.0f);
  EXPECT_GT(scene.falloffRebuilds, rebuilds);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SymPlanesTest, TheFalloffCurveShapesTheWarpsTable) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  Open();
  QvTableExtWindow::Control& curve = Control(kFalloff);
  curve.falloff[0] = 0.0f, curve.falloff[1] = 0.0f;
  curve.falloff[2] = 0.0f, curve.falloff[3] = 0.0f;
  Click(kFalloff);
  EXPECT_EQ(Active().warps[0].handle1[1], 0.0f);
  // Falls off at once from full effect: half way out nearly nothing is left.
  EXPECT_LT(scene.FalloffAt(0.5f), 0.05f);
}

TEST_F(SymPlanesTest, RenamingGoesThroughTheTextDialog) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  Open();
  host.calls.clear();
  host.typed = "Chin";
  Click(kRename);
  EXPECT_EQ(Active().name, "Chin");
  EXPECT_EQ(window->GetSelectionText(kPlanesList), "Chin");
  host.typed = "Chin bend";
  Click(kWarpRename);
  EXPECT_EQ(Active().warps[0].name, "Chin bend");
  EXPECT_EQ(window->GetItemText(kWarpsList, 0), "Chin bend");
  host.textAnswer = 0;  // Cancel
  Click(kRename);
  Click(kWarpRename);
  EXPECT_EQ(Active().name, "Chin");
  EXPECT_EQ(Active().warps[0].name, "Chin bend");
  EXPECT_EQ(Steps().size(), 2u);
  EXPECT_EQ(host.calls[0], "EnterText YZ_copy Qorvane Rename symmetry plane to");
}

TEST_F(SymPlanesTest, DeletingAWarpActivatesTheOneBefore) {
  AddUserPlane();
  AddWarp(0.2f, 0.1f, 0.0f);
  AddWarp(0.3f, 0.2f, 0.0f);
  AddWarp(0.4f, 0.3f, 0.0f);
  Open();
  Choose(kWarpsList, 1);
  host.calls.clear();
  Click(kWarpDelete);
  ASSERT_EQ(Active().warps.size(), 2u);
  EXPECT_EQ(Active().warps[0].active, 1);
  EXPECT_EQ(window->GetSelection(kWarpsList), 0);
  ExpectPoint(ext.m_centreHandle->m_origin, 0.2f, 0.1f, 0.0f);
  EXPECT_EQ(Steps(), std::vector<std::string>{"Symmetry Options 1"});
  Click(kWarpDelete);
  Click(kWarpDelete);
  EXPECT_TRUE(Active().warps.empty());
  EXPECT_FALSE(Control(kFalloff).shown);
  EXPECT_EQ(ext.m_warpEditing, 0);
  Click(kWarpDelete);  // nothing left to delete
  EXPECT_EQ(Steps().size(), 3u);
}

TEST_F(SymPlanesTest, MoveLookAtAndAlignTakeTheSelectedVertices) {
  AddUserPlane();
  const int a = scene.AddVertexAt(0.5f, 0.0f, 0.0f);
  scene.AddVertexAt(9.0f, 9.0f, 9.0f);
  const int b = scene.AddVertexAt(0.5f, 1.0f, 1.0f);
  scene.SetVertexSelected(a, 1);
  scene.SetVertexSelected(b, 1);
  host.calls.clear();

  Click(kAlign);
  ExpectPoint(Active().point, 0.5f, 0.5f, 0.5f);
  const float r = 1.0f / std::sqrt(2.0f);
  ExpectPoint(Active().normal, 0.0f, r, r);
  EXPECT_NEAR(Control(kNormalY).real, r, 1e-6f);

  Click(kMove);
  ExpectPoint(Active().point, 0.5f, 0.0f, 0.0f);
  Active().point[0] = 0.0f;
  Click(kLookAt);
  ExpectPoint(Active().normal, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Control(kPosX).real, 0.0f);
  EXPECT_EQ(Steps().size(), 3u);
  EXPECT_TRUE(scene.messages.empty());
}

TEST_F(SymPlanesTest, WithoutEnoughSelectedVerticesAMessageAndNoChange) {
  AddUserPlane();
  const int a = scene.AddVertexAt(0.5f, 0.0f, 0.0f);
  host.calls.clear();
  Click(kMove);
  Click(kLookAt);
  scene.SetVertexSelected(a, 1);
  Click(kAlign);
  EXPECT_EQ(scene.messages, (std::vector<std::string>{
                                "Qorvane: No vertex selected!", "Qorvane: No vertex selected!",
                                "Qorvane: There must be two vertices selected!"}));
  ExpectPoint(Active().point, 0.0f, 0.0f, 0.0f);
  ExpectPoint(Active().normal, 1.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Steps().empty());
}

// Every way of setting the normal that would leave it (0, 0, 0) is refused
// with a message: the plane keeps its point and normal, the window shows
// them, and no step is recorded.
TEST_F(SymPlanesTest, AZeroNormalIsRefusedAndThePlaneKept) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"face vertex on the plane's point",
       [this] {
         scene.SetVertexSelected(scene.AddVertexAt(0.25f, 0.5f, 0.0f), 1);
         Click(kLookAt);
       }},
      {"between two on one point",
       [this] {
         scene.SetVertexSelected(scene.AddVertexAt(0.5f, 0.5f, 0.5f), 1);
         scene.SetVertexSelected(scene.AddVertexAt(0.5f, 0.5f, 0.5f), 1);
         Click(kAlign);
       }},
      {"the last coordinate typed to zero", [this] { Type(kNormalX, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddUserPlane();
    Active().point[0] = 0.25f, Active().point[1] = 0.5f;
    ext.SyncWarpControls();
    scene.messages.clear();
    host.calls.clear();
    c.act();
    EXPECT_EQ(scene.messages, (std::vector<std::string>{std::string("Qorvane: ") + kZeroNormal}));
    ExpectPoint(Active().point, 0.25f, 0.5f, 0.0f);
    ExpectPoint(Active().normal, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Control(kNormalX).real, 1.0f);
    EXPECT_TRUE(Steps().empty());
    for (int i = 0; i < scene.m_numVertices; ++i) scene.SetVertexSelected(i, 0);
  }
}

// A typed normal that keeps a direction is taken as it is.
TEST_F(SymPlanesTest, ATypedNormalWithADirectionIsTaken) {
  AddUserPlane();
  host.calls.clear();
  Type(kNormalY, 1.0f);
  Type(kNormalX, 0.0f);
  ExpectPoint(Active().normal, 0.0f, 1.0f, 0.0f);
  EXPECT_TRUE(scene.messages.empty());
  EXPECT_EQ(Steps().size(), 2u);
}

}  // namespace
