/*
 * Turns back/forward-test records into a store file's bytes and back. Saving runs from
 * EncodeBfStore through BfStoreFileBytes, which packs and then enciphers in modes 1 and 3, to
 * WriteBfStoreBytes. Loading runs from ReadBfStoreFile, which undoes the envelope in modes 2 and
 * 3, to a separate DecodeBfStore call by the caller. Both directions share the offsets, the
 * scramble mode and the PackFileTime global, so a change on one side needs its counterpart on the
 * other.
 */
#include "engine/stores/bf_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "core/cipher/blowfish.h"
#include "core/cipher/cipher_keys.h"
#include "core/cipher/encrypted_archive.h"
#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/packing/le_bytes.h"
#include "core/packing/packed_container.h"
#include "core/text/cp932.h"

namespace orvex {

namespace {

// Every double starts on a multiple of 8, which explains the two gaps: the counts end at 8 + 43 =
// 51 but the intercepts start at 56, and the factor ids end at 7280 + 860 = 8140 but the balances
// start at 8144.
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

void PutInt(unsigned char* p, std::int32_t v) { le::StoreI32(p, v); }
void PutDouble(unsigned char* p, double v) { le::StoreDouble(p, v); }
std::int32_t GetInt(const unsigned char* p) { return le::LoadI32(p); }
double GetDouble(const unsigned char* p) { return le::LoadDouble(p); }

}  // namespace

namespace {

// The arrays of doubles are stored as consecutive little-endian values in the
// order of the struct's arrays; on a little-endian machine a field is copied
// whole, elsewhere value by value.
void PutDoubleArray(unsigned char* p, const double* v, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, v, n * sizeof(double));
  } else {
    for (std::size_t i = 0; i < n; ++i) PutDouble(p + 8 * i, v[i]);
  }
}

void GetDoubleArray(const unsigned char* p, double* v, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(v, p, n * sizeof(double));
  } else {
    for (std::size_t i = 0; i < n; ++i) v[i] = GetDouble(p + 8 * i);
  }
}

void WriteBfRecord(const bftest& r, unsigned char* b) {
  // Clearing first gives the reserved gaps, which no field below covers, fixed zero bytes; equal
  // records then encode to equal bytes.
  std::memset(b, 0, kBfRecordSize);
  PutInt(b + kOffGame, r.game);
  PutInt(b + kOffLastDrawNo, r.lastDrawNo);
  std::memcpy(b + kOffCoefCount, r.coefCount.data(), kBfNumbers);
  PutDoubleArray(b + kOffIntercept, r.intercept.data(), kBfNumbers);
  // All 20 slots go out whatever coefCount says, so unused slots survive a round trip too. The
  // rows are 160 and 20 bytes apart: number index 2 has its coefficients at 400 + 320 = 720 and
  // its ids at 7280 + 40 = 7320.
  for (int i = 0; i < kBfNumbers; ++i) {
    PutDoubleArray(b + kOffCoef + 8 * kBfMaxCoefficients * i, r.coef[i].data(), kBfMaxCoefficients);
    std::memcpy(b + kOffFactorId + kBfMaxCoefficients * i, r.factorId[i].data(), kBfMaxCoefficients);
  }
  PutDouble(b + kOffBackBalance, r.backBalance);
  PutDouble(b + kOffForwardBalance, r.forwardBalance);
  for (int k = 0; k < kBfClasses; ++k) {
    PutInt(b + kOffBackHits + 4 * k, r.backHits[k]);
    PutInt(b + kOffForwardHits + 4 * k, r.forwardHits[k]);
  }
}

void ReadBfRecordInto(const unsigned char* b, bftest& r) {
  r.game = GetInt(b + kOffGame);
  r.lastDrawNo = GetInt(b + kOffLastDrawNo);
  for (int i = 0; i < kBfNumbers; ++i) {
    // The clamp loses the stored value: a byte of 25 is read as 20, and the record can no longer
    // show that it was out of range. A check for that has to look at the raw bytes.
    r.coefCount[i] = std::min<std::uint8_t>(b[kOffCoefCount + i], kBfMaxCoefficients);
  }
  GetDoubleArray(b + kOffIntercept, r.intercept.data(), kBfNumbers);
  for (int i = 0; i < kBfNumbers; ++i) {
    GetDoubleArray(b + kOffCoef + 8 * kBfMaxCoefficients * i, r.coef[i].data(), kBfMaxCoefficients);
    std::memcpy(r.factorId[i].data(), b + kOffFactorId + kBfMaxCoefficients * i, kBfMaxCoefficients);
  }
  r.backBalance = GetDouble(b + kOffBackBalance);
  r.forwardBalance = GetDouble(b + kOffForwardBalance);
  for (int k = 0; k < kBfClasses; ++k) {
    r.backHits[k] = GetInt(b + kOffBackHits + 4 * k);
    r.forwardHits[k] = GetInt(b + kOffForwardHits + 4 * k);
  }
}

}  // namespace

