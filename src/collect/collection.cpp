#include "collect/collection.h"

#include <algorithm>
#include <tuple>

#include "core/draw_checks.h"
#include "collect/result_pages.h"
#include "core/atomic_file.h"
#include "core/cp932.h"
#include "core/kv_file.h"
#include "core/kv_string.h"
#include "core/messages.h"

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

bool IsUsableHost(const std::string& host) {
  if (host.empty()) return false;
  std::size_t colon = host.find(':');
  std::string name = host.substr(0, colon);
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                          std::string::npos) {
    return false;
  }
  if (colon == std::string::npos) return true;
  std::string port = host.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  int p = std::stoi(port);
  return p >= 1 && p <= 65535;
}

CollectSites ReadCollectSites(const std::string& settingsFile) {
  CollectSites s;
  std::string v;
  ReadSetting(settingsFile, "ResultsHost", v);
  s.resultsHost = IsUsableHost(v) ? v : kDefaultResultsHost;
  v.clear();
  ReadSetting(settingsFile, "MakerHost", v);
  s.makerHost = IsUsableHost(v) ? v : "";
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
  CollectSites sites = ReadCollectSites(kSettingsFile);
  ResultsSiteUrl = "http://" + sites.resultsHost + "/takarakuji/loto/";
  MakerDataUrl = sites.makerHost.empty() ? "" : "http://" + sites.makerHost + "/DataOrvLoto/";
  for (std::size_t k = 0; k < 6; ++k) {
    MakerFileUrls[k] = MakerDataUrl.empty() ? "" : MakerDataUrl + kMakerFileNames[k];
  }
  view_.Button(CP932("接続．．．"));
  UrlInLog = false;
  PageBaseUrl = ResultsSiteUrl;
  StateText.clear();
  view_.State("");
  ResultLines.clear();
  for (int g = 0; g < 2; ++g) {
    Tables[g].clear();
    ReadDrawTable(Tables[g], g, PosBit, DrawFileBaseName(g));
  }
  if (!CollectDialUp(kErrLogName, true)) {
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

bool HpMain::CollectResultPages(int g) {
  // Draws of an earlier run are never merged again: only this run's pages count.
  FetchedDraws[g].clear();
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
    int first = std::max(next.year * 100 + next.month, 201303);
    for (int m = first; m <= today; ++m) {
      if (m % 100 < 1 || m % 100 > 12) continue;
      if (m == today) {
        UrlList.push_back(PageBaseUrl + (g == 0 ? "miniloto" : "loto6") + "/index.html");
      } else {
        UrlList.push_back(PageBaseUrl + "backnumber/" + (g == 0 ? "loto" : "lt6") + "-" +
                          std::to_string(m) + ".html");
      }
    }
    TablesToReserve = 2;
    RowsToReserve = 25;
    CellsToReserve = 8;
    MaxTables = std::numeric_limits<int>::max();
    TablesToSkip = 0;
    NestedTr = false;
    CollectPages([this, g](const std::vector<page>& pages) {
      DrawsFromPageTables(pages, FetchedDraws[g], g);
    }, false);
    return Parser && !Parser->Pages.empty() && !FetchedDraws[g].empty();
  } catch (...) {
    return false;
  }
}

bool HpMain::MergeFetchedDraws(int g) {
  const int threshold = LastDraw[g].drawNo;
  for (const lottbl& fetched : FetchedDraws[g]) {
    if (fetched.drawNo <= threshold) continue;
    const lottbl* prev = Tables[g].empty() ? nullptr : &Tables[g].back();
    lottbl d = fetched;
    d.game = g;
    if ((prev && d.drawNo != prev->drawNo + 1) || !IsValidDraw(d, g, prev)) {
      AppendStatusLog(kErrLogName, PhasePages(),
                      cp932::Format(CP932("ﾛﾄ%dの第%d回のﾃﾞｰﾀが欠けているか不正なため、"
                                          "これ以降のﾃﾞｰﾀを追加しませんでした。")
                                        .c_str(),
                                    g + 5, prev ? prev->drawNo + 1 : d.drawNo));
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
  view_.BusyCursor(true);
  std::array<std::size_t, 2> countBefore = {Tables[0].size(), Tables[1].size()};
  std::array<bool, 2> makerOk = {true, true};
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

  for (int g = 0; g < 2; ++g) {
    if (!MakerDataUrl.empty()) {
      int remote = -1;
      if (!remoteLength(static_cast<std::size_t>(g), remote)) {
        makerOk[g] = false;
      } else if (remote > 0 && localSize[g] < remote) {
        int size = 0;
        std::size_t minDraws = Tables[g].size();
        makerOk[g] = DownloadFile(MakerFileUrls[g], "", true, size, remote,
                                  [g, minDraws, this](const std::string& path) {
                                    std::string bytes, reason;
                                    return ReadWholeFile(path, bytes) &&
                                           CheckDrawFileBytes(bytes, g, PosBit, minDraws, reason);
                                  });
        if (makerOk[g]) {
          Tables[g].clear();
          ReadDrawTable(Tables[g], g, PosBit, DrawFileBaseName(g));
        }
      }
    }
    AddedCount[g] += static_cast<int>(Tables[g].size()) - static_cast<int>(countBefore[g]);
    if (!Tables[g].empty()) LastDraw[g] = Tables[g].back();
    pageOk[g] = CollectResultPages(g);
  }

  bool testStarted = false;
  bool testUpdated = false;
  for (std::size_t k = 0; k < 4 && !MakerDataUrl.empty(); ++k) {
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
      testOk[k] = DownloadFile(MakerFileUrls[2 + k], "", true, size, remote);
      if (testOk[k]) testUpdated = true;
    }
  }
  view_.StatusBar("");

  // Only valid draws that continue the table join it; a gap or a bad draw
  // counts as a failed page collection of that game.
  for (int g = 0; g < 2; ++g) {
    if (!MergeFetchedDraws(g)) pageOk[g] = false;
  }

  std::string lead;
  std::string tail;
  if (!makerOk[0] && !makerOk[1] && !pageOk[0] && !pageOk[1]) {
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

  for (int g = 0; g < 2; ++g) {
    ResultLines.push_back("[Loto " + GameText(g) + "]" + CP932("ﾃﾞｰﾀ"));
    if (AddedCount[g] != 0) {
      ListNewDraws(Tables[g], ResultLines, ',', LastDraw[g].drawNo + 1);
      if (!WriteDrawTable(Tables[g], PosBit, DrawFileBaseName(g))) {
        std::string text = DrawFileName(PosBit, DrawFileBaseName(g)) +
                           CP932("に保存できませんでした。");
        AppendStatusLog(kErrLogName, CP932("ﾌｧｲﾙ保存"), text);
        ShowMessage(text);
      } else if (ExportAfterCollect) {
        ExportDrawTable(g);
      }
    } else {
      ResultLines.push_back(CP932("追加ﾃﾞｰﾀはありません"));
    }
    ResultLines.push_back("");
  }

  if (AddedCount[0] > 0) {
    lead += cp932::Format(CP932("■ﾐﾆﾛﾄﾃﾞｰﾀを%d件追加しﾌｧｲﾙに保存しました。").c_str(), AddedCount[0]);
  }
  if (AddedCount[1] > 0) {
    lead += cp932::Format(CP932("■ﾛﾄ６ﾃﾞｰﾀを%d件追加しﾌｧｲﾙに保存しました。").c_str(), AddedCount[1]);
  }
  if (AddedCount[0] < 1 && AddedCount[1] < 1) {
    lead += CP932("■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。");
  }
  tail += testUpdated ? CP932("■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞし更新しました。")
                      : CP932("■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  SummaryText = lead + tail;
  bool longShow = AddedCount[0] > 0 || AddedCount[1] > 0 || testStarted;
  view_.PopMessage(SummaryText, "", longShow ? 4000 : 2000, 9, 3);
  StateText = SummaryText;
  view_.State(SummaryText);
  view_.StatusBar(SummaryText);
  view_.BusyCursor(false);
}

}  // namespace orvex
