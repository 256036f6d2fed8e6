/*
 * Covers the curl-based HTTP client against a real server on the loopback address. In most tests a
 * handler shapes the reply, or plays the proxy, on the server's own thread while the test thread
 * waits in Get or Head. The checks then compare the response with the request lines the server
 * recorded, which shows both what the client reported and what it really sent.
 */
#include "platform/http_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "loopback_http_server.h"
#include "test_support.h"

namespace orvex {
namespace {

using testing::LoopbackHttpServer;
using testing::ServedReply;
using testing::ServedRequest;

// Gives both time-outs 3 seconds, so that a hanging request ends the test soon. Tests about timing
// set their own values afterwards.
HttpRequest Req(const std::string& url) {
  HttpRequest r;
  r.url = url;
  r.timeouts.initialMs = 3000;
  r.timeouts.baseMs = 3000;
  return r;
}

TEST(CurlHttpClient, GetKeepsBodyAndLastHeaderSendsExtraHeadersAndFollowsRedirects) {
  LoopbackHttpServer server([](const ServedRequest& q) {
    ServedReply r;
    // The redirect carries its own marker header, X-Old, so that a header text joined from both
    // responses would be noticed.
    if (q.target == "/old") {
      r.status = 302;
      r.reason = "Found";
      r.headers = {{"Location", "/new"}, {"X-Old", "1"}};
    } else {
      // Echoes the extra header it received. The server stores names in lower case, hence the
      // lookup by x-extra.
      r.headers = {{"Content-Type", "text/html"}, {"X-Echo", q.headers.count("x-extra") ? q.headers.at("x-extra") : ""}};
      r.body = "hello";
    }
    return r;
  });
  // A proxy in the environment must not be taken when none is configured.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  CurlHttpClient client;
  HttpRequest q = Req(server.base() + "/old");
  // The second name holds a line break, which would split the header block if it were written out
  // as it stands. The request must still succeed with such an entry in the list.
  q.headers = {{"X-Extra", "v1"}, {"Bad\r\nName", "x"}};
  HttpResponse r = client.Get(q);
  ::unsetenv("http_proxy");
  ASSERT_TRUE(r.ok()) << HttpFailureText(r.failure, false);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  // The echo comes from the reply to /new, so this also shows that the extra header was sent again
  // after the redirect.
  EXPECT_NE(r.headerText.find("X-Echo: v1"), std::string::npos);
  EXPECT_EQ(r.headerText.find("X-Old"), std::string::npos);  // only the last response
  EXPECT_EQ(server.requestLines(), (std::vector<std::string>{"GET /old", "GET /new"}));
}

TEST(CurlHttpClient, FailuresAreReportedNotTakenAsPages) {
  LoopbackHttpServer server([](const ServedRequest& q) {
    ServedReply r;
    if (q.target == "/missing") {
      r.status = 404;
      r.reason = "Not Found";
      r.body = "<html>not here</html>";
    } else if (q.target == "/short") {
      // The announced length stays at the body's size, 1000, but 999 bytes are sent before the
      // connection closes. One missing byte must be enough to fail.
      r.body = std::string(1000, 'x');
      r.sendBytes = 999;
    } else if (q.target == "/huge") {
      // Announces 2 to the power of 40 bytes and sends none, so TooLarge can come from the
      // announced length alone.
      r.body = std::string(100, 'x');
      r.contentLength = 1LL << 40;
      r.sendBytes = 0;
    } else if (q.target == "/ftp") {
      // A redirect that leaves HTTP for another scheme must end in a failure.
      r.status = 301;
      r.headers = {{"Location", "ftp://127.0.0.1/x"}};
    } else if (q.target.rfind("/loop", 0) == 0) {
      // The next address is built from the length of the current one: /loop has 5 characters and
      // leads to /loop5, which has 6 and leads to /loop6, which leads to itself. The chain never
      // ends, so the client has to give up by itself.
      r.status = 302;
      r.headers = {{"Location", "/loop" + std::to_string(q.target.size())}};
    }
    return r;
  });
  CurlHttpClient client;
  struct Case {
    std::string path;
    HttpFailure want;
  };
  for (const Case& c : std::vector<Case>{{"/missing", HttpFailure::Failed},
                                         {"/short", HttpFailure::Failed},
                                         {"/huge", HttpFailure::TooLarge},
                                         {"/ftp", HttpFailure::Failed},
                                         {"/loop", HttpFailure::Failed}}) {
    HttpResponse r = client.Get(Req(server.base() + c.path));
    EXPECT_EQ(r.failure, c.want) << c.path;
  }
  // An address with the file scheme must fail too, even though the file can be read on an ordinary
  // system.
  EXPECT_EQ(client.Get(Req("file:///etc/passwd")).failure, HttpFailure::Failed);
  // The second argument chooses the wording for a HEAD request.
  EXPECT_EQ(HttpFailureText(HttpFailure::Failed, true), "Head Failed");
  EXPECT_EQ(HttpFailureText(HttpFailure::Failed, false), "Get Failed");
  EXPECT_EQ(HttpFailureText(HttpFailure::TimedOut, false), "Time Out");

  // Nobody listening: a port taken and released again.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one, which getsockname reads back. The socket
  // never listens and is closed before the request, so the connection is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  ::close(s);
  HttpResponse r = client.Get(Req("http://127.0.0.1:" + std::to_string(port) + "/"));
  // A refused connection has its own failure value, apart from Failed, which stands for a bad or
  // broken reply.
  EXPECT_EQ(r.failure, HttpFailure::ConnectionFailed);
  EXPECT_EQ(HttpFailureText(r.failure, false), "Connection Failed");
}

TEST(CurlHttpClient, SlowReplyTimesOutWhileThePumpIsServed) {
  LoopbackHttpServer server([](const ServedRequest&) {
    ServedReply r;
    r.body = "late";
    // Far longer than the 300 ms allowed below, so the time-out falls before any header arrives.
    // The server gives up its delay when it is destroyed, so the test does not wait out the full 2
    // seconds.
    r.delayMs = 2000;
    return r;
  });
  CurlHttpClient client;
  int pumped = 0;
  // The pump returns true to let the request go on. Five calls or more within the 300 ms show that
  // it is served while nothing arrives, not just when data comes in.
  client.SetPump([&] {
    ++pumped;
    return true;
  });
  HttpRequest q = Req(server.base() + "/slow");
  q.timeouts.initialMs = 300;
  HttpResponse r = client.Get(q);
  EXPECT_EQ(r.failure, HttpFailure::TimedOut);
  EXPECT_GE(pumped, 5);
}

TEST(CurlHttpClient, AnnouncedLengthExtendsTheTimeOutOnlyUpToTheCap) {
  // 64 bytes every 20 ms: 3200 bytes take about a second.
  LoopbackHttpServer server([](const ServedRequest&) {
    ServedReply r;
    r.body = std::string(3200, 'y');
    r.trickleMs = 20;
    return r;
  });
  CurlHttpClient client;
  HttpRequest q = Req(server.base() + "/trickle");
  // The allowance becomes 200 + 3200 = 3400 ms, below the cap of 5000, and the transfer takes
  // about 1000 ms. The first 200 ms alone would not be enough.
  q.timeouts = {200, 200, 1, 5000};  // 200 ms + 1 ms per byte: enough
  EXPECT_TRUE(client.Get(q).ok());
  // The same 3400 ms are now cut to 400, which run out with less than half of the body received,
  // although packets keep coming every 20 ms.
  q.timeouts = {200, 200, 1, 400};  // the same, capped at 400 ms: not enough
  EXPECT_EQ(client.Get(q).failure, HttpFailure::TimedOut);
}

TEST(CurlHttpClient, TheRecomputedTimeOutCountsFromTheLastPacketNotFromTheStart) {
  // The header comes late (yet within the first time-out) and announces a
  // short body, which then follows in two packets 50 ms apart.
  LoopbackHttpServer server([](const ServedRequest&) {
    ServedReply r;
    r.body = std::string(128, 'p');
    r.delayMs = 600;
    r.trickleMs = 50;
    return r;
  });
  CurlHttpClient client;
  HttpRequest q = Req(server.base() + "/late");
  // The header arrives after about 600 ms. Counted from the start, the 300 ms would already be
  // over at that moment; counted from the header, they leave room for the second packet about 50
  // ms later.
  q.timeouts = {2000, 300, 1000, 5000};  // 300 ms of silence allowed once the length is known
  HttpResponse r = client.Get(q);
  EXPECT_TRUE(r.ok()) << HttpFailureText(r.failure, false);
  EXPECT_EQ(r.body, std::string(128, 'p'));
}

TEST(CurlHttpClient, ProxyGetsTheRequestInAbsoluteFormAndHeadReadsHeaders) {
  LoopbackHttpServer proxy([](const ServedRequest&) {
    ServedReply r;
    r.headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}};
    r.body = "via proxy";
    return r;
  });
  CurlHttpClient client;
  HttpRequest q = Req("http://results.example/takarakuji/loto/miniloto/index.html");
  // The blanks around the address have to be trimmed before it is used.
  q.proxyHost = " 127.0.0.1 ";
  q.proxyPort = proxy.port();
  HttpResponse r = client.Get(q);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.body, "via proxy");
  HttpResponse h = client.Head(q);
  ASSERT_TRUE(h.ok());
  EXPECT_TRUE(h.body.empty());
  // The server sends the same header for HEAD as for GET but no body, so the 9 is the length of
  // "via proxy". The client must not take the absent bytes for a short reply.
  EXPECT_NE(h.headerText.find("Content-Length: 9"), std::string::npos);
  // A proxy needs the whole address in the request line, not just the path, to know which host is
  // meant.
  EXPECT_EQ(proxy.requestLines(),
            (std::vector<std::string>{
                "GET http://results.example/takarakuji/loto/miniloto/index.html",
                "HEAD http://results.example/takarakuji/loto/miniloto/index.html"}));
}

