#include "core/cipher/blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {
namespace {

std::vector<std::uint8_t> Hex(const std::string& h) {
  std::vector<std::uint8_t> v;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) v.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return v;
}

// Published Blowfish vectors (the first six are from the author's ECB table,
// the variable-length keys from its set-key table; every one was checked
// against OpenSSL's BF_ecb_encrypt). They are big-endian; our blocks are two
// little-endian halves, so each half is byte-swapped, the key is not.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F00", "FEDCBA9876543210", "03429E838CE2D14B"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
     "202122232425262728292A2B2C2D2E2F3031323334353637",
     "0123456789ABCDEF", "47A3ABD719E825FA"},
};

// The same 8 bytes with each 4-byte half reversed.
std::vector<std::uint8_t> SwapHalves(std::vector<std::uint8_t> b) {
  std::swap(b[0], b[3]);
  std::swap(b[1], b[2]);
  std::swap(b[4], b[7]);
  std::swap(b[5], b[6]);
  return b;
}

TEST(BlowFish, PublishedVectorsInLittleEndianHalves) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.key);
    const auto key = Hex(v.key);
    TBlowFish bf;
    bf.SetKey(key.data(), static_cast<int>(key.size()));
    const auto plain = SwapHalves(Hex(v.plain));
    const auto cipher = SwapHalves(Hex(v.cipher));
    std::vector<std::uint8_t> out(8);
    EXPECT_EQ(bf.EncryptEcb(plain.data(), out.data(), 8), 8);
    EXPECT_EQ(out, cipher);
    bf.DecryptEcb(out.data(), out.data(), 8);  // in place
    EXPECT_EQ(out, plain);

    // The block form sees the same words: left = first half.
    std::uint32_t l = 0, r = 0;
    for (int i = 3; i >= 0; --i) l = (l << 8) | plain[i], r = (r << 8) | plain[4 + i];
    bf.EncryptBlock(l, r);
    EXPECT_EQ(l, (std::uint32_t{cipher[3]} << 24) | (cipher[2] << 16) | (cipher[1] << 8) | cipher[0]);
  }
}

TEST(BlowFish, SetKeyResetsAndLongKeysAreCutTo56) {
  const auto k56 = Hex(kVectors[10].key);
  std::vector<std::uint8_t> k60 = k56;
  k60.insert(k60.end(), {1, 2, 3, 4});
  TBlowFish a, b;
  a.SetKey(Hex("0000000000000000").data(), 8);  // an earlier key leaves nothing behind
  a.SetKey(k60.data(), 60);
  b.SetKey(k56.data(), 56);
  std::uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
  a.EncryptBlock(l1, r1);
  b.EncryptBlock(l2, r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
}

TEST(BlowFish, EcbPadsTheLastBlockWithZeros) {
  TBlowFish bf;
  const std::uint8_t key[] = {'k', 'e', 'y'};
  bf.SetKey(key, 3);
  EXPECT_EQ(TBlowFish::PaddedLength(0), 0);
  EXPECT_EQ(TBlowFish::PaddedLength(1), 8);
  EXPECT_EQ(TBlowFish::PaddedLength(8), 8);
  EXPECT_EQ(TBlowFish::PaddedLength(9), 16);
  std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::vector<std::uint8_t> full = data;
  full.resize(16, 0);
  std::vector<std::uint8_t> a(16), b(16);
  EXPECT_EQ(bf.EncryptEcb(data.data(), a.data(), 11), 16);
  bf.EncryptEcb(full.data(), b.data(), 16);
  EXPECT_EQ(a, b);
  bf.DecryptEcb(a.data(), a.data(), 16);
  EXPECT_EQ(a, full);
}

}  // namespace
}  // namespace orvex
