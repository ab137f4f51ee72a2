// Crash reports: when the program dies of a fatal signal (a bad memory
// access, an illegal instruction, an arithmetic fault, an abort), a report
// is written into the reports folder before the signal ends the process:
// the signal, a backtrace and the text of the log. The next start finds the
// log without its shutdown line and offers to send that report.
#pragma once

#include <string>

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
// logFile and reportsFolder should be absolute: a crash may come after the
// working folder has changed. The reports folder is created when missing.
// False when the names do not fit the handler's fixed buffers or a handler
// could not be installed.
bool QvInstallCrashHandler(const std::string& logFile, const std::string& reportsFolder);

// The name of a fatal signal as a report gives it ("SIGSEGV"), or "signal".
const char* QvSignalName(int signal);
