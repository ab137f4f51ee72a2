// One edit, one step: a scene with a recording host gets exactly one undo
// step and one frame for each kind of edit, one for a step inside a step,
// none for a step that changed nothing; a scene without a host edits and
// saves as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvEditStep.h"

namespace {

// Counts what the window is asked to do.
class CountingScene : public QvEditScene {
 public:
  void OnRender() override { ++renders; }
  void OnRebuildDisplay() override { ++rebuilds; }
  int renders = 0, rebuilds = 0;
  // Counts every notification with this code since the recorder was last cleared, so a test clears
  // recorder.codes after building its scene if it expects an exact number.
  int Codes(int code) const {
    return static_cast<int>(std::count(recorder.codes.begin(), recorder.codes.end(), code));
  }
};

// One row of the table. The name has to equal the one the edit gives its step, because the test
// compares it with the recorded step name.
struct EditKind {
  const char* name;
  std::function<void(CountingScene&)> edit;  // one named step
  std::function<void(const CountingScene&)> check;
};

// Built on the first call and then shared by the index range, the test names and the test body, so
// an index means the same row in all three.
const std::vector<EditKind>& EditKinds() {
  static const std::vector<EditKind> kinds = {
      {"vertex move",
       [](CountingScene& s) {
         // The step ends in its destructor, when the lambda returns, so its history entry and
         // frame are there by the time the check runs.
         QvEditStep step(s, "vertex move", 1);
         s.m_vertices[4].z = 0.5f;
         step.Moved(4);
       },
       [](const CountingScene& s) {
         EXPECT_EQ(s.m_vertices[4].z, 0.5f);
         EXPECT_EQ(s.rebuilds, 0);  // positions only
       }},
      {"add edge",
       [](CountingScene& s) {
         QvEditStep step(s, "add edge", 1);
         // The last argument 0 leaves the geometry update out; reporting kQvEditTopology makes the
         // step run it when it ends. Two quads with one split give 1 + 2 = 3 faces.
         s.AddEdge(0, 4, 0);
         step.Changed(kQvEditTopology);
       },
       [](const CountingScene& s) {
         // The geometry update ran at the end: the quad with a diagonal
         // became two triangles.
         EXPECT_EQ(s.m_numFaces, 3);
         EXPECT_EQ(s.Codes(NOTIFY_GEOMETRY_UPDATED), 1);
         EXPECT_EQ(s.rebuilds, 1);
       }},
      {"delete",
       [](CountingScene& s) {
         // Selected before the step opens but after the counters were reset, so the single frame
         // the test expects covers this call too.
         s.SetVertexSelected(2, 1);
         QvEditStep step(s, "delete", 1);
         s.DeleteSelected();
         step.Changed(kQvEditTopology);
       },
       [](const CountingScene& s) {
         EXPECT_EQ(s.m_numVertices, 5);
         EXPECT_EQ(s.Codes(NOTIFY_SELECTION_DELETED), 1);
       }},
  };
  return kinds;
}

class OneEditOneStep : public ::testing::TestWithParam<size_t> {};

TEST_P(OneEditOneStep, RecordsOneStepAndDrawsOneFrame) {
  const EditKind& kind = EditKinds()[GetParam()];
  CountingScene s;
  BuildQuadStrip(s);
  s.recorder.codes.clear();
  s.rebuilds = s.renders = 0;
  // Taken after the build, so that only the growth counts and not whatever the history already
  // held.
  const int before = s.m_history.Count();
  kind.edit(s);
  // Comparing with a one-element list checks the name and that nothing else was recorded.
  EXPECT_EQ(s.recorder.steps, std::vector<std::string>{kind.name});
  EXPECT_EQ(s.recorder.modified, std::vector<int>{1});
  EXPECT_EQ(s.m_history.Count(), before + 1);
  EXPECT_EQ(s.renders, 1);
  EXPECT_EQ(s.m_modified, 1);
  kind.check(s);
  EXPECT_TRUE(s.TopologyCachesConsistent());
}

// The range stops before its end, so three rows give indices 0, 1 and 2, and a new row is picked
// up without a change here.
INSTANTIATE_TEST_SUITE_P(Kinds, OneEditOneStep, ::testing::Range(size_t{0}, EditKinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so "vertex move" becomes "vertexmove". Names must still differ
                           // once their spaces are gone.
                           std::string name;
                           for (const char* c = EditKinds()[info.param].name; *c; ++c)
                             if (*c != ' ') name += *c;
                           return name;
                         });

TEST(EditStep, AStepInsideAStepJoinsIt) {
  CountingScene s;
  BuildQuadStrip(s);
  s.renders = 0;
  {
    QvEditStep outer(s, "bridge", 1);
    s.AddEdge(0, 4, 1);
    {
      QvEditStep inner(s, "vertex move", 0);
      s.m_vertices[5].x = 3.0f;
      inner.Moved(5);
      s.Render();  // asks the outer step for its frame
    }
    // The inner one recorded nothing and drew nothing yet.
    EXPECT_TRUE(s.recorder.steps.empty());
    EXPECT_EQ(s.renders, 0);
  }
  // One step under the outer name, marked since the outer asks for it.
  EXPECT_EQ(s.recorder.steps, std::vector<std::string>{"bridge"});
  EXPECT_EQ(s.recorder.modified, std::vector<int>{1});
  EXPECT_EQ(s.renders, 1);
}

TEST(EditStep, AJoinedStepThatChangedNothingAddsNothing) {
  CountingScene s;
  BuildQuadStrip(s);
  s.renders = 0;
  {
    // The inner step asks for the modified mark and the outer does not; with no change reported by
    // either, that request alone must not produce a step.
    QvEditStep outer(s, "outer", 0);
    { QvEditStep inner(s, "inner", 1); }
  }
  EXPECT_TRUE(s.recorder.steps.empty());
  EXPECT_EQ(s.renders, 0);
}

TEST(EditStep, ANamedStepInsideUnnamedOnesRecordsItsOwn) {
  CountingScene s;
  BuildQuadStrip(s);
  s.renders = s.rebuilds = 0;
  {
    QvEditStep event(s);  // a mouse event
    {
      QvEditStep press(s);
      s.SetVertexSelected(0, 1);
      press.Changed(kQvEditSelection);
    }
    EXPECT_EQ(s.rebuilds, 0);  // the display waits for the outermost step
    {
      // The enclosing steps have no name to record under, so this one enters the history at its
      // own end, while its frame and display rebuild still wait for the outermost step.
      QvEditStep selection(s, "change selection", 0);
      selection.Changed(kQvEditSelection);
    }
    EXPECT_EQ(s.recorder.steps, std::vector<std::string>{"change selection"});
    EXPECT_EQ(s.renders, 0);
  }
  EXPECT_EQ(s.rebuilds, 1);
  EXPECT_EQ(s.renders, 1);
  EXPECT_EQ(s.m_modified, 0);
}

TEST(EditStep, AnUnnamedStepInsideANamedOneDoesNotMakeItAStep) {
  CountingScene s;
  BuildQuadStrip(s);
  {
    QvEditStep draw(s, "draw", 1);
    // Both steps close at the same brace, in reverse order of declaration: this one first, then
    // "draw". Its change still rebuilds the display but does not count as a change made by the
    // named step.
    QvEditStep stage(s);
    stage.Changed(kQvEditRecords);
  }
  EXPECT_TRUE(s.recorder.steps.empty());
  EXPECT_EQ(s.rebuilds, 1);
}

TEST(EditStep, AStepThatChangedNothingRecordsNoneAndDrawsNothing) {
  CountingScene s;
  BuildQuadStrip(s);
  s.renders = s.rebuilds = 0;
  const unsigned selection = s.m_selectionRevision;
  const int steps = s.m_history.Count();
  { QvEditStep step(s, "nothing", 1); }
  EXPECT_EQ(s.m_history.Count(), steps);
  EXPECT_TRUE(s.recorder.steps.empty());
  EXPECT_EQ(s.renders, 0);
  EXPECT_EQ(s.rebuilds, 0);
  EXPECT_EQ(s.m_selectionRevision, selection);
  EXPECT_EQ(s.m_modified, 0);
  // A redraw asked for draws without a step.
  {
    QvEditStep step(s, "redraw", 1);
    step.Redraw();
  }
  EXPECT_TRUE(s.recorder.steps.empty());
  EXPECT_EQ(s.renders, 1);
}

TEST(EditStep, TheEndRunsInOrderAndTheEditSeesItsRevisionAtOnce) {
  CountingScene s;
  BuildQuadStrip(s);
  s.recorder.codes.clear();
  std::vector<std::string> order;
  // Appends each call to one list instead of counting by kind, which is what makes the order
  // across different calls visible.
  struct Watch : QvRecordingHost {
    Watch(QvTestScene& scene, std::vector<std::string>& order)
        : QvRecordingHost(scene), order(order) {}
    void BroadcastNotify(int code) override { order.push_back("notify " + std::to_string(code)); }
    void RebuildDisplayData() override { order.push_back("display"); }
    void HistoryStepAdded(const std::string& name, int) override { order.push_back(name); }
    void Render() override { order.push_back("render"); }
    std::vector<std::string>& order;
  } watch(s, order);
  // The watch is declared after the scene and so destroyed before it; the recorder is put back at
  // the end so that the scene is never left pointing at a dead host.
  s.m_host = &watch;
  {
    QvEditStep step(s, "load components", 0);
    // Read inside the step, so the comparison below shows that Changed itself moves the revision,
    // without waiting for the end.
    const unsigned before = s.m_selectionRevision;
    step.Changed(kQvEditRecords);
    EXPECT_NE(s.m_selectionRevision, before);
    step.NotifyAtEnd(NOTIFY_SCENE_LOADED);
    EXPECT_TRUE(order.empty());
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"display", "load components",
                                      "notify " + std::to_string(NOTIFY_SCENE_LOADED), "render"}));
  s.m_host = &s.recorder;
}

