/*
 * Enciphers byte strings into self-describing envelopes and opens them again, in memory or through
 * files. EncryptBuffer obtains a salt, joins it to the caller's key, enciphers the data with
 * TBlowFish, then exchanges and scrambles the result; DecryptBuffer recovers the salt first and
 * undoes those steps in reverse. The random byte R stands unenciphered at the front because the
 * scramble, exchange and trailer parameters are all computed from it. Both directions must
 * therefore use the same formulas, scramble mode and swap flag. The installed salt source is state
 * shared by all callers.
 */
#include "core/cipher/blowfish.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/cipher/blowfish_tables.h"
#include "core/cipher/cipher_keys.h"
#include "core/files/file_routines.h"
#include "core/packing/bit_scramble.h"
#include "core/packing/le_bytes.h"
#include "core/time/clock.h"

namespace orvex {

TBlowFish::TBlowFish() {
  std::memcpy(p_, blowfish_detail::kInitP, sizeof p_);
  std::memcpy(s_, blowfish_detail::kInitS, sizeof s_);
}

// The bytes of x, highest first, index the four boxes: 0x01020304 picks s_[0][1], s_[1][2],
// s_[2][3] and s_[3][4]. The sums wrap modulo 2^32, and mixing them with the exclusive-or makes
// the grouping significant.
std::uint32_t TBlowFish::F(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void TBlowFish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // Each pass does two rounds with the halves' roles exchanged, which saves a swap per round. The
  // crossed store at the end completes the sixteenth round.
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
  // The same network with the subkeys backwards: the loop uses p_[17] down to p_[2], leaving p_[1]
  // and p_[0] for the end.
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
  std::memcpy(p_, blowfish_detail::kInitP, sizeof p_);
  std::memcpy(s_, blowfish_detail::kInitS, sizeof s_);
  if (len > 56) len = 56;
  // A null key skips only this mixing; the schedule below still runs.
  if (key && len > 0) {
    int k = 0;
    for (auto& word : p_) {
      std::uint32_t data = 0;
      for (int b = 0; b < 4; ++b) {
        // A three-byte key a, b, c gives the words abca, bcab, cabc and so on, since k carries
        // over from word to word.
        data = (data << 8) | key[k];
        k = (k + 1) % len;
      }
      word ^= data;
    }
  }
  // l and r carry on through both loops, and each encryption already uses the entries replaced
  // before it. The order of p_ first, then the boxes in sequence, thus determines the whole state.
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
    std::uint8_t block[8] = {};
    // For n = 13 the second pass copies 5 bytes and leaves 3 zeros. Working through a local block
    // lets dst be src.
    std::memcpy(block, src + off, static_cast<std::size_t>(n - off < 8 ? n - off : 8));
    std::uint32_t l = le::LoadU32(block);
    std::uint32_t r = le::LoadU32(block + 4);
    EncryptBlock(l, r);
    le::StoreU32(dst + off, l);
    le::StoreU32(dst + off + 4, r);
  }
  return padded;
}

void TBlowFish::DecryptEcb(const std::uint8_t* src, std::uint8_t* dst, int n) const {
  for (int off = 0; off + 8 <= n; off += 8) {
    std::uint32_t l = le::LoadU32(src + off);
    std::uint32_t r = le::LoadU32(src + off + 4);
    DecryptBlock(l, r);
    le::StoreU32(dst + off, l);
    le::StoreU32(dst + off + 4, r);
  }
}

// ---- The envelope ---------------------------------------------------------

