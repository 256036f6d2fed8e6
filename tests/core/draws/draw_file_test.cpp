/*
 * Fixes the byte format of draw files and the behaviour of their reader and writer. A file is a
 * four-byte count followed by 64-byte records, which are packed field by field and then scrambled
 * according to their index and the position offset. The golden file guards the format from
 * outside, since a round trip alone would not notice a change made to both packing and unpacking.
 * The remaining tests cover short files, values too wide to store, and the scramble parameters
 * over a long run of indices. File tests enter a temporary folder first because the names they use
 * are relative.
 */
#include "core/draws/draw_file.h"

#include "core/packing/bit_scramble.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <utility>

#include "test_support.h"

namespace orvex {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The date parts are cut from the decimal digits: 20250925 gives 2025, 9 and 25. The lists may be
// shorter than the arrays, whose other entries then keep their default. They must not be longer,
// as std::copy checks no bounds.
lottbl Draw(int game, int32_t drawNo, int32_t ymd, int32_t weekday,
            std::initializer_list<int32_t> numbers, int32_t bonus,
            std::initializer_list<int32_t> winners, std::initializer_list<int32_t> prizes,
            int32_t carryOver) {
  lottbl d;
  d.game = game;
  d.drawNo = drawNo;
  d.ymd = ymd;
  d.year = ymd / 10000;
  d.month = ymd / 100 % 100;
  d.day = ymd % 100;
  d.weekday = weekday;
  std::copy(numbers.begin(), numbers.end(), d.numbers);
  d.bonus = bonus;
  std::copy(winners.begin(), winners.end(), d.winners);
  std::copy(prizes.begin(), prizes.end(), d.prizes);
  d.carryOver = carryOver;
  return d;
}

// The table of the golden file tests/data/draw_file_golden.dat, written with
// the program's position offset by an independent implementation of the
// format. The third record holds negative and extreme values in every field.
DrawTable GoldenTable(int game) {
  lottbl odd = Draw(game, -2, -20000101, -7, {-1, 43, 0, 0, 5, -128}, -3,
                    {-1, INT32_MAX, INT32_MIN, 0, 1}, {1, 2, 3, 4, 5}, -1);
  // Draw would derive -2000, -1 and -1 from the negative ymd. Overwriting them gives values that
  // disagree with ymd, which shows that the date parts are stored on their own and not worked out
  // again on reading.
  odd.year = -1;
  odd.month = -128;
  odd.day = 127;
  return {
      Draw(game, 1, 19990413, 3, {1, 3, 17, 20, 25}, 26, {29, 46, 2331, 59593},
           {6090500, 275800, 9400, 900}, 0),
      Draw(game, 2037, 20250925, 5, {7, 12, 20, 23, 27, 29}, 10, {0, 3, 251, 12515, 188891},
           {0, 19538100, 252100, 5300, 1000}, 195374667),
      odd,
  };
}

std::string GoldenBytes() { return ReadFileBytes(std::string(ORVEX_TEST_DATA) + "/draw_file_golden.dat"); }

TEST(DrawFile, PackedLayoutIsLittleEndianFieldByField) {
  const lottbl d = GoldenTable(kLoto6)[1];
  PackedDraw p;
  // The filler makes a byte that PackDraw leaves out show up as 0xEE, which matters for the two
  // zero bytes after the draw number.
  p.fill(0xEE);
  PackDraw(d, p);
  // Two bytes of draw number, two zero bytes, four bytes of ymd (20250925 is 0x0135012D) and two
  // of year. Month, day, weekday, the six numbers and the bonus follow with one byte each.
  const uint8_t head[20] = {0xF5, 0x07, 0, 0, 0x2D, 0x01, 0x35, 0x01, 0xE9, 0x07,
                            9,    25,   5, 7, 12,   20,   23,   27,   29,   10};
  EXPECT_EQ(std::memcmp(p.data(), head, sizeof head), 0);
  // The carry-over fills the last four bytes, 60 to 63, low byte first.
  EXPECT_EQ(p[60], 0x4B);  // 195374667 = 0x0BA52E4B
  EXPECT_EQ(p[63], 0x0B);

  lottbl back;
  back.game = 7;
  UnpackDraw(p, back);
  lottbl expect = d;
  expect.game = 7;  // not stored, left alone
  EXPECT_EQ(back, expect);
}

TEST(DrawFile, GoldenFilePinsTheFormat) {
  TempDir dir(true);
  const std::string golden = GoldenBytes();
  ASSERT_EQ(golden.size(), 4u + 64 * 3);

  // The game is not stored in a record, so one golden file serves both games: it is compared with
  // a MiniLoto file here and read as a Loto6 file below.
  ASSERT_TRUE(WriteDrawTable(GoldenTable(kMiniLoto), kDrawFilePositionOffset, "L5"));
  EXPECT_EQ(ReadFileBytes("OL5.dat"), golden);

  WriteFileBytes(dir.file("OL6.dat"), golden);
  DrawTable t;
  EXPECT_EQ(ReadDrawTable(t, kLoto6, kDrawFilePositionOffset, "L6"), DrawFileState::Whole);
  EXPECT_EQ(t, GoldenTable(kLoto6));  // game set by the reader

  // Each record index has its own scramble: the same record at two indices
  // is stored differently.
  const DrawTable twice = {GoldenTable(kLoto6)[1], GoldenTable(kLoto6)[1]};
  const std::string bytes = EncodeDrawFile(twice, kDrawFilePositionOffset);
  // Record 0 starts at byte 4, after the count, and record 1 at byte 68.
  EXPECT_NE(bytes.substr(4, 64), bytes.substr(68, 64));
}

TEST(DrawFile, NamesAndRoundTripOfBothGames) {
  EXPECT_EQ(DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(kMiniLoto)), "OL5.dat");
  EXPECT_EQ(DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(kLoto6)), "OL6.dat");
  // With offset 0 the name lacks the leading O, so files written with and without the offset can
  // lie side by side.
  EXPECT_EQ(DrawFileName(0, "L6"), "L6.dat");

  TempDir dir(true);
  for (int game : {kMiniLoto, kLoto6}) {
    for (int offset : {0, kDrawFilePositionOffset}) {
      const std::string base = DrawFileBaseName(game);
      DrawTable table;
      for (int i = 0; i < 40; ++i) {
        // The two ordinary golden records alternate, and the draw number differs in all forty, so
        // a record put back in the wrong place would break the comparison.
        lottbl d = GoldenTable(game)[i % 2];
        d.drawNo = i + 1;
        d.numbers[0] = i % 31 + 1;
        table.push_back(d);
      }
      ASSERT_TRUE(WriteDrawTable(table, offset, base));
      EXPECT_EQ(ReadFileBytes(DrawFileName(offset, base)).size(), 4u + 64 * 40);
      DrawTable back;
      EXPECT_EQ(ReadDrawTable(back, game, offset, base), DrawFileState::Whole);
      EXPECT_EQ(back, table) << "game " << game << " offset " << offset;
    }
  }

  // An empty table is a valid file of four zero bytes. Reading it counts as Whole and clears the
  // table, unlike a missing file, which leaves it alone.
  ASSERT_TRUE(WriteDrawTable({}, kDrawFilePositionOffset, "L5"));
  EXPECT_EQ(ReadFileBytes("OL5.dat"), std::string(4, '\0'));
  DrawTable t = GoldenTable(kMiniLoto);
  EXPECT_EQ(ReadDrawTable(t, kMiniLoto, kDrawFilePositionOffset, "L5"), DrawFileState::Whole);
  EXPECT_TRUE(t.empty());
}

