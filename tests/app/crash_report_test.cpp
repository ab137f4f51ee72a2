// The crash-report offer, the build check and the backup recovery with
// scripted answers and a recording form sender; the real form client and a
// server are in tests/app/net.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "app/QvCrashHandler.h"
#include "app/QvCrashReport.h"
#include "app/QvStartupFiles.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvSceneFileFixtures.h"
#include "scene/QvSceneLog.h"

namespace fs = std::filesystem;

namespace {

const char* const kCrashedLog = "Sat Dec 12 06:50:25 2026\nQorvane started\nLoading...\n";
const char* const kCleanLog =
    "Sat Dec 12 06:50:25 2026\nQorvane started\nx\nSat Dec 12 07:00:00 2026\nQorvane shutdown\n";

struct SentForm {
  std::string url;
  std::vector<QvFormField> fields;
};

// A reporter over a temporary folder whose dialogs answer from a script and
// whose sender records the form and answers with `reply`.
class CrashOffer : public ::testing::Test {
 protected:
  void SetUp() override {
    reporter.serverUrl = "http://reports.example.org:8080/";
    reporter.logFile = dir.Path("qorvane_log.txt");
    reporter.reportsFolder = dir.Path("Reports");
    reporter.now = [] { return std::string("Sat Dec 12 08:00:00 2026"); };
    reporter.dialogs.askYesNo = [this](const std::string& text, const std::string& caption) {
      questions.push_back(caption + ": " + text);
      return yes;
    };
    reporter.dialogs.askText = [this](const std::string& message, const std::string& caption,
                                      const std::string& preset) {
      questions.push_back(caption + ": " + message + " [" + preset + "]");
      const std::string answer = texts.empty() ? "" : texts.front();
      if (!texts.empty()) texts.erase(texts.begin());
      return answer;
    };
    reporter.dialogs.tell = [this](const std::string& text, const std::string& caption) {
      told.push_back(caption + ": " + text);
    };
    reporter.send = [this](const std::string& url, const std::vector<QvFormField>& fields) {
      sent.push_back({url, fields});
      return reply;
    };
  }

  // The previous run's log without its shutdown line, and the report its
  // crash handler left; its path.
  std::string Crashed() {
    WriteFileText(reporter.logFile, kCrashedLog);
    return AddReport();
  }
  std::string AddReport() {
    fs::create_directories(reporter.reportsFolder);
    const std::string report = reporter.reportsFolder + "/crash-1765522225-4242.txt";
    WriteFileText(report, "Qorvane crash report\nSignal: 11 (SIGSEGV)\n");
    return report;
  }

  QvTempDir dir;
  QvCrashReporter reporter;
  bool yes = true;
  std::vector<std::string> texts;  // answers of the text dialogs, in turn
  QvFormReply reply{true, "", ""};
  std::vector<std::string> questions;
  std::vector<std::string> told;
  std::vector<SentForm> sent;
};

}  // namespace

TEST_F(CrashOffer, NothingIsAskedAfterACleanRunOrWithoutALog) {
  EXPECT_EQ(reporter.OfferCrashReport(), 0);  // no log at all
  WriteFileText(reporter.logFile, kCleanLog);
  EXPECT_EQ(reporter.OfferCrashReport(), 0);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(sent.empty());
}

// A report is offered only when there is one to send: a run killed from
// outside leaves its log without the shutdown line but no report, and is
// still counted as crashed (for the recovery and the crash counter).
TEST_F(CrashOffer, OnlyAReportThatIsThereIsOffered) {
  const struct {
    const char* log;  // nullptr: no log file
    bool report;      // a file in "Reports"
    int crashed;
    bool asked;
  } cases[] = {
      {kCrashedLog, true, 1, true}, {kCrashedLog, false, 1, false}, {kCleanLog, true, 0, false},
      {kCleanLog, false, 0, false}, {nullptr, true, 0, false},
  };
  yes = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.log ? c.log : "(no log)") + (c.report ? "with" : "without") +
                 " a report");
    fs::remove_all(reporter.reportsFolder);
    fs::remove(reporter.logFile);
    if (c.log) WriteFileText(reporter.logFile, c.log);
    if (c.report) AddReport();
    questions.clear();
    EXPECT_EQ(reporter.OfferCrashReport(), c.crashed);
    EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
    EXPECT_TRUE(sent.empty());
  }
}

