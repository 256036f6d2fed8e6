/*
 * Checks the help texts, verses and tips for layout and for figures that agree with the program's
 * own rules. Tickets per prize class are counted by running through all combinations with
 * PrizeClass, amounts follow from TheoreticalPrizes and kTicketPrice, and the expected sentences
 * built from these numbers are searched for in the texts. A change to a prize or a wording
 * therefore has to be made on both sides. Expected strings are converted first, since the texts
 * are held as CP932. The last tests cover the random choice of a line and the menu that opens the
 * help windows.
 */
#include "ui/help_texts.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <set>

#include "core/draws/lottery.h"
#include "core/text/cp932.h"
#include "engine/methods/ticket_eval.h"
#include "platform/qt/qt_text.h"
#include "widgets/long_text_window.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

// Splits at each line feed and keeps empty lines. A text ending in a line feed yields a last empty
// entry, so the line counts below notice a stray one at the end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// A UTF-8 printf result as CP932 (the texts are compared as the program holds them).
std::string J(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Results longer than 511 bytes are cut, counted in UTF-8, where a kana or kanji takes three or
// more. Arguments for %s must be UTF-8 too, because the conversion runs over the finished text;
// pieces already in CP932 are joined with + instead.
std::string J(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return cp932::FromUtf8(buf);
}

// Leaves out the unit, so callers append 円, 口 or 通り themselves.
std::string Grouped(double v) { return FormatGroupedAmount(v, "", "", "-", "", "0"); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HelpTexts, LineCountsWidthsOpeningsAndSectionHeads) {
  struct Case {
    HelpItem item;
    const char* name;
    const char* menu;
    const char* caption;
    std::size_t lines;
    // Counted in CP932 bytes, where a full-width character takes two and an ASCII character one,
    // so equal sizes mean equal widths in a fixed-pitch font.
    std::size_t width;
    int openingLine;  // the line that must begin with `opening`
    const char* opening;
    std::vector<const char*> heads;  // whole lines, trailing blanks cut
  };
  const Case cases[] = {
      {HelpItem::Regression, "N3", "重回帰分析とは？", "重回帰分析について", 9, 76, 0,
       "  重回帰分析は多変量解析の１手法で、一言でいうと、いくつかの予測因子と予測",
       {"  予想値 = A × 0.12 ＋ B × 0.03 ＋ ..."}},
      {HelpItem::Ffm, "FFM1", "FFMとは？", "バックテスト、フォワードテスト、FFM", 55, 80, 0,
       "まず、FFM で利用しているバックテストとフォワードテストについて説明し、最後に",
       {"■「バックテスト」について", "■「フォワードテスト」について",
        "■「フォワードテスト・フィードバック手法」（FFM）について"}},
      {HelpItem::TheoreticalPrize, "N1", "理論当せん金額とは？", "当せん金額の理論値", 60, 81, 1,
       "  本ソフトの収支計算では、適正な評価をするために、実際の当せん金額ではなく",
       {"■当せん金額について", "■理論当せん金額について"}},
      {HelpItem::Odds, "N2", "当せん確立は？", "組み合わせ数と当せん確率について", 39, 76, 0,
       "■組合せの総数",
       {"■ミニロトの等別組み合わせ数、当せん確率", "■ロト6の等別組み合わせ数、当せん確率"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HelpText& h = HelpTextOf(c.item);
    EXPECT_EQ(h.itemName, c.name);
    EXPECT_EQ(h.menuText, cp932::FromUtf8(c.menu));
    EXPECT_EQ(h.caption, cp932::FromUtf8(c.caption));
    EXPECT_EQ(h.width, static_cast<int>(c.width));
    // Every character survives the trip to CP932 and back.
    EXPECT_EQ(cp932::FromUtf8(cp932::ToUtf8(h.text)), h.text);
    const auto lines = LinesOf(h.text);
    // Stops the test on a mismatch, because openingLine indexes this list below.
    ASSERT_EQ(lines.size(), c.lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].size(), c.width) << "line " << i + 1 << ": " << cp932::ToUtf8(lines[i]);
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(lines[c.openingLine].rfind(cp932::FromUtf8(c.opening), 0), 0u);
    for (const char* head : c.heads)
      EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return cp932::TrimRight(l) == cp932::FromUtf8(head); }),
                lines.end())
          << head;
  }
  // This text opens with a blank line, which is why its openingLine is 1.
  EXPECT_EQ(cp932::Trim(LinesOf(HelpTextOf(HelpItem::TheoreticalPrize).text)[0]), "");
}

