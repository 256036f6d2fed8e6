#include "core/batch/batch_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

// Sets environment variables for its scope and restores them.
class EnvScope {
 public:
  void Unset(const char* name) {
    Remember(name);
    ::unsetenv(name);
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  void Remember(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(BatchSession, ABatchHoldsTheFolderLogsItsBoxesAndEndsWithItsCode) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  CurrentBatchReport() = {};
  const char* normal[] = {"orvex-loto", "nerk"};
  const char* batch[] = {"orvex-loto", "Nerk", "6"};
  {
    BatchSession session(2, normal);
    EXPECT_FALSE(session.batch());
    EXPECT_TRUE(session.Begin(folder));
    EXPECT_EQ(ProbeFileLock(folder + "/orvex-batch.lock"), LockState::Free);
    EXPECT_EQ(session.ExitCode(7), 7);
  }
  {
    BatchSession first(3, batch);
    EXPECT_EQ(first.batchGame(), 6);
    ASSERT_TRUE(first.Begin(folder));
    EXPECT_EQ(ProbeFileLock(folder + "/orvex-batch.lock"), LockState::Held);
    MessageRequest box;
    box.text = CP932("データ数が少ないため分析できません。");
    Messages().Show(box);
    EXPECT_NE(testing::ReadFileBytes(folder + "/ErrLog.txt").find(box.text), std::string::npos);
    EXPECT_EQ(first.ExitCode(), 2);  // nothing ran yet

    {
      BatchSession second(3, batch);
      EXPECT_FALSE(second.Begin(folder));
      EXPECT_EQ(second.ExitCode(), 3);
    }
    CurrentBatchReport() = {};
    CurrentBatchReport().batchRan = true;
    CurrentBatchReport().collectionResult = -3;
    EXPECT_EQ(first.ExitCode(), 4);
  }
  // The session's end releases the lock and the sink.
  EXPECT_EQ(ProbeFileLock(folder + "/orvex-batch.lock"), LockState::Free);
  EXPECT_EQ(dynamic_cast<UnattendedMessageSink*>(&Messages()), nullptr);
  CurrentBatchReport() = {};
}

// A batch that goes well says nothing on standard error: its lines are in the
// folder's detail log. One that fails writes its report lines (the summary,
// not the notices nor the pop-ups) at the end.
TEST(BatchSession, OnlyAFailedBatchWritesItsReport) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  const std::string out = dir.file("stderr");
  CurrentBatchReport() = {};
  const char* batch[] = {"orvex-loto", "Nerk"};
  const std::string summary = CP932("データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。");
  const std::string popup = CP932("最適予想式が変更されました。: 今回のバックテスト");
  for (const int collection : {0, -3}) {
    testing::WriteFileBytes(folder + "/AnalysisLog.txt", "earlier run\n");
    {
      BatchSession session(2, batch);
      ASSERT_TRUE(session.Begin(folder));
      Messages().Notice("orvex-loto: the sound bundle wav is missing: no sounds are played");
      Messages().Log(popup);
      Messages().LogSummary(summary);
      CurrentBatchReport().batchRan = true;
      CurrentBatchReport().collectionResult = collection;
      std::FILE* to = std::fopen(out.c_str(), "w");
      ASSERT_NE(to, nullptr);
      EXPECT_EQ(session.Finish(0, to), collection == 0 ? 0 : 4);
      std::fclose(to);
    }
    EXPECT_EQ(testing::ReadFileBytes(out), collection == 0 ? "" : "[log] " + cp932::ToUtf8(summary) + "\n");
    EXPECT_EQ(testing::ReadFileBytes(folder + "/AnalysisLog.txt"),
              "orvex-loto: the sound bundle wav is missing: no sounds are played\n[log] " +
                  cp932::ToUtf8(popup) + "\n[log] " + cp932::ToUtf8(summary) + "\n");
    EXPECT_FALSE(DetailLogOpen());  // closed with the session
  }
  CurrentBatchReport() = {};
}

// An AnalysisLog.txt the run cannot write (left by a run of another user)
// costs no result: a run that goes well still says nothing on standard
// error. One that fails gives, at its end, its report, then a line that says
// why the log could not be written, then what the log would have held (the
// notices and the window lines).
TEST(BatchSession, AnUnwritableDetailLogKeepsARunThatGoesWellSilent) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  std::filesystem::create_directory(folder + "/AnalysisLog.txt");  // cannot be opened for writing
  CurrentBatchReport() = {};
  const char* batch[] = {"orvex-loto", "Nerk"};
  const std::string summary = CP932("データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。");
  const std::string notice = "orvex-loto: the sound bundle wav is missing: no sounds are played";
  const std::string window = CP932("重回帰分析でバックテスト中");
  for (const int collection : {0, -3}) {
    std::string err, report;
    {
      BatchSession session(2, batch);
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(session.Begin(folder));
      Messages().Notice(notice);
      Messages().LogSummary(summary);
      LogDetail(window);
      CurrentBatchReport().batchRan = true;
      CurrentBatchReport().collectionResult = collection;
      const std::string out = dir.file("report");
      std::FILE* to = std::fopen(out.c_str(), "w");
      ASSERT_NE(to, nullptr);
      EXPECT_EQ(session.Finish(0, to), collection == 0 ? 0 : 4);
      std::fclose(to);
      err = ::testing::internal::GetCapturedStderr();
      report = testing::ReadFileBytes(out);
    }
    EXPECT_EQ(err, "") << collection;
    if (collection == 0) {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_EQ(report, "[log] " + cp932::ToUtf8(summary) + "\norvex-loto: cannot write " + folder +
                            "/AnalysisLog.txt: Is a directory; the lines it could not hold follow\n" +
                            notice + "\n[log] " + cp932::ToUtf8(window) + "\n");
    }
  }
  CurrentBatchReport() = {};
}

