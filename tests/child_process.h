// Running a piece of a test in a child process under a time-out, for code
// that must not block (FIFOs) or that is ended from outside (killed writes).
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace orvex::testing {

inline constexpr int kChildTimedOut = -1;

// Runs `body` in a forked child and returns its exit code; the child's end by
// a signal gives 128 + the signal. A child still running after `seconds` is
// killed and kChildTimedOut returned.
inline int RunInChild(const std::function<int()>& body, double seconds = 10) {
  const pid_t pid = ::fork();
  if (pid < 0) return -2;
  if (pid == 0) ::_exit(body());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return kChildTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -2;
}

// Modes stop an ordinary account but not root: a child that checks a refused
// write gives up root first (to uid and gid 65534, "nobody", without
// supplementary groups); an ordinary account keeps its own uid, for which a
// folder of mode 0555 already refuses. False when the drop failed.
inline bool DropRootInChild() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace orvex::testing