TEST(DrawFile, ShortAndMissingFiles) {
  TempDir dir(true);
  DrawTable ten;
  for (int i = 0; i < 10; ++i) {
    lottbl d = GoldenTable(kLoto6)[1];
    d.drawNo = i + 1;
    ten.push_back(d);
  }
  const std::string whole = EncodeDrawFile(ten, kDrawFilePositionOffset);
  // The bytes FF FF FF 7F make the largest 32-bit count. The read has to stop at the bytes present
  // and not go by the count.
  std::string hugeCount = whole.substr(0, 4 + 64);
  hugeCount[0] = hugeCount[1] = hugeCount[2] = '\xFF';
  hugeCount[3] = '\x7F';  // count 2147483647 over one record
  std::string negativeCount = whole;
  // Setting the top bit turns the count 10 into -2147483638. A read by count then takes no record,
  // though all ten are still in the bytes.
  negativeCount[3] = '\x80';
  std::string lowCount = whole;
  lowCount[0] = 5;

  // `records`: what the count lets a read take; `wholeRecords`: every whole
  // record the bytes hold, whatever the count says.
  struct Case {
    const char* what;
    std::string bytes;
    // Whole means that the counted records are all present. Bytes beyond them do not change the
    // state here, whereas CheckDrawFileImage refuses a file for a single extra byte.
    DrawFileState state;
    size_t records, wholeRecords;
  } cases[] = {
      {"count 10 over 9 records", whole.substr(0, 4 + 64 * 9), DrawFileState::Short, 9, 9},
      {"a cut record is dropped", whole.substr(0, 4 + 64 * 9 + 63), DrawFileState::Short, 9, 9},
      {"count 2147483647 over 1", hugeCount, DrawFileState::Short, 1, 1},
      {"count cut short", whole.substr(0, 3), DrawFileState::Short, 0, 0},
      {"negative count", negativeCount, DrawFileState::Short, 0, 10},
      {"count 5 over 10 records", lowCount, DrawFileState::Whole, 5, 10},
      {"bytes after the records", whole + "xyz", DrawFileState::Whole, 10, 10},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.file("OL6.dat"), c.bytes);
    // Starting from three golden draws shows that a short file still replaces the old content,
    // even when no record can be taken.
    DrawTable t = GoldenTable(kLoto6);
    EXPECT_EQ(ReadDrawTable(t, kLoto6, kDrawFilePositionOffset, "L6"), c.state) << c.what;
    ASSERT_EQ(t.size(), c.records) << c.what;
    EXPECT_TRUE(std::equal(t.begin(), t.end(), ten.begin())) << c.what;
    DecodeWholeRecords(c.bytes, kLoto6, kDrawFilePositionOffset, t);
    ASSERT_EQ(t.size(), c.wholeRecords) << c.what;
    EXPECT_TRUE(std::equal(t.begin(), t.end(), ten.begin())) << c.what;
  }

  // A missing file leaves the table as it was.
  DrawTable kept = GoldenTable(kLoto6);
  // The folder holds OL6.dat but no OL5.dat, so asking for L5 finds nothing.
  EXPECT_EQ(ReadDrawTable(kept, kLoto6, kDrawFilePositionOffset, "L5"), DrawFileState::Missing);
  EXPECT_EQ(kept, GoldenTable(kLoto6));
}

