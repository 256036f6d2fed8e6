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

// While the run goes on nothing reaches standard error: failures and log
// lines go to the detail log and are kept for the report of a failed run;
// notices (a failed fit's box and question, a remark on the run) go to the
// detail log only, never to the error log.
TEST(UnattendedSink, NoticesStayInTheDetailLogAndTheRestIsKeptForTheReport) {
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
  EXPECT_FALSE(std::filesystem::exists(dir.file("ErrLog.txt")));
  EXPECT_TRUE(sink.Report().empty());

  sink.Log(CP932("データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。"));
  MessageRequest failure;
  failure.text = CP932("予想結果ファイル miniloto.csv を保存できませんでした。");
  sink.Show(failure);
  EXPECT_NE(testing::ReadFileBytes(dir.file("ErrLog.txt")).find(failure.text), std::string::npos);
  const std::vector<std::string> report = {
      "[log] データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。",
      "[message] 予想結果ファイル miniloto.csv を保存できませんでした。"};
  EXPECT_EQ(sink.Report(), report);
  ASSERT_TRUE(OpenDetailLog(""));
  EXPECT_EQ(testing::ReadFileBytes(detail),
            "[message] MULREG ERROR(insufficient data or some exception)\n"
            "[message] 以後この情報画面を表示しない -> Yes\n"
            "orvex-loto: bf5n.dat is in use: waiting for the lock\n" +
                report[0] + "\n" + report[1] + "\n");

  // The report goes out once.
  const std::string out = dir.file("stderr");
  std::FILE* to = std::fopen(out.c_str(), "w");
  ASSERT_NE(to, nullptr);
  sink.ReleaseReport(to);
  sink.ReleaseReport(to);
  std::fclose(to);
  EXPECT_EQ(testing::ReadFileBytes(out), report[0] + "\n" + report[1] + "\n");
  EXPECT_TRUE(sink.Report().empty());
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