TEST(EditStep, TheGeometryUpdateRunsOnceAfterTheLastTopologyChange) {
  CountingScene s;
  BuildQuadStrip(s);
  s.recorder.codes.clear();
  {
    QvEditStep step(s);
    s.AddEdge(0, 4, 0);
    step.Changed(kQvEditTopology);
    // An update the edit runs itself, after the change, is the one.
    s.UpdateGeometry(0, 0);
  }
  EXPECT_EQ(s.Codes(NOTIFY_GEOMETRY_UPDATED), 1);
  {
    QvEditStep step(s);
    // This update comes before the change and cannot stand in for the one at the end. The codes
    // were not cleared, so the total is 1 from the first step, 1 here and 1 at the end: 3.
    s.UpdateGeometry(0, 0);
    s.AddEdge(1, 5, 0);
    step.Changed(kQvEditTopology);
  }
  EXPECT_EQ(s.Codes(NOTIFY_GEOMETRY_UPDATED), 3);
  // Each of the two quads now has its diagonal, which makes four triangles.
  EXPECT_EQ(s.m_numFaces, 4);
}

TEST(EditStep, AStepLeftByAnExceptionDoesNotEnd) {
  CountingScene s;
  BuildQuadStrip(s);
  s.renders = 0;
  try {
    QvEditStep step(s, "broken", 1);
    // Reported before the throw, so the missing step is due to the exception and not to an edit
    // without changes.
    step.Changed(kQvEditRecords);
    throw std::runtime_error("edit failed");
  } catch (const std::runtime_error&) {
  }
  // The step object is gone after unwinding; an address left here would have the next step join a
  // dead one.
  EXPECT_EQ(s.m_openStep, nullptr);
  EXPECT_TRUE(s.recorder.steps.empty());
  EXPECT_EQ(s.renders, 0);
}