namespace {

constexpr std::size_t kEnvelopeOverhead = 10;  // R, salt block, trailer

std::function<EnvelopeSalt()>& SaltSource() {
  static std::function<EnvelopeSalt()> source;
  return source;
}

EnvelopeSalt DefaultSalt() {
  EnvelopeSalt salt;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  FileTimeToUnix(CurrentClock().NowFileTime(), seconds, nanoseconds);
  salt.seconds = static_cast<std::uint32_t>(seconds);
  FileSystemInfo info;
  // If the lookup fails the serial stays 0; the envelope still opens, because the reader takes the
  // salt from the envelope itself.
  if (GetVolumeInfo(".", info)) salt.volumeSerial = info.serialNumber;
  std::srand(salt.seconds);
  salt.random = static_cast<std::uint8_t>(std::rand() & 0xFF);
  return salt;
}

// The parameters the random byte R chooses (see the header file).
ScrambleParams SaltParams(std::uint8_t r) { return {(r & 15) + 1, ((r >> 4) & 15) + 1, (r >> 1) & 31}; }
int ExchangeDivisor(std::uint8_t r) { return 2 + (r & 3); }
int TrailerOffset(std::uint8_t r) { return (r >> 3) & 31; }

// The divisions are integer ones: R = 100 gives 27, 21, 17 for the bytes and 105, 53, 40 for the
// words. A mode other than the two tested leaves the body unchanged.
void ScrambleBody(std::uint8_t* body, std::size_t n, int mode, std::uint8_t r) {
  if (mode == kScrambleBytesAndWords) ScrambleBytes(body, n, r / 4 + 2, r / 5 + 1, r / 7 + 3, true);
  if (mode == kScrambleWords || mode == kScrambleBytesAndWords) {
    ScrambleWords(body, n, r + 5, r / 2 + 3, r / 3 + 7, true);
  }
}

// Words come first here because ScrambleBody does them last; the parameters must match its own
// exactly.
void UnscrambleBody(std::uint8_t* body, std::size_t n, int mode, std::uint8_t r) {
  if (mode == kScrambleWords || mode == kScrambleBytesAndWords) {
    UnscrambleWords(body, n, r + 5, r / 2 + 3, r / 3 + 7, true);
  }
  if (mode == kScrambleBytesAndWords) UnscrambleBytes(body, n, r / 4 + 2, r / 5 + 1, r / 7 + 3, true);
}

// Its own inverse, so both directions call it. The divisor is at least 2, which keeps the two
// ranges apart and inside the body: n = 24 with divisor 5 gives c = 4, swapping bytes 0..3 with
// 4..7.
void Exchange(std::uint8_t* body, std::size_t n, std::uint8_t r) {
  const std::size_t c = n / static_cast<std::size_t>(ExchangeDivisor(r));
  for (std::size_t i = 0; i < c; ++i) std::swap(body[i], body[c + i]);
}

TBlowFish KeyedCipher(std::string_view key) {
  TBlowFish bf;
  bf.SetKey(reinterpret_cast<const std::uint8_t*>(key.data()), static_cast<int>(key.size()));
  return bf;
}

TBlowFish HeaderCipher() { return KeyedCipher(CipherKey(KeyKind::Header)); }

// The salt's 8 bytes followed by at most 48 bytes of the key text.
std::string EffectiveKey(const std::uint8_t salt[8], std::string_view key) {
  // 8 + 48 bytes is exactly the 56 that SetKey accepts, so no part of the result is cut. An empty
  // key leaves the salt alone as the key.
  std::string k(reinterpret_cast<const char*>(salt), 8);
  k.append(key.substr(0, 48));
  return k;
}

std::string_view ClampKey(std::string_view key) { return key.substr(0, 56); }

}  // namespace

void SetEnvelopeSaltSource(std::function<EnvelopeSalt()> source) { SaltSource() = std::move(source); }

EnvelopeSalt NextEnvelopeSalt() { return SaltSource() ? SaltSource()() : DefaultSalt(); }