TEST(HelpTexts, VersesAndTips) {
  const auto& verses = VerseLines();
  const auto& tips = TipLines();
  ASSERT_EQ(verses.size(), 26u);
  ASSERT_EQ(tips.size(), 95u);
  // Each verse ends with its pen name in brackets.
  for (const auto& v : verses) {
    const std::string close = CP932("）");
    // Keeps the subtraction below from wrapping round for a verse shorter than the bracket.
    ASSERT_GE(v.size(), close.size());
    EXPECT_EQ(v.substr(v.size() - close.size()), close) << cp932::ToUtf8(v);
    // Pos counts from 1, so a value above 1 means that text stands before the opening bracket.
    EXPECT_GT(cp932::Pos(CP932("（"), v), 1) << cp932::ToUtf8(v);
  }
  for (const auto* list : {&verses, &tips}) {
    // A set drops duplicates, so equal sizes mean that no line occurs twice.
    EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size());
    for (const auto& line : *list) EXPECT_EQ(cp932::FromUtf8(cp932::ToUtf8(line)), line);
  }
  for (const char* quoted : {"月の満ち欠けの周期は平均して29.53059日である。",
                             "ミニロトで1等になる確率は、約0.0006％である。",
                             "最小二乗法(残差２乗和の極小化)の有効性は、数理統計学的に証明されている。"})
    EXPECT_NE(std::find(tips.begin(), tips.end(), cp932::FromUtf8(quoted)), tips.end()) << quoted;
}

// Tickets per prize class, counted over every combination with the program's
// own class rule (PrizeClass) against the draw 1..n with the bonus n + 1.
std::vector<std::int64_t> CountCombinations(int game) {
  // The counts do not depend on which numbers are drawn, so this one draw is enough, and a number
  // is a hit simply when it is at most n.
  const int n = MainNumberCount(game);
  const int top = HighestNumber(game);
  std::vector<std::int64_t> counts(kPrizeClasses + 1, 0);  // [0] no class
  std::vector<int> pick(n);
  for (int i = 0; i < n; ++i) pick[i] = i + 1;
  // Walks through the ascending picks in dictionary order. For 5 of 31, {1, 2, 3, 30, 31} has its
  // last two places at their highest values, so the 3 becomes 4 and the rest follows on: {1, 2, 4,
  // 5, 6}. The walk ends when {27, 28, 29, 30, 31} leaves no place to raise.
  for (;;) {
    int hits = 0;
    bool bonus = false;
    for (int v : pick) {
      hits += v <= n;
      bonus = bonus || v == n + 1;
    }
    ++counts[PrizeClass(game, hits, bonus)];
    int i = n - 1;
    while (i >= 0 && pick[i] == top - (n - 1 - i)) --i;
    if (i < 0) break;
    ++pick[i];
    for (int j = i + 1; j < n; ++j) pick[j] = pick[j - 1] + 1;
  }
  return counts;
}

// "1/x" with x rounded to one decimal, the decimal left out when x is whole.
std::string Odds(double all, double count) {
  const double x = all / count;
  // Only an exactly whole quotient drops the decimal; one that merely rounds to a whole number
  // still ends in .0.
  if (x == std::floor(x)) return "1/" + Grouped(x);
  // 169911 tickets with a count of 5 give 33982.2, so tenths is 339822: the whole part is 33982
  // and the last digit 2.
  const double tenths = std::round(x * 10.0);
  return "1/" + Grouped(std::floor(tenths / 10.0)) + "." + std::to_string(static_cast<int>(tenths) % 10);
}

