// The communication layer of the collection: HTTP GET and HEAD with the
// network settings, downloads with checks, the page engine (fetch a list of
// pages, convert them from UTF-8 when the first page asks for it, parse them
// with retries, hand the parsed pages on), the communication error log and
// the dial-up wrappers.
//
// No widget lives here. What the window shows goes to a CollectView; message
// boxes go to orvex::Messages(), which in batch mode logs them and never
// blocks. HTTP, dial-up and the waits between redials are injected.
//
// Files:
// - Fetched pages go to a folder made for each page list (mkdtemp below the
//   system's temporary folder), as "~<serial>" files created exclusively;
//   the folder and its files are removed when the list is done.
// - Downloads go to a "~<k>" file created exclusively in the target folder
//   (the program folder) and are renamed onto the target only after their
//   checks passed; a failed download leaves no file behind.
//
// The communication error log ("surf.err", or "yyyymmdd.err" named after the
// day the collection was set up when isYmdErFl is "true") gets one entry per
// failed page:
//   "\n\nStatus:\n -Time      : <yyyy/mm/dd h:nn:ss>"
//   ["\n -ErrorURL  :[<1-based index>]<address>"]      (only with UrlInLog)
//   "\n -Phase     : Fetching The HTML File\n -Message   : <message>"
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collect/dialup_connection.h"
#include "collect/html_parser.h"
#include "collect/net_settings.h"
#include "platform/dialup.h"
#include "platform/http_client.h"

namespace orvex {

// What the collection shows while it works. Every method has a quiet default.
class CollectView {
 public:
  virtual ~CollectView() = default;
  virtual void StatusBar(const std::string& text) {}   // the status bar
  virtual void State(const std::string& text) {}       // the state line
  virtual void Button(const std::string& text) {}      // the progress caption
  virtual void ParserCaption(const std::string& text) {}
  // The timed pop-up (no button): the default writes it to the message log.
  virtual void PopMessage(const std::string& text, const std::string& caption, int showTimeMs,
                          int fontSize, int margin);
  // Serves the event loop while a request or a wait runs.
  virtual void Pump() {}
  virtual bool ShiftHeld() { return false; }
  virtual void BusyCursor(bool on) {}
};

// Checks a downloaded file (by its temporary path) before it replaces the target.
using DownloadCheck = std::function<bool(const std::string& path)>;

class HpMainBase {
 public:
  // Reads the network settings and names the communication error log from
  // "set.ini" of the working folder. The collaborators must outlive the object.
  HpMainBase(HttpClient& http, CollectView& view, DialupBackend& dialup, DialWaiter& waiter);
  virtual ~HpMainBase();

  std::string ErrLogPath;
  NetSettings Net;  // refreshed by the owner after the settings dialog
  // user id, password, referer, cookie, mail address, program
  std::array<std::string, 6> HeaderFields;
  std::array<std::string, 4> ExtraHeaderNames;
  std::array<std::string, 4> ExtraHeaderValues;
  std::vector<std::string> UrlList;
  std::string PageBaseUrl;
  ParseSettings Parse{.UrlInLog = true};  // how the fetched pages are read
  std::string ParseCaption;
  int RetryCount = 0;
  int PageCounter = 0;
  std::string RequestStatus;
  // The reply number of the last page GET (0 when no reply came); a proxy's
  // refusal of the tunnel counts as the reply.
  int RequestReplyNumber = 0;
  std::string RequestDetail;
  // The last GET of HttpGetToFile was sent, and reached the server (ReachedServer).
  bool RequestSent = false;
  bool RequestReached = false;
  // Every page the engine logged as not fetched, since the owner last cleared
  // it: its address, " : " and the message of its log entry, followed by the
  // reply number for a reply that was not 2xx ("... : Get Failed (HTTP 500)");
  // a page fetched but not read whole is "... : Parse Failed".
  std::vector<std::string> PageFailures;
  std::unique_ptr<Thp> Parser;
  std::unique_ptr<TRas> Ras;
  bool AlreadyConnected = false;
  bool DialledAtStartup = false;
  bool DialledForCollect = false;

