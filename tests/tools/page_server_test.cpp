// The page server of the tests that run the real program: the index pages of
// one day from the shipped histories, a request log, an end on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"
#include "tool_run.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// One GET over a plain socket: the status line and the body.
std::string Get(int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "";
  }
  const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return reply;
}

TEST(PageServer, ServesTheIndexPagesOfTheDayAndLogsTheRequests) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  const pid_t pid = testing::StartTool(
      PAGE_SERVER_TOOL, {std::string(ORVEX_SOURCE_DIR) + "/data", "2025-04-23", "port", "requests.log"},
      folder);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir.file("port")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string hostPort = testing::ReadFileBytes(dir.file("port"));
  ASSERT_EQ(hostPort.rfind("127.0.0.1:", 0), 0u) << hostPort;
  const int port = std::stoi(hostPort.substr(10));

  const std::string mini = Get(port, "/takarakuji/loto/miniloto/index.html");
  EXPECT_EQ(mini.rfind("HTTP/1.1 200", 0), 0u) << mini.substr(0, 80);
  // April's Tuesdays up to the 22nd: draws 1328 to 1331, not the 29th's.
  for (const char* drawn : {"第1328回", "第1331回"}) EXPECT_NE(mini.find(drawn), std::string::npos) << drawn;
  EXPECT_EQ(mini.find("第1327回"), std::string::npos);
  EXPECT_EQ(mini.find("第1332回"), std::string::npos);
  const std::string loto6 = Get(port, "/takarakuji/loto/loto6/index.html");
  EXPECT_NE(loto6.find("第1992回"), std::string::npos);
  EXPECT_EQ(loto6.find("第1993回"), std::string::npos);
  EXPECT_EQ(Get(port, "/DataOrvLoto/OL5.dat").rfind("HTTP/1.1 404", 0), 0u);

  ::kill(pid, SIGTERM);
  const testing::ToolRun run = testing::FinishTool(pid, folder, 20);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::ReadFileBytes(dir.file("requests.log")),
            "GET /takarakuji/loto/miniloto/index.html\nGET /takarakuji/loto/loto6/index.html\n"
            "GET /DataOrvLoto/OL5.dat\n");
}

}  // namespace
}  // namespace orvex