TEST(CurlHttpClient, AConfiguredProxyIsUsedWhateverNoProxyInTheEnvironmentSays) {
  LoopbackHttpServer proxy([](const ServedRequest&) {
    ServedReply r;
    r.body = "via proxy";
    return r;
  });
  ::setenv("no_proxy", "*", 1);
  ::setenv("NO_PROXY", "*", 1);
  // The client is created and used while both variables are set, so neither moment may pick them
  // up.
  CurlHttpClient client;
  // Nobody listens on port 1: only the proxy can answer.
  HttpRequest q = Req("http://127.0.0.1:1/x");
  q.proxyHost = "127.0.0.1";
  q.proxyPort = proxy.port();
  HttpResponse r = client.Get(q);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  EXPECT_TRUE(r.ok()) << HttpFailureText(r.failure, false);
  EXPECT_EQ(proxy.requestLines(), (std::vector<std::string>{"GET http://127.0.0.1:1/x"}));
}

// A proxy that refuses the tunnel (CONNECT) of an https address answered
// the request itself: its reply number is the response's, and the server was
// never reached.
TEST(CurlHttpClient, AFailedTunnelGivesTheProxysReplyNumber) {
  // Two different numbers show that the proxy's reply number is passed on and not replaced by a
  // fixed one.
  for (int code : {502, 403}) {
    SCOPED_TRACE(code);
    LoopbackHttpServer proxy([code](const ServedRequest&) {
      ServedReply r;
      r.status = code;
      r.reason = "No Tunnel";
      r.body = "no";
      return r;
    });
    CurlHttpClient client;
    HttpRequest q = Req("https://results.example/takarakuji/loto/miniloto/index.html");
    q.proxyHost = "127.0.0.1";
    q.proxyPort = proxy.port();
    HttpResponse r = client.Get(q);
    EXPECT_EQ(r.failure, HttpFailure::Failed);
    EXPECT_EQ(r.status, code);
    EXPECT_NE(r.headerText.find("No Tunnel"), std::string::npos) << r.headerText;
    // A response can carry a status without the server having been reached, so the status alone is
    // no proof of contact.
    EXPECT_FALSE(ReachedServer(r));
    // The port is the default one for https. The single entry also shows that the client neither
    // repeated the request nor sent it in plain form after the refusal.
    EXPECT_EQ(proxy.requestLines(),
              (std::vector<std::string>{"CONNECT results.example:443"}));
  }
}

