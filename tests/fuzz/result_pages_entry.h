// One run of a result page through to draws, as the collection reads a page
// a server sent: the bytes (converted from UTF-8 first when the first byte
// asks for it, as the page engine does for a page that declares UTF-8) go
// through the HTML table extractor and the result-page reader of one game.
// The libFuzzer target (result_pages_fuzz.cpp) and the corpus replay of the
// unit tests both call ResultPageOne.
//
// Besides memory errors, a broken invariant aborts: the draws come out sorted
// by draw number with one record per number.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "collect/html_parser.h"
#include "collect/result_pages.h"
#include "core/draws/draw_checks.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex::fuzz {

inline void ResultPageOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t s = data[0];
  const int game = s & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (s & 2) bytes = cp932::FromUtf8(bytes);
  // The extractor reads files, as it reads the fetched pages.
  static const std::string path = "/tmp/orvex-fuzz-page-" + std::to_string(::getpid()) + ".htm";
  if (!SaveFileBuffer(bytes.data(), bytes.size(), path)) std::abort();
  Thp parser;
  parser.SetupParse(true, {"file://./" + path}, {"u"},
                    {.TablesToReserve = 2, .RowsToReserve = 25, .CellsToReserve = 8}, "");
  parser.ShowModal();
  ::unlink(path.c_str());
  std::vector<lottbl> draws;
  DrawsFromPageTables(parser.Pages, draws, game);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (i > 0 && draws[i].drawNo <= draws[i - 1].drawNo) std::abort();
    // The merge's checks must not fault on any record the reader gives.
    IsValidDraw(draws[i], game, i > 0 ? &draws[i - 1] : nullptr);
    IsFutureDraw(draws[i]);
  }
}

}  // namespace orvex::fuzz
