#include "core/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <vector>

#include "core/files/held_files.h"
#include "core/text/cp932.h"

namespace orvex {

namespace {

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
    if (n == 0) errno = EIO;
    if (n <= 0) return false;  // a write that makes no progress is a failure
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

namespace {
thread_local int t_writeError = 0;
// Keeps the cause of the step that failed first; `ok` passes through.
bool Noted(bool ok) {
  if (!ok && t_writeError == 0) t_writeError = errno != 0 ? errno : EIO;
  return ok;
}

AtomicWriteProbe g_probe = nullptr;
void Probe(AtomicWriteStep step) {
  if (g_probe) g_probe(step);
}
}  // namespace

void SetAtomicWriteProbe(AtomicWriteProbe probe) { g_probe = probe; }

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  t_writeError = 0;
  if (path.empty()) {
    t_writeError = ENOENT;
    return false;
  }
  const std::string folder = FolderPart(path);
  // The temporary file is held (core/files/held_files.h) from its creation to its
  // rename, so the start-up clean-up never takes it for a killed run's.
  int fd = -1;
  std::string tmp;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    std::string pattern = folder + "/.orvex-tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemp(name.data());
    if (fd < 0) return Noted(false);
    tmp = name.data();
    if (!HoldTemporary(fd, tmp)) {
      ::close(fd);  // the name was taken away before the lock: a new one
      fd = -1;
    }
  }
  if (fd < 0) return Noted(false);
  Probe(AtomicWriteStep::TemporaryMade);

  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

  const std::size_t half = g_probe ? bytes.size() / 2 : bytes.size();
  bool ok = Noted(WriteAll(fd, bytes.substr(0, half)));
  if (ok && g_probe) {
    Probe(AtomicWriteStep::HalfWritten);
    ok = Noted(WriteAll(fd, bytes.substr(half)));
  }
  ok = ok && Noted(::fchmod(fd, mode) == 0);
  ok = ok && Noted(::fsync(fd) == 0);
  if (ok) Probe(AtomicWriteStep::Synced);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    // Renaming onto a folder: the name is held by something that is no file.
    t_writeError = errno == EISDIR ? kWriteErrorNotRegular : errno;
  }
  if (ok) Probe(AtomicWriteStep::Renamed);
  if (!ok) ::unlink(tmp.c_str());
  if (::close(fd) != 0) ok = Noted(false);  // the rename is done; a late error still counts
  if (!ok) return false;
  Probe(AtomicWriteStep::BeforeFolderSync);
  // The new name itself must survive a crash.
  return Noted(SyncFolderOf(path));
}

bool CanReplaceFile(const std::string& path) {
  t_writeError = 0;
  if (path.empty()) {
    t_writeError = ENOENT;
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    t_writeError = kWriteErrorNotRegular;
    return false;
  }
  return Noted(::access(FolderPart(path).c_str(), W_OK | X_OK) == 0);
}

int LastWriteError() { return t_writeError; }

namespace {

// The system's words in the C locale: plain ASCII, whatever locale the
// application set (Qt sets the user's, whose texts would not be CP932).
std::string SystemWords(int error) {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c ? ::strerror_l(error, c) : "error " + std::to_string(error);
}

}  // namespace

std::string WriteErrorWords(int error) {
  if (error == 0) return std::string();
  if (error == kWriteErrorNotRegular) return "not a regular file";
  return SystemWords(error);
}

std::string WriteErrorText(int error) {
  if (error == 0) return std::string();
  if (error == kWriteErrorNotRegular) return CP932("通常のファイルではありません");
  std::string text;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      text = CP932("ディスクの空きがありません");
      break;
    case EFBIG:
      text = CP932("ファイルが大きすぎます");
      break;
    case EACCES:
    case EPERM:
      text = CP932("書き込みが許可されていません");
      break;
    case EROFS:
      text = CP932("読み取り専用のディスクです");
      break;
    case EIO:
      text = CP932("ディスクの読み書きに失敗しました");
      break;
    default:
      break;
  }
  return text + "(" + SystemWords(error) + ")";
}

StoredFileRead ReadStoredFile(const std::string& path, std::string& bytes, std::uint64_t maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? StoredFileRead::Missing : StoredFileRead::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return StoredFileRead::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return StoredFileRead::NotRegular;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return StoredFileRead::TooLarge;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same limit.
    if (out.size() > maxSize) {
      ::close(fd);
      return StoredFileRead::TooLarge;
    }
  }
  ::close(fd);
  if (!ok) return StoredFileRead::Failed;
  bytes.swap(out);
  return StoredFileRead::Ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  return ReadStoredFile(path, bytes) == StoredFileRead::Ok;
}

bool WriteAllToFd(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

}  // namespace orvex
