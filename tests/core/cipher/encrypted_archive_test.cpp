/*
 * Exercises the archive that stores several packed and encrypted files in one, either written and
 * read back by path or built by hand as records and read as an image. A record is a scrambled
 * length followed by an envelope, so the reader finds the next record through the length of the
 * one before. Damaged archives, a wrong key and too high a record count have to make the read
 * return false. Reading also sets the globals PackFileTime and PackFileAttr. A golden file and the
 * shipped sound bundle hold the stored format in place.
 */
#include "core/cipher/encrypted_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cipher/blowfish.h"
#include "core/cipher/cipher_keys.h"
#include "core/pack_fixtures.h"
#include "core/packing/bit_scramble.h"
#include "core/packing/le_bytes.h"
#include "core/packing/packed_container.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

// One record as the archive stores it: the scrambled length (the envelope's
// unless another is given), then the envelope.
std::string Record(const std::string& envelope, std::int32_t length) {
  // The length is little-endian before scrambling, and the arguments 3, 4, 5, true must match the
  // UnscrambleBytes call in the cut-archive test.
  unsigned char l[4];
  le::StoreI32(l, length);
  ScrambleBytes(l, 4, 3, 4, 5, true);
  return std::string(reinterpret_cast<char*>(l), 4) + envelope;
}
std::string Record(const std::string& envelope) {
  return Record(envelope, static_cast<std::int32_t>(envelope.size()));
}

std::vector<std::string> FiveFiles(const testing::TempDir& dir, std::vector<std::string>& contents) {
  std::vector<std::string> names;
  contents.clear();
  for (int i = 0; i < 5; ++i) {
    // 13 bytes of text, then 500 * i bytes of pattern: the sizes are 13, 513, 1013, 1513 and 2013,
    // and the digit tells the files apart.
    std::string c = "RIFF sound " + std::to_string(i) + ' ';
    for (int k = 0; k < 500 * i; ++k) c.push_back(static_cast<char>((k * k + i) & 0xFF));
    names.push_back(dir.file("s" + std::to_string(i) + ".wav"));
    testing::WriteFileBytes(names.back(), c);
    contents.push_back(c);
  }
  return names;
}

TEST(EncryptedArchive, FiveRecordsRoundTripAndACutArchiveFails) {
  testing::TempDir dir;
  std::vector<std::string> contents;
  const auto names = FiveFiles(dir, contents);
  const std::string archive = dir.file("wav");
  ASSERT_TRUE(WriteEncryptedArchive("subtitle key", names, archive));
  std::vector<std::string> buffers;
  // Cleared first, so the bit tested below must come from this read and not from an earlier one.
  PackFileAttr = 0;
  ASSERT_TRUE(ReadEncryptedArchive("subtitle key", archive, 5, buffers));
  EXPECT_EQ(buffers, contents);
  EXPECT_EQ(PackFileAttr & 32u, 32u);
  EXPECT_NE(PackFileTime, 0u);

  // Fewer records may be read; more than there are may not.
  EXPECT_TRUE(ReadEncryptedArchive("subtitle key", archive, 2, buffers));
  EXPECT_EQ(buffers.size(), 2u);
  EXPECT_FALSE(ReadEncryptedArchive("subtitle key", archive, 6, buffers));
  EXPECT_TRUE(buffers.empty());
  EXPECT_FALSE(ReadEncryptedArchive("other key", archive, 5, buffers));
  EXPECT_FALSE(ReadEncryptedArchive("subtitle key", dir.file("missing"), 5, buffers));

  // Cut inside the third record.
  const std::string whole = testing::ReadFileBytes(archive);
  std::size_t third = 0;
  // A record takes 4 + length bytes; adding that up twice gives the offset of the third.
  for (int i = 0; i < 2; ++i) {
    unsigned char l[4];
    for (int b = 0; b < 4; ++b) l[b] = static_cast<unsigned char>(whole[third + b]);
    UnscrambleBytes(l, 4, 3, 4, 5, true);
    third += 4 + le::LoadU32(l);
  }
  // Keeps the third record's length and 16 bytes of its envelope. Two whole records stand before
  // the cut, yet none may be handed back.
  testing::WriteFileBytes(archive, whole.substr(0, third + 20));
  EXPECT_FALSE(ReadEncryptedArchive("subtitle key", archive, 5, buffers));
  EXPECT_TRUE(buffers.empty());
}

