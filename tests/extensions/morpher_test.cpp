// The Morpher on a headless main frame: its menu, the store on a plane
// reference (distances, surface points, the second pass and what still
// fails), the apply after a move and onto a changed reference, the data
// dropped by a change of counts or a reference of another triangle count,
// and what the view draws of it.
#include "extensions/Morpher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvFrameFixture.h"
#include "extensions/QvExtensionCatalog.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvObjReader.h"
#include "geometry/QvOctree.h"
#include "geometry/QvProgressSink.h"
#include "scene/QvNotifyCodes.h"

namespace {

// The scene as the main frame's view: its messages and redraws counted.
class MorphScene : public QvTestScene {
 public:
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption ? caption : "") + ": " + text);
  }
  void OnRender() override { ++renders; }
  void OnRebuildDisplay() override { ++rebuilds; }
  std::vector<std::string> messages;
  int renders = 0;
  int rebuilds = 0;
};

class ProgressRecorder : public QvProgressSink {
 public:
  void SetProgress(int percent, const char* text) override {
    steps.push_back(std::to_string(percent) + " " + (text ? text : "(none)"));
  }
  std::vector<std::string> steps;
};

// The square -1..1 in z = 0 as two triangles facing +z, moved and scaled:
// its unitizing brings it back to -1..1 whatever the move and the scale.
// lift raises the corner (1, 1).
QvObjModel* Plane(float scale = 1.0f, float dx = 0.0f, float lift = 0.0f) {
  auto p = [&](float x, float y, float z) {
    return std::vector<float>{x * scale + dx, y * scale, z * scale};
  };
  std::vector<float> positions;
  for (const auto& v : {p(-1, -1, 0), p(1, -1, 0), p(1, 1, lift), p(-1, 1, 0)})
    positions.insert(positions.end(), v.begin(), v.end());
  return QvMakeModel(positions, {0, 1, 2, 0, 2, 3});
}

