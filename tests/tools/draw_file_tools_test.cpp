// The tools on damaged, foreign and special draw files and history texts, run
// as a user runs them: they refuse with a message on standard error and a
// non-zero exit, and the files stay as they were.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "child_process.h"
#include "core/draws/draw_file.h"
#include "test_support.h"
#include "tool_run.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

std::string Shipped(const std::string& name) {
  return ReadFileBytes(std::string(ORVEX_SOURCE_DIR) + "/data/" + name);
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

enum Kind { File, Folder, Fifo };

struct Variant {
  const char* what;
  std::string bytes;
  Kind kind = File;
};

void Place(const std::string& path, const Variant& v) {
  if (v.kind == File) WriteFileBytes(path, v.bytes);
  if (v.kind == Folder) fs::create_directory(path);
  if (v.kind == Fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  }
}

void ExpectUnchanged(const std::string& path, const Variant& v) {
  if (v.kind == File) {
    EXPECT_EQ(ReadFileBytes(path), v.bytes);
  } else {
    EXPECT_EQ(fs::is_directory(path), v.kind == Folder);
    EXPECT_EQ(fs::is_fifo(path), v.kind == Fifo);
  }
}

TEST(DrawFileTools, AnalyzeRefusesFailingDrawFilesAndBuildsNothing) {
  for (int game : {5, 6}) {
    SCOPED_TRACE(game);
    const std::string name = "OL" + std::to_string(game) + ".dat";
    const std::string otherName = "OL" + std::to_string(11 - game) + ".dat";
    const std::string whole = Shipped(name);
    std::string bitFlip = whole;
    bitFlip[1] ^= 0x01;
    std::string lowered = whole;
    lowered[0] = static_cast<char>(lowered[0] - 5);
    const Variant variants[] = {
        {"zero length", ""},
        {"cut by one byte", whole.substr(0, whole.size() - 1)},
        {"cut mid-record", whole.substr(0, 4 + 64 * 600 + 31)},
        {"random bytes", RandomBytes(whole.size(), 7)},
        {"flipped bit in the count", bitFlip},
        {"the other game's file", Shipped(otherName)},
        {"count lowered by 5", lowered},
        {"a folder", "", Folder},
        {"a FIFO", "", Fifo},
    };
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.what);
      testing::TempDir dir;
      WriteFileBytes(dir.file(otherName), Shipped(otherName));
      Place(dir.file(name), v);
      const testing::ToolRun run = testing::RunTool(
          ORVEX_ANALYZE_TOOL, {"--game", std::to_string(game), "--build"}, dir.path().string(), 30);
      EXPECT_EQ(run.code, 1);
      EXPECT_NE(run.err.find("過去データファイル(" + name + ")が正しくありません。"), std::string::npos)
          << run.err;
      EXPECT_EQ(run.out, "");
      ExpectUnchanged(dir.file(name), v);
      for (const char* store : {"bf5n.dat", "bf6n.dat"}) EXPECT_FALSE(fs::exists(dir.file(store)));
    }
  }
}

// A start removes what killed runs left in the program folder (nobody holds
// it) and keeps the lock files.
TEST(DrawFileTools, AStartRemovesLeftoversAndKeepsLockFiles) {
  testing::TempDir dir;
  for (const char* name : {"OL5.dat", "OL6.dat"}) WriteFileBytes(dir.file(name), Shipped(name));
  for (const char* name : {".orvex-tmp-k1ll3d", "~2", "OL5.dat.lock", "orvex-batch.lock"})
    WriteFileBytes(dir.file(name), "left");
  const testing::ToolRun run =
      testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5", ".", "out.csv"}, dir.path().string(), 30);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir.file(".orvex-tmp-k1ll3d")));
  EXPECT_FALSE(fs::exists(dir.file("~2")));
  EXPECT_TRUE(fs::exists(dir.file("OL5.dat.lock")));
  EXPECT_TRUE(fs::exists(dir.file("orvex-batch.lock")));
}

