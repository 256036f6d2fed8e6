/*
 * Execute forks a shell with its output on a pipe and starts a thread in ReaderMain, which queues
 * the output events and finally a call of ProcessTerminate to the thread this object lives on.
 * ProcessTerminate joins the reader, reaps the child and closes the pipe. Two process numbers are
 * kept: Terminate drops pid_, while childPid_ stays until the reap, so the number cannot pass to
 * another process while KillChild may still signal it.
 */
#include "platform/qt/dos_cmd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>
#include <chrono>

#include "core/text/cp932.h"

namespace orvex {
namespace {

int NiceOf(TDosCmdPriorityType p) {
  switch (p) {
    case dcpRealTime: return -20;
    case dcpHigh: return -10;
    case dcpIdle: return 19;
    case dcpNormal: break;
  }
  return 0;
}

// Whether the child has ended, without reaping it (the component reaps it
// once, after its reader has finished), and its exit code when it has.
bool ChildEnded(pid_t pid, std::uint32_t* code, bool block) {
  siginfo_t info{};
  // WNOWAIT leaves the ended child waitable, so the later waitpid in Reap still gets its status.
  int options = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  int r;
  do {
    r = waitid(P_PID, static_cast<id_t>(pid), &info, options);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return true;  // no such child any more
  // With WNOHANG, waitid also succeeds while the child is running; si_pid then remains 0.
  if (info.si_pid == 0) return false;
  if (code) {
    // An exit with status 3 gives 3; an end by SIGKILL (9) gives 137.
    if (info.si_code == CLD_EXITED)
      *code = static_cast<std::uint32_t>(info.si_status);
    else
      *code = 128u + static_cast<std::uint32_t>(info.si_status);
  }
  return true;
}

// Waits for the child to end and reaps it; waitpid's result.
pid_t Reap(pid_t pid, int& status) {
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string WithoutCr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

TDosCmd::TDosCmd(QObject* owner) : QObject(owner) {}

TDosCmd::~TDosCmd() {
  // Set before the kill, so that a reader seeing the child end returns without queuing
  // ProcessTerminate. The join precedes CloseFd because the reader still uses the descriptor.
  stop_ = true;
  KillChild();
  if (reader_.joinable()) reader_.join();
  int status;
  if (childPid_ > 0) Reap(childPid_, status);
  CloseFd(readFd_);
}

// The negative number signals the whole process group, the second call the child itself should the
// group not exist.
void TDosCmd::KillChild() {
  if (childPid_ > 0) {
    ::kill(-childPid_, SIGKILL);
    ::kill(childPid_, SIGKILL);
  }
}

bool TDosCmd::Execute(const std::string& commandLine, const std::string& folder) {
  if (isOnExecution_) return false;
  if (reader_.joinable()) reader_.join();  // a finished reader not yet collected

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are made.
  const std::string shellLine = cp932::ToUtf8(commandLine);
  const char* argv[] = {"/bin/sh", "-c", shellLine.c_str(), nullptr};
  const int nice = NiceOf(priority_);
  const char* dir = folder.empty() ? nullptr : folder.c_str();

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // A refused priority is ignored and the command still runs.
    if (nice != 0) ::setpriority(PRIO_PROCESS, 0, nice);
    int err = 0;
    if (dir && ::chdir(dir) != 0) err = errno;
    if (!err) {
      // Copies made by dup2 lack the close-on-exec flag, so they survive execv while the pipes'
      // original descriptors close.
      if (devnull >= 0) ::dup2(devnull, 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::execv("/bin/sh", const_cast<char* const*>(argv));
      err = errno;
    }
    // Reached only when chdir or execv failed; the parent reads this errno value.
    ssize_t ignored = ::write(status[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }

  ::close(out[1]);
  ::close(status[1]);
  if (devnull >= 0) ::close(devnull);
  if (pid < 0) {
    ::close(out[0]);
    ::close(status[0]);
    return false;
  }
  ::setpgid(pid, pid);  // also from here, so the group exists before any kill

  // The status pipe closes on exec; a byte in it means the start failed.
  int err = 0;
  ssize_t n;
  // Blocks until the child has executed the shell (end of file, n = 0) or reported an error. The
  // parent's own write end had to be closed first, or the end of file would never come.
  do {
    n = ::read(status[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(status[0]);
  if (n > 0) {
    int st;
    // No reader exists yet to lead to ProcessTerminate, so the failed child is reaped here.
    Reap(pid, st);
    ::close(out[0]);
    return false;
  }

  ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
  readFd_ = out[0];
  pid_ = childPid_ = pid;
  terminated_ = false;
  stop_ = false;
  exitCode_ = 0;
  isOnExecution_ = true;
  reader_ = std::thread(&TDosCmd::ReaderMain, this, readFd_, pid, OnOutputChar, OnOutputLine);
  return true;
}

void TDosCmd::ReaderMain(int fd, pid_t pid, CharEvent onChar, LineEvent onLine) {
  std::string line;
  auto deliverLine = [&](std::string text) {
    if (!onLine) return;
    // Conversion waits for the whole line, so a UTF-8 character split between two reads is not
    // broken.
    std::string cp = cp932::FromUtf8(WithoutCr(std::move(text)));
    QMetaObject::invokeMethod(
        this, [this, onLine, cp = std::move(cp)] { onLine(*this, cp); }, Qt::QueuedConnection);
  };
  auto deliverBytes = [&](const char* p, ssize_t n) {
    for (ssize_t i = 0; i < n; ++i) {
      const char ch = p[i];
      // The line feed is reported too: "ab" and a line feed give three character events, then the
      // line "ab".
      if (onChar)
        QMetaObject::invokeMethod(
            this, [this, onChar, ch] { onChar(*this, ch); }, Qt::QueuedConnection);
      if (ch == '\n') {
        deliverLine(std::move(line));
        line.clear();
      } else {
        line.push_back(ch);
      }
    }
  };
  // Reads what is waiting; false at the end of the pipe (every writer gone).
  auto drain = [&]() -> bool {
    char buf[256];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        deliverBytes(buf, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The descriptor is non-blocking, so an empty pipe with a writer left gives EAGAIN and drain
      // returns true.
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  };

  bool open = true;
  while (!stop_) {
    if (open) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0) open = drain();
    } else {
      // The child may close its output and run on; poll would then return at once every time, so
      // this sleep keeps the loop from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The child's end, not the pipe's, ends the loop, because a background process it started may
    // hold the pipe open.
    if (ChildEnded(pid, nullptr, false)) {
      if (open) drain();  // what the child wrote before it ended
      break;
    }
  }
  if (stop_) return;
  // Delivers a last line that had no line feed.
  if (!line.empty()) deliverLine(std::move(line));
  // Queued after the output events, so OnTerminate comes after them.
  QMetaObject::invokeMethod(this, [this] { ProcessTerminate(); }, Qt::QueuedConnection);
}

int TDosCmd::WaitForTermination() {
  if (pid_ <= 0) return 0;
  std::uint32_t code = 0;
  // Does not reap: ProcessTerminate still runs later from the event loop and sets the final exit
  // code.
  ChildEnded(pid_, &code, true);
  exitCode_ = code;
  return 1;
}

// IsOnExecution stays true, and Execute refuses, until the queued ProcessTerminate has run.
void TDosCmd::Terminate() {
  if (pid_ <= 0) return;
  KillChild();
  terminated_ = true;
  pid_ = -1;
}

void TDosCmd::ProcessTerminate() {
  if (reader_.joinable()) reader_.join();
  if (childPid_ > 0) {
    int status = 0;
    const pid_t r = Reap(childPid_, status);
    if (terminated_)
      exitCode_ = 0;
    else if (r == childPid_ && WIFEXITED(status))
      exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
    else if (r == childPid_ && WIFSIGNALED(status))
      exitCode_ = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    childPid_ = -1;
  }
  pid_ = -1;
  CloseFd(readFd_);
  if (OnTerminate) OnTerminate(*this);
  // Cleared after the handler, so an Execute called inside OnTerminate returns false.
  isOnExecution_ = false;
}

}  // namespace orvex
