// Temporary files and folders that a killed run may leave behind, and their
// clean-up.
//
// Every temporary file or folder the program makes is held by its maker with
// an exclusive flock(2) for as long as it lives: the atomic writer's
// ".orvex-tmp-XXXXXX" files, the downloads' "~N" files in the program folder
// and the collection's page folders "orvex-pages-XXXXXX" in the system's
// temporary folder. The lock, not a process id in the name (ids are reused),
// tells a leftover from a file in use: the lock goes with the last descriptor
// of its maker, so a killed run's leftovers are free to take. Once locked, a
// maker checks that the name still is its file (a clean-up may have removed
// the name between its creation and the lock) and starts again otherwise.
//
// At start the program and the tools remove the leftovers nobody holds. Lock
// files ("*.lock") are never touched.
#pragma once

#include <string>

namespace orvex {

// Holds the open file or folder `fd` made under `path`: takes its exclusive
// lock (waiting the moment a clean-up may hold it) and checks that `path`
// still names it. False when the name is gone or names another file; the
// lock then is to be dropped by closing fd. The lock lasts while fd (or a
// duplicate) is open.
bool HoldTemporary(int fd, const std::string& path);

// Opens and holds the folder `path` (HoldTemporary); the descriptor, or -1.
int HoldFolder(const std::string& path);

// Removes from `folder` the regular files named ".orvex-tmp-*" or "~" and
// digits that nobody holds. Returns how many were removed.
int RemoveLeftoverFiles(const std::string& folder);

// Removes from `root` (default: the system's temporary folder) the folders
// named "orvex-pages-*" that nobody holds, with their content. Returns how
// many were removed.
int RemoveLeftoverPageFolders(const std::string& root = "");

// Flushes the folder holding `path` (after a rename into it), so the new name
// survives a crash. False when the flush fails or the folder cannot be opened
// (a folder that may not be read counts as flushed: nothing more can be done).
bool SyncFolderOf(const std::string& path);

}  // namespace orvex
