#include "scene/QvFileIo.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

void QvAppendFixed(std::string& out, double value) {
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (res.ec == std::errc()) {
    out.append(buf, res.ptr);
  } else {
    out += "0.000000";
  }
}

void QvAppendInt(std::string& out, long value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

std::string QvFixedText(double value) {
  std::string s;
  QvAppendFixed(s, value);
  return s;
}

std::string QvIntText(long value) {
  std::string s;
  QvAppendInt(s, value);
  return s;
}

namespace {

// The "C" numeric conventions, whatever locale the user runs under.
locale_t CLocale() {
  static const locale_t c = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

long QvParseLong(const char* text) {
  if (!text) return 0;
  return std::strtol(text, nullptr, 10);
}

double QvParseDouble(const char* text) {
  if (!text) return 0.0;
  return ::strtod_l(text, nullptr, CLocale());
}

bool QvReadWholeFile(const std::string& path, std::string& out, std::string* error) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // Read at the file's size in one go; a file that grows meanwhile (or a
  // pipe) is read on in blocks.
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.resize(static_cast<size_t>(st.st_size));
    out.resize(std::fread(&out[0], 1, out.size(), f));
  }
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  if (!ok && error) *error = std::strerror(errno);
  std::fclose(f);
  return ok;
}

bool QvReadRegularFile(const std::string& path, std::string& out, size_t maxBytes,
                       std::string* error, QvFileIdentity* identity) {
  out.clear();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    out.clear();
    return false;
  };
  // Opened without waiting: a pipe would otherwise block the open itself
  // until some writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(statted && S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return refuse(std::strerror(errno));
  }
  if (identity) {
    identity->device = static_cast<unsigned long long>(st.st_dev);
    identity->inode = static_cast<unsigned long long>(st.st_ino);
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    std::fclose(f);
    return refuse("larger than " + std::to_string(maxBytes) + " bytes");
  }
  bool ok = true;
  try {
    out.resize(static_cast<size_t>(st.st_size));
    out.resize(std::fread(&out[0], 1, out.size(), f));
    // A file that grew since: what fits under the limit is read, more is
    // refused.
    char buf[1 << 16];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      if (out.size() + n > maxBytes) {
        ok = false;
        if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
      } else {
        out.append(buf, n);
      }
    }
    if (ok && std::ferror(f)) {
      ok = false;
      if (error) *error = std::strerror(errno);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    if (error) *error = "not enough memory to read it";
  } catch (const std::length_error&) {
    ok = false;
    if (error) *error = "not enough memory to read it";
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

namespace {

bool WriteAll(int fd, const std::string& data, std::string* error) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::strerror(errno);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string QvParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

bool Failed(std::string* error) {
  if (error) *error = std::strerror(errno);
  return false;
}

// Flushes a written file to disk.
bool SyncFile(const std::string& name, std::string* error) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) return Failed(error);
  const bool ok = ::fsync(fd) == 0 || Failed(error);
  ::close(fd);
  return ok;
}

}  // namespace

std::string QvTemporaryNameBeside(const std::string& name) {
  // A name of up to 255 bytes is legal; the temporary one must be too, so
  // a long name gives only its start to it (mkstemp's six letters keep
  // temporary files apart).
  constexpr size_t kNameMax = 255;
  const std::string tail = ".tmpXXXXXX";
  const size_t room = kNameMax - 1 - tail.size();
  return "." + name.substr(0, std::min(name.size(), room)) + tail;
}

bool QvReplaceFileByWriter(const std::string& path,
                           const std::function<bool(const std::string& name)>& write,
                           std::string* error) {
  if (path.empty()) {
    if (error) *error = "empty file name";
    return false;
  }
  // Write through a symbolic link to the file it names, so the link stays.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::vector<char> real(4096 + 1);
    if (::realpath(path.c_str(), real.data())) target = real.data();
  }
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    if (error) *error = "is a folder";
    return false;
  }
  // A device or a pipe cannot be replaced: it is written directly.
  if (exists && !S_ISREG(st.st_mode)) {
    errno = EIO;
    if (write(target)) return true;
    if (error && error->empty()) *error = std::strerror(errno);
    return false;
  }

  std::string temp = QvParentFolder(target) + "/" + QvTemporaryNameBeside(QvFileNameOf(target));
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Failed(error);
  const std::string name = pattern.data();
  // mkstemp makes the file private; give it the old file's mode, or the one
  // a plain create would have.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  errno = EIO;
  bool ok = write(name);
  if (!ok && error && error->empty()) *error = std::strerror(errno);
  ok = ok && SyncFile(name, error);
  ok = ok && (std::rename(name.c_str(), target.c_str()) == 0 || Failed(error));
  if (!ok) ::unlink(name.c_str());
  return ok;
}

bool QvWriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
  return QvReplaceFileByWriter(
      path,
      [&data, error](const std::string& name) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) return Failed(error);
        bool ok = WriteAll(fd, data, error);
        if (::close(fd) != 0 && ok) ok = Failed(error);
        return ok;
      },
      error);
}

std::string QvFileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string QvLowerExtension(const std::string& path) {
  const std::string name = QvFileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string QvReasonWithoutPath(const std::string& reason, const std::string& file) {
  if (file.empty() || reason.compare(0, file.size(), file) != 0 || reason.size() == file.size() ||
      reason[file.size()] != ':')
    return reason;
  std::string rest = reason.substr(file.size() + 1);
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits > 0 && digits < rest.size() && rest[digits] == ':') rest = "line " + rest;
  const size_t start = rest.find_first_not_of(' ');
  return start == std::string::npos ? reason : rest.substr(start);
}

std::string QvHomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

std::string QvCurrentFolder() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}
