// File routines: the settings file, tables as delimited text, whole-file
// buffers, the charset an HTML page declares, error-log entries, path
// routines, volume information, file times and attributes.
//
// File names are used as given, so a bare name means the working folder (the
// program folder). Path routines accept both '\' and '/' as separators and
// are double-byte aware: a CP932 double-byte character whose second byte is
// 0x5C is no separator. '/' never is a second byte, so it always separates
// (paths of the running system are UTF-8 and use '/'). Routines that hand a
// name to the operating system take '\' separators as '/'.
//
// No routine here throws or shows a message; failures come back as results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/time/clock.h"

namespace orvex {

// ---- Settings file ("set.ini") ---------------------------------------------
//
// One setting per line: name, "=", value. Lines whose trimmed text begins with
// "//" are comments; a line is a setting line when it holds "=" after its
// first character. Names and values are trimmed (blanks and control
// characters) when compared and returned; names are case-sensitive; the first
// setting line whose trimmed name equals the trimmed key designates the key.
// Other lines stay untouched. Lines are written with CR LF; CR, LF and CR LF
// are accepted when read. The file is created empty when it is missing.

// value := the key's trimmed value, "" when there is none. False (value "")
// when the file can neither be found nor created, or cannot be read.
bool ReadSetting(const std::string& file, const std::string& key, std::string& value);

// Sets the key's value on its line (name kept as it stood; an empty value is
// stored as one blank so the line stays a setting line), or appends
// key + "=" + value. The value is trimmed and any CR or LF in it removed. The
// file is replaced atomically; false when it cannot be read or written (the
// old file then stays whole).
bool WriteSetting(const std::string& file, const std::string& key, const std::string& value);

// value := "int of" the key's value (0 for a missing key or a value that is no
// number; always written). True when the value text is not empty.
bool ReadSettingInt(const std::string& file, const std::string& key, int& value);
bool WriteSettingInt(const std::string& file, const std::string& key, int value);

// ---- Whole files ---------------------------------------------------------

// Writes one line (ended by CR LF) per row, its cells joined by the delimiter,
// without quoting; with the header flag a first line of header cells, one for
// each cell of the first row (missing header cells are empty). Nothing is
// written and false returned when the table has no rows or its first row no
// cells. The file is replaced atomically; false when that fails.
bool SaveTableText(const std::vector<std::vector<std::string>>& table, const std::string& file,
                   char delimiter, bool withHeader, const std::vector<std::string>& header);

// Size in bytes of the first file or folder matching the name (the wildcards
// '*' and '?' allowed); a folder counts 0; -1 when none matches. Sizes beyond
// the int range give INT_MAX.
int FileSizeOf(const std::string& file);

// A buffer handed to the caller: its content followed by one byte 0.
using FileBuffer = std::unique_ptr<std::uint8_t[]>;

// Reads the whole file into a new buffer of size + 1 bytes whose last byte is
// 0; size := the file's size. Null when the file cannot be opened (size not
// written) or its size cannot be found or it cannot be read whole (size -1).
FileBuffer LoadFileBuffer(const std::string& file, int& size);

// Writes the bytes as the whole file: missing folders of the name are created,
// a read-only file is made writable, and the file is replaced atomically. True
// when the file's size afterwards equals the length.
bool SaveFileBuffer(const void* buffer, std::size_t length, const std::string& file);

// The character-set name an HTML file declares in its first 512 bytes, lower
// case: the text between the word charset (any letter case) and the next
// double quote with every "=" deleted and trimmed ("shift_jis" for
// charset=Shift_JIS"); a name in double or single quotes right after the
// equals sign (charset="UTF-8", charset='UTF-8') is taken from inside the
// quotes. "" when the file cannot be read or does not hold the word.
std::string SniffHtmlCharset(const std::string& file);

// Appends an entry to the log file (created when missing):
//   "\n\nStatus:\n -Time      : <yyyy/mm/dd h:nn:ss>\n -Phase     : <phase>"
//   "\n -Message   : <message>"
// with the local time of the clock in force; a line after the time (which
// begins with its own "\n") goes between the time and the phase. False when the
// file cannot be opened or written.
bool AppendStatusLog(const std::string& logFile, const std::string& phase,
                     const std::string& message, const std::string& lineAfterTime = {});
// The time as the error log writes it: "2014/01/07 21:05:09" (hour without a
// leading zero).
std::string StatusLogTime(const LocalDateTime& t);

// ---- Paths ---------------------------------------------------------------

// Flag set: the last component of the path (trailing separators ignored).
// Flag clear: the part before it without the separator between them; "" when
// the last component begins at the first or second character.
std::string LastPathPart(const std::string& path, bool last);

// The folder of a path; the folder of an existing folder is the folder itself.
// With the flag set it ends with a separator when that folder exists or is a
// root; with the flag clear it has none (except the file system's root "/").
std::string FolderOf(const std::string& path, bool withBackslash);

// 1 for a drive root ("X:" or "X:\") and the file system's root ("/"), 2 for
// the root of a network share ("\\server\share", "//server/share", with or
// without a final separator), 0 otherwise and for the empty path.
int DriveRootKind(const std::string& path);

// The path with a separator added when it is a root or an existing folder.
std::string AddSlashIfDir(const std::string& path);

// add: appends a separator unless the last character already is one
// (the path's own kind: '\' when its last separator is '\' or it starts with a
// drive "X:", else '/'); remove: deletes one final separator. The last
// character is taken as a whole double-byte character.
std::string TrailingBackslash(const std::string& path, bool add);

// The path as the operating system takes it: separators '\' become '/'.
std::string NativePath(const std::string& path);

// ---- Volumes, file times, attributes ---------------------------------------

struct FileSystemInfo {
  std::string volumeLabel;       // the volume's label ("" when it has none)
  std::uint32_t serialNumber = 0;
  std::uint32_t maxComponentLength = 0;
  std::string fileSystemName;    // "ext4", "tmpfs", ...
  bool compressed = false;
  std::string serialText;        // "%08X" of the serial number
  int serialHigh = 0;            // upper 16 bits of the serial number
  int serialLow = 0;             // lower 16 bits
};

// Fills the record for the volume that holds the path. The serial number is
// the file system's id (statvfs f_fsid, its two 32-bit halves combined by
// exclusive or); the label comes from /dev/disk/by-label when the volume has
// one, the file-system name from the mount table. False when the system call
// fails, and then the texts are empty and the numbers 0.
bool GetVolumeInfo(const std::string& rootPath, FileSystemInfo& info);

// File attributes in the platform's bit values, which packed containers store.
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrHidden = 0x02;
constexpr std::uint32_t kAttrSystem = 0x04;
constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr std::uint32_t kAttrNormal = 0x80;

// The attributes of a file or folder: directory for a folder, archive for a
// regular file, system for devices, pipes and sockets, read-only when no write
// permission bit is set, hidden when the name begins with "." (and normal
// alone when none applies). False when the file cannot be found.
bool GetFileAttributesOf(const std::string& file, std::uint32_t& attributes);
// Sets the attributes as far as the system allows: read-only clears every
// write permission bit, anything else gives the owner write permission back.
// Hidden and system have no equivalent and are ignored.
bool SetFileAttributesOf(const std::string& file, std::uint32_t attributes);

// Opens the file for reading (-3 when that fails), reads its creation and
// last-write times (-1 when that fails) and its attributes (-2 when that
// fails); 0 on success. The creation time is the file's birth time where the
// file system records one (statx), else the time of its last status change.
int GetFileTimes(const std::string& file, FileTime& creation, FileTime& lastWrite,
                 std::uint32_t& attributes);

// Makes the file writable and deletes it; the result is that of the deletion.
bool ForceDeleteFile(const std::string& file);

}  // namespace orvex
