#include "core/messages/unattended_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "test_support.h"

namespace orvex {
namespace {

// What two ReleaseReport calls write to the file `out`.
std::string ReleasedTwice(UnattendedMessageSink& sink, const std::string& out) {
  std::FILE* to = std::fopen(out.c_str(), "w");
  if (to == nullptr) return "(cannot open " + out + ")";
  sink.ReleaseReport(to);
  sink.ReleaseReport(to);
  std::fclose(to);
  return testing::ReadFileBytes(out);
}

TEST(UnattendedSink, BoxesAndQuestionsTakeTheirAnswerAndAreLoggedTimed) {
  testing::TempDir dir;
  FixedClock clock({2025, 4, 23, 21, 0, 5});
  ScopedClock scoped(clock);
  UnattendedMessageSink sink(dir.file("ErrLog.txt"));
  SetMessageSink(&sink);

  MessageRequest question;
  question.text = CP932("ネットワーク設定を表示しますか？\n次の行");
  question.buttons = MsgButtons::YesNo;
  question.icon = MsgIcon::Warning;
  question.nonInteractive = MsgAnswer::No;
  EXPECT_EQ(Messages().Show(question), MsgAnswer::No);
  clock.Set({2025, 4, 23, 21, 7, 0});
  MessageRequest box;
  box.caption = "Orvex Loto";
  box.text = CP932("データ数が少ないため分析できません。");
  EXPECT_EQ(Messages().Show(box), MsgAnswer::Ok);
  Messages().Log(CP932("ポップアップ: 分析結果初期化"));  // log lines stay out
  SetMessageSink(nullptr);

  EXPECT_EQ(testing::ReadFileBytes(dir.file("ErrLog.txt")),
            "\n\nStatus:\n -Time      : 2025/04/23 21:00:05\n -Answer    : No"
            "\n -Phase     : Batch Message\n -Message   : " +
                CP932("ネットワーク設定を表示しますか？\n次の行") +
                "\n\nStatus:\n -Time      : 2025/04/23 21:07:00\n -Answer    : OK"
                "\n -Phase     : Batch Message: Orvex Loto\n -Message   : " +
                CP932("データ数が少ないため分析できません。"));
}

// While the run goes on nothing reaches standard error. The report of a
// failed run keeps the summary, the failures and the questions with their
// answers; everything goes to the detail log, and the pop-ups, the waits and
// the notices (a failed fit's box and question, a remark on the run) go
// there only, never to the error log.
TEST(UnattendedSink, TheReportKeepsTheSummaryFailuresAndQuestionsOnly) {
  testing::TempDir dir;
  const std::string detail = dir.file("AnalysisLog.txt");
  ASSERT_TRUE(OpenDetailLog(detail));
  UnattendedMessageSink sink(dir.file("ErrLog.txt"));

  MessageRequest fit;
  fit.text = "MULREG ERROR(insufficient data or some exception)";
  fit.notice = true;
  EXPECT_EQ(sink.Show(fit), MsgAnswer::Ok);
  MessageRequest again = fit;
  again.text = CP932("以後この情報画面を表示しない");
  again.buttons = MsgButtons::YesNo;
  again.nonInteractive = MsgAnswer::Yes;
  EXPECT_EQ(sink.Show(again), MsgAnswer::Yes);
  sink.Notice("orvex-loto: bf5n.dat is in use: waiting for the lock");
  sink.Log(CP932("最適予想式が変更されました。: 今回のバックテスト＆フォワードテスト"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ErrLog.txt")));
  EXPECT_TRUE(sink.Report().empty());

  sink.LogSummary(CP932("データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。"));
  MessageRequest question;
  question.text = CP932("ネットワーク設定を表示しますか？");
  question.buttons = MsgButtons::YesNo;
  question.nonInteractive = MsgAnswer::No;
  sink.Show(question);
  sink.Log(CP932("バック＆フォワードテストファイル(bf5n.dat)を他のプログラムが更新中です。"));
  MessageRequest failure;
  failure.text = CP932("予想結果ファイル miniloto.csv を保存できませんでした。");
  sink.Show(failure);
  EXPECT_NE(testing::ReadFileBytes(dir.file("ErrLog.txt")).find(failure.text), std::string::npos);
  const std::vector<std::string> report = {
      "[log] データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。",
      "[message] ネットワーク設定を表示しますか？ -> No",
      "[message] 予想結果ファイル miniloto.csv を保存できませんでした。"};
  EXPECT_EQ(sink.Report(), report);
  ASSERT_TRUE(OpenDetailLog(""));
  EXPECT_EQ(testing::ReadFileBytes(detail),
            "[message] MULREG ERROR(insufficient data or some exception)\n"
            "[message] 以後この情報画面を表示しない -> Yes\n"
            "orvex-loto: bf5n.dat is in use: waiting for the lock\n"
            "[log] 最適予想式が変更されました。: 今回のバックテスト＆フォワードテスト\n" +
                report[0] + "\n" + report[1] +
                "\n[log] バック＆フォワードテストファイル(bf5n.dat)を他のプログラムが更新中です。\n" +
                report[2] + "\n");

  // The report goes out once.
  EXPECT_EQ(ReleasedTwice(sink, dir.file("stderr")),
            report[0] + "\n" + report[1] + "\n" + report[2] + "\n");
  EXPECT_TRUE(sink.Report().empty());
}

// Logs that cannot be written: an error log that refuses every entry is said
// once with the system's reason (in the detail log too, for a run that ends
// well); a detail log on a full disk is said with its reason, followed by the
// lines it could not hold, after the report's own lines.
TEST(UnattendedSink, LogsThatCannotBeWrittenAreSaidOnceWithTheirReason) {
  testing::TempDir dir;
  const std::string errorLog = dir.file("ErrLog.txt");
  std::filesystem::create_directory(errorLog);  // no entry can be appended
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk);
    // Every write to /dev/full fails as on a full disk.
    const std::string detail = fullDisk ? std::string("/dev/full") : dir.file("AnalysisLog.txt");
    if (fullDisk && !std::filesystem::exists(detail)) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(OpenDetailLog(detail));
    UnattendedMessageSink sink(errorLog, detail);
    MessageRequest failure;
    failure.text = CP932("データ数が少ないため分析できません。");
    sink.Show(failure);
    sink.Log(CP932("最適予想式が変更されました。"));
    sink.Show(failure);
    sink.LogSummary(CP932("データ収集の結果:"));
    const std::string released = ReleasedTwice(sink, dir.file("stderr"));
    const std::string box = "[message] データ数が少ないため分析できません。\n";
    const std::string errorLogLine = "orvex-loto: cannot append to " + errorLog + ": Is a directory\n";
    if (!fullDisk) {
      EXPECT_EQ(released, box + box + "[log] データ収集の結果:\n" + errorLogLine);
      ASSERT_TRUE(OpenDetailLog(""));
      const std::string logged = testing::ReadFileBytes(detail);
      EXPECT_NE(logged.find(errorLogLine), std::string::npos) << logged;
      EXPECT_EQ(logged.find(errorLogLine), logged.rfind(errorLogLine)) << logged;
    } else {
      EXPECT_EQ(released,
                box + box + "[log] データ収集の結果:\n" + errorLogLine +
                    "orvex-loto: cannot write /dev/full: No space left on device; the lines it could "
                    "not hold follow\n[log] 最適予想式が変更されました。\n");
      ASSERT_TRUE(OpenDetailLog(""));
    }
  }
}

TEST(UnattendedSink, AnUnwritableLogStillAnswers) {
  testing::TempDir dir;
  UnattendedMessageSink sink(dir.path().string());  // a folder: nothing can be appended
  MessageRequest question;
  question.buttons = MsgButtons::YesNo;
  question.nonInteractive = MsgAnswer::Yes;
  EXPECT_EQ(sink.Show(question), MsgAnswer::Yes);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

}  // namespace
}  // namespace orvex
