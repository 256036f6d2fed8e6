// One whole collection: brings "OL5.dat" and "OL6.dat" up to date from the
// maker's server and from the lottery operator's result pages, fetches newer
// back/forward-test files, merges and saves the new draws, and reports the
// outcome in a summary, in "ErrLog.txt" and in a result code:
//    0  success, or only test files failed
//    1  "OL5.dat" or "OL6.dat" missing; nothing else runs
//   -1  a draw file could not be fetched from the maker's server
//   -2  a game's result pages gave nothing usable
//   -3  both draw files and both games' result pages failed; with no
//       maker's server set, both games' result pages failed and not one
//       page request reached the operator's server (ReachedServer: no
//       connection, a failed proxy tunnel, a proxy answering 502-504).
//       Any answer of the server, a stalled transfer or an unreadable page
//       leaves it at -2. No log entry and no box for it: the main window
//       asks whether to open the network settings.
//
// Hosts are settings of "set.ini": `ResultsHost` (the operator's result
// pages, default http://www.mizuhobank.co.jp) and `MakerHost` (the maker's
// server, no default: without it the maker's files count as "no newer
// file"). A host is a name, an IPv4 address or a bracketed IPv6 address
// ("[::1]"), with an optional "http://" or "https://" before it (http when
// none is written), an optional ":port" and an optional trailing "/". An
// absent or empty key keeps the default. Any other value is shown in a
// message and nothing is requested from that host: its part of the run
// counts as failed (-2 for the result pages, -1 for the maker's server).
//
// Downloaded draw files replace the local ones only after CheckDrawFileBytes;
// downloaded back/forward-test stores only after `StoreCheck`; draws read
// from the pages join the table only when valid, not dated after today and
// consecutive.
//
// A game's page collection fails when a page failed (no answer, an HTTP
// error, a time-out, a cut-off or unreadable page) and no later page of its
// list gave that game's draws: its newest draws may be missing. The summary
// names the failed months. After three month pages in a row without a draw
// of the game dated in their month (a failure, a page without draws, or one
// showing other months' draws, as a server that redirects unknown pages to
// its current results does), no further month is asked for (a wrong clock
// must not flood the operator's server); the log says so and the game counts
// as failed.
//
// RequestStop (Escape or closing the window) cancels the request in progress
// and ends the run: draws already read are merged as usual, `Stopped` is set
// and ResultCode is -2, without the -2 message box. A draw file that cannot
// be saved gives ResultCode 1 with a message; the summary never calls it
// saved.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/page_engine.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"

namespace orvex {

constexpr const char* kDefaultResultsHost = "www.mizuhobank.co.jp";
extern const std::array<std::string, 6> kMakerFileNames;  // OL5, OL6, bf5y, bf5n, bf6y, bf6n

// A host setting as the base of its addresses ("http://host:port", no
// trailing "/"). False when the value is no usable host.
bool HostSettingToBase(const std::string& value, std::string& base);

struct CollectSites {
  std::string resultsBase;   // "http://" + the default host when not set
  std::string makerBase;     // "" = no maker's server
  std::string badResults;    // the value when ResultsHost is set but unusable
  std::string badMaker;      // the same for MakerHost
};
CollectSites ReadCollectSites(const std::string& settingsFile);

// Checks the bytes of a downloaded back/forward-test store of the game (with
// or without the calendar factors) against the draw history as it stands
// after this collection. False with a short reason when it must not replace
// the local store.
using StoreCheckFn = std::function<bool(std::string_view bytes, int game, bool calendar,
                                        const DrawTable& history, std::string& reason)>;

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
  // Months (yyyymm) of each game's result pages that failed in the last run.
  std::array<std::vector<int>, 2> FailedMonths;
  // The last run was stopped by the user.
  bool Stopped = false;
  // The last run had a failure: a result code other than 0, a stop, a failed
  // page, maker's file or back/forward-test file.
  bool HadFailure = false;
  // The error-log texts of the last run that name collected data it refused:
  // a page's draw that fails the draw check or does not continue the table,
  // a downloaded draw file or store that fails its check.
  std::vector<std::string> RefusedData;
  // The check a downloaded store must pass; unset, no download is accepted.
  StoreCheckFn StoreCheck;
  // Month pages in a row without a draw of the game after which no further
  // month is asked for.
  static constexpr int kMonthsWithoutDrawsLimit = 3;

  // The whole collection, as when the window is shown.
  void FormActivate();
  void LotoGetClick();
  bool CollectResultPages(int game);
  // The status bar gets the summary.
  void FormClose();
  // The last run's summary for a log: a heading line, then the summary one
  // "■" line each, then the failed pages as the page engine logged them
  // (PageFailures), one per line, then the refused data (RefusedData) as the
  // error log has them.
  std::string RunReport() const;

  // Appends the draw lines (fields joined by the separator) of every draw of
  // the table from the first draw number on.
  static void ListNewDraws(const DrawTable& table, std::vector<std::string>& lines,
                           char separator, int firstDrawNo);

 private:
  // An error-log entry naming refused data, kept in RefusedData too.
  void Refuse(const std::string& phase, const std::string& text);
  bool MergeFetchedDraws(int game);
  void ExportDrawTable(int game);
  bool makerHostBad_ = false;  // MakerHost is set but unusable
  int pageRequests_ = 0;       // result-page requests sent in this run
  int pagesReached_ = 0;       // of them, those that reached the server
};

}  // namespace orvex
