/*
 * Runs the draw file check over whole, damaged and foreign files, most of them made from the
 * shipped files of the two games. ReadCheckedDrawTable is tested on files on disk,
 * CheckDrawFileImage on bytes in memory and CheckDrawFileBytes as the download's way into the same
 * check. A fault carries a kind, an index and a Japanese reason in CP932, which the tests turn
 * into UTF-8 before comparing it with literals. The clock is fixed first, so no verdict can depend
 * on the day of the run.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "child_process.h"
#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"
#include "core/files/atomic_file.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "draw_samples.h"
#include "test_support.h"

namespace orvex {
namespace {

using cp932::ToUtf8;

// Game 0 maps to OL5.dat and game 1 to OL6.dat. A failed read is recorded but does not stop the
// calling test.
std::string Shipped(int game) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(ORVEX_SOURCE_DIR) + "/data/OL" + std::to_string(game + 5) + ".dat",
                            bytes));
  return bytes;
}

// Damaged and foreign draw files: the local read refuses each with the fault
// the report names, in a child under a time-out (a FIFO must not block), and
// the file stays as it was.
TEST(DrawFileCheck, DamagedAndForeignFilesFailTheLocalRead) {
  FixedClock clock({2026, 12, 17, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    const std::string whole = Shipped(g);
    const std::string other = Shipped(1 - g);
    std::string random(whole.size(), '\0');
    // The fixed seed gives the same bytes on each run. The length is that of a real file, so the
    // fault must come from a count that does not agree with it.
    std::mt19937 rng(3);
    for (char& c : random) c = static_cast<char>(rng());
    std::string bitFlip = whole;
    // The count is stored low byte first, and this changes its second byte: 1331 (0x0533) turns
    // into 1075 (0x0433) while the length still fits 1331 records.
    bitFlip[1] ^= 0x01;  // count + 256
    std::string lowered = whole;
    // Only the low byte is changed, without a borrow, so it must be at least 5. For 1331 it goes
    // from 51 to 46, which makes the count 1326.
    lowered[0] = static_cast<char>(lowered[0] - 5);
    struct Case {
      const char* what;
      std::string bytes;  // empty with a kind: a folder or a FIFO
      int kind;           // 0 file, 1 folder, 2 FIFO
      DrawFault fault;
      const char* reason;  // the start of the reason
    };
    // The other game's file has a correct size, so it gets as far as the draws and is refused at
    // draw 1, with a fault that depends on the direction of the mix-up. The random bytes have an
    // empty reason, which matches any text, since their count is arbitrary.
    const Case cases[] = {
        {"zero length", "", 0, DrawFault::Size, "ファイルが件数の4バイトより短いです(0バイト)"},
        {"cut by one byte", whole.substr(0, whole.size() - 1), 0, DrawFault::Size, "ファイルの大きさ("},
        {"cut mid-record", whole.substr(0, whole.size() / 2 + 17), 0, DrawFault::Size, "ファイルの大きさ("},
        {"random bytes", random, 0, DrawFault::Size, ""},
        {"flipped bit in the count", bitFlip, 0, DrawFault::Size, "ファイルの大きさ("},
        {"count lowered by 5", lowered, 0, DrawFault::Size, "ファイルの大きさ("},
        {"the other game's file", other, 0, g == 0 ? DrawFault::NotOfGame : DrawFault::Invalid, "第1回: "},
        {"a folder", "", 1, DrawFault::Unreadable, "通常のファイルではありません"},
        {"a FIFO", "", 2, DrawFault::Unreadable, "通常のファイルではありません"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      testing::TempDir dir(true);
      const std::string name = DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(g));
      if (c.kind == 0) testing::WriteFileBytes(dir.file(name), c.bytes);
      if (c.kind == 1) std::filesystem::create_directory(dir.file(name));
      if (c.kind == 2) {
        ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0644), 0);
      }
      // The exit code carries the result back to the parent: 10 for a file that was not refused,
      // 11 for the wrong fault, 12 for the wrong reason and 13 for the wrong report text.
      const int code = testing::RunInChild([&] {
        DrawTable table;
        DrawTableFault fault;
        if (ReadCheckedDrawTable(table, g, kDrawFilePositionOffset, DrawFileBaseName(g), fault) !=
            DrawFileCheck::Failed)
          return 10;
        if (fault.fault != c.fault) return 11;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It leaves the sizes later in the reason open.
        if (ToUtf8(fault.reason).rfind(c.reason, 0) != 0) return 12;
        const std::string text = ToUtf8(DrawFileFaultText(name, fault));
        if (text != "過去データファイル(" + name + ")が正しくありません。\n" + ToUtf8(fault.reason))
          return 13;
        return 0;
      });
      EXPECT_EQ(code, 0);
      if (c.kind == 0) {
        // Checked in the parent after the child has ended, so it covers whatever the read did to
        // the file.
        EXPECT_EQ(testing::ReadFileBytes(dir.file(name)), c.bytes);
      } else {
        EXPECT_EQ(std::filesystem::is_directory(dir.file(name)), c.kind == 1);
        EXPECT_EQ(std::filesystem::is_fifo(dir.file(name)), c.kind == 2);
      }
    }
  }
}

TEST(DrawFileCheck, WholeFilesPassAndMissingOnesLeaveTheTable) {
  FixedClock clock({2026, 12, 17, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  testing::TempDir dir(true);
  for (int g = 0; g < 2; ++g) {
    const std::string name = DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(g));
    // Three blank draws serve as a marker: a missing file must leave them, and the passing read
    // that follows must replace them.
    DrawTable table(3);
    DrawTableFault fault;
    EXPECT_EQ(ReadCheckedDrawTable(table, g, kDrawFilePositionOffset, DrawFileBaseName(g), fault),
              DrawFileCheck::Missing);
    EXPECT_EQ(table.size(), 3u);
    testing::WriteFileBytes(dir.file(name), Shipped(g));
    EXPECT_EQ(ReadCheckedDrawTable(table, g, kDrawFilePositionOffset, DrawFileBaseName(g), fault),
              DrawFileCheck::Passed)
        << ToUtf8(fault.reason);
    EXPECT_GT(table.size(), 1000u);
  }
}

// A failing file still hands over what it holds (the grid shows what was
// read), and the first bad draw is named: a repeated draw number.
TEST(DrawFileCheck, FailingTableIsReadAndItsFirstBadDrawNamed) {
  FixedClock clock({2026, 12, 17, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  DrawTable draws = testing::MakeDraws(0, 1, 2024, 1, 2, 6);
  // Draw 5 now repeats number 4. The fault's index is the position from 0, so it is 4, and the
  // reason also says 4 because it names the draw by its stored number.
  draws[4].drawNo = draws[3].drawNo;
  DrawTable table;
  DrawTableFault fault;
  EXPECT_FALSE(CheckDrawFileImage(EncodeDrawFile(draws, kDrawFilePositionOffset), 0,
                                  kDrawFilePositionOffset, table, &fault));
  EXPECT_EQ(table.size(), 6u);
  EXPECT_EQ(fault.fault, DrawFault::Invalid);
  EXPECT_EQ(fault.index, 4u);
  EXPECT_EQ(ToUtf8(fault.reason).rfind("第4回: ", 0), 0u) << ToUtf8(fault.reason);
  // The download check is the same check.
  std::string reason;
  EXPECT_FALSE(CheckDrawFileBytes(EncodeDrawFile(draws, kDrawFilePositionOffset), 0,
                                  kDrawFilePositionOffset, 0, reason));
  EXPECT_EQ(reason, fault.reason);
  // Bytes after the last counted record are a size fault, not ignored.
  draws[4].drawNo = 5;
  // With the number put back the same table passes, so the extra byte below is the sole cause of
  // the next failure.
  EXPECT_TRUE(CheckDrawFileImage(EncodeDrawFile(draws, kDrawFilePositionOffset), 0,
                                 kDrawFilePositionOffset, table, &fault));
  EXPECT_FALSE(CheckDrawFileImage(EncodeDrawFile(draws, kDrawFilePositionOffset) + "x", 0,
                                  kDrawFilePositionOffset, table, &fault));
  EXPECT_EQ(fault.fault, DrawFault::Size);
}

}  // namespace
}  // namespace orvex
