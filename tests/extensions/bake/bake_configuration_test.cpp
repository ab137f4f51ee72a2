// Bake configuration files (".qbc"): the six settings of the Advanced
// Parameters window written and read back through the file dialogs, the
// window showing what was read, and values out of range kept out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BakeWindowsFixture.h"
#include "fixtures/QvFixtures.h"

namespace {

using namespace bake_windows;

// Checks the configuration file from both sides: directly through WriteConfiguration and
// ReadConfiguration, and through the window's load and save buttons with a chooser that answers
// from a prepared list. The file holds bare numbers in a fixed order: axis, flip tangent, flip
// bitangent, flip normal, swap, triangle mode. A load through the button also sets the window's
// controls, whose queued events have to be delivered before the steps are complete.
const char kQbc[] = "Qorvane Bake Configuration files (*.qbc)|*.qbc";

class BakeConfigurationTest : public BakeWindowsTest {
 protected:
  // Loads a file of this text through the button; the steps it started.
  std::vector<std::string> Load(const std::string& text) {
    WriteFileText(dir.Path("in.qbc"), text);
    chooser.answers = {dir.Path("in.qbc")};
    // Drops steps left from earlier actions, so the returned ones belong to this load.
    TakeSteps();
    Advanced()->UserChanged("tsloadconf");
    // The controls set by the load queue their change events. Without this delivery the cage
    // gatherings they cause would be missing from the result.
    Advanced()->DeliverQueuedEvents();
    return TakeSteps();
  }
  QvTempDir dir;
};

TEST_F(BakeConfigurationTest, TheDefaultsSaveAsSixLines) {
  chooser.answers = {dir.Path("out.qbc")};
  Advanced()->UserChanged("tssaveconf");
  // The recorded request reads as title, start folder, offered name and filter; the empty second
  // bracket means no name is offered.
  EXPECT_EQ(chooser.asked, std::vector<std::string>({std::string("save Save configuration as "
                                                                 "[/base/Data/Extensions/Bake/"
                                                                 "Conf] [] ") +
                                                     kQbc}));
  EXPECT_EQ(ReadFileText(dir.Path("out.qbc")), "1\n0\n0\n0\n0\n1\n");
  EXPECT_NE(scene.NewLogText().find("Save configuration as \n" + dir.Path("out.qbc") + "\n"),
            std::string::npos);
}

TEST_F(BakeConfigurationTest, SavedSettingsReadBack) {
  bake.m_settings.tangent = {2, 1, 1, 0, 1};
  bake.m_settings.triangleMode = 4;
  ASSERT_TRUE(bake.WriteConfiguration(dir.Path("a.qbc")));
  EXPECT_EQ(ReadFileText(dir.Path("a.qbc")), "2\n1\n1\n0\n1\n4\n");
  // Back to the defaults, so the values checked below can only come from the file.
  bake.m_settings = BakeSettings();
  ASSERT_TRUE(bake.ReadConfiguration(dir.Path("a.qbc")));
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  EXPECT_EQ(bake.m_settings.tangent.flipTangent, 1);
  EXPECT_EQ(bake.m_settings.tangent.flipBitangent, 1);
  EXPECT_EQ(bake.m_settings.tangent.flipNormal, 0);
  EXPECT_EQ(bake.m_settings.tangent.swapTangentBitangent, 1);
  EXPECT_EQ(bake.m_settings.triangleMode, 4);
}

TEST_F(BakeConfigurationTest, ALoadedFileSelectsItsControlsAndGathersTheCage) {
  // Lines ending in carriage return and line feed have to read like plain ones.
  const std::vector<std::string> steps = Load("2\r\n1\r\n0\r\n1\r\n0\r\n3\r\n");
  EXPECT_EQ(
      chooser.asked.back(),
      std::string("open Load configuration from [/base/Data/Extensions/Bake/Conf] [] ") + kQbc);
  // Axis 2 is the "bitangenttonormal" radio and axis 1 "tangenttonormal", so exactly one of the
  // two is on.
  EXPECT_TRUE(Advanced()->GetBool("bitangenttonormal"));
  EXPECT_FALSE(Advanced()->GetBool("tangenttonormal"));
  EXPECT_TRUE(Advanced()->GetBool("fliptangent"));
  EXPECT_FALSE(Advanced()->GetBool("flipbitangent"));
  EXPECT_TRUE(Advanced()->GetBool("flipnormal"));
  EXPECT_FALSE(Advanced()->GetBool("swaptangentbitangent"));
  EXPECT_TRUE(Advanced()->GetBool("tri3"));
  EXPECT_FALSE(Advanced()->GetBool("tri1"));
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  EXPECT_EQ(bake.m_settings.tangent.flipTangent, 1);
  EXPECT_EQ(bake.m_settings.tangent.flipNormal, 1);
  EXPECT_EQ(bake.m_settings.triangleMode, 3);
  // Every control set comes back and gathers the cage.
  EXPECT_GE(Count(steps, "GatherCage"), 6u);
  EXPECT_NE(scene.NewLogText().find("Load configuration from \n" + dir.Path("in.qbc") + "\n"),
            std::string::npos);
}

TEST_F(BakeConfigurationTest, AShortFileChangesOnlyWhatItHolds) {
  // Both differ from their defaults of 0 and 1, so a reader that filled in defaults for absent
  // values would be noticed.
  bake.m_settings.tangent.swapTangentBitangent = 1;
  bake.m_settings.triangleMode = 2;
  // Spaces separate values as well as line ends do. Three numbers reach axis, flip tangent and
  // flip bitangent, and the rest stay.
  Load("2 1 1");
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  EXPECT_EQ(bake.m_settings.tangent.flipTangent, 1);
  EXPECT_EQ(bake.m_settings.tangent.flipBitangent, 1);
  EXPECT_EQ(bake.m_settings.tangent.flipNormal, 0);
  EXPECT_EQ(bake.m_settings.tangent.swapTangentBitangent, 1);
  EXPECT_EQ(bake.m_settings.triangleMode, 2);
  // A value that cannot be read ends the reading.
  bake.m_settings = BakeSettings();
  // The "x" stands second, so only the axis is taken; the 4 at the end is never reached and the
  // triangle mode stays 1.
  Load("2\nx\n1\n1\n1\n4\n");
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  EXPECT_EQ(bake.m_settings.tangent.flipTangent, 0);
  EXPECT_EQ(bake.m_settings.triangleMode, 1);
}

TEST_F(BakeConfigurationTest, AValueOutOfRangeKeepsTheSettingAndNamesItsLine) {
  bake.m_settings.tangent.axis = 2;
  Advanced()->SetBool("bitangenttonormal", true);
  // Delivered before the log is emptied, so nothing from this preparation mixes with the load's
  // messages.
  Advanced()->DeliverQueuedEvents();
  scene.NewLogText();
  Load("7\n0\n0\n0\n0\n9\n");
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  EXPECT_TRUE(Advanced()->GetBool("bitangenttonormal"));
  EXPECT_EQ(bake.m_settings.triangleMode, 1);
  const std::string log = scene.NewLogText();
  EXPECT_NE(log.find("Line 1 of " + dir.Path("in.qbc") + ": 7 is out of range (1 to 2)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Line 6 of " + dir.Path("in.qbc") + ": 9 is out of range (1 to 4)"),
            std::string::npos)
      << log;
}

TEST_F(BakeConfigurationTest, FilesThatCannotBeOpenedAreReportedInTheLog) {
  // The folder does not exist, so the file can be neither opened here nor created further down.
  chooser.answers = {dir.Path("missing/none.qbc")};
  Advanced()->UserChanged("tsloadconf");
  EXPECT_NE(scene.NewLogText().find("Couldn't load configuration file\n"), std::string::npos);
  EXPECT_EQ(bake.m_settings.tangent.axis, 1);
  chooser.answers = {dir.Path("missing/out.qbc")};
  Advanced()->UserChanged("tssaveconf");
  EXPECT_NE(scene.NewLogText().find("Couldn't save configuration file\n"), std::string::npos);
  // Both failures go to the log alone, without a message box.
  EXPECT_TRUE(scene.messages.empty());
  // Cancelled dialogs do nothing.
  Advanced()->UserChanged("tsloadconf");
  // Both prepared answers are used up by now, which the chooser treats as a cancelled dialog.
  Advanced()->UserChanged("tssaveconf");
  EXPECT_EQ(scene.NewLogText(), "");
}

}  // namespace
