#include "collect/collection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "collect/result_pages.h"
#include "core/draws/draw_checks.h"
#include "core/draws/draw_file_update.h"
#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {

const std::array<std::string, 6> kMakerFileNames = {"OL5.dat",  "OL6.dat",  "bf5y.dat",
                                                    "bf5n.dat", "bf6y.dat", "bf6n.dat"};

namespace {

const std::string kErrLogName = "ErrLog.txt";
const std::string kSettingsFile = "set.ini";

const std::string& PhaseMakerDraws() { return CP932("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_OL)"); }
const std::string& PhasePages() { return CP932("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)"); }
const std::string& PhaseTestFiles() { return CP932("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_BF)"); }

}  // namespace

namespace {

// A maker's file is fetched only when it is larger than the local one. The
// size is looked at again under the target's lock, just before the download
// would replace it: another program may have extended the local file since
// the run compared the sizes, and then the download is nothing newer.
bool LargerThanLocal(const std::string& downloaded, const std::string& local, bool& notNewer) {
  notNewer = FileSizeOf(downloaded) <= FileSizeOf(local);
  return !notNewer;
}

bool IsPort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int p = std::stoi(text);
  return p >= 1 && p <= 65535;
}

}  // namespace

bool HostSettingToBase(const std::string& value, std::string& base) {
  std::string v = cp932::Trim(value);
  std::string scheme = "http";
  const std::string lower = cp932::LowerAscii(v);
  if (lower.rfind("http://", 0) == 0) {
    v = v.substr(7);
  } else if (lower.rfind("https://", 0) == 0) {
    scheme = "https";
    v = v.substr(8);
  }
  if (!v.empty() && v.back() == '/') v.pop_back();
  std::string host, port;
  if (!v.empty() && v[0] == '[') {
    const std::size_t close = v.find(']');
    if (close == std::string::npos) return false;
    const std::string inner = v.substr(1, close - 1);
    if (inner.empty() || inner.find(':') == std::string::npos ||
        inner.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
      return false;
    }
    host = v.substr(0, close + 1);
    const std::string rest = v.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
      if (!IsPort(port)) return false;
    }
  } else {
    const std::size_t colon = v.find(':');
    host = v.substr(0, colon);
    if (host.empty() || host.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                            std::string::npos) {
      return false;
    }
    if (colon != std::string::npos) {
      port = v.substr(colon + 1);
      if (!IsPort(port)) return false;
    }
  }
  base = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  return true;
}

CollectSites ReadCollectSites(const std::string& settingsFile) {
  CollectSites s;
  std::string v;
  ReadSetting(settingsFile, "ResultsHost", v);
  if (cp932::Trim(v).empty()) {
    s.resultsBase = std::string("http://") + kDefaultResultsHost;
  } else if (!HostSettingToBase(v, s.resultsBase)) {
    s.badResults = v;
  }
  v.clear();
  ReadSetting(settingsFile, "MakerHost", v);
  if (!cp932::Trim(v).empty() && !HostSettingToBase(v, s.makerBase)) s.badMaker = v;
  return s;
}

HpMain::HpMain(HttpClient& http, CollectView& view, DialupBackend& dialup, DialWaiter& waiter)
    : HpMainBase(http, view, dialup, waiter) {}

void HpMain::ListNewDraws(const DrawTable& table, std::vector<std::string>& lines,
                          char separator, int firstDrawNo) {
  std::vector<std::vector<std::string>> rows;
  for (const lottbl& d : table) {
    if (d.drawNo >= firstDrawNo) rows.push_back(DrawToFields(d));
  }
  TableToLines(rows, lines, separator, "");
}