TEST(DrawFileTools, ToDatRefusesBadHistoriesAndKeepsTheFile) {
  // The history text of the shipped file.
  std::string csv;
  {
    testing::TempDir dir;
    WriteFileBytes(dir.file("OL5.dat"), Shipped("OL5.dat"));
    const testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5"}, dir.path().string(), 30);
    ASSERT_EQ(run.code, 0) << run.err;
    csv = run.out;
  }
  ASSERT_GT(csv.size(), 1000u);
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < csv.size();) {
    const std::size_t end = csv.find('\n', from);
    lines.push_back(csv.substr(from, end - from + 1));
    from = end == std::string::npos ? csv.size() : end + 1;
  }
  const auto joined = [&](std::size_t from, std::size_t to, std::size_t skip) {
    std::string s;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
      if (i != skip) s += lines[i];
    return s;
  };
  std::string n99 = lines[0] + lines[1];
  {
    // The first number of the first draw becomes 99.
    std::string row = lines[1];
    const std::size_t a = row.find(',', row.find(',') + 1);
    row = row.substr(0, a + 1) + "99" + row.substr(row.find(',', a + 1));
    n99 = lines[0] + row + joined(2, lines.size(), SIZE_MAX);
  }
  const Variant refused[] = {
      {"header only", lines[0]},
      {"the first 100 lines", joined(0, 100, SIZE_MAX)},
      {"a gap", joined(0, lines.size(), 50)},
      {"a MiniLoto 99", n99},
      {"random bytes", RandomBytes(4000, 9)},
      {"a folder", "", Folder},
      {"a FIFO", "", Fifo},
  };
  const std::string shipped = Shipped("OL5.dat");
  for (const Variant& v : refused) {
    SCOPED_TRACE(v.what);
    testing::TempDir dir;
    WriteFileBytes(dir.file("OL5.dat"), shipped);
    Place(dir.file("in.csv"), v);
    const testing::ToolRun run =
        testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "in.csv", "."}, dir.path().string(), 30);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("draw_csv: "), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), shipped);
  }
  {
    // With a UTF-8 byte-order mark the history is taken, giving the shipped file.
    testing::TempDir dir;
    WriteFileBytes(dir.file("in.csv"), "\xEF\xBB\xBF" + csv);
    const testing::ToolRun run =
        testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "in.csv", "."}, dir.path().string(), 30);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), shipped);
  }
  {
    // Fewer draws than the file it replaces: only with --force.
    testing::TempDir dir;
    WriteFileBytes(dir.file("OL5.dat"), shipped);
    WriteFileBytes(dir.file("in.csv"), joined(0, 100, SIZE_MAX));
    const testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "--force", "5", "in.csv", "."},
                                                  dir.path().string(), 30);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")).size(), 4u + 64 * 99);
  }
}

