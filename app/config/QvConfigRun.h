// One run of a configuration file: its words, read one at a time, and the
// folder its skin images are found in. Numbers are read in the "C" form
// whatever the user's locale; a read that fails consumes nothing, so the
// word that stopped it is read again as the next word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QvFrameCore;

class QvConfigRun {
 public:
  QvConfigRun(QvFrameCore& frame, std::string text, std::string prefix)
      : m_frame(frame), m_text(std::move(text)), m_prefix(std::move(prefix)) {}

  // The next word, cut to maxLength characters; false at the end.
  bool NextWord(std::string& word, size_t maxLength);
  bool ReadInt(int& value);
  bool ReadFloat(float& value);
  // n integers; all or none: on a failure nothing more is read.
  bool ReadInts(int* values, int n);
  // Words up to the closing word, which is consumed. False when the file
  // ends first.
  bool ReadBlock(const char* closing, std::vector<std::string>& words);

  QvFrameCore& Frame() { return m_frame; }
  const std::string& Prefix() const { return m_prefix; }

  // A word where a keyword is expected, and any other word.
  static constexpr size_t kKeywordLength = 99;
  static constexpr size_t kWordLength = 999;

 private:
  void SkipSpace();

  QvFrameCore& m_frame;
  std::string m_text;
  size_t m_pos = 0;
  std::string m_prefix;
};

// The folder part of a path followed by "/"; empty for a bare file name,
// which is found in the working folder.
std::string QvConfigFolderPrefix(const std::string& path);

// Runs the keyword's action when the word is one; false for any other word.
bool QvRunConfigKeyword(QvConfigRun& run, const std::string& word);

// Words joined with single blanks.
std::string QvJoinWords(const std::vector<std::string>& words);
