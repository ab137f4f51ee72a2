#include "app/QvCrashReport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/QvBuildInfo.h"
#include "app/QvStartupFiles.h"
#include "scene/QvBackupWriter.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"
#include "scene/QvSceneLog.h"
#include "view/QvView.h"

// The report server the program is built for; packagers set QV_REPORT_URL.
// The default never resolves, so an unconfigured build sends nothing anywhere.
#ifndef QV_REPORT_URL
#define QV_REPORT_URL "http://reports.qorvane.invalid"
#endif

const char* const kQvCrashReportUrl = "/bugtrap.php";
const char* const kQvBuildCheckUrl = "/checkbuild.php";
const char* const kQvReportUrlVariable = "QORVANE_REPORT_URL";

namespace {

const char* const kConfirmCaption = "Confirm crash report";
const char* const kConfirmBefore =
    "It looks like the previous Qorvane session crashed, would you to send a crash report to ";
const char* const kConfirmAfter = " for further investigation? All the data sent is confidential.";
const char* const kFeedbackCaption = "User feedback";
const char* const kCommentQuestion =
    "Would you like to make a short comment about the application crash?";
const char* const kCommentPreset = "NONE";
const char* const kCommentCancelled = "NONE (canceled)";
const char* const kEmailQuestion = "Please enter your email address";
const char* const kEmailPreset = "NOMAIL";
const char* const kEmailCancelled = "NOMAIL (canceled)";
const char* const kServerMessageCaption = "Message from server";
const char* const kSendFailed = "An error occured when trying to send the crash report: ";

const char* const kRecoverCaption = "Recover autosave data";
const char* const kRecoverQuestion =
    "Would you like to recover the last scene you were working on?";
const char* const kUntitledBackup = "untitled.bak";
const char* const kNothingToRecover = "The last scene you were working on cannot be recovered:\n";
const char* const kStartsEmpty = "\n\nQorvane starts with an empty scene.";

// Replies this short carry no message for the user.
constexpr size_t kShortestMessage = 7;

std::string BuildNumberText() { return std::to_string(kQvBuildNumber); }

}  // namespace

std::string QvReportServerUrl() {
  const char* url = std::getenv(kQvReportUrlVariable);
  if (url && *url) return url;
  return QV_REPORT_URL;
}

std::string QvUrlHost(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  std::string authority = url.substr(start, end - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == '[') {  // an IPv6 literal keeps its colons
    const size_t close = authority.find(']');
    return close == std::string::npos ? authority : authority.substr(0, close + 1);
  }
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) authority.resize(colon);
  return authority;
}

std::string QvJoinUrl(const std::string& base, const std::string& path) {
  std::string joined = base;
  while (!joined.empty() && joined.back() == '/') joined.pop_back();
  if (path.empty() || path[0] != '/') joined += '/';
  return joined + path;
}

QvCrashReporter::QvCrashReporter()
    : serverUrl(QvReportServerUrl()),
      logFile(kQvLogFileName),
      reportsFolder(kQvReportsFolder),
      now(QvNowText) {}

std::string QvCrashReporter::ReportFile() const {
  const std::vector<std::string> reports = QvListFiles(reportsFolder);
  return reports.empty() ? std::string() : reports.front();
}

void QvCrashReporter::ShowServerMessage(const std::string& reply) {
  if (reply.size() < kShortestMessage || !dialogs.tell) return;
  // The server ends its text with one character that is not part of the message.
  dialogs.tell(reply.substr(0, reply.size() - 1), kServerMessageCaption);
}

int QvCrashReporter::OfferCrashReport() {
  if (!QvLogShowsCrashedRun(logFile)) return 0;
  // A run ended from outside (killed, the power gone) left no report: the
  // log alone says nothing of what went wrong, so nothing is asked.
  const std::string report = ReportFile();
  if (report.empty()) return 1;

  const std::string question = kConfirmBefore + QvUrlHost(serverUrl) + kConfirmAfter;
  if (!dialogs.askYesNo || !dialogs.askYesNo(question, kConfirmCaption)) return 1;

  std::string comment =
      dialogs.askText ? dialogs.askText(kCommentQuestion, kFeedbackCaption, kCommentPreset) : "";
  if (comment.empty()) comment = kCommentCancelled;
  std::string email =
      dialogs.askText ? dialogs.askText(kEmailQuestion, kFeedbackCaption, kEmailPreset) : "";
  if (email.empty()) email = kEmailCancelled;

  const std::vector<QvFormField> form = {
      {"crash", report, true},
      {"id", now ? now() : QvNowText(), false},
      {"comment", comment, false},
      {"email", email, false},
      {"buildno", BuildNumberText(), false},
      {"apptarget", kQvTargetText, false},
  };
  QvFormReply reply;
  if (send) {
    reply = send(QvJoinUrl(serverUrl, kQvCrashReportUrl), form);
  } else {
    reply.error = "no form client";
  }
  if (reply.ok) {
    ShowServerMessage(reply.text);
  } else if (dialogs.tell) {
    dialogs.tell(kSendFailed + reply.error, "");
  }
  return 1;
}

