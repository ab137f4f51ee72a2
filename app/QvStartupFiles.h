// Small files in the working folder that the main frame writes or clears
// while it starts and closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

extern const char* const kQvProjectConfigFile;  // "qv_project.cfg"
extern const char* const kQvReportsFolder;      // "Reports"

// Rewrites the project file with its one line "<PROJECT %s PROJECT>\n",
// whole or not at all; false when it cannot be written.
bool QvWriteProjectConfig(const std::string& path, const std::string& projectFolder);

// The folder part of a path, without the trailing separator ("" for a bare
// name, "/" for a file at the root).
std::string QvFolderOf(const std::string& path);

// The files (not folders) directly in a folder, sorted by name.
std::vector<std::string> QvListFiles(const std::string& folder);

// Deletes every file of the reports folder, logging "Removing <path>" before
// and " Done\n" after each attempt; a file that cannot be deleted stays.
void QvEmptyReportsFolder(const std::string& folder, const std::function<void(const char*)>& log);

// The text of a start-up failure over a data file: the failure's own line,
// then the file (under the working folder) and why it was not taken: missing,
// or there but not readable as what it should be.
std::string QvDataFileFailureText(const std::string& failure, const std::string& workFolder,
                                  const std::string& file, bool exists, const std::string& wanted);
