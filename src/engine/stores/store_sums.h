// The checksum file beside a back/forward-test store.
//
// Whenever the program writes a store ("bf6n.dat") it also writes, beside it,
// its checksum file (core/files/store_lock.h: StoreSumFileName, "bf6n.dat.sum").
// It tells a store whose every byte is the one written from a store damaged
// since, and on which draws the store was built. The checksums guard against
// damage, not forgery.
//
// Format (ASCII, every line ended by LF, nothing before or after):
//
//   orvex-store-sums 1
//   <store checksum> <store size> <draws checksum>
//   <store checksum> <store size> <draws checksum>      (only during a replace)
//
//   store checksum  Checksum64 of the store file's bytes as they lie on disk
//                   (in the enciphered modes the enciphered bytes), 16
//                   lower-case hexadecimal digits;
//   store size      the count of those bytes, in decimal;
//   draws checksum  DrawsChecksum of the usable draws up to the store's last
//                   record with the almanac choice, 16 lower-case hex digits.
//
// One entry normally. While a store is being replaced the file lists the old
// store's entry and the new one's, and the new one alone once the new store is
// in place, so a writer killed at any moment leaves a store that one entry
// matches. A file with no entry, more than two, or anything else out of form
// is unparsable and counts as no checksum file at all.
//
// tests/data/store_sums/bf5n.dat.sum pins the format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/lottery.h"

namespace orvex {

// The 64-bit checksum of the files: XXH64 of the xxHash library with seed 0
// (fast, several GB/s on one core; its published test vectors are in the
// tests).
std::uint64_t Checksum64(std::string_view bytes);

// The checksum of the draws a store was built on: the game, the almanac
// choice, and every field of each draw of `usable` (the usable draws, in
// order) whose number is at most `lastDrawNo`.
std::uint64_t DrawsChecksum(int game, bool calendar, std::span<const lottbl> usable,
                            int lastDrawNo);

struct StoreSumEntry {
  std::uint64_t store = 0;
  std::uint64_t size = 0;
  std::uint64_t draws = 0;
  bool operator==(const StoreSumEntry&) const = default;
};

// The entry of a store file's bytes on the given draws checksum.
StoreSumEntry StoreSumOf(std::string_view fileBytes, std::uint64_t drawsChecksum);

// The text of a checksum file listing the entries in order (one or two).
std::string FormatStoreSums(const std::vector<StoreSumEntry>& entries);
// The entries of a checksum file's text; nothing when it is out of form.
std::optional<std::vector<StoreSumEntry>> ParseStoreSums(std::string_view text);

// Reads the checksum file beside the store. Nothing when it is missing, not a
// regular file, unreadable or unparsable.
std::optional<std::vector<StoreSumEntry>> ReadStoreSums(const std::string& store);
// Replaces the checksum file beside the store (atomically). False when it
// cannot be written; the caller decides whether that matters.
bool WriteStoreSums(const std::string& store, const std::vector<StoreSumEntry>& entries);
// Removes the checksum file beside the store. False only when one is there
// after the attempt.
bool RemoveStoreSums(const std::string& store);

// Moves a store to another name with its checksum file: the checksum file
// beside the target name is removed first, then the store is renamed, and
// its checksum file is moved beside it last, so a reader or a kill at any
// moment finds at worst a store without a checksum file, never one beside
// another store's. False, with nothing moved, when the store cannot be
// renamed (its checksum file beside the target is gone all the same).
bool MoveStoreWithSums(const std::string& from, const std::string& to);
// Removes a store and its checksum file (the checksum file first).
void RemoveStoreWithSums(const std::string& store);

}  // namespace orvex