// Four triangles: another triangle count.
QvObjModel* SplitPlane() {
  return QvMakeModel({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 0},
                     {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
}

class MorpherTest : public ::testing::Test {
 protected:
  MorpherTest() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    scene.m_progress = &progress;
    api = frame.CreateHostFacade();
    frame.AddMenu("edit_menu", "&Edit");
    frame.AddMenu("help_menu", "&Help");
    QvRegisterExtensions();
    frame.AddExtension("Morpher");
    morpher = dynamic_cast<Morpher*>(frame.GetExtensions().back());
    startLog = NewLog();
  }
  ~MorpherTest() override {
    scene.m_progress = nullptr;
    SetMainFrame(nullptr);
  }
  void LoadReference(QvObjModel* model) { scene.InstallReferenceMesh(model, "ref.obj", 1, 0); }
  std::string NewLog() { return scene.NewLogText(); }
  const QvVertex& V(int i) const { return scene.m_vertices[static_cast<size_t>(i)]; }
  std::string LastStep() const {
    const QvHistory& h = scene.m_history;
    return h.Current() >= 0 ? h.Name(h.Current()) : std::string();
  }

  MorphScene scene;
  QvTestFrame frame;
  ProgressRecorder progress;
  QvAPI* api = nullptr;
  Morpher* morpher = nullptr;
  std::string startLog;
};

void ExpectNear3(const QvVertex& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace

TEST(MorpherMenu, InitAddsItsMenuBeforeHelpWithBothChecksOn) {
  QvTestScene scene;
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  Morpher morpher;
  morpher.SetAPIAndName(&api, "Morpher");
  morpher.Init();
  EXPECT_EQ(host.calls,
            std::vector<std::string>({
                "InsertBarMenuBefore help_menu morphermenu Morpher",
                "AddCommandItem morphermenu (none) -1 morpher_store Store Morph 0",
                "AddCommandItem morphermenu (none) -1 morpher_apply Apply Morph 0",
                "AddCommandItem morphermenu (none) -1 morpher_auto_apply Auto Apply Morph 1",
                "AddCommandItem morphermenu (none) -1 morpher_display Display Morph Data 1",
                "SetCheckState morpher_auto_apply 1",
                "SetCheckState morpher_display 1",
            }));
  EXPECT_EQ(morpher.m_display, 1);
  EXPECT_FALSE(morpher.OnCommand("prefs"));
}

TEST_F(MorpherTest, MenuStandsRightBeforeHelpAndItsCommandsAreTaken) {
  ASSERT_NE(morpher, nullptr);
  std::vector<std::string> bar;
  for (int i = 0; i < frame.GetMenuCount(); ++i) bar.push_back(frame.GetBarMenu(i)->m_name);
  EXPECT_EQ(bar, std::vector<std::string>({"edit_menu", "morphermenu", "help_menu"}));
  EXPECT_EQ(frame.FindMenu("morphermenu")->m_title, "Morpher");
  EXPECT_EQ(frame.GetMenuItemCheck("morpher_auto_apply"), 1);
  EXPECT_EQ(frame.GetMenuItemCheck("morpher_display"), 1);
  // Checking its own items at the start runs their commands, which reach
  // no extension yet: that is no error.
  EXPECT_NE(startLog.find("morpher_auto_apply\nmorpher_display\n"), std::string::npos) << startLog;
  EXPECT_EQ(startLog.find("Error"), std::string::npos) << startLog;
  // Unchecking "Display Morph Data" reaches the mirror.
  api->SetCheckState("morpher_display", 0);
  EXPECT_EQ(morpher->m_display, 0);
  EXPECT_FALSE(morpher->ShowsDots());
  api->SetCheckState("morpher_display", 1);
  EXPECT_EQ(morpher->m_display, 1);
  EXPECT_EQ(frame.ExecuteCommand("morpher_auto_apply"), 1);
}

TEST_F(MorpherTest, StoreWithoutReferenceOrVerticesOnlyTellsTheUser) {
  frame.ExecuteCommand("morpher_store");
  EXPECT_EQ(scene.messages,
            std::vector<std::string>(
                {"Store Morph: No reference mesh loaded and/or no scene vertex data!"}));
  EXPECT_EQ(morpher->m_hasData, 0);
  LoadReference(Plane());
  frame.ExecuteCommand("morpher_store");  // a reference, but no vertex
  EXPECT_EQ(scene.messages.size(), 2u);
  EXPECT_EQ(morpher->m_hasData, 0);
  EXPECT_TRUE(morpher->m_records.empty());
}

TEST_F(MorpherTest, VertexAboveThePlaneStoresANegativeDistanceAndReturnsAfterAMove) {
  LoadReference(Plane());
  scene.AddVertexAt(0.2f, 0.3f, 0.05f);
  NewLog();
  progress.steps.clear();
  frame.ExecuteCommand("morpher_store");
  EXPECT_NE(NewLog().find("Storing Morph Data...\nDone\n"), std::string::npos);
  EXPECT_TRUE(scene.messages.empty());
  ASSERT_EQ(morpher->m_records.size(), 1u);
  const QvMorphRecord& r = morpher->m_records[0];
  EXPECT_EQ(r.hit, 1);
  EXPECT_EQ(r.missed, 0);
  EXPECT_NEAR(r.distance, -0.05f, 1e-6f);  // the surface lies behind the ray's origin
  EXPECT_NEAR(r.surface[0], 0.2f, 1e-6f);
  EXPECT_NEAR(r.surface[1], 0.3f, 1e-6f);
  EXPECT_NEAR(r.surface[2], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(r.direction[2], 1.0f);
  EXPECT_EQ(morpher->m_hasData, 1);
  EXPECT_TRUE(morpher->ShowsMark());
  EXPECT_EQ(morpher->m_identity, 2);
  // After the octree's build: from 0 to the close at 100.
  const auto first = std::find_if(progress.steps.begin(), progress.steps.end(),
                                  [](const std::string& s) { return s.find("Storing") != s.npos; });
  ASSERT_NE(first, progress.steps.end());
  EXPECT_EQ(*first, "0 Storing Morph Data...");
  EXPECT_EQ(progress.steps.back(), "100 Storing Morph Data...");
  // The view's octree keeps the store's settings.
  ASSERT_NE(scene.m_octree, nullptr);
  EXPECT_EQ(scene.m_octree->rayMode, RAYMODE_EITHER);
  EXPECT_EQ(scene.m_octree->cull, 0);
  EXPECT_FLOAT_EQ(scene.m_octree->maxDistance, 0.1f);

  // A move keeps the counts and so the data; the apply snaps it back.
  scene.m_vertices[0].x += 0.3f;
  scene.m_vertices[0].z -= 0.2f;
  scene.BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
  EXPECT_EQ(morpher->m_hasData, 1);
  progress.steps.clear();
  frame.ExecuteCommand("morpher_apply");
  ExpectNear3(V(0), 0.2f, 0.3f, 0.05f);
  EXPECT_EQ(LastStep(), "Morpher");
  EXPECT_EQ(progress.steps.front(), "0 Applying Morph Data...");
  EXPECT_EQ(progress.steps.back(), "100 Applying Morph Data...");
}

TEST_F(MorpherTest, AnAddedEdgeDropsTheData) {
  LoadReference(Plane());
  scene.AddVertexAt(-0.5f, 0.0f, 0.0f);
  scene.AddVertexAt(0.5f, 0.0f, 0.0f);
  frame.ExecuteCommand("morpher_store");
  ASSERT_EQ(morpher->m_hasData, 1);
  NewLog();
  scene.AddEdge(0, 1, 1);
  EXPECT_NE(NewLog().find("Morpher clear stored data...\nDone\n"), std::string::npos);
  EXPECT_EQ(morpher->m_hasData, 0);
  EXPECT_TRUE(morpher->m_records.empty());
  EXPECT_FALSE(morpher->ShowsMark());
}

TEST_F(MorpherTest, ApplyWithoutDataTellsTheUserAndStillRecordsTheStep) {
  frame.ExecuteCommand("morpher_apply");
  EXPECT_EQ(scene.messages,
            std::vector<std::string>({"Apply Morph: No stored morph data to apply!"}));
  EXPECT_EQ(LastStep(), "Morpher");
}

TEST_F(MorpherTest, AnApplyIsOneUndoStepShownOnceWithOrWithoutData) {
  LoadReference(Plane());
  scene.AddVertexAt(0.2f, 0.3f, 0.05f);
  for (bool withData : {false, true}) {
    if (withData) {
      frame.ExecuteCommand("morpher_store");
      ASSERT_EQ(morpher->m_hasData, 1);
      scene.m_vertices[0].x += 0.3f;
    }
    const int entries = scene.m_history.Count();
    scene.rebuilds = scene.renders = 0;
    frame.ExecuteCommand("morpher_apply");
    EXPECT_EQ(scene.m_history.Count(), entries + 1) << withData;
    EXPECT_EQ(LastStep(), "Morpher") << withData;
    EXPECT_EQ(scene.rebuilds, 1) << withData;
    EXPECT_EQ(scene.renders, 1) << withData;
  }
  ExpectNear3(V(0), 0.2f, 0.3f, 0.05f);
}

TEST_F(MorpherTest, AnApplyRunInsideAnotherEditJoinsItsStep) {
  LoadReference(Plane());
  scene.AddVertexAt(0.2f, 0.3f, 0.05f);
  frame.ExecuteCommand("morpher_store");
  scene.m_vertices[0].x += 0.3f;
  const int entries = scene.m_history.Count();
  {
    // A tool's edit that runs the apply through its facade: one step.
    QvAPIEditStep edit = api->BeginEdit("tool edit", 1);
    edit.Changed(kQvEditPositions);
    api->RunCommand("morpher_apply");
  }
  EXPECT_EQ(scene.m_history.Count(), entries + 1);
  EXPECT_EQ(LastStep(), "tool edit");
  ExpectNear3(V(0), 0.2f, 0.3f, 0.05f);
}

TEST_F(MorpherTest, AReferenceOfTheSameCountMovedScaledAndBentCarriesTheScene) {
  LoadReference(Plane());
  const float points[][2] = {{-0.6f, -0.4f}, {0.5f, -0.5f}, {0.7f, 0.6f}, {-0.3f, 0.5f}};
  for (const auto& p : points) scene.AddVertexAt(p[0], p[1], 0.05f);
  frame.ExecuteCommand("morpher_store");
  ASSERT_EQ(morpher->m_hasData, 1);
  std::vector<QvMorphRecord> stored = morpher->m_records;

  // Three times the size, far off in x, the corner (1, 1) raised: the same
  // two triangles, another shape.
  LoadReference(Plane(3.0f, 40.0f, 0.6f));
  ASSERT_EQ(morpher->m_hasData, 1);
  EXPECT_FLOAT_EQ(morpher->m_storedScale, static_cast<float>(scene.m_unitScale));
  const QvObjModel& model = *scene.m_reference;
  for (int i = 0; i < 4; ++i) {
    // Where the vertex belongs: its point on its triangle of the new
    // reference, 0.05 off along the normal the triangle had when stored.
    const QvObjTriangle& t = model.triangles[static_cast<size_t>(stored[i].rayHit.triangle)];
    float expected[3];
    const float* normal = stored[i].direction;
    for (int c = 0; c < 3; ++c) {
      const float a = model.vertices[3 * t.vertexIndices[0] + c];
      const float b = model.vertices[3 * t.vertexIndices[1] + c];
      const float d = model.vertices[3 * t.vertexIndices[2] + c];
      expected[c] = a * (1 - stored[i].u - stored[i].v) + b * stored[i].u + d * stored[i].v;
    }
    ExpectNear3(V(i), expected[0] + 0.05f * normal[0], expected[1] + 0.05f * normal[1],
                expected[2] + 0.05f * normal[2], 1e-4f);
  }
  EXPECT_EQ(LastStep(), "Morpher");
}

TEST_F(MorpherTest, AutoApplyOffRemapsThePointsAndLeavesTheScene) {
  LoadReference(Plane());
  scene.AddVertexAt(0.6f, 0.2f, 0.0f);
  frame.ExecuteCommand("morpher_store");
  api->SetCheckState("morpher_auto_apply", 0);
  LoadReference(Plane(2.0f, 0.0f, 0.5f));
  const QvVertex before = V(0);
  EXPECT_EQ(morpher->m_hasData, 1);
  // The stored point: back to the model's units with the old unitizing,
  // into the view with the new one.
  const QvMorphRecord r = morpher->m_records[0];
  const double s = scene.m_unitScale;
  const QvVertex& c = scene.m_referenceCentre;
  EXPECT_NEAR(r.surface[0], (0.6 - c.x) * s, 1e-5);
  EXPECT_NEAR(r.surface[1], (0.2 - c.y) * s, 1e-5);
  EXPECT_NEAR(r.surface[2], (0.0 - c.z) * s, 1e-5);
  EXPECT_NEAR(before.z, r.surface[2], 1e-5f);  // the scene followed the unitizing only
  frame.ExecuteCommand("morpher_apply");
  // Applied now, onto the triangle with the raised corner.
  EXPECT_NEAR(V(0).z, r.surface[2] + 0.3f, 1e-5f);
}

TEST_F(MorpherTest, AReferenceOfAnotherTriangleCountDropsTheData) {
  LoadReference(Plane());
  scene.AddVertexAt(0.1f, 0.1f, 0.0f);
  frame.ExecuteCommand("morpher_store");
  NewLog();
  LoadReference(SplitPlane());
  EXPECT_NE(NewLog().find("Morpher found invalid new refmesh, clear stored data...\nDone\n"),
            std::string::npos);
  EXPECT_EQ(morpher->m_hasData, 0);
  EXPECT_EQ(morpher->m_identity, 0);
  EXPECT_TRUE(morpher->m_records.empty());
}

// Data that is dropped is told: at once in a box when a reference of
// another triangle count loads (Auto Apply on or off), and again by an
// apply that then finds nothing, with the reason; an edit of the new mesh's
// topology is told by the apply only, not in the middle of the edit.
TEST_F(MorpherTest, DroppedDataIsToldWithTheReason) {
  const std::string countsWhy =
      "The stored morph data was dropped: it was stored on a reference of 2 triangles, and the "
      "new reference has 4.";
  const std::string topologyWhy =
      "The stored morph data was dropped: the new mesh's vertices, edges or faces changed since "
      "Store Morph.";
  struct Case {
    const char* what;
    int autoApply;
    bool newReference;
    std::vector<std::string> atDrop;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"another triangle count, auto apply on", 1, true, {"Morpher: " + countsWhy}, countsWhy},
      {"another triangle count, auto apply off", 0, true, {"Morpher: " + countsWhy}, countsWhy},
      {"an added edge", 1, false, {}, topologyWhy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadReference(Plane());
    scene.ClearScene();
    scene.AddVertexAt(-0.5f, 0.1f, 0.0f);
    scene.AddVertexAt(0.5f, 0.1f, 0.0f);
    frame.SetCheckState("morpher_auto_apply", c.autoApply);
    frame.ExecuteCommand("morpher_store");
    ASSERT_EQ(morpher->m_hasData, 1);
    scene.messages.clear();
    if (c.newReference)
      LoadReference(SplitPlane());
    else
      scene.AddEdge(0, 1, 1);
    EXPECT_EQ(morpher->m_hasData, 0);
    EXPECT_EQ(scene.messages, c.atDrop);
    scene.messages.clear();
    frame.ExecuteCommand("morpher_apply");
    EXPECT_EQ(scene.messages,
              std::vector<std::string>({"Apply Morph: No stored morph data to apply!\n" + c.why}));
  }
}

TEST_F(MorpherTest, AVertexPastEveryTriangleIsSelectedReportedAndStaysOnApply) {
  LoadReference(Plane());
  scene.AddVertexAt(0.0f, 0.0f, 0.02f);
  scene.AddVertexAt(5.0f, 5.0f, 0.0f);
  scene.SetVertexSelected(0, 1);
  NewLog();
  frame.ExecuteCommand("morpher_store");
  const std::string log = NewLog();
  EXPECT_NE(log.find("Storing Morph Data...\nTrying to fix Morph Data...\nDone\nDone\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(scene.messages,
            std::vector<std::string>({"Store Morph: Some vertices couldn't be stored correctly."}));
  EXPECT_EQ(V(0).selected, 0);
  EXPECT_EQ(V(1).selected, 1);
  ASSERT_EQ(morpher->m_records.size(), 2u);
  EXPECT_EQ(morpher->m_records[1].missed, 1);
  EXPECT_EQ(morpher->m_hasData, 1);  // the rest is stored

  scene.m_vertices[0].z = 0.5f;
  frame.ExecuteCommand("morpher_apply");
  ExpectNear3(V(0), 0.0f, 0.0f, 0.02f);
  ExpectNear3(V(1), 5.0f, 5.0f, 0.0f, 0.0f);

  // Its red point marks the vertex itself.
  std::vector<QvMorphDot> dots;
  morpher->DisplayDots(dots);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(dots[1].position[0], 5.0f);
  EXPECT_EQ(dots[1].position[1], 5.0f);
  EXPECT_EQ(dots[1].colour[0], 1.0f);
  EXPECT_EQ(dots[1].colour[1], 0.0f);
}

TEST_F(MorpherTest, AFailedTriangleTestInTheSecondPassCountsAsFailed) {
  LoadReference(Plane());
  // The cast hits the triangle, but its normal is gone: the triangle test
  // fails in both passes, so the vertex has no attachment.
  for (int c = 0; c < 3; ++c) scene.m_reference->facetNormals[3 * 1 + c] = 0.0f;
  scene.AddVertexAt(0.5f, -0.5f, 0.01f);  // over the first triangle
  frame.ExecuteCommand("morpher_store");
  ASSERT_EQ(morpher->m_records.size(), 1u);
  const QvMorphRecord& r = morpher->m_records[0];
  EXPECT_EQ(r.hit, 0);
  EXPECT_EQ(r.missed, 0);
  EXPECT_EQ(V(0).selected, 1);
  EXPECT_EQ(scene.messages.size(), 1u);
  std::vector<QvMorphDot> dots;
  morpher->DisplayDots(dots);
  EXPECT_EQ(dots[0].colour[2], 1.0f);  // blue: the triangle test failed
  frame.ExecuteCommand("morpher_apply");
  ExpectNear3(V(0), 0.5f, -0.5f, 0.01f, 0.0f);
}

TEST_F(MorpherTest, TheSecondPassMeasuresFromTheVertexItself) {
  LoadReference(Plane());
  scene.AddVertexAt(0.25f, 0.25f, 0.03f);
  frame.ExecuteCommand("morpher_store");
  morpher->m_records[0].hit = 0;  // as if the first cast had slipped through
  morpher->FixMorphData();
  ASSERT_EQ(morpher->m_records[0].hit, 1);
  EXPECT_NEAR(morpher->m_records[0].distance, -0.03f, 1e-6f);
  frame.ExecuteCommand("morpher_apply");
  ExpectNear3(V(0), 0.25f, 0.25f, 0.03f, 1e-6f);
}

TEST_F(MorpherTest, DisplayOffDrawsNothingAndStoresWithoutRedrawsOnTheWay) {
  LoadReference(Plane());
  for (int i = 0; i < 300; ++i) scene.AddVertexAt(-0.9f + 0.006f * i, 0.2137f, 0.0f);
  // A long store: 300 ms go by with every whole percent.
  morpher->m_milliseconds = [this] { return 300 * static_cast<long>(progress.steps.size()); };
  scene.renders = 0;
  frame.ExecuteCommand("morpher_store");
  const int shown = scene.renders;
  EXPECT_GT(shown, 90);  // one per whole percent, and the last
  api->SetCheckState("morpher_display", 0);
  scene.renders = 0;
  frame.ExecuteCommand("morpher_store");
  EXPECT_LE(scene.renders, 2);
  EXPECT_FALSE(morpher->ShowsDots());
  EXPECT_TRUE(morpher->ShowsMark());  // the mark whatever the item says
}

// The progress redraws are spaced in time, not by the percent: a frame of a
// dense reference takes longer than the casts of many vertices, and a store
// of a few hundred vertices that drew at every percent took seconds.
TEST_F(MorpherTest, StoreAndApplyRedrawTheirProgressAtMostFourTimesASecond) {
  LoadReference(Plane());
  for (int i = 0; i < 300; ++i) scene.AddVertexAt(-0.9f + 0.006f * i, 0.2137f, 0.0f);
  struct Case {
    long millisecondsPerPercent;
    int fewest, most;  // renders, the one at the end included
  } const cases[] = {
      {1, 0, 2},      // done in a tenth of a second: only the result is drawn
      {100, 30, 36},  // every third percent
      {300, 95, 101},
  };
  for (const char* command : {"morpher_store", "morpher_apply"}) {
    for (const Case& c : cases) {
      // The time goes by with the percents the progress window shows.
      morpher->m_milliseconds = [this, &c] {
        return c.millisecondsPerPercent * static_cast<long>(progress.steps.size());
      };
      scene.renders = 0;
      frame.ExecuteCommand(command);
      EXPECT_GE(scene.renders, c.fewest) << command << " " << c.millisecondsPerPercent;
      EXPECT_LE(scene.renders, c.most) << command << " " << c.millisecondsPerPercent;
    }
  }
  EXPECT_EQ(morpher->m_hasData, 1);
}

// A retopology mesh over a scan: the sample bunny (3,674 triangles, open
// borders) under 482 vertices, each 0.004 off a point inside a triangle
// along the normal its corners give there. Every vertex is attached to the
// triangle it was made over, at that point, the surface 0.004 behind it.
TEST_F(MorpherTest, StoreOnTheBunnyAttachesEachVertexToTheTriangleBelowIt) {
  std::string error;
  QvObjModel* bunny =
      QvObjReader::ReadObj(std::string(QV_SAMPLES_DIR) + "/bunny.obj", nullptr, &error);
  ASSERT_NE(bunny, nullptr) << error;
  LoadReference(bunny);
  constexpr int kVertices = 482;
  constexpr float kLift = 0.004f;
  ASSERT_EQ(AddVerticesOverReference(scene, kVertices, kLift), kVertices);
  const QvObjModel& model = *scene.m_reference;
  ASSERT_EQ(model.triangleCount, 3674u);
  frame.ExecuteCommand("morpher_store");
  EXPECT_TRUE(scene.messages.empty());
  ASSERT_EQ(morpher->m_records.size(), static_cast<size_t>(kVertices));
  for (int i = 0; i < kVertices; ++i) {
    const QvMorphRecord& r = morpher->m_records[static_cast<size_t>(i)];
    ASSERT_EQ(r.hit, 1) << i;
    EXPECT_EQ(r.vertexIndex, i);
    // The fixture's triangle for vertex i, at weights 0.2, 0.3, 0.5.
    const int triangle = static_cast<int>(static_cast<size_t>(i) * model.triangleCount / kVertices);
    ASSERT_EQ(r.rayHit.triangle, triangle) << i;
    EXPECT_NEAR(r.u, 0.3f, 2e-4f) << i;
    EXPECT_NEAR(r.v, 0.5f, 2e-4f) << i;
    EXPECT_NEAR(r.distance, -kLift, 2e-6f) << i;
    const QvObjTriangle& t = model.triangles[static_cast<size_t>(triangle)];
    const float* n = &model.facetNormals[3 * static_cast<size_t>(t.facetNormalIndex)];
    const float weights[3] = {0.2f, 0.3f, 0.5f};
    for (int c = 0; c < 3; ++c) {
      float point = 0.0f;
      for (int k = 0; k < 3; ++k)
        point += weights[k] * model.vertices[3 * static_cast<size_t>(t.vertexIndices[k]) + c];
      EXPECT_NEAR(r.surface[c], point, 2e-5f) << i;
      EXPECT_EQ(r.direction[c], n[c]) << i;
    }
  }
  EXPECT_EQ(morpher->m_hasData, 1);
}

TEST_F(MorpherTest, DotsGrowAndFadeInWhileBusy) {
  LoadReference(Plane());
  for (int i = 0; i < 4; ++i) scene.AddVertexAt(-0.5f + 0.25f * i, 0.2f, 0.0f);
  frame.ExecuteCommand("morpher_store");
  std::vector<QvMorphDot> dots;
  morpher->DisplayDots(dots);
  ASSERT_EQ(dots.size(), 4u);
  for (const QvMorphDot& d : dots) {
    EXPECT_EQ(d.size, 0.0f);  // the border point size
    EXPECT_EQ(d.colour[3], 1.0f);
    EXPECT_EQ(d.colour[1], 1.0f);
  }
  morpher->m_busy = 1;
  morpher->DisplayDots(dots);
  EXPECT_FLOAT_EQ(dots[0].size, 1.0f);
  EXPECT_FLOAT_EQ(dots[2].size, 8.5f);
  EXPECT_FLOAT_EQ(dots[0].colour[3], 0.2f);
  EXPECT_FLOAT_EQ(dots[3].colour[3], 0.95f);
}

TEST(ClosestPointOnTriangle, BarycentricWhereTheLineMeetsThePlane) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 2, 0};
  const float down[3] = {0, 0, -1};
  struct Case {
    const char* what;
    float origin[3];
    float direction[3];
    bool found;
    float u, v;
  } cases[] = {
      {"inside, from above", {0.5f, 0.5f, 3}, {0, 0, -1}, true, 0.25f, 0.25f},
      {"inside, from below", {1, 0.5f, -2}, {0, 0, -1}, true, 0.5f, 0.25f},
      {"outside: not clamped", {3, -1, 1}, {0, 0, -1}, true, 1.5f, -0.5f},
      {"slanted", {0, 0, 1}, {1, 1, -1}, true, 0.5f, 0.5f},
      {"parallel to the plane", {0.5f, 0.5f, 1}, {1, 0, 0}, false, 7, 7},
  };
  for (const Case& k : cases) {
    float u = 7, v = 7;
    EXPECT_EQ(ClosestPointOnTriangle(k.origin, k.direction, a, b, c, u, v), k.found) << k.what;
    EXPECT_NEAR(u, k.u, 1e-6f) << k.what;
    EXPECT_NEAR(v, k.v, 1e-6f) << k.what;
  }
  const float line[3] = {1, 0, 0};
  float u = 7, v = 7;
  EXPECT_FALSE(ClosestPointOnTriangle(a, down, a, b, line, u, v));  // no area
  EXPECT_EQ(u, 7.0f);
}
