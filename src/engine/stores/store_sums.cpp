/*
 * Computes the checksums that tie a store file to its bytes and to the draws it was built on, and
 * keeps them in a small text file beside the store. FormatStoreSums and ParseStoreSums convert
 * between entries and text, and the read and write functions wrap them with file access. The move
 * and remove functions treat the store and its checksum file as a pair, with the checksum file
 * under the affected name going first.
 */
#include "engine/stores/store_sums.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <xxhash.h>

#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/files/store_lock.h"
#include "core/packing/le_bytes.h"

namespace orvex {

namespace fs = std::filesystem;

std::uint64_t Checksum64(std::string_view bytes) { return XXH64(bytes.data(), bytes.size(), 0); }

std::uint64_t DrawsChecksum(int game, bool calendar, std::span<const lottbl> usable,
                            int lastDrawNo) {
  // Taken from the struct's size in 32-bit units. If lottbl shrinks below the 25 values listed in
  // the loop, the array no longer compiles; a field added to it is hashed as 0 until it is listed
  // there.
  constexpr std::size_t kFields = sizeof(lottbl) / sizeof(std::int32_t);
  std::string bytes(8, '\0');
  le::StoreI32(bytes.data(), game == 0 ? 0 : 1);
  le::StoreI32(bytes.data() + 4, calendar ? 1 : 0);
  bytes.reserve(8 + usable.size() * kFields * 4);
  for (const lottbl& d : usable) {
    // Skipped rather than ending the loop, so later draws are left out wherever they stand. The
    // order of the draws kept still changes the checksum.
    if (d.drawNo > lastDrawNo) continue;
    const std::int32_t fields[kFields] = {
        d.game,       d.drawNo,     d.ymd,        d.year,       d.month,      d.day,
        d.weekday,    d.numbers[0], d.numbers[1], d.numbers[2], d.numbers[3], d.numbers[4],
        d.numbers[5], d.bonus,      d.winners[0], d.winners[1], d.winners[2], d.winners[3],
        d.winners[4], d.prizes[0],  d.prizes[1],  d.prizes[2],  d.prizes[3],  d.prizes[4],
        d.carryOver};
    // Each field is written as four little-endian bytes, so the checksum does not depend on the
    // machine. Changing the order or the set of fields would make every checksum file already
    // written disagree.
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof fields);
    for (std::size_t i = 0; i < kFields; ++i) le::StoreI32(bytes.data() + at + 4 * i, fields[i]);
  }
  return Checksum64(bytes);
}

StoreSumEntry StoreSumOf(std::string_view fileBytes, std::uint64_t drawsChecksum) {
  return {Checksum64(fileBytes), fileBytes.size(), drawsChecksum};
}

// ---------------------------------------------------------------------------
// The file

namespace {

constexpr std::string_view kHeader = "orvex-store-sums 1\n";
constexpr std::size_t kMaxEntries = 2;
// The longest text that parses is far smaller: the header's 19 bytes and two lines of 16 + 1 + 19
// + 1 + 16 + 1 = 54 bytes make 127.
constexpr std::uint64_t kMaxSumFileSize = 4096;

std::string Hex16(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// 16 lower-case hexadecimal digits.
bool ParseHex16(std::string_view s, std::uint64_t& v) {
  // Sixteen digits of four bits fill the 64-bit value exactly, so the shifts below lose nothing.
  if (s.size() != 16) return false;
  v = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    v = v << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// Decimal digits without a leading zero (but "0"), at most 19 of them.
bool ParseDecimal(std::string_view s, std::uint64_t& v) {
  // Nineteen nines are still below 2^64 (about 1.8e19), so the sum below cannot overflow.
  if (s.empty() || s.size() > 19 || (s.size() > 1 && s[0] == '0')) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

std::string FormatStoreSums(const std::vector<StoreSumEntry>& entries) {
  std::string text(kHeader);
  for (const StoreSumEntry& e : entries)
    text += Hex16(e.store) + " " + std::to_string(e.size) + " " + Hex16(e.draws) + "\n";
  return text;
}

std::optional<std::vector<StoreSumEntry>> ParseStoreSums(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  text.remove_prefix(kHeader.size());
  std::vector<StoreSumEntry> entries;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // A last line without its LF, as a file cut short has, is refused here, and so is a third
    // line.
    if (eol == std::string_view::npos || entries.size() == kMaxEntries) return std::nullopt;
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    const std::size_t a = line.find(' ');
    // Only the first two blanks split the line. A further one stays in the last field, which
    // ParseHex16 then refuses for its length.
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    StoreSumEntry e;
    if (!ParseHex16(line.substr(0, a), e.store) || !ParseDecimal(line.substr(a + 1, b - a - 1), e.size) ||
        !ParseHex16(line.substr(b + 1), e.draws))
      return std::nullopt;
    entries.push_back(e);
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

std::optional<std::vector<StoreSumEntry>> ReadStoreSums(const std::string& store) {
  std::string text;
  if (ReadStoredFile(NativePath(StoreSumFileName(store)), text, kMaxSumFileSize) !=
      StoredFileRead::Ok)
    return std::nullopt;
  return ParseStoreSums(text);
}

bool WriteStoreSums(const std::string& store, const std::vector<StoreSumEntry>& entries) {
  return WriteFileAtomically(NativePath(StoreSumFileName(store)), FormatStoreSums(entries));
}

bool RemoveStoreSums(const std::string& store) {
  const std::string sums = NativePath(StoreSumFileName(store));
  std::error_code ec;
  fs::remove(sums, ec);
  // The answer comes from what is on disk now, not from the removal's error, so a file that was
  // never there counts as removed.
  return !fs::exists(fs::symlink_status(sums, ec));
}

bool MoveStoreWithSums(const std::string& from, const std::string& to) {
  RemoveStoreSums(to);
  std::error_code ec;
  fs::rename(NativePath(from), NativePath(to), ec);
  if (ec) return false;
  const std::string fromSums = NativePath(StoreSumFileName(from));
  // The store already has its new name here, so trouble with the checksum file no longer changes
  // the result.
  fs::rename(fromSums, NativePath(StoreSumFileName(to)), ec);
  // One that cannot follow the store must not stay beside its old name.
  if (ec && ec != std::errc::no_such_file_or_directory) fs::remove(fromSums, ec);
  return true;
}

void RemoveStoreWithSums(const std::string& store) {
  RemoveStoreSums(store);
  std::error_code ec;
  fs::remove(NativePath(store), ec);
}

}  // namespace orvex