TEST_F(CrashOffer, TheQuestionNamesTheServersHostAndNoSendsNothing) {
  Crashed();
  yes = false;
  EXPECT_EQ(reporter.OfferCrashReport(), 1);  // the run crashed, whatever the answer
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Confirm crash report: It looks like the previous Qorvane session crashed, would you "
            "to send a crash report to reports.example.org for further investigation? All the "
            "data sent is confidential.");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(told.empty());
}

// The next start looks at the file the log writes, both named relative to
// the working folder: a run that stopped after its first lines is found.
TEST_F(CrashOffer, TheNextStartReadsTheFileTheLogWrites) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.Dir());
  QvSceneLog log;
  log.StartLog();
  log.Log("Welding 12 vertices\n");
  AddReport();
  QvCrashReporter fresh;
  fresh.reportsFolder = reporter.reportsFolder;
  fresh.dialogs = reporter.dialogs;
  yes = false;
  const int offered = fresh.OfferCrashReport();
  fs::current_path(before);
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(questions.size(), 1u);
}

TEST_F(CrashOffer, TheFormCarriesTheAnswersInItsOrder) {
  const std::string report = Crashed();
  texts = {"It froze while welding", "me@example.org"};
  EXPECT_EQ(reporter.OfferCrashReport(), 1);
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[1],
            "User feedback: Would you like to make a short comment about the application crash? "
            "[NONE]");
  EXPECT_EQ(questions[2], "User feedback: Please enter your email address [NOMAIL]");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "http://reports.example.org:8080/bugtrap.php");
  const struct {
    const char* name;
    std::string value;
    bool isFile;
  } expected[] = {
      {"crash", report, true},
      {"id", "Sat Dec 12 08:00:00 2026", false},
      {"comment", "It froze while welding", false},
      {"email", "me@example.org", false},
      {"buildno", "13647", false},
      {"apptarget", "L64", false},
  };
  ASSERT_EQ(sent[0].fields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(sent[0].fields[i].name, expected[i].name);
    EXPECT_EQ(sent[0].fields[i].value, expected[i].value) << expected[i].name;
    EXPECT_EQ(sent[0].fields[i].isFile, expected[i].isFile) << expected[i].name;
  }
}

TEST_F(CrashOffer, RepliesAndFailuresTellTheUser) {
  Crashed();
  const struct {
    QvFormReply reply;
    const char* told;  // nullptr: nothing shown
  } cases[] = {
      {{true, "", ""}, nullptr},
      {{true, "OK", ""}, nullptr},
      {{true, "Thanks!", ""}, "Message from server: Thanks"},
      {{true, "Build 13650 is out.\n", ""}, "Message from server: Build 13650 is out."},
      {{false, "", "Could not connect to server"},
       ": An error occured when trying to send the crash report: Could not connect to server"},
  };
  for (const auto& c : cases) {
    told.clear();
    reply = c.reply;
    reporter.OfferCrashReport();
    if (c.told) {
      ASSERT_EQ(told.size(), 1u) << c.reply.text;
      EXPECT_EQ(told[0], c.told);
    } else {
      EXPECT_TRUE(told.empty()) << c.reply.text;
    }
  }
}

TEST_F(CrashOffer, TheBuildCheckAsksOnlyWhenSwitchedOnAndFailsSilently) {
  reporter.CheckForUpdates(0);
  EXPECT_TRUE(sent.empty());
  reply = {true, "Build 13650 is out.\n", ""};
  reporter.CheckForUpdates(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "http://reports.example.org:8080/checkbuild.php");
  ASSERT_EQ(sent[0].fields.size(), 1u);
  EXPECT_EQ(sent[0].fields[0].name, "buildno");
  EXPECT_EQ(sent[0].fields[0].value, "13647");
  EXPECT_EQ(told, std::vector<std::string>{"Message from server: Build 13650 is out."});
  told.clear();
  reply = {false, "", "Timeout was reached"};
  reporter.CheckForUpdates(2);  // any value but 0 asks
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_TRUE(told.empty());
}

