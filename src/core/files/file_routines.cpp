/*
 * Reads and writes settings, tables, raw buffers and a status log, and answers questions about
 * paths, volumes, times and attributes for Windows-style names on a POSIX system. Paths may mix
 * '\' and '/', and a CP932 character can contain '\' as its second byte, so the path helpers walk
 * whole characters and NativePath produces the form the system calls take. A settings access loads
 * all lines, finds the key's line and, for a write, replaces the file as a whole. Attribute words
 * are derived from mode bits and names, and volume data from the file-system statistics and the
 * mount table.
 */
#include "core/files/file_routines.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/files/atomic_file.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {

namespace {

// ---- Path characters -------------------------------------------------------

// Length of the character at byte i: 2 for a lead byte followed by a byte
// that may follow it, else 1. '/' can never be a second byte; '\' can.
std::size_t PathCharLen(const std::string& s, std::size_t i) {
  // The letter ソ is the bytes 0x83 0x5C. Taken together they are one character, so its 0x5C is not
  // mistaken for a separator. A lead byte at the very end counts as one character.
  if (i + 1 < s.size() && cp932::IsLeadByte(static_cast<unsigned char>(s[i])) &&
      cp932::IsTrailByte(static_cast<unsigned char>(s[i + 1]))) {
    return 2;
  }
  return 1;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Byte offsets of the single-byte characters of the path that are separators.
std::vector<std::size_t> SeparatorOffsets(const std::string& s) {
  // The offsets come out ascending, so callers take back() as the last separator.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = PathCharLen(s, i);
    if (n == 1 && IsSep(s[i])) out.push_back(i);
    i += n;
  }
  return out;
}

// Offset of the last character, or npos for the empty text.
std::size_t LastCharOffset(const std::string& s) {
  // The walk has to start at the front: seen from the end, a byte 0x5C could be a separator or the
  // second half of a character.
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < s.size(); i += PathCharLen(s, i)) last = i;
  return last;
}

bool EndsWithSep(const std::string& s) {
  // last + 1 == size means that the last character is a single byte, which a separator has to be.
  const std::size_t last = LastCharOffset(s);
  return last != std::string::npos && last + 1 == s.size() && IsSep(s[last]);
}

bool HasDrive(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' &&
         ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

char PreferredSep(const std::string& s) {
  // The path's last separator sets the style, so "a/b" is extended with '/'. Without one, "C:"
  // gets '\' and a plain name gets '/'.
  const auto seps = SeparatorOffsets(s);
  if (!seps.empty()) return s[seps.back()];
  return HasDrive(s) ? '\\' : '/';
}

// The folder part of a path: the text before its last separator or ":", with
// that separator unless it follows another separator or ":" (so "C:\a" gives
// "C:\", "\a" gives "\", "a\b\c" gives "a\b", "x.exe" gives "").
std::string FileDir(const std::string& path) {
  std::size_t cut = std::string::npos;  // offset of the last delimiter
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t n = PathCharLen(path, i);
    if (n == 1 && (IsSep(path[i]) || path[i] == ':')) cut = i;
    i += n;
  }
  if (cut == std::string::npos) return "";
  std::size_t len = cut + 1;
  // For "a\b\c" the cut is 3 and the separator is dropped, leaving 3 characters. For "C:\a" the
  // cut is 2, right after ':', so it stays and 3 characters remain.
  if (cut > 0 && IsSep(path[cut]) && !IsSep(path[cut - 1]) && path[cut - 1] != ':') len = cut;
  return path.substr(0, len);
}

bool IsExistingFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder.
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Expects a path already in native form. A link whose target is gone counts as missing.
bool Exists(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0;
}

// ---- Settings ------------------------------------------------------------