  // Limits of every request (tests shorten the time-outs).
  HttpTimeouts Timeouts;
  std::int64_t MaxBodyBytes = 32 * 1024 * 1024;
  // Folder below which page folders are made; "" = the system's temporary folder.
  std::string TempRoot;

  // Runs the page engine on UrlList; the callback gets the parsed pages when
  // the extractor holds at least one. After each address of the list the
  // check (when given) learns whether it was fetched and where its local
  // file is; when it returns false no further address is fetched.
  using PagesCallback = std::function<void(const std::vector<page>&)>;
  using FetchCheck = std::function<bool(int index, bool fetched, const std::string& localPath)>;
  void CollectPages(const PagesCallback& callback, bool bodyToFile, const FetchCheck& check = {});
  // After CollectPages, per address of the list as it was given: 1 when its
  // page failed (the GET failed, the address was unusable, its parse failed
  // or its document was cut off) or was never fetched (the check or a stop
  // ended the list first).
  std::vector<char> PageFailed;
  // After CollectPages, per address: 1 when it was requested from a server,
  // and 1 when that request reached the server (ReachedServer).
  std::vector<char> PageRequested;
  std::vector<char> PageReached;

  // Asks the run to stop: the request in progress is cancelled, no further
  // page is fetched or parsed, and a dial or redial wait ends.
  void RequestStop();
  bool StopRequested() const { return stopRequested_; }

  // The request with the proxy, headers and limits of the settings.
  HttpRequest PrepareHttp(const std::string& url) const;
  // The folder trimmed, with a trailing "/" when not empty, created when
  // missing; "" (the working folder) when it cannot be created.
  static std::string PrepareFolder(std::string folder);

  // True for the addresses the HTTP client fetches ("http://", "https://").
  static bool IsWebAddress(const std::string& address);

  // GET into folder + "~" + serial (created exclusively); the file address
  // "file://./" + that name. False (the file removed) on any failure, with
  // RequestStatus saying why.
  bool HttpGetToFile(const std::string& address, int serial, bool bodyToFile,
                     const std::string& folder, std::string& fileAddress);

  // HEAD: the outputs from the matching header lines of a successful reply
  // (name matched at the start of the line, any letter case); a failed
  // request leaves them as they were, except the status.
  void HttpHeadInfo(const std::string& address, int& length, std::string& status,
                    std::string& contentType, double& lastModified);

  // GET into a temporary file of the folder; renamed onto the address's last
  // name only when the size equals a positive expected size and the check (if
  // any) passes. outSize gets the size received (0 after a failed GET).
  bool DownloadFile(const std::string& address, const std::string& folder, bool bodyToFile,
                    int& outSize, int expectedSize, const DownloadCheck& check = {});

  void LogFetchError(int index, const std::string& address, const std::string& message);

  bool StartupDialUp(const std::string& logName, bool logFlag);
  bool CollectDialUp(const std::string& logName, bool logFlag);
  bool DialConfiguredEntry(std::string& text);
  void HangUpStartupDialUp();
  // Stops a dial or redial wait in progress (closing the window or program).
  void CancelDial();

 protected:
  void ClearStop() { stopRequested_ = false; }
  CollectView& view_;
  HttpClient& http_;

 private:
  void EnsureRas();
  void AttachMonitor();
  bool ReportDialFailure(const std::string& text, const std::string& logName, bool logFlag);
  DialupBackend& dialup_;
  DialWaiter& waiter_;
  bool stopRequested_ = false;
  bool stoppedBeforeParse_ = false;  // the list's parse began after a stop
};

// The name of the communication error log for the settings and the day.
std::string CommErrorLogName(bool isYmdErFl, const LocalDateTime& day);

}  // namespace orvex