TEST(CrashReportUrl, HostAndPaths) {
  const struct {
    const char* url;
    const char* host;
  } cases[] = {
      {"http://reports.example.org", "reports.example.org"},
      {"http://127.0.0.1:8123/", "127.0.0.1"},
      {"https://user@www.example.org:443/qv/x?y", "www.example.org"},
      {"http://[::1]:8080/", "[::1]"},
      {"example.org/qv", "example.org"},
  };
  for (const auto& c : cases) EXPECT_EQ(QvUrlHost(c.url), c.host) << c.url;
  EXPECT_EQ(QvJoinUrl("http://h:1", "/bugtrap.php"), "http://h:1/bugtrap.php");
  EXPECT_EQ(QvJoinUrl("http://h/qv//", "/checkbuild.php"), "http://h/qv/checkbuild.php");
}

TEST(CrashReportUrl, TheEnvironmentOverridesTheBuiltInAddress) {
  const char* saved = std::getenv(kQvReportUrlVariable);
  const std::string keep = saved ? saved : "";
  unsetenv(kQvReportUrlVariable);
  const std::string builtIn = QvReportServerUrl();
  EXPECT_FALSE(builtIn.empty());
  setenv(kQvReportUrlVariable, "", 1);
  EXPECT_EQ(QvReportServerUrl(), builtIn);  // empty counts as unset
  setenv(kQvReportUrlVariable, "http://127.0.0.1:9/", 1);
  EXPECT_EQ(QvReportServerUrl(), "http://127.0.0.1:9/");
  if (saved) {
    setenv(kQvReportUrlVariable, keep.c_str(), 1);
  } else {
    unsetenv(kQvReportUrlVariable);
  }
}

// ---- the crash handler -------------------------------------------------------------

namespace {

// Runs crash() in a child process with the handler installed; the signal
// that ended the child, or 0 when it exited.
int CrashInChild(const std::string& log, const std::string& reports, void (*crash)()) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (!QvInstallCrashHandler(log, reports)) _exit(3);
    crash();
    _exit(4);  // only reached when the signal did not end the process
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A real fault, not a sent signal: a write to a read-only page (which the
// sanitizers leave to the hardware, unlike a null pointer).
void WriteToReadOnlyPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) _exit(5);
  *static_cast<volatile int*>(page) = 1;
}

void SendBusError() { kill(getpid(), SIGBUS); }

}  // namespace

TEST(CrashHandler, AFaultLeavesAReportWithTheLogAndTheNextStartOffersIt) {
  QvTempDir dir;
  const std::string log = dir.Path("qorvane_log.txt");
  const std::string reports = dir.Path("Reports");
  WriteFileText(log, "Sat Dec 12 06:50:25 2026\nQorvane started\nWelding 12 vertices\n");
  EXPECT_EQ(CrashInChild(log, reports, WriteToReadOnlyPage), SIGSEGV);

  const std::vector<std::string> files = QvListFiles(reports);
  ASSERT_EQ(files.size(), 1u);
  const std::string report = ReadFileText(files[0]);
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
  EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
  EXPECT_NE(report.find("Log:\nSat Dec 12 06:50:25 2026\nQorvane started\nWelding 12 vertices\n"),
            std::string::npos)
      << report;

  QvCrashReporter reporter;
  reporter.logFile = log;
  reporter.reportsFolder = reports;
  reporter.dialogs.askYesNo = [](const std::string&, const std::string&) { return true; };
  std::vector<QvFormField> fields;
  reporter.send = [&](const std::string&, const std::vector<QvFormField>& form) {
    fields = form;
    return QvFormReply{true, "", ""};
  };
  EXPECT_EQ(reporter.OfferCrashReport(), 1);
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields[0].name, "crash");
  EXPECT_EQ(fields[0].value, files[0]);
}

TEST(CrashHandler, ASignalSentFromOutsideEndsTheProcessWithThatSignal) {
  QvTempDir dir;
  const std::string reports = dir.Path("Reports");
  EXPECT_EQ(CrashInChild(dir.Path("missing_log.txt"), reports, SendBusError), SIGBUS);
  const std::vector<std::string> files = QvListFiles(reports);
  ASSERT_EQ(files.size(), 1u);
  const std::string report = ReadFileText(files[0]);
  EXPECT_NE(report.find("Signal: 7 (SIGBUS)"), std::string::npos) << report;
  EXPECT_NE(report.find("(the log file could not be read)"), std::string::npos) << report;
}

// ---- recovery of the automatic backup ----------------------------------------------

