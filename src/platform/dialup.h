// Dial-up connections of the operating system.
//
// The dial-up logic (collect/dialup_connection.h) works through this small interface. Two
// backends live here: NetworkManager, driven through its command-line client
// `nmcli` (run with an argument vector, never through a shell), and a backend
// for machines without it, which reports that dial-up is not available. Tests
// give a scripted backend of their own.
//
// Error codes are those of the dial-up logic's error list (RasErrorText):
//   602 the device is busy (no further redial helps)
//   623 no connection of that name
//   631 the dial was cancelled
//   633 no device available for the connection
//   651 the connection could not be activated
//   678 no answer within the time allowed
//   711 the network service is not running or its client cannot be run
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex {

constexpr int kDialBusy = 602;
constexpr int kDialNoEntry = 623;
constexpr int kDialCancelled = 631;
constexpr int kDialNoDevice = 633;
constexpr int kDialActivationFailed = 651;
constexpr int kDialNoAnswer = 678;
constexpr int kDialServiceDown = 711;

class DialupBackend {
 public:
  using KeepGoing = std::function<bool()>;
  virtual ~DialupBackend() = default;
  // False when dial-up cannot be used on this machine at all.
  virtual bool Available() = 0;
  // Names of the dial-up connections (modem, mobile broadband, PPPoE), in the
  // order the system lists them, as CP932 texts.
  virtual std::vector<std::string> EntryNames() = 0;
  // Number of active dial-up connections; with exactly one, its handle and
  // client IP address ("" when it has none).
  virtual int ActiveConnections(std::uint64_t& handle, std::string& ipAddress) = 0;
  // Dials the entry (a CP932 name as EntryNames gives it) and returns when
  // it is connected (0) or has failed (an error code). `handle` gets the
  // connection's handle when one was made, else 0. `keepGoing` is asked now and then; false cancels the dial.
  virtual int Dial(const std::string& entry, std::uint64_t& handle,
                   const KeepGoing& keepGoing) = 0;
  virtual void HangUp(std::uint64_t handle) = 0;
};

// A machine without a dial-up service: not available, no entries.
class NoDialupBackend : public DialupBackend {
 public:
  bool Available() override { return false; }
  std::vector<std::string> EntryNames() override { return {}; }
  int ActiveConnections(std::uint64_t& handle, std::string& ip) override {
    handle = 0;
    ip.clear();
    return 0;
  }
  int Dial(const std::string&, std::uint64_t& handle, const KeepGoing&) override {
    handle = 0;
    return kDialServiceDown;
  }
  void HangUp(std::uint64_t) override {}
};

// Result of a child process.
struct ProcessResult {
  bool started = false;   // the program could be run
  bool cancelled = false; // stopped because keepGoing said so, or the time ran out
  int exitCode = -1;      // when it ended by itself
  std::string output;     // standard output and error, at most 64 KiB
};

// Runs a program found on PATH with the given arguments (argv[0] is the
// program name), no shell involved, in the C locale. Waits for its end,
// asking keepGoing (when given) every 50 ms and stopping the child when it
// says false or when timeoutMs has passed.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const DialupBackend::KeepGoing& keepGoing, int timeoutMs);

// NetworkManager through nmcli. nmcli's names are UTF-8: they are converted
// to CP932 on the way up and back to UTF-8 for every call, and a name without
// an exact CP932 form is left out of EntryNames (it could not be dialled by
// the name the program keeps). Handles stand for nmcli's own names.
class NmcliDialupBackend : public DialupBackend {
 public:
  using Runner = std::function<ProcessResult(const std::vector<std::string>&,
                                             const KeepGoing&, int)>;
  // The runner is RunProcess unless a test gives another. `program` is the
  // nmcli to run: the system backend passes the absolute path it found, so no
  // search of PATH decides which program is started.
  explicit NmcliDialupBackend(Runner runner = RunProcess, std::string program = "nmcli");
  bool Available() override;
  std::vector<std::string> EntryNames() override;
  int ActiveConnections(std::uint64_t& handle, std::string& ipAddress) override;
  int Dial(const std::string& entry, std::uint64_t& handle, const KeepGoing& keepGoing) override;
  void HangUp(std::uint64_t handle) override;

 private:
  std::uint64_t HandleOf(const std::string& name);
  Runner run_;
  std::string program_;
  std::vector<std::string> handles_;  // handle h names handles_[h - 1] (UTF-8)
};

// Helpers of the nmcli backend (exposed for tests).
// One line of `nmcli -t` output split at ':' with "\:" and "\\" unescaped.
std::vector<std::string> SplitNmcliTerse(const std::string& line);
// True for the connection types that dial: modem, mobile broadband, PPPoE.
bool IsDialupConnectionType(const std::string& type);
// The error code of a failed `nmcli connection up` from its exit code and
// output (the output itself is never shown or logged).
int DialErrorFromNmcli(const ProcessResult& result);

// NetworkManager when its client is installed, else the backend without dial-up.
std::unique_ptr<DialupBackend> MakeSystemDialupBackend();

}  // namespace orvex