void AppendBfRecord(const bftest& r, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + kBfRecordSize);
  // The address is taken after the resize, which may move the buffer; only the offset in at stays
  // valid across it.
  WriteBfRecord(r, reinterpret_cast<unsigned char*>(out.data() + at));
}

bftest ReadBfRecord(const unsigned char* b) {
  bftest r;
  ReadBfRecordInto(b, r);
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

BfStoreStatus DecodeBfStore(std::string_view bytes, BfStore& store) {
  store.clear();
  if (bytes.empty()) return BfStoreStatus::Ok;
  if (bytes.size() < 4) return BfStoreStatus::Damaged;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::int32_t count = GetInt(p);
  if (count < 0) return BfStoreStatus::Damaged;
  // Dividing the length avoids multiplying an unchecked count, and the tests above keep the
  // subtraction from wrapping and the cast from turning a negative count huge. With 8203 bytes,
  // 8199 / 8200 gives 0, so a count of 1 is refused; 8204 bytes hold exactly one record.
  if (static_cast<std::uint64_t>(count) > (bytes.size() - 4) / kBfRecordSize)
    return BfStoreStatus::Damaged;
  store.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) ReadBfRecordInto(p + 4 + kBfRecordSize * i, store[i]);
  return BfStoreStatus::Ok;
}

std::string BfFileName(int game, bool divine) {
  // Game 0 gives 5 and every other value gives 6, so an unexpected index still names one of the
  // four files.
  return cp932::Format("bf%d%s.dat", (game == 0 ? 0 : 1) + 5, divine ? "y" : "n");
}

// A mode outside 0 to 3 is treated as plain, here and in the write test below.
bool BfReadsEnciphered(int ioMode) { return ioMode == 2 || ioMode == 3; }
bool BfWritesEnciphered(int ioMode) { return ioMode == 1 || ioMode == 3; }

std::string BfFileKey(const std::string& settingsFile) {
  return CipherKey(KeyKind::BfFile, settingsFile);
}

namespace {
// Enciphering and deciphering must use the same mode, so a new value makes the existing enciphered
// files unreadable.
constexpr int kBfScrambleMode = 1;
}

// Takes the bytes off disk and undoes the envelope, but does not look at the records; a true
// result can still hold an image that DecodeBfStore calls damaged. Both outputs are cleared first,
// so nothing from an earlier call remains.
bool ReadBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                     std::string& bytes, std::string* fileBytes) {
  bytes.clear();
  if (fileBytes != nullptr) fileBytes->clear();
  if (BfReadsEnciphered(ioMode)) {
    int status = 0;
    std::optional<std::string> data;
    if (fileBytes != nullptr) {
      // The envelope is read once, kept, and opened from memory. Packing
      // never makes a store's file much larger than its image.
      if (ReadStoredFile(NativePath(name), *fileBytes, 2 * kMaxBfStoreSize) != StoredFileRead::Ok)
        return false;
      // Both header times land in the same global, which BfStoreFileBytes writes back into both,
      // so a store that is read and then saved carries its stored time along unless something else
      // sets it in between.
      data = DecryptUnpackBuffer(*fileBytes, key, kBfScrambleMode, status, &PackFileTime,
                                 &PackFileTime, &PackFileAttr);
    } else {
      data = DecryptUnpackFile(name, key, kBfScrambleMode, status, &PackFileTime, &PackFileTime,
                               &PackFileAttr);
    }
    if (!data || status != 0) return false;
    bytes = std::move(*data);
    return true;
  }
  return ReadStoredFile(NativePath(name), bytes, kMaxBfStoreSize) == StoredFileRead::Ok;
}

bool BfStoreFileBytes(int ioMode, const std::string& key, const BfStore& store,
                      std::string& bytes) {
  bytes = EncodeBfStore(store);
  if (!BfWritesEnciphered(ioMode)) return true;
  int status = 0;
  // Packing comes before enciphering, the reverse of the order in which reading undoes them.
  const std::optional<std::string> packed =
      PackBuffer(bytes, status, true, true, PackFileTime, PackFileTime, 0);
  // Emptied before the result is tested, so that a failure here or in the enciphering below never
  // hands back the plain image as if it were the file.
  bytes.clear();
  if (!packed) return false;
  std::optional<std::string> envelope = EncryptBuffer(*packed, key, status, kBfScrambleMode, true);
  if (!envelope) return false;
  bytes = std::move(*envelope);
  return true;
}

bool WriteBfStoreBytes(const std::string& name, std::string_view fileBytes) {
  return SaveFileBuffer(fileBytes.data(), fileBytes.size(), name);
}

bool WriteBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                      const BfStore& store) {
  std::string bytes;
  // The && keeps the existing file untouched when packing or enciphering failed.
  return BfStoreFileBytes(ioMode, key, store, bytes) && WriteBfStoreBytes(name, bytes);
}

}  // namespace orvex