namespace {

// Runs in a temporary working folder (the backup of an untitled scene is a
// relative name) and restores the previous one.
class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(dir.Dir());
    scene.m_historyPath = dir.Path("qv_history.cfg");
    scene.m_countersPath = dir.Path("qv_dynamic.cfg");
    scene.AddDefaultSymPlanes();
    scene.SetSceneName("untitled");
    // A small scene saved as a backup, to be recovered.
    QvFileTestScene source;
    source.m_historyPath = dir.Path("source_history.cfg");
    source.m_countersPath = dir.Path("source_dynamic.cfg");
    BuildSmallScene(source, WriteBoxReference(dir.Path("ref.obj")));
    vertices = source.m_numVertices;
    fs::create_directories(dir.Path("work"));
    EXPECT_EQ(source.SaveScene(dir.Path("work/head.bak").c_str()), 1);
    EXPECT_EQ(source.SaveScene(dir.Path("untitled.bak").c_str()), 1);
  }
  void TearDown() override { fs::current_path(previous); }

  int Recover(int sceneWasNamed, bool answer) {
    QvCrashDialogs dialogs;
    dialogs.askYesNo = [&](const std::string& text, const std::string& caption) {
      asked.push_back(caption + ": " + text);
      return answer;
    };
    dialogs.tell = [&](const std::string& text, const std::string& caption) {
      told.push_back(caption + ": " + text);
    };
    return QvRecoverBackup(scene, sceneWasNamed, dialogs);
  }

  QvTempDir dir;
  fs::path previous;
  QvFileTestScene scene;
  int vertices = 0;
  std::vector<std::string> asked;
  std::vector<std::string> told;
};

}  // namespace

TEST_F(Recovery, ANamedSceneNamesItsPathAndYesLoadsItsBackup) {
  const std::string head = dir.Path("work/head.qvs");
  scene.m_recentFiles = {dir.Path("old.qvs"), head};  // newest last
  EXPECT_EQ(Recover(1, true), 1);
  EXPECT_EQ(asked, std::vector<std::string>{
                       "Recover autosave data: Would you like to recover the last scene you "
                       "were working on? (" +
                       head + ")"});
  EXPECT_EQ(scene.m_numVertices, vertices);
  EXPECT_EQ(scene.m_sceneFile, head);
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - " + head);
  EXPECT_NE(scene.LogText().find("Recovering backup scene...\n"), std::string::npos);
  // Its next backup goes where the recovered one came from.
  EXPECT_EQ(scene.BackupFileName(), dir.Path("work/head.bak"));
}

TEST_F(Recovery, NoLeavesTheSceneUntitledAndTheBackupInPlace) {
  const std::string head = dir.Path("work/head.qvs");
  scene.m_recentFiles = {head};
  const std::string before = ReadFileText(dir.Path("work/head.bak"));
  EXPECT_EQ(Recover(1, false), 0);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(scene.m_numVertices, 0);
  EXPECT_TRUE(scene.m_sceneFile.empty());
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - untitled");
  // The backup writer would name its next file after the untitled scene.
  EXPECT_EQ(scene.BackupFileName(), "untitled.bak");
  EXPECT_EQ(ReadFileText(dir.Path("work/head.bak")), before);
}

