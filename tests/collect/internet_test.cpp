/*
 * Checks the helpers around fetched pages: taking the host from a URL, wording HTTP status codes,
 * searching and dumping parsed tables, and reading HTTP dates. Each helper is called directly on
 * literal input, without a network. TwoTables supplies the page shared by the search and the dump.
 * Expected Japanese texts are converted with FromUtf8, because the helpers work in CP932.
 */
#include "collect/internet.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"

namespace orvex {
namespace {

using cp932::FromUtf8;

TEST(Internet, HostOfUrl) {
  EXPECT_EQ(HostOfUrl(" http://www.example.jp "), "www.example.jp");
  EXPECT_EQ(HostOfUrl("http://www.example.jp/loto6/index.html"), "www.example.jp");
  EXPECT_EQ(HostOfUrl("file://./tmp/~1"), ".");  // the first 7 characters, whatever they are
  // Shorter than the 7 characters that are cut off, so nothing is left.
  EXPECT_EQ(HostOfUrl("http:/"), "");
}

TEST(Internet, HttpStatusText) {
  struct Case {
    int code;
    const char* classText;
    const char* meaning;
  } cases[] = {
      {99, "HTTPサーバ応答分類不能", "etc."},
      {100, "INFORMATIONAL/特殊情報", "Continue/続行"},
      {203, "SUCCESSFUL/要求成功", "Non-Authoriative Information/信頼できない情報"},
      {306, "REDIRECTION/追加操作が必要", "etc."},
      {414, "CLIENT ERROR/構文エラー又は、実行不可能", "Request-URI Too Long/ＵＲＩが長過ぎ"},
      {522, "SERVER ERROR/サーバエラー",
       "Protocol Extension Parameters Not Acceptable/拡張プロトコルのパラメータは使用不可"},
      {600, "SQUID ERROR/SQUIDエラー", "Squid header parsing error/Ｓｑｕｉｄヘッダの分析エラー"},
      {699, "SQUID ERROR/SQUIDエラー", "etc."},
      {700, "HTTPサーバ応答分類不能", "etc."},
  };
  for (const auto& c : cases) {
    std::string cls, meaning;
    HttpStatusText(c.code, cls, meaning);
    EXPECT_EQ(cls, FromUtf8(c.classText)) << c.code;
    EXPECT_EQ(meaning, FromUtf8(c.meaning)) << c.code;
  }
}

page TwoTables() {
  page p;
  p.Tables = {{{"x", "y"}, {"z", FromUtf8("第1回別")}}, {{FromUtf8("回別")}}};
  // For each table, the first list holds the header rows and the second the data rows. Row 7 does
  // not exist, and the dump shows it as a bare "D:".
  p.Infos = {{{0}, {1, 7}}, {{}, {0}}};
  return p;
}

TEST(Internet, FindCellTextPrefersEarlierTablesAndLeavesOutputsWithoutTables) {
  int t = 9, r = 9, c = 9;
  EXPECT_TRUE(FindCellText(TwoTables(), FromUtf8("回別"), t, r, c));
  // The text is matched as part of a cell, so the first table wins although the second holds it as
  // a whole cell.
  EXPECT_EQ((std::vector<int>{t, r, c}), (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(FindCellText(TwoTables(), "none", t, r, c));
  // A miss resets the outputs to 0, 0, 0, which is also a real position, so a caller has to go by
  // the return value.
  EXPECT_EQ((std::vector<int>{t, r, c}), (std::vector<int>{0, 0, 0}));
  t = r = c = 9;
  EXPECT_FALSE(FindCellText(page{}, "x", t, r, c));
  EXPECT_EQ((std::vector<int>{t, r, c}), (std::vector<int>{9, 9, 9}));
  // A search never matches across a double-byte character's bytes: 0x89 0xF1
  // 0x95 0xCA holds the byte pair 0xF1 0x95 of another character.
  page k;
  k.Tables = {{{FromUtf8("回別")}}};
  EXPECT_FALSE(FindCellText(k, std::string("\xF1\x95"), t, r, c));
}

TEST(Internet, DumpPageTables) {
  std::vector<page> pages = {TwoTables(), page{}};
  pages[0].Url = "http://a/";
  pages[0].Caption = "cap";
  pages[1].Url = "http://b/";
  std::vector<std::string> lines = {"kept"};
  DumpPageTables(pages, lines, 0, ',');
  const std::vector<std::string> expected = {
      "kept", "", "URL(1):http://a/", "  INDEX:cap", "  T1", "     H:x,y",
      "     D:z," + FromUtf8("第1回別"), "     D:", "  T2", "     D:" + FromUtf8("回別"), "",
      "URL(2):http://b/"};
  EXPECT_EQ(lines, expected);
  lines.clear();
  // Starting at table 1 leaves out the first table but keeps the numbering, hence "T2". The empty
  // caption gives no INDEX line.
  DumpPageTables({TwoTables()}, lines, 1, '\t');
  EXPECT_EQ(lines, (std::vector<std::string>{"", "URL(1):", "  T2", "     D:" + FromUtf8("回別")}));
}

TEST(Internet, ParseHttpDateReadsTheThreeFormsAsWritten) {
  // Day serials checked with Python's datetime against 1899-12-30.
  const double instant = 34644.0 + (8 * 3600 + 49 * 60 + 37) / 86400.0;
  // The zone is not applied: GMT, JST and +0900 give the same value, the day serial 34644 plus
  // 31777 seconds as a fraction of a day.
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994", "  Sun,  06 Nov 1994 08:49:37 JST ",
                           "sun, 6 NOV 1994 08:49:37 +0900"}) {
    EXPECT_DOUBLE_EQ(ParseHttpDate(text), instant) << text;
  }
  // The two-digit year pivot of the RFC 850 form: 70 is 1970, 69 is 2069.
  EXPECT_DOUBLE_EQ(ParseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT"), 25569.0);
  EXPECT_DOUBLE_EQ(ParseHttpDate("Tuesday, 31-Dec-69 23:59:59 GMT"),
                   62093.0 + 86399.0 / 86400.0);
  // Unreadable text and impossible dates or times give 0.0 rather than an adjusted date.
  for (const char* bad : {"", "yesterday", "Sun, 31 Feb 2013 00:00:00 GMT",
                          "Sun, 06 Nov 1994 25:00:00 GMT", "Sun, 06 Foo 1994 08:49:37 GMT"}) {
    EXPECT_EQ(ParseHttpDate(bad), 0.0) << bad;
  }
  // A lead byte before two blanks: the blanks are no pair of the text, and the
  // reading ends (it once looped for ever).
  EXPECT_EQ(ParseHttpDate("\x81  x"), 0.0);
  EXPECT_DOUBLE_EQ(ParseHttpDate("Sun,\x81  06 Nov 1994 08:49:37 GMT"), 0.0);
}

}  // namespace
}  // namespace orvex