std::optional<std::string> EncryptBuffer(std::string_view data, std::string_view key, int& status,
                                         int scrambleMode, bool swap) {
  try {
    key = ClampKey(key);
    // Keeps later int arithmetic in range: the largest size let through, 2147483631, pads to
    // 2147483632 and makes an envelope of 2147483642 bytes, still below INT32_MAX.
    if (data.size() > static_cast<std::size_t>(INT32_MAX) - 16) {
      status = kCipherFileFailed;
      return std::nullopt;
    }
    const EnvelopeSalt salt = NextEnvelopeSalt();
    const std::uint8_t r = salt.random;
    std::uint8_t saltBytes[8];
    le::StoreU32(saltBytes, salt.seconds);
    le::StoreU32(saltBytes + 4, salt.volumeSerial);
    const std::string effective = EffectiveKey(saltBytes, key);

    const int n = static_cast<int>(data.size());
    const int padded = TBlowFish::PaddedLength(n);
    std::string env(static_cast<std::size_t>(padded) + kEnvelopeOverhead, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(env.data());
    out[0] = r;

    std::uint8_t block[8];
    std::memcpy(block, saltBytes, 8);
    const ScrambleParams sp = SaltParams(r);
    ScrambleWords(block, 8, sp.start, sp.width, sp.rotation, false);
    HeaderCipher().EncryptEcb(block, out + 1, 8);

    std::uint8_t* body = out + 9;
    KeyedCipher(effective).EncryptEcb(reinterpret_cast<const std::uint8_t*>(data.data()), body, n);
    if (swap) Exchange(body, static_cast<std::size_t>(padded), r);
    ScrambleBody(body, static_cast<std::size_t>(padded), scrambleMode, r);
    // With n = 13 and R = 167 the pad is 3 and the offset 20, so 23 is stored. The sum is at most
    // 7 + 31 and fits the byte.
    out[9 + padded] = static_cast<std::uint8_t>(padded - n + TrailerOffset(r));
    status = kCipherOk;
    return env;
  } catch (const std::exception&) {
    status = kCipherFileFailed;
    return std::nullopt;
  }
}

std::optional<std::string> DecryptBuffer(std::string_view envelope, std::string_view key, int& status,
                                         int scrambleMode, bool swap) {
  try {
    key = ClampKey(key);
    // Set ahead of the checks so that each early return below reports it.
    status = kCipherShortOrCut;
    if (envelope.size() < kEnvelopeOverhead) return std::nullopt;
    const std::size_t bodyLength = envelope.size() - kEnvelopeOverhead;
    if (bodyLength % 8 != 0 || bodyLength > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    const auto* in = reinterpret_cast<const std::uint8_t*>(envelope.data());
    const std::uint8_t r = in[0];
    const int pad = static_cast<int>(in[envelope.size() - 1]) - TrailerOffset(r);
    // The comparison with bodyLength matters for an empty body, where only a pad of 0 is possible.
    if (pad < 0 || pad > 7 || static_cast<std::size_t>(pad) > bodyLength) return std::nullopt;

    std::uint8_t saltBytes[8];
    HeaderCipher().DecryptEcb(in + 1, saltBytes, 8);
    const ScrambleParams sp = SaltParams(r);
    UnscrambleWords(saltBytes, 8, sp.start, sp.width, sp.rotation, false);
    const std::string effective = EffectiveKey(saltBytes, key);

    std::string data(envelope.substr(9, bodyLength));
    auto* body = reinterpret_cast<std::uint8_t*>(data.data());
    UnscrambleBody(body, bodyLength, scrambleMode, r);
    if (swap) Exchange(body, bodyLength, r);
    KeyedCipher(effective).DecryptEcb(body, body, static_cast<int>(bodyLength));
    // Cutting by count, not by looking for zeros, keeps zero bytes that belong to the data.
    data.resize(bodyLength - static_cast<std::size_t>(pad));
    status = kCipherOk;
    return data;
  } catch (const std::exception&) {
    status = kCipherFileFailed;
    return std::nullopt;
  }
}

int EncryptToFile(std::string_view data, const std::string& fileName, int& envelopeLength,
                  std::string_view key, int scrambleMode, bool swap) {
  int status = kCipherOk;
  const auto env = EncryptBuffer(data, key, status, scrambleMode, swap);
  if (!env) return status;
  // Set before the write, so the caller gets the length even when saving fails; a failed
  // encryption leaves it untouched.
  envelopeLength = static_cast<int>(env->size());
  if (!SaveFileBuffer(env->data(), static_cast<int>(env->size()), fileName)) return kCipherFileFailed;
  return kCipherOk;
}

std::optional<std::string> DecryptFromFile(const std::string& fileName, int& fileLength, std::string_view key,
                                           int& status, int scrambleMode, bool swap) {
  int size = INT32_MIN;  // stays so when the file cannot be opened
  const FileBuffer content = LoadFileBuffer(fileName, size);
  if (!content || size < 0) {
    status = size == INT32_MIN ? kCipherFileFailed : kCipherShortOrCut;
    return std::nullopt;
  }
  fileLength = size;
  const std::string_view bytes(reinterpret_cast<const char*>(content.get()), static_cast<std::size_t>(size));
  // The view is valid only while content lives; DecryptBuffer returns a string of its own.
  return DecryptBuffer(bytes, key, status, scrambleMode, swap);
}

}  // namespace orvex
