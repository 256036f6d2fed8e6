// The packed container: data made smaller before it is enciphered.
//
// Layout (all integers little-endian):
//
//   with header  without  width  content
//   0            -        8      creation time (FileTime, low half first), scrambled
//   8            -        8      last-write time (FileTime), scrambled
//   16           -        4      file attributes (32-bit), scrambled
//   20           0        4      plain length: byte count before any coding (signed 32-bit)
//   24           4        1      method: 1 = LZW code stream, 0 = stored as it is
//   25           5        rest   payload
//
// The payload is the data after run-length coding (when the writer chose it)
// and then LZW coding; when LZW gives up or there is nothing to code, the
// run-length output (or the data) itself with method 0. Whether run-length
// coding was applied and whether the header is there is not recorded: writer
// and reader agree on it by the use (every enciphered file uses both).
//
// The three header fields are each scrambled with ScrambleBytes, normalised,
// with parameters from the plain length b taken as an unsigned 32-bit u:
//   creation time    start u % 23 + 1, width u % 7 + 2, rotation u % 5 + 1
//   last-write time  start u % 19 + 3, width u % 6 + 1, rotation u % 3 + 4
//   attributes       start u % 17 + 2, width u % 4 + 3, rotation u % 7 + 2
// This rule fixes the format of the files shipped with the program (the sound
// bundle "wav"); tests/data/pack/ pins it.
//
// Buffers are returned as std::string: its size is the length, and its data()
// is followed by the 0 byte that lets a text content be read as a C string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/file_routines.h"
#include "core/time/clock.h"

namespace orvex {

// Status values of the packing routines.
inline constexpr int kPackOk = 0;
inline constexpr int kPackNoGain = -1;   // PackBuffer: container not shorter than the data
inline constexpr int kPackDamaged = -1;  // UnpackBuffer: damaged or not matching
inline constexpr int kPackFailed = -2;   // a file cannot be read, or memory ran out

// Shared cells through which the back/forward-test files hand their header
// values on (both header times land in the one time cell, last-write last).
extern FileTime PackFileTime;
extern std::uint32_t PackFileAttr;

bool IsZeroFileTime(FileTime t);

// Builds a container of `data`. With `header` and both times 0 and attributes
// 0, the current time (of the clock in force) stands for both times and
// archive (32) for the attributes. Status 0, or -1 when the container is not
// shorter than the data (it is complete and usable all the same), or -2 with
// no buffer when memory ran out or the data exceed what a container records.
std::optional<std::string> PackBuffer(std::string_view data, int& status, bool header, bool runLength,
                                      FileTime creation = 0, FileTime lastWrite = 0,
                                      std::uint32_t attributes = 0);

// Reads a container. Status 0; or -1 with no buffer when the container is
// shorter than its prefix, records a negative length or one more than 50 000
// times its own length, has an unknown method byte, or its payload does not
// decode within the bound of 1.7 times the recorded length plus 10 000 bytes;
// or -1 with the decoded buffer when only its length differs from the
// recorded one. The header fields go to the out arguments given (creation
// first, then last-write, so one cell passed for both ends with the
// last-write time).
std::optional<std::string> UnpackBuffer(std::string_view container, int& status, bool header, bool runLength,
                                        FileTime* creation = nullptr, FileTime* lastWrite = nullptr,
                                        std::uint32_t* attributes = nullptr);

// Packs a whole file with its times and attributes (values that cannot be
// read count as 0). Status -2 and no buffer when the file cannot be read;
// otherwise as PackBuffer. `fileSize` gets the file's size.
std::optional<std::string> PackFile(const std::string& fileName, int& fileSize, int& status, bool header,
                                    bool runLength);

// Developer routine: the file packed without header and run-length coding,
// its payload as lines of ten "\xhh" escapes, each line written as four
// blanks, a double quote, the escapes, a double quote and a line feed.
// Empty when the file cannot be read.
std::string FileToCodeLiteral(const std::string& fileName);

}  // namespace orvex
