#include "engine/stores/store_sums.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "core/files/store_lock.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// XXH64 (seed 0) against its published test vectors: the short paths (under
// 32 bytes), the four-lane path with a tail, and whole stripes.
TEST(StoreSums, ChecksumIsXxh64) {
  std::string bytes256(256, '\0');
  std::iota(bytes256.begin(), bytes256.end(), '\0');
  const struct {
    std::string text;
    std::uint64_t xxh64;
  } vectors[] = {
      {"", 0xEF46DB3751D8E999ull},
      {"a", 0xD24EC4F1A98C6E5Bull},
      {"abc", 0x44BC2CF5AD770999ull},
      {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ull},
      {"The quick brown fox jumps over the lazy dog", 0x0B242D361FDA71BCull},
      {bytes256, 0x1FACBE8406CD904Bull},
  };
  for (const auto& v : vectors) EXPECT_EQ(Checksum64(v.text), v.xxh64) << v.text.size();
}

lottbl Draw(int drawNo, int first) {
  lottbl d{};
  d.game = 0;
  d.drawNo = drawNo;
  d.ymd = 20240102;
  d.year = 2024;
  d.month = 1;
  d.day = 2;
  d.weekday = 3;
  for (int i = 0; i < 5; ++i) d.numbers[i] = first + i;
  d.bonus = 31;
  return d;
}

// The draws' checksum covers the game, the almanac choice, and every field of
// the draws up to the store's last draw, nothing after it.
TEST(StoreSums, DrawsChecksumCoversEveryFieldUpToTheLastDraw) {
  const DrawTable draws = {Draw(1, 1), Draw(2, 6), Draw(3, 11)};
  const std::uint64_t base = DrawsChecksum(0, false, draws, 2);
  EXPECT_EQ(DrawsChecksum(0, false, DrawTable(draws.begin(), draws.begin() + 2), 2), base);
  EXPECT_NE(DrawsChecksum(0, false, draws, 3), base);
  EXPECT_NE(DrawsChecksum(0, true, draws, 2), base);
  EXPECT_NE(DrawsChecksum(1, false, draws, 2), base);
  for (std::size_t field = 0; field < sizeof(lottbl) / 4; ++field) {
    DrawTable edited = draws;
    reinterpret_cast<std::int32_t*>(&edited[0])[field] ^= 0x100;
    EXPECT_NE(DrawsChecksum(0, false, edited, 2), base) << field;
  }
}

// The format, pinned by a golden file: a header line and one line per entry.
TEST(StoreSums, FormatIsPinnedByTheGoldenFile) {
  const DrawTable draws = {Draw(1, 1), Draw(2, 6)};
  const std::vector<StoreSumEntry> entries = {
      StoreSumOf("the old store", DrawsChecksum(0, false, draws, 1)),
      StoreSumOf("the new store, longer", DrawsChecksum(0, false, draws, 2))};
  const std::string golden = ReadFileBytes(std::string(ORVEX_TEST_DATA) + "/store_sums/bf5n.dat.sum");
  EXPECT_EQ(FormatStoreSums(entries), golden);
  EXPECT_EQ(ParseStoreSums(golden), entries);
  EXPECT_EQ(ParseStoreSums(FormatStoreSums({entries[1]})), std::vector<StoreSumEntry>{entries[1]});
}

TEST(StoreSums, AnythingOutOfFormIsNoChecksumFile) {
  const std::string line = "0123456789abcdef 8204 fedcba9876543210\n";
  const std::string header = "orvex-store-sums 1\n";
  ASSERT_TRUE(ParseStoreSums(header + line));
  for (const std::string& text : {
           std::string(),
           header,                                              // no entry
           header + line + line + line,                         // three
           "orvex-store-sums 2\n" + line,                       // another version
           header + line.substr(0, line.size() - 1),            // no final LF
           header + "0123456789ABCDEF 8204 fedcba9876543210\n",  // upper case
           header + "0123456789abcde 8204 fedcba9876543210\n",   // 15 digits
           header + "0123456789abcdef 08204 fedcba9876543210\n", // leading zero
           header + "0123456789abcdef  8204 fedcba9876543210\n", // two spaces
           header + "0123456789abcdef 8204 fedcba9876543210\r\n",
           header + "0123456789abcdef -8204 fedcba9876543210\n",
       }) {
    EXPECT_FALSE(ParseStoreSums(text)) << text;
  }
}

// A move clears the target's checksum file first and brings the store's
// along; a store without one never ends up beside another store's.
TEST(StoreSums, MovesAndRemovalsKeepTheChecksumFileWithItsStore) {
  testing::TempDir dir(true);
  WriteFileBytes("bf5n.dat", "store");
  WriteFileBytes("bf5n.dat.sum", "its sums");
  WriteFileBytes("bf5n.dat.keep.sum", "stale");
  EXPECT_TRUE(MoveStoreWithSums("bf5n.dat", "bf5n.dat.keep"));
  EXPECT_EQ(ReadFileBytes("bf5n.dat.keep"), "store");
  EXPECT_EQ(ReadFileBytes("bf5n.dat.keep.sum"), "its sums");
  EXPECT_FALSE(fs::exists("bf5n.dat.sum"));

  WriteFileBytes("bf5n.dat", "store without sums");
  WriteFileBytes("bf5n.dat0.sum", "stale");
  EXPECT_TRUE(MoveStoreWithSums("bf5n.dat", "bf5n.dat0"));
  EXPECT_EQ(ReadFileBytes("bf5n.dat0"), "store without sums");
  EXPECT_FALSE(fs::exists("bf5n.dat0.sum"));

  EXPECT_FALSE(MoveStoreWithSums("missing.dat", "bf5n.dat.keep"));
  EXPECT_FALSE(fs::exists("bf5n.dat.keep.sum"));  // cleared before the failed move
  EXPECT_EQ(ReadFileBytes("bf5n.dat.keep"), "store");

  RemoveStoreWithSums("bf5n.dat.keep");
  EXPECT_FALSE(fs::exists("bf5n.dat.keep"));
  EXPECT_FALSE(fs::exists("bf5n.dat.keep.sum"));
}

}  // namespace
}  // namespace orvex
