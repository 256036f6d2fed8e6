// Running the developer tools as a user would: a child process in a folder,
// its standard output and error caught, under a time-out.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace orvex::testing {

struct ToolRun {
  int code = -1;  // exit code; 128 + signal; -1 when it was killed at the time-out
  std::string out, err;
};

// Starts `program` with `args` in `folder`, its output going to files there
// (".tool-out", ".tool-err"). Returns the pid; Finish waits for it.
inline pid_t StartTool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(folder.c_str()) != 0) ::_exit(120);
  const int out = ::open(".tool-out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(".tool-err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) ::_exit(121);
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(122);
}

inline ToolRun FinishTool(pid_t pid, const std::string& folder, double seconds = 60) {
  ToolRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.out = ReadFileBytes(folder + "/.tool-out");
  run.err = ReadFileBytes(folder + "/.tool-err");
  return run;
}

inline ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder, double seconds = 60) {
  return FinishTool(StartTool(program, args, folder), folder, seconds);
}

}  // namespace orvex::testing