void HpMain::FormActivate() {
  ClearStop();
  Stopped = false;
  CollectSites sites = ReadCollectSites(kSettingsFile);
  // An unusable host is shown once and nothing is asked of it; its part of
  // the run counts as failed.
  for (const std::string* bad : {&sites.badResults, &sites.badMaker}) {
    if (!bad->empty()) {
      ShowMessage(cp932::Format(CP932("%sの設定「%s」はホスト名として使えません。\nこのサーバからは取得しません。").c_str(),
                                bad == &sites.badResults ? "ResultsHost" : "MakerHost",
                                bad->c_str()));
    }
  }
  ResultsSiteUrl = sites.resultsBase.empty() ? "" : sites.resultsBase + "/takarakuji/loto/";
  MakerDataUrl = sites.makerBase.empty() ? "" : sites.makerBase + "/DataOrvLoto/";
  makerHostBad_ = !sites.badMaker.empty();
  for (std::size_t k = 0; k < 6; ++k) {
    MakerFileUrls[k] = MakerDataUrl.empty() ? "" : MakerDataUrl + kMakerFileNames[k];
  }
  view_.Button(CP932("接続．．．"));
  Parse.UrlInLog = false;
  PageBaseUrl = ResultsSiteUrl;
  StateText.clear();
  view_.State("");
  ResultLines.clear();
  for (int g = 0; g < 2; ++g) {
    Tables[g].clear();
    ReadDrawTable(Tables[g], g, PosBit, DrawFileBaseName(g));
  }
  if (!CollectDialUp(kErrLogName, true) && !StopRequested()) {
    ShowMessage(CP932("ダイアルアップ接続に失敗しましたが、LAN経由での接続を試みます。"));
  }
  ResultCode = 0;
  LotoGetClick();
  if (DialledForCollect && Ras && Ras->Connection != 0) Ras->HangUp();
  view_.Button(CP932("終  了"));
  UrlList.clear();
  if (Parser) Parser->Pages.clear();
}

void HpMain::FormClose() { view_.StatusBar(SummaryText); }

std::string HpMain::RunReport() const {
  std::string text = CP932("データ収集の結果:");
  std::string summary = SummaryText;
  ReplaceAll(summary, CP932("■"), "\n" + CP932("■"));
  if (!summary.empty() && summary[0] != '\n') text += "\n";
  text += summary;
  if (!PageFailures.empty()) {
    text += "\n" + CP932("取得できなかったページ:");
    for (const std::string& failure : PageFailures) text += "\n  " + failure;
  }
  if (!RefusedData.empty()) {
    text += "\n" + CP932("採用しなかったデータ:");
    for (const std::string& refused : RefusedData) text += "\n  " + refused;
  }
  return text;
}

namespace {

// What the fetched page (its local file) holds: any draw of the game, and a
// draw of the game dated in the month (yyyymm) the page was asked for.
struct PageDraws {
  bool any = false;
  bool ofMonth = false;
};
PageDraws DrawsOfPage(const std::string& path, int g, int yyyymm,
                      const std::function<bool()>& keepGoing) {
  Thp parser(Thp::Hooks{nullptr, nullptr, keepGoing});
  parser.SetupParse(true, {"file://./" + path}, {path},
                    {.TablesToReserve = 2, .RowsToReserve = 25, .CellsToReserve = 8}, "");
  parser.ShowModal();
  std::vector<lottbl> draws;
  DrawsFromPageTables(parser.Pages, draws, g);
  PageDraws r;
  r.any = !draws.empty();
  r.ofMonth = std::any_of(draws.begin(), draws.end(),
                          [yyyymm](const lottbl& d) { return d.year * 100 + d.month == yyyymm; });
  return r;
}

std::string MonthText(int yyyymm) {
  return cp932::Format(CP932("%d年%d月").c_str(), yyyymm / 100, yyyymm % 100);
}

// The error-log text of a downloaded file that failed its check.
std::string RefusedDownloadText(const std::string& name, const std::string& reason) {
  const std::string& stop = CP932("。");
  const bool stopped = reason.size() >= stop.size() &&
                       reason.compare(reason.size() - stop.size(), stop.size(), stop) == 0;
  return name + CP932("をﾀﾞｳﾝﾛｰﾄﾞしましたが、次の理由で採用しませんでした：") + reason +
         (stopped ? std::string() : stop);
}

// The game as the collection's texts name it.
std::string GameName(int g) { return g == 0 ? CP932("ﾐﾆﾛﾄ") : CP932("ﾛﾄ６"); }

}  // namespace

