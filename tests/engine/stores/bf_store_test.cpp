/*
 * Pins the byte layout of a stored bftest record, of the store image that strings such records
 * together, and of the files that carry the image. Sample supplies the records; the layout test
 * finds their fields by fixed offset through the two byte readers, so the encoder is checked
 * without relying on the decoder. The store tests then encode, alter and decode images in memory,
 * and the file tests add the I/O mode, the key and the file time on top.
 */
#include "engine/stores/bf_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/packing/packed_container.h"
#include "engine/methods/ticket_eval.h"
#include "test_support.h"

namespace orvex {
namespace {

// Fills the first and last slots of the per-number arrays, so a wrong row length or stride shifts
// a checked value. Ids 201 and 255 also need an unsigned byte.
bftest Sample(int drawNo) {
  bftest r;
  r.game = 1;
  r.lastDrawNo = drawNo;
  r.coefCount[0] = 2;
  r.coefCount[42] = 20;
  r.intercept[0] = 0.125;
  r.intercept[42] = -3.5;
  r.coef[0][0] = 1.5;
  r.coef[0][1] = -2.25;
  r.coef[42][19] = 7.0;
  r.factorId[0][0] = 17;
  r.factorId[0][1] = 201;
  r.factorId[42][19] = 255;
  r.backBalance = -12345.0;
  r.forwardBalance = 800.0;
  r.backHits = {1, 2, 3, 4, 5};
  r.forwardHits = {0, 0, 1, 2, 0};
  return r;
}

// Builds the value from the highest byte down, so the result doesn't depend on the host's byte
// order. The cast to unsigned char keeps bytes from 0x80 up from sign-extending over the rest: 700
// is stored as BC 02 00 00.
std::int32_t Int32At(const std::string& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[off + i]);
  return static_cast<std::int32_t>(v);
}

double DoubleAt(const std::string& b, std::size_t off) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[off + i]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// The offsets follow from 43 numbers with 20 coefficients each: counts from 8, intercepts from 56,
// coefficients from 400 (56 + 43 * 8), ids from 7280 (400 + 860 * 8), balances from 8144, and two
// runs of five 32-bit hit counts from 8160 and 8180, ending at 8200.
TEST(BfRecord, ZeroRecordAndFieldOffsets) {
  std::string zero;
  AppendBfRecord(bftest{}, zero);
  EXPECT_EQ(zero, std::string(8200, '\0'));

  std::string b;
  AppendBfRecord(Sample(700), b);
  ASSERT_EQ(b.size(), 8200u);
  EXPECT_EQ(Int32At(b, 0), 1);
  EXPECT_EQ(Int32At(b, 4), 700);
  EXPECT_EQ(static_cast<unsigned char>(b[8]), 2);
  EXPECT_EQ(static_cast<unsigned char>(b[8 + 42]), 20);
  // The counts end at 8 + 43 = 51; the gap up to the doubles at 56 must be written as zeros.
  EXPECT_EQ(std::string(b.data() + 51, 5), std::string(5, '\0'));
  EXPECT_EQ(DoubleAt(b, 56), 0.125);
  EXPECT_EQ(DoubleAt(b, 56 + 8 * 42), -3.5);
  EXPECT_EQ(DoubleAt(b, 400 + 8), -2.25);
  EXPECT_EQ(DoubleAt(b, 400 + 8 * (42 * 20 + 19)), 7.0);
  EXPECT_EQ(static_cast<unsigned char>(b[7280 + 1]), 201);
  EXPECT_EQ(static_cast<unsigned char>(b[7280 + 42 * 20 + 19]), 255);
  // The ids end at 7280 + 860 = 8140, which leaves four zero bytes before the next double.
  EXPECT_EQ(std::string(b.data() + 8140, 4), std::string(4, '\0'));
  EXPECT_EQ(DoubleAt(b, 8144), -12345.0);
  EXPECT_EQ(DoubleAt(b, 8152), 800.0);
  EXPECT_EQ(Int32At(b, 8160 + 16), 5);
  EXPECT_EQ(Int32At(b, 8180 + 12), 2);
  EXPECT_EQ(ReadBfRecord(reinterpret_cast<const unsigned char*>(b.data())), Sample(700));
}

TEST(BfRecord, WildCoefficientCountIsClamped) {
  std::string b;
  AppendBfRecord(bftest{}, b);
  b[8 + 3] = static_cast<char>(200);
  EXPECT_EQ(ReadBfRecord(reinterpret_cast<const unsigned char*>(b.data())).coefCount[3], 20);
}

TEST(BfStore, ImageIsCountThenRecords) {
  const BfStore store = {Sample(100), Sample(101), Sample(102)};
  const std::string image = EncodeBfStore(store);
  ASSERT_EQ(image.size(), 4u + 8200u * 3);
  // The explicit length is needed because the literal contains null bytes.
  EXPECT_EQ(image.substr(0, 4), std::string("\x03\0\0\0", 4));
  BfStore back;
  ASSERT_EQ(DecodeBfStore(image, back), BfStoreStatus::Ok);
  EXPECT_EQ(back, store);
  EXPECT_EQ(EncodeBfStore({}), std::string(4, '\0'));
  for (const std::string& empty : {std::string(4, '\0'), std::string()}) {
    // Starting from a filled store shows that decoding an empty image clears the old records.
    back = store;
    ASSERT_EQ(DecodeBfStore(empty, back), BfStoreStatus::Ok);
    EXPECT_TRUE(back.empty());
  }
}

TEST(BfStore, DamagedImagesAreRejectedBeforeReading) {
  const std::string two = EncodeBfStore({Sample(1), Sample(2)});
  // Overwrites only the leading count, low byte first, and leaves both records intact. Going
  // through unsigned makes the shifts of -1 plain bit moves.
  auto withCount = [&](std::int32_t n) {
    std::string b = two;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(static_cast<std::uint32_t>(n) >> (8 * i));
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"shorter than the count", std::string("\x02\0", 2)},
      {"one record cut short", two.substr(0, two.size() - 1)},
      {"negative count", withCount(-1)},
      {"huge count", withCount(0x7fffffff)},
      {"count one past the records", withCount(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BfStore store = {Sample(9)};
    EXPECT_EQ(DecodeBfStore(c.bytes, store), BfStoreStatus::Damaged);
    EXPECT_TRUE(store.empty());
  }
  BfStore one;
  EXPECT_EQ(DecodeBfStore(withCount(1), one), BfStoreStatus::Ok);  // surplus bytes ignored
  EXPECT_EQ(one.size(), 1u);
}

TEST(BfStore, WildCountsAndIdsFromAFileStayInBounds) {
  bftest r;
  r.intercept[0] = 1.0;
  for (int j = 0; j < kBfMaxCoefficients; ++j) {
    r.coef[0][j] = 1.0;
    r.factorId[0][j] = static_cast<std::uint8_t>(j < 2 ? j : 250);  // ids 0, 1, then wild
  }
  std::string image = EncodeBfStore({r});
  // Skips the store's 4-byte count, then the record's game and draw number, to reach the first
  // coefficient count.
  image[4 + 8] = static_cast<char>(255);  // number 1 claims 255 coefficients
  BfStore store;
  ASSERT_EQ(DecodeBfStore(image, store), BfStoreStatus::Ok);
  EXPECT_EQ(store[0].coefCount[0], 20);
  std::vector<std::vector<double>> values;
  // Ids 0 and 1 pick 2.0 and 3.0 from the row of three values; the 18 coefficients with id 250
  // must add nothing, so the sum is 6.
  EvaluateStoredFormula(0, store[0], {{2.0, 3.0, 4.0}}, values);
  EXPECT_DOUBLE_EQ(values[0][0], 1.0 + 2.0 + 3.0);
}

TEST(BfStore, FileNames) {
  EXPECT_EQ(BfFileName(0, true), "bf5y.dat");
  EXPECT_EQ(BfFileName(0, false), "bf5n.dat");
  EXPECT_EQ(BfFileName(1, true), "bf6y.dat");
  EXPECT_EQ(BfFileName(1, false), "bf6n.dat");
}

TEST(BfStoreFile, EveryIoModeReadsBackWhatItWrote) {
  testing::TempDir dir;
  const BfStore store = {Sample(300), Sample(301)};
  const std::string key = "Kq7#pz2";
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    const std::string name = dir.file("bf6n.dat");
    PackFileTime = 0x01d2'3456'789a'bcdeULL;
    ASSERT_TRUE(WriteBfStoreFile(name, mode, key, store));
    const std::string onDisk = testing::ReadFileBytes(name);
    if (BfWritesEnciphered(mode))
      EXPECT_NE(onDisk, EncodeBfStore(store));
    else
      EXPECT_EQ(onDisk, EncodeBfStore(store));
    // The matching reader: plain for modes 0 and 2's output, enciphered for 1 and 3's.
    const int readMode = BfWritesEnciphered(mode) ? 3 : 0;
    // Cleared so that the check after an enciphered read can pass only if the read itself brought
    // the time back.
    PackFileTime = 0;
    std::string bytes;
    ASSERT_TRUE(ReadBfStoreFile(name, readMode, key, bytes));
    BfStore back;
    ASSERT_EQ(DecodeBfStore(bytes, back), BfStoreStatus::Ok);
    EXPECT_EQ(back, store);
    if (BfWritesEnciphered(mode)) EXPECT_EQ(PackFileTime, 0x01d2'3456'789a'bcdeULL);
  }
}

TEST(BfStoreFile, MissingWrongKeyAndUnwritableFiles) {
  testing::TempDir dir;
  std::string bytes = "x";
  EXPECT_FALSE(ReadBfStoreFile(dir.file("bf5n.dat"), 0, "Kq7#pz2", bytes));
  EXPECT_FALSE(ReadBfStoreFile(dir.file("bf5n.dat"), 2, "Kq7#pz2", bytes));

  const std::string name = dir.file("bf5y.dat");
  ASSERT_TRUE(WriteBfStoreFile(name, 1, "Kq7#pz2", {Sample(5)}));
  // This key is as long as the right one, so only its characters can make the read fail.
  EXPECT_FALSE(ReadBfStoreFile(name, 2, "other!!", bytes));

  testing::WriteFileBytes(dir.file("empty.dat"), "");
  // An empty file is a successful read, unlike a missing one, and DecodeBfStore takes its zero
  // bytes as an empty store.
  EXPECT_TRUE(ReadBfStoreFile(dir.file("empty.dat"), 0, "Kq7#pz2", bytes));
  EXPECT_TRUE(bytes.empty());

  // A store that cannot be written leaves the old file whole.
  const std::string plain = dir.file("bf6y.dat");
  ASSERT_TRUE(WriteBfStoreFile(plain, 0, "", {Sample(1)}));
  const std::string before = testing::ReadFileBytes(plain);
  // The parent in this path is a regular file, so nothing can be created beneath it, whatever the
  // user's permissions.
  EXPECT_FALSE(WriteBfStoreFile(dir.file("bf6y.dat/inside"), 0, "", {Sample(2)}));
  EXPECT_EQ(testing::ReadFileBytes(plain), before);
}

}  // namespace
}  // namespace orvex