// A lock file that cannot be opened or locked stops the run before any work
// with 1 and a line naming it; the run lock is not kept.
TEST(BatchSession, AnUnusableLockFileStopsTheRunAtItsStart) {
  const char* batch[] = {"orvex-loto", "Nerk"};
  for (const char* name : {"orvex-batch.lock", "kv_auto.lock"}) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    testing::WriteFileBytes(folder + "/orvex-batch.lock", "");
    testing::WriteFileBytes(folder + "/kv_auto.lock", "");
    // A name whose open fails whatever the account: a path through a file.
    const std::string unusable = folder + "/unusable";
    testing::WriteFileBytes(unusable, "");
    std::filesystem::remove(folder + "/" + name);
    std::filesystem::create_symlink(unusable + "/" + name, folder + "/" + name);
    CurrentBatchReport() = {};
    {
      BatchSession session(2, batch);
      ::testing::internal::CaptureStderr();
      EXPECT_FALSE(session.Begin(folder)) << name;
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(err, "orvex-loto: cannot open the lock file " + folder + "/" + name +
                         ": Not a directory; the batch run does not start\n");
      EXPECT_EQ(session.ExitCode(), 1) << name;
      EXPECT_FALSE(DetailLogOpen());  // no work: not even the log
    }
    if (std::string(name) == "kv_auto.lock") {
      EXPECT_EQ(ProbeFileLock(folder + "/orvex-batch.lock"), LockState::Free);
    }
  }
  CurrentBatchReport() = {};
}

TEST(BatchSession, ABatchWithoutADisplayTakesTheOffscreenPlatform) {
  EnvScope env;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.Unset(name);
  const char* normal[] = {"orvex-loto"};
  BatchSession plain(1, normal);
  EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
  const char* batch[] = {"orvex-loto", "Nerk"};
  BatchSession session(2, batch);
  ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

TEST(BatchSession, ProbeAtTheEndOfTheAnalysisWindowsShowing) {
  testing::TempDir dir;
  const std::string lock = dir.file("kv_auto.lock");
  EXPECT_EQ(ProbeBatch(false, "xcb", lock), BatchProbeAction::None);
  EXPECT_EQ(ProbeBatch(true, "xcb", lock), BatchProbeAction::LeaveToUser);
  EXPECT_EQ(ProbeBatch(true, "offscreen", lock), BatchProbeAction::Close);
  EXPECT_EQ(ProbeBatch(true, "minimal", lock), BatchProbeAction::Close);
  HeldFileLock scheduler;
  ASSERT_EQ(scheduler.Acquire(lock), HeldFileLock::Result::Held);
  EXPECT_EQ(ProbeBatch(true, "offscreen", lock), BatchProbeAction::RunBatch);
  EXPECT_EQ(ProbeBatch(false, "offscreen", lock), BatchProbeAction::None);

  // A lock file that cannot be probed is never the batch condition: the
  // batch fails and closes, also where someone could answer.
  testing::WriteFileBytes(dir.file("plain"), "");
  CurrentBatchReport() = {};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ProbeBatch(true, "xcb", dir.file("plain") + "/kv_auto.lock"), BatchProbeAction::Close);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kv_auto.lock: Not a directory"), std::string::npos);
  EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 1);
  CurrentBatchReport() = {};
}

}  // namespace
}  // namespace orvex
