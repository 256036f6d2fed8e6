// TDosCmd: runs a command line through the command interpreter and reports
// its output character by character and line by line.
//
// On Linux the interpreter is /bin/sh ("/bin/sh -c <command line>"). Standard
// output and standard error of the child both go into one private pipe (its
// read end is the component's alone, never inherited by anything else);
// standard input is /dev/null. A thread of the component reads the pipe and
// hands every event to the thread the component lives on (the GUI thread)
// through the event loop, in the order the bytes arrived; the events are
// therefore served when that thread's event loop runs. The child runs in a
// process group of its own so that stopping it also stops what it started.
//
// Texts: the command line is CP932 and is converted to UTF-8 for the shell;
// the folder is a native path. OnOutputChar reports the raw bytes of the
// output; OnOutputLine reports each line converted from UTF-8 (the Linux
// tools' output) to CP932, without its line end.
//
// Priority: Linux has no priority classes; the choice sets the child's nice
// value (real-time -20, high -10, normal: inherited, idle 19). Raising it
// above normal needs the privilege to do so; without it the child simply runs
// at the inherited value. No real-time scheduling policy is used.
//
// The component palette registration of the original library (page "KvCompo")
// has no counterpart here: components are plain objects in this program.
//
// Exit code: the status of the child as the system reports it when it has
// ended (its exit status; 128 + the signal number when a signal ended it; 0
// after Terminate). Destroying the component while a command runs stops the
// child's process group, stops and joins the reader thread and reaps the
// child; events still queued for the component are dropped with it.
#pragma once

#include <sys/types.h>

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace orvex {

enum TDosCmdPriorityType { dcpRealTime, dcpHigh, dcpNormal, dcpIdle };

class TDosCmd : public QObject {
  Q_OBJECT

 public:
  using CharEvent = std::function<void(TDosCmd& sender, char ch)>;
  using LineEvent = std::function<void(TDosCmd& sender, const std::string& line)>;
  using NotifyEvent = std::function<void(TDosCmd& sender)>;

  explicit TDosCmd(QObject* owner = nullptr);
  ~TDosCmd() override;
  TDosCmd(const TDosCmd&) = delete;
  TDosCmd& operator=(const TDosCmd&) = delete;

  bool IsOnExecution() const { return isOnExecution_; }
  std::uint32_t ExitCode() const { return exitCode_; }
  TDosCmdPriorityType Priority() const { return priority_; }
  void SetPriority(TDosCmdPriorityType p) { priority_ = p; }

  // Events (each raised only when set). The output handlers in force when a
  // command starts are the ones that command uses.
  CharEvent OnOutputChar;
  LineEvent OnOutputLine;
  NotifyEvent OnTerminate;

  // Starts the command line in the folder (the program's working folder when
  // empty). False when a command is still running or the start failed (pipe,
  // process, or a folder that cannot be entered).
  bool Execute(const std::string& commandLine, const std::string& folder);
  // Blocks until the child has ended and stores its exit code; 1 when the
  // exit code was obtained, 0 at once when no process is known.
  int WaitForTermination();
  // Ends the running child (its exit code counts as 0) and forgets it.
  void Terminate();

 private:
  void ReaderMain(int fd, pid_t pid, CharEvent onChar, LineEvent onLine);
  void ProcessTerminate();
  void KillChild();

  bool isOnExecution_ = false;
  std::uint32_t exitCode_ = 0;
  TDosCmdPriorityType priority_ = dcpNormal;
  pid_t pid_ = -1;        // the child as the caller knows it (-1 after Terminate)
  pid_t childPid_ = -1;   // the child until it has been reaped
  int readFd_ = -1;
  bool terminated_ = false;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace orvex
