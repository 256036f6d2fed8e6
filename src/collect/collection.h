// One whole collection: brings "OL5.dat" and "OL6.dat" up to date from the
// maker's server and from the lottery operator's result pages, fetches newer
// back/forward-test files, merges and saves the new draws, and reports the
// outcome in a summary, in "ErrLog.txt" and in a result code:
//    0  success, or only test files failed
//    1  "OL5.dat" or "OL6.dat" missing; nothing else runs
//   -1  a draw file could not be fetched from the maker's server
//   -2  a game's result pages gave nothing usable
//   -3  both draw files and both games' result pages failed
//
// Hosts are settings of "set.ini": `ResultsHost` (the operator's result
// pages, default www.mizuhobank.co.jp) and `MakerHost` (the maker's server,
// no default: without it the maker's files count as "no newer file"). A host
// is a name or address with an optional ":port"; anything else is ignored.
//
// Downloaded draw files replace the local ones only after CheckDrawFileBytes;
// draws read from the pages join the table only when valid and consecutive.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "collect/page_engine.h"
#include "core/draw_file.h"
#include "core/lottery.h"

namespace orvex {

constexpr const char* kDefaultResultsHost = "www.mizuhobank.co.jp";
extern const std::array<std::string, 6> kMakerFileNames;  // OL5, OL6, bf5y, bf5n, bf6y, bf6n

struct CollectSites {
  std::string resultsHost;
  std::string makerHost;  // "" = none
};
CollectSites ReadCollectSites(const std::string& settingsFile);
// A host setting is usable when it is a name or address with an optional port.
bool IsUsableHost(const std::string& host);

class HpMain : public HpMainBase {
 public:
  HpMain(HttpClient& http, CollectView& view, DialupBackend& dialup, DialWaiter& waiter);

  std::array<DrawTable, 2> Tables;
  std::array<std::vector<lottbl>, 2> FetchedDraws;
  std::array<lottbl, 2> LastDraw{};
  std::string ResultsSiteUrl;
  std::string MakerDataUrl;  // "" without a maker's server
  std::array<std::string, 6> MakerFileUrls;
  std::array<int, 2> AddedCount{};
  std::string SummaryText;
  int ResultCode = 0;
  bool ExportAfterCollect = true;  // the main window clears it before every run
  char ExportSeparator = ',';
  int PosBit = kDrawFilePositionOffset;
  std::vector<std::string> ResultLines;  // the result text, line by line
  std::string StateText;

  // The whole collection, as when the window is shown.
  void FormActivate();
  void LotoGetClick();
  bool CollectResultPages(int game);
  // The status bar gets the summary.
  void FormClose();

  // Appends the draw lines (fields joined by the separator) of every draw of
  // the table from the first draw number on.
  static void ListNewDraws(const DrawTable& table, std::vector<std::string>& lines,
                           char separator, int firstDrawNo);

 private:
  bool MergeFetchedDraws(int game);
  void ExportDrawTable(int game);
};

}  // namespace orvex
