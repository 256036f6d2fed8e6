// page_server: the operator's result pages of one day, served on a loopback
// port for the tests that run the real program (the batch run from cron).
//
//   page_server <draw folder> <yyyy-mm-dd> <port file> <request log>
//               [<failing target>] [broken=<game>:<draw number>]
//
// Reads OL5.dat and OL6.dat of the draw folder (the shipped histories) and
// serves each game's index page (/takarakuji/loto/miniloto/index.html,
// /takarakuji/loto/loto6/index.html, UTF-8) holding that month's draws up to
// the day; anything else is 404. A failing target (for example
// /takarakuji/loto/miniloto/index.html) is answered 500. A broken draw (for
// example broken=5:1331) is served with its second number equal to its
// first, a draw no check lets pass. Once listening it writes "127.0.0.1:<port>"
// to the port file (whole, by a rename), and appends "METHOD target" of every
// request to the request log. Ends on SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "collect/result_page_fixture.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "loopback_http_server.h"

using namespace orvex;

int main(int argc, char** argv) {
  int year = 0, month = 0, day = 0;
  std::string failing;
  int brokenGame = 0, brokenDraw = 0;
  bool usage = argc < 5 || std::sscanf(argv[2], "%d-%d-%d", &year, &month, &day) != 3;
  for (int i = 5; i < argc && !usage; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("broken=", 0) == 0)
      usage = std::sscanf(arg.c_str(), "broken=%d:%d", &brokenGame, &brokenDraw) != 2;
    else if (failing.empty() && arg.rfind("/", 0) == 0)
      failing = arg;
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: page_server <draw folder> <yyyy-mm-dd> <port file> <request log> "
                 "[<failing target>] [broken=<game>:<draw number>]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int until = year * 10000 + month * 100 + day;
  std::string pages[2];
  for (int g = 0; g < 2; ++g) {
    DrawTable table;
    std::string bytes;
    const std::string name = folder + "/" + DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(g));
    if (!ReadWholeFile(name, bytes) ||
        DecodeDrawFile(bytes, g, kDrawFilePositionOffset, table) == DrawFileState::Missing) {
      std::fprintf(stderr, "page_server: no draw file of game %d in %s\n", g, folder.c_str());
      return 1;
    }
    std::vector<lottbl> shown;
    for (const lottbl& d : table)
      if (d.year == year && d.month == month && d.ymd <= until) shown.push_back(d);
    for (lottbl& d : shown)
      if (brokenGame == g + 5 && d.drawNo == brokenDraw) d.numbers[1] = d.numbers[0];
    pages[g] = testing::ResultPage(testing::CurrentMonthTables(shown, g), true);
  }

  // Signals end the wait below; blocked before the server's thread starts so
  // that only sigwait takes them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const std::string logName = argv[4];
  testing::LoopbackHttpServer server([&](const testing::ServedRequest& q) {
    {
      std::ofstream log(logName, std::ios::app);
      log << q.method << " " << q.target << "\n";
    }
    testing::ServedReply r;
    if (!failing.empty() && q.target == failing) r.status = 500, r.reason = "Internal Server Error";
    else if (q.target == "/takarakuji/loto/miniloto/index.html") r.body = pages[0];
    else if (q.target == "/takarakuji/loto/loto6/index.html") r.body = pages[1];
    else r.status = 404, r.reason = "Not Found";
    return r;
  });
  const std::string portFile = argv[3];
  {
    std::ofstream out(portFile + ".tmp", std::ios::trunc);
    out << server.hostPort() << "\n";
  }
  if (std::rename((portFile + ".tmp").c_str(), portFile.c_str()) != 0) return 1;
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