// The repair the program's messages recommend, to-csv then to-dat, keeps every
// intact draw of a damaged draw file: to-csv writes every whole record that
// passes the draw check, whatever the count says, names the fault and exits
// with 1; to-dat takes the text back without --force. A text with fewer
// draws than the file's intact ones is refused unless --force is given.
TEST(DrawFileTools, ToCsvThenToDatKeepsEveryIntactDraw) {
  for (int game : {5, 6}) {
    const std::string g = std::to_string(game);
    const std::string name = "OL" + g + ".dat";
    SCOPED_TRACE(name);
    const std::string whole = Shipped(name);
    const std::size_t n = (whole.size() - 4) / 64;
    std::string history;  // the text of the shipped file
    {
      testing::TempDir dir;
      WriteFileBytes(dir.file(name), whole);
      const testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", g}, dir.path().string(), 30);
      ASSERT_EQ(run.code, 0) << run.err;
      history = run.out;
    }
    // The text and the file without the last `k` draws.
    const auto historyBut = [&](std::size_t k) {
      std::size_t end = history.size();
      for (std::size_t i = 0; i < k; ++i) end = history.rfind('\n', end - 2) + 1;
      return history.substr(0, end);
    };
    const auto fileBut = [&](std::size_t k) {
      std::string bytes = whole.substr(0, 4 + 64 * (n - k));
      const uint32_t count = static_cast<uint32_t>(n - k);
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(count >> (8 * i));
      return bytes;
    };
    std::string lowered = whole, raised = whole;
    lowered[0] = static_cast<char>(lowered[0] - 5);
    raised[0] = static_cast<char>(raised[0] + 5);
    const struct {
      const char* what;
      std::string bytes;
      std::size_t kept;  // the intact draws
    } cases[] = {
        {"count - 5", lowered, n},
        {"count + 5", raised, n},
        {"cut by one byte", whole.substr(0, whole.size() - 1), n - 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      testing::TempDir dir;
      WriteFileBytes(dir.file(name), c.bytes);
      testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", g, ".", "h.csv"}, dir.path().string(), 30);
      EXPECT_EQ(run.code, 1);
      EXPECT_NE(run.err.find("draw_csv: " + name + ": ファイルの大きさ("), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(std::to_string(c.kept) + " intact draws written"), std::string::npos) << run.err;
      EXPECT_EQ(ReadFileBytes(dir.file("h.csv")), historyBut(n - c.kept));
      run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", g, "h.csv", "."}, dir.path().string(), 30);
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(ReadFileBytes(dir.file(name)), fileBut(n - c.kept));
    }
    {
      // The draws the lowered count names, over that file: refused, then forced.
      testing::TempDir dir;
      WriteFileBytes(dir.file(name), lowered);
      WriteFileBytes(dir.file("h.csv"), historyBut(5));
      testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", g, "h.csv", "."}, dir.path().string(), 30);
      EXPECT_EQ(run.code, 1);
      const std::string last = std::to_string(n);
      EXPECT_NE(run.err.find("draw_csv: " + name + " holds " + last + " intact draws, h.csv only " +
                             std::to_string(n - 5) + ": draws " + std::to_string(n - 4) + " to " + last +
                             " would go; nothing written (--force replaces it)"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(ReadFileBytes(dir.file(name)), lowered);
      run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "--force", g, "h.csv", "."}, dir.path().string(), 30);
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(ReadFileBytes(dir.file(name)), fileBut(5));
    }
  }
}

// A record that fails the draw check (here draw 500 with a wrong weekday) is
// left out of the text and named with its values; the draws after it are
// written. The text then lacks that draw, so to-dat refuses it until the line
// is put back (the text has no weekday: the date gives it).
TEST(DrawFileTools, ToCsvLeavesOutAFailingRecordAndNamesIt) {
  const std::string whole = Shipped("OL5.dat");
  DrawTable table;
  ASSERT_EQ(DecodeDrawFile(whole, kMiniLoto, kDrawFilePositionOffset, table), DrawFileState::Whole);
  table[499].weekday = (table[499].weekday + 1) % 7;
  testing::TempDir dir;
  WriteFileBytes(dir.file("OL5.dat"), EncodeDrawFile(table, kDrawFilePositionOffset));
  testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5", ".", "h.csv"}, dir.path().string(), 30);
  EXPECT_EQ(run.code, 1);
  const std::string named = "draw_csv: OL5.dat: record 500 left out: 第500回: 曜日が日付と合いません: ";
  const std::size_t at = run.err.find(named);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::string line = run.err.substr(at + named.size(), run.err.find('\n', at) - at - named.size());
  EXPECT_EQ(line.rfind("500,", 0), 0u) << line;
  EXPECT_NE(run.err.find("1331 whole records, 1330 intact draws written"), std::string::npos) << run.err;
  std::string text = ReadFileBytes(dir.file("h.csv"));
  run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "h.csv", "."}, dir.path().string(), 30);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("draw 500 is missing"), std::string::npos) << run.err;
  const std::size_t draw501 = text.find("\n501,") + 1;
  ASSERT_NE(draw501, 0u);
  text.insert(draw501, line + "\n");
  WriteFileBytes(dir.file("h.csv"), text);
  run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "h.csv", "."}, dir.path().string(), 30);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), whole);
}


