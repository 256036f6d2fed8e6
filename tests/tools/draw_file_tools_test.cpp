// The tools on damaged, foreign and special draw files and history texts, run
// as a user runs them: they refuse with a message on standard error and a
// non-zero exit, and the files stay as they were.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <regex>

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

// draw_csv with the clock at noon (UTC) of `day` when one is given
// (faketime), in the folder.
testing::ToolRun DrawCsv(const std::vector<std::string>& args, const testing::TempDir& dir,
                         const char* day = nullptr) {
  if (!day) return testing::RunTool(DRAW_CSV_TOOL, args, dir.path().string(), 30);
  std::vector<std::string> all = {"TZ=UTC0", "FAKETIME_DONT_FAKE_MONOTONIC=1", "faketime", "-f",
                                  "@" + std::string(day) + " 12:00:00", DRAW_CSV_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  return testing::RunTool("/usr/bin/env", all, dir.path().string(), 30);
}

// A sanitizer's runtime refuses faketime's preload.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kClockCanBeSet = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kClockCanBeSet = false;
#else
constexpr bool kClockCanBeSet = true;
#endif
#else
constexpr bool kClockCanBeSet = true;
#endif

// The history text of a shipped draw file, as to-csv writes it.
std::string ShippedHistory(int game) {
  const std::string name = "OL" + std::to_string(game) + ".dat";
  testing::TempDir dir;
  WriteFileBytes(dir.file(name), Shipped(name));
  const testing::ToolRun run = DrawCsv({"to-csv", std::to_string(game)}, dir);
  EXPECT_EQ(run.code, 0) << run.err;
  return run.out;
}

// The text without the lines of the draws `drawNos`.
std::string Without(const std::string& history, std::initializer_list<int> drawNos) {
  std::string text = history;
  for (int no : drawNos) {
    const std::size_t from = text.find("\n" + std::to_string(no) + ",") + 1;
    text.erase(from, text.find('\n', from) + 1 - from);
  }
  return text;
}

// The text with the lines that `err` (to-csv's) names as left out put back
// in draw order, each mended to the draw number of its record (the shipped
// files hold draw k in record k).
std::string PutBackNamed(const std::string& text, const std::string& err) {
  std::map<int, std::string> rows;
  const std::size_t head = text.find('\n') + 1;
  for (std::size_t from = head; from < text.size();) {
    const std::size_t end = text.find('\n', from) + 1;
    rows[std::stoi(text.substr(from))] = text.substr(from, end - from);
    from = end;
  }
  const std::regex named(": record ([0-9]+) left out: [^\n]*: ([^:\n]*)");
  for (std::sregex_iterator it(err.begin(), err.end(), named), last; it != last; ++it) {
    const int record = std::stoi((*it)[1]);
    const std::string line = (*it)[2];
    rows[record] = std::to_string(record) + line.substr(line.find(',')) + "\n";
  }
  std::string out = text.substr(0, head);
  for (const auto& [no, row] : rows) out += row;
  return out;
}

// The repair the program's messages recommend, to-csv then to-dat without
// --force, on damaged copies of the shipped files: it writes the file again
// when every whole record comes through, and is otherwise refused with the
// records that would go named, the file left as it was, until the lines
// to-csv left out are put back, mended (or --force is given).
TEST(DrawFileTools, RepairRoundTripLosesNoWholeRecord) {
  enum Then { Done, MendNamed, Force };
  struct Case {
    std::string what;
    int game;
    std::string bytes;                 // the damaged file
    std::string text;                  // what to-csv writes of it
    std::vector<std::string> csvSays;  // in to-csv's standard error
    std::vector<std::string> datSays;  // to-dat refuses saying these; none: it writes `after`
    Then then = Done;                  // after a refusal
    std::string after;                 // the file written in the end
    const char* clock = nullptr;       // the day of the clock
  };
  std::vector<Case> cases;
  for (int game : {5, 6}) {
    const std::string name = "OL" + std::to_string(game) + ".dat";
    const std::string whole = Shipped(name);
    const std::string history = ShippedHistory(game);
    const int n = static_cast<int>((whole.size() - 4) / 64);
    const std::string last = std::to_string(n);
    DrawTable table;
    ASSERT_EQ(DecodeDrawFile(whole, game == 5 ? kMiniLoto : kLoto6, kDrawFilePositionOffset, table),
              DrawFileState::Whole);
    const auto encoded = [](const DrawTable& t) { return EncodeDrawFile(t, kDrawFilePositionOffset); };
    std::string lowered = whole, raised = whole;
    lowered[0] = static_cast<char>(lowered[0] - 5);
    raised[0] = static_cast<char>(raised[0] + 5);
    std::string cut = whole.substr(0, whole.size() - 1);
    std::string shorter = cut.substr(0, cut.size() - 63);
    const uint32_t count = static_cast<uint32_t>(n - 1);
    for (int i = 0; i < 4; ++i) shorter[i] = static_cast<char>(count >> (8 * i));
    DrawTable weekday = table;
    weekday.back().weekday = weekday.back().weekday % 7 + 1;
    const std::string size = name + ": ファイルの大きさ(";
    cases.push_back({name + " sound", game, whole, history, {}, {}, Done, whole});
    cases.push_back({name + " count - 5", game, lowered, history,
                     {size, last + " whole records, " + last + " draws written"}, {}, Done, whole});
    cases.push_back({name + " count + 5", game, raised, history, {size}, {}, Done, whole});
    cases.push_back({name + " cut inside its last record", game, cut, Without(history, {n}),
                     {size, std::to_string(n - 1) + " whole records, " + std::to_string(n - 1) + " draws written"},
                     {}, Done, shorter});
    cases.push_back({name + " the last record's weekday wrong", game, encoded(weekday), history,
                     {"record " + last + " written with the weekday of its date: 第" + last +
                      "回: 曜日が日付と合いません: " + last + ","},
                     {}, Done, whole});
    // One bit turns the last record's draw number into the one before:
    // either record may follow the record before them, so neither is written.
    std::string tie = whole;
    tie[game == 5 ? 85125 : 130310] ^= game == 5 ? 0x20 : 0x10;
    const std::string before = std::to_string(n - 1);
    cases.push_back({name + " the last draw number one less", game, tie, Without(history, {n - 1, n}),
                     {"record " + before + " left out: 第" + before + "回: conflicts with record " + last + " (第" +
                          before + "回), which a run of rising draws as long holds in its place: " + before + ",",
                      "record " + last + " left out: 第" + before + "回: conflicts with record " + before + " (第" +
                          before + "回)",
                      "records in conflict are all left out: put back the right lines, mended"},
                     {name + " holds " + last + " whole records, h.csv " + std::to_string(n - 2) +
                          " draws: 2 of the records would go; nothing written",
                      name + ": record " + before + " would go: 第" + before + "回: conflicts with record " + last,
                      name + ": record " + last + " would go: 第" + before + "回: conflicts with record " + before,
                      "to keep a record, mend its line and add it to h.csv; --force writes h.csv as it is"},
                     MendNamed, whole});
    if (game == 5) {
      DrawTable middle = table;
      middle[664].drawNo = 664;
      cases.push_back({name + " draw 665 numbered 664", game, encoded(middle), Without(history, {664, 665}),
                       {"record 664 left out: 第664回: conflicts with record 665 (第664回)",
                        "record 665 left out: 第664回: conflicts with record 664 (第664回)"},
                       {"draws 664 to 665 are missing"}, MendNamed, whole});
    } else {
      DrawTable twice = table;
      twice.insert(twice.begin() + 1000, table[999]);
      cases.push_back({name + " a record twice", game, encoded(twice), history,
                       {"record 1001 left out: 第1000回: the same as record 1000 (第1000回): 1000,"},
                       {name + " holds " + std::to_string(n + 1) + " whole records, h.csv " + last +
                            " draws: 1 of the records would go",
                        name + ": record 1001 would go: 第1000回: the same as record 1000 (第1000回): 1000,"},
                       Force, whole});
      // The clock two days before the newest draw: it is written with a
      // warning, and to-dat refuses it until the clock is right.
      if (kClockCanBeSet) {
        cases.push_back({name + " the clock behind", game, whole, history,
                         {"record " + last + " written, dated after today (2025-09-23 by this computer's clock); "
                          "to-dat refuses it until the clock is right: " + last + ","},
                         {"draw_csv: h.csv: 第" + last + "回: 日付が今日より後です (today is 2025-09-23 by this "
                          "computer's clock; set the clock right first)"},
                         Done, whole, "2025-09-23"});
      }
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string g = std::to_string(c.game);
    const std::string name = "OL" + g + ".dat";
    testing::TempDir dir;
    WriteFileBytes(dir.file(name), c.bytes);
    testing::ToolRun run = DrawCsv({"to-csv", g, ".", "h.csv"}, dir, c.clock);
    EXPECT_EQ(run.code, c.bytes == Shipped(name) && !c.clock ? 0 : 1) << run.err;
    for (const std::string& says : c.csvSays) EXPECT_NE(run.err.find(says), std::string::npos) << says << "\n" << run.err;
    const std::string text = ReadFileBytes(dir.file("h.csv"));
    EXPECT_EQ(text, c.text);
    const std::string named = run.err;
    run = DrawCsv({"to-dat", g, "h.csv", "."}, dir, c.clock);
    if (c.datSays.empty()) {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(ReadFileBytes(dir.file(name)), c.after);
      continue;
    }
    EXPECT_EQ(run.code, 1);
    for (const std::string& says : c.datSays) EXPECT_NE(run.err.find(says), std::string::npos) << says << "\n" << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file(name)), c.bytes);
    if (c.then == Done) continue;
    if (c.then == MendNamed) WriteFileBytes(dir.file("h.csv"), PutBackNamed(text, named));
    run = c.then == Force ? DrawCsv({"to-dat", "--force", g, "h.csv", "."}, dir, c.clock)
                          : DrawCsv({"to-dat", g, "h.csv", "."}, dir, c.clock);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file(name)), c.after);
  }
}

