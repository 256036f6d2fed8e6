/*
 * Performs single GET or HEAD requests over libcurl and sorts each outcome into a failure kind, a
 * status and whether the server was reached. Perform sets up an easy handle inside a multi handle
 * and drives it in its own loop, so that it can apply its own deadlines and call the pump between
 * short waits. While the loop runs, libcurl calls OnHeader and OnBody, which share one Transfer
 * with it. After the loop the response is filled from that Transfer and from libcurl's figures,
 * and only then are the handles freed.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/files/atomic_file.h"

namespace orvex {

namespace {

// Clients may be constructed on several threads: call_once lets one of them do the process-wide
// set-up while the others wait for it to finish.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one request, on Perform's stack; libcurl holds its address, so it must outlive the
// transfer. The two flags record why OnBody stopped, which libcurl would report merely as a write
// error.
struct Transfer {
  const HttpRequest* request = nullptr;
  std::string header;
  std::string body;
  std::int64_t received = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  std::int64_t announced = -1;
  std::int64_t seen = 0;  // bytes of header and body received so far, over all responses
};

// The prefix must be in lower case, since only the letters of s are folded.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string line(data, n);
  // Every response (redirects, a proxy's answer to CONNECT) starts with its
  // status line; only the last response's header is kept.
  if (line.rfind("HTTP/", 0) == 0) t->header.clear();
  // Returning a count other than n makes libcurl abort the transfer, which ends as Failed. The
  // limit holds per response, because a status line empties the text first.
  if (t->header.size() + n > 256 * 1024) return 0;  // no header is that large
  t->header += line;
  // Unlike the header text, this count never goes back, so a redirect's header also counts as a
  // sign of life for the deadline.
  t->seen += static_cast<std::int64_t>(n);
  return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Checked before anything is stored, so the limit is never exceeded: with a limit of 1000 and
  // 900 received, a block of 100 still passes and one of 101 stops the transfer.
  if (t->received + static_cast<std::int64_t>(n) > t->request->maxBodyBytes) {
    t->tooLarge = true;
    return 0;
  }
  if (t->request->bodyFd >= 0) {
    if (!WriteAllToFd(t->request->bodyFd, std::string_view(data, n))) {
      t->writeFailed = true;
      return 0;
    }
  } else {
    t->body.append(data, n);
  }
  t->received += static_cast<std::int64_t>(n);
  t->seen += static_cast<std::int64_t>(n);
  return n;
}

// TooLarge arises here when the announced length is already over the limit. Codes not listed, such
// as too many redirects, become Failed.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return HttpFailure::None;
    case CURLE_COULDNT_CONNECT: return HttpFailure::ConnectionFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::InvalidHost;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED: return HttpFailure::TlsFailed;
    default: return HttpFailure::Failed;
  }
}

}  // namespace

std::string HttpFailureText(HttpFailure failure, bool head) {
  switch (failure) {
    case HttpFailure::None: return "ok";
    case HttpFailure::Failed: return head ? "Head Failed" : "Get Failed";
    case HttpFailure::ConnectionFailed: return "Connection Failed";
    case HttpFailure::InvalidHost: return "InvalidHost";
    case HttpFailure::TimedOut: return "Time Out";
    case HttpFailure::TooLarge: return "Too Large";
    case HttpFailure::WriteFailed: return "File Write Failed";
    case HttpFailure::Cancelled: return "Cancelled";
    case HttpFailure::TlsFailed: return "TLS Failed";
  }
  return "other Failed";
}

// Two failure kinds settle the question by themselves; for the others, such as a time-out that may
// strike before or after connecting, the flag set by Perform decides.
bool ReachedServer(const HttpResponse& response) {
  if (response.failure == HttpFailure::ConnectionFailed ||
      response.failure == HttpFailure::InvalidHost) {
    return false;
  }
  return !response.serverUnreached;
}

CurlHttpClient::CurlHttpClient() { GlobalInit(); }

HttpResponse CurlHttpClient::Perform(const HttpRequest& request, bool head) {
  HttpResponse response;
  // An address without a scheme is refused too, before any handle is made, instead of letting
  // libcurl guess one.
  if (!StartsWithNoCase(request.url, "http://") && !StartsWithNoCase(request.url, "https://")) {
    response.failure = HttpFailure::Failed;
    return response;
  }
  CURL* e = curl_easy_init();
  CURLM* m = curl_multi_init();
  if (!e || !m) {
    if (e) curl_easy_cleanup(e);
    if (m) curl_multi_cleanup(m);
    return response;
  }
  Transfer t;
  t.request = &request;
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      continue;  // a header line that would split the request is not sent
    }
    // curl_slist_append copies the line, so the temporary string may go.
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // The library's defaults, stated: an https peer must prove who it is.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "OrvexLoto/1.0");
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // Works only on a length the server announces; OnBody counts the bytes for the rest.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  if (head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  // Blanks are dropped wherever they stand, so a text of blanks alone means no proxy.
  std::string proxy;
  for (char c : request.proxyHost) {
    if (c != ' ' && c != '\t') proxy += c;
  }
  // An empty proxy text also keeps libcurl from taking one from the environment.
  curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  // Nor does a no_proxy variable of the environment bypass a configured proxy.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  if (!proxy.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (request.proxyPort > 0 && request.proxyPort <= 65535) {
      curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(request.proxyPort));
    }
  }
  // Our own deadline below decides; this is the backstop.
  const HttpTimeouts& to = request.timeouts;
  int capMs = std::max(1, to.capMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(capMs) + 1000L);

  curl_multi_add_handle(m, e);
  using SteadyClock = std::chrono::steady_clock;
  const auto start = SteadyClock::now();
  // The time allowed runs from the last packet received (from the start until
  // the first one); the whole request never takes longer than the cap.
  auto lastPacket = start;
  std::int64_t seenBefore = 0;
  long long limitMs = std::max(1, to.initialMs);
  bool timedOut = false;
  bool cancelled = false;
  bool resolvedShown = false;
  std::int64_t shownBytes = -1;
  CURLcode result = CURLE_OK;
  int running = 1;
  for (;;) {
    CURLMcode mc = curl_multi_perform(m, &running);
    if (mc != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // The result must be collected before the handle is removed, as that discards its message.
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      }
      break;
    }
    curl_off_t length = -1;
    // An unknown or zero length keeps the limit as it is. Otherwise the permitted silence grows
    // with the size: with baseMs 5000 and bytesPerMs 10, 100000 bytes give 15000 ms.
    if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0) {
      t.announced = length;
      long long per = std::max(1, to.bytesPerMs);
      long long allowed = static_cast<long long>(to.baseMs) + length / per;
      limitMs = std::max(1LL, allowed);
    }
    const auto now = SteadyClock::now();
    if (t.seen != seenBefore) {
      seenBefore = t.seen;
      lastPacket = now;
    }
    if (detail_) {
      if (!resolvedShown) {
        double nameTime = 0;
        if (curl_easy_getinfo(e, CURLINFO_NAMELOOKUP_TIME, &nameTime) == CURLE_OK &&
            nameTime > 0) {
          resolvedShown = true;
          detail_("Host Resolved");
        }
      }
      if (t.received != shownBytes && t.received > 0) {
        shownBytes = t.received;
        detail_(std::to_string(t.received) +
                (t.announced > 0 ? " bytes of " + std::to_string(t.announced) : " bytes") +
                " received");
      }
    }
    auto sincePacket =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - lastPacket).count();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    // Whichever deadline is nearer counts: with a limit of 10000 and 4000 ms of silence 6000
    // remain, but with a cap of 30000 and 29500 elapsed only 500 do.
    long long leftMs = std::min<long long>(limitMs - sincePacket, capMs - elapsed);
    if (leftMs <= 0) {
      timedOut = true;
      break;
    }
    // Waits stay short so that the pump is called regularly, and never run past the deadline by
    // more than the 1 ms minimum.
    int waitMs = static_cast<int>(std::min<long long>(kPumpIntervalMs, leftMs));
    curl_multi_poll(m, nullptr, 0, std::max(1, waitMs), nullptr);
    if (pump_ && !pump_()) {
      cancelled = true;
      break;
    }
  }

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // A proxy that refused the tunnel (CONNECT) gave the only answer there was:
  // its reply number is the response's, as its header lines are.
  long tunnelCode = 0;
  curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &tunnelCode);
  if (status == 0 && tunnelCode > 0 && (tunnelCode < 200 || tunnelCode > 299)) status = tunnelCode;
  response.status = static_cast<int>(status);
  response.headerText = std::move(t.header);
  response.bodyBytes = t.received;
  // A body cut short is handed over as well, so the failure must be looked at before the body is
  // used.
  if (request.bodyFd < 0) response.body = std::move(t.body);

  // Where a failure lies: before the server (no connection, the proxy's
  // tunnel or the proxy's own failure answer) or at it. A redirect means a
  // server answered.
  long redirects = 0;
  curl_easy_getinfo(e, CURLINFO_REDIRECT_COUNT, &redirects);
  // For example, a proxy answering 407 to CONNECT leaves the server unreached, whereas a 404
  // passed on by a plain http proxy counts as the server's own.
  if (!cancelled && redirects == 0) {
    curl_off_t connectUs = 0;
    curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connectUs);
    const bool tunnel = !proxy.empty() && StartsWithNoCase(request.url, "https://");
    if (connectUs == 0 && (timedOut || result != CURLE_OK)) {
      response.serverUnreached = true;
    } else if (tunnel && (tunnelCode < 200 || tunnelCode > 299)) {
      response.serverUnreached = true;
    } else if (!proxy.empty() && !tunnel && status >= 502 && status <= 504) {
      response.serverUnreached = true;
    }
  }

  // The order matters: after a cancel or time-out result is still CURLE_OK, and a stop by OnBody
  // shows in result only as a write error, so these are tested before it.
  if (cancelled) {
    response.failure = HttpFailure::Cancelled;
  } else if (timedOut) {
    response.failure = HttpFailure::TimedOut;
  } else if (t.tooLarge) {
    response.failure = HttpFailure::TooLarge;
  } else if (t.writeFailed) {
    response.failure = HttpFailure::WriteFailed;
  } else if (result != CURLE_OK) {
    response.failure = FailureOf(result);
  } else if (status < 200 || status > 299) {
    response.failure = HttpFailure::Failed;
  } else {
    response.failure = HttpFailure::None;
  }
  if (detail_ && response.ok()) detail_(head ? "Head Success" : "Get Success");

  // The easy handle leaves the multi handle before either is freed. The header list goes last
  // because libcurl uses it without copying; a null list is allowed.
  curl_multi_remove_handle(m, e);
  curl_easy_cleanup(e);
  curl_multi_cleanup(m);
  curl_slist_free_all(headers);
  return response;
}

// Fails with -1 when anything already exists at the path, even a dangling symbolic link, so no
// existing file is overwritten. The caller owns the descriptor.
int CreateExclusiveFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

}  // namespace orvex
