// A small HTTP/1.x server on 127.0.0.1 (or ::1) for the tests of the network code.
//
// It binds an ephemeral port on a loopback address only, serves one
// connection at a time on its own thread (Connection: close), records every
// request and answers through a handler the test gives. A reply can be
// delayed, announce a length it does not deliver, or be cut short, so the
// client's failure paths can be driven. A connection that opens with a TLS
// handshake is recorded as the method "TLS" and closed at once (the server
// speaks plain HTTP only). A reply can also stall until the test releases it
// (`stall`), so a test can act while the client waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvex::testing {

struct ServedRequest {
  std::string method;
  std::string target;                         // as sent: "/path" or "http://host/path"
  std::map<std::string, std::string> headers; // names lower-cased
};

struct ServedReply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  long long contentLength = -2;  // -2: the body's size; -1: no Content-Length line
  long long sendBytes = -1;      // -1: the whole body; else only this many bytes
  int delayMs = 0;               // wait before the reply is sent
  bool stall = false;            // wait until Release() (or 60 s) before replying
  int trickleMs = 0;             // pause between chunks of 64 bytes of the body
};

// A loopback port that nothing listens on (bound a moment ago, then freed):
// a connection to it is refused at once.
inline int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

class LoopbackHttpServer {
 public:
  using Handler = std::function<ServedReply(const ServedRequest&)>;

  explicit LoopbackHttpServer(Handler handler, bool ipv6 = false)
      : handler_(std::move(handler)), ipv6_(ipv6) {
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    sockaddr_in6 a6{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a6.sin6_family = AF_INET6;
    a6.sin6_addr = in6addr_loopback;
    sockaddr* addr = ipv6 ? reinterpret_cast<sockaddr*>(&a6) : reinterpret_cast<sockaddr*>(&a);
    socklen_t len = ipv6 ? sizeof a6 : sizeof a;
    if (::bind(fd_, addr, len) != 0 || ::listen(fd_, 16) != 0) {
      ::close(fd_);
      throw std::runtime_error(ipv6 ? "bind/listen on ::1" : "bind/listen on 127.0.0.1");
    }
    ::getsockname(fd_, addr, &len);
    port_ = ntohs(ipv6 ? a6.sin6_port : a.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }

  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  std::string base() const { return "http://" + hostPort(); }
  std::string hostPort() const {
    return (ipv6_ ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
  }
  // Lets every stalled reply go on; `stallOver()` tells whether a stall ran out.
  void Release() { released_ = true; }
  bool stallOver() const { return stallOver_; }

  std::vector<ServedRequest> requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }
  // "METHOD target" of every request, in order.
  std::vector<std::string> requestLines() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  void clearRequests() {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.clear();
  }

 private:
  void Loop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      Serve(c);
      ::close(c);
    }
  }

  static bool SendAll(int c, const char* data, std::size_t n) {
    while (n > 0) {
      ssize_t w = ::send(c, data, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }

  void Serve(int c) {
    std::string in;
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (in.find("\r\n\r\n") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || stop_) return;
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t r = ::recv(c, buf, sizeof buf, 0);
      if (r <= 0) return;
      in.append(buf, static_cast<std::size_t>(r));
      if (static_cast<unsigned char>(in[0]) == 0x16) {  // a TLS handshake record
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(ServedRequest{"TLS", "", {}});
        return;
      }
    }
    ServedRequest req;
    std::size_t eol = in.find("\r\n");
    std::string first = in.substr(0, eol);
    std::size_t s1 = first.find(' ');
    std::size_t s2 = first.find(' ', s1 + 1);
    req.method = first.substr(0, s1);
    req.target = first.substr(s1 + 1, s2 - s1 - 1);
    std::size_t pos = eol + 2;
    while (true) {
      std::size_t e = in.find("\r\n", pos);
      if (e == std::string::npos || e == pos) break;
      std::string line = in.substr(pos, e - pos);
      std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::size_t v = line.find_first_not_of(' ', colon + 1);
        req.headers[name] = v == std::string::npos ? "" : line.substr(v);
      }
      pos = e + 2;
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(req);
    }
    ServedReply rep = handler_(req);
    for (int waited = 0; waited < rep.delayMs && !stop_; waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (rep.stall) {
      for (int waited = 0; !released_ && !stop_; waited += 5) {
        if (waited >= 60000) {
          stallOver_ = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    std::string head = "HTTP/1.1 " + std::to_string(rep.status) + " " + rep.reason + "\r\n";
    for (const auto& [k, v] : rep.headers) head += k + ": " + v + "\r\n";
    long long cl = rep.contentLength == -2 ? static_cast<long long>(rep.body.size())
                                           : rep.contentLength;
    if (cl >= 0) head += "Content-Length: " + std::to_string(cl) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!SendAll(c, head.data(), head.size())) return;
    if (req.method == "HEAD") return;
    std::size_t n = rep.sendBytes < 0 ? rep.body.size()
                                      : std::min<std::size_t>(rep.body.size(), rep.sendBytes);
    std::size_t chunk = rep.trickleMs > 0 ? 64 : n;
    for (std::size_t off = 0; off < n && !stop_; off += chunk) {
      if (!SendAll(c, rep.body.data() + off, std::min(chunk, n - off))) return;
      if (rep.trickleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(rep.trickleMs));
    }
  }

  Handler handler_;
  bool ipv6_ = false;
  std::atomic<bool> released_{false};
  std::atomic<bool> stallOver_{false};
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<ServedRequest> requests_;
};

}  // namespace orvex::testing
