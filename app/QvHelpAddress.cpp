/*
 * Turns a file path into an address and a browser setting into the words of a command line. Both
 * functions work on strings alone: they neither look at the file nor start the browser.
 */
#include "app/QvHelpAddress.h"

#include <cstdio>

namespace {

bool KeptInAddress(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '/':
    case '-':
    case '_':
    case '.':
    case '~':
      return true;
    default:
      return false;
  }
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

std::string QvFileAddress(const std::string& path) {
  std::string address = "file://";
  for (unsigned char c : path) {
    if (KeptInAddress(c)) {
      address += static_cast<char>(c);
    } else {
      char escaped[4];
      // A blank becomes "%20". The byte has to be unsigned: a negative char would print as more
      // than two digits and be cut off by the four-byte buffer.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      address += escaped;
    }
  }
  return address;
}

std::vector<std::string> QvBrowserCommand(const std::string& browserSetting,
                                          const std::string& address) {
  // Without a ":" the whole setting is taken. "a %s:b" gives the words "a" and the address.
  const std::string first = browserSetting.substr(0, browserSetting.find(':'));
  std::vector<std::string> words = Words(first);
  if (words.empty()) return words;
  bool placed = false;
  for (std::string& word : words) {
    for (size_t at = word.find("%s"); at != std::string::npos; at = word.find("%s", at)) {
      word.replace(at, 2, address);
      // Continues behind the inserted address, so a "%s" within it is not replaced again.
      at += address.size();
      placed = true;
    }
  }
  if (!placed) words.push_back(address);
  return words;
}
