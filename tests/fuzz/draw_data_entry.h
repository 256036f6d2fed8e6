// One run of the readers of draw data over untrusted bytes: the draw-file
// check (the one routine of the local read and the download check) and the
// history text of tools/draw_csv. The libFuzzer targets (drawfile_fuzz.cpp,
// csv_fuzz.cpp) and the corpus replay of the unit tests call these, so every
// committed input keeps being checked in CI.
//
// Besides memory errors and undefined behaviour (caught in the fuzz build), a
// broken invariant aborts:
//   - a draw file: decoding what was decoded and encoded again gives the same
//     table; a file that passes the check encodes back to a file of its size
//     that passes again; a failing one names its fault;
//   - a history text: a text that parses is written and parsed back to the
//     same table; a refused one says why.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/draws/draw_checks.h"
#include "core/draws/draw_csv.h"
#include "core/draws/draw_file.h"

namespace orvex::fuzz {

inline bool SameDraws(const DrawTable& a, const DrawTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0) return false;
  return true;
}

// First byte: bit 0 the game, bit 1 the position offset (3 or 0); the rest is
// the file.
inline void DrawFileOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int game = data[0] & 1;
  const int offset = (data[0] >> 1) & 1 ? 0 : kDrawFilePositionOffset;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  DrawTable decoded;
  DecodeDrawFile(bytes, game, offset, decoded);
  DrawTable again;
  DecodeDrawFile(EncodeDrawFile(decoded, offset), game, offset, again);
  if (!SameDraws(decoded, again)) std::abort();

  DrawTable table;
  DrawTableFault fault;
  const bool ok = CheckDrawFileImage(bytes, game, offset, table, &fault, false);
  if (!SameDraws(table, decoded)) std::abort();
  if (!ok) {
    if (fault.fault == DrawFault::None || fault.reason.empty()) std::abort();
    return;
  }
  const std::string image = EncodeDrawFile(table, offset);
  DrawTable back;
  if (image.size() != bytes.size() || !CheckDrawFileImage(image, game, offset, back, &fault, false) ||
      !SameDraws(back, table))
    std::abort();
}

// First byte: bit 0 the game; the rest is the text.
inline void DrawCsvOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int game = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  DrawTable table;
  std::string error;
  if (!DrawTableFromCsv(text, game, table, error)) {
    if (error.empty() || !table.empty()) std::abort();
    return;
  }
  const std::string written = DrawTableToCsv(table, game);
  DrawTable back;
  if (!DrawTableFromCsv(written, game, back, error) || !SameDraws(back, table)) std::abort();
  if (DrawTableToCsv(back, game) != written) std::abort();
}

}  // namespace orvex::fuzz