bool HpMain::CollectResultPages(int g) {
  // Draws of an earlier run are never merged again: only this run's pages count.
  FetchedDraws[g].clear();
  FailedMonths[g].clear();
  if (PageBaseUrl.empty()) return false;  // no usable host: nothing is asked
  try {
    const LocalDateTime now = CurrentClock().Now();
    const int today = now.year * 100 + now.month;
    lottbl next{};
    // Without a last draw (an empty table) every month from the first page on is due.
    if (LastDraw[g].drawNo != 0 || LastDraw[g].ymd != 0) {
      next = MakeNextDrawRecord(LastDraw[g], DrawWeekdays(g, LastDraw[g].drawNo));
    }
    if (next.ymd != 0 && std::make_tuple(now.year, now.month, now.day, now.hour) <
                             std::make_tuple(next.year, next.month, next.day, 20)) {
      return true;  // the results of the next draw are not out yet
    }
    UrlList.clear();
    std::vector<int> months;
    int first = std::max(next.year * 100 + next.month, 201303);
    for (int m = first; m <= today; ++m) {
      if (m % 100 < 1 || m % 100 > 12) continue;
      if (m == today) {
        UrlList.push_back(PageBaseUrl + (g == 0 ? "miniloto" : "loto6") + "/index.html");
      } else {
        UrlList.push_back(PageBaseUrl + "backnumber/" + (g == 0 ? "loto" : "lt6") + "-" +
                          std::to_string(m) + ".html");
      }
      months.push_back(m);
    }
    Parse.TablesToReserve = 2;
    Parse.RowsToReserve = 25;
    Parse.CellsToReserve = 8;
    Parse.MaxTables = std::numeric_limits<int>::max();
    Parse.TablesToSkip = 0;
    Parse.NestedTr = false;
    const std::size_t n = UrlList.size();
    std::vector<char> requested(n, 0), gave(n, 0);
    int misses = 0;
    bool anyReached = false;  // a page request of this game reached the server
    CollectPages(
        [this, g](const std::vector<page>& pages) { DrawsFromPageTables(pages, FetchedDraws[g], g); },
        false,
        [&](int i, bool fetched, const std::string& path) {
          const std::size_t k = static_cast<std::size_t>(i);
          requested[k] = 1;
          if (k < PageReached.size() && PageReached[k]) anyReached = true;
          const PageDraws drawsOfPage =
              fetched ? DrawsOfPage(path, g, months[k],
                                    [this] {
                                      view_.Pump();
                                      return !StopRequested();
                                    })
                      : PageDraws{};
          if (StopRequested()) return false;
          gave[k] = drawsOfPage.any;
          // A month page counts only with a draw of its month: a server that
          // answers unknown months with its current results must not keep a
          // wrong clock's list going.
          misses = drawsOfPage.ofMonth ? 0 : misses + 1;
          if (misses >= kMonthsWithoutDrawsLimit && k + 1 < n) {
            // Said only of a server that answered: unreached pages are the
            // network's failure (-3 when no page got through at all).
            if (anyReached) AppendStatusLog(
                kErrLogName, PhasePages(),
                cp932::Format(CP932("%sの結果ﾍﾟｰｼﾞが%dか月続けてﾃﾞｰﾀを返さなかったため、"
                                    "%s以降のﾍﾟｰｼﾞを要求しませんでした。")
                                  .c_str(),
                              GameName(g).c_str(), kMonthsWithoutDrawsLimit,
                              MonthText(months[k + 1]).c_str()));
            return false;
          }
          return true;
        });
    for (std::size_t k = 0; k < n && k < PageRequested.size(); ++k) {
      if (!PageRequested[k]) continue;
      ++pageRequests_;
      if (PageReached[k]) ++pagesReached_;
    }
    // A failed page (or a month not asked for) counts unless a later page
    // gave the game's draws: otherwise the newest draws may be missing.
    bool failed = false;
    bool laterGave = false;
    for (std::size_t k = n; k-- > 0;) {
      const bool pageFailed = k >= PageFailed.size() || PageFailed[k];
      if (pageFailed && requested[k]) FailedMonths[g].insert(FailedMonths[g].begin(), months[k]);
      if (pageFailed && !laterGave) failed = true;
      if (gave[k] && !pageFailed) laterGave = true;
    }
    return !failed && Parser && !Parser->Pages.empty() && !FetchedDraws[g].empty();
  } catch (...) {
    return false;
  }
}

void HpMain::Refuse(const std::string& phase, const std::string& text) {
  AppendStatusLog(kErrLogName, phase, text);
  RefusedData.push_back(text);
}

bool HpMain::MergeFetchedDraws(int g) {
  const int threshold = LastDraw[g].drawNo;
  for (const lottbl& fetched : FetchedDraws[g]) {
    if (fetched.drawNo <= threshold) continue;
    const lottbl* prev = Tables[g].empty() ? nullptr : &Tables[g].back();
    lottbl d = fetched;
    d.game = g;
    if ((prev && d.drawNo != prev->drawNo + 1) || !IsValidDraw(d, g, prev) || IsFutureDraw(d)) {
      Refuse(PhasePages(), cp932::Format(CP932("%sの第%d回のﾃﾞｰﾀが欠けているか不正なため、"
                                               "これ以降のﾃﾞｰﾀを追加しませんでした。")
                                             .c_str(),
                                         GameName(g).c_str(), prev ? prev->drawNo + 1 : d.drawNo));
      return false;
    }
    Tables[g].push_back(d);
    AddedCount[g] += 1;
  }
  return true;
}