void QvCrashReporter::CheckForUpdates(int buildCheck) {
  if (buildCheck == 0 || !send) return;
  const QvFormReply reply =
      send(QvJoinUrl(serverUrl, kQvBuildCheckUrl), {{"buildno", BuildNumberText(), false}});
  if (reply.ok) ShowServerMessage(reply.text);
}

QvRecoveryOffer QvFindRecoveryOffer(int sceneWasNamed, const std::vector<std::string>& recentFiles,
                                    const QvUnsavedMark& mark) {
  QvRecoveryOffer offer;
  offer.question = kRecoverQuestion;
  offer.backup = kUntitledBackup;
  if (!mark.backup.empty()) {
    // The run named the backup and its scene itself: a scene opened from
    // the command line is in no recent list.
    offer.backup = mark.backup;
    offer.sceneFile = mark.sceneFile;
    if (!offer.sceneFile.empty()) offer.question += " (" + offer.sceneFile + ")";
  } else if (sceneWasNamed) {
    if (recentFiles.empty()) return {};
    const std::string& newest = recentFiles.back();  // the newest: the scene that was open
    // Only a scene file names the scene; an OBJ import enters the recent
    // files too but leaves the scene untitled, backed up to "untitled.bak".
    if (QvLowerExtension(newest) == "qvs") {
      offer.sceneFile = newest;
      offer.question += " (" + newest + ")";
      // The name the backup writer gave the file, so the two always agree.
      offer.backup = QvBackupFileName(newest);
    }
  }
  // Offered only when it would load: a question whose Yes ends in an error
  // offers nothing.
  QvSceneFileData data;
  std::string error;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(offer.backup, ec)) {
    offer.missing = offer.backup + "\ndoes not exist.";
  } else if (QvReadSceneGuarded(QvReadSceneXml, offer.backup, data, &error) !=
             QvSceneReadStatus::kOk) {
    offer.missing =
        offer.backup + "\ncould not be read" +
        (error.empty() ? std::string(".") : ": " + QvReasonWithoutPath(error, offer.backup));
  }
  return offer;
}

int QvRecoverBackup(QvScene& scene, int sceneWasNamed, const QvCrashDialogs& dialogs,
                    const QvUnsavedMark& mark) {
  const QvRecoveryOffer offer = QvFindRecoveryOffer(sceneWasNamed, scene.m_recentFiles, mark);
  if (!offer.missing.empty()) {
    // Said once; the scene stays the untitled one the start made.
    scene.Log("Nothing to recover: " + offer.missing + "\n");
    if (dialogs.tell)
      dialogs.tell(kNothingToRecover + offer.missing + kStartsEmpty, kRecoverCaption);
    return 0;
  }
  if (offer.backup.empty()) return 0;
  if (!dialogs.askYesNo || !dialogs.askYesNo(offer.question, kRecoverCaption)) return 0;
  scene.Log("Recovering backup scene...\n");
  const int loaded = scene.LoadSceneDialog(offer.backup.c_str());
  if (loaded && !offer.sceneFile.empty()) {
    // Named only now: a scene that names the file before its backup is back
    // would have the backup writer overwrite that backup at the next edit.
    // The scene is that file's again, so a save writes the recovered edits
    // there; they stay unsaved until then.
    scene.NameScene(offer.sceneFile);
  }
  scene.Log("Done\n");
  return loaded;
}

int QvRecoverUnsavedWork(QvScene& scene, bool previousRunUnsaved, int sceneWasNamed,
                         const QvCrashDialogs& dialogs, const QvUnsavedMark& mark) {
  if (!previousRunUnsaved) return 0;
  return QvRecoverBackup(scene, sceneWasNamed, dialogs, mark);
}
