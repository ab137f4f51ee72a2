// The help page's address and the browser that opens it.
#pragma once

#include <string>
#include <vector>

// A file:// address of an absolute path, with the characters an address may
// not hold (blanks, "%", "#", "?", non-ASCII bytes ...) percent-encoded.
std::string QvFileAddress(const std::string& path);

// The command line that opens the address in the browser named by a
// BROWSER-style setting: the first entry of its ":"-separated list, split at
// blanks, with "%s" replaced by the address or the address appended when
// the entry has no "%s". Empty when the setting names no browser.
std::vector<std::string> QvBrowserCommand(const std::string& browserSetting,
                                          const std::string& address);
