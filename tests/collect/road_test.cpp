/*
 * Checks the decisions and question texts around a collection: which game to show afterwards, and
 * the exact wording, padding and unattended answer of the questions.
 */
#include "collect/road.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {
namespace {

// The shown game stays if it gained draws; otherwise the other game is shown if it gained some.
// With 3 and 1 added, either game stays; -1 means no change.
TEST(Road, GameShownAfterACollection) {
  struct Case {
    int shown;
    std::array<int, 2> added;
    int show;
  };
  const Case cases[] = {
      {0, {0, 0}, -1}, {1, {0, 0}, -1},  // nothing added: no reread
      {0, {0, 2}, 1},                    // only Loto6 added while MiniLoto is shown
      {1, {1, 0}, 0},  {0, {1, 0}, 0}, {1, {0, 1}, 1}, {0, {3, 1}, 0}, {1, {3, 1}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameToShowAfterCollection(c.shown, c.added), c.show)
        << c.shown << " " << c.added[0] << "," << c.added[1];
}

TEST(Road, NetworkFailureQuestionByteForByte) {
  const std::string& text = NetworkFailureQuestion();
  // Eleven lines of 79 bytes and ten line breaks: 869 + 10 = 879.
  EXPECT_EQ(text.size(), 879u);
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 11u);
  const char* const expected[] = {
      "インターネットへのアクセスまたは、過去データの収集に失敗しました。",
      "インターネットへの常時接続を利用している場合は、接続環境を見直して下さい。",
      "",
      "ダイアルアップ接続を利用している場合は、本ソフトの[設定]->[ネットワーク設定]",
      "を選択し、ダイアルアップ接続の設定をして下さい。",
      "設定方法については、「ネットワーク設定」画面の[？]ボタンと[FAQ]ボタンをクリック",
      "すると表示される説明をお読み下さい。",
      "",
      "「ネットワーク設定」画面を表示する場合は、「はい」を、選択して下さい。",
      "",
      "「重回帰分析＆予想」画面へ進む場合は、「いいえ」を、選択して下さい。",
  };
  for (int i = 0; i < 11; ++i) {
    std::string line = cp932::FromUtf8(expected[i]);
    // Pads by CP932 bytes, not characters. The subtraction is unsigned, so an expected line must
    // not exceed 79 bytes.
    line.append(79 - line.size(), ' ');
    EXPECT_EQ(lines[i], line) << i;
  }
  EXPECT_NE(text.back(), '\n');
}

TEST(Road, UnsavedEditsQuestionNamesTheGameAndGoesOnUnattended) {
  const MessageRequest mini = UnsavedEditsQuestion(0);
  EXPECT_EQ(cp932::ToUtf8(mini.text).rfind("[ミニロト]の表に、データファイルへ保存していない修正があります。\n", 0), 0u);
  EXPECT_EQ(cp932::ToUtf8(UnsavedEditsQuestion(1).text).rfind("[ロト６]の表", 0), 0u);
  EXPECT_EQ(mini.buttons, MsgButtons::YesNo);
  // Unattended, the question answers itself with No.
  EXPECT_EQ(mini.nonInteractive, MsgAnswer::No);
}

}  // namespace
}  // namespace orvex
