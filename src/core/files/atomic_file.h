// Replacing a file as a whole.
//
// Every file the program writes (draw files, test stores, settings, results,
// archives) is replaced through these routines: the content goes to a new
// temporary file in the same folder, is flushed to disk, and only then renamed
// over the old name. A failure at any step leaves the old file whole and no
// temporary file behind, and is reported to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex {

// Writes `bytes` as the whole content of `path`. Returns false (old file
// untouched) when the temporary file cannot be created, a write or the flush
// fails, or the rename fails; after the rename the folder is flushed too, and
// a failure there is reported as well (the file then is new). An existing
// file's permission bits are kept. The temporary ".orvex-tmp-XXXXXX" beside
// the file is held while it lives (core/files/held_files.h).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The steps of WriteFileAtomically, for tests that end a writer between them.
enum class AtomicWriteStep { TemporaryMade, HalfWritten, Synced, Renamed, BeforeFolderSync };
using AtomicWriteProbe = void (*)(AtomicWriteStep);
// Called at each step when set (tests only; nullptr in the program). With a
// probe set the content is written in two halves.
void SetAtomicWriteProbe(AtomicWriteProbe probe);

// True when WriteFileAtomically could replace `path` as far as can be told
// before writing: the name is free or a regular file, and its folder is
// writable. A folder or FIFO of that name, or a read-only folder, gives false.
bool CanReplaceFile(const std::string& path);

// Why the last WriteFileAtomically or CanReplaceFile of this thread failed:
// the system's error number of the step that failed (ENOSPC, EFBIG, EACCES,
// ...), kWriteErrorNotRegular for a name held by a folder, a FIFO or a
// device; 0 after a success or when no step named a cause.
constexpr int kWriteErrorNotRegular = -1;
int LastWriteError();
// The cause as the messages show it (CP932): a short Japanese text followed
// by the system's own words, e.g. "ディスクの空きがありません(No space left on
// device)"; empty for 0.
std::string WriteErrorText(int error);
// The system's own words for the tools' messages: strerror, or "not a
// regular file"; empty for 0.
std::string WriteErrorWords(int error);

// What ReadStoredFile found.
enum class StoredFileRead {
  Ok,          // bytes hold the whole file
  Missing,     // no such file
  NotRegular,  // a folder, a FIFO, a device, a socket: never opened for reading
  TooLarge,    // larger than the caller's limit: nothing was read
  Failed,      // it could not be opened or read
};

// Reads a whole regular file of at most `maxSize` bytes. Anything else is
// refused before a byte is read: the file is opened without waiting (a FIFO
// never blocks the caller) and its kind and size are checked first. On
// anything but Ok `bytes` is left as it was.
StoredFileRead ReadStoredFile(const std::string& path, std::string& bytes,
                              std::uint64_t maxSize = UINT64_MAX);

// Reads a whole regular file (ReadStoredFile without a size limit). Returns
// false when it is missing, not a regular file, or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes all the bytes to an open file descriptor, resuming after short or
// interrupted writes. Returns false when a write fails.
bool WriteAllToFd(int fd, std::string_view bytes);

}  // namespace orvex
