// The Blowfish block cipher and the program's cipher envelope.
//
// TBlowFish is Blowfish as published (16 rounds, the initial P-array and
// S-boxes from the digits of pi, the standard key schedule with the key bytes
// taken cyclically as big-endian words). One difference in byte order: an
// 8-byte block is read as two little-endian 32-bit words, the first being the
// left half, and written back the same way. Blocks are enciphered one by one
// (ECB).
#pragma once

#include <cstdint>

namespace orvex {

class TBlowFish {
 public:
  // The standard initial state, keyed with nothing (call SetKey before use).
  TBlowFish();

  // Resets the state to the initial values and runs the key schedule over
  // `len` bytes of `key` (1..56; longer keys are cut to 56 bytes, a length
  // below 1 leaves the key out of the schedule).
  void SetKey(const std::uint8_t* key, int len);

  void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
  void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

  // n rounded up to a multiple of 8 (0 for n <= 0).
  static int PaddedLength(int n);

  // Enciphers n bytes of src into dst, the last block filled up with zero
  // bytes; dst may be src and must hold PaddedLength(n) bytes. Returns
  // PaddedLength(n).
  int EncryptEcb(const std::uint8_t* src, std::uint8_t* dst, int n) const;
  // Deciphers the whole blocks of n bytes of src into dst (which may be src).
  // Trailing bytes short of a block (never there for a valid n) are left.
  void DecryptEcb(const std::uint8_t* src, std::uint8_t* dst, int n) const;

 private:
  std::uint32_t F(std::uint32_t x) const;

  std::uint32_t p_[18];
  std::uint32_t s_[4][256];
};

}  // namespace orvex
