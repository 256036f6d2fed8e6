/*
 * Fetches a list of pages into temporary files, has them parsed and passes the result to a
 * callback; it also downloads single files, queries headers and opens the dial-up line when the
 * settings ask for it. CollectPages drives the page path: each web address goes through
 * HttpGetToFile, UTF-8 pages are converted to CP932, and the parser then runs over the local
 * copies. The request methods leave their outcome in the Request fields, which the error log reads
 * afterwards. One stop flag, set by RequestStop, is polled by the HTTP client, the lock wait, the
 * fetch loop and the parser.
 */
#include "collect/page_engine.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "collect/internet.h"
#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/files/held_files.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "platform/html_element_stream.h"

namespace orvex {

namespace {

// Numbers the fetched page files for the whole program run.
int g_tempFileSerial = 0;

const std::string kSettingsFile = "set.ini";

// A folder of our own for one list of pages, held (core/files/held_files.h) through
// `hold` until it is removed; "" when none can be made.
std::string MakePageFolder(const std::string& root, int& hold) {
  // Set before any return, so the caller can rely on "close when not negative".
  hold = -1;
  std::error_code ec;
  std::filesystem::path base =
      root.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(root);
  if (ec) return "";
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string tmpl = (base / "orvex-pages-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real folder name afterwards.
    // Its failure ends the attempts; a folder that cannot be held leads to another try.
    if (!::mkdtemp(tmpl.data())) return "";
    hold = HoldFolder(tmpl);
    if (hold >= 0) return tmpl + "/";
  }
  return "";
}

// The source is read completely before anything is written, so both paths may be the same file.
// With `exclusive` the target must not exist yet, and a partly written one is removed.
void ConvertUtf8File(const std::string& from, const std::string& to, bool exclusive) {
  std::string bytes;
  if (!ReadWholeFile(from, bytes)) return;
  std::string converted = cp932::FromUtf8(bytes);
  if (!exclusive) {
    SaveFileBuffer(converted.data(), converted.size(), to);
    return;
  }
  int fd = CreateExclusiveFile(to);
  if (fd < 0) return;
  bool ok = WriteAllToFd(fd, converted);
  ::close(fd);
  if (!ok) ::unlink(to.c_str());
}

// GET of the request into the open file: written by the client as it
// arrives, or from the reply's body afterwards. False with `status` saying why.
bool GetIntoFile(HttpClient& http, HttpRequest q, int fd, bool bodyToFile, std::string& status,
                 bool* reached = nullptr, int* replyNumber = nullptr) {
  // q is a copy, so the descriptor does not reach the caller's request.
  if (bodyToFile) q.bodyFd = fd;
  HttpResponse r = http.Get(q);
  // Filled in before the failure test, so a caller learns about a refused request too.
  if (reached) *reached = ReachedServer(r);
  if (replyNumber != nullptr) *replyNumber = r.status;
  if (!r.ok()) {
    status = HttpFailureText(r.failure, false);
    return false;
  }
  // `status` is not touched on success; the callers set "ok" themselves.
  if (!bodyToFile && !WriteAllToFd(fd, r.body)) {
    status = HttpFailureText(HttpFailure::WriteFailed, false);
    return false;
  }
  return true;
}

}  // namespace

// The three numbers are ignored. Caption "A" with text "B" logs "A: B", an empty caption just "B".
void CollectView::PopMessage(const std::string& text, const std::string& caption, int, int, int) {
  Messages().Log((caption.empty() ? std::string() : caption + ": ") + text);
}

// Month and day are padded to two digits, so month 2, day 3 ends the name in "0203" and names sort
// by day.
std::string CommErrorLogName(bool isYmdErFl, const LocalDateTime& day) {
  if (!isYmdErFl) return "surf.err";
  return cp932::Format("%04d%02d%02d.err", day.year, day.month, day.day);
}

// The log name and Net are taken once here: a run that passes midnight keeps its log file.
HpMainBase::HpMainBase(HttpClient& http, CollectView& view, DialupBackend& dialup,
                       DialWaiter& waiter)
    : view_(view), http_(http), dialup_(dialup), waiter_(waiter) {
  std::string ymd;
  ReadSetting(kSettingsFile, "isYmdErFl", ymd);
  ErrLogPath = CommErrorLogName(ymd == "true", CurrentClock().Now());
  Net = LoadNetSettings(kSettingsFile);
  ParseCaption = CP932("解析中");
  // Both handlers capture this object while the client is only referenced, so the destructor has
  // to take them off again.
  http_.SetPump([this] {
    view_.Pump();
    return !stopRequested_;  // a stop cancels the request in progress
  });
  http_.SetDetailHandler([this](const std::string& detail) {
    RequestDetail = detail;
    view_.StatusBar(detail);
  });
}

HpMainBase::~HpMainBase() {
  http_.SetPump(nullptr);
  http_.SetDetailHandler(nullptr);
  // The monitor belongs to the class TRas, not to the instance, and captures this object. It is
  // attached only after EnsureRas, so without Ras there is nothing to detach.
  if (Ras) TRas::SetMonitor(nullptr, nullptr, false);
}

HttpRequest HpMainBase::PrepareHttp(const std::string& url) const {
  HttpRequest q;
  q.url = url;
  q.proxyHost = cp932::Trim(Net.Proxy);
  q.proxyPort = Net.ProxyPort;
  q.timeouts = Timeouts;
  q.maxBodyBytes = MaxBodyBytes;
  // The referer, cookie, mail-address and program fields; user id and
  // password are not sent by any request of the program.
  static const char* kFieldHeaders[6] = {nullptr, nullptr, "Referer", "Cookie", "From",
                                         "User-Agent"};
  // Both arrays share the index: field 2 goes out as Referer, field 5 as User-Agent. An empty
  // field adds no header here.
  for (int i = 0; i < 6; ++i) {
    if (kFieldHeaders[i] && !HeaderFields[static_cast<std::size_t>(i)].empty()) {
      q.headers.emplace_back(kFieldHeaders[i], HeaderFields[static_cast<std::size_t>(i)]);
    }
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // Unlike the fields above, an extra header with a name but an empty value is still added.
    if (!ExtraHeaderNames[i].empty()) q.headers.emplace_back(ExtraHeaderNames[i], ExtraHeaderValues[i]);
  }
  return q;
}

// Gives a prefix to which file names are appended directly, hence the final "/": "/data/pages"
// becomes "/data/pages/". An empty folder stays empty, which makes the names relative.
std::string HpMainBase::PrepareFolder(std::string folder) {
  folder = cp932::Trim(folder);
  if (folder.empty()) return folder;
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // The folder's presence decides, because create_directories also reports false when another
    // program made the folder in between.
    if (!std::filesystem::is_directory(folder, ec)) return "";
  }
  return folder;
}

