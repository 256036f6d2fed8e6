/*
 * Dials, lists and hangs up dial-up connections by running the nmcli client and reading its output
 * and exit code. RunProcess starts the child, collects its output and enforces the time limit and
 * cancellation; the backend reaches it through the runner it was given, so another runner can
 * stand in. Connection names are CP932 in the program and UTF-8 for nmcli. handles_ keeps the
 * UTF-8 form, and a handle is a position in that list counted from 1, with 0 for none.
 */
#include "platform/dialup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/text/cp932.h"

extern char** environ;

namespace orvex {

namespace {

// The environment for the child: ours with the locale forced to C, so the
// client's messages do not depend on the user's language.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    // Left out rather than overridden: a user's LC_ALL kept beside ours would give the child two
    // entries of one name, and which one wins would be up to the child.
    if (std::strncmp(*e, "LC_", 3) == 0 || std::strncmp(*e, "LANG=", 5) == 0 ||
        std::strncmp(*e, "LANGUAGE=", 9) == 0) {
      continue;
    }
    env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// The pointers lead into the strings of v, so v must outlive the result and stay unchanged. The
// closing null is the end mark that execvpe requires.
std::vector<char*> PointersOf(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t e = text.find('\n', start);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(start, e - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
    start = e + 1;
  }
  return out;
}

// The dial-up connections of a "NAME,TYPE" listing of `nmcli -t`.
std::vector<std::string> DialupNamesOf(const std::string& output) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(output)) {
    std::vector<std::string> f = SplitNmcliTerse(line);
    if (f.size() >= 2 && !f[0].empty() && IsDialupConnectionType(f[1])) names.push_back(f[0]);
  }
  return names;
}

// The name of a connection as the program keeps it (CP932) from the name nmcli
// gives (UTF-8). False when the name does not come back unchanged: a
// character CP932 lacks, or one that it maps to another on the way back,
// would store a name that dials nothing.
bool ProgramNameOf(const std::string& nmcliName, std::string& name) {
  name = cp932::FromUtf8(nmcliName);
  return cp932::ToUtf8(name) == nmcliName;
}

