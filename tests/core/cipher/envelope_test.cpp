/*
 * Exercises the envelope that encrypts a byte string, in memory and in files, and the keys it
 * uses. The cases show its layout: a salt byte, an 8-byte header, a body of whole 8-byte blocks,
 * and a trailer byte that carries the pad length. Decrypting an envelope with a wrong key succeeds
 * and gives other bytes; it is the packed container inside that exposes them, so the two layers
 * are also tested together. ScopedSalt fixes the salt wherever encrypted bytes are compared with
 * another run or a golden file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cipher/blowfish.h"
#include "core/cipher/cipher_keys.h"
#include "core/cipher/encrypted_archive.h"
#include "core/pack_fixtures.h"
#include "core/packing/packed_container.h"
#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

using testing::ScopedSalt;

// Status starts at 99, so the expected 0 must have been written by EncryptBuffer. A failed call
// yields an empty string.
std::string Encrypt(const std::string& data, const std::string& key, int mode, bool swap = true) {
  int status = 99;
  auto env = EncryptBuffer(data, key, status, mode, swap);
  EXPECT_EQ(status, 0);
  return env.value_or("");
}

TEST(CipherEnvelope, RoundTripsEveryModeAndSize) {
  ScopedSalt salt(1700000000, 0x1234ABCD, 0);
  // The trailer is the pad length plus (R >> 3) & 31. These values of R give offsets of 0, 11 and
  // 31: both ends and one between.
  for (int r : {0, 0x5A, 0xFF}) {
    SetEnvelopeSaltSource([r] { return EnvelopeSalt{1700000000, 0x1234ABCD, static_cast<std::uint8_t>(r)}; });
    for (int mode = 0; mode <= 2; ++mode) {
      for (const bool swap : {false, true}) {
        for (const std::size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 100u, 4099u}) {
          SCOPED_TRACE(::testing::Message() << "R " << r << " mode " << mode << " swap " << swap << " n " << n);
          std::string data(n, '\0');
          for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 13 + 1);
          const std::string env = Encrypt(data, "key text", mode, swap);
          // 9 bytes fill two blocks, 16 + 10 = 26; 0 bytes give 10, an envelope without a body.
          EXPECT_EQ(env.size(), (n + 7) / 8 * 8 + 10);
          int status = 99;
          const auto back = DecryptBuffer(env, "key text", status, mode, swap);
          ASSERT_TRUE(back);
          EXPECT_EQ(status, 0);
          EXPECT_TRUE(*back == data);
        }
      }
    }
  }
}

TEST(CipherEnvelope, SaltAndKeyLength) {
  // Eight equal blocks under one key, so a difference between the two bodies can come from the
  // salt alone.
  const std::string data(64, 'a');
  std::string first, second;
  {
    ScopedSalt salt(1700000000, 7, 0x21);
    first = Encrypt(data, "k", 2);
  }
  {
    ScopedSalt salt(1700000001, 7, 0x21);  // one second later
    second = Encrypt(data, "k", 2);
  }
  // Made in different seconds: no body block in common.
  for (std::size_t b = 9; b + 8 <= 9 + 64; b += 8) EXPECT_NE(first.substr(b, 8), second.substr(b, 8));
  // Both scoped salts have ended by now, so decryption has to find the salt in the envelope
  // itself.
  int status = 0;
  EXPECT_EQ(DecryptBuffer(first, "k", status, 2, true), data);
  EXPECT_EQ(DecryptBuffer(second, "k", status, 2, true), data);

  // Only 48 bytes of the key text reach the effective key.
  ScopedSalt salt(1700000000, 7, 0x21);
  const std::string key60(60, 'K');
  std::string key48 = key60.substr(0, 48);
  EXPECT_EQ(Encrypt(data, key60, 1), Encrypt(data, key48, 1));
  // Index 47 is the last key byte that counts. That a change there shows proves the limit is not
  // lower than 48.
  key48[47] = 'L';
  EXPECT_NE(Encrypt(data, key60, 1), Encrypt(data, key48, 1));
}

TEST(CipherEnvelope, WrongKeyGivesOtherBytesAndTheContainerCatchesIt) {
  ScopedSalt salt(1700000000, 7, 0x99);
  int status = 0;
  const auto container = PackBuffer("the data of a file", status, true, true);
  const std::string env = Encrypt(*container, "right", 2);
  // The pad length is worked out from the salt byte and the trailer, not from the key, so even a
  // wrong key gives the right size and status 0.
  const auto wrong = DecryptBuffer(env, "wrong", status, 2, true);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(wrong->size(), container->size());
  EXPECT_NE(*wrong, *container);
  EXPECT_FALSE(DecryptUnpackBuffer(env, "wrong", 2, status));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(DecryptUnpackBuffer(env, "right", 2, status), "the data of a file");
  EXPECT_EQ(status, 0);
}

TEST(CipherEnvelope, DamagedEnvelopesGiveMinus4) {
  ScopedSalt salt(1700000000, 7, 0x18);  // trailer offset (0x18 >> 3) & 31 = 3
  const std::string env = Encrypt("12345", "k", 1);  // pad 3: trailer 6
  ASSERT_EQ(static_cast<unsigned char>(env.back()), 6);
  auto withTrailer = [&](int t) {
    std::string e = env;
    e.back() = static_cast<char>(t);
    return e;
  };
  // The offset is 3, so trailer 2 means pad -1 and trailer 11 means pad 8. The second case has 5
  // body bytes. In the last, trailer 4 means pad 1, with no body to take it from.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"9 bytes", env.substr(0, 9)},
      {"body not whole blocks", env.substr(0, 14) + env.back()},
      {"pad below 0", withTrailer(2)},
      {"pad above 7", withTrailer(11)},
      {"pad longer than an empty body", std::string("\x18", 1) + env.substr(1, 8) + "\x04"},
  };
  for (const auto& [what, e] : cases) {
    SCOPED_TRACE(what);
    int status = 0;
    EXPECT_FALSE(DecryptBuffer(e, "k", status, 1, true));
    EXPECT_EQ(status, -4);
  }
  int status = 0;
  // Trailer 10 less offset 3 is pad 7, which leaves 1 of the 8 body bytes.
  EXPECT_EQ(DecryptBuffer(withTrailer(3 + 7), "k", status, 1, true)->size(), 1u);  // pad 7 is still fine
}

TEST(CipherEnvelope, GoldenEnvelopesOfEachMode) {
  int status = 0;
  // Times and attributes are stored in the container, so they are fixed too; otherwise the golden
  // bytes could not be repeated.
  const auto container = PackBuffer(testing::GoldenInput(), status, true, true, testing::GoldenTime(),
                                    testing::GoldenTime(), 32);
  ASSERT_TRUE(container);
  const struct {
    int mode;
    std::uint8_t r;
    const char* file;
  } cases[] = {{0, 0x5A, "envelope_mode0.bin"}, {1, 0xC3, "envelope_mode1.bin"}, {2, 0x97, "envelope_mode2.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    {
      ScopedSalt salt(1389128709, 0x2F5A0C31, c.r);
      testing::ExpectGolden(c.file, Encrypt(*container, DefaultCipherKey(KeyKind::BfFile), c.mode));
    }
    // Decrypts the stored file, not the bytes just made, and does so after the salt's scope has
    // ended.
    const auto back = DecryptUnpackBuffer(testing::ReadFileBytes(testing::GoldenPath(c.file)),
                                          DefaultCipherKey(KeyKind::BfFile), c.mode, status);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == testing::GoldenInput());
  }
}

TEST(CipherEnvelope, FilesRoundTripAndFailures) {
  testing::TempDir dir;
  const std::string f = dir.file("bf5y.dat");
  int length = 0;
  EXPECT_EQ(EncryptToFile("payload", f, length, "k", 1, true), 0);
  // 7 bytes are padded to 8, and the envelope adds 10.
  EXPECT_EQ(length, 18);
  int fileLength = 0, status = 99;
  EXPECT_EQ(DecryptFromFile(f, fileLength, "k", status, 1, true), "payload");
  EXPECT_EQ(fileLength, 18);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(DecryptFromFile(dir.file("missing"), fileLength, "k", status, 1, true));
  EXPECT_EQ(status, -2);
  EXPECT_EQ(EncryptToFile("payload", dir.file("is/a/file/below") , length, "k", 1, true), 0);  // folders made
  testing::WriteFileBytes(dir.file("plain"), "x");
  // "plain" is a file, so no folder of that name can be made for "sub".
  EXPECT_EQ(EncryptToFile("payload", dir.file("plain/sub"), length, "k", 1, true), -2);

  // The pack-and-encipher pair with the test files' header values.
  FileTime cell = 0;
  // Both start with values other than the expected 42 and 0, so the call must have set them. One
  // cell can take both times because they are equal.
  std::uint32_t attributes = 9;
  EXPECT_EQ(PackEncryptToFile("records", f, "bfkey77", 1, 42, 42, 0), 0);
  EXPECT_EQ(DecryptUnpackFile(f, "bfkey77", 1, status, &cell, &cell, &attributes), "records");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(cell, 42u);
  EXPECT_EQ(attributes, 0u);
  EXPECT_FALSE(DecryptUnpackFile(f, "other", 1, status));
  EXPECT_EQ(status, -1);
}

TEST(CipherKeys, SettingsOverrideDefaultsWithoutBeingWritten) {
  testing::TempDir dir(true);
  EXPECT_EQ(DefaultCipherKey(KeyKind::Header).size(), 10u);
  EXPECT_EQ(DefaultCipherKey(KeyKind::BfFile).size(), 7u);
  const std::string& subtitle = DefaultCipherKey(KeyKind::ProductSubtitle);
  EXPECT_EQ(subtitle.size(), 32u);
  // A lead byte opens a two-byte character in code page 932, so the 32 bytes are to be 16 such
  // characters, with lead bytes at the even offsets.
  for (std::size_t i = 0; i < subtitle.size(); i += 2) EXPECT_TRUE(cp932::IsLeadByte(subtitle[i]));

  for (auto kind : {KeyKind::Header, KeyKind::BfFile, KeyKind::ProductSubtitle}) {
    EXPECT_EQ(CipherKey(kind), DefaultCipherKey(kind));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("set.ini")));  // not created by a look-up

  // The keys have already been looked up once, so this also shows that a later change to the file
  // takes effect.
  testing::WriteFileBytes(dir.file("set.ini"), "BfFileKey = other7\r\nCipherHeaderKey=\r\n");
  EXPECT_EQ(CipherKey(KeyKind::BfFile), "other7");
  EXPECT_EQ(CipherKey(KeyKind::Header), DefaultCipherKey(KeyKind::Header));  // empty counts as not set
  EXPECT_EQ(testing::ReadFileBytes(dir.file("set.ini")), "BfFileKey = other7\r\nCipherHeaderKey=\r\n");

  // The header key is taken from the settings too: another one changes every envelope.
  ScopedSalt salt(1, 2, 3);
  // Bytes 1 to 8 are the header. Salt, data and key text stay the same, so a difference there
  // comes from the header key.
  const std::string before = Encrypt("x", "k", 0);
  testing::WriteFileBytes(dir.file("set.ini"), "CipherHeaderKey=another\r\n");
  EXPECT_NE(Encrypt("x", "k", 0).substr(1, 8), before.substr(1, 8));
}

}  // namespace
}  // namespace orvex