// The same edits made in steps on a scene without a host record nothing and
// draw nothing, and the scene saves as the hosted one does.
TEST(EditStep, AHostlessSceneEditsAndSavesAsBefore) {
  QvTempDir dir;
  const std::string reference = WriteBoxReference(dir.Path("box.obj"));
  QvFileTestScene hosted, alone;
  for (QvFileTestScene* s : {&hosted, &alone}) {
    BuildSmallScene(*s, reference);
    QvEditStep step(*s, "add edge", 1);
    s->AddEdge(0, 4, 0);
    step.Changed(kQvEditTopology);
  }
  // Detached only after the first edit, so both scenes recorded "add edge" and the hosted one
  // alone records the move, hence the difference of one in the counts below.
  alone.m_host = nullptr;
  {
    QvEditStep step(alone, "vertex move", 1);
    alone.m_vertices[1].z = 0.25f;
    step.Moved(1);
  }
  {
    QvEditStep step(hosted, "vertex move", 1);
    hosted.m_vertices[1].z = 0.25f;
    step.Moved(1);
  }
  EXPECT_EQ(alone.m_openStep, nullptr);
  EXPECT_EQ(alone.m_history.Count(), hosted.m_history.Count() - 1);
  ExpectSameScene(alone, hosted);
  ASSERT_EQ(alone.SaveScene(dir.Path("alone.qvs").c_str()), 1);
  QvFileTestScene back;
  // Cleared before loading, so that the load too runs without a host and the history stays empty.
  back.m_host = nullptr;
  ASSERT_EQ(back.LoadScene(dir.Path("alone.qvs").c_str()), 1);
  ExpectSameScene(back, alone);
  EXPECT_EQ(back.m_history.Count(), 0);
}

}  // namespace
