#include "core/messages/unattended_sink.h"

#include <gtest/gtest.h>

#include <filesystem>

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
