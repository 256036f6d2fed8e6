#include "collect/result_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/cp932.h"

namespace orvex {
namespace {

using cp932::FromUtf8;
using Row = std::vector<std::string>;

std::string Pages(const std::string& name) { return std::string(ORVEX_TEST_DATA) + "/pages/" + name; }

// The draws of the fixture pages, parsed as the page engine has them parsed.
std::vector<lottbl> DrawsOfFixtures(const std::vector<std::string>& names, int game) {
  std::vector<std::string> files, urls;
  for (const auto& n : names) {
    files.push_back("file://./" + Pages(n));
    urls.push_back("http://example.jp/" + n);
  }
  Thp hp;
  hp.SetupParse(true, files, urls, {.TablesToReserve = 2, .RowsToReserve = 25, .CellsToReserve = 8},
                "");
  hp.ShowModal();
  EXPECT_EQ(hp.Pages.size(), names.size());
  std::vector<lottbl> out = {lottbl{}};  // emptied first
  DrawsFromPageTables(hp.Pages, out, game);
  return out;
}

// expected_<game>.csv: the 25 fields of a record per line (written by
// make_pages.py from the real draws of the shared history).
std::vector<lottbl> Expected(const std::string& name) {
  std::ifstream in(Pages(name));
  std::vector<lottbl> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string f;
    std::vector<int32_t> v;
    while (std::getline(fields, f, ',')) v.push_back(std::stoi(f));
    EXPECT_EQ(v.size(), 25u) << line;
    lottbl d;
    std::memcpy(&d, v.data(), sizeof d);
    out.push_back(d);
  }
  return out;
}

std::string DrawNumbers(const std::vector<lottbl>& draws) {
  std::string s;
  for (const auto& d : draws) s += std::to_string(d.drawNo) + " ";
  return s;
}

TEST(ResultPages, MiniLotoFixturePagesGiveTheRealDraws) {
  // Pages out of order, draw 709 on both monthly pages, a menu table before
  // the results on every page, the index page with two current-month tables.
  const auto draws = DrawsOfFixtures({"mini_index.htm", "mini_2013_04.htm", "mini_2013_03.htm"}, 0);
  const auto expected = Expected("expected_mini.csv");
  ASSERT_EQ(expected.size(), 12u);
  EXPECT_EQ(DrawNumbers(draws), DrawNumbers(expected));
  EXPECT_TRUE(draws == expected);
}

TEST(ResultPages, Loto6FixturePagesGiveTheRealDraws) {
  // The index page declares UTF-8 but holds CP932; its first table has 21
  // rows (one whole draw and ten rows of the next), its last 22 (two draws).
  const auto draws = DrawsOfFixtures({"loto6_index.htm", "loto6_2016_03.htm"}, 1);
  const auto expected = Expected("expected_loto6.csv");
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(DrawNumbers(draws), DrawNumbers(expected));
  EXPECT_TRUE(draws == expected);
}

page PageOf(std::vector<PageTable> tables) {
  page p;
  p.Tables = std::move(tables);
  p.Infos.resize(p.Tables.size());
  return p;
}

// A MiniLoto back-number draw as its three rows.
std::vector<Row> MiniBackNumber(const char* no, const char* date, const char* bonus,
                                const char* winners1, const char* prize1) {
  return {{FromUtf8(no), FromUtf8(date), "1", "2", "3", FromUtf8(winners1), FromUtf8("2口"),
           FromUtf8("3口"), FromUtf8("4口")},
          {"4", "5", FromUtf8(bonus), FromUtf8(prize1), FromUtf8("20円"), FromUtf8("30円"),
           FromUtf8("40円")},
          {"-"}};
}

PageTable BackNumberTable(std::vector<std::vector<Row>> draws) {
  PageTable t = {{FromUtf8("回別"), FromUtf8("抽せん日"), FromUtf8("本数字")}};
  for (auto& d : draws) t.insert(t.end(), d.begin(), d.end());
  return t;
}

TEST(ResultPages, BackNumberCellsReadAsMoneyAndBracketedNumbers) {
  const auto draws = std::vector<page>{PageOf({BackNumberTable({
      MiniBackNumber("第12回", "2013年3月5日", "(12)", "1,234口", "1,234,567円"),
      MiniBackNumber("第13回", "2013年3月12日", "（１２）", "該当なし", "該当なし"),
      MiniBackNumber(" 第14回 ", "2013年2月30日", "(1)", "1口", "1円"),  // no such date: dropped
      MiniBackNumber("第15回", " 2013年 3月 26日 ", "(3)", "1口", "1円"),
  })})};
  std::vector<lottbl> out;
  DrawsFromPageTables(draws, out, 0);
  ASSERT_EQ(DrawNumbers(out), "12 13 15 ");
  EXPECT_EQ(out[0].bonus, 12);
  EXPECT_EQ(out[0].winners[0], 1234);
  EXPECT_EQ(out[0].prizes[0], 1234567);
  EXPECT_EQ(out[1].bonus, 12);
  EXPECT_EQ(out[1].winners[0], 0);
  EXPECT_EQ(out[1].prizes[0], 0);
  EXPECT_EQ((std::vector<int>{out[2].ymd, out[2].weekday, out[2].game}),
            (std::vector<int>{20130326, 3, 0}));
  EXPECT_EQ((std::vector<int>{out[2].numbers[0], out[2].numbers[4], out[2].numbers[5]}),
            (std::vector<int>{1, 5, 0}));
}

TEST(ResultPages, AnIncompleteDrawNeverLeaksIntoTheNextTable) {
  // Table 1 ends after the first row of a draw with a rejected date; table 2
  // holds a draw whose rows lack the winner cells. Carried over, the dropped
  // state would lose draw 21 and the winners of draw 20 would end up in it.
  auto partial = MiniBackNumber("第20回", "2013年2月30日", "(1)", "77口", "1円");
  partial.resize(1);
  auto whole = MiniBackNumber("第21回", "2013年3月5日", "(2)", "1口", "1円");
  whole[0].resize(5);
  std::vector<lottbl> out;
  DrawsFromPageTables({PageOf({BackNumberTable({partial}), BackNumberTable({whole})})}, out, 0);
  ASSERT_EQ(DrawNumbers(out), "21 ");
  EXPECT_EQ(out[0].winners[0], 0);
  EXPECT_EQ(out[0].winners[1], 0);
}

TEST(ResultPages, DuplicatesKeepTheFirstRecordReadAndPagesWithoutHeadingReadFromTheFirstTable) {
  auto first = MiniBackNumber("第5回", "2013年3月5日", "(1)", "1口", "1円");
  auto second = MiniBackNumber("第5回", "2013年3月5日", "(9)", "1口", "1円");
  auto other = MiniBackNumber("第4回", "2013年2月26日", "(1)", "1口", "1円");
  PageTable noHeading = {{"a", "b", "c"}};  // first row of three cells, no "回別"
  noHeading.insert(noHeading.end(), other.begin(), other.end());
  std::vector<lottbl> out;
  DrawsFromPageTables({PageOf({BackNumberTable({first})}), PageOf({noHeading, BackNumberTable({second})})},
                      out, 0);
  ASSERT_EQ(DrawNumbers(out), "5 ");  // draw 4 of the table before the heading is not read
  EXPECT_EQ(out[0].bonus, 1);
  // A page without any "回別" cell is read from its first table on.
  DrawsFromPageTables({PageOf({noHeading})}, out, 0);
  EXPECT_EQ(DrawNumbers(out), "4 ");
}

TEST(ResultPages, JoinCells) {
  EXPECT_EQ(JoinCells({"a", "b"}, ',', false), "a,b,");
  EXPECT_EQ(JoinCells({"a", "b"}, ',', true), "a,b");
  EXPECT_EQ(JoinCells({}, ' ', true), "");
  int size = 0;
  auto buffer = JoinCellsToBuffer({"ab", "c"}, size, ' ', false);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::string(buffer.get(), 6), std::string("ab c \0", 6));
}

}  // namespace
}  // namespace orvex