TEST(HelpTexts, FiguresAgreeWithPrizeTablesAndCombinationCounts) {
  const std::string& n1 = HelpTextOf(HelpItem::TheoreticalPrize).text;
  const std::string& n2 = HelpTextOf(HelpItem::Odds).text;
  const auto& tips = TipLines();
  // Compares whole tips, so wording, digits and punctuation must all agree.
  auto hasTip = [&](const std::string& tip) {
    return std::find(tips.begin(), tips.end(), tip) != tips.end();
  };
  const char* gameName[] = {"ミニロト", "ロト6"};
  const char* wide[] = {"", "１", "２", "３", "４", "５"};
  // Percent formats of the tips on the chance of each class.
  const char* chanceFormat[2][5] = {{"%.4f", "%.4f", "%.3f", "%.2f", ""},
                                    {"%.7f", "%.7f", "%.4f", "%.3f", "%.2f"}};
  for (int game = 0; game < kGameCount; ++game) {
    SCOPED_TRACE(gameName[game]);
    const auto counts = CountCombinations(game);
    std::int64_t all = 0, winning = 0;
    // Includes counts[0], the tickets without a prize, which winning leaves out. For MiniLoto the
    // two sums are 169911 and 1 + 5 + 125 + 3250 = 3381, so about one ticket in 50.3 wins.
    for (std::int64_t c : counts) all += c;
    for (int k = 1; k <= kPrizeClasses; ++k) winning += counts[k];
    // Each combination is bought once; paid is what these tickets get back, so paid / all is the
    // mean return per ticket.
    const double sales = static_cast<double>(all) * kTicketPrice;
    double paid = 0;
    for (int k = 1; k <= PrizeClassCount(game); ++k) paid += counts[k] * TheoreticalPrizes[game][k - 1];
    const std::vector<std::string> inN2 = {
        Grouped(all) + J(" 通り"), J("全組み合わせ数 ") + Grouped(all) + J(" です。"),
        J("いずれかの等に当せんする組み合わせは ") + Grouped(winning) + J(" 通りで、約%.1f口に１口です。", all / double(winning))};
    for (const auto& s : inN2) EXPECT_TRUE(Contains(n2, s)) << cp932::ToUtf8(s);
    const std::vector<std::string> inN1 = {
        J("全組み合わせ ") + Grouped(all) + J("口、売上額 ") + Grouped(sales) + J("円"),
        J("当せん金の合計 ") + Grouped(paid) + J("円（１口当たり約%.2f円）", paid / all),
        J("合計 %.2f％", 100.0 * paid / sales)};
    for (const auto& s : inN1) EXPECT_TRUE(Contains(n1, s)) << cp932::ToUtf8(s);
    EXPECT_TRUE(hasTip(J("%sの全組み合わせを1口ずつ買うと", gameName[game]) + Grouped(sales) +
                       J("円、当せん金の合計は") + Grouped(paid) + J("円である。")));
    EXPECT_TRUE(hasTip(J("理論上、%sは1口200円に対して平均約%.2f円が戻る。", gameName[game], paid / all)));
    EXPECT_TRUE(hasTip(J("%sで、いずれかの等に当せんする組み合わせは", gameName[game]) + Grouped(winning) +
                       J("通りである。")));

    for (int k = 1; k <= kPrizeClasses; ++k) {
      SCOPED_TRACE(k);
      const double prize = TheoreticalPrizes[game][k - 1];
      // A class the game lacks must have no tickets, and leaving here keeps Odds from dividing by
      // zero.
      if (k > PrizeClassCount(game)) {
        EXPECT_EQ(counts[k], 0);
        continue;
      }
      const double total = counts[k] * prize;
      // The row of the box table (rounded to 100 yen), the per-class sum and
      // share of the sales, the odds row.
      EXPECT_TRUE(Contains(n1, Grouped(std::round(prize / 100) * 100) + J("円    │")));
      // "  ｋ等   prize円 ×  count口 ＝  total円" in the theoretical-prize section.
      const auto n1Lines = LinesOf(n1);
      // The start, the middle parts and the end of the row are checked separately, so the padding
      // between them may vary. The size test comes before the substr, whose start would otherwise
      // wrap round.
      EXPECT_TRUE(std::any_of(n1Lines.begin(), n1Lines.end(), [&](const std::string& l) {
        const std::string t = cp932::Trim(l);
        const std::string end = Grouped(total) + J("円");
        return t.rfind(J("%s等 ", wide[k]), 0) == 0 && Contains(t, Grouped(prize) + J("円 × ")) &&
               Contains(t, " " + Grouped(counts[k]) + J("口 ＝ ")) && t.size() >= end.size() &&
               t.substr(t.size() - end.size()) == end;
      }));
      EXPECT_TRUE(Contains(n1, J("%s等 %.2f％", wide[k], 100.0 * total / sales)));
      // The blank in front keeps a count of 5 from matching the end of a longer number such as
      // 125.
      EXPECT_TRUE(Contains(n2, " " + Grouped(counts[k]) + "   " + Odds(all, counts[k])))
          << Grouped(counts[k]) << " " << Odds(all, counts[k]);
      // The tips on the chance, the theoretical prize and the combination count.
      EXPECT_TRUE(hasTip(J("%sで%d等になる確率は、約", gameName[game], k) +
                         cp932::Format(chanceFormat[game][k - 1], 100.0 * counts[k] / all) +
                         J("％である。")));
      const std::string prizeText = Grouped(prize) + J("円");
      bool prizeTip = false;
      // These tips need not follow one pattern: a tip passes when it names the class, the game,
      // the theoretical prize and the amount.
      for (const auto& t : tips)
        prizeTip = prizeTip || (Contains(t, J("%d等", k)) && Contains(t, J("理論当せん金額")) &&
                                Contains(t, cp932::FromUtf8(gameName[game])) && Contains(t, prizeText));
      EXPECT_TRUE(prizeTip) << cp932::ToUtf8(prizeText);
      // Class 1 has a sentence of its own, checked after this loop.
      if (k > 1)
        EXPECT_TRUE(std::any_of(tips.begin(), tips.end(), [&](const std::string& t) {
          return Contains(t, J("%sの%d等(", gameName[game], k)) &&
                 Contains(t, J("の組み合わせは") + Grouped(counts[k]) + J("通りである。"));
        }));
    }
    EXPECT_TRUE(hasTip(J("%sの1等は、", gameName[game]) + Grouped(all) + J("通りの組み合わせの中のただ1通りである。")));
  }
  // The class counts as N2 derives them from binomial coefficients.
  auto choose = [](int n, int k) {
    std::int64_t c = 1;
    // Multiplying before dividing keeps each division exact, as c is itself a binomial coefficient
    // after every step: choose(5, 3) runs through 3, 6 and 10.
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
  };
  struct Derivation {
    int game, prizeClass;
    const char* formula;
    std::int64_t value;
  };
  // The factors split a ticket into hits and misses. MiniLoto's class 3 takes 4 of the 5 drawn
  // numbers and one of the 25 that are neither drawn nor bonus, 5 x 25 = 125. Class 2 needs the
  // bonus itself, hence x 1, and class 4 takes its two misses from all 26 others, bonus included,
  // 10 x 325 = 3250.
  const Derivation derivations[] = {
      {0, 2, "5C4 × 1", choose(5, 4) * 1},
      {0, 3, "5C4 × 25", choose(5, 4) * 25},
      {0, 4, "5C3 × 26C2", choose(5, 3) * choose(26, 2)},
      {1, 2, "6C5 × 1", choose(6, 5) * 1},
      {1, 3, "6C5 × 36", choose(6, 5) * 36},
      {1, 4, "6C4 × 37C2", choose(6, 4) * choose(37, 2)},
      {1, 5, "6C3 × 37C3", choose(6, 3) * choose(37, 3)},
  };
  // Counted once per game ahead of the loop, since a run for Loto6 visits about six million
  // tickets.
  const std::vector<std::int64_t> classCounts[2] = {CountCombinations(0), CountCombinations(1)};
  for (const Derivation& d : derivations) {
    EXPECT_EQ(d.value, classCounts[d.game][d.prizeClass]) << d.formula;
    EXPECT_TRUE(Contains(n2, J("%s ＝ ", d.formula) + Grouped(d.value))) << d.formula;
  }
  EXPECT_TRUE(Contains(n2, J("31C5 ＝     ") + Grouped(choose(31, 5))));
  EXPECT_TRUE(Contains(n2, J("43C6 ＝   ") + Grouped(choose(43, 6))));
  EXPECT_TRUE(hasTip(J("31個から5個を選ぶ組み合わせの数は、31×30×29×28×27÷(5×4×3×2×1)＝") +
                     Grouped(choose(31, 5)) + J("である。")));
  EXPECT_TRUE(hasTip(J("43個から6個を選ぶ組み合わせの数は、43×42×41×40×39×38÷(6×5×4×3×2×1)＝") +
                     Grouped(choose(43, 6)) + J("である。")));

  // Ticket price and stakes: tickets per draw = stake x 5.
  EXPECT_TRUE(hasTip(J("購入額／回の「1万円」は50口、「5千円」は25口、「1千円」は5口、「2百円」は1口に当たる。")));
  // In thousands of yen: 0.2 x 1000 / 200 is one ticket, and 10 gives 50.
  const std::array<double, 4> stakes{0.2, 1.0, 5.0, 10.0};
  const char* stakeTexts[] = {"「2百円」は1口", "「1千円」は5口", "「5千円」は25口", "「1万円」は50口"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(J("「") + StakeItemText(stakes[i]) + J("」は%d口", static_cast<int>(stakes[i] * 1000 / kTicketPrice)),
              cp932::FromUtf8(stakeTexts[i]));
  }
}