// A record that fails the draw check (here draw 500 with its bonus one of its
// numbers) is left out of the text and named with its values; the draws
// after it are written. The text then lacks that draw, so to-dat refuses it
// until the line is put back, mended.
TEST(DrawFileTools, ToCsvLeavesOutAFailingRecordAndNamesIt) {
  const std::string whole = Shipped("OL5.dat");
  DrawTable table;
  ASSERT_EQ(DecodeDrawFile(whole, kMiniLoto, kDrawFilePositionOffset, table), DrawFileState::Whole);
  const int bonus = table[499].bonus;
  table[499].bonus = table[499].numbers[0];
  testing::TempDir dir;
  WriteFileBytes(dir.file("OL5.dat"), EncodeDrawFile(table, kDrawFilePositionOffset));
  testing::ToolRun run = DrawCsv({"to-csv", "5", ".", "h.csv"}, dir);
  EXPECT_EQ(run.code, 1);
  const std::string named = "draw_csv: OL5.dat: record 500 left out: 第500回: ボーナス数字が本数字と同じです: ";
  const std::size_t at = run.err.find(named);
  ASSERT_NE(at, std::string::npos) << run.err;
  std::string line = run.err.substr(at + named.size(), run.err.find('\n', at) - at - named.size());
  EXPECT_EQ(line.rfind("500,", 0), 0u) << line;
  EXPECT_NE(run.err.find("1331 whole records, 1330 draws written"), std::string::npos) << run.err;
  std::string text = ReadFileBytes(dir.file("h.csv"));
  run = DrawCsv({"to-dat", "5", "h.csv", "."}, dir);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("draw 500 is missing"), std::string::npos) << run.err;
  // The bonus is the eighth value of a MiniLoto line.
  std::size_t from = 0;
  for (int i = 0; i < 7; ++i) from = line.find(',', from) + 1;
  line.replace(from, line.find(',', from) - from, std::to_string(bonus));
  const std::size_t draw501 = text.find("\n501,") + 1;
  ASSERT_NE(draw501, 0u);
  text.insert(draw501, line + "\n");
  WriteFileBytes(dir.file("h.csv"), text);
  run = DrawCsv({"to-dat", "5", "h.csv", "."}, dir);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), whole);
}

