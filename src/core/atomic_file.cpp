/*
 * Replaces a file by filling a uniquely named temporary beside it and renaming that over the
 * target, and reads files back whole. WriteFileAtomically threads one ok flag through its steps,
 * so the first failure skips the later ones yet still reaches the close and the unlink. WriteAll
 * is the write loop behind both it and WriteAllToFd.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace orvex {

namespace {

// The temporary goes into the target's own folder because rename cannot cross file systems.
// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a write that makes no progress is a failure
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::string folder = FolderPart(path);
  std::string pattern = folder + "/.orvex-tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  const std::string tmp(name.data());

  // mkstemp creates the file readable by its owner only, so the mode has to be set explicitly.
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

  bool ok = WriteAll(fd, bytes);
  ok = ok && ::fchmod(fd, mode) == 0;
  ok = ok && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) bytes.swap(out);
  return ok;
}

bool WriteAllToFd(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

}  // namespace orvex