TEST(HelpTexts, RandomLineChoice) {
  const std::vector<std::string> lines{"a", "b", "c"};
  struct Case {
    std::vector<int> draws;
    int mouseY;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {{4, 37}, 137, "b"},    // 4 mod 3 = 1; 37 = 137 mod 100
      {{3, 37}, 237, "a"},
      {{5, 99}, 199, "c"},
      {{4, 36}, 137, std::nullopt},  // the second draw misses the mouse's y
      {{4, 137}, 37, "b"},           // both taken modulo 100
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    // Hands out the case's numbers in turn; the first picks the line, the second is compared with
    // the mouse's y.
    const auto draw = [&] { return c.draws[next++]; };
    EXPECT_EQ(ChooseRandomLine(lines, c.mouseY, draw), c.shown);
    EXPECT_EQ(next, 2u);  // always two draws, as the window's generator is used
  }
  // No lines: nothing shown, nothing read out of bounds.
  const auto draw = [] { return 0; };
  // A remainder by the line count would divide by zero here.
  EXPECT_EQ(ChooseRandomLine({}, 0, draw), std::nullopt);
  // The program's source gives numbers the choice accepts.
  const RandomDraw r = TickSeededRandom();
  // In C++ the remainder of a negative number is negative or zero, so a negative draw could give
  // an invalid index.
  for (int i = 0; i < 50; ++i) EXPECT_GE(r(), 0);
}

