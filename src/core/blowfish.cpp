/*
 * Implements the Blowfish cipher on 8-byte blocks in ECB mode, where each block is processed
 * independently of the others. SetKey derives the subkeys p_ and the boxes s_ that F and both
 * block routines read, so it comes before any keyed encryption or decryption. The buffer routines
 * load and store the halves as little-endian words, and data must be decrypted with that same byte
 * order.
 */
#include "core/blowfish.h"

#include <cstring>

#include "core/blowfish_tables.h"

namespace orvex {

namespace {

std::uint32_t LoadLe(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreLe(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

TBlowFish::TBlowFish() {
  std::memcpy(p_, blowfish_detail::kInitP, sizeof p_);
  std::memcpy(s_, blowfish_detail::kInitS, sizeof s_);
}

std::uint32_t TBlowFish::F(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void TBlowFish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // Each pass does two rounds with the halves trading roles, which saves a swap per round; the
  // crossed assignment at the end completes the exchange.
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  left = r;
  right = l;
}

void TBlowFish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // The same network with the subkeys taken backwards, from 17 down to 0, undoes EncryptBlock.
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

void TBlowFish::SetKey(const std::uint8_t* key, int len) {
  // Starting from the initial tables again keeps an earlier key from affecting this one.
  std::memcpy(p_, blowfish_detail::kInitP, sizeof p_);
  std::memcpy(s_, blowfish_detail::kInitS, sizeof s_);
  if (len > 56) len = 56;
  if (key && len > 0) {
    int k = 0;
    for (auto& word : p_) {
      std::uint32_t data = 0;
      for (int b = 0; b < 4; ++b) {
        // The key bytes repeat cyclically, high byte first: key 1, 2, 3 gives 0x01020301, then
        // 0x02030102.
        data = (data << 8) | key[k];
        k = (k + 1) % len;
      }
      word ^= data;
    }
  }
  // l and r carry over from p_ into the boxes, and each encryption uses the entries already
  // replaced, so the order of filling is part of the result.
  std::uint32_t l = 0;
  std::uint32_t r = 0;
  for (int i = 0; i < 18; i += 2) {
    EncryptBlock(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      EncryptBlock(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
}

int TBlowFish::PaddedLength(int n) { return n <= 0 ? 0 : (n + 7) / 8 * 8; }

int TBlowFish::EncryptEcb(const std::uint8_t* src, std::uint8_t* dst, int n) const {
  const int padded = PaddedLength(n);
  for (int off = 0; off < padded; off += 8) {
    // A short last block is filled with zeros: n = 10 reads 2 bytes into the second block and
    // writes 16 in total, so dst needs PaddedLength(n) bytes.
    std::uint8_t block[8] = {};
    std::memcpy(block, src + off, static_cast<std::size_t>(n - off < 8 ? n - off : 8));
    std::uint32_t l = LoadLe(block);
    std::uint32_t r = LoadLe(block + 4);
    EncryptBlock(l, r);
    StoreLe(dst + off, l);
    StoreLe(dst + off + 4, r);
  }
  return padded;
}

void TBlowFish::DecryptEcb(const std::uint8_t* src, std::uint8_t* dst, int n) const {
  // Only whole blocks are decrypted: n = 20 writes 16 bytes. Zero padding stays in the output, so
  // the caller has to know the original length.
  for (int off = 0; off + 8 <= n; off += 8) {
    std::uint32_t l = LoadLe(src + off);
    std::uint32_t r = LoadLe(src + off + 4);
    DecryptBlock(l, r);
    StoreLe(dst + off, l);
    StoreLe(dst + off + 4, r);
  }
}

}  // namespace orvex
