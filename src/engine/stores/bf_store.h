// Back/forward-test records and their store files.
//
// A `bftest` holds, for one history window, the formula of every number
// (chosen factor columns, coefficients, constant term) and the theoretical
// results of testing them on the window itself (back test) and on the draws
// after it (forward tests). In a store file every record takes 8200 bytes at
// fixed offsets (little-endian integers, IEEE 754 doubles), written and read
// field by field:
//
//   offset size  field
//        0    4  int32 game
//        4    4  int32 lastDrawNo
//        8   43  uint8 coefCount[43]            0..20
//       51    5  reserved (zeros)
//       56  344  double intercept[43]
//      400 6880  double coef[43][20]
//     7280  860  uint8 factorId[43][20]
//     8140    4  reserved (zeros)
//     8144    8  double backBalance
//     8152    8  double forwardBalance
//     8160   20  int32 backHits[5]
//     8180   20  int32 forwardHits[5]
//
// A store file is an int32 record count N followed by the N records (plain
// mode: 4 + 8200 N bytes, no header, no checksum).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

inline constexpr int kBfNumbers = 43;        // per-number entries (Loto6's highest number)
inline constexpr int kBfMaxCoefficients = 20;
inline constexpr int kBfClasses = 5;
inline constexpr std::size_t kBfRecordSize = 8200;

struct bftest {
  std::int32_t game = 0;
  std::int32_t lastDrawNo = 0;
  std::array<std::uint8_t, kBfNumbers> coefCount{};
  std::array<double, kBfNumbers> intercept{};
  std::array<std::array<double, kBfMaxCoefficients>, kBfNumbers> coef{};
  std::array<std::array<std::uint8_t, kBfMaxCoefficients>, kBfNumbers> factorId{};
  double backBalance = 0.0;
  double forwardBalance = 0.0;
  std::array<std::int32_t, kBfClasses> backHits{};
  std::array<std::int32_t, kBfClasses> forwardHits{};

  bool operator==(const bftest&) const = default;
};

using BfStore = std::vector<bftest>;

// Appends the record's 8200 bytes to out.
void AppendBfRecord(const bftest& record, std::string& out);
// Reads one record from 8200 bytes. A coefficient count above 20 is clamped
// to 20, so nothing that uses the record reads past its arrays.
bftest ReadBfRecord(const unsigned char* bytes);

// The file image of a store: the count, then every record in store order.
std::string EncodeBfStore(const BfStore& store);

enum class BfStoreStatus {
  Ok,       // the store was read (no bytes or a count of 0 give an empty store)
  Damaged,  // 1 to 3 bytes, a negative count, or a count the bytes cannot hold
};
// Reads a store file image. The count is checked against the length before
// anything is allocated or read; bytes after the last record are ignored.
// Damaged leaves the store empty. An empty file is an empty store (built
// from scratch by the caller), not damage.
BfStoreStatus DecodeBfStore(std::string_view bytes, BfStore& store);

// "bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat": game index + 5, "y" with
// the almanac factors.
std::string BfFileName(int game, bool divine);

// The store-file modes of the analysis window's IoMode group: how a store is
// read (plain or enciphered) and written (plain or enciphered).
enum class BfIoMode {
  PlainToPlain = 0,        // "通常入力->通常出力" (the one the window uses)
  PlainToEnciphered = 1,   // "通常入力->暗号出力"
  EncipheredToPlain = 2,   // "暗号入力->通常出力"
  EncipheredToEnciphered = 3,  // "暗号入力->暗号出力"
};
bool BfReadsEnciphered(int ioMode);   // modes 2 and 3
bool BfWritesEnciphered(int ioMode);  // modes 1 and 3

// The key of the enciphered store files: the setting BfFileKey of "set.ini",
// else the built-in default (a secret: never logged or shown).
std::string BfFileKey(const std::string& settingsFile = "set.ini");

// The largest plain store file: one record per usable draw, and a table holds
// at most 65536 draws (their numbers are 16-bit and rise).
inline constexpr std::uint64_t kMaxBfStoreSize = 4 + kBfRecordSize * 65536;

// Reads the whole store file in the read form of the mode into bytes: plain
// (modes 0, 1; a regular file of at most kMaxBfStoreSize bytes, refused
// unread otherwise) or packed and enciphered with the key, scramble mode 1 (modes
// 2, 3; the stored file time goes to PackFileTime, the attributes to
// PackFileAttr). False when the file is missing or cannot be read or
// deciphered. An existing empty plain file reads as no bytes. With
// `fileBytes`, the enciphered modes also keep the file's bytes as they lie
// on disk there (the plain modes leave it empty: `bytes` are the file's).
bool ReadBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                     std::string& bytes, std::string* fileBytes = nullptr);

// The bytes of the store's file in the write form of the mode: the image
// (modes 0, 2) or the image packed and enciphered (modes 1, 3; both header
// times PackFileTime, attributes 0; every call enciphers anew). False when
// packing or enciphering fails.
bool BfStoreFileBytes(int ioMode, const std::string& key, const BfStore& store,
                      std::string& bytes);

// Replaces the store file with the store's file bytes (BfStoreFileBytes).
// The file is replaced atomically, so a failed write leaves the old file
// whole; false on failure.
bool WriteBfStoreFile(const std::string& name, int ioMode, const std::string& key,
                      const BfStore& store);
// The same with the file bytes made already.
bool WriteBfStoreBytes(const std::string& name, std::string_view fileBytes);

}  // namespace orvex
