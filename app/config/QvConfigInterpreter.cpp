// The interpreter of the configuration language: a file is words separated
// by white space, read one at a time; a word that is a keyword runs its
// action, which reads its own arguments, and any other word is passed over.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/QvFrameCore.h"
#include "app/config/QvConfigRun.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The same file however it was named.
std::string RunKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  return error ? path : full.string();
}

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
  while (NextWord(word, kWordLength)) {
    if (word == closing) return true;
    words.push_back(word);
  }
  return false;
}

void QvFrameCore::ExecuteConfigFile(const char* path) {
  const std::string name = path ? path : "";
  // A file that executes itself, directly or through others, would nest
  // without end: a file already running is not entered again.
  const std::string key = RunKey(name);
  for (const std::string& running : m_configRuns) {
    if (RunKey(running) == key) {
      Log("Not executing " + name + ": it is running already\n");
      return;
    }
  }
  const bool outermost = m_configRuns.empty();
  if (outermost && m_scene) m_scene->m_renderSuspended = 1;
  Log("Executing " + name + "\n");

  std::string text;
  if (!QvReadWholeFile(name, text)) {
    Log("Couldn't find the specified .cfg file\n");
  } else {
    m_configRuns.push_back(name);
    QvConfigRun run(*this, std::move(text), QvConfigFolderPrefix(name));
    std::string word;
    while (run.NextWord(word, QvConfigRun::kKeywordLength)) QvRunConfigKeyword(run, word);
    m_configRuns.pop_back();
  }
  if (outermost && m_scene) m_scene->m_renderSuspended = 0;
}