bool HpMainBase::HttpGetToFile(const std::string& address, int serial, bool bodyToFile,
                               const std::string& folder, std::string& fileAddress) {
  // Reset before anything can fail, so an earlier page's outcome is not taken for this one's.
  RequestStatus = "ok";
  RequestSent = false;
  RequestReached = false;
  RequestReplyNumber = 0;
  std::string name = folder + "~" + std::to_string(serial);
  // LocalPathOfAddress turns this form back into the path. It is set even when the request fails.
  fileAddress = "file://./" + name;
  int fd = CreateExclusiveFile(name);
  // Returns with RequestSent still false, which lets CollectPages tell a local failure from a
  // failed request.
  if (fd < 0) {
    RequestStatus = "File Create Failed";
    return false;
  }
  RequestSent = true;
  const bool ok = GetIntoFile(http_, PrepareHttp(address), fd, bodyToFile, RequestStatus,
                              &RequestReached, &RequestReplyNumber);
  ::close(fd);
  if (!ok) ::unlink(name.c_str());
  return ok;
}

// Each output is written only when its header is present, so the caller's initial values remain
// for missing ones; after a failed request only the status is set.
void HpMainBase::HttpHeadInfo(const std::string& address, int& length, std::string& status,
                              std::string& contentType, double& lastModified) {
  HttpResponse r = http_.Head(PrepareHttp(address));
  RequestStatus = r.ok() ? "ok" : HttpFailureText(r.failure, true);
  status = RequestStatus;
  if (!r.ok()) return;
  std::vector<std::string> lines;
  SplitByChar(r.headerText, lines, '\n');
  auto rest = [](const std::string& line, std::size_t n) { return cp932::Trim(line.substr(n)); };
  for (const std::string& raw : lines) {
    // Lower case makes header names match however they are written, but the values change too: the
    // content type comes back in lower case and ParseHttpDate sees "nov", not "Nov".
    std::string line = cp932::LowerAscii(cp932::Trim(raw));
    static const std::string kLength = "content-length:";
    static const std::string kModified = "last-modified:";
    static const std::string kType = "content-type:";
    if (line.rfind(kLength, 0) == 0) {
      length = cp932::IntOf(rest(line, kLength.size()));
    } else if (line.rfind(kModified, 0) == 0) {
      lastModified = ParseHttpDate(rest(line, kModified.size()));
    } else if (line.rfind(kType, 0) == 0) {
      contentType = rest(line, kType.size());
    }
  }
}

