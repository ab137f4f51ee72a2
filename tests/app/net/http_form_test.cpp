// The crash-report upload and the build check through the real form client,
// against a server the test starts on the loopback, whose address reaches
// the program the way a user's would: through QORVANE_REPORT_URL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "QvLocalHttpServer.h"
#include "app/QvCrashReport.h"
#include "app/QvStartupFiles.h"
#include "app/net/QvHttpForm.h"
#include "fixtures/QvFixtures.h"

namespace fs = std::filesystem;

namespace {

// The log breaks off in the middle of work, and the reporter counts such a run as crashed: that is
// the 1 the tests expect from OfferCrashReport.
const char* const kCrashedLog = "Sat Dec 12 06:50:25 2026\nQorvane started\nWelding...\n";
// Short enough that a dead server costs the test little.
const QvFormTimeouts kShortTimeouts{1000, 1500};

// A crashed run's data folder and a reporter set up as the main frame sets
// it up, with scripted dialogs; every text dialog is cancelled.
class Upload : public ::testing::Test {
 protected:
  // The reports folder starts empty; a test that needs a report writes it itself, and one test
  // depends on there being none.
  void SetUp() override {
    WriteFileText(dir.Path("qorvane_log.txt"), kCrashedLog);
    fs::create_directories(dir.Path("Reports"));
  }
  // The environment belongs to the whole process, so the address must not stay behind for the next
  // test.
  void TearDown() override { unsetenv(kQvReportUrlVariable); }

  // The reporter for a server at url, made after the address is in the environment.
  QvCrashReporter Reporter(const std::string& url) {
    // The final 1 replaces an earlier value, which lets a test call this again in a loop with
    // another server.
    setenv(kQvReportUrlVariable, url.c_str(), 1);
    QvCrashReporter reporter;
    reporter.logFile = dir.Path("qorvane_log.txt");
    reporter.reportsFolder = dir.Path("Reports");
    reporter.now = [] { return std::string("Sat Dec 12 08:00:00 2026"); };
    // The user agrees to the upload here, while the empty strings below count as cancelled and are
    // sent as "NONE (canceled)" and "NOMAIL (canceled)".
    reporter.dialogs.askYesNo = [](const std::string&, const std::string&) { return true; };
    reporter.dialogs.askText = [](const std::string&, const std::string&, const std::string&) {
      return std::string();
    };
    // The lambda writes to the fixture's told, so a reporter must not outlive the test. Caption
    // and text are joined: "Message from server" and "Thanks" become "Message from server:
    // Thanks".
    reporter.dialogs.tell = [this](const std::string& text, const std::string& caption) {
      told.push_back(caption + ": " + text);
    };
    reporter.send = QvHttpFormSender(kShortTimeouts);
    return reporter;
  }

  // The report the crash handler left.
  void AddReport() { WriteFileText(dir.Path("Reports/crash-1.txt"), "Signal: 11 (SIGSEGV)\n"); }

  QvTempDir dir;
  std::vector<std::string> told;
};

}  // namespace

TEST_F(Upload, TheServerReceivesTheReportAndTheFieldsInOrder) {
  // A report with bytes a text transfer would mangle.
  const std::string bytes("crash\0dump\r\n\xff\xfe end", 19);
  // The explicit length keeps the bytes after the zero that follows "crash", where a plain C
  // string would end. It counts the literal's 18 characters and its closing zero.
  WriteFileText(dir.Path("Reports/crash-1.txt"), bytes);
  QvLocalHttpServer server(QvLocalHttpServer::kAnswer, "OK");
  ASSERT_FALSE(server.Url().empty());
  // The address ends in a slash here and in none of the other tests, yet the path below has just
  // one: the join must not double it.
  EXPECT_EQ(Reporter(server.Url() + "/").OfferCrashReport(), 1);

  const std::vector<QvHttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/bugtrap.php");
  const struct {
    const char* name;
    std::string content;
  } expected[] = {
      {"crash", bytes},
      {"id", "Sat Dec 12 08:00:00 2026"},
      {"comment", "NONE (canceled)"},
      {"email", "NOMAIL (canceled)"},
      {"buildno", "13647"},
      {"apptarget", "L64"},
  };
  const std::vector<QvFormPart>& parts = requests[0].parts;
  // This has to be an ASSERT, since the loop below indexes parts by the expected count.
  ASSERT_EQ(parts.size(), std::size(expected)) << requests[0].body;
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(parts[i].name, expected[i].name);
    EXPECT_EQ(parts[i].content, expected[i].content) << expected[i].name;
  }
  EXPECT_EQ(parts[0].fileName, "crash-1.txt");
  EXPECT_EQ(parts[1].fileName, "");
  EXPECT_TRUE(told.empty());  // "OK" is too short to be a message
}

TEST_F(Upload, ALongReplyIsShownWithoutItsLastCharacter) {
  // The last character goes whatever it is: "Thanks!" loses its exclamation mark, "Report 42
  // filed.\n" only its line end. A null told means that no message is shown.
  const struct {
    const char* reply;
    const char* told;
  } cases[] = {
      {"OK", nullptr},
      {"Thanks!", "Message from server: Thanks"},
      {"Report 42 filed.\n", "Message from server: Report 42 filed."},
  };
  // One report serves every pass, because sending leaves the file in the folder.
  AddReport();
  for (const auto& c : cases) {
    told.clear();
    // A fresh server for each reply makes the request count start at zero, so exactly one upload
    // per pass is proved.
    QvLocalHttpServer server(QvLocalHttpServer::kAnswer, c.reply);
    Reporter(server.Url()).OfferCrashReport();
    EXPECT_EQ(server.Requests().size(), 1u);
    if (c.told) {
      EXPECT_EQ(told, std::vector<std::string>{c.told});
    } else {
      EXPECT_TRUE(told.empty()) << told.front();
    }
  }
}

