/*
 * Checks the list of factor columns built for a game: their number, grouping and order and the
 * exact heading and note texts. The tests of texts and groups go through one helper, which sets
 * the game, the divination switch and the history windows, builds the catalogue and hands back the
 * context to read from. Texts are held in CP932 and converted to UTF-8 for comparison, except
 * where the byte width itself is checked.
 */
#include "engine/factors/factor_catalogue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <numeric>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"

namespace orvex {
namespace {

// The parameter shares the namespace's name, but a lookup before :: ignores variables, so the call
// still finds the namespace.
std::string U(const std::string& cp932) { return cp932::ToUtf8(cp932); }

// The inputs and windows must be set before the build, which gets nothing but the context. No host
// is attached, so the build has to do without one.
AnalysisContext Catalogue(int game, bool divine, std::vector<int> windows) {
  AnalysisContext ctx;
  ctx.inputs.game = game;
  ctx.inputs.divine = divine;
  ctx.state.FactorWindows = std::move(windows);
  BuildFactorCatalogue(ctx);
  return ctx;
}

int GroupSum(const AnalysisState& s) {
  int sum = 0;
  // The running sum is the start value for the next group, so it goes on across all of them.
  for (const auto& f : s.FactorGroups) sum = std::accumulate(f.begin(), f.end(), sum);
  return sum;
}

TEST(FactorCatalogue, SizesAndGroupsPerGameAndDivination) {
  struct Case {
    int game;
    bool divine;
    std::size_t count;
    // One inner list per factor family, in column order. MiniLoto without divination: 9 + 8 + 4 +
    // 31 + 4 x 31 + 4 x 10 = 216; divination adds three to the first family.
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {0, false, 216, {{3, 4, 2}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1}, {31}, {31, 31, 31, 31}, {10, 10, 10, 10}}},
      {0, true, 219, {{3, 4, 2, 3}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1}, {31}, {31, 31, 31, 31}, {10, 10, 10, 10}}},
      {1, false, 223, {{3, 4, 2}, {1, 1, 1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {43}, {43, 43, 43}, {10, 10, 10}}},
      {1, true, 226, {{3, 4, 2, 3}, {1, 1, 1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {43}, {43, 43, 43}, {10, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game * 2 + c.divine);
    AnalysisContext ctx = Catalogue(c.game, c.divine, FactorWindowsOfGame(c.game));
    const AnalysisState& s = ctx.state;
    EXPECT_EQ(s.FactorHeadings[c.game].size(), c.count);
    EXPECT_EQ(s.FactorNotes[c.game].size(), c.count);
    EXPECT_EQ(s.FactorGroups, c.groups);
    EXPECT_EQ(GroupSum(s), static_cast<int>(c.count));
    // FactorCount works from the number of windows alone and must agree with the list actually
    // built.
    EXPECT_EQ(FactorCount(c.game, static_cast<int>(s.FactorWindows.size()), c.divine),
              static_cast<int>(c.count));
    // The other game's catalogue is untouched.
    EXPECT_TRUE(s.FactorHeadings[1 - c.game].empty());
  }
}

TEST(FactorCatalogue, MiniLotoPositionsAndTexts) {
  AnalysisContext ctx = Catalogue(0, false, {2, 4, 8, 16});
  const auto& h = ctx.state.FactorHeadings[0];
  const auto& n = ctx.state.FactorNotes[0];
  // Positions counted from 1 as in the column list.
  auto H = [&](int pos) { return U(h.at(pos - 1)); };
  auto N = [&](int pos) { return U(n.at(pos - 1)); };
  EXPECT_EQ(H(1), "   年   ");
  EXPECT_EQ(N(1), "抽せん当日の西暦年");
  EXPECT_EQ(N(2), "抽せん当日の月番号(1～12)");
  EXPECT_EQ(N(4), "抽せん当日の月齢");  // no "19時の" for the moon age
  EXPECT_EQ(H(5), "月距±Km");
  EXPECT_EQ(N(5), "抽せん当日の19時の月までの平均距離38万4417kmとの差(Km)");
  EXPECT_EQ(N(9), "抽せん当日の19時の太陽の黄経(天球上の位置 単位:度)");
  // Window lengths are padded to two places: a blank before 2, none before 16.
  EXPECT_EQ(H(10), "同/ 2");
  EXPECT_EQ(N(10), "前々回迄の過去 2回に前回の本(ﾎﾞｰﾅｽ)数字が出現する回数");
  EXPECT_EQ(H(13), "同/16");
  EXPECT_EQ(H(14), "隣/ 2");
  EXPECT_EQ(N(17), "前々回迄の過去16回の全隣接数字が前回に含まれる個数(含ﾎﾞｰﾅｽ)");
  EXPECT_EQ(H(18), "合計/ 2");
  EXPECT_EQ(N(21), "過去16回の本(ﾎﾞｰﾅｽ)数字の合計の平均");
  EXPECT_EQ(H(22), "[1]/全");
  EXPECT_EQ(H(28), "[7]/全");  // plain 7 in the heading ...
  EXPECT_EQ(N(28), "第1回から前回までに本(ﾎﾞｰﾅｽ)数字[ 7]が出現する回数");  // "%2d" in the note
  EXPECT_EQ(H(52), "[31]/全");
  // The numbers 1 to 31 fill positions 22 to 52 and then repeat for each window, up to 52 + 4 x 31
  // = 176; the digits follow from 177 to 176 + 4 x 10 = 216.
  EXPECT_EQ(H(53), "[1]/ 2");
  EXPECT_EQ(N(53), "過去 2回に本(ﾎﾞｰﾅｽ)数字[ 1]が出現する回数");
  EXPECT_EQ(H(176), "[31]/16");
  EXPECT_EQ(H(177), "'0'/ 2");
  EXPECT_EQ(N(177), "過去 2回の本(ﾎﾞｰﾅｽ)数字の単数字<0>の出現回数");
  EXPECT_EQ(H(216), "'9'/16");
}

TEST(FactorCatalogue, Loto6WithDivinationOrderAndHeadingWidths) {
  AnalysisContext ctx = Catalogue(1, true, {2, 4, 8});
  const auto& h = ctx.state.FactorHeadings[1];
  const auto& n = ctx.state.FactorNotes[1];
  // Indices count from 0 here. The three divination columns come right after the nine fixed ones
  // and shift everything behind them by three.
  EXPECT_EQ(U(h[9]), "  六曜  ");
  EXPECT_EQ(U(n[9]), "抽せん当日の六曜(先勝,友引,先負,仏滅,大安,赤口)");
  EXPECT_EQ(U(h[10]), "  干支  ");
  EXPECT_EQ(U(n[10]), "抽せん当日の'日'の干支(甲子,乙丑,丙寅...(60種))");
  EXPECT_EQ(U(h[11]), "  ｶﾊﾞﾗ  ");
  EXPECT_EQ(U(n[11]), "抽せん当日の年,月,日,曜番のｶﾊﾞﾗ聖数(1～9,11,22(11種))");
  // Repeats and neighbours (6 entries), then the carry-overs.
  EXPECT_EQ(U(h[12]), "同/ 2");
  EXPECT_EQ(U(h[17]), "隣/ 8");
  EXPECT_EQ(U(h[18]), "CO/ 2");
  EXPECT_EQ(U(n[18]), "過去 2回にｷｬﾘｰｵｰﾊﾞｰが発生する回数");
  EXPECT_EQ(U(h[20]), "CO/ 8");
  EXPECT_EQ(U(h[21]), "合計/ 2");
  // The last column: 21 before the sums, then 3 + 43 + 3 x 43 + 3 x 10 make 226 in all.
  EXPECT_EQ(U(h[225]), "'9'/ 8");
  // The first twelve headings are eight bytes wide in CP932 (half-width
  // katakana one byte, full-width characters two).
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // Measured on the unconverted string, as half-width katakana would take three bytes each in
    // UTF-8.
    EXPECT_EQ(h[i].size(), 8u);
  }
}

TEST(FactorCatalogue, NoWindowsLeavesWindowFamiliesEmpty) {
  AnalysisContext ctx = Catalogue(1, false, {});
  EXPECT_EQ(ctx.state.FactorHeadings[1].size(), 9u + 43u);
  // Families that depend on windows stay as empty lists, so the others keep their place in the
  // order.
  EXPECT_EQ(ctx.state.FactorGroups,
            (std::vector<std::vector<int>>{{3, 4, 2}, {}, {}, {}, {43}, {}, {}}));
}

TEST(FactorCatalogue, WindowSets) {
  EXPECT_EQ(FactorWindowsOfGame(0), (std::vector<int>{2, 4, 8, 16}));
  EXPECT_EQ(FactorWindowsOfGame(1), (std::vector<int>{2, 4, 8}));
  // The missing value's bit pattern.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(MissingFactorValue), 0x7F76C8E5CA239029ull);
}

}  // namespace
}  // namespace orvex
