// The program's working folder: the user's application-data folder, where
// every relative file name (configuration, log, history, backups and the
// data tree "Data") resolves for the whole run.
//
// The installed data tree is read-only and shared; each user gets a copy in
// the working folder, made at the first start and completed at later starts.
// A file the user (or the program, on the user's behalf) has changed is never
// overwritten: the working folder keeps a manifest of what was provided, with
// a hash of each file as provided, so that a file still equal to what we put
// there can be updated when the installation changes it, and any other file
// is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Name of the sub-folder of the installed "Data" whose files belong at the
// top of the working folder (qorvane.cfg, qv_hotkeys.cfg, tips.xml, ...)
// rather than inside its "Data".
extern const char* const kQvTopFilesFolder;  // "Top"
// The manifest of provided files, at the top of the working folder.
extern const char* const kQvProvidedManifest;  // ".qv_provided"

// $XDG_DATA_HOME/qorvane, or $HOME/.local/share/qorvane when XDG_DATA_HOME is
// unset, empty or relative (the XDG rule); the password database stands in
// for an unset HOME. No trailing separator.
std::string QvUserDataFolder();

// The installed data tree: "Data" beside the program when it is a folder,
// else the fallback (the source tree's Data) when that is a folder, else "".
std::string QvFindInstalledData(const std::string& programFolder, const std::string& fallback);

struct QvProvisionReport {
  int added = 0;                    // files that were missing and are now there
  int updated = 0;                  // files still as provided, replaced by a newer installed one
  int kept = 0;                     // files the user changed (or made), left alone
  std::vector<std::string> errors;  // one line per file or folder that failed
};

// Provides the working folder from the installed tree: installed/<rel> goes
// to work/Data/<rel>, installed/Top/<rel> to work/<rel>. Creates the folders
// it needs. Never removes anything.
QvProvisionReport QvProvideDataTree(const std::string& installedData,
                                    const std::string& workFolder);

// 64-bit FNV-1a of a file's bytes; false when it cannot be read.
bool QvHashFile(const std::string& path, std::uint64_t* hash);
