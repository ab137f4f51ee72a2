#include "app/QvCrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/QvBuildInfo.h"

// Everything the handler does is async-signal-safe: no allocation, no stdio,
// no locks. The names it needs are copied into fixed buffers at installation,
// and the text it writes is assembled with the small helpers below.

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathSize = 4096;
constexpr int kMaxFrames = 64;

char g_logFile[kPathSize];
char g_reportsFolder[kPathSize];
// Set by the first crashing thread; any other thread that crashes while the
// report is written waits for the process to end.
// (A lock-free atomic: safe in a handler.)
std::atomic<int> g_handling{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");
// A stack overflow leaves no stack to handle it on.
alignas(16) char g_alternateStack[64 * 1024];

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Decimal text of a non-negative number into buf (at least 24 bytes).
const char* NumberText(unsigned long long value, char* buf) {
  char* end = buf + 23;
  *end = '\0';
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return p;
}

// Appends text to a fixed buffer, always keeping it terminated.
void Append(char* buf, size_t size, const char* text) {
  size_t used = std::strlen(buf);
  while (*text && used + 1 < size) buf[used++] = *text++;
  buf[used] = '\0';
}

void CopyLog(int fd) {
  const int log = open(g_logFile, O_RDONLY | O_CLOEXEC);
  if (log < 0) {
    WriteText(fd, "(the log file could not be read)\n");
    return;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(log, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    WriteAll(fd, chunk, static_cast<size_t>(got));
  }
  close(log);
}

void WriteReport(int signal) {
  char number[24];
  char path[kPathSize + 64] = "";
  Append(path, sizeof path, g_reportsFolder);
  Append(path, sizeof path, "/crash-");
  Append(path, sizeof path, NumberText(static_cast<unsigned long long>(time(nullptr)), number));
  Append(path, sizeof path, "-");
  Append(path, sizeof path, NumberText(static_cast<unsigned long long>(getpid()), number));
  Append(path, sizeof path, ".txt");
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;

  WriteText(fd, "Qorvane crash report\nSignal: ");
  WriteText(fd, NumberText(static_cast<unsigned long long>(signal), number));
  WriteText(fd, " (");
  WriteText(fd, QvSignalName(signal));
  WriteText(fd, ")\nVersion: ");
  WriteText(fd, kQvVersionText);
  WriteText(fd, "\nTarget: ");
  WriteText(fd, kQvTargetText);
  WriteText(fd, "\nBuild no: ");
  WriteText(fd, NumberText(static_cast<unsigned long long>(kQvBuildNumber), number));
  WriteText(fd, "\n\nBacktrace:\n");
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  WriteText(fd, "\nLog:\n");
  CopyLog(fd);
  fsync(fd);
  close(fd);
}

void OnFatalSignal(int signal) {
  const int savedErrno = errno;
  if (g_handling.exchange(1) != 0) {
    // Another thread is writing the report and will end the process.
    for (;;) pause();
  }
  WriteReport(signal);
  errno = savedErrno;
  // The handler was reset to the default on entry; the signal, raised again
  // and delivered as the handler returns, ends the process the way it would
  // have without us (a fault in the code would also recur by itself).
  raise(signal);
}

bool CopyName(char* buf, const std::string& name) {
  if (name.size() + 1 > kPathSize) return false;
  std::memcpy(buf, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

const char* QvSignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

bool QvInstallCrashHandler(const std::string& logFile, const std::string& reportsFolder) {
  if (!CopyName(g_logFile, logFile) || !CopyName(g_reportsFolder, reportsFolder)) return false;
  std::error_code ec;
  std::filesystem::create_directories(reportsFolder, ec);

  // backtrace loads its unwinder on first use, which allocates: do that now,
  // not in the handler.
  void* warmUp[2];
  backtrace(warmUp, 2);

  stack_t stack = {};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action = {};
  action.sa_handler = OnFatalSignal;
  // A second fault while the report is written must end the process, not
  // enter the handler again (it would wait for itself).
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  bool installed = true;
  for (int signal : kFatalSignals) {
    if (sigaction(signal, &action, nullptr) != 0) installed = false;
  }
  return installed;
}
