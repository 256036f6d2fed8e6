/*
 * Runs real shell commands through TDosCmd and checks the characters, lines, exit code and end of
 * run it reports. Recorder collects what the callbacks deliver, while RunUntilDone serves Qt
 * events until the command is no longer in execution. Each test starts a command with Execute,
 * then serves events, waits or terminates before it reads the results.
 */
#include "platform/qt/dos_cmd.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>

#include "core/text/cp932.h"
#include "qt_test_app.h"
#include "test_support.h"

namespace orvex {
namespace {

// The callbacks keep a pointer to this object, so it must stay in place while the command can
// still call them.
struct Recorder {
  std::string chars;
  std::vector<std::string> lines;
  int terminated = 0;
  bool runningInHandler = false;
  void Attach(TDosCmd& cmd) {
    cmd.OnOutputChar = [this](TDosCmd&, char ch) { chars.push_back(ch); };
    cmd.OnOutputLine = [this](TDosCmd&, const std::string& l) { lines.push_back(l); };
    cmd.OnTerminate = [this](TDosCmd& c) {
      ++terminated;
      runningInHandler = c.IsOnExecution();
    };
  }
};

// Gives up silently after ms milliseconds, so a stuck command shows up as failed expectations
// instead of a hanging test.
void RunUntilDone(TDosCmd& cmd, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (cmd.IsOnExecution() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(DosCmd, ReportsCharsLinesAndTheExitCodeOfARealChild) {
  TDosCmd cmd;
  Recorder rec;
  rec.Attach(cmd);
  ASSERT_TRUE(cmd.Execute("printf 'a\\r\\nb'; exit 3", ""));
  EXPECT_TRUE(cmd.IsOnExecution());
  EXPECT_FALSE(cmd.Execute("true", ""));  // one command at a time
  RunUntilDone(cmd);
  EXPECT_EQ(rec.chars, "a\r\nb");
  // The CR LF pair ends one line, and the "b" without a line end still counts as a line.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rec.terminated, 1);
  EXPECT_TRUE(rec.runningInHandler);
  EXPECT_FALSE(cmd.IsOnExecution());
  EXPECT_EQ(cmd.ExitCode(), 3u);
  EXPECT_EQ(cmd.WaitForTermination(), 0);  // no process known any more
}

TEST(DosCmd, StandardErrorFolderAndTextConversion) {
  orvex::testing::TempDir dir;
  TDosCmd cmd;
  Recorder rec;
  rec.Attach(cmd);
  ASSERT_TRUE(cmd.Execute(CP932("pwd; echo 日本 >&2; echo; exit 0"), dir.path().string()));
  EXPECT_EQ(cmd.WaitForTermination(), 1);
  EXPECT_EQ(cmd.ExitCode(), 0u);
  RunUntilDone(cmd);
  ASSERT_EQ(rec.lines.size(), 3u);
  EXPECT_EQ(rec.lines[0], dir.path().string());
  EXPECT_EQ(rec.lines[1], CP932("日本"));
  EXPECT_EQ(rec.lines[2], "");  // an empty line is the empty text

  TDosCmd bad;
  EXPECT_FALSE(bad.Execute("true", (dir.path() / "missing").string()));
  EXPECT_FALSE(bad.IsOnExecution());
}

TEST(DosCmd, WaitForTerminationGivesTheExitCodeAndSignals) {
  TDosCmd cmd;
  ASSERT_TRUE(cmd.Execute("exit 7", ""));
  EXPECT_EQ(cmd.WaitForTermination(), 1);
  EXPECT_EQ(cmd.ExitCode(), 7u);
  RunUntilDone(cmd);
  ASSERT_TRUE(cmd.Execute("kill -TERM $$", ""));
  RunUntilDone(cmd);
  // $$ is the shell's own process id, so the shell dies by the signal: 128 + 15 gives 143.
  EXPECT_EQ(cmd.ExitCode(), 128u + SIGTERM);
}

TEST(DosCmd, TerminateAndDestructionStopTheChild) {
  int pid = 0;
  {
    TDosCmd cmd;
    cmd.OnOutputLine = [&](TDosCmd&, const std::string& l) { pid = std::atoi(l.c_str()); };
    // exec puts sleep in the shell's place under the same process id, so the echoed number names
    // the process that must disappear.
    ASSERT_TRUE(cmd.Execute("echo $$; exec sleep 30", ""));
    QElapsedTimer t;
    t.start();
    while (pid == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0);
    // The destructor stops the child, joins the reader and reaps the child.
  }
  // Signal 0 only asks whether the process exists. An unreaped child would still be found, so this
  // checks the reaping too.
  EXPECT_NE(::kill(pid, 0), 0);

  TDosCmd cmd;
  Recorder rec;
  rec.Attach(cmd);
  ASSERT_TRUE(cmd.Execute("sleep 30", ""));
  cmd.Terminate();
  EXPECT_EQ(cmd.WaitForTermination(), 0);  // forgotten
  RunUntilDone(cmd);
  EXPECT_FALSE(cmd.IsOnExecution());
  EXPECT_EQ(rec.terminated, 1);
  EXPECT_EQ(cmd.ExitCode(), 0u);
}

}  // namespace
}  // namespace orvex
