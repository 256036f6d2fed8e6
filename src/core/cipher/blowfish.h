// The Blowfish block cipher and the program's cipher envelope.
//
// TBlowFish is Blowfish as published (16 rounds, the initial P-array and
// S-boxes from the digits of pi, the standard key schedule with the key bytes
// taken cyclically as big-endian words). One difference in byte order: an
// 8-byte block is read as two little-endian 32-bit words, the first being the
// left half, and written back the same way. Blocks are enciphered one by one
// (ECB).
//
// The envelope (EncryptBuffer/DecryptBuffer) wraps a byte string so:
//
//   offset  width  content
//   0       1      random byte R
//   1       8      salt block: the salt, scrambled, then enciphered under the header key
//   9       P      body: the data zero-padded to P (a multiple of 8) bytes, enciphered
//                  under the effective key, then exchanged and scrambled
//   9 + P   1      trailer: pad count (P - data length, 0..7) + offset from R
//
// Salt: the clock's seconds since 1970 (32 bits) and the volume serial number
// of the working folder's file system, both little-endian. Effective key: the
// salt's 8 bytes followed by at most 48 bytes of the caller's key text. The
// header key is a setting (CipherKey(KeyKind::Header)).
//
// Choices that fix the format of the files shipped with the program (pinned
// by tests/data/pack/):
//   salt block   ScrambleWords over both salt words, not normalised, with
//                start (R & 15) + 1, width ((R >> 4) & 15) + 1, rotation (R >> 1) & 31
//   exchange     the first c bytes of the body swapped with the next c, c = P / (2 + (R & 3))
//   trailer      offset (R >> 3) & 31
//   mode 1       ScrambleWords over the body, normalised: start R + 5, width R / 2 + 3,
//                rotation R / 3 + 7
//   mode 2       ScrambleBytes over the body, normalised: start R / 4 + 2, width R / 5 + 1,
//                rotation R / 7 + 3; then the words as in mode 1
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Status values of the envelope routines.
inline constexpr int kCipherOk = 0;
inline constexpr int kCipherFileFailed = -2;   // a file cannot be opened, read or written
inline constexpr int kCipherShortOrCut = -4;   // an envelope too short or damaged, a file not read whole

// Scramble modes of the envelope body.
inline constexpr int kScrambleNone = 0;
inline constexpr int kScrambleWords = 1;
inline constexpr int kScrambleBytesAndWords = 2;

// What makes each envelope different: the salt and the random byte.
struct EnvelopeSalt {
  std::uint32_t seconds = 0;       // since 1970-01-01 UTC
  std::uint32_t volumeSerial = 0;  // of the working folder's file system
  std::uint8_t random = 0;         // R
};
// The salt source in force. The default takes the seconds of the clock in
// force, the working folder's volume serial number, and R from the C
// runtime's generator seeded with those seconds. Tests install a fixed one;
// an empty function restores the default.
void SetEnvelopeSaltSource(std::function<EnvelopeSalt()> source);
EnvelopeSalt NextEnvelopeSalt();

// Enciphers `data` under `key` (at most 56 bytes of it count; at most 48
// reach the effective key). Returns the envelope (data.size() rounded up to 8,
// plus 10 bytes); status 0, or -2 with no envelope when memory ran out.
std::optional<std::string> EncryptBuffer(std::string_view data, std::string_view key, int& status,
                                         int scrambleMode, bool swap);

// Opens an envelope. Status 0 with the data; -4 and no data when the envelope
// is shorter than 10 bytes, its body is not a whole number of blocks, or its
// pad count is outside 0..7 or longer than the body. A wrong key gives
// unrelated bytes with status 0.
std::optional<std::string> DecryptBuffer(std::string_view envelope, std::string_view key, int& status,
                                         int scrambleMode, bool swap);

// EncryptBuffer, then the envelope replaces the file (atomically). Returns the
// status: -2 when the file cannot be written completely.
int EncryptToFile(std::string_view data, const std::string& fileName, int& envelopeLength,
                  std::string_view key, int scrambleMode, bool swap);

// Reads the whole file (status -2 when it cannot be opened, -4 when it cannot
// be read completely), then DecryptBuffer.
std::optional<std::string> DecryptFromFile(const std::string& fileName, int& fileLength, std::string_view key,
                                           int& status, int scrambleMode, bool swap);

}  // namespace orvex