std::string JoinLines(const std::vector<std::string>& lines) {
  // The last line gets its line end too, and an empty list gives an empty text.
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// Creates the settings file empty when it is missing. False when it is
// missing and cannot be created.
bool EnsureFile(const std::string& native) {
  if (Exists(native)) return true;
  // Without O_TRUNC, a file that another process creates after the check above keeps its content.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Loading creates a missing file, so even a mere read of a setting can leave an empty file behind.
// On failure the lines stay untouched.
bool LoadSettingLines(const std::string& file, std::vector<std::string>& lines) {
  const std::string native = NativePath(file);
  if (native.empty() || !EnsureFile(native)) return false;
  std::string bytes;
  if (!ReadWholeFile(native, bytes)) return false;
  lines = SplitLines(bytes);
  return true;
}

// Index of the line that the key designates, -1 when none does.
int FindSettingLine(const std::vector<std::string>& lines, const std::string& key) {
  // Blanks around the key are ignored on both sides, letter case is not, and the first matching
  // line wins.
  const std::string k = cp932::Trim(key);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (cp932::Trim(line).rfind("//", 0) == 0) continue;
    const int eq = cp932::Pos("=", line);
    // Pos counts from 1 and gives 0 for no match, so this drops lines without "=" and lines that
    // start with it. In "size = 10" it gives 6, and the first 5 bytes trim to "size".
    if (eq <= 1) continue;
    if (cp932::Trim(line.substr(0, static_cast<std::size_t>(eq - 1))) == k) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string WithoutLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Dropping single bytes is fine in CP932 text, because no second byte of a character has the
    // value of CR or LF.
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

std::string Hex32(std::uint32_t v) { return cp932::Format("%08X", v); }

}  // namespace

// ---- Settings ----------------------------------------------------------------

bool ReadSetting(const std::string& file, const std::string& key, std::string& value) {
  // A key that is not found gives true with an empty value; false means that the file could not be
  // loaded.
  value.clear();
  std::vector<std::string> lines;
  if (!LoadSettingLines(file, lines)) return false;
  const int i = FindSettingLine(lines, key);
  if (i >= 0) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // The 1-based position of "=" is also the 0-based offset just after it: in "size = 10" offset
    // 6 leaves " 10", trimmed to "10".
    value = cp932::Trim(line.substr(static_cast<std::size_t>(cp932::Pos("=", line))));
  }
  return true;
}

bool WriteSetting(const std::string& file, const std::string& key, const std::string& value) {
  std::vector<std::string> lines;
  if (!LoadSettingLines(file, lines)) return false;
  // A line break inside the value would split the setting line in two.
  const std::string v = cp932::Trim(WithoutLineBreaks(value));
  const int i = FindSettingLine(lines, key);
  if (i >= 0) {
    std::string& line = lines[static_cast<std::size_t>(i)];
    const std::size_t eq = static_cast<std::size_t>(cp932::Pos("=", line) - 1);
    // The text left of "=" keeps its blanks. An empty value is stored as one blank, which
    // ReadSetting trims away again.
    line = line.substr(0, eq) + "=" + (v.empty() ? std::string(" ") : v);
  } else {
    lines.push_back(key + "=" + v);
  }
  return WriteFileAtomically(NativePath(file), JoinLines(lines));
}

bool ReadSettingInt(const std::string& file, const std::string& key, int& value) {
  std::string text;
  // The result can be ignored because a failed read leaves the text empty. The return value tells
  // whether there was a text, not whether it was a number.
  ReadSetting(file, key, text);
  value = cp932::IntOf(text, 0);
  return !text.empty();
}

bool WriteSettingInt(const std::string& file, const std::string& key, int value) {
  return WriteSetting(file, key, std::to_string(value));
}

// ---- Whole files ---------------------------------------------------------------

bool SaveTableText(const std::vector<std::vector<std::string>>& table, const std::string& file,
                   char delimiter, bool withHeader, const std::vector<std::string>& header) {
  // Refused before the file is touched, so an existing file survives an empty table.
  if (table.empty() || table.front().empty()) return false;
  std::string out;
  // Writes exactly count cells: missing ones become empty fields and surplus ones are dropped.
  // Cells go out unquoted, so they must not contain the delimiter or a line break.
  auto addLine = [&](const std::vector<std::string>& cells, std::size_t count) {
    for (std::size_t c = 0; c < count; ++c) {
      if (c > 0) out += delimiter;
      if (c < cells.size()) out += cells[c];
    }
    out += "\r\n";
  };
  // The header is fitted to the width of the first row, while each data row keeps its own length.
  if (withHeader) addLine(header, table.front().size());
  for (const auto& row : table) addLine(row, row.size());
  return WriteFileAtomically(NativePath(file), out);
}

int FileSizeOf(const std::string& file) {
  const std::string native = NativePath(file);
  if (native.empty()) return -1;
  std::string found = native;
  if (native.find_first_of("*?") != std::string::npos) {
    glob_t g{};
    // GLOB_PERIOD lets a wildcard match a leading dot. With GLOB_NOSORT the match used below is
    // whichever the folder lists first.
    const int r = ::glob(native.c_str(), GLOB_NOSORT | GLOB_PERIOD, nullptr, &g);
    if (r != 0 || g.gl_pathc == 0) {
      ::globfree(&g);
      return -1;
    }
    // Copied into a string because globfree releases the list.
    found = g.gl_pathv[0];
    ::globfree(&g);
  }
  struct stat st {};
  if (::stat(found.c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return 0;
  // The result is an int, so a file of 3 GB reports INT_MAX instead of a wrapped number.
  if (st.st_size > INT_MAX) return INT_MAX;
  return static_cast<int>(st.st_size);
}

FileBuffer LoadFileBuffer(const std::string& file, int& size) {
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the check for a regular file then
  // refuses.
  const int fd = ::open(NativePath(file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The size must fit an int, and so must the size plus the closing zero byte.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= INT_MAX) {
    ::close(fd);
    size = -1;
    return nullptr;
  }
  const std::size_t n = static_cast<std::size_t>(st.st_size);
  // The extra byte holds the closing zero. With nothrow, a lack of memory becomes a null result
  // and not an exception.
  FileBuffer buffer(new (std::nothrow) std::uint8_t[n + 1]);
  if (!buffer) {
    ::close(fd);
    size = -1;
    return nullptr;
  }
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buffer.get() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    // An early end of file also stops the loop. The count then falls short of n and the load
    // fails, so a file that shrinks meanwhile is not returned in part.
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (got != n) {
    size = -1;
    return nullptr;
  }
  // Lets callers treat the content as a C string; the zero is not counted in size.
  buffer[n] = 0;
  size = static_cast<int>(n);
  return buffer;
}

bool SaveFileBuffer(const void* buffer, std::size_t length, const std::string& file) {
  // A null buffer is accepted with length 0 only and then writes an empty file.
  if (file.empty() || (buffer == nullptr && length > 0)) return false;
  const std::string native = NativePath(file);
  // Create the folder chain of the name.
  const std::string folder = TrailingBackslash(FileDir(native), false);
  // A name without a folder, or with a bare drive such as "C:", needs no folder made.
  if (!folder.empty() && !(HasDrive(folder) && folder.size() == 2)) {
    std::string partial;
    for (std::size_t i = 0; i <= folder.size(); ++i) {
      // For "/a/b" this makes "/a" at the second slash and "/a/b" at the end of the text; i > 0
      // skips the empty piece before the first slash.
      if (i == folder.size() || (folder[i] == '/' && i > 0)) {
        partial = folder.substr(0, i);
        // An existing folder is the normal case. The folder test also accepts one for which mkdir
        // reports another error, such as a read-only disk.
        if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST &&
            !IsExistingFolder(partial)) {
          return false;
        }
      }
    }
  }
  // A read-only file is made writable first, so the new one is not read-only.
  std::uint32_t attributes = 0;
  if (GetFileAttributesOf(native, attributes) && (attributes & kAttrReadOnly)) {
    // The archive value lacks the read-only flag, so this gives the owner write permission. It has
    // to happen before the write, because WriteFileAtomically copies the old file's mode to the
    // new one.
    SetFileAttributesOf(native, kAttrArchive);
  }
  if (!WriteFileAtomically(
          native, std::string_view(static_cast<const char*>(buffer), buffer ? length : 0))) {
    return false;
  }
  struct stat st {};
  // Success also requires that the file on disk has the full length.
  return ::stat(native.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == length;
}

std::string SniffHtmlCharset(const std::string& file) {
  std::ifstream in(NativePath(file), std::ios::binary);
  if (!in) return "";
  char head[512];
  in.read(head, sizeof head);
  // A file shorter than 512 bytes sets the stream's fail state, but gcount still gives the bytes
  // that arrived.
  const std::size_t n = static_cast<std::size_t>(in.gcount());
  std::string text(head, n);
  const std::size_t zero = text.find('\0');
  // Only the text before the first zero byte is searched.
  if (zero != std::string::npos) text.resize(zero);
  // The word in any letter case; the name is returned in lower case anyway.
  const std::string lower = cp932::LowerAscii(text);
  const int at = cp932::Pos("charset", lower);
  // Pos counts from 1, so at - 1 + 7 below is the offset just behind the seven letters of the
  // word.
  if (at == 0) return "";
  // charset="name" or charset='name': the name inside the quotes.
  std::size_t i = static_cast<std::size_t>(at - 1) + 7;
  while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
  if (i < lower.size() && lower[i] == '=') {
    ++i;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
    if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) {
      const std::size_t close = lower.find(lower[i], i + 1);
      if (close != std::string::npos) return cp932::Trim(lower.substr(i + 1, close - i - 1));
    }
  }
  // The form without its own quotes, as in content="text/html; charset=utf-8": the text up to the
  // closing quote is "=utf-8", and dropping "=" leaves "utf-8".
  std::string t = TextBetween(lower, "charset", "\"");
  t = DeleteAll(t, "=");
  return cp932::Trim(t);
}

std::string StatusLogTime(const LocalDateTime& t) {
  // The hour has no leading zero, unlike the other parts: 2013/03/05 9:07:02.
  return cp932::Format("%04d/%02d/%02d %d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                       t.second);
}

bool AppendStatusLog(const std::string& logFile, const std::string& phase,
                     const std::string& message, const std::string& lineAfterTime) {
  // The text lineAfterTime follows the time directly, so it has to bring its own line break.
  const std::string entry = "\n\nStatus:\n -Time      : " + StatusLogTime(CurrentClock().Now()) +
                            lineAfterTime + "\n -Phase     : " + phase + "\n -Message   : " +
                            message;
  const int fd =
      ::open(NativePath(logFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The whole entry in one append, so another writer never splits it.
  bool ok = WriteAllToFd(fd, entry);
  // Some file systems report a failed write only at close, so that counts as a failure too.
  if (::close(fd) != 0) ok = false;
  return ok;
}

// ---- Paths ---------------------------------------------------------------------

std::string NativePath(const std::string& path) {
  std::string out = path;
  // Each replacement is one byte for one byte, so the offsets found in path fit out. A '\' inside
  // a two-byte character stays, and a drive prefix is kept: "C:\a" becomes "C:/a".
  for (std::size_t i : SeparatorOffsets(path)) out[i] = '/';
  return out;
}

std::string TrailingBackslash(const std::string& path, bool add) {
  if (add) {
    if (EndsWithSep(path)) return path;
    return path + PreferredSep(path);
  }
  // Removes one separator at most, and turns "/" into the empty text; FolderOf guards against
  // that.
  if (EndsWithSep(path)) return path.substr(0, path.size() - 1);
  return path;
}

std::string LastPathPart(const std::string& path, bool last) {
  std::string stripped = path;
  while (EndsWithSep(stripped)) stripped.pop_back();
  const auto seps = SeparatorOffsets(stripped);
  // For "a\b\c\" the stripped text is "a\b\c" and start is 4, giving "c" as the last part and
  // "a\b" as the rest.
  const std::size_t start = seps.empty() ? 0 : seps.back() + 1;
  if (last) return stripped.substr(start);
  // No separator, or only one at the front, leaves no parent text: "/x" gives "".
  if (start <= 1) return "";
  return path.substr(0, start - 1);
}

int DriveRootKind(const std::string& path) {
  if (path.empty()) return 0;
  if (path.size() == 1 && IsSep(path[0])) return 1;  // the file system's root
  // Stripping first makes "C:" and "C:\" the same case, and likewise a share name with or without
  // a closing separator.
  const std::string p = TrailingBackslash(path, false);
  if (p.size() == 2 && HasDrive(p)) return 1;
  // Two separators, a server name, a separator, a share name.
  if (p.size() >= 5 && IsSep(p[0]) && IsSep(p[1])) {
    const auto seps = SeparatorOffsets(p);
    // "\\srv\data" has separators at 0, 1 and 5. The last two tests demand a non-empty server and
    // share name, and a fourth separator means a path below the share, which is no root.
    if (seps.size() == 3 && seps[0] == 0 && seps[1] == 1 && seps[2] > 2 &&
        seps[2] + 1 < p.size()) {
      return 2;
    }
  }
  return 0;
}

std::string AddSlashIfDir(const std::string& path) {
  // Root forms are recognised by their text alone; any other path is looked up on disk and comes
  // back unchanged unless it is an existing folder.
  if (DriveRootKind(path) != 0 || IsExistingFolder(path)) return TrailingBackslash(path, true);
  return path;
}

std::string FolderOf(const std::string& path, bool withBackslash) {
  // An existing folder gets its separator first, so FileDir cuts there and a folder yields itself.
  // With "a\b" as a folder, "a\b\" gives "a\b"; as a file it gives "a".
  std::string p = AddSlashIfDir(path);
  p = FileDir(p);
  // FileDir usually drops the separator. It returns here only for a root or an existing folder, so
  // a missing folder comes back without one even when withBackslash is set.
  p = AddSlashIfDir(p);
  // The root "/" keeps its separator: without it the text would name the
  // working folder.
  if (!withBackslash && !p.empty() && p != "/") p = TrailingBackslash(p, false);
  return p;
}

// ---- Volumes, file times, attributes ---------------------------------------------

namespace {

// Undoes the octal escapes of the mount table ("\040" for a blank).
std::string UnescapeMount(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
      // "040" read as octal is 32, a blank. The step of 3 plus the loop's own step passes the
      // whole escape.
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Undoes the "\xHH" escapes of udev's link names.
std::string UnescapeUdev(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      // The two digits after "\x" are hexadecimal, so "\x20" gives a blank. A backslash that
      // starts no such escape is copied as it is.
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string RealPath(const std::string& p) {
  // With a null buffer realpath allocates the result, which has to be freed here. A path that
  // cannot be resolved gives the empty text.
  char* r = ::realpath(p.c_str(), nullptr);
  if (!r) return "";
  std::string out = r;
  std::free(r);
  return out;
}

// The file-system type and source device of the mount that holds the path.
void FindMount(const std::string& path, dev_t dev, std::string& fsType, std::string& source) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string real = RealPath(path);
  // The mount table names a device as "major:minor" in its third field, and this is compared with
  // that text.
  const std::string devText =
      std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::size_t best = 0;
  bool any = false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, majmin, root, mountPoint;
    fields >> id >> parent >> majmin >> root >> mountPoint;
    if (majmin != devText) continue;
    std::string f;
    // The number of optional fields varies and "-" ends them; the type and the source come right
    // after it.
    while (fields >> f && f != "-") {
    }
    std::string type, src;
    fields >> type >> src;
    const std::string mp = UnescapeMount(mountPoint);
    // The character after the mount point must be '/', so that "/mnt/a" is not taken for the mount
    // of "/mnt/ab".
    const bool prefix = real.rfind(mp, 0) == 0 &&
                        (real.size() == mp.size() || mp == "/" || real[mp.size()] == '/');
    // The first entry of the device serves as a fallback, then the longest mount point containing
    // the path wins. With >= a later entry of equal length replaces an earlier one, as a later
    // mount on the same point covers it.
    if (!any || (prefix && mp.size() >= best)) {
      fsType = type;
      source = UnescapeMount(src);
      if (prefix) best = mp.size();
      any = true;
    }
  }
}

std::string LabelOf(const std::string& source) {
  // Sources such as "tmpfs" are no device paths and have no label.
  if (source.empty() || source[0] != '/') return "";
  const std::string dev = RealPath(source);
  if (dev.empty()) return "";
  DIR* d = ::opendir("/dev/disk/by-label");
  if (!d) return "";
  std::string label;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // The entries are links to device nodes. Both sides are fully resolved, so a source that is
    // itself a link still matches.
    if (RealPath("/dev/disk/by-label/" + name) == dev) {
      label = UnescapeUdev(name);
      break;
    }
  }
  ::closedir(d);
  return label;
}

}  // namespace

bool GetVolumeInfo(const std::string& rootPath, FileSystemInfo& info) {
  // Reset first, so a failed call leaves default values and nothing from an earlier volume.
  info = FileSystemInfo{};
  const std::string native = NativePath(TrailingBackslash(rootPath, true));
  struct statvfs vfs {};
  struct stat st {};
  if (::statvfs(native.c_str(), &vfs) != 0 || ::stat(native.c_str(), &st) != 0) return false;
  const std::uint64_t fsid = vfs.f_fsid;
  // Folds a 64-bit id to 32 bits by combining its halves: 0x0000000100000003 gives 1 ^ 3 = 2.
  info.serialNumber = static_cast<std::uint32_t>(fsid ^ (fsid >> 32));
  info.maxComponentLength = static_cast<std::uint32_t>(vfs.f_namemax);
  std::string source;
  FindMount(native, st.st_dev, info.fileSystemName, source);
  info.volumeLabel = LabelOf(source);
  info.compressed = false;  // no such volume flag here
  info.serialText = Hex32(info.serialNumber);
  // The same number in two 16-bit halves: 0x1234ABCD gives 0x1234 here and 0xABCD below.
  info.serialHigh = static_cast<int>(info.serialNumber >> 16);
  info.serialLow = static_cast<int>(info.serialNumber & 0xFFFF);
  return true;
}

namespace {

std::uint32_t AttributesFromStat(const std::string& native, mode_t mode) {
  std::uint32_t a = 0;
  if (S_ISDIR(mode)) {
    a |= kAttrDirectory;
  } else if (S_ISREG(mode)) {
    a |= kAttrArchive;
  } else {
    a |= kAttrSystem;
  }
  // Read-only means that nobody has a write bit. It does not tell whether this process may write.
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= kAttrReadOnly;
  // Closing slashes are removed so that "/a/.cfg/" is judged by ".cfg".
  std::string name = native;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::string base = name.substr(name.find_last_of('/') == std::string::npos
                                           ? 0
                                           : name.find_last_of('/') + 1);
  // A leading dot marks a hidden name; the length test excludes "." and the last one "..".
  if (base.size() > 1 && base[0] == '.' && base != "..") a |= kAttrHidden;
  return a == 0 ? kAttrNormal : a;
}

}  // namespace

bool GetFileAttributesOf(const std::string& file, std::uint32_t& attributes) {
  const std::string native = NativePath(file);
  struct stat st {};
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return false;
  attributes = AttributesFromStat(native, st.st_mode);
  return true;
}

// Only the read-only flag has an effect, through the write bits; the other flags are ignored.
bool SetFileAttributesOf(const std::string& file, std::uint32_t attributes) {
  const std::string native = NativePath(file);
  struct stat st {};
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) {
    // Takes write permission from everyone, so 0644 becomes 0444. The way back below restores the
    // owner's bit only and changes nothing if some write bit is set.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    mode |= S_IWUSR;
  }
  // Without a change chmod is skipped, so the call succeeds even on a file whose mode this user
  // may not change.
  if (mode == (st.st_mode & 07777)) return true;
  return ::chmod(native.c_str(), mode) == 0;
}

int GetFileTimes(const std::string& file, FileTime& creation, FileTime& lastWrite,
                 std::uint32_t& attributes) {
  const std::string native = NativePath(file);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  // The results tell the steps apart: -3 for a failed open, -1 for no times, -2 for no attributes.
  // With -2 both times are already filled in.
  if (fd < 0) return -3;
  struct statx sx {};
  bool ok = false;
  // The empty name with AT_EMPTY_PATH asks about the open descriptor itself, so the name is not
  // looked up again.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_MTIME)) {
    lastWrite = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // The birth time where the file system records it, else the time of the
    // last status change (the nearest the system keeps).
    if (sx.stx_mask & STATX_BTIME) {
      creation = FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    } else {
      creation = FileTimeFromUnix(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    }
    ok = true;
  } else {
    // Used when statx fails or gives no write time; fstat has no birth time, so the status change
    // stands in for it.
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
      lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      creation = FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
      ok = true;
    }
  }
  ::close(fd);
  if (!ok) return -1;
  if (!GetFileAttributesOf(native, attributes)) return -2;
  return 0;
}

bool ForceDeleteFile(const std::string& file) {
  // The result is ignored on purpose: unlink depends on the folder's permissions, and it alone
  // decides the outcome.
  SetFileAttributesOf(file, kAttrArchive);
  const std::string native = NativePath(file);
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

}  // namespace orvex