// A record whose draw number was raised by damage still passes against the
// draw before it, but no draw after it passes against it: it is the one left
// out, never the intact draws that follow (a single flipped bit of draw 500
// must not cost draws 501 to 1331). Nor does to-dat then count the file's
// intact draws as those before the damage.
TEST(DrawFileTools, ARecordWhoseDrawNumberRoseCostsNoDrawAfterIt) {
  const std::string whole = Shipped("OL5.dat");
  DrawTable table;
  ASSERT_EQ(DecodeDrawFile(whole, kMiniLoto, kDrawFilePositionOffset, table), DrawFileState::Whole);
  std::string history;  // the text of the shipped file, line by line
  {
    testing::TempDir dir;
    WriteFileBytes(dir.file("OL5.dat"), whole);
    const testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5"}, dir.path().string(), 30);
    ASSERT_EQ(run.code, 0) << run.err;
    history = run.out;
  }
  // The text without the line of draw `no` (the head is line 0).
  const auto historyWithout = [&](int no) {
    const std::size_t from = history.find("\n" + std::to_string(no) + ",") + 1;
    return history.substr(0, from) + history.substr(history.find('\n', from) + 1);
  };
  const struct {
    int record;  // counted from 1
    int raisedBy;
  } cases[] = {{500, 1024}, {1, 2048}, {1330, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    DrawTable damaged = table;
    damaged[c.record - 1].drawNo += c.raisedBy;
    testing::TempDir dir;
    const std::string bytes = EncodeDrawFile(damaged, kDrawFilePositionOffset);
    WriteFileBytes(dir.file("OL5.dat"), bytes);
    testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5", ".", "h.csv"}, dir.path().string(), 30);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("draw_csv: OL5.dat: record " + std::to_string(c.record) + " left out: 第" +
                           std::to_string(c.record + c.raisedBy) + "回: "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1331 whole records, 1330 intact draws written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("h.csv")), historyWithout(c.record));
    if (c.record != 500) continue;
    // Draw 500 mended by hand, the draws after it not copied back: refused.
    WriteFileBytes(dir.file("h.csv"), history.substr(0, history.find("\n501,") + 1));
    run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "h.csv", "."}, dir.path().string(), 30);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("holds 1330 intact draws, h.csv only 500: draws 501 to 1331 would go"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), bytes);
  }
}
// A draw file that draw_csv cannot write is named with the system's cause:
// a folder in its place, or the file size limit (SIGXFSZ ignored; both are
// inherited by the tool).
TEST(DrawFileTools, ToDatNamesTheCauseOfAFailedWrite) {
  testing::TempDir dir;
  WriteFileBytes(dir.file("OL5.dat"), Shipped("OL5.dat"));
  testing::ToolRun run = testing::RunTool(DRAW_CSV_TOOL, {"to-csv", "5", ".", "in.csv"}, dir.path().string(), 30);
  ASSERT_EQ(run.code, 0) << run.err;
  fs::remove(dir.file("OL5.dat"));
  fs::create_directory(dir.file("OL5.dat"));
  run = testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "in.csv", "."}, dir.path().string(), 30);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("OL5.dat in . cannot be replaced: not a regular file"), std::string::npos) << run.err;
  fs::remove(dir.file("OL5.dat"));
  const int code = testing::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    return testing::RunTool(DRAW_CSV_TOOL, {"to-dat", "5", "in.csv", "."}, dir.path().string(), 30).code;
  }, 60);
  EXPECT_EQ(code, 1);
  const std::string err = ReadFileBytes(dir.file(".tool-err"));
  EXPECT_NE(err.find("draw_csv: cannot write OL5.dat in .: File too large"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.file("OL5.dat")));
}

}  // namespace
}  // namespace orvex
