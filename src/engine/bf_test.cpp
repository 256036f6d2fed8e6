/*
 * Converts back/forward-test records to and from a fixed byte layout and stores them in files,
 * plain or enciphered. A store image is a 32-bit record count followed by equally sized records.
 * Writing encodes the store and then saves it, while reading only fetches the bytes, which the
 * caller passes to DecodeBfStore. The I/O mode decides separately for each direction whether the
 * cipher is used.
 */
#include "engine/bf_test.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "core/cipher_keys.h"
#include "core/cp932.h"
#include "core/encrypted_archive.h"
#include "core/kv_code.h"
#include "core/kv_file.h"

namespace orvex {

namespace {

// Byte offsets inside one record; changing any of them makes existing files unreadable. From 56 to
// 400 there is room for 43 doubles, and from 400 to 7280 for 860, which is 20 for each of the 43.
// One-byte counts starting at 8 would end at 51, so the doubles start at 56, the next multiple of
// 8.
constexpr std::size_t kOffGame = 0;
constexpr std::size_t kOffLastDrawNo = 4;
constexpr std::size_t kOffCoefCount = 8;
constexpr std::size_t kOffIntercept = 56;
constexpr std::size_t kOffCoef = 400;
constexpr std::size_t kOffFactorId = 7280;
constexpr std::size_t kOffBackBalance = 8144;
constexpr std::size_t kOffForwardBalance = 8152;
constexpr std::size_t kOffBackHits = 8160;
constexpr std::size_t kOffForwardHits = 8180;

// Stores the lowest byte first whatever the machine's byte order: 0x0102 becomes 02 01 00 00.
void PutU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetU32(const unsigned char* p) {
  std::uint32_t v = 0;
  // Starts at the highest byte, so that the shifts undo PutU32.
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
std::uint64_t GetU64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void PutInt(unsigned char* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
// Copies the bit pattern instead of converting the value, so a double comes back exactly as it was
// written.
void PutDouble(unsigned char* p, double v) { PutU64(p, std::bit_cast<std::uint64_t>(v)); }
std::int32_t GetInt(const unsigned char* p) { return static_cast<std::int32_t>(GetU32(p)); }
double GetDouble(const unsigned char* p) { return std::bit_cast<double>(GetU64(p)); }

}  // namespace

void AppendBfRecord(const bftest& r, std::string& out) {
  // Zeroed first, so the padding between fields has fixed content and equal records give equal
  // bytes.
  unsigned char b[kBfRecordSize] = {};
  PutInt(b + kOffGame, r.game);
  PutInt(b + kOffLastDrawNo, r.lastDrawNo);
  for (int i = 0; i < kBfNumbers; ++i) {
    b[kOffCoefCount + i] = r.coefCount[i];
    PutDouble(b + kOffIntercept + 8 * i, r.intercept[i]);
    for (int j = 0; j < kBfMaxCoefficients; ++j) {
      // Coefficients lie number by number. With 20 slots per number, i = 2 and j = 3 is slot 43,
      // at 400 + 344 = 744.
      PutDouble(b + kOffCoef + 8 * (kBfMaxCoefficients * i + j), r.coef[i][j]);
      b[kOffFactorId + kBfMaxCoefficients * i + j] = r.factorId[i][j];
    }
  }
  PutDouble(b + kOffBackBalance, r.backBalance);
  PutDouble(b + kOffForwardBalance, r.forwardBalance);
  for (int k = 0; k < kBfClasses; ++k) {
    PutInt(b + kOffBackHits + 4 * k, r.backHits[k]);
    PutInt(b + kOffForwardHits + 4 * k, r.forwardHits[k]);
  }
  out.append(reinterpret_cast<const char*>(b), kBfRecordSize);
}

// The caller must supply kBfRecordSize readable bytes; no length is checked here.
bftest ReadBfRecord(const unsigned char* b) {
  bftest r;
  r.game = GetInt(b + kOffGame);
  r.lastDrawNo = GetInt(b + kOffLastDrawNo);
  for (int i = 0; i < kBfNumbers; ++i) {
    // Capped so that a damaged count cannot lead a loop over the coefficients past the end of the
    // row.
    r.coefCount[i] = std::min<std::uint8_t>(b[kOffCoefCount + i], kBfMaxCoefficients);
    r.intercept[i] = GetDouble(b + kOffIntercept + 8 * i);
    for (int j = 0; j < kBfMaxCoefficients; ++j) {
      r.coef[i][j] = GetDouble(b + kOffCoef + 8 * (kBfMaxCoefficients * i + j));
      r.factorId[i][j] = b[kOffFactorId + kBfMaxCoefficients * i + j];
    }
  }
  r.backBalance = GetDouble(b + kOffBackBalance);
  r.forwardBalance = GetDouble(b + kOffForwardBalance);
  for (int k = 0; k < kBfClasses; ++k) {
    r.backHits[k] = GetInt(b + kOffBackHits + 4 * k);
    r.forwardHits[k] = GetInt(b + kOffForwardHits + 4 * k);
  }
  return r;
}

std::string EncodeBfStore(const BfStore& store) {
  std::string out;
  out.reserve(4 + kBfRecordSize * store.size());
  unsigned char count[4];
  PutInt(count, static_cast<std::int32_t>(store.size()));
  out.append(reinterpret_cast<const char*>(count), 4);
  for (const bftest& r : store) AppendBfRecord(r, out);
  return out;
}

// The store is emptied first, so it holds nothing after Damaged. No bytes at all count as a valid
// empty store, but one to three bytes are damage, because the count itself is cut off.
BfStoreStatus DecodeBfStore(std::string_view bytes, BfStore& store) {
  store.clear();
  if (bytes.empty()) return BfStoreStatus::Ok;
  if (bytes.size() < 4) return BfStoreStatus::Damaged;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::int32_t count = GetInt(p);
  if (count < 0) return BfStoreStatus::Damaged;
  // Dividing the available bytes avoids the overflow that multiplying the count could cause. A
  // body of one and a half records admits a count of at most 1; bytes after the last counted
  // record are ignored.
  if (static_cast<std::uint64_t>(count) > (bytes.size() - 4) / kBfRecordSize)
    return BfStoreStatus::Damaged;
  store.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) store.push_back(ReadBfRecord(p + 4 + kBfRecordSize * i));
  return BfStoreStatus::Ok;
}

// Game 0 without divine gives "bf5n.dat"; any other game with it gives "bf6y.dat".
std::string BfFileName(int game, bool divine) {
  return cp932::Format("bf%d%s.dat", (game == 0 ? 0 : 1) + 5, divine ? "y" : "n");
}

// Mode 0 is plain both ways and mode 3 enciphered both ways. Mode 1 reads plain and writes
// enciphered, mode 2 the reverse, so a read followed by a write converts the file.
bool BfReadsEnciphered(int ioMode) { return ioMode == 2 || ioMode == 3; }
bool BfWritesEnciphered(int ioMode) { return ioMode == 1 || ioMode == 3; }

std::string BfFileKey(const std::string& settingsFile) {
  return CipherKey(KeyKind::BfFile, settingsFile);
}

namespace {
// Reading and writing must use the same value, or a written file could not be read back.
constexpr int kBfScrambleMode = 1;
}

// On failure bytes stays empty. Success only means that the content was fetched; its structure is
// checked by DecodeBfStore.
bool ReadBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                     std::string& bytes) {
  bytes.clear();
  if (BfReadsEnciphered(ioMode)) {
    int status = 0;
    std::optional<std::string> data =
        DecryptUnpackFile(name, key, kBfScrambleMode, status, &PackFileTime, &PackFileTime,
                          &PackFileAttr);
    // Both conditions count: data delivered with a nonzero status is rejected as well.
    if (!data || status != 0) return false;
    bytes = std::move(*data);
    return true;
  }
  int size = 0;
  FileBuffer buffer = LoadFileBuffer(name, size);
  if (!buffer || size < 0) return false;
  bytes.assign(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(size));
  return true;
}

// PackEncryptToFile reports success as 0 and SaveFileBuffer as true; both come out as true here.
bool WriteBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                      const BfStore& store) {
  const std::string image = EncodeBfStore(store);
  if (BfWritesEnciphered(ioMode))
    return PackEncryptToFile(image, name, key, kBfScrambleMode, PackFileTime, PackFileTime, 0) == 0;
  return SaveFileBuffer(image.data(), image.size(), name);
}

}  // namespace orvex