TEST(EncryptedArchive, RecordLengthsAreCheckedBeforeUse) {
  testing::ScopedSalt salt(1389128709, 1, 2);
  int status = 0;
  const std::string env = EncryptBuffer(*PackBuffer("abc", status, true, true), "k", status, 2, true).value();
  const std::string good = Record(env);
  std::vector<std::string> buffers;
  // The sound record must pass first, or the failures below could have another cause than the
  // length. It also leaves "abc" in buffers, which the last check expects to be cleared.
  ASSERT_TRUE(ReadEncryptedArchiveImage("k", good, 1, buffers));
  EXPECT_EQ(buffers.at(0), "abc");

  auto withLength = [&](std::int32_t n) { return Record(env, n); };
  // Negative lengths, a length one byte more than what follows, and three bytes where the length
  // itself needs four.
  EXPECT_FALSE(ReadEncryptedArchiveImage("k", withLength(-1), 1, buffers));
  EXPECT_FALSE(ReadEncryptedArchiveImage("k", withLength(INT32_MIN), 1, buffers));
  EXPECT_FALSE(ReadEncryptedArchiveImage("k", withLength(static_cast<std::int32_t>(env.size()) + 1), 1, buffers));
  EXPECT_FALSE(ReadEncryptedArchiveImage("k", good.substr(0, 3), 1, buffers));
  EXPECT_TRUE(buffers.empty());
}

TEST(EncryptedArchive, WriteFailuresLeaveTheOldArchive) {
  testing::TempDir dir;
  std::vector<std::string> contents;
  auto names = FiveFiles(dir, contents);
  const std::string archive = dir.file("wav");
  testing::WriteFileBytes(archive, "old");
  testing::RecordingMessageSink sink;

  // Three files that can be packed come before the missing one, so the failure strikes partway
  // through the list.
  names[3] = dir.file("missing.wav");  // a file that cannot be packed: false, no message
  EXPECT_FALSE(WriteEncryptedArchive("k", names, archive));
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(testing::ReadFileBytes(archive), "old");

  // With the name restored, the folder that does not exist is the one cause of failure left.
  names = FiveFiles(dir, contents);
  EXPECT_FALSE(WriteEncryptedArchive("k", names, dir.file("no/such/folder/wav")));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0], "file write err!");

  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 6);  // five sources and the old archive: no partial file
}

TEST(EncryptedArchive, GoldenTwoRecordArchive) {
  // Two records made from fixed inputs, header times and salts, joined as the
  // writer joins them.
  int status = 0;
  const FileTime t = testing::GoldenTime();
  const std::string key = DefaultCipherKey(KeyKind::ProductSubtitle);
  std::string image;
  {
    testing::ScopedSalt salt(1389128709, 0x2F5A0C31, 0x3C);
    image += Record(*EncryptBuffer(*PackBuffer(testing::GoldenInput(), status, true, true, t, t, 32), key, status,
                                   2, true));
  }
  {
    testing::ScopedSalt salt(1389128710, 0x2F5A0C31, 0xE1);
    // The explicit 12 keeps the zero bytes; without it the string would end after \x04.
    const std::string riff("RIFF\x04\0\0\0WAVE", 12);
    image += Record(*EncryptBuffer(*PackBuffer(riff, status, true, true, t, t + 1, 32), key,
                                   status, 2, true));
  }
  testing::ExpectGolden("archive_two_records.bin", image);

  std::vector<std::string> buffers;
  ASSERT_TRUE(ReadEncryptedArchive(key, testing::GoldenPath("archive_two_records.bin"), 2, buffers));
  EXPECT_TRUE(buffers[0] == testing::GoldenInput());
  EXPECT_EQ(buffers[1], std::string("RIFF\x04\0\0\0WAVE", 12));
  EXPECT_EQ(PackFileTime, t + 1);  // the last record's last-write time
  EXPECT_EQ(PackFileAttr, 32u);
}

// The sound bundle shipped with the program: five RIFF/WAVE images.
TEST(EncryptedArchive, ShippedSoundBundleHoldsFiveWaves) {
  std::vector<std::string> sounds;
  ASSERT_TRUE(ReadEncryptedArchive(DefaultCipherKey(KeyKind::ProductSubtitle),
                                   std::string(ORVEX_SOURCE_DIR) + "/data/wav", 5, sounds));
  ASSERT_EQ(sounds.size(), 5u);
  // Builds the value from the highest byte down: bytes 2C 01 give 0x012C, or 300. The cast keeps
  // bytes above 7F from being sign-extended.
  auto le = [](const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
  };
  for (const auto& w : sounds) {
    // Must hold before the reads below: the last header field ends at byte 44, and the unsigned
    // size() - 44 would wrap on a shorter buffer.
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(le(w, 4, 4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(w, 20, 2), 1u);   // PCM
    EXPECT_EQ(le(w, 34, 2), 16u);  // bits per sample
    const std::uint32_t rate = le(w, 24, 4);
    const std::uint32_t channels = le(w, 22, 2);
    // 16-bit samples take 2 bytes per channel, so 22050 Hz mono would need 44100 here.
    EXPECT_EQ(le(w, 28, 4), rate * channels * 2);
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(le(w, 40, 4), w.size() - 44);
    const double seconds = static_cast<double>(w.size() - 44) / (rate * channels * 2);
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 3.0);
  }
}

}  // namespace
}  // namespace orvex