TEST(DrawFile, RefusesValuesWiderThanTheirStoredField) {
  TempDir dir(true);
  const DrawTable good = GoldenTable(kLoto6);
  ASSERT_TRUE(WriteDrawTable(good, kDrawFilePositionOffset, "L6"));
  const std::string before = ReadFileBytes("OL6.dat");

  struct Case {
    const char* what;
    void (*set)(lottbl&, int32_t);
    // The first value is the last that the stored field can hold, and the second does not fit.
    // Draw number and year have 16 signed bits, the others 8. Stored unchecked, a weekday of 255
    // would come back as -1 and a number of 300 as 44.
    int32_t fits, wraps;
  } cases[] = {
      {"drawNo", [](lottbl& d, int32_t v) { d.drawNo = v; }, 32767, 32768},
      {"year", [](lottbl& d, int32_t v) { d.year = v; }, -32768, -32769},
      {"month", [](lottbl& d, int32_t v) { d.month = v; }, 127, 128},
      {"day", [](lottbl& d, int32_t v) { d.day = v; }, -128, -129},
      {"weekday", [](lottbl& d, int32_t v) { d.weekday = v; }, 127, 255},
      {"number 6", [](lottbl& d, int32_t v) { d.numbers[5] = v; }, -128, 300},
      {"bonus", [](lottbl& d, int32_t v) { d.bonus = v; }, 127, 128},
  };
  for (const Case& c : cases) {
    DrawTable t = good;
    c.set(t[1], c.fits);
    // The result is the index of the first draw that does not fit, or -1 when all of them do. Only
    // draw index 1 is changed here.
    EXPECT_EQ(FirstUnpackableDraw(t), -1) << c.what;
    c.set(t[1], c.wraps);
    EXPECT_EQ(FirstUnpackableDraw(t), 1) << c.what;
    EXPECT_FALSE(WriteDrawTable(t, kDrawFilePositionOffset, "L6")) << c.what;
    // The refusal must come before the file is touched, so the good file written at the start is
    // still there, byte for byte.
    EXPECT_EQ(ReadFileBytes("OL6.dat"), before) << c.what;
  }

  // A file that cannot be replaced is reported and left whole.
  EXPECT_FALSE(WriteDrawTable(good, kDrawFilePositionOffset, "no-such-folder/L6"));
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// Every record index scrambles its record in a way of its own (as the word
// scramble really applies the parameters), and no record is left as it was.
TEST(DrawFile, EveryRecordIndexHasItsOwnEffectiveScramble) {
  std::set<std::pair<uint32_t, int>> seen;
  for (int i = 0; i <= 7914; ++i) {
    const ScrambleParams s = DrawRecordScramble(i, kDrawFilePositionOffset);
    // Parameters are compared by their effect, because different starts and widths could give the
    // same mask, and turning a 32-bit word by 32 places gives the same word as not turning it.
    const uint32_t mask = WordScrambleMask(s.start, s.width, true);
    const int rotation = s.rotation % 32;
    // A zero mask together with a zero rotation would store the record as plain packed bytes.
    EXPECT_TRUE(mask != 0 || rotation != 0) << i;
    // The insert reports false when the pair is already in the set, which means that an earlier
    // index scrambles in the same way.
    EXPECT_TRUE(seen.insert({mask, rotation}).second) << "index " << i << " repeats";
  }
}

}  // namespace
}  // namespace orvex
