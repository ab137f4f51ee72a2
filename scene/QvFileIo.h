// File and number helpers shared by the scene files, the backup and the
// counters files. Numbers are formatted and parsed without the C locale, so a
// file written under a locale with a decimal comma reads back anywhere.
// Files are replaced only once their new content is completely on disk.
#pragma once

#include <functional>
#include <string>

// Appends value as "%f" would in the "C" locale: fixed point, six decimals.
void QvAppendFixed(std::string& out, double value);
// Appends value in decimal.
void QvAppendInt(std::string& out, long value);
// The same as new strings, for attribute values.
std::string QvFixedText(double value);
std::string QvIntText(long value);

// The longest numeric prefix of text after leading blanks, as the standard
// conversions take it; 0 when there is none or text is null.
long QvParseLong(const char* text);
double QvParseDouble(const char* text);

// Reads a whole file. False, with a reason in error, when it cannot be read.
bool QvReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr);

// Which file a path named: its device and inode, the same for every name and
// link of one file.
struct QvFileIdentity {
  unsigned long long device = 0, inode = 0;
  bool operator==(const QvFileIdentity& o) const { return device == o.device && inode == o.inode; }
};

// Reads a whole regular file of at most maxBytes bytes, for the files a user
// may hand the program from anywhere. False, with a reason in error, when it
// cannot be read, is no regular file (a device, pipe or folder, which might
// never end), is larger than maxBytes, or the memory for it cannot be had.
// identity, when given, receives the file's identity as it was opened.
bool QvReadRegularFile(const std::string& path, std::string& out, size_t maxBytes,
                       std::string* error = nullptr, QvFileIdentity* identity = nullptr);

// Writes data to path so that a failure leaves the previous file as it was:
// a regular file is written to a temporary file beside it, flushed to disk
// and renamed over the old one; a device or pipe (nothing to rename over) is
// written in place. False, with a reason in error, when any step fails; a
// partial temporary file is removed.
bool QvWriteFileAtomic(const std::string& path, const std::string& data,
                       std::string* error = nullptr);
// The same for writers that open the file by its name themselves (image
// libraries): write is called with the name to write, a temporary file
// beside path for a regular file, and the temporary file replaces path only
// when write returned true and it is on disk. A device or pipe is handed to
// write by its own name.
bool QvReplaceFileByWriter(const std::string& path,
                           const std::function<bool(const std::string& name)>& write,
                           std::string* error = nullptr);

// The name of the temporary file written beside a file of the given name
// (without folder) before it replaces it: hidden, a pattern for mkstemp, and
// never longer than the longest name a folder takes, whatever the name's
// length.
std::string QvTemporaryNameBeside(const std::string& name);

// The name part of a path (after the last '/'), its extension in lower case
// (without the dot, empty when none) and the path without its extension.
std::string QvFileNameOf(const std::string& path);
// The folder part of a path: "." when it has no '/', "/" for a file at the
// root.
std::string QvParentFolder(const std::string& path);
std::string QvLowerExtension(const std::string& path);
// A reader's reason for refusing file, for a message that names the file
// already: "<file>:12: text" is "line 12: text", "<file>: text" is "text";
// any other reason is returned as it is.
std::string QvReasonWithoutPath(const std::string& reason, const std::string& file);

// The user's home folder ($HOME), "/" when it is not set.
std::string QvHomeFolder();
// The process's working folder, "." when it cannot be had.
std::string QvCurrentFolder();

// The three lines of the counters file "qv_dynamic.cfg": the start count, the
// crash count and whether a named scene is being worked on.
std::string QvCountersFileText(int startCount, int crashCount, int workingScene);
