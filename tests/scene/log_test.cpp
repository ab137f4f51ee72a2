// The log file: its start lines, verbatim messages, verbosity and the crash
// test on a previous run's file.
#include <gtest/gtest.h>

#include "fixtures/QvFixtures.h"

namespace {

// These tests drive the scene's log through its file, an attached window and splash, and stdout,
// then check how a finished file is judged as crashed or not. One recorder stands in for both
// window and splash, keeping their text apart so a test can tell which of them a message reached.
// Sinks, path and level are plain scene fields, set before the calls they should affect.
struct WindowRecorder : QvLogWindow, QvSplashStatus {
  void AppendLog(const char* text) override { window += text; }
  void AppendStatus(const std::string& text) override { splash += text; }
  std::string window, splash;
};

TEST(Log, StartsWithTimeAndStartedLine) {
  QvTestScene scene;
  scene.StartLog();
  const std::string text = scene.LogText();
  // A time such as "Sat Dec 12 06:50:25 2026" fills indexes 0 to 23, so the newline sits at 24;
  // stopping here keeps substr from throwing on a shorter text.
  ASSERT_GE(text.size(), 25u);
  EXPECT_EQ(text.substr(24), "\nQorvane started\n");
  EXPECT_EQ(text[3], ' ');
  EXPECT_EQ(text[13], ':');
}

TEST(Log, MessagesAreVerbatimAndReachWindowAndSplash) {
  QvTestScene scene;
  WindowRecorder rec;
  scene.m_logWindow = &rec;
  scene.m_splash = &rec;
  scene.StartLog();
  scene.Log(static_cast<const char*>(nullptr));
  scene.Log("");
  scene.Log("100%d %s done\n");
  EXPECT_NE(scene.LogText().find("Qorvane started\n100%d %s done\n"), std::string::npos);
  // Exact equality also shows that the null and empty messages added nothing, and that the start
  // lines stayed out of the window though it was attached before StartLog.
  EXPECT_EQ(rec.window, "100%d %s done\n");
  EXPECT_EQ(rec.splash, "100%d %s done\n");
}

TEST(Log, VerboseFollowsLevelAndSkipsSplash) {
  QvTestScene scene;
  WindowRecorder rec;
  scene.m_logWindow = &rec;
  scene.m_splash = &rec;
  scene.StartLog();
  scene.LogVerbose(1, "hidden\n");
  EXPECT_EQ(scene.LogText().find("hidden"), std::string::npos);
  scene.m_logLevel = 2;
  testing::internal::CaptureStdout();
  scene.LogVerbose(2, "Begin batch\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Begin batch\n");
  EXPECT_NE(scene.LogText().find("Begin batch\n"), std::string::npos);
  EXPECT_EQ(rec.window, "Begin batch\n");
  EXPECT_EQ(rec.splash, "");
}

TEST(Log, UnwritableFileDropsPlainMessagesButNotVerbose) {
  QvTestScene scene;
  WindowRecorder rec;
  scene.m_logWindow = &rec;
  scene.m_logPath = "/nonexistent-folder/qorvane_log.txt";
  scene.StartLog();
  scene.Log("lost\n");
  scene.m_logLevel = 1;
  testing::internal::CaptureStdout();
  scene.LogVerbose(1, "kept\n");
  // Ends the capture; the echoed text itself is not checked here.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rec.window, "kept\n");
}

TEST(Log, CrashTestOnPreviousRunFiles) {
  QvTempDir dir;
  struct Case {
    const char* text;
    bool crashed;
  } cases[] = {
      {"Sat Dec 12 06:50:25 2026\nQorvane started\nLoading...\n", true},
      {"Sat Dec 12 06:50:25 2026\nQorvane started\nx\nSat Dec 12 07:00:00 2026\nQorvane shutdown\n",
       false},
      {"Sat Dec 12 06:50:25 2026\nQorvane started\n", false},  // only two lines
      {"Sat Dec 12 06:50:25 2026\nSomething else\nx\n", false},
      {"", false},
      {"Sat Dec 12 06:50:25 2026\r\nQorvane started\r\nwork\r\n", true},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path("qorvane_log.txt");
    WriteFileText(path, c.text);
    // A crash needs the started line second, something after it, and no shutdown line at the end;
    // CRLF endings count alike.
    EXPECT_EQ(QvLogShowsCrashedRun(path), c.crashed) << c.text;
  }
  EXPECT_FALSE(QvLogShowsCrashedRun(dir.Path("missing.txt")));
}

TEST(Log, CleanRunIsNotACrash) {
  QvTestScene scene;
  scene.StartLog();
  scene.Log("Loading reference...\n");
  // Read mid-run, the file has a third line but no shutdown yet, so it looks crashed.
  EXPECT_TRUE(QvLogShowsCrashedRun(scene.m_logPath));
  // The time carries no newline, so the next message begins with one.
  scene.Log(QvNowText());
  scene.Log("\nQorvane shutdown\n");
  EXPECT_FALSE(QvLogShowsCrashedRun(scene.m_logPath));
}

}  // namespace
