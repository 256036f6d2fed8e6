/*
 * Makers and clean-ups meet here through flock and a device and inode comparison. A maker waits
 * for the lock, while a clean-up lists a folder, filters by name and skips whatever it cannot lock
 * at once. Both compare name and descriptor only after they have the lock, since an earlier answer
 * could be outdated by the time it is granted. A clean-up deletes before it closes, so a maker
 * waiting on that lock then finds its name gone. Flushing a folder after a rename stands apart
 * from this.
 */
#include "core/files/held_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace orvex {

namespace {

// lstat does not follow a symbolic link, so a link put at the path counts as a different file even
// when it points to this one.
bool SameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool LockNoWait(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The list is complete before a caller deletes anything, so no folder is changed while it is being
// read. A folder that cannot be opened gives an empty list; "." and ".." are included and fail the
// callers' name tests.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

bool IsLeftoverFileName(const std::string& name) {
  // The prefix has 11 characters, so the bare prefix is refused. Below, "~12" passes, but "~" and
  // "~1a" do not.
  if (name.rfind(".orvex-tmp-", 0) == 0) return name.size() > 11;
  if (name.size() < 2 || name[0] != '~') return false;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool HoldTemporary(int fd, const std::string& path) {
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) break;
    if (errno != EINTR) return false;
  }
  return SameFile(fd, path);
}

int HoldFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (!HoldTemporary(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int RemoveLeftoverFiles(const std::string& folder) {
  int removed = 0;
  for (const std::string& name : Names(folder)) {
    if (!IsLeftoverFileName(name)) continue;
    const std::string path = Join(folder, name);
    // O_NONBLOCK keeps a FIFO with a matching name from blocking the open; the S_ISREG test then
    // rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    // A free lock: its maker is gone. Only a regular file still under its name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockNoWait(fd) && SameFile(fd, path) &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

int RemoveLeftoverPageFolders(const std::string& rootIn) {
  std::error_code ec;
  const std::string root =
      rootIn.empty() ? std::filesystem::temp_directory_path(ec).string() : rootIn;
  if (ec) return 0;
  int removed = 0;
  for (const std::string& name : Names(root)) {
    if (name.rfind("orvex-pages-", 0) != 0 || name.size() <= 12) continue;
    const std::string path = Join(root, name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (LockNoWait(fd) && SameFile(fd, path)) {
      // A removal that fails partway is not counted, though some content may already be gone.
      std::filesystem::remove_all(path, ec);
      if (!ec) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

bool SyncFolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder we may write but not read cannot be flushed from here; that is
  // no failure of the write.
  if (fd < 0) return errno == EACCES;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace orvex