// A record whose draw number was raised by damage still passes against the
// draw before it, but no draw after it passes against it: it is the one left
// out, never the intact draws that follow (a single flipped bit of draw 500
// must not cost draws 501 to 1331); at the end of the file either of the
// last two records may follow the ones before, a conflict. Its line put back
// with the draw number mended is taken (a record of the file is matched by
// its draw number or, mended, by its values); a text that lacks the draws
// after it is refused.
TEST(DrawFileTools, ARecordWhoseDrawNumberRoseCostsNoDrawAfterIt) {
  const std::string whole = Shipped("OL5.dat");
  DrawTable table;
  ASSERT_EQ(DecodeDrawFile(whole, kMiniLoto, kDrawFilePositionOffset, table), DrawFileState::Whole);
  const std::string history = ShippedHistory(5);
  const struct {
    int record;  // counted from 1
    int raisedBy;
    std::string text;  // what to-csv writes
  } cases[] = {{500, 1024, Without(history, {500})},
               {1, 2048, Without(history, {1})},
               {1330, 4096, Without(history, {1330, 1331})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    DrawTable damaged = table;
    damaged[c.record - 1].drawNo += c.raisedBy;
    testing::TempDir dir;
    const std::string bytes = EncodeDrawFile(damaged, kDrawFilePositionOffset);
    WriteFileBytes(dir.file("OL5.dat"), bytes);
    testing::ToolRun run = DrawCsv({"to-csv", "5", ".", "h.csv"}, dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("draw_csv: OL5.dat: record " + std::to_string(c.record) + " left out: 第" +
                           std::to_string(c.record + c.raisedBy) + "回: "),
              std::string::npos)
        << run.err;
    const std::string text = ReadFileBytes(dir.file("h.csv"));
    EXPECT_EQ(text, c.text);
    const std::string named = run.err;
    if (c.record == 500) {
      // Draw 500 mended by hand, the draws after it not copied back: refused.
      WriteFileBytes(dir.file("h.csv"), history.substr(0, history.find("\n501,") + 1));
      run = DrawCsv({"to-dat", "5", "h.csv", "."}, dir);
      EXPECT_EQ(run.code, 1);
      EXPECT_NE(run.err.find("OL5.dat holds 1331 whole records, h.csv 500 draws: 831 of the records would go"),
                std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find("OL5.dat: record 501 would go: 第501回: not in h.csv: 501,"), std::string::npos);
      EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), bytes);
    }
    WriteFileBytes(dir.file("h.csv"), PutBackNamed(text, named));
    run = DrawCsv({"to-dat", "5", "h.csv", "."}, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("OL5.dat")), whole);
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