// Downloads beside the target under a temporary name and replaces the target only when size, lock
// and check all agree. A failure at any step leaves the existing target as it was.
bool HpMainBase::DownloadFile(const std::string& address, const std::string& folderIn,
                              bool bodyToFile, int& outSize, int expectedSize,
                              const DownloadCheck& check) {
  outSize = 0;
  const std::string addr = cp932::Trim(address);
  const std::string target = addr.substr(addr.rfind('/') + 1);
  if (target.empty() || target == "." || target == ".." ||
      target.find('\\') != std::string::npos) {
    RequestStatus = "Invalid Name";
    return false;
  }
  const std::string folder = PrepareFolder(folderIn);
  std::string temp;
  int fd = -1;
  // Only a name already taken, or a file that cannot be held, moves on to the next number; another
  // error would recur for each of them. The same folder as the target lets rename replace it
  // within one file system.
  for (int k = 1; k < 100000 && fd < 0; ++k) {
    temp = folder + "~" + std::to_string(k);
    fd = CreateExclusiveFile(temp);
    if (fd < 0 && errno != EEXIST) break;
    // Held while it lives, so the start-up clean-up leaves it alone.
    if (fd >= 0 && !HoldTemporary(fd, temp)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    RequestStatus = "File Create Failed";
    return false;
  }
  bool ok = GetIntoFile(http_, PrepareHttp(addr), fd, bodyToFile, RequestStatus);
  if (ok) {
    RequestStatus = "ok";
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd) != 0) {
      RequestStatus = HttpFailureText(HttpFailure::WriteFailed, false);
      ok = false;
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  outSize = FileSizeOf(temp);
  // With an expectedSize of 0 or less the file is never kept: the call returns false, yet outSize
  // holds the received size and RequestStatus is "ok".
  bool keep = expectedSize > 0 && outSize == expectedSize;
  // The check and the replacement hold the target's lock (core/files/store_lock.h),
  // as every writer of a draw file or store does: the check then sees the
  // local files as they are when the download takes their place. The wait
  // serves the window and ends with a stop request.
  FileLock lock;
  if (keep) {
    LockWait wait;
    wait.onWaiting = [this, &target] {
      view_.StatusBar(target + CP932("を他のプログラムが更新中です。終わるのを待っています．．．"));
    };
    wait.keepWaiting = [this] {
      view_.Pump();
      return !stopRequested_;
    };
    if (lock.Acquire(folder + target, wait) == FileLock::GaveUp) keep = false;
  }
  // Runs under the lock and only when size and lock were fine; it is given the temporary file, as
  // the target still has its old content.
  keep = keep && (!check || check(temp));
  if (keep && std::rename(temp.c_str(), (folder + target).c_str()) != 0) keep = false;
  // Syncing the folder makes the new name itself survive a crash.
  if (keep) SyncFolderOf(folder + target);
  if (!keep) ::unlink(temp.c_str());
  ::close(fd);  // held up to here
  return keep;
}

// `index` counts from 0, the log from 1: index 0 is shown as "[1]".
void HpMainBase::LogFetchError(int index, const std::string& address, const std::string& message) {
  const std::string urlLine = Parse.UrlInLog
                                  ? "\n -ErrorURL  :[" + std::to_string(index + 1) + "]" + address
                                  : std::string();
  AppendStatusLog(ErrLogPath, "Fetching The HTML File", message, urlLine);
  // The same failure for the run's summary, with the reply number when there
  // was a reply: the server's, or the proxy's when it refused the tunnel (a
  // non-2xx reply is "Get Failed" in the log).
  std::string status = message;
  // The comparison keeps the number off messages that did not come from a request, such as an
  // unsupported address, where it would belong to an earlier page. "Get Failed" after a 404
  // becomes "Get Failed (HTTP 404)".
  if (message == RequestStatus && RequestReplyNumber >= 300)
    status += " (HTTP " + std::to_string(RequestReplyNumber) + ")";
  PageFailures.push_back(address + " : " + status);
}

// The Page arrays follow the positions of the original list, while sources, locals and listIndex
// follow the files obtained. With three addresses and the second failing, listIndex is 0, 2 and
// PageFailed[1] stays 1. UrlList itself ends up holding the local addresses once there is a file
// to parse.
void HpMainBase::CollectPages(const PagesCallback& callback, bool bodyToFile,
                              const FetchCheck& check) {
  // The parse serves the window; a stop asked for during it ends it. Pages
  // fetched before a stop are still read, so their draws count.
  Parser = std::make_unique<Thp>(Thp::Hooks{[this](const std::string& t) { view_.StatusBar(t); },
                                            [this](const std::string& t) { view_.ParserCaption(t); },
                                            [this] {
                                              view_.Pump();
                                              return stoppedBeforeParse_ || !stopRequested_;
                                            }});
  Parser->ErrLogPath = ErrLogPath;
  std::vector<std::string> sources;
  std::vector<std::string> locals;
  int pageFolderHold = -1;
  const std::string pageFolder = MakePageFolder(TempRoot, pageFolderHold);
  const std::string folder = PrepareFolder(pageFolder);
  // The temporary files go however the call ends, also when the parser or the
  // callback throws.
  struct Cleanup {
    // References, so the destructor sees files added later; being declared after the vectors, the
    // guard is destroyed before them.
    const std::vector<std::string>& sources;
    const std::vector<std::string>& locals;
    const std::string& pageFolder;
    int hold;
    ~Cleanup() {
      for (std::size_t i = 0; i < locals.size() && i < sources.size(); ++i) {
        // Equal addresses mean a local file that was read in place; it is the user's own and must
        // stay. Fetched or converted pages have an address of their own and are deleted.
        if (locals[i] != sources[i]) {
          std::string path = LocalPathOfAddress(locals[i]);
          ::unlink(path.c_str());
        }
      }
      // Without a page folder the files were made under relative names and have been deleted one
      // by one above.
      if (!pageFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(pageFolder, ec);  // our own folder, made above
      }
      if (hold >= 0) ::close(hold);
    }
  } cleanup{sources, locals, pageFolder, pageFolderHold};
  PageCounter = 0;
  const int n = static_cast<int>(UrlList.size());
  // Every page starts as failed; only the loop after the parse clears the mark.
  PageFailed.assign(static_cast<std::size_t>(n), 1);
  PageRequested.assign(static_cast<std::size_t>(n), 0);
  PageReached.assign(static_cast<std::size_t>(n), 0);
  std::vector<int> listIndex;  // per local file, its address's index in the list
  std::string charset;
  for (int i = 0; i < n && !stopRequested_; ++i) {
    // A copy, because the list entry may be replaced by the converted file below while log and
    // callbacks need the original.
    const std::string address = UrlList[static_cast<std::size_t>(i)];
    if (IsWebAddress(address)) {
      int serial = g_tempFileSerial++;
      std::string fileAddress;
      const bool got = HttpGetToFile(address, serial, bodyToFile, folder, fileAddress);
      PageRequested[static_cast<std::size_t>(i)] = RequestSent ? 1 : 0;
      PageReached[static_cast<std::size_t>(i)] = RequestReached ? 1 : 0;
      if (!got) {
        LogFetchError(i, address, RequestStatus);
        // A false from `check` ends the fetching only; the files obtained so far are still parsed.
        if (check && !check(i, false, "")) break;
        continue;
      }
      sources.push_back(address);
      std::string path = LocalPathOfAddress(fileAddress);
      // The first address decides the charset for the whole list; later pages are treated alike
      // without being examined.
      if (i == 0) charset = SniffHtmlCharset(path);
      if (charset == "utf-8") ConvertUtf8File(path, path, false);
      locals.push_back(fileAddress);
      listIndex.push_back(i);
    } else if (address.compare(0, 7, "file://") == 0) {
      sources.push_back(address);
      std::string path = LocalPathOfAddress(address);
      if (i == 0) charset = SniffHtmlCharset(path);
      if (charset == "utf-8") {
        // The user's file is not rewritten: the converted copy gets a fresh name and takes over
        // the list entry, which also marks it for deletion.
        std::string name = folder + "~" + std::to_string(g_tempFileSerial++);
        ConvertUtf8File(path, name, true);
        UrlList[static_cast<std::size_t>(i)] = "file://./" + name;
      }
      locals.push_back(UrlList[static_cast<std::size_t>(i)]);
      listIndex.push_back(i);
    } else {
      LogFetchError(i, address, "Invalid URL(supported protocol:\"http://\",\"file://\")");
    }
    PageCounter += 1;
    if (n >= 2) {
      std::string text = cp932::Format("GET %d/%d", PageCounter, n);
      view_.State(text);
      view_.Button(text);
    }
    if (check) {
      // True only when this round added a file; an unsupported address reaches this point without
      // one.
      const bool fetched = !listIndex.empty() && listIndex.back() == i;
      if (!check(i, fetched, fetched ? LocalPathOfAddress(locals.back()) : std::string())) break;
    }
  }
  if (!locals.empty()) {
    UrlList = locals;
    view_.State(CP932("HTML解析中..."));
    Parser->SetupParse(true, locals, sources, Parse, ParseCaption);
    // Taken once the fetching is over, so the parser's hook can tell an earlier stop, which lets
    // the parse run, from one asked for during it.
    stoppedBeforeParse_ = stopRequested_;
    const int retries = std::clamp(Net.ErrRetry, 0, 10);
    RetryCount = 0;
    // The parser is run again while it comes back before the last file and no stop was asked for.
    // When the count has passed the limit, FileIndex moves one on, so a single file cannot hold up
    // the rest forever.
    for (;;) {
      Parser->ShowModal();
      if (Parser->FileIndex + 1 >= static_cast<int>(locals.size()) || stopRequested_) break;
      if (RetryCount > retries) {
        RetryCount = 0;
        Parser->FileIndex += 1;
      } else {
        RetryCount += 1;
      }
    }
    for (std::size_t f = 0; f < locals.size(); ++f) {
      // A file the parse never reached (after a stop) counts as failed.
      const bool reached = static_cast<int>(f) <= Parser->FileIndex;
      const bool failed = !reached || (f < Parser->FileFailed.size() && Parser->FileFailed[f]);
      PageFailed[static_cast<std::size_t>(listIndex[f])] = failed ? 1 : 0;
      if (reached && failed) PageFailures.push_back(sources[f] + " : Parse Failed");
    }
    if (!Parser->Pages.empty() && callback) callback(Parser->Pages);
  }
}

// AlreadyConnected describes the moment Ras was created and is not refreshed while it exists.
void HpMainBase::EnsureRas() {
  if (Ras) return;
  Ras = std::make_unique<TRas>(dialup_, waiter_);
  AlreadyConnected = !Ras->IpAddress.empty();
}

void HpMainBase::AttachMonitor() {
  TRas::SetMonitor([this](const std::string& t) { view_.StatusBar(t); }, nullptr, false);
}

// Always returns false, so callers can return it directly. Clearing the list and the parsed pages
// keeps an earlier result from being taken for this run's.
bool HpMainBase::ReportDialFailure(const std::string& text, const std::string& logName,
                                   bool logFlag) {
  if (logFlag) {
    AppendStatusLog(logName, CP932("ﾀﾞｲｱﾙｱｯﾌﾟ接続"), text);
  } else {
    ShowMessage(text);
  }
  UrlList.clear();
  if (Parser) Parser->Pages.clear();
  return false;
}

bool HpMainBase::StartupDialUp(const std::string& logName, bool logFlag) {
  DialledAtStartup = false;
  // Dropped so that EnsureRas looks at the connection afresh.
  Ras.reset();
  EnsureRas();
  view_.StatusBar(Ras->IpAddress);
  AttachMonitor();
  if (Net.Connect == "startup" && !AlreadyConnected && !view_.ShiftHeld()) {
    // Set before dialling, so it is true after a failed dial too; HangUpStartupDialUp therefore
    // also tests the connection.
    DialledAtStartup = true;
    std::string text;
    bool ok = DialConfiguredEntry(text);
    view_.StatusBar(text);
    if (!ok) return ReportDialFailure(text, logName, logFlag);
  }
  return true;
}

// Keeps an existing Ras, so AlreadyConnected may date from the start-up. With Connect at "startup"
// or "non" it dials nothing and returns true.
bool HpMainBase::CollectDialUp(const std::string& logName, bool logFlag) {
  DialledForCollect = false;
  EnsureRas();
  AttachMonitor();
  if (Net.Connect == "collect" && !AlreadyConnected) {
    DialledForCollect = true;
    std::string text;
    bool ok = DialConfiguredEntry(text);
    if (!ok) return ReportDialFailure(text, logName, logFlag);
  }
  return true;
}

bool HpMainBase::DialConfiguredEntry(std::string& text) {
  EnsureRas();
  if (Ras->EntryCount < 1) {
    ShowMessage(CP932(
      "本ソフトの起動時にﾀﾞｲｱﾙｱｯﾌﾟ接続を検索しましたが、\n"
      "見つかりませんでした。\n"
      "\n"
      "ﾀﾞｲｱﾙｱｯﾌﾟ接続が未登録の場合は、本ソフトを終了し、\n"
      "これを登録して接続を確認した後、本ソフトを起動して下さい。\n"
      "登録方法については、次を参考にしてください。\n"
      "\n"
      "    [ NetworkManagerでのダイヤルアップ接続の登録例 (PPPoE) ]\n"
      "端末で次のように実行して接続を作成し、必要な設定をします。\n"
      "  nmcli con add type pppoe con-name isp ifname eth0 username ID password PW\n"
      "接続が作成されたら、「nmcli con up isp」で一度接続します。\n"
      "種類がgsm、cdma、pppoe、adslの接続がﾀﾞｲｱﾙｱｯﾌﾟ接続として使われます。\n"
      "実際に接続できることを確認したら設定は完了です。\n"
      "\n"
      "もし、nmcliコマンドが無いかNetworkManagerが動いていないようでしたら、\n"
      "network-managerパッケージをまずインストールし、起動しておく\n"
      "必要があります。\n"
      ""));
  }
  if (!Net.RasEntryName.empty()) {
    return Ras->DialWithRedial(Net.RasEntryName, Net.ReDialTimes, 1, text);
  }
  // Not shown here: the text goes back to the caller, which reports it through ReportDialFailure.
  text = CP932("オプション画面でダイアルアップ接続の設定をして下さい");
  return false;
}

// A line that was already up before the program dialled is left alone.
void HpMainBase::HangUpStartupDialUp() {
  if (DialledAtStartup && Ras && Ras->Connection != 0) Ras->HangUp();
}

void HpMainBase::CancelDial() {
  if (Ras) Ras->CancelDial = true;
}

void HpMainBase::RequestStop() {
  // The flag goes first, then a dial in progress is told separately, as it has its own flag.
  stopRequested_ = true;
  CancelDial();
}

// Case-sensitive. An address shorter than the prefix simply compares unequal, so no length test is
// needed.
bool HpMainBase::IsWebAddress(const std::string& address) {
  return address.compare(0, 7, "http://") == 0 || address.compare(0, 8, "https://") == 0;
}

}  // namespace orvex