void HpMain::ExportDrawTable(int g) {
  std::vector<std::vector<std::string>> rows;
  TableToStringRows(Tables[g], rows);
  const std::string name = DrawFileBaseName(g) + (ExportSeparator == ',' ? ".csv" : ".txt");
  SaveTableText(rows, name, ExportSeparator, true, DrawColumnHeads(g));
}

void HpMain::LotoGetClick() {
  view_.Button(CP932("収集中"));
  for (int g = 0; g < 2; ++g) {
    if (FileSizeOf(kMakerFileNames[g]) < 0) {
      const std::string& text = CP932("ﾃﾞｰﾀﾌｧｲﾙがありません\nｲﾝｽﾄｰﾙをやり直してください");
      view_.StatusBar(text);
      AppendStatusLog(kErrLogName, CP932("ﾌｧｲﾙｵｰﾌﾟﾝ"), text);
      ResultCode = 1;
      return;
    }
  }
  std::array<int, 6> localSize{};
  for (std::size_t k = 0; k < 6; ++k) localSize[k] = FileSizeOf(kMakerFileNames[k]);
  StateText = CP932("処理中...");
  view_.State(StateText);
  view_.StatusBar(StateText);
  UrlList.clear();
  ResultLines.clear();
  AddedCount = {0, 0};
  FailedMonths = {};
  PageFailures.clear();
  RefusedData.clear();
  HadFailure = false;
  // Only this run's pages count: a game whose pages this run never reads (a
  // stop before them) merges nothing an earlier run read.
  FetchedDraws = {};
  pageRequests_ = 0;
  pagesReached_ = 0;
  view_.BusyCursor(true);
  std::array<std::size_t, 2> countBefore = {Tables[0].size(), Tables[1].size()};
  std::array<bool, 2> makerOk = {!makerHostBad_, !makerHostBad_};
  std::array<bool, 4> testOk = {true, true, true, true};
  std::array<bool, 2> pageOk = {true, true};

  // The remote length of a maker's file; false when the server did not answer.
  auto remoteLength = [this](std::size_t k, int& length) {
    std::string status, type;
    double modified = 0;
    length = -1;  // an answer without a length: nothing newer
    HttpHeadInfo(MakerFileUrls[k], length, status, type, modified);
    return status == "ok";
  };

  for (int g = 0; g < 2 && !StopRequested(); ++g) {
    if (!MakerDataUrl.empty()) {
      int remote = -1;
      if (!remoteLength(static_cast<std::size_t>(g), remote)) {
        makerOk[g] = false;
      } else if (remote > 0 && localSize[g] < remote) {
        int size = 0;
        std::size_t minDraws = Tables[g].size();
        bool notNewer = false;
        std::string reason;
        bool refused = false;
        makerOk[g] = DownloadFile(MakerFileUrls[g], "", true, size, remote,
                                  [&, g, minDraws](const std::string& path) {
                                    if (!LargerThanLocal(path, kMakerFileNames[g], notNewer)) return false;
                                    std::string bytes;
                                    refused = true;
                                    if (!ReadWholeFile(path, bytes)) {
                                      reason = CP932("読み込めません");
                                      return false;
                                    }
                                    refused = !CheckDrawFileBytes(bytes, g, PosBit, minDraws, reason);
                                    return !refused;
                                  }) ||
                     notNewer;
        if (refused) Refuse(PhaseMakerDraws(), RefusedDownloadText(kMakerFileNames[g], reason));
        if (makerOk[g]) {
          Tables[g].clear();
          ReadDrawTable(Tables[g], g, PosBit, DrawFileBaseName(g));
        }
      }
    }
    AddedCount[g] += static_cast<int>(Tables[g].size()) - static_cast<int>(countBefore[g]);
    if (!Tables[g].empty()) LastDraw[g] = Tables[g].back();
    if (!StopRequested()) pageOk[g] = CollectResultPages(g);
  }

  // Only valid draws that continue the table join it; a gap or a bad draw
  // counts as a failed page collection of that game. The stores downloaded
  // below are checked against the history as it stands after this merge.
  for (int g = 0; g < 2; ++g) {
    if (!MergeFetchedDraws(g)) pageOk[g] = false;
  }

  bool testStarted = false;
  bool testUpdated = false;
  for (std::size_t k = 0; k < 4 && !MakerDataUrl.empty() && !StopRequested(); ++k) {
    int remote = -1;
    if (!remoteLength(2 + k, remote)) {
      testOk[k] = false;
      continue;
    }
    // An empty or unannounced file on the server is nothing newer.
    if (remote > 0 && localSize[2 + k] < remote) {
      if (!testStarted) {
        view_.PopMessage(CP932("Kelvoranｻｰﾊﾞから、ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞします..."),
                         CP932("ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙ取得"), 3000, 0, 10);
      }
      testStarted = true;
      int size = 0;
      const int game = k < 2 ? 0 : 1;
      const bool calendar = k % 2 == 0;  // bf5y, bf6y: with the calendar factors
      std::string reason;
      bool refused = false;
      bool notNewer = false;
      testOk[k] = DownloadFile(MakerFileUrls[2 + k], "", true, size, remote,
                               [&](const std::string& path) {
                                 if (!LargerThanLocal(path, kMakerFileNames[2 + k], notNewer)) {
                                   return false;
                                 }
                                 std::string bytes;
                                 refused = true;
                                 if (!StoreCheck) {
                                   reason = CP932("検査できません");
                                   return false;
                                 }
                                 if (!ReadWholeFile(path, bytes)) {
                                   reason = CP932("読み込めません");
                                   return false;
                                 }
                                 refused = !StoreCheck(bytes, game, calendar, Tables[game], reason);
                                 // The local store's checksum file goes before the download
                                 // takes its place: the new store is checked in full when read.
                                 const std::string sums = StoreSumFileName(kMakerFileNames[2 + k]);
                                 std::error_code gone;
                                 if (!refused && (std::filesystem::remove(sums, gone), gone)) {
                                   refused = true;
                                   reason = sums + CP932("を削除できません");
                                 }
                                 return !refused;
                               });
      if (refused) Refuse(PhaseTestFiles(), RefusedDownloadText(kMakerFileNames[2 + k], reason));
      if (testOk[k]) testUpdated = true;
      if (notNewer) testOk[k] = true;
    }
  }
  view_.StatusBar("");
  Stopped = StopRequested();

  std::string lead;
  std::string tail;
  if (Stopped) {
    // The user asked for it: reported, but no box.
    lead = CP932("■収集を中止しました。");
    AppendStatusLog(kErrLogName, PhasePages(), CP932("収集を中止しました。"));
    ResultCode = -2;
  } else if (!pageOk[0] && !pageOk[1] &&
             ((!makerOk[0] && !makerOk[1]) ||
              (MakerDataUrl.empty() && !makerHostBad_ && pageRequests_ > 0 && pagesReached_ == 0))) {
    // Nothing could be fetched: with no maker's server, when not one page
    // request got as far as the operator's server.
    ResultCode = -3;
  } else if (!makerOk[0] || !makerOk[1]) {
    lead = CP932("Kelvoranｻｰﾊﾞ上のﾃﾞｰﾀを収集出来ませんでした。");
    AppendStatusLog(kErrLogName, PhaseMakerDraws(), lead);
    ResultCode = -1;
  } else if (!pageOk[0] || !pageOk[1]) {
    tail = CP932("最新ﾃﾞｰﾀの入手に失敗しました。");
    AppendStatusLog(kErrLogName, PhasePages(), tail);
    ShowMessage(tail + CP932("\n\r\n\r収集先のWebページのフォーマットが変更されたか、\n\r"
                             "インターネットへの接続に失敗している可能性があります。"));
    ResultCode = -2;
  }
  if (std::find(testOk.begin(), testOk.end(), false) != testOk.end()) {
    const std::string& text = CP932("Kelvoranｻｰﾊﾞ上のﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの取得に失敗しました。");
    lead += text;
    AppendStatusLog(kErrLogName, PhaseTestFiles(), text);
  }
  // The months whose pages failed, at most six of them by name.
  for (int g = 0; g < 2; ++g) {
    const std::vector<int>& months = FailedMonths[g];
    if (months.empty()) continue;
    std::string list;
    for (std::size_t i = 0; i < months.size() && i < 6; ++i) {
      list += (i ? CP932("、") : std::string()) + MonthText(months[i]);
    }
    if (months.size() > 6) list += CP932("他");
    lead += cp932::Format(CP932("■%sの結果ﾍﾟｰｼﾞ(%s)を取得できませんでした。").c_str(),
                          GameName(g).c_str(), list.c_str());
  }

  std::array<bool, 2> saveFailed = {false, false};
  std::array<bool, 2> saveStopped = {false, false};  // a stop ended the wait for the lock
  for (int g = 0; g < 2; ++g) {
    ResultLines.push_back("[Loto " + GameText(g) + "]" + CP932("ﾃﾞｰﾀ"));
    if (AddedCount[g] != 0) {
      ListNewDraws(Tables[g], ResultLines, ',', LastDraw[g].drawNo + 1);
      // Under the draw file's lock; draws another writer saved meanwhile stay.
      // While another program holds it the window is served, and a stop ends
      // the wait.
      const std::string fileName = DrawFileName(PosBit, DrawFileBaseName(g));
      LockWait wait;
      wait.onWaiting = [this, &fileName] {
        view_.StatusBar(fileName + CP932("を他のプログラムが更新中です。終わるのを待っています．．．"));
      };
      wait.keepWaiting = [this] {
        view_.Pump();
        return !StopRequested();
      };
      const DrawSaveResult saved = SaveAddedDraws(Tables[g], g, PosBit, DrawFileBaseName(g), wait);
      if (saved != DrawSaveResult::Saved) {
        saveFailed[g] = true;
        saveStopped[g] = saved == DrawSaveResult::Cancelled;
        std::string text = fileName + CP932("に保存できませんでした。");
        // Why, as the system said it, or the check the file on disk failed.
        const std::string cause = saved == DrawSaveResult::Failed
                                      ? WriteErrorText(LastWriteError())
                                      : saved == DrawSaveResult::Refused
                                            ? fileName + CP932("が正しくありません")
                                            : std::string();
        if (!cause.empty()) text += "\n" + cause;
        AppendStatusLog(kErrLogName, CP932("ﾌｧｲﾙ保存"), text);
        if (!saveStopped[g]) ShowMessage(text);
      } else if (ExportAfterCollect) {
        ExportDrawTable(g);
      }
    } else {
      ResultLines.push_back(CP932("追加ﾃﾞｰﾀはありません"));
    }
    ResultLines.push_back("");
  }

  // A stop while a save waited for its file's lock ends the run as stopped.
  if (!Stopped && StopRequested()) {
    Stopped = true;
    lead = CP932("■収集を中止しました。") + lead;
    AppendStatusLog(kErrLogName, PhasePages(), CP932("収集を中止しました。"));
    ResultCode = -2;
  }
  // A table that could not be saved gained nothing on disk: the summary says
  // so, the count goes back to 0 and the run ends as a local file problem
  // (unless a stop ended the save's wait).
  for (int g = 0; g < 2; ++g) {
    const std::string name = GameName(g);
    if (saveFailed[g]) {
      lead += cp932::Format(CP932("■%sﾃﾞｰﾀを%d件取得しましたが、ﾌｧｲﾙに保存できませんでした。").c_str(),
                            name.c_str(), AddedCount[g]);
      AddedCount[g] = 0;
      if (!saveStopped[g]) ResultCode = 1;
    } else if (AddedCount[g] > 0) {
      lead += cp932::Format(CP932("■%sﾃﾞｰﾀを%d件追加しﾌｧｲﾙに保存しました。").c_str(),
                            name.c_str(), AddedCount[g]);
    }
  }
  if (AddedCount[0] < 1 && AddedCount[1] < 1 && !saveFailed[0] && !saveFailed[1]) {
    lead += CP932("■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。");
  }
  tail += testUpdated ? CP932("■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞし更新しました。")
                      : CP932("■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  SummaryText = lead + tail;
  HadFailure = ResultCode != 0 || Stopped || !PageFailures.empty() ||
               std::find(testOk.begin(), testOk.end(), false) != testOk.end() ||
               std::find(pageOk.begin(), pageOk.end(), false) != pageOk.end();
  bool longShow = AddedCount[0] > 0 || AddedCount[1] > 0 || testStarted;
  // A stopped run ends at once: no pop-up holds the user.
  if (!Stopped) view_.PopMessage(SummaryText, "", longShow ? 4000 : 2000, 9, 3);
  StateText = SummaryText;
  view_.State(SummaryText);
  view_.StatusBar(SummaryText);
  view_.BusyCursor(false);
}

}  // namespace orvex