// A backup that is gone is not offered: the start says so once, with no
// question whose Yes would only end in an error, and stays untitled.
TEST_F(Recovery, AMissingBackupIsToldOnceAndTheSceneStaysUntitled) {
  const std::string gone = dir.Path("gone/lost.qvs");
  scene.m_recentFiles = {gone};
  EXPECT_EQ(Recover(1, true), 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(told, std::vector<std::string>{
                      "Recover autosave data: The last scene you were working on cannot be "
                      "recovered:\n" +
                      dir.Path("gone/lost.bak") +
                      "\ndoes not exist.\n\nQorvane starts with an empty scene."});
  EXPECT_TRUE(scene.messages.empty());  // no loader's error after it
  EXPECT_EQ(scene.m_numVertices, 0);
  EXPECT_TRUE(scene.m_sceneFile.empty());
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - untitled");
}

// What the start after a crash offers, by what "WS" said, the newest recent
// file and the state of the backup it points to.
TEST_F(Recovery, OnlyABackupThatExistsAndReadsIsOffered) {
  const std::string head = dir.Path("work/head.qvs");
  const std::string wrap = dir.Path("work/wrap.obj");  // imported: the scene stayed untitled
  WriteFileText(dir.Path("work/cut.bak"), "<qorvanescene sceneversion=\"1.0\"");  // cut short
  const std::string cut = dir.Path("work/cut.qvs");
  const std::string plain = "Would you like to recover the last scene you were working on?";
  const struct {
    int sceneWasNamed;
    std::vector<std::string> recent;
    bool untitledBackup;  // whether "untitled.bak" is there
    std::string backup;   // offered ("" for nothing)
    std::string question;
    std::string missing;  // the start of what is told instead
  } cases[] = {
      {1, {head}, true, dir.Path("work/head.bak"), plain + " (" + head + ")", ""},
      {1, {head, wrap}, true, "untitled.bak", plain, ""},
      {1, {head, wrap}, false, "untitled.bak", plain, "untitled.bak\ndoes not exist."},
      {1,
       {cut},
       true,
       dir.Path("work/cut.bak"),
       plain + " (" + cut + ")",
       dir.Path("work/cut.bak") + "\ncould not be read"},
      {0, {head}, true, "untitled.bak", plain, ""},
      {0, {}, false, "untitled.bak", plain, "untitled.bak\ndoes not exist."},
      {1, {}, true, "", "", ""},  // no scene to name: nothing, silently
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sceneWasNamed) + " " +
                 (c.recent.empty() ? "(none)" : c.recent.back()) +
                 (c.untitledBackup ? "" : " without untitled.bak"));
    if (!c.untitledBackup) fs::rename("untitled.bak", "untitled.kept");
    const QvRecoveryOffer offer = QvFindRecoveryOffer(c.sceneWasNamed, c.recent);
    if (!c.untitledBackup) fs::rename("untitled.kept", "untitled.bak");
    EXPECT_EQ(offer.backup, c.backup);
    EXPECT_EQ(offer.question, c.question);
    EXPECT_EQ(offer.missing.substr(0, c.missing.size()), c.missing);
    EXPECT_EQ(offer.missing.empty(), c.missing.empty()) << offer.missing;
  }
}

TEST_F(Recovery, AnUntitledSceneOffersUntitledBak) {
  scene.m_recentFiles = {dir.Path("work/head.qvs")};  // not asked about: no scene was named
  EXPECT_EQ(Recover(0, true), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"Recover autosave data: Would you like to recover the "
                                            "last scene you were working on?"});
  EXPECT_EQ(scene.m_numVertices, vertices);
  EXPECT_TRUE(scene.m_sceneFile.empty());
  EXPECT_EQ(scene.m_hasSceneFile, 0);
  EXPECT_TRUE(scene.messages.empty());  // a whole backup comes back without a word
}

TEST_F(Recovery, AnEmptyRecentListAsksNothing) {
  EXPECT_EQ(Recover(1, true), 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(scene.m_numVertices, 0);
}

TEST_F(Recovery, RecordsLeftOutOfARecoveredBackupAreTold) {
  // A backup cut short by the crash, or written over a reference that has
  // changed since, may hold records that cannot be taken in: the recovered
  // scene keeps the rest, and the user hears what was left out, naming the
  // backup, once, after the question.
  const std::string backup = dir.Path("untitled.bak");
  std::string text = ReadFileText(backup);
  const std::string end = "    </faces>";
  ASSERT_NE(text.find(end), std::string::npos);
  text.insert(text.find(end),
              "        <face numverts=\"4\" group=\"0\" v1=\"0\" v2=\"1\" v3=\"2\" v4=\"70\" "
              "uv1=\"-1\" uv2=\"-1\" uv3=\"-1\" uv4=\"-1\" />\n");
  WriteFileText(backup, text);
  EXPECT_EQ(Recover(0, true), 1);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(scene.m_numVertices, vertices);
  ASSERT_EQ(scene.messages.size(), 1u);
  EXPECT_EQ(scene.messages[0],
            "Not all of the scene file could be taken in:\nuntitled.bak\n\n"
            "1 face was not valid and left out.\n");
  EXPECT_EQ(scene.captions[0], "Load Scene");
  EXPECT_NE(scene.LogText().find("Warning: not all of untitled.bak could be taken in:\n"),
            std::string::npos);
  EXPECT_TRUE(scene.m_sceneFile.empty());
}
