/*
 * Lays out the columns of the factor table as parallel lists of headings and notes, with block
 * widths grouped into families. The values carry no names, so the order here must stay the order
 * in which ComputeFactorTables appends them; BuildNextFactorText pairs note j with value j.
 * BuildFactorScreen sets state.FactorWindows before the catalogue is built, because the window
 * labels come from there.
 */
#include "engine/factors/factor_catalogue.h"

#include <string>

#include "core/text/cp932.h"

namespace orvex {

std::vector<int> FactorWindowsOfGame(int game) {
  std::vector<int> windows;
  // Game 0 fills its whole row, so the range ends the loop; the other row stops at its 0 and gives
  // 2, 4, 8.
  for (int n : FactorWindowSets[game == 0 ? 0 : 1]) {
    if (n == 0) break;
    windows.push_back(n);
  }
  return windows;
}

int FactorCount(int game, int windowCount, bool divine) {
  const int w = windowCount;
  // Date columns, one column per window for each single-value family (carry-overs add the fourth),
  // the numbers all-time and per window, then ten digits per window. Loto6 with 3 windows: 9 + 4*3
  // + 43*4 + 10*3 = 223.
  return (divine ? 12 : 9) + (game == 0 ? 3 : 4) * w + HighestNumber(game) * (w + 1) + 10 * w;
}

void BuildFactorCatalogue(AnalysisContext& ctx) {
  AnalysisState& s = ctx.state;
  const int game = ctx.Game() == 0 ? 0 : 1;
  const bool divine = ctx.inputs.divine;
  const int max = HighestNumber(game);
  std::vector<std::string>& headings = s.FactorHeadings[game];
  std::vector<std::string>& notes = s.FactorNotes[game];
  headings.clear();
  notes.clear();
  // Not kept per game, unlike the headings, so the groups describe the game built last.
  s.FactorGroups.clear();

  auto add = [&](const std::string& heading, const std::string& note) {
    headings.push_back(heading);
    notes.push_back(note);
  };
  // A new family, and a block of the family begun last.
  auto family = [&] { s.FactorGroups.emplace_back(); };
  // Needs a family() call first, since back() on an empty list is undefined. The width must equal
  // the number of add() calls it covers.
  auto block = [&](int width) { s.FactorGroups.back().push_back(width); };

  const std::string& today = CP932("抽せん当日の");
  const std::string at19 = today + CP932("19時の");

  family();
  add(CP932("   年   "), today + CP932("西暦年"));
  add(CP932("   月   "), today + CP932("月番号(1～12)"));
  add(CP932("   日   "), today + CP932("日番号(1～31)"));
  block(3);
  add(CP932("  月齢  "), today + CP932("月齢"));
  add(CP932("月距±Km"), at19 + CP932("月までの平均距離38万4417kmとの差(Km)"));
  add(CP932("月黄経°"), at19 + CP932("月の黄経(度)"));
  add(CP932("月黄緯°"), at19 + CP932("月の黄緯(度)"));
  block(4);
  add(CP932("太距±Mm"), at19 + CP932("太陽までの平均距離1億4960万Kmとの差(千Km)"));
  add(CP932("太黄経°"), at19 + CP932("太陽の黄経(天球上の位置 単位:度)"));
  block(2);
  if (divine) {
    add(CP932("  六曜  "), today + CP932("六曜(先勝,友引,先負,仏滅,大安,赤口)"));
    add(CP932("  干支  "), today + CP932("'日'の干支(甲子,乙丑,丙寅...(60種))"));
    add(CP932("  ｶﾊﾞﾗ  "), today + CP932("年,月,日,曜番のｶﾊﾞﾗ聖数(1～9,11,22(11種))"));
    block(3);
  }

  std::vector<std::string> labels;
  // Padding to two places keeps the headings of windows 2 and 16 equally wide.
  for (int n : s.FactorWindows) labels.push_back(cp932::Format("%2d", n));

  family();
  for (const std::string& l : labels) {
    add(CP932("同/") + l, CP932("前々回迄の過去") + l + CP932("回に前回の本(ﾎﾞｰﾅｽ)数字が出現する回数"));
    block(1);
  }
  for (const std::string& l : labels) {
    add(CP932("隣/") + l,
        CP932("前々回迄の過去") + l + CP932("回の全隣接数字が前回に含まれる個数(含ﾎﾞｰﾅｽ)"));
    block(1);
  }

  // ComputeFactorTables appends carry-over values under the same condition; changing one alone
  // would shift every later column.
  if (game == 1) {
    family();
    for (const std::string& l : labels) {
      add("CO/" + l, CP932("過去") + l + CP932("回にｷｬﾘｰｵｰﾊﾞｰが発生する回数"));
      block(1);
    }
  }

  family();
  for (const std::string& l : labels) {
    add(CP932("合計/") + l, CP932("過去") + l + CP932("回の本(ﾎﾞｰﾅｽ)数字の合計の平均"));
    block(1);
  }

  family();
  for (int n = 1; n <= max; ++n) {
    add("[" + std::to_string(n) + "]/" + CP932("全"),
        CP932("第1回から前回までに本(ﾎﾞｰﾅｽ)数字[") + cp932::Format("%2d", n) +
            CP932("]が出現する回数"));
  }
  block(max);

  family();
  // Window outside, number inside: number n of the window at position k is column k * max + n - 1
  // of this family.
  for (const std::string& l : labels) {
    for (int n = 1; n <= max; ++n) {
      add("[" + std::to_string(n) + "]/" + l,
          CP932("過去") + l + CP932("回に本(ﾎﾞｰﾅｽ)数字[") + cp932::Format("%2d", n) +
              CP932("]が出現する回数"));
    }
    block(max);
  }

  family();
  for (const std::string& l : labels) {
    for (int d = 0; d <= 9; ++d) {
      add("'" + std::to_string(d) + "'/" + l,
          CP932("過去") + l + CP932("回の本(ﾎﾞｰﾅｽ)数字の単数字<") + std::to_string(d) +
              CP932(">の出現回数"));
    }
    block(10);
  }
}

}  // namespace orvex
