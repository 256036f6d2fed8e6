// Developer tool: the tables of local HTML files as the extractor sees them,
// and the draw records the result-page reader makes of them.
//
//   html_tables [--game 5|6] file...
//
// Without --game it prints the dump of the parsed pages (first table 0, cells
// separated by tabs); with it, one line of draw fields per record. Output is
// UTF-8.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "collect/internet.h"
#include "collect/result_pages.h"
#include "core/draws/lottery.h"
#include "core/text/cp932.h"

int main(int argc, char** argv) {
  using namespace orvex;
  int game = -1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      game = std::strcmp(argv[++i], "5") == 0 ? 0 : 1;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: html_tables [--game 5|6] file...\n");
    return 2;
  }
  std::vector<std::string> addresses;
  for (const auto& f : files) addresses.push_back("file://./" + f);
  Thp hp;
  hp.SetupParse(true, addresses, files,
                {.TablesToReserve = 2, .RowsToReserve = 25, .CellsToReserve = 8, .UrlInLog = true},
                "");
  hp.ErrLogPath = "/dev/stderr";
  hp.ShowModal();
  while (hp.FileIndex + 1 < static_cast<int>(files.size())) {  // skip a failed file
    ++hp.FileIndex;
    hp.ShowModal();
  }
  if (game < 0) {
    std::vector<std::string> lines;
    DumpPageTables(hp.Pages, lines, 0, '\t');
    for (const auto& l : lines) std::printf("%s\n", cp932::ToUtf8(l).c_str());
  } else {
    std::vector<lottbl> draws;
    DrawsFromPageTables(hp.Pages, draws, game);
    for (const auto& d : draws) {
      std::printf("%s\n", cp932::ToUtf8(JoinCells(DrawToFields(d), '\t', true)).c_str());
    }
  }
  return 0;
}