TEST(CurlHttpClient, BodyGoesToTheGivenFileAndExclusiveCreateRefusesExistingNames) {
  LoopbackHttpServer server([](const ServedRequest&) {
    ServedReply r;
    r.body = std::string(5000, 'z');
    return r;
  });
  testing::TempDir dir;
  std::string path = dir.file("~1");
  int fd = CreateExclusiveFile(path);
  ASSERT_GE(fd, 0);
  // The name is taken now, so a second create must fail even though the file is still empty.
  EXPECT_LT(CreateExclusiveFile(path), 0);
  ::symlink(path.c_str(), dir.file("~2").c_str());
  // The link leads to an existing file. Exclusive create has to refuse the link's name as well and
  // not open the file behind it.
  EXPECT_LT(CreateExclusiveFile(dir.file("~2")), 0);
  CurlHttpClient client;
  HttpRequest q = Req(server.base() + "/f");
  // The body is written through this descriptor. It stays the caller's to close, as the test does
  // after the request.
  q.bodyFd = fd;
  HttpResponse r = client.Get(q);
  ::close(fd);
  ASSERT_TRUE(r.ok());
  // With a descriptor given, the body string stays empty and bodyBytes tells how much was written.
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(r.bodyBytes, 5000);
  EXPECT_EQ(testing::ReadFileBytes(path), std::string(5000, 'z'));
}

}  // namespace
}  // namespace orvex
