/*
 * Holds the decisions and message texts around a collection run: which game to show afterwards,
 * the question after a network failure and the one about unsaved edits. The functions only compute
 * values; showing the messages and acting on the answers is left to the caller.
 */
#include "collect/road.h"

#include <iterator>

#include "core/text/cp932.h"

namespace orvex {

int GameToShowAfterCollection(int shownGame, const std::array<int, 2>& addedCount) {
  if (addedCount[0] == 0 && addedCount[1] == 0) return -1;
  const int shown = shownGame == 0 ? 0 : 1;
  // With game 0 shown and counts {0, 3} the result is 1; with {2, 3} the shown game stays. The
  // other game is known to have draws here, since both counts being 0 returned above.
  return addedCount[shown] != 0 ? shown : 1 - shown;
}

const std::string& NetworkFailureQuestion() {
  static const std::string text = [] {
    const char* const lines[] = {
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
    constexpr std::size_t kWidth = 79;
    std::string joined;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      std::string line = cp932::FromUtf8(lines[i]);
      // The width is counted in CP932 bytes, two per full-width character, so padding must follow
      // the conversion from UTF-8. Eleven lines of 79 bytes and ten line breaks make 879; a longer
      // line would not be cut and would change that total.
      if (line.size() < kWidth) line.append(kWidth - line.size(), ' ');
      if (i > 0) joined += "\n";
      joined += line;
    }
    return joined;
  }();
  return text;
}

MessageRequest UnsavedEditsQuestion(int game) {
  MessageRequest r;
  r.text = (game == 0 ? CP932("[ミニロト]") : CP932("[ロト６]")) +
           CP932("の表に、データファイルへ保存していない修正があります。\n"
                 "修正を保存してからデータ収集を始めますか？\n\n"
                 "「いいえ」を選ぶと、新しいデータが追加された場合、修正は失われます。");
  r.icon = MsgIcon::Warning;
  r.buttons = MsgButtons::YesNo;
  r.nonInteractive = MsgAnswer::No;
  return r;
}

}  // namespace orvex