TEST_F(Upload, AnUnreachableOrFailingServerGivesTheErrorMessage) {
  // The text begins with ": " because the program passes an empty caption, which the scripted tell
  // puts in front. The spelling has to match the program's message exactly.
  const std::string failed = ": An error occured when trying to send the crash report: ";
  QvLocalHttpServer silent(QvLocalHttpServer::kSilent);
  // This reply is long enough to be shown, but status 500 makes it a failure, so the page must not
  // appear as a message from the server.
  QvLocalHttpServer broken(QvLocalHttpServer::kAnswer, "Internal error page", 500);
  const struct {
    std::string url;
    const char* what;
  } cases[] = {
      {QvRefusingUrl(), "refused"},
      {silent.Url(), "never answers"},
      {broken.Url(), "answers 500"},
  };
  AddReport();
  for (const auto& c : cases) {
    told.clear();
    ASSERT_FALSE(c.url.empty()) << c.what;
    // The result is still 1 when sending fails: it tells how the last run ended, not how the
    // upload went.
    EXPECT_EQ(Reporter(c.url).OfferCrashReport(), 1) << c.what;
    ASSERT_EQ(told.size(), 1u) << c.what;
    // Only the start is compared, since the client's own error text differs between a refusal, a
    // timeout and a bad status.
    EXPECT_EQ(told[0].compare(0, failed.size(), failed), 0) << told[0];
    EXPECT_GT(told[0].size(), failed.size()) << c.what << ": the client's error text is missing";
  }
}

// A run killed from outside leaves its log but no report: nothing is
// asked, nothing reaches the server, and the run still counts as crashed.
TEST_F(Upload, WithoutAReportNothingIsAskedOrSent) {
  QvLocalHttpServer server(QvLocalHttpServer::kAnswer, "Thanks!");
  QvCrashReporter reporter = Reporter(server.Url());
  int asked = 0;
  // Counts the call and answers yes in one expression, so a question asked by mistake would also
  // lead to an upload and show up in the checks below.
  reporter.dialogs.askYesNo = [&](const std::string&, const std::string&) { return ++asked > 0; };
  EXPECT_EQ(reporter.OfferCrashReport(), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(told.empty());
}

TEST_F(Upload, OfThreeReportsTheFirstIsSentAndAllAreRemovedAtTheEndOfStartUp) {
  // The files are made out of name order, and each contains its own name. Receiving "crash-10.txt"
  // therefore shows that the choice goes by name; by creation it would be crash-30.txt.
  for (const char* name : {"crash-30.txt", "crash-10.txt", "crash-20.txt"}) {
    WriteFileText(dir.Path(std::string("Reports/") + name), name);
  }
  QvLocalHttpServer server(QvLocalHttpServer::kAnswer, "OK");
  Reporter(server.Url()).OfferCrashReport();
  const std::vector<QvHttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_FALSE(requests[0].parts.empty());
  EXPECT_EQ(requests[0].parts[0].content, "crash-10.txt");

  std::string log;
  // All three files are still there at this point, the sent one included, and they are removed and
  // logged in name order.
  QvEmptyReportsFolder(dir.Path("Reports"), [&](const char* text) { log += text; });
  const std::string reports = dir.Path("Reports");
  EXPECT_EQ(log, "Removing " + reports + "/crash-10.txt Done\nRemoving " + reports +
                     "/crash-20.txt Done\nRemoving " + reports + "/crash-30.txt Done\n");
  EXPECT_TRUE(QvListFiles(reports).empty());
}

TEST_F(Upload, TheBuildCheckAsksOnlyWhenUpdatesIsOn) {
  QvLocalHttpServer server(QvLocalHttpServer::kAnswer, "Build 13700 is available.\n");
  QvCrashReporter reporter = Reporter(server.Url());
  // Running the off case first on the same server means that the single request counted later can
  // only come from the second call.
  reporter.CheckForUpdates(0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(told.empty());

  reporter.CheckForUpdates(1);
  const std::vector<QvHttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/checkbuild.php");
  ASSERT_EQ(requests[0].parts.size(), 1u);
  EXPECT_EQ(requests[0].parts[0].name, "buildno");
  EXPECT_EQ(requests[0].parts[0].content, "13647");
  // The reply passes through the same trimming as an upload's, so the line end is gone.
  EXPECT_EQ(told, std::vector<std::string>{"Message from server: Build 13700 is available."});
}

TEST_F(Upload, TheBuildCheckIsSilentWhenTheServerIsAway) {
  // A failed upload tells the user, but a failed build check must say nothing, or every start
  // without a network would bring up a message.
  QvCrashReporter reporter = Reporter(QvRefusingUrl());
  reporter.CheckForUpdates(1);
  EXPECT_TRUE(told.empty());
}

TEST(HttpForm, AMissingFileFailsWithTheClientsError) {
  QvLocalHttpServer server(QvLocalHttpServer::kAnswer, "OK");
  // The true marks the value as a file to read. The server is up and would answer "OK", so the
  // failure can only come from the missing file.
  const QvFormReply reply = QvPostForm(
      server.Url() + "/bugtrap.php", {{"crash", "/nonexistent/report.txt", true}}, kShortTimeouts);
  EXPECT_FALSE(reply.ok);
  EXPECT_FALSE(reply.error.empty());
}
