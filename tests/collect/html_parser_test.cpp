/*
 * Runs Thp over small HTML files in a temporary directory and compares the tables it collects with
 * compact one-line dumps. Most snippets go through ParseSnippet, which writes the file, parses it
 * and returns the dump. Tests about runs over several files use ParseRun, which also records
 * status texts, captions and the error log. In both, SetupParse has to come before ShowModal, and
 * a further ShowModal goes on from FileIndex and appends to Pages.
 */
#include "collect/html_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "collect/internet.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "test_support.h"

namespace orvex {
namespace {

using cp932::FromUtf8;

// The reserves the collection gives its result pages.
const ParseSettings kPageSettings{.TablesToReserve = 2, .RowsToReserve = 25, .CellsToReserve = 8};

// The pages of the files as the dump shows them, compacted to one line: the
// lines after "URL(i):..." trimmed and joined by blanks, cells joined by "|".
std::string Compact(const std::vector<page>& pages) {
  // The dump indents its lines and writes one per table, caption or row, so trimming and joining
  // turns "  T1" and "     D:1|2" into "T1 D:1|2". An empty cell stays visible through its
  // separator: "D:a|" is a row of two cells, the second one empty.
  std::vector<std::string> lines;
  DumpPageTables(pages, lines, 0, '|');
  std::string out;
  for (const auto& line : lines) {
    if (line.empty() || line.rfind("URL(", 0) == 0) continue;
    if (!out.empty()) out += ' ';
    out += cp932::Trim(line);
  }
  return out;
}

// The parser reads files, not strings, so the snippet is stored as CP932 and the result converted
// back, which lets the cases be written in UTF-8. The directory has to outlive ShowModal, as the
// file is read there.
std::string ParseSnippet(const std::string& utf8Html, ParseSettings settings = {}) {
  testing::TempDir dir;
  const std::string file = dir.file("page.htm");
  testing::WriteFileBytes(file, FromUtf8(utf8Html));
  Thp hp;
  // A case names only the options it is about, so the reserves are filled in here for all of them.
  settings.TablesToReserve = kPageSettings.TablesToReserve;
  settings.RowsToReserve = kPageSettings.RowsToReserve;
  settings.CellsToReserve = kPageSettings.CellsToReserve;
  hp.SetupParse(true, {"file://./" + file}, {"u"}, settings, "");
  hp.ShowModal();
  return cp932::ToUtf8(Compact(hp.Pages));
}

struct SnippetCase {
  const char* what;
  const char* html;
  const char* expected;
  ParseSettings options = {};
};

TEST(Thp, ElementHandling) {
  // Two cases are worth tracing. In the nested table the inner start closes the outer table while
  // its second cell is still empty, giving "D:a|"; the inner end closes T2, and the next cell
  // opens T3. With TablesToSkip 2, the table with s1 is the first one skipped and the table with
  // s2 the second, ended by the inner start, so "in" is already T1.
  const SnippetCase cases[] = {
      {"header and data rows, trimmed cells",
       "<table><tr><th>a</th><th>b</th></tr><tr><td> 1 </td><td>2 </td></tr></table>",
       "T1 H:a|b D:1|2"},
      {"the last opened cell decides the row's kind",
       "<table><tr><td>x</td><th>h</th></tr><tr><th>k</th><td>v</td></tr></table>",
       "T1 H:x|h D:k|v"},
      {"a tr without cells gives no row; an empty td an empty cell",
       "<table><tr></tr><tr><td></td><td>2</td></tr></table>", "T1 D:|2"},
      {"br is a tab, trimmed away at the ends of a cell",
       "<table><tr><td>a<br>b</td><td><br>c<br></td></tr></table>", "T1 D:a\tb|c"},
      {"text between cells is dropped, text in nested elements joined",
       "<table><tr><td>a</td> x <td><b>b</b>c<a href=\"#\">d</a></td></tr></table>", "T1 D:a|bcd"},
      {"a nested table comes out as a series of flat tables",
       "<table><tr><td>a</td><td><table><tr><td>in</td></tr></table></td><td>after</td></tr>"
       "<tr><td>r2</td></tr></table>",
       "T1 D:a| T2 D:in T3 D:after D:r2"},
      {"a caption element holds no cells",
       "<table><caption>Cap</caption><tr><td>1</td></tr></table>", "T1 D:1"},
      {"cells placed directly in a table form one row", "<table><td>a<td>b</table>", "T1 D:a|b"},
      {"a table that only the document end closes is cut off and adds nothing",
       "<table><tr><td>1<td>2<tr><td>3", ""},
      {"tables closed by their end or by the next table's start stay; a cut one goes",
       "<table><tr><td>1</table><table><tr><td>2<table><tr><td>3</td></tr></table><table><tr><td>4",
       "T1 D:1 T2 D:2 T3 D:3"},
      {"rows and cells outside any table open one; stray ends are harmless",
       "</td></tr></table><tr><td>x</td></tr><td>y</td>", "T1 D:x D:y"},
      {"entities decoded, nbsp a blank",
       "<table><tr><td>a&nbsp;b&amp;c&#x2460;&lt;</td></tr></table>", "T1 D:a b&c①<"},
      {"MaxTables 1 stops at the end of the first recorded table",
       "<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>", "T1 D:1",
       ParseSettings{.MaxTables = 1}},
      {"TablesToSkip 2: an inner table start counts as the enclosing table's end",
       "<table><tr><td>s1</td></tr></table>x<table><tr><td>s2<table><tr><td>in</td></tr>"
       "</table></td></tr><tr><td>after</td></tr></table><table><tr><td>k</td></tr></table>",
       "T1 D:in T2 D:after T3 D:k", ParseSettings{.TablesToSkip = 2}},
      {"caption marker: earlier tables skipped, caption up to the next end tag",
       "<p>Title</p><table><tr><td>skipped</td></tr></table><p>Draw KEY<br>The caption</p>"
       "<table><tr><td>1</td></tr></table>",
       "INDEX:The caption T1 D:1", ParseSettings{.CaptionMarker = "KEY"}},
      {"caption marker run directly followed by an end tag gives an empty caption",
       "<p>KEY</p><table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>", "T1 D:2",
       ParseSettings{.TablesToSkipAfterCaption = 1, .CaptionMarker = "KEY"}},
      {"NestedTr: a tr inside an open row continues the row",
       "<table><tr><td>a<tr><td>b</td></tr></table>", "T1 D:a|b", ParseSettings{.NestedTr = true}},
      {"without NestedTr the same tr starts a row", "<table><tr><td>a<tr><td>b</td></tr></table>",
       "T1 D:a D:b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSnippet(c.html, c.options), c.expected) << c.what;
  }
  // 300 font elements are left open inside one cell. The cell's end tag still has to end it, with
  // the x joined to the a, and the next table must not be affected.
  std::string deep = "<table><tr><td>a";
  for (int i = 0; i < 300; ++i) deep += "<font>";
  EXPECT_EQ(ParseSnippet(deep + "x</td><td>b</td></tr></table><table><tr><td>c</table>"),
            "T1 D:ax|b T2 D:c")
      << "hundreds of unclosed inline elements";
}

TEST(Thp, HostileInputParsesWithoutHarm) {
  // The line-end case shows that a CR between letters stays in the cell, while the CR LF before
  // the end tag is trimmed away. In the last case the open attribute swallows the rest, so the
  // table is never closed and adds nothing.
  const SnippetCase cases[] = {
      {"an empty file gives no page", "", ""},
      {"line ends of every kind inside tags and text",
       "<table\r><tr\r\n><td\rclass=x>a\rb\r\n</td\n><td>c</td></tr></table>", "T1 D:a\rb|c"},
      {"control bytes stay in the cell", "<table><tr><td>a\x01\x7f b</td></tr></table>",
       "T1 D:a\x01\x7f b"},
      {"unterminated markup at the end of the file",
       "<table><tr><td>a</td><td title=\"x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSnippet(c.html), c.expected) << c.what;
  }
  // One closed table whose first cell carries an attribute of 1048576 bytes. It must still come
  // out as the cells 1 and 2.
  std::string hostile = "<table><tr><td title=\"" + std::string(1 << 20, 'q') + "\">1</td><td>2</table>";
  // Each start closes the table before it, so 5000 starts give 4999 closed tables; with the first
  // one that makes the 5000 asserted below.
  for (int i = 0; i < 5000; ++i) hostile += "<table><tr><td>x";
  // The fixed seed gives the same junk in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 65536; ++i) hostile += static_cast<char>(random() & 0xFF);
  testing::TempDir dir;
  testing::WriteFileBytes(dir.file("h.htm"), hostile);
  Thp hp;
  hp.SetupParse(true, {"file://./" + dir.file("h.htm")}, {"u"}, kPageSettings, "");
  hp.ShowModal();
  ASSERT_EQ(hp.Pages.size(), 1u);
  const auto& tables = hp.Pages[0].Tables;
  // The last of the nested tables never ends: it is cut off.
  ASSERT_GE(tables.size(), 5000u) << "a huge attribute, thousands of nested tables, binary junk";
  EXPECT_EQ(tables[0], (PageTable{{"1", "2"}}));
  EXPECT_EQ(tables[4000], (PageTable{{"x"}}));
}

// The hooks hold this, so a ParseRun must stay where it was built and not be copied or moved. The
// two lists are declared before hp and therefore exist before the hooks can write to them.
// Captions are kept as UTF-8, status texts as they arrive.
struct ParseRun {
  testing::TempDir dir;
  std::vector<std::string> captions;
  std::vector<std::string> status;
  Thp hp{Thp::Hooks{[this](const std::string& s) { status.push_back(s); },
                    [this](const std::string& s) { captions.push_back(cp932::ToUtf8(s)); }}};

  // Files by content; nullptr = a file that does not exist.
  void Setup(const std::vector<const char*>& contents, bool urlInLog = true) {
    // Files and URLs are filled in step, because the parser pairs them by index. A nullptr entry
    // still gets its path listed, so the run meets a file it cannot open.
    std::vector<std::string> files, urls;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      const std::string f = dir.file("p" + std::to_string(i) + ".htm");
      if (contents[i] != nullptr) testing::WriteFileBytes(f, contents[i]);
      files.push_back("file://./" + f);
      urls.push_back("http://host/p" + std::to_string(i));
    }
    hp.ErrLogPath = dir.file("surf.err");
    ParseSettings settings = kPageSettings;
    settings.UrlInLog = urlInLog;
    hp.SetupParse(true, files, urls, settings, FromUtf8("解析中"));
  }
  std::string Log() const { return testing::ReadFileBytes(dir.file("surf.err")); }
};

constexpr const char* kTable = "<table><tr><td>1</td></tr></table>";

TEST(Thp, ACutOffDocumentCountsAsAFailedFile) {
  ParseRun r;
  r.Setup({kTable, "<table><tr><td>1</td></tr></table><table><tr><td>10,530",
           "<table><tr><td>3</td></tr></table>"});
  // A document cut inside "10,530" could pass off a shortened number as a value, so its open table
  // is dropped and the file is marked. Unlike a file that cannot be opened, it does not stop the
  // run: FileIndex reaches 2 and the third page is there.
  r.hp.ShowModal();
  EXPECT_EQ(r.hp.FileIndex, 2);
  EXPECT_EQ(r.hp.FileFailed, (std::vector<char>{0, 1, 0}));
  ASSERT_EQ(r.hp.Pages.size(), 3u);
  EXPECT_EQ(r.hp.Pages[1].Tables, (std::vector<PageTable>{{{"1"}}}));  // the closed table stays
  // Infos runs parallel to Tables, so the dropped table must leave no entry here either.
  EXPECT_EQ(r.hp.Pages[1].Infos.size(), 1u);
}

// The reserve settings are hints: a page of many one-cell rows or many small
// tables reserves about what it fills, not 8 cells a row and 25 rows a table.
TEST(Thp, RoomStaysNearWhatThePageFills) {
  const int n = 5000;
  std::string rows = "<table>", tables;
  // The rows page is one table of 5000 rows without end tags, the tables page 5000 tables of one
  // row. Reserving by the settings would take 40000 cells for the first and 125000 rows for the
  // second.
  for (int i = 0; i < n; ++i) {
    rows += "<tr><td>1";
    tables += "<table><tr><td>1</td></tr></table>";
  }
  rows += "</table>";
  for (const std::string* html : {&rows, &tables}) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir.file("p.htm"), *html);
    Thp hp;
    hp.SetupParse(true, {"file://./" + dir.file("p.htm")}, {"u"}, kPageSettings, "");
    hp.ShowModal();
    ASSERT_EQ(hp.Pages.size(), 1u);
    std::size_t rowCount = 0, cellRoom = 0, rowRoom = 0;
    for (const PageTable& t : hp.Pages[0].Tables) {
      rowRoom += t.capacity();
      for (const auto& row : t) {
        ++rowCount;
        cellRoom += row.capacity();
      }
    }
    EXPECT_EQ(rowCount, static_cast<std::size_t>(n));
    // Twice the content leaves space for a vector that grows by doubling: 5000 rows need 8192
    // places, which is below 10000.
    EXPECT_LE(cellRoom, 2u * n);
    EXPECT_LE(rowRoom, 2u * n);
  }
}


TEST(Thp, FailedFileStopsTheRunAndAShowingAgainContinuesAndAppends) {
  FixedClock clock({2014, 1, 7, 21, 5, 9});
  ScopedClock scoped(clock);
  ParseRun r;
  r.Setup({kTable, nullptr, "<table><tr><td>3</td></tr></table>"});
  // Stops at the missing second file. FileIndex stays on it, the first page is kept, and the third
  // file is not touched.
  r.hp.ShowModal();
  EXPECT_EQ(r.hp.FileIndex, 1);
  ASSERT_EQ(r.hp.Pages.size(), 1u);
  EXPECT_EQ(r.hp.Pages[0].Url, "http://host/p0");
  const std::string log = r.Log();
  const std::string head =
      "\n\nStatus:\n -Time      : 2014/01/07 21:05:09\n ErrorURL  :(2)http://host/p1"
      "\n -Phase     : Parsing The HTML File\n -Message   : ";
  // Only the start is compared, since the message that follows describes the failure itself. The
  // log counts files from 1, so index 1 appears as (2).
  EXPECT_EQ(log.substr(0, head.size()), head);

  r.hp.ShowModal();  // the same file fails again: nothing is skipped by itself
  EXPECT_EQ(r.hp.FileIndex, 1);
  r.hp.FileIndex = 2;  // the owner skips it
  r.hp.ShowModal();
  EXPECT_EQ(r.hp.FileIndex, 2);
  ASSERT_EQ(r.hp.Pages.size(), 2u);
  // After a skip the index in Pages no longer equals the file index: Pages[1] belongs to the third
  // file. Url tells which file a page came from.
  EXPECT_EQ(r.hp.Pages[1].Url, "http://host/p2");
  EXPECT_EQ(r.hp.Pages[1].Tables.at(0).at(0).at(0), "3");
  // Showing the failing file a second time adds no second "CAL 2/3".
  EXPECT_EQ(r.captions, (std::vector<std::string>{"解析中", "CAL 2/3", "CAL 3/3"}));
  EXPECT_EQ(r.hp.FileFailed, (std::vector<char>{0, 1, 0}));
  EXPECT_EQ(r.status.back(), "10 elements parsed ");
}

TEST(Thp, LastPageWithoutTablesIsRemovedEarlierOnesStay) {
  ParseRun r;
  r.Setup({"<p>no table</p>", kTable, "<p>none</p>"});
  r.hp.ShowModal();
  EXPECT_EQ(r.hp.FileIndex, 2);
  // Pages without tables are not failures. The first one stays as an empty page, which keeps the
  // second file at index 1; only the one at the end of the run goes.
  ASSERT_EQ(r.hp.Pages.size(), 2u);
  EXPECT_TRUE(r.hp.Pages[0].Tables.empty());
  EXPECT_EQ(r.hp.Pages[1].Tables.size(), 1u);
  EXPECT_EQ(r.captions, (std::vector<std::string>{"解析中", "CAL 2/3", "CAL 3/3", "CAL 3/3"}));
  EXPECT_TRUE(r.Log().empty());
}

TEST(Thp, TimeOutDropsThePageAndIsLogged) {
  ParseRun r;
  r.Setup({kTable, kTable}, false);
  double now = 0;
  // The second document takes 10 seconds a step.
  r.hp.Reader().Clock = [&] { return r.hp.FileIndex == 1 ? now += 10.0 : now; };
  r.hp.ShowModal();
  EXPECT_EQ(r.hp.FileIndex, 1);
  EXPECT_EQ(r.hp.Pages.size(), 1u);
  const std::string log = r.Log();
  EXPECT_NE(log.find("\n -Message   : Time Out(5sec)"), std::string::npos) << log;
  // Setup was given false for urlInLog, so the log entry has to leave out the address.
  EXPECT_EQ(log.find("ErrorURL"), std::string::npos);
  EXPECT_EQ(r.captions, (std::vector<std::string>{"解析中", "CAL 2/2"}));
}

TEST(Thp, SingleFileKeepsItsCaptionAndNoFilesParseNothing) {
  ParseRun r;
  r.Setup({kTable});
  r.hp.ShowModal();
  EXPECT_EQ(r.captions, (std::vector<std::string>{"解析中"}));
  EXPECT_EQ(r.hp.Pages.size(), 1u);
  ParseRun none;
  none.Setup({});
  none.hp.ShowModal();
  EXPECT_TRUE(none.hp.Pages.empty());
}

TEST(Thp, AFailureWhileOneElementIsHandledAbandonsThatElementOnly) {
  ParseRun r;
  r.Setup({"<table><tr><td>1</td><td>2</td></tr></table>"});
  int calls = 0;
  // Only the fifth status call throws, as the counter goes on rising afterwards. The exception
  // must not leave ShowModal, and the row must still come out whole. The run r serves just to
  // write the file and supply the lists; the caption hook is left unset.
  Thp hp(Thp::Hooks{[&](const std::string&) {
                      if (++calls == 5) throw std::runtime_error("status bar gone");
                    },
                    nullptr});
  hp.SetupParse(true, r.hp.Files, r.hp.Urls, kPageSettings, "");
  ASSERT_NO_THROW(hp.ShowModal());
  ASSERT_EQ(hp.Pages.size(), 1u);
  EXPECT_EQ(Compact(hp.Pages), "T1 D:1|2");
}

}  // namespace
}  // namespace orvex
