// A command through the dispatcher is one edit: one undo step named after
// it and one frame, whatever it runs inside, and none when history is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QvFrameFixture.h"
#include "app/commands/QvCommandSteps.h"
#include "fixtures/QvEditFixtures.h"

namespace {

class CountingScene : public QvEditScene {
 public:
  void OnRender() override { ++renders; }
  int renders = 0;
};

struct CommandCase {
  const char* command;
  std::vector<int> selected;  // vertices of the 2 x 2 grid
  // Changes only the selection, or joins edges and faces: the geometry
  // revision, and with it the scene's spatial index, stays.
  bool selectionOnly = false;
};

class OneCommandOneStep : public ::testing::TestWithParam<CommandCase> {
 protected:
  OneCommandOneStep() {
    frame.SetScene(&scene);
    frame.RegisterCommands();
    BuildQuadGrid(scene, 2, 2);
    scene.m_history.Start();
  }
  CountingScene scene;
  QvTestFrame frame;
};

TEST_P(OneCommandOneStep, RecordsOneStepAndDrawsOneFrame) {
  const CommandCase& c = GetParam();
  for (int v : c.selected) scene.SetVertexSelected(v, 1);
  const int before = scene.m_history.Count();
  const unsigned revision = scene.m_geometryRevision;
  scene.renders = 0;
  frame.ExecuteCommand(c.command);
  EXPECT_EQ(scene.m_geometryRevision == revision, c.selectionOnly);
  ASSERT_EQ(scene.m_history.Count(), before + 1);
  EXPECT_EQ(scene.m_history.Name(before), c.command);
  EXPECT_EQ(scene.renders, 1);
  EXPECT_EQ(scene.m_modified, 1);
  EXPECT_EQ(frame.HistoryEnabled(), 1);
  EXPECT_EQ(scene.m_openStep, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OneCommandOneStep,
    ::testing::Values(CommandCase{"select_allverts", {}, true}, CommandCase{"delete", {4}},
                      // Commands that run others inside.
                      CommandCase{"grow_verts", {4}, true}, CommandCase{"zero_x", {1, 4}},
                      CommandCase{"conform_verts", {4}}, CommandCase{"connect_ring", {}},
                      // Commands whose faces are derived by their step.
                      CommandCase{"connect_edges", {1, 4}}, CommandCase{"merge_verts", {1, 4}},
                      CommandCase{"grab_edges", {4}, true}, CommandCase{"force_refresh", {4}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) {
      return std::string(info.param.command);
    });

// The flag the host facade sets for the plug-ins: the commands record
// nothing while it is off, and those that run others set it on again.
TEST(CommandStep, HistoryOffRecordsNothingUntilACommandSetsItOn) {
  CountingScene scene;
  QvTestFrame frame;
  frame.SetScene(&scene);
  frame.RegisterCommands();
  BuildQuadGrid(scene, 2, 2);
  scene.m_history.Start();
  const int before = scene.m_history.Count();
  frame.SetHistoryEnabled(0);
  frame.ExecuteCommand("select_allverts");
  EXPECT_EQ(scene.m_history.Count(), before);
  EXPECT_EQ(frame.HistoryEnabled(), 0);
  frame.ExecuteCommand("conform_verts");
  EXPECT_EQ(scene.m_history.Count(), before + 1);
  EXPECT_EQ(frame.HistoryEnabled(), 1);
}

}  // namespace
