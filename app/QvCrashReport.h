// After a run that ended without its shutdown line: the offer to send that
// run's crash report to the report server, the offer to recover the scene
// that was open, and the optional question to the server whether a newer
// build exists. The questions go through QvCrashDialogs and the requests
// through a QvFormSender, so all of it runs without windows or a network.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/QvFormFields.h"
#include "scene/QvFileHistory.h"

class QvScene;

extern const char* const kQvCrashReportUrl;     // "/bugtrap.php"
extern const char* const kQvBuildCheckUrl;      // "/checkbuild.php"
extern const char* const kQvReportUrlVariable;  // "QORVANE_REPORT_URL"

// The base address of the report server: $QORVANE_REPORT_URL when set and
// not empty, else the one the program was built with.
std::string QvReportServerUrl();
// The host of an address: "http://user@reports.example.org:8080/x" gives
// "reports.example.org".
std::string QvUrlHost(const std::string& url);
// A base address and a path on it, with exactly one "/" between them.
std::string QvJoinUrl(const std::string& base, const std::string& path);

// The questions and messages of the crash reporting.
struct QvCrashDialogs {
  // True for Yes.
  std::function<bool(const std::string& text, const std::string& caption)> askYesNo;
  // The text entered; empty when the user cancelled.
  std::function<std::string(const std::string& message, const std::string& caption,
                            const std::string& preset)>
      askText;
  // A message with an OK button; an empty caption leaves the toolkit's default.
  std::function<void(const std::string& text, const std::string& caption)> tell;
};

class QvCrashReporter {
 public:
  QvCrashReporter();

  // The crash test on the previous run's log, then, after a crash that left
  // a report, the offer to send it. Returns the previous-run-crashed flag.
  int OfferCrashReport();
  // The file the offer sends: the first file in the reports folder; empty
  // when there is none (a run killed from outside writes none).
  std::string ReportFile() const;
  // Asks the server about a newer build when the switch ("UPDATES") is not
  // 0. Silent when the server cannot be reached.
  void CheckForUpdates(int buildCheck);

  std::string serverUrl;
  std::string logFile;
  std::string reportsFolder;
  QvCrashDialogs dialogs;
  QvFormSender send;
  std::function<std::string()> now;  // the report's id

 private:
  void ShowServerMessage(const std::string& reply);
};

// What the start after a crash offers to recover: the backup and scene the
// previous run's mark of unsaved work names, where it names them; else the
// newest recent file's backup when a named scene was open (sceneWasNamed,
// "WS", and the newest entry a scene file), else "untitled.bak". A backup
// that does not exist or
// does not read as a scene is not offered: missing then says which and why.
// Nothing at all (backup empty) when a named scene was open but the recent
// list is empty.
struct QvRecoveryOffer {
  std::string backup;
  std::string sceneFile;  // the scene it recovers; empty for an untitled one
  std::string question;
  std::string missing;
};
QvRecoveryOffer QvFindRecoveryOffer(int sceneWasNamed, const std::vector<std::string>& recentFiles,
                                    const QvUnsavedMark& mark = {});

// After a crash, offers to load the automatic backup QvFindRecoveryOffer
// finds (dialogs.askYesNo), or tells once (dialogs.tell) that there is none
// to recover and leaves the scene untitled. The scene takes the recovered
// scene's path and title only once its backup has loaded, so that declining
// leaves the backup where it is. Returns 1 when a backup was loaded.
int QvRecoverBackup(QvScene& scene, int sceneWasNamed, const QvCrashDialogs& dialogs,
                    const QvUnsavedMark& mark = {});

// The start's recovery: the offer of QvRecoverBackup when the previous run
// left its work marked unsaved (QvUnsavedWorkMarked), whether it crashed,
// was killed or was ended by a signal; after a run with nothing unsaved
// nothing is asked or told. Returns 1 when a backup was loaded.
int QvRecoverUnsavedWork(QvScene& scene, bool previousRunUnsaved, int sceneWasNamed,
                         const QvCrashDialogs& dialogs, const QvUnsavedMark& mark = {});