constexpr int kQueryTimeoutMs = 15000;
constexpr int kDialTimeoutMs = 120000;

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argvIn,
                         const DialupBackend::KeepGoing& keepGoing, int timeoutMs) {
  ProcessResult result;
  if (argvIn.empty()) return result;
  // Everything the child needs is built before the fork. Allocating memory in the child could hang
  // on a lock that another thread held at that moment.
  std::vector<std::string> args = argvIn;
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = PointersOf(args);
  std::vector<char*> envp = PointersOf(env);
  int fds[2];
  // Close-on-exec keeps both pipes out of programs started elsewhere. The copies that dup2 makes
  // as the child's 1 and 2 do not carry the flag, so its output survives the exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  int errPipe[2];  // tells the parent whether exec worked
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    return result;
  }
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    // Reached only when exec failed. The error number goes to the parent, and _exit ends the child
    // without running the parent's exit handlers or flushing its copied buffers.
    int e = errno;
    ssize_t ignored = ::write(errPipe[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(fds[1]);
  ::close(errPipe[1]);
  int execErr = 0;
  ssize_t n;
  do {
    // A successful exec closes the child's end, so the read gives 0 bytes; a failed one delivers
    // the error number. The parent's own write end must be closed before this, or the read would
    // never see the end.
    n = ::read(errPipe[0], &execErr, sizeof execErr);
  } while (n < 0 && errno == EINTR);
  ::close(errPipe[0]);
  result.started = (n == 0);

  auto start = std::chrono::steady_clock::now();
  bool open = true;
  char buf[4096];
  while (open) {
    pollfd p{fds[0], POLLIN, 0};
    // The 50 ms limit makes the loop come round to keepGoing and the deadline even while the child
    // prints nothing.
    int r = ::poll(&p, 1, 50);
    if (r > 0) {
      ssize_t got = ::read(fds[0], buf, sizeof buf);
      if (got > 0) {
        // Past the cap the output is still read but dropped, because a child facing a full pipe
        // would block. The check precedes the append, so the text can reach 65535 + 4096 = 69631
        // bytes.
        if (result.output.size() < 65536) result.output.append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
      }
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    // An expired time limit is treated as a cancellation too, so callers see the same flag for
    // both.
    if ((keepGoing && !keepGoing()) || elapsed >= timeoutMs) {
      result.cancelled = true;
      ::kill(pid, SIGTERM);
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  if (result.cancelled) {
    // Give the child a moment to end by itself, then make sure it does.
    for (int i = 0; i < 40; ++i) {
      // Forty tries 25 ms apart give the child about a second before SIGKILL.
      if (::waitpid(pid, &status, WNOHANG) == pid) return result;
      ::usleep(25000);
    }
    ::kill(pid, SIGKILL);
  }
  // Collects the child so that it does not remain as a zombie; a signal that interrupts the wait
  // only repeats it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.cancelled && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// A backslash makes the next character literal, so a colon inside a name does not split it:
// "a\:b:gsm" gives "a:b" and "gsm". An empty line gives one empty field.
std::vector<std::string> SplitNmcliTerse(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

bool IsDialupConnectionType(const std::string& type) {
  return type == "gsm" || type == "cdma" || type == "pppoe" || type == "adsl";
}

// The order of the tests matters: cancellation comes first because a cancelled child had usually
// started, and the busy texts come before the exit code because they say more than it does. The
// output is lowered first, so the texts searched for must be in lower case.
int DialErrorFromNmcli(const ProcessResult& r) {
  if (r.cancelled) return kDialCancelled;
  if (!r.started) return kDialServiceDown;
  if (r.exitCode == 0) return 0;
  std::string out = LowerAscii(r.output);
  if (out.find("busy") != std::string::npos || out.find("in use") != std::string::npos) {
    return kDialBusy;
  }
  switch (r.exitCode) {
    case 3: return kDialNoAnswer;
    case 8: return kDialServiceDown;
    case 10: return kDialNoEntry;
    default: break;
  }
  if (out.find("no suitable device") != std::string::npos ||
      out.find("not available") != std::string::npos) {
    return kDialNoDevice;
  }
  return kDialActivationFailed;
}

NmcliDialupBackend::NmcliDialupBackend(Runner runner, std::string program)
    : run_(std::move(runner)), program_(std::move(program)) {}

bool NmcliDialupBackend::Available() {
  ProcessResult r = run_({program_, "-t", "-f", "RUNNING", "general"}, nullptr, kQueryTimeoutMs);
  return r.started && r.exitCode == 0 && r.output.find("running") != std::string::npos;
}

std::vector<std::string> NmcliDialupBackend::EntryNames() {
  ProcessResult r =
      run_({program_, "-t", "-f", "NAME,TYPE", "connection", "show"}, nullptr, kQueryTimeoutMs);
  if (!r.started || r.exitCode != 0) return {};
  std::vector<std::string> names;
  for (const std::string& nmcliName : DialupNamesOf(r.output)) {
    std::string name;
    if (ProgramNameOf(nmcliName, name)) names.push_back(name);
  }
  return names;
}

// The list only grows, so a handle stays valid for the life of the backend. The first name gets 1,
// a second one 2, and asking for the first again gives 1.
std::uint64_t NmcliDialupBackend::HandleOf(const std::string& name) {
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i] == name) return i + 1;
  }
  handles_.push_back(name);
  return handles_.size();
}

// The handle and address are filled only when exactly one dial-up connection is active; with
// several, just their number is returned. A failed query looks the same as no connection.
int NmcliDialupBackend::ActiveConnections(std::uint64_t& handle, std::string& ipAddress) {
  handle = 0;
  ipAddress.clear();
  ProcessResult r = run_({program_, "-t", "-f", "NAME,TYPE", "connection", "show", "--active"},
                         nullptr, kQueryTimeoutMs);
  if (!r.started || r.exitCode != 0) return 0;
  const std::vector<std::string> active = DialupNamesOf(r.output);
  if (active.size() != 1) return static_cast<int>(active.size());
  handle = HandleOf(active[0]);
  ProcessResult ip = run_({program_, "-g", "IP4.ADDRESS", "connection", "show", "id", active[0]},
                          nullptr, kQueryTimeoutMs);
  if (ip.started && ip.exitCode == 0) {
    std::vector<std::string> lines = Lines(ip.output);
    if (!lines.empty()) {
      std::string a = lines[0];
      // Cuts the line at the first blank, bar or slash, which drops the prefix length and any
      // further addresses.
      a = a.substr(0, a.find_first_of(" |/"));
      // Only an address made of digits and dots is taken.
      if (!a.empty() && a.find_first_not_of("0123456789.") == std::string::npos) ipAddress = a;
    }
  }
  return 1;
}

int NmcliDialupBackend::Dial(const std::string& entry, std::uint64_t& handle,
                             const KeepGoing& keepGoing) {
  handle = 0;
  const std::string nmcliName = cp932::ToUtf8(entry);
  // nmcli gives up by itself after 90 seconds, before the 120 seconds of kDialTimeoutMs, so a slow
  // dial normally ends with its own exit code rather than as a cancellation.
  ProcessResult r = run_({program_, "--wait", "90", "connection", "up", "id", nmcliName},
                         keepGoing, kDialTimeoutMs);
  int code = DialErrorFromNmcli(r);
  // A cancelled dial gets a handle as well: NetworkManager may go on connecting after its client
  // is stopped, and the caller needs the handle to hang up.
  if (code == 0 || code == kDialCancelled) handle = HandleOf(nmcliName);
  return code;
}

void NmcliDialupBackend::HangUp(std::uint64_t handle) {
  // Refuses 0 and numbers never handed out, which would index outside the list.
  if (handle == 0 || handle > handles_.size()) return;
  run_({program_, "connection", "down", "id", handles_[handle - 1]}, nullptr, kQueryTimeoutMs);
}

std::unique_ptr<DialupBackend> MakeSystemDialupBackend() {
  // Full paths, so that execvpe does not search PATH; the first one that can be executed is used.
  for (const char* path : {"/usr/bin/nmcli", "/bin/nmcli", "/usr/local/bin/nmcli"}) {
    if (::access(path, X_OK) == 0) return std::make_unique<NmcliDialupBackend>(RunProcess, path);
  }
  return std::make_unique<NoDialupBackend>();
}

}  // namespace orvex