TEST(HelpTexts, MenuItemShowsItsTextCentredIn9PointWithTheCaption) {
  QWidget owner;
  QMenu* menu = MakeHelpMenu(&owner);
  // The order matters beyond the display: further down, the value of a HelpItem is used as the
  // index into this list.
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  const char* names[] = {"N3", "FFM1", "N1", "N2"};
  const char* texts[] = {"重回帰分析とは？", "FFMとは？", "理論当せん金額とは？", "当せん確立は？"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(FromQ(actions[i]->text()), cp932::FromUtf8(texts[i]));
  }
  for (HelpItem item : {HelpItem::Ffm, HelpItem::Odds}) {
    const HelpText& h = HelpTextOf(item);
    bool seen = false;
    // Set up before trigger, and it has to run before trigger returns, because seen is checked
    // right after. Without seen, a window that did not open would pass, as the checks in here
    // would simply be left out.
    testing::WhenShown<TFixFntForm>([&](TFixFntForm* f) {
      seen = true;
      EXPECT_EQ(f->CaptionText, h.caption);
      EXPECT_EQ(f->Text, h.text);
      EXPECT_EQ(f->FontSize, 9);
      EXPECT_FALSE(f->KeepOpen);
      EXPECT_TRUE(f->ShowButtonPanel);  // centred, with the O K button
      EXPECT_EQ(f->Position.x(), -1);
      f->btOkClick();
    });
    actions[static_cast<int>(item)]->trigger();
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace orvex::ui
