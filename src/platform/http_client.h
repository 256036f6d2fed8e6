// HTTP GET and HEAD for the collection.
//
// One request at a time, on the caller's thread. While a request runs the
// caller's event pump is served every few milliseconds, so windows stay live.
// A request ends when it has succeeded, failed or run out of time:
//
// - Only "http://" and "https://" addresses are fetched; redirects are
//   followed, at most five, and only to http or https. An https address is
//   fetched with the peer's certificate and host name checked against the
//   system's certificate store (package ca-certificates); a failed handshake
//   or check is a TLS failure, never a fall-back to plain http.
// - A reply whose status is not 2xx is a failure, not a page.
// - The time allowed without a packet starts at `initialMs` and is recomputed
//   from the length the server announces (`baseMs` plus one millisecond per
//   `bytesPerMs` bytes), counted from the last packet received; the whole
//   request never takes longer than `capMs`.
// - A body larger than `maxBodyBytes` (announced or received) is a failure.
// - A proxy is used only when one is configured; with none, no proxy is
//   taken from the environment either, and no_proxy of the environment does
//   not bypass a configured one.
//
// The body goes to memory or to a file descriptor the caller opened; the
// header lines of the last response are kept as they arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvex {

struct HttpTimeouts {
  int initialMs = 20000;           // silence allowed until the server announces a length
  int baseMs = 10000;              // then: base + announced length / bytesPerMs
  int bytesPerMs = 5;
  int capMs = 10 * 60 * 1000;      // never more, whatever length is announced
};

struct HttpRequest {
  std::string url;
  std::string proxyHost;           // "" = direct
  int proxyPort = 0;               // 0 = the client library's default proxy port
  std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
  HttpTimeouts timeouts;
  std::int64_t maxBodyBytes = 32 * 1024 * 1024;
  int bodyFd = -1;                 // >= 0: the body is written there, not kept
};

enum class HttpFailure {
  None,              // 2xx reply, body complete
  Failed,            // non-2xx reply, broken transfer, unsupported address
  ConnectionFailed,  // nobody answered at the host or proxy
  InvalidHost,       // the host or proxy name does not resolve
  TimedOut,
  TooLarge,          // the body exceeds maxBodyBytes
  WriteFailed,       // the body file could not be written
  Cancelled,         // the pump asked to stop
  TlsFailed,         // the TLS handshake or the certificate check failed
};

struct HttpResponse {
  HttpFailure failure = HttpFailure::Failed;
  // Reply number and header lines of the last response: the server's, or the
  // proxy's when it refused the tunnel (CONNECT) of an https address. 0 when none.
  int status = 0;
  std::string headerText;
  std::string body;                // when no bodyFd was given
  std::int64_t bodyBytes = 0;      // bytes of body received
  // Set when the failure lies before the server: the connection (to the
  // host or the proxy) timed out, the proxy's tunnel (CONNECT) failed, or
  // the proxy answered 502, 503 or 504 (it could not reach the server).
  bool serverUnreached = false;
  bool ok() const { return failure == HttpFailure::None; }
};

// Whether the request reached the server: any answer of the server (an
// error status too), a transfer that began and broke off or stalled, a
// failed TLS check. Not reached: no connection to the host or the proxy
// (refused, no route, name not resolved, connect time-out), a failed proxy
// tunnel, or a proxy answering 502, 503 or 504.
bool ReachedServer(const HttpResponse& response);

// The request-status text of a failure: "Get Failed" / "Head Failed",
// "Connection Failed", "InvalidHost", "Time Out", "TLS Failed", ...; "ok" for None.
std::string HttpFailureText(HttpFailure failure, bool head);

class HttpClient {
 public:
  // Served while a request runs; returning false cancels the request.
  using Pump = std::function<bool()>;
  // Progress texts ("Host Resolved", "1234 bytes of 5678 received", ...).
  using DetailHandler = std::function<void(const std::string&)>;
  virtual ~HttpClient() = default;
  virtual void SetPump(Pump pump) {}
  virtual void SetDetailHandler(DetailHandler handler) {}
  virtual HttpResponse Get(const HttpRequest& request) = 0;
  virtual HttpResponse Head(const HttpRequest& request) = 0;
};

// The client on libcurl.
class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  void SetPump(Pump pump) override { pump_ = std::move(pump); }
  void SetDetailHandler(DetailHandler handler) override { detail_ = std::move(handler); }

  HttpResponse Get(const HttpRequest& request) override { return Perform(request, false); }
  HttpResponse Head(const HttpRequest& request) override { return Perform(request, true); }

 private:
  HttpResponse Perform(const HttpRequest& request, bool head);
  Pump pump_;
  DetailHandler detail_;
  // How long the client waits for the network between two pump calls.
  static constexpr int kPumpIntervalMs = 20;
};

// Creates a new file for writing, failing when the name exists already (also
// as a symbolic link). Returns the descriptor, -1 on failure.
int CreateExclusiveFile(const std::string& path);

}  // namespace orvex
