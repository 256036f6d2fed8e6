// Replacing a file as a whole.
//
// Every file the program writes (draw files, test stores, settings, results,
// archives) is replaced through these routines: the content goes to a new
// temporary file in the same folder, is flushed to disk, and only then renamed
// over the old name. A failure at any step leaves the old file whole and no
// temporary file behind, and is reported to the caller.
#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Writes `bytes` as the whole content of `path`. Returns false (old file
// untouched) when the temporary file cannot be created, a write or the flush
// fails, or the rename fails. An existing file's permission bits are kept.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes all the bytes to an open file descriptor, resuming after short or
// interrupted writes. Returns false when a write fails.
bool WriteAllToFd(int fd, std::string_view bytes);

}  // namespace orvex
