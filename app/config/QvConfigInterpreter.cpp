// The interpreter of the configuration language: a file is words separated
// by white space, read one at a time; a word that is a keyword runs its
// action, which reads its own arguments, and any other word is passed over.
#include <sys/stat.h>

#include <algorithm>

#include "app/QvFrameCore.h"
#include "app/config/QvConfigRun.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bounds on what one run reads, so that no file (a device, a huge file, a
// file that executes itself through links, files that execute each other
// many times over) can hold the program or its memory. The shipped files
// nest three deep, are a few kilobytes each and run once per start.
constexpr size_t kMaxFileBytes = size_t(16) << 20;  // one file
constexpr size_t kMaxRunBytes = size_t(64) << 20;   // all files of one outermost run
constexpr size_t kMaxNesting = 32;                  // files inside each other
constexpr int kMaxFilesPerRun = 1000;               // files of one outermost run

// A block keeps at most this many characters of its words; the rest of it
// is read to its closing word and passed over.
constexpr size_t kMaxBlockChars = 64 * 1024;
// Buttons, menus, menu items and key bindings one outermost run makes (the
// shipped files make about 200); each is looked up among those before it.
constexpr int kMaxBlocksPerRun = 10000;

}  // namespace

std::string QvConfigFolderPrefix(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash) + "/";
}

std::string QvJoinWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

void QvConfigRun::SkipSpace() {
  while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
}

bool QvConfigRun::NextWord(std::string& word, size_t maxLength) {
  SkipSpace();
  if (m_pos >= m_text.size()) return false;
  const size_t start = m_pos;
  while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) ++m_pos;
  word = m_text.substr(start, std::min(m_pos - start, maxLength));
  return true;
}

bool QvConfigRun::ReadInt(int& value) {
  const size_t start = m_pos;
  SkipSpace();
  size_t i = m_pos;
  bool negative = false;
  if (i < m_text.size() && (m_text[i] == '-' || m_text[i] == '+')) negative = m_text[i++] == '-';
  if (i >= m_text.size() || !IsDigit(m_text[i])) {
    m_pos = start;
    return false;
  }
  long long number = 0;
  for (; i < m_text.size() && IsDigit(m_text[i]); ++i) {
    // Past the 32-bit range the value stays at its limit.
    if (number <= 2147483648LL) number = number * 10 + (m_text[i] - '0');
  }
  if (negative) number = -number;
  if (number > 2147483647LL) number = 2147483647LL;
  if (number < -2147483648LL) number = -2147483648LL;
  value = static_cast<int>(number);
  m_pos = i;
  return true;
}

bool QvConfigRun::ReadFloat(float& value) {
  const size_t start = m_pos;
  SkipSpace();
  size_t i = m_pos;
  if (i < m_text.size() && (m_text[i] == '-' || m_text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < m_text.size() && IsDigit(m_text[i])) ++i, ++digits;
  if (i < m_text.size() && m_text[i] == '.') {
    ++i;
    while (i < m_text.size() && IsDigit(m_text[i])) ++i, ++digits;
  }
  if (digits == 0) {
    m_pos = start;
    return false;
  }
  if (i < m_text.size() && (m_text[i] == 'e' || m_text[i] == 'E')) {
    size_t j = i + 1;
    if (j < m_text.size() && (m_text[j] == '-' || m_text[j] == '+')) ++j;
    if (j < m_text.size() && IsDigit(m_text[j])) {
      while (j < m_text.size() && IsDigit(m_text[j])) ++j;
      i = j;
    }
  }
  value = static_cast<float>(QvParseDouble(m_text.substr(m_pos, i - m_pos).c_str()));
  m_pos = i;
  return true;
}

bool QvConfigRun::ReadInts(int* values, int n) {
  // The numbers read before a failure stay consumed; the word that stopped
  // the read does not.
  for (int i = 0; i < n; ++i)
    if (!ReadInt(values[i])) return false;
  return true;
}

bool QvConfigRun::ReadBlock(const char* closing, std::vector<std::string>& words) {
  std::string word;
  size_t kept = 0;
  bool dropped = false;
  while (NextWord(word, kWordLength)) {
    if (word == closing) return true;
    if (kept + word.size() > kMaxBlockChars) {
      if (!dropped) {
        m_frame.Log("A block closed by " + std::string(closing) + " is longer than " +
                    std::to_string(kMaxBlockChars) + " characters: the rest is passed over\n");
      }
      dropped = true;
      continue;
    }
    kept += word.size() + 1;
    words.push_back(word);
  }
  return false;
}

void QvFrameCore::ExecuteConfigFile(const char* path) {
  const std::string name = path ? path : "";
  const bool outermost = m_configRuns.empty();
  if (outermost) {
    m_configFilesRun = 0;
    m_configBytesRun = 0;
    m_configBlocksRun = 0;
  }
  auto refuse = [&](const std::string& why) { Log("Not executing " + name + ": " + why + "\n"); };
  // A file is known by its device and inode, so that no other name or link
  // of a file already running enters it again.
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists) {
    const QvFileIdentity id{static_cast<unsigned long long>(st.st_dev),
                            static_cast<unsigned long long>(st.st_ino)};
    if (std::find(m_configRuns.begin(), m_configRuns.end(), id) != m_configRuns.end())
      return refuse("it is running already");
    // A device or a pipe might never end.
    if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    if (size > kMaxFileBytes) {
      return refuse("it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
    if (size > kMaxRunBytes - m_configBytesRun) {
      return refuse("the files of this run would be larger than " +
                    std::to_string(kMaxRunBytes >> 20) + " MiB");
    }
    if (m_configRuns.size() >= kMaxNesting) {
      return refuse("files are nested more than " + std::to_string(kMaxNesting) + " deep");
    }
    if (m_configFilesRun >= kMaxFilesPerRun) {
      return refuse("this run has executed " + std::to_string(kMaxFilesPerRun) + " files already");
    }
  }
  if (outermost && m_scene) m_scene->m_renderSuspended = 1;
  Log("Executing " + name + "\n");

  std::string text, why;
  QvFileIdentity id;
  // Read within the same bounds (the file may have changed since).
  const size_t limit = std::min(kMaxFileBytes, kMaxRunBytes - m_configBytesRun);
  if (!exists || !QvReadRegularFile(name, text, limit, &why, &id)) {
    Log("Couldn't find the specified .cfg file\n");
    if (exists) Log(name + ": " + why + "\n");
  } else {
    ++m_configFilesRun;
    m_configBytesRun += text.size();
    m_configRuns.push_back(id);
    QvConfigRun run(*this, std::move(text), QvConfigFolderPrefix(name));
    std::string word;
    while (run.NextWord(word, QvConfigRun::kKeywordLength)) QvRunConfigKeyword(run, word);
    m_configRuns.pop_back();
  }
  if (outermost && m_scene) m_scene->m_renderSuspended = 0;
}

bool QvFrameCore::TakeConfigBlock() {
  if (m_configBlocksRun == kMaxBlocksPerRun) {
    Log("More than " + std::to_string(kMaxBlocksPerRun) +
        " buttons, menus, menu items and key bindings in one run: the rest are passed over\n");
  }
  if (m_configBlocksRun > kMaxBlocksPerRun) return false;
  return ++m_configBlocksRun <= kMaxBlocksPerRun;
}
