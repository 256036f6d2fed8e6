// End-to-end runs of the collection against a server on 127.0.0.1 that plays
// the operator's result pages and the maker's server, with a fixed clock.
#include "collect/collection.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include "core/draws/draw_file.h"
#include "core/files/file_routines.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "fake_dialup.h"
#include "loopback_http_server.h"
#include "recording_message_sink.h"
#include "result_page_fixture.h"
#include "test_support.h"

namespace orvex {
namespace {

using testing::LoopbackHttpServer;
using testing::ServedReply;
using testing::ServedRequest;

// The collection's texts and log files are CP932 bytes, while the literals in these tests are
// UTF-8. Expectations convert the program's text with this first, so a mismatch prints readable
// characters.
std::string U(const std::string& cp932Text) { return cp932::ToUtf8(cp932Text); }

// Plays the window of a run. Texts are converted as they arrive, so the vectors already hold UTF-8
// and are compared with literals directly, unlike SummaryText or ResultLines, which still need U.
// Assigning a new RecordingView between rows drops the records and the onPump hook together.
class RecordingView : public CollectView {
 public:
  std::vector<std::string> status, state, button;
  struct Pop {
    std::string text, caption;
    int ms;
  };
  // The last two numbers of PopMessage are dropped, so a test can check a pop-up's text, caption
  // and time but not those two.
  std::vector<Pop> pops;
  int pumps = 0;
  void StatusBar(const std::string& t) override { status.push_back(U(t)); }
  void State(const std::string& t) override { state.push_back(U(t)); }
  void Button(const std::string& t) override { button.push_back(U(t)); }
  void PopMessage(const std::string& t, const std::string& c, int ms, int, int) override {
    pops.push_back({U(t), U(c), ms});
  }
  // The hook runs inside the collection's own call, on whichever thread runs the collection. A
  // test can therefore look at the state reached so far and call RequestStop from here, without a
  // second thread and without guessing at times.
  void Pump() override {
    ++pumps;
    if (onPump) onPump();
  }
  std::function<void()> onPump;
};

// Runs the work on a thread of its own and waits at most 10 s for it: a run
// that hangs ends the test program with a failure instead of holding CTest
// until its global limit (a hung thread cannot be stopped).
template <typename Work>
void RunWithin10s(Work work) {
  // The future that std::async returns waits for its thread in its destructor. Leaving this
  // function by a return, a throw or a failed assertion would therefore hang just as the work
  // does, which is why a time-out goes straight to _Exit.
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "the run did not end within 10 s\n");
    // _Exit runs no destructors and need not write out buffered output, so the message is flushed
    // by hand first.
    std::fflush(stderr);
    std::_Exit(1);
  }
  // An exception thrown by the work is rethrown here, on the test's thread, where GoogleTest can
  // report it as a failure.
  done.get();
}

// The error-log entry of the fixed clock's time.
std::string Entry(const std::string& phase, const std::string& message,
                  const std::string& time = "2024/03/20 21:00:00") {
  // An entry begins with its two line feeds and ends without one, so a log of several entries
  // equals the plain concatenation of several calls. The default time is the clock set in the
  // fixture's constructor; a test that moves the clock has to pass its own time.
  return "\n\nStatus:\n -Time      : " + time + "\n -Phase     : " + phase +
         "\n -Message   : " + message;
}

// Sets up a program folder, a fixed clock, a message sink and a loopback server that plays both
// the results site and the maker's site. At the start the server's draw files and test files equal
// the local ones and no result page is routed. A test adds the routes it needs, runs the
// collection, then looks at the files, the request list and the recorded texts.
class CollectionTest : public ::testing::Test {
 protected:
  CollectionTest()
      : clock_({2024, 3, 20, 21, 0, 0, 0}),
        scopedClock_(clock_),
        server_([this](const ServedRequest& q) { return Serve(q); }),
        waiter_(clock_) {
    // The state reset here is reached by a static call and so does not belong to the fixture.
    // Without the reset, a dial in an earlier test of the same process could change what this one
    // sees.
    TRas::ResetFirstDial();
    // MiniLoto 1..11 (Tuesdays 2024-01-02 .. 03-12), then 12 on 03-19.
    all5_ = testing::MakeDraws(0, 1, 2024, 1, 2, 14);
    // Loto6 600..621 (Mondays and Thursdays 2024-01-04 .. 03-18).
    all6_ = testing::MakeDraws(1, 600, 2024, 1, 4, 22);
    // Draws 12 to 14 stay out of the local file. Draw 12 (03-19) is the one a normal run should
    // find; 13 (03-26) and 14 (04-02) lie after the clock's 2024-03-20 and serve as draws that
    // have not taken place yet.
    local5_.assign(all5_.begin(), all5_.begin() + 11);
    local6_.assign(all6_.begin(), all6_.begin() + 16);  // up to 615, Monday 02-26
    EXPECT_TRUE(WriteDrawTable(local5_, kDrawFilePositionOffset, "L5"));
    EXPECT_TRUE(WriteDrawTable(local6_, kDrawFilePositionOffset, "L6"));
    for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
      testing::WriteFileBytes(bf, std::string(100, 'b'));
      Route(std::string("/DataOrvLoto/") + bf, std::string(100, 'b'));
    }
    // The served copy is the local file byte for byte. A run compares sizes by a HEAD request and
    // finds nothing larger, so new draws can come only from the result pages unless a test routes
    // a bigger file.
    Route("/DataOrvLoto/OL5.dat", testing::ReadFileBytes("OL5.dat"));
    Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
    WriteSetting("set.ini", "ResultsHost", server_.hostPort());
    WriteSetting("set.ini", "MakerHost", server_.hostPort());
    std::filesystem::create_directory("tmp");
  }

  // Called by the loopback server for its requests, while the test's thread may be changing the
  // routes; hence the lock around routes_. A path without a route gets a 404 with an HTML body,
  // which counts as an answer from the server and not as a failed connection.
  ServedReply Serve(const ServedRequest& q) {
    std::string path = q.target;
    if (path.rfind("http://", 0) == 0) path = path.substr(path.find('/', 7));
    // The hook runs before mu_ is taken. A std::mutex is not recursive, so a hook that called
    // Route or Unroute under the lock would block itself.
    if (q.method == "GET" && onGet_) onGet_(path);
    std::lock_guard<std::mutex> lock(mu_);
    // The stall is set on a copy, so the stored route stays normal and answers again as soon as
    // stallGet_ changes. The method test lets the HEAD through, which the collection needs to
    // learn the size before it starts the GET.
    if (q.method == "GET" && path == stallGet_) {
      ServedReply r = routes_[path];
      r.stall = true;
      return r;
    }
    auto it = routes_.find(path);
    if (it != routes_.end()) return it->second;
    ServedReply r;
    r.status = 404;
    r.reason = "Not Found";
    r.body = "<html><body>not found</body></html>";
    return r;
  }
  void Route(const std::string& path, const std::string& body) {
    ServedReply r;
    r.body = body;
    Route(path, r);
  }
  void Route(const std::string& path, const ServedReply& r) {
    // An existing route is replaced as a whole. Tests use this to lay down the usual routes first
    // and then override single ones.
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = r;
  }
  void Unroute(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_.erase(path);
  }
  // A collection on the fixture's fakes with the given first time-out, its
  // temporary files below the test folder and no export after the run.
  std::unique_ptr<HpMain> NewCollection(int initialMs = 3000) {
    // The object gets the fixture's view, dial-up and waiter, so what it does shows up in their
    // records. Settings files, routes and the clock should be in place before the run is started.
    auto hp = std::make_unique<HpMain>(http_, view_, dialup_, waiter_);
    hp->Timeouts.initialMs = initialMs;
    hp->TempRoot = (tmpDir_.path() / "tmp").string();
    hp->ExportAfterCollect = false;
    return hp;
  }
  // Asks the collection to stop once the last request the server saw is
  // `requestLine` (e.g. "GET /DataOrvLoto/OL5.dat").
  void StopAtRequest(HpMain& hp, const std::string& requestLine) {
    // The hook keeps a reference to hp and stays in view_ after this call, so hp has to live until
    // the run has ended. Matching the last request works best with a stalled reply: the request
    // then stays the last one while the collection pumps, and the stop falls within that transfer.
    view_.onPump = [this, &hp, requestLine] {
      const auto lines = server_.requestLines();
      if (!lines.empty() && lines.back() == requestLine) hp.RequestStop();
    };
  }
  // Both ends are inclusive and are draw numbers, not indexes. Numbers the table does not hold are
  // left out silently, so a wrong range gives a shorter page and no error.
  std::vector<lottbl> Slice(const std::vector<lottbl>& v, int fromNo, int toNo) {
    std::vector<lottbl> out;
    for (const lottbl& d : v) {
      if (d.drawNo >= fromNo && d.drawNo <= toNo) out.push_back(d);
    }
    return out;
  }
  // The pages of a run that finds MiniLoto 12 and Loto6 616..621.
  void RouteNewDraws() {
    // The pages overlap the local files on purpose of the merge: draws 10 and 11 here and 612 to
    // 615 below are already stored, and only the later ones may be added. Loto6 needs two pages
    // because draw 616 fell on 02-29, in the month before the clock's, while 617 to 621 belong to
    // March.
    Route("/takarakuji/loto/miniloto/index.html",
          testing::ResultPage(testing::CurrentMonthTables(Slice(all5_, 10, 12), 0), true));
    Route("/takarakuji/loto/backnumber/lt6-202402.html",
          testing::ResultPage(testing::BackNumberTable(Slice(all6_, 612, 616), 1), false));
    Route("/takarakuji/loto/loto6/index.html",
          testing::ResultPage(testing::CurrentMonthTables(Slice(all6_, 617, 621), 1), false));
  }
  std::unique_ptr<HpMain> Run() {
    auto hp = NewCollection();
    hp->FormActivate();
    return hp;
  }
  // Reads the file in the program folder and not hp->Tables, so an expectation on this table
  // proves what was saved, not just what the run held in memory.
  DrawTable Read(int g) {
    DrawTable t;
    ReadDrawTable(t, g, kDrawFilePositionOffset, DrawFileBaseName(g));
    return t;
  }
  std::string ErrLog() { return U(testing::ReadFileBytes("ErrLog.txt")); }
  // Nothing temporary is left: no "~" file in the program folder, no page folder.
  void ExpectNoLeftovers() {
    // The whole folder is searched because a temporary file may carry any target's name behind its
    // "~".
    for (const auto& e : std::filesystem::directory_iterator(tmpDir_.path())) {
      EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmpDir_.path() / "tmp"));
  }

  // Members are constructed in this order and destroyed in reverse. The folder comes first, since
  // the constructor's relative file names land in it, and it goes last. The mutex, the routes and
  // the hooks stand before server_, whose handler uses them, so they exist before the first
  // request and outlast the server.
  testing::TempDir tmpDir_{true};
  FixedClock clock_;
  ScopedClock scopedClock_;
  testing::RecordingMessageSink sink_;  // installed for the test's life
  std::mutex mu_;
  std::map<std::string, ServedReply> routes_;
  std::string stallGet_;  // a GET of this path stalls (its HEAD answers at once)
  std::function<void(const std::string& path)> onGet_;  // runs before a GET is answered
  LoopbackHttpServer server_;
  CurlHttpClient http_;
  RecordingView view_;
  testing::FakeDialupBackend dialup_;
  // Waits are played by moving clock_ forward instead of sleeping. A test with a pause in it runs
  // at once, but later log entries carry the advanced time.
  testing::ClockWaiter waiter_;
  std::vector<lottbl> all5_, all6_;
  DrawTable local5_, local6_;
};

// The ordinary run: one MiniLoto draw and six Loto6 draws are found on the pages, saved, listed,
// summed up and shown, with no error log and no temporary file left behind.
TEST_F(CollectionTest, NewDrawsOfBothGamesAreAppendedInRequestOrder) {
  RouteNewDraws();
  auto hp = Run();
  EXPECT_EQ(hp->ResultCode, 0);
  EXPECT_EQ(hp->AddedCount, (std::array<int, 2>{1, 6}));
  DrawTable want5 = local5_;
  want5.push_back(all5_[11]);
  DrawTable want6 = all6_;
  EXPECT_EQ(Read(0), want5);
  EXPECT_EQ(Read(1), want6);
  const std::string d = "/DataOrvLoto/";
  const std::string p = "/takarakuji/loto/";
  // The order matters as much as the set: for a game, the size check of the maker's draw file
  // comes before its result pages, and the test files come after both games. The maker's files are
  // asked for by HEAD alone because their sizes equal the local ones.
  EXPECT_EQ(server_.requestLines(),
            (std::vector<std::string>{"HEAD " + d + "OL5.dat", "GET " + p + "miniloto/index.html",
                                      "HEAD " + d + "OL6.dat", "GET " + p + "backnumber/lt6-202402.html",
                                      "GET " + p + "loto6/index.html", "HEAD " + d + "bf5y.dat",
                                      "HEAD " + d + "bf5n.dat", "HEAD " + d + "bf6y.dat",
                                      "HEAD " + d + "bf6n.dat"}));
  // Each game's part of the list is a heading, its draws and an empty line: 1 + 1 + 1 = 3 lines
  // for MiniLoto and 1 + 6 + 1 = 8 for Loto6. That is why the Loto6 heading is looked for at index
  // 3 and its first draw at index 4.
  ASSERT_EQ(hp->ResultLines.size(), 3u + 8u);
  EXPECT_EQ(U(hp->ResultLines[0]), "[Loto 5]ﾃﾞｰﾀ");
  std::vector<std::string> line12;
  // The expected line is made by ListNewDraws itself, so this checks that the run lists draw 12
  // and nothing about the layout of the line.
  HpMain::ListNewDraws(want5, line12, ',', 12);
  EXPECT_EQ(hp->ResultLines[1], line12.at(0));
  EXPECT_EQ(U(hp->ResultLines[3]), "[Loto 6]ﾃﾞｰﾀ");
  EXPECT_EQ(hp->ResultLines[4].substr(0, 2), "6,");
  EXPECT_EQ(U(hp->SummaryText),
            "■ﾐﾆﾛﾄﾃﾞｰﾀを1件追加しﾌｧｲﾙに保存しました。■ﾛﾄ６ﾃﾞｰﾀを6件追加しﾌｧｲﾙに保存しました。"
            "■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  ASSERT_FALSE(view_.pops.empty());
  EXPECT_EQ(view_.pops.back().ms, 4000);
  EXPECT_EQ(view_.button.front(), "接続．．．");
  EXPECT_EQ(view_.button.back(), "終  了");
  EXPECT_FALSE(std::filesystem::exists("ErrLog.txt"));
  EXPECT_FALSE(std::filesystem::exists("surf.err"));
  EXPECT_TRUE(sink_.shown.empty());
  ExpectNoLeftovers();
}

// The served file has the same bytes as the local one and differs from the ordinary run only in
// its header, so the result must be that of the ordinary run. The time limit turns an endless loop
// into a failure.
TEST_F(CollectionTest, AHostileLastModifiedHeaderDoesNotHangTheRun) {
  // A lead byte before two blanks once made the date reading loop for ever.
  ServedReply r;
  r.body = testing::ReadFileBytes("OL5.dat");
  r.headers = {{"Last-Modified", "\x81  x"}};
  Route("/DataOrvLoto/OL5.dat", r);
  RouteNewDraws();
  std::unique_ptr<HpMain> hp;
  RunWithin10s([&] { hp = Run(); });
  EXPECT_EQ(hp->ResultCode, 0);
  EXPECT_EQ(hp->AddedCount, (std::array<int, 2>{1, 6}));
}

TEST_F(CollectionTest, NothingNewFetchesNothingAndSaysSo) {
  // Before 20:00 on MiniLoto's next draw day; Loto6 is up to date until Thursday.
  clock_.Set({2024, 3, 19, 19, 59, 59, 0});
  // With all 22 draws both in the local file and on the server, Loto6 ends at 621 (Monday 03-18).
  // Neither the maker's file nor a result page has anything to add for that game.
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
  auto hp = Run();
  EXPECT_EQ(hp->ResultCode, 0);
  // The sizes of the maker's files are still compared, so requests are expected; a GET among them
  // would mean that something was fetched without need.
  for (const std::string& line : server_.requestLines()) EXPECT_EQ(line.substr(0, 5), "HEAD ");
  std::vector<std::string> lines;
  for (const auto& l : hp->ResultLines) lines.push_back(U(l));
  EXPECT_EQ(lines, (std::vector<std::string>{"[Loto 5]ﾃﾞｰﾀ", "追加ﾃﾞｰﾀはありません", "",
                                             "[Loto 6]ﾃﾞｰﾀ", "追加ﾃﾞｰﾀはありません", ""}));
  EXPECT_EQ(U(hp->SummaryText),
            "■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  ASSERT_EQ(view_.pops.size(), 1u);
  // A run without news shows its summary for 2000 ms, against 4000 ms when draws or test files
  // came in.
  EXPECT_EQ(view_.pops[0].ms, 2000);
  EXPECT_EQ(view_.state.back(), U(hp->SummaryText));
}

// Runs one failure per row and ties it to its result code, to the complete error log and to the
// state left on disk. Comparing the whole log also catches a second entry that should not be
// there.
TEST_F(CollectionTest, EachFailureHasItsResultCodeAndLogEntry) {
  const std::string lead = "Kelvoranｻｰﾊﾞ上のﾃﾞｰﾀを収集出来ませんでした。";
  const std::string testFail = "Kelvoranｻｰﾊﾞ上のﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの取得に失敗しました。";
  const std::string pageFail = "最新ﾃﾞｰﾀの入手に失敗しました。";
  const std::string original5 = testing::ReadFileBytes("OL5.dat");
  struct Row {
    const char* name;
    std::function<void()> setUp;
    int code;
    std::string log;
  };
  const Row rows[] = {
      {"draw file missing", [] { std::filesystem::remove("OL6.dat"); }, 1,
       Entry("ﾌｧｲﾙｵｰﾌﾟﾝ", "ﾃﾞｰﾀﾌｧｲﾙがありません\nｲﾝｽﾄｰﾙをやり直してください")},
      {"draw file download cut short",
       [&] {
         // The body is 64 bytes longer than the local file, so the size check finds a larger copy
         // and the download starts. Sending one byte less than announced then breaks the transfer,
         // and the local file must survive unchanged.
         ServedReply r;
         r.body = original5 + std::string(64, 'x');
         r.sendBytes = static_cast<long long>(r.body.size()) - 1;
         Route("/DataOrvLoto/OL5.dat", r);
       },
       -1, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_OL)", lead)},
      {"result pages missing", [] {}, -2, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"nothing answers",
       [&] {
         // The pages have no routes here either, as in the row above. With the maker's files gone
         // as well the code becomes -3, and the single log entry is the one for the test files,
         // not the one for the pages.
         for (const auto& n : kMakerFileNames) Unroute("/DataOrvLoto/" + n);
       },
       -3, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_BF)", testFail)},
      {"test file cut short",
       [&] {
         RouteNewDraws();
         // The announced 150 bytes exceed the local 100, so the file is fetched, but only 120
         // arrive. A failed test file does not spoil the run: the code stays 0 because the draws
         // were saved, and the failure shows in the log, the summary and a pop-up.
         ServedReply r;
         r.body = std::string(150, 'n');
         r.sendBytes = 120;
         Route("/DataOrvLoto/bf6y.dat", r);
       },
       0, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_BF)", testFail)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // The folder takes over as program folder until the end of this block, so a row that deletes
      // or replaces files does not touch tmpDir_, from which the next row is copied. The
      // collection's temporary files still go below tmpDir_, because NewCollection names that path
      // in full.
      testing::TempDir fresh(true);  // every row in a program folder of its own
      std::filesystem::copy(tmpDir_.path(), fresh.path(),
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove("ErrLog.txt");
      routes_.clear();
      for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
        Route(std::string("/DataOrvLoto/") + bf, std::string(100, 'b'));
      }
      Route("/DataOrvLoto/OL5.dat", original5);
      Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
      // Comes after the usual routes and files are in place, since the rows remove or override
      // some of them.
      row.setUp();
      view_ = RecordingView();
      sink_.shown.clear();
      auto hp = NewCollection();
      hp->FormActivate();
      EXPECT_EQ(hp->ResultCode, row.code);
      EXPECT_EQ(U(testing::ReadFileBytes("ErrLog.txt")), row.log);
      if (row.code == 1) {
        // A missing local draw file ends the run before anything is asked of a server.
        EXPECT_EQ(server_.requestLines().size(), 0u);
      }
      if (row.code == -1) {
        EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original5);  // byte-identical
        EXPECT_EQ(U(hp->SummaryText).rfind(lead, 0), 0u);
      }
      if (row.code == -2) {
        ASSERT_EQ(sink_.shown.size(), 1u);
        EXPECT_EQ(U(sink_.shown[0]),
                  pageFail + "\n\r\n\r収集先のWebページのフォーマットが変更されたか、\n\r"
                             "インターネットへの接続に失敗している可能性があります。");
        // The failed GETs are in the communication log, without their address.
        EXPECT_NE(testing::ReadFileBytes("surf.err")
                      .find("\n\nStatus:\n -Time      : 2024/03/20 21:00:00\n -Phase     : "
                            "Fetching The HTML File\n -Message   : Get Failed"),
                  std::string::npos);
      }
      if (row.code == 0) {
        // The failure text stands in front of the summary of the draws, so only the beginning is
        // compared here.
        EXPECT_EQ(U(hp->SummaryText).rfind(testFail + "■ﾐﾆﾛﾄﾃﾞｰﾀを1件", 0), 0u);
        EXPECT_NE(U(hp->SummaryText).find("■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。"),
                  std::string::npos);
        ASSERT_GE(view_.pops.size(), 2u);
        EXPECT_EQ(view_.pops[0].caption, "ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙ取得");
        EXPECT_EQ(view_.pops[0].ms, 3000);
        EXPECT_EQ(testing::ReadFileBytes("bf6y.dat"), std::string(100, 'b'));
      }
      for (const auto& e : std::filesystem::directory_iterator(fresh.path())) {
        EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
      }
      // The row with code 1 counts requests, so a row must not inherit those of the one before it.
      server_.clearRequests();
    }
  }
}

// With no maker's server set, a run in which not one result-page request
// reached the operator's server ends -3, with no log entry and no box (the
// main window offers the network settings); a run that reached it stays -2.
TEST_F(CollectionTest, WithoutAMakerServerPagesThatNeverReachedTheServerEndMinus3) {
  // Months enough for the three-months-without-draws stop: its log entry is
  // for a server that answered only.
  clock_.Set({2024, 7, 20, 21, 0, 0, 0});
  // A port on which nothing listens, written as host:port. Connecting to it fails at once, without
  // a time-out.
  const std::string closed = "127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort());
  std::vector<std::string> pages = {"/takarakuji/loto/miniloto/index.html",
                                    "/takarakuji/loto/loto6/index.html"};
  // Covers the back-number months from February to June 2024 for both games, next to the two index
  // pages of the clock's month, July. A reply set for this list therefore meets a run wherever it
  // asks; a listed page that is not requested does no harm.
  for (int m = 202402; m <= 202406; ++m) {
    for (const char* stem : {"loto", "lt6"})
      pages.push_back("/takarakuji/loto/backnumber/" + std::string(stem) + "-" + std::to_string(m) + ".html");
  }
  auto answerPages = [&](int status, const std::string& body) {
    for (const std::string& p : pages) {
      ServedReply r;
      r.status = status;
      r.reason = "Whatever";
      r.body = body;
      Route(p, r);
    }
  };
  // The host name does not have to resolve, because the proxy receives the whole URL and Serve
  // strips the host again. The proxy can thus be this same server or a closed port.
  auto viaProxyAt = [](const std::string& port) {
    WriteSetting("set.ini", "ResultsHost", "results.example");
    WriteSetting("set.ini", "Proxy", "127.0.0.1");
    WriteSetting("set.ini", "ProxyPort", port);
  };
  const std::string serverPort = std::to_string(server_.port());
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int code;
    const char* pageStatus = nullptr;  // how each failed page is named in the run's report
  };
  // The line between -3 and -2 is whether the results server itself answered. A refused
  // connection, a refused tunnel and a proxy's 502 or 504 mean that it was not reached. A 404
  // passed on by the proxy, or a 503 straight from the server, comes from a server that was
  // reached.
  const Case cases[] = {
      {"connection refused", [&] { WriteSetting("set.ini", "ResultsHost", closed); }, -3},
      {"proxy refusing the tunnel",
       [&] {
         viaProxyAt(serverPort);
         // Overrides the host just written by viaProxyAt. For an https address the client first
         // asks the proxy for a tunnel to "results.example:443", and that target is the key of the
         // route below.
         WriteSetting("set.ini", "ResultsHost", "https://results.example");
         ServedReply refused;
         refused.status = 502;
         refused.reason = "Bad Gateway";
         Route("results.example:443", refused);
       },
       -3, " : Get Failed (HTTP 502)"},
      {"proxy not reachable", [&] { viaProxyAt(closed.substr(closed.find(':') + 1)); }, -3},
      {"proxy answering 502", [&] { viaProxyAt(serverPort); answerPages(502, "bad gateway"); }, -3},
      {"proxy answering 504", [&] { viaProxyAt(serverPort); answerPages(504, "timed out"); }, -3},
      {"proxy passing the server's 404", [&] { viaProxyAt(serverPort); }, -2},
      {"the server answering 503", [&] { answerPages(503, "busy"); }, -2},
      {"unreadable pages", [&] { answerPages(200, std::string("\x01\x02 no html \xff", 15)); }, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir fresh(true);
    std::filesystem::copy(tmpDir_.path(), fresh.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove("ErrLog.txt");
    // The copied settings name the maker's server from the constructor. Deleting the file is what
    // makes this a run without one; only the results host is written again before the row's own
    // settings.
    std::filesystem::remove("set.ini");
    routes_.clear();
    WriteSetting("set.ini", "ResultsHost", server_.hostPort());
    c.setUp();
    sink_.shown.clear();
    auto hp = NewCollection();
    hp->FormActivate();
    EXPECT_EQ(hp->ResultCode, c.code);
    if (c.pageStatus) {
      // The loop below would pass on an empty list, so the list is checked for content first.
      EXPECT_FALSE(hp->PageFailures.empty());
      for (const std::string& failure : hp->PageFailures)
        EXPECT_TRUE(failure.ends_with(c.pageStatus)) << failure;
    }
    if (c.code == -3) {
      EXPECT_FALSE(std::filesystem::exists("ErrLog.txt")) << ErrLog();
      EXPECT_TRUE(sink_.shown.empty());
      EXPECT_TRUE(std::filesystem::exists("surf.err"));  // the failed pages are logged there
    } else {
      EXPECT_NE(ErrLog().find("最新ﾃﾞｰﾀの入手に失敗しました。"), std::string::npos);
      EXPECT_EQ(sink_.shown.size(), 1u);  // the -2 box
    }
    server_.clearRequests();
  }
}

// Offers five draw files in turn, each larger than the local one so that it is downloaded. Four
// are refused with the local file untouched and a reason given; the last replaces it.
TEST_F(CollectionTest, DownloadedDrawFilesAreCheckedBeforeTheyReplaceTheLocalOne) {
  clock_.Set({2024, 3, 19, 19, 0, 0, 0});  // no result page due
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
  // Eight local draws leave room for a served file of nine to eleven draws to count as larger and
  // be fetched.
  DrawTable fewer(local5_.begin(), local5_.begin() + 8);
  WriteDrawTable(fewer, kDrawFilePositionOffset, "L5");
  const std::string local = testing::ReadFileBytes("OL5.dat");

  DrawTable bad = local5_;
  // Index 9 is draw 10. Its bonus number repeats one of its own main numbers, and the swap below
  // puts draw 11 before draw 10.
  bad[9].bonus = bad[9].numbers[0];
  DrawTable backwards = local5_;
  std::swap(backwards[9], backwards[10]);
  struct Case {
    const char* name;
    std::string served;
    bool accepted;
  };
  // The rows share one folder, and this works only with the accepted file last: a refused download
  // leaves the eight-draw file in place for the next row, while the accepted one raises it to
  // eleven.
  std::vector<Case> cases = {
      {"a draw with its bonus among the numbers", EncodeDrawFile(bad, kDrawFilePositionOffset), false},
      {"draws out of order", EncodeDrawFile(backwards, kDrawFilePositionOffset), false},
      {"a stray byte", EncodeDrawFile(local5_, kDrawFilePositionOffset) + "x", false},
      {"a count that disagrees with the size",
       EncodeDrawFile(DrawTable(local5_.begin(), local5_.begin() + 9), kDrawFilePositionOffset) +
           std::string(128, 'z'),
       false},
      {"three more draws", EncodeDrawFile(local5_, kDrawFilePositionOffset), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route("/DataOrvLoto/OL5.dat", c.served);
    std::filesystem::remove("ErrLog.txt");
    auto hp = Run();
    if (!c.accepted) {
      EXPECT_EQ(hp->ResultCode, -1);
      EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), local);
      // The refusal is logged with its reason and named in the report.
      ASSERT_EQ(hp->RefusedData.size(), 1u);
      const std::string refused = U(hp->RefusedData[0]);
      const std::string head = "OL5.datをﾀﾞｳﾝﾛｰﾄﾞしましたが、次の理由で採用しませんでした：";
      EXPECT_EQ(refused.rfind(head, 0), 0u) << refused;
      // The text must be longer than the fixed head plus the closing full stop, which proves that
      // some reason stands between them without fixing its wording.
      EXPECT_GT(refused.size(), head.size() + std::string("。").size()) << "no reason";
      EXPECT_EQ(refused.find("。。"), std::string::npos) << refused;
      // Only the start of the log is compared, so entries that follow the refusal do not matter
      // here.
      EXPECT_EQ(ErrLog().rfind(Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_OL)", refused, "2024/03/19 19:00:00"), 0), 0u)
          << ErrLog();
      EXPECT_NE(U(hp->RunReport()).find("\n  " + refused), std::string::npos);
      continue;
    }
    EXPECT_TRUE(hp->RefusedData.empty());
    EXPECT_EQ(hp->ResultCode, 0);
    EXPECT_EQ(Read(0), local5_);
    // Draws that arrive with the maker's file count as added too: eleven in the download less
    // eight in the old local file make 3.
    EXPECT_EQ(hp->AddedCount[0], 3);
    EXPECT_EQ(U(hp->SummaryText).rfind("■ﾐﾆﾛﾄﾃﾞｰﾀを3件追加しﾌｧｲﾙに保存しました。■ﾊﾞｯｸ", 0), 0u);
    EXPECT_EQ(U(hp->ResultLines[1]), "");  // the listing starts above the downloaded draws
  }
  ExpectNoLeftovers();
}

// Another program may grow a local file between the HEAD that found the
// server's copy larger and the replacement: under the target's lock the
// download must still be larger than the local file, else it is nothing newer.
TEST_F(CollectionTest, ADownloadNoLargerThanTheLocalFileUnderItsLockReplacesNothing) {
  clock_.Set({2024, 3, 19, 19, 0, 0, 0});  // no result page due
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
  WriteDrawTable(DrawTable(local5_.begin(), local5_.begin() + 8), kDrawFilePositionOffset, "L5");
  Route("/DataOrvLoto/OL5.dat", EncodeDrawFile(local5_, kDrawFilePositionOffset));
  Route("/DataOrvLoto/bf5y.dat", std::string(300, 'n'));
  // Sizes in play: the local file starts with 8 draws, the server offers 11, and the other writer
  // brings the local file to 12. For bf5y.dat they are 100, 300 and 400 bytes.
  const DrawTable grown(all5_.begin(), all5_.begin() + 12);
  // Runs when the GET arrives, thus after the HEAD has already found the server's copy larger and
  // before the download can replace anything. This hits the gap between check and replacement
  // without relying on timing.
  onGet_ = [&](const std::string& path) {
    if (path == "/DataOrvLoto/OL5.dat") WriteDrawTable(grown, kDrawFilePositionOffset, "L5");
    if (path == "/DataOrvLoto/bf5y.dat") testing::WriteFileBytes("bf5y.dat", std::string(400, 'g'));
  };
  const std::string grownBytes = EncodeDrawFile(grown, kDrawFilePositionOffset);
  auto hp = NewCollection();
  // Accepts everything, so if bf5y.dat is kept, the reason is its size and not the check.
  hp->StoreCheck = [](std::string_view, int, bool, const DrawTable&, std::string&) { return true; };
  hp->FormActivate();
  // The hook refers to locals of this test, while the server lives until the fixture is destroyed,
  // so it is taken out before they go.
  onGet_ = nullptr;
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), grownBytes);
  EXPECT_EQ(testing::ReadFileBytes("bf5y.dat"), std::string(400, 'g'));
  EXPECT_EQ(hp->ResultCode, 0);
  EXPECT_EQ(hp->Tables[0], grown);  // the table is the file as it now stands
  // Losing to a newer local file is no failure: nothing is logged and the code stays 0.
  EXPECT_FALSE(std::filesystem::exists("ErrLog.txt"));
  ExpectNoLeftovers();
}

TEST_F(CollectionTest, OnlyConsecutiveValidDrawsAreMerged) {
  // Indexes are one below the draw numbers, so 10, 11 and 13 give draws 11, 12 and 14. Draw 11 is
  // already stored, 12 follows it and is added, and 14 is held back because 13 is missing.
  std::vector<lottbl> gap = {all5_[10], all5_[11], all5_[13]};  // 11, 12, then 14
  Route("/takarakuji/loto/miniloto/index.html",
        testing::ResultPage(testing::CurrentMonthTables(gap, 0), true));
  Route("/takarakuji/loto/backnumber/lt6-202402.html",
        testing::ResultPage(testing::BackNumberTable(Slice(all6_, 612, 616), 1), false));
  std::vector<lottbl> broken = Slice(all6_, 617, 621);
  broken[1].numbers[1] = broken[1].numbers[0];  // 618 repeats a number
  Route("/takarakuji/loto/loto6/index.html",
        testing::ResultPage(testing::CurrentMonthTables(broken, 1), false));
  auto hp = Run();
  EXPECT_EQ(hp->ResultCode, -2);
  EXPECT_EQ(Read(0).size(), 12u);
  EXPECT_EQ(Read(0).back().drawNo, 12);
  EXPECT_EQ(Read(1).back().drawNo, 617);
  // MiniLoto gains draw 12; Loto6 gains 616 from the February page and 617 from the March page,
  // then stops at the faulty 618. The code is still -2, since some draws shown on the pages were
  // not taken.
  EXPECT_EQ(hp->AddedCount, (std::array<int, 2>{1, 2}));
  const std::string refused5 = "ﾐﾆﾛﾄの第13回のﾃﾞｰﾀが欠けているか不正なため、これ以降のﾃﾞｰﾀを追加しませんでした。";
  const std::string refused6 = "ﾛﾄ６の第618回のﾃﾞｰﾀが欠けているか不正なため、これ以降のﾃﾞｰﾀを追加しませんでした。";
  EXPECT_EQ(ErrLog(), Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refused5) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refused6) +
                          Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", "最新ﾃﾞｰﾀの入手に失敗しました。"));
  // The report (a batch's standard error) names the refused draws as the
  // error log does.
  const std::string report = U(hp->RunReport());
  const std::string tail = "\n採用しなかったデータ:\n  " + refused5 + "\n  " + refused6;
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
}

// Broken or hostile result pages: no wrong draw is saved, and no failure
// reads as success. Each row runs in a program folder of its own.
TEST_F(CollectionTest, BrokenPagesNeverBecomeSavedDrawsAndTheirFailureIsReported) {
  const std::string pageFail = "最新ﾃﾞｰﾀの入手に失敗しました。";
  // Builds the refusal text for the first draw that could not be added. The games are told apart
  // by 5 and 6 here, whereas tables and lists are indexed by 0 and 1.
  auto refusedFrom = [](int game, int drawNo) {
    return std::string(game == 5 ? "ﾐﾆﾛﾄ" : "ﾛﾄ６") + "の第" + std::to_string(drawNo) +
           "回のﾃﾞｰﾀが欠けているか不正なため、これ以降のﾃﾞｰﾀを追加しませんでした。";
  };
  const std::string miniIndex = "/takarakuji/loto/miniloto/index.html";
  const std::string loto6Index = "/takarakuji/loto/loto6/index.html";
  // MiniLoto 10..12 with one class-4 cell of draw 12 (45 winners, 2,500,000 yen) replaced.
  auto miniWith = [&](const std::string& cells) {
    std::string tables = testing::CurrentMonthTables(Slice(all5_, 10, 12), 0);
    const std::string cell = "<td>45口</td><td>2,500,000円</td>";
    tables.replace(tables.find(cell), cell.size(), cells);
    return testing::ResultPage(tables, true);
  };
  DrawTable with12 = local5_;
  with12.push_back(all5_[11]);
  auto upTo = [&](int last) { return Slice(all6_, 600, last); };
  using Months = std::array<std::vector<int>, 2>;
  auto Failed = [](std::vector<int> five, std::vector<int> six) { return Months{five, six}; };
  struct Row {
    const char* name;
    std::function<void()> setUp;
    int code;
    DrawTable want5, want6;
    std::string log;
    Months failedMonths;
    std::string summaryPart;
    // The time of an ordinary row. A row may give its own as the last value, but then its expected
    // log entries must carry that time too.
    LocalDateTime now = {2024, 3, 20, 21, 0, 0, 0};
  };
  const Row rows[] = {
      {"a future draw at the end of a page",
       [&] {
         Route(miniIndex, testing::ResultPage(testing::CurrentMonthTables(Slice(all5_, 10, 13), 0), true));
       },
       -2, with12, all6_, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(5, 13)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail),
       {}, "■ﾐﾆﾛﾄﾃﾞｰﾀを1件追加しﾌｧｲﾙに保存しました。■ﾛﾄ６ﾃﾞｰﾀを6件"},
      {"a future draw in the middle of a page",
       [&] {
         std::vector<lottbl> draws = Slice(all6_, 617, 621);
         // Index 2 is draw 619, dated decades ahead. Draws 616 to 618 are added, which makes the 3
         // of the summary. The sound draws 620 and 621 behind it stay out, because the stored
         // numbers must have no gap.
         draws[2] = testing::MakeDraw(1, 619, 2052, 4, 22);
         Route(loto6Index, testing::ResultPage(testing::CurrentMonthTables(draws, 1), false));
       },
       -2, with12, upTo(618),
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(6, 619)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail), {},
       "■ﾛﾄ６ﾃﾞｰﾀを3件追加"},
      {"a future draw in a back-number page",
       [&] {
         std::vector<lottbl> draws = Slice(all6_, 612, 617);
         // Index 5 is draw 617, one day after the clock's date, which tests the date limit at its
         // edge. Only 616 is added, and with the index page gone March also counts as a failed
         // month.
         draws[5] = testing::MakeDraw(1, 617, 2024, 3, 21);  // tomorrow
         Route("/takarakuji/loto/backnumber/lt6-202402.html",
               testing::ResultPage(testing::BackNumberTable(draws, 1), false));
         Unroute(loto6Index);
       },
       -2, with12, upTo(616),
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(6, 617)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail),
       Failed({}, {202403}), "■ﾛﾄ６ﾃﾞｰﾀを1件追加"},
      {"a carry-over that overflows only once its comma groups are joined",
       [&] {
         std::vector<lottbl> draws = Slice(all6_, 612, 616);
         std::string table = testing::BackNumberTable(draws, 1);
         // Money writes the amount with its commas, as on the page, and rfind takes the last such
         // cell, that of draw 616. The new value is one more than a signed 32-bit integer holds
         // (2,147,483,647), though each comma group is small by itself. Draw 616 is refused, and
         // 617 to 621 with it.
         const std::string cell = testing::Money(draws[4].carryOver) + "円";
         table.replace(table.rfind(cell), cell.size(), "2,147,483,648円");
         Route("/takarakuji/loto/backnumber/lt6-202402.html", testing::ResultPage(table, false));
       },
       -2, with12, upTo(615),
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(6, 616)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"a close-delimited body cut inside the last carry-over cell",
       [&] {
         std::vector<lottbl> draws = Slice(all6_, 617, 621);
         // An amount whose front part looks like an amount too. Cut after "1,053," it could pass
         // for a carry-over of 1,053, and with no Content-Length the client cannot see from the
         // length that bytes are missing. Draw 621 must stay out, while 617 to 620 ahead of the
         // cut are kept.
         draws[4].carryOver = 1053097181;
         ServedReply r;
         r.body = testing::ResultPage(testing::CurrentMonthTables(draws, 1), false);
         r.contentLength = -1;  // the end of the connection ends the body
         r.sendBytes = static_cast<long long>(r.body.rfind("1,053,097,181") + 6);  // "1,053,"
         Route(loto6Index, r);
       },
       -2, with12, upTo(620), Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail), Failed({}, {202403}),
       "■ﾛﾄ６の結果ﾍﾟｰｼﾞ(2024年3月)を取得できませんでした。"},
      {"words for the prize", [&] { Route(miniIndex, miniWith("<td>45口</td><td>abc円</td>")); }, -2,
       local5_, all6_, Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(5, 12)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"words for the winners", [&] { Route(miniIndex, miniWith("<td>一万口</td><td>2,500,000円</td>")); },
       -2, local5_, all6_,
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(5, 12)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"a prize too large for its field",
       [&] { Route(miniIndex, miniWith("<td>45口</td><td>99,999,999,999円</td>")); }, -2, local5_, all6_,
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(5, 12)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"a missing prize cell", [&] { Route(miniIndex, miniWith("<td>45口</td>")); }, -2, local5_, all6_,
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(5, 12)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail)},
      {"only the current month's page failing", [&] { Unroute(loto6Index); }, -2, with12, upTo(616),
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail), Failed({}, {202403}),
       "■ﾛﾄ６の結果ﾍﾟｰｼﾞ(2024年3月)を取得できませんでした。"},
      {"a failed middle month before good pages",
       [&] {
         // Ending the local file at 606 (Thursday 01-25) makes the run ask for January, February
         // and March. January brings 607, February is missing, so 608 is the first gap and the
         // March draws are not added. The served file is renewed as well, otherwise the maker's
         // 615 draws would be downloaded first.
         EXPECT_TRUE(WriteDrawTable(upTo(606), kDrawFilePositionOffset, "L6"));
         Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
         Route("/takarakuji/loto/backnumber/lt6-202401.html",
               testing::ResultPage(testing::BackNumberTable(Slice(all6_, 604, 607), 1), false));
         Unroute("/takarakuji/loto/backnumber/lt6-202402.html");
       },
       -2, with12, upTo(607), Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", refusedFrom(6, 608)) + Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail),
       Failed({}, {202402}), "■ﾛﾄ６の結果ﾍﾟｰｼﾞ(2024年2月)を取得できませんでした。"},
      {"a clock in 2099: three empty months end each game's list",
       [&] {
         // March has real pages for both games, so the count of empty months starts in April and
         // reaches three in June. Without that limit a clock in 2099 would lead to requests for
         // some nine hundred months per game.
         Route("/takarakuji/loto/backnumber/loto-202403.html",
               testing::ResultPage(testing::BackNumberTable(Slice(all5_, 10, 12), 0), false));
         Route("/takarakuji/loto/backnumber/lt6-202403.html",
               testing::ResultPage(testing::BackNumberTable(Slice(all6_, 617, 621), 1), false));
       },
       -2, with12, all6_,
       Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)",
             "ﾐﾆﾛﾄの結果ﾍﾟｰｼﾞが3か月続けてﾃﾞｰﾀを返さなかったため、2024年7月以降のﾍﾟｰｼﾞを要求しませんでした。",
             "2099/06/01 21:00:00") +
           Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)",
                 "ﾛﾄ６の結果ﾍﾟｰｼﾞが3か月続けてﾃﾞｰﾀを返さなかったため、2024年7月以降のﾍﾟｰｼﾞを要求しませんでした。",
                 "2099/06/01 21:00:00") +
           Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", pageFail, "2099/06/01 21:00:00"),
       Failed({202404, 202405, 202406}, {202404, 202405, 202406}),
       "■ﾐﾆﾛﾄの結果ﾍﾟｰｼﾞ(2024年4月、2024年5月、2024年6月)を取得できませんでした。",
       {2099, 6, 1, 21, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir fresh(true);  // every row in a program folder of its own
    std::filesystem::copy(tmpDir_.path(), fresh.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    routes_.clear();
    for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
      Route(std::string("/DataOrvLoto/") + bf, std::string(100, 'b'));
    }
    Route("/DataOrvLoto/OL5.dat", testing::ReadFileBytes("OL5.dat"));
    Route("/DataOrvLoto/OL6.dat", testing::ReadFileBytes("OL6.dat"));
    RouteNewDraws();
    // Has to follow RouteNewDraws, since the rows replace or remove the very pages it lays down.
    row.setUp();
    clock_.Set(row.now);
    server_.clearRequests();
    view_ = RecordingView();
    sink_.shown.clear();
    std::unique_ptr<HpMain> hp;
    RunWithin10s([&] { hp = Run(); });
    EXPECT_EQ(hp->ResultCode, row.code);
    // The whole file is compared with a fresh encoding of the expected table, so a change in
    // count, order or padding shows up as well as a wrong draw.
    EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), EncodeDrawFile(row.want5, kDrawFilePositionOffset));
    EXPECT_EQ(testing::ReadFileBytes("OL6.dat"), EncodeDrawFile(row.want6, kDrawFilePositionOffset));
    EXPECT_EQ(ErrLog(), row.log);
    EXPECT_EQ(hp->FailedMonths, row.failedMonths);
    EXPECT_NE(U(hp->SummaryText).find(row.summaryPart), std::string::npos) << U(hp->SummaryText);
    EXPECT_EQ(sink_.shown.size(), row.code == -2 ? 1u : 0u);
    if (row.now.year == 2099) {
      std::vector<std::string> pages;
      for (const std::string& line : server_.requestLines()) {
        // The 21 characters cut off are "GET /takarakuji/loto/", which leaves names such as
        // "backnumber/loto-202403.html". The list expected below holds no index page: once a
        // game's list has ended, its current page is not asked for either.
        if (line.rfind("GET /takarakuji/", 0) == 0) pages.push_back(line.substr(21));
      }
      EXPECT_EQ(pages, (std::vector<std::string>{
                           "backnumber/loto-202403.html", "backnumber/loto-202404.html",
                           "backnumber/loto-202405.html", "backnumber/loto-202406.html",
                           "backnumber/lt6-202402.html", "backnumber/lt6-202403.html",
                           "backnumber/lt6-202404.html", "backnumber/lt6-202405.html",
                           "backnumber/lt6-202406.html"}));
    }
    for (const auto& e : std::filesystem::directory_iterator(fresh.path())) {
      EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmpDir_.path() / "tmp"));
  }
}

// A server that answers every unknown month page with its current results (a
// redirect to index.html): with a wrong clock each month page holds draws,
// but none of its month, so three of them still end the game's list.
TEST_F(CollectionTest, MonthPagesRedirectedToTheCurrentResultsCountAsEmptyMonths) {
  RouteNewDraws();
  clock_.Set({2029, 6, 1, 21, 0, 0, 0});
  ServedReply moved;
  moved.status = 302;
  moved.reason = "Found";
  const std::pair<std::string, std::string> games[] = {{"loto", "miniloto"}, {"lt6", "loto6"}};
  for (int m = 202403; m <= 202905; ++m) {
    // Counting up through yyyymm numbers passes values that are no months; after 202412 the next
    // one used is 202501.
    if (m % 100 < 1 || m % 100 > 12) continue;
    for (const auto& [stem, folder] : games) {
      // One reply object serves the whole loop, since Route stores a copy of it; only the target
      // of the redirect changes with the game.
      moved.headers = {{"Location", "/takarakuji/loto/" + folder + "/index.html"}};
      Route("/takarakuji/loto/backnumber/" + stem + "-" + std::to_string(m) + ".html", moved);
    }
  }
  std::unique_ptr<HpMain> hp;
  RunWithin10s([&] { hp = Run(); });
  std::vector<std::string> pages;
  for (const std::string& line : server_.requestLines()) {
    // The prefix is 32 characters long. Requests for index.html, which the redirects cause, do not
    // start with it and so do not blur the list of months.
    if (line.rfind("GET /takarakuji/loto/backnumber/", 0) == 0) pages.push_back(line.substr(32));
  }
  // March 2024 is the month of the redirected page's draws.
  EXPECT_EQ(pages, (std::vector<std::string>{"loto-202403.html", "loto-202404.html", "loto-202405.html",
                                             "loto-202406.html", "lt6-202402.html", "lt6-202403.html",
                                             "lt6-202404.html", "lt6-202405.html", "lt6-202406.html"}));
  EXPECT_EQ(hp->ResultCode, -2);
  // The draws the redirected pages showed are kept.
  EXPECT_EQ(Read(0).back().drawNo, 12);
  EXPECT_EQ(Read(1), all6_);
}

// A draw file that cannot be written: the run never reports it saved. The
// write is made to fail by a file-size limit in a child process, set above
// the page bodies (they go to temporary files too) and below the MiniLoto
// draw file; the Loto6 file stays below it and is saved.
TEST_F(CollectionTest, AFailedDrawFileSaveIsReportedAsSuchWithResultCode1) {
  // Weekly draws from 2018-06-19 make 301 by 2024-03-19. Such a long history is needed to push the
  // MiniLoto file over the size limit used below.
  const DrawTable all = testing::MakeDraws(0, 1, 2018, 6, 19, 301);  // 301 on 2024-03-19
  ASSERT_EQ(all.back().ymd, 20240319);
  const DrawTable local(all.begin(), all.end() - 2);                // up to 299
  // One stored draw and the two new ones, 300 and 301, which are the two draws the summary must
  // report as fetched but not saved.
  const std::vector<lottbl> page5(all.end() - 3, all.end());        // 299, 300, 301
  ASSERT_TRUE(WriteDrawTable(local, kDrawFilePositionOffset, "L5"));
  Route("/DataOrvLoto/OL5.dat", testing::ReadFileBytes("OL5.dat"));
  RouteNewDraws();
  Route("/takarakuji/loto/miniloto/index.html",
        testing::ResultPage(testing::CurrentMonthTables(page5, 0), true));
  const std::string before5 = testing::ReadFileBytes("OL5.dat");
  const long limit = 12 * 1024;
  // Guards the setup: if the file were no larger than the limit, the save would succeed and the
  // test would prove nothing.
  ASSERT_GT(static_cast<long>(before5.size()), limit);
  // The size limit holds for a whole process and would hinder the test program itself, so it is
  // set in a child. Only the calling thread continues there; the server's thread stays in the
  // parent and answers the child over the socket.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child runs the collection and leaves what the parent checks in files.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &r);
    auto hp = Run();
    testing::WriteFileBytes("summary.txt", hp->SummaryText);
    testing::WriteFileBytes("shown.txt", sink_.shown.empty() ? "" : sink_.shown.back());
    // Leaves without destructors, because the child holds a copy of the fixture and its cleanup
    // would remove the folder the parent still has to check. Exit code 0 stands for the expected
    // result code 1; others are moved by 10, so -2 gives 8 and 0 gives 10.
    std::_Exit(hp->ResultCode == 1 ? 0 : 10 + hp->ResultCode);
  }
  int status = 0;
  // Any thread of the parent may wait for the child, so a child that hangs is caught by the same
  // 10 s limit as a run.
  RunWithin10s([&] { ::waitpid(child, &status, 0); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's result code was not 1";
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), before5);
  EXPECT_EQ(Read(1), all6_);
  const std::string summary = U(testing::ReadFileBytes("summary.txt"));
  EXPECT_NE(summary.find("■ﾐﾆﾛﾄﾃﾞｰﾀを2件取得しましたが、ﾌｧｲﾙに保存できませんでした。"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("■ﾐﾆﾛﾄﾃﾞｰﾀを2件追加しﾌｧｲﾙに保存しました。"), std::string::npos);
  EXPECT_NE(summary.find("■ﾛﾄ６ﾃﾞｰﾀを6件追加しﾌｧｲﾙに保存しました。"), std::string::npos);
  // With the system's reason.
  const std::string failed = "OL5.datに保存できませんでした。\nファイルが大きすぎます(File too large)";
  EXPECT_EQ(U(testing::ReadFileBytes("shown.txt")), failed);
  EXPECT_EQ(ErrLog(), Entry("ﾌｧｲﾙ保存", failed));
  ExpectNoLeftovers();
}

TEST_F(CollectionTest, HostSettingsTakeSchemePortAndBracketsAndAnUnusableOneIsNeverAsked) {
  // Spells out what a host setting may hold: blanks around it and one final slash are dropped, the
  // scheme is put in lower case and defaults to http, and the port must lie between 1 and 65535.
  // User names, paths, other schemes and broken brackets make the value unusable.
  struct Spelling {
    const char* value;
    const char* base;  // "" = unusable
  } spellings[] = {
      {"example.com", "http://example.com"},
      {"http://example.com/", "http://example.com"},
      {"HTTPS://example.com:8443/", "https://example.com:8443"},
      {" 127.0.0.1:8080 ", "http://127.0.0.1:8080"},
      {"[::1]:8080", "http://[::1]:8080"},
      {"https://[::1]", "https://[::1]"},
      {"ftp://example.com", ""},
      {"example.com:0", ""},
      {"example.com:65536", ""},
      {"exa mple.com", ""},
      {"example.com/path", ""},
      {"[::1", ""},
      {"[zz]:80", ""},
      {"http://", ""},
      {"user@example.com", ""},
      {"http://a@b/", ""},
      {"example.com:99999", ""},
      {"http://example.com//", ""},
      {"[::1]x", ""},
  };
  for (const auto& sp : spellings) {
    // The result is compared only where the value is usable, so this test promises nothing about
    // what a refused value leaves in base.
    std::string base = "untouched";
    EXPECT_EQ(HostSettingToBase(sp.value, base), *sp.base != '\0') << sp.value;
    if (*sp.base) EXPECT_EQ(base, sp.base) << sp.value;
  }
  WriteSetting("set.ini", "ResultsHost", "");
  std::filesystem::remove("set.ini");
  CollectSites absent = ReadCollectSites("set.ini");
  EXPECT_EQ(absent.resultsBase, "http://www.mizuhobank.co.jp");
  EXPECT_EQ(absent.makerBase, "");
  WriteSetting("set.ini", "ResultsHost", "");
  WriteSetting("set.ini", "MakerHost", "");
  CollectSites empty = ReadCollectSites("set.ini");
  EXPECT_EQ(empty.resultsBase, "http://www.mizuhobank.co.jp");
  EXPECT_EQ(empty.badResults, "");
  // Blanks alone count as not set: the default host is used and no bad value is reported, unlike a
  // value that has content but cannot be used.
  WriteSetting("set.ini", "ResultsHost", "   ");
  CollectSites blank = ReadCollectSites("set.ini");
  EXPECT_EQ(blank.resultsBase, "http://www.mizuhobank.co.jp");
  EXPECT_EQ(blank.badResults, "");

  // Runs against the loopback servers.
  LoopbackHttpServer* v6 = nullptr;
  // Both servers answer through Serve and share its routes, but each keeps its own list of
  // requests. For the IPv6 row the list of the IPv4 server must therefore be empty, which shows
  // that the address in brackets was really used.
  std::unique_ptr<LoopbackHttpServer> server6;
  try {
    server6 = std::make_unique<LoopbackHttpServer>([this](const ServedRequest& q) { return Serve(q); }, true);
    v6 = server6.get();
  } catch (const std::exception&) {
    // No IPv6 loopback on this machine: that row is left out.
  }
  struct HostRun {
    const char* name;
    std::string results, maker;
    int code;
    std::vector<std::string> requests;  // of the IPv4 server
    std::string message;                // the message about an unusable value
  };
  const std::string d = "HEAD /DataOrvLoto/";
  const std::string p = "GET /takarakuji/loto/";
  // The expected requests show who was asked. With https against a plain server, each of the three
  // pages leaves a "TLS " attempt and no plain GET after it. An unusable results host leaves only
  // the maker's HEADs, and an unusable maker host leaves only the pages.
  std::vector<HostRun> runs = {
      {"http:// and a trailing slash", "http://" + server_.hostPort() + "/", server_.hostPort(), 0,
       {d + "OL5.dat", p + "miniloto/index.html", d + "OL6.dat", p + "backnumber/lt6-202402.html",
        p + "loto6/index.html", d + "bf5y.dat", d + "bf5n.dat", d + "bf6y.dat", d + "bf6n.dat"}},
      {"https:// against a plain server fails as TLS, never falls back", "https://" + server_.hostPort(),
       server_.hostPort(), -2,
       {d + "OL5.dat", "TLS ", d + "OL6.dat", "TLS ", "TLS ", d + "bf5y.dat", d + "bf5n.dat",
        d + "bf6y.dat", d + "bf6n.dat"}},
      {"an unusable results host is never asked", "ftp://" + server_.hostPort(), server_.hostPort(), -2,
       {d + "OL5.dat", d + "OL6.dat", d + "bf5y.dat", d + "bf5n.dat", d + "bf6y.dat", d + "bf6n.dat"},
       "ResultsHostの設定「ftp://" + server_.hostPort() + "」はホスト名として使えません。\nこのサーバからは取得しません。"},
      {"an unusable maker host is never asked", server_.hostPort(), "maker host", -1,
       {p + "miniloto/index.html", p + "backnumber/lt6-202402.html", p + "loto6/index.html"},
       "MakerHostの設定「maker host」はホスト名として使えません。\nこのサーバからは取得しません。"},
  };
  if (v6) {
    runs.push_back({"[::1]:port", v6->hostPort(), v6->hostPort(), 0, {}});
  }
  for (const HostRun& run : runs) {
    SCOPED_TRACE(run.name);
    testing::TempDir fresh(true);
    std::filesystem::copy(tmpDir_.path(), fresh.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove("surf.err");
    WriteSetting("set.ini", "ResultsHost", run.results);
    WriteSetting("set.ini", "MakerHost", run.maker);
    RouteNewDraws();
    server_.clearRequests();
    if (v6) v6->clearRequests();
    sink_.shown.clear();
    std::unique_ptr<HpMain> hp;
    RunWithin10s([&] { hp = Run(); });
    EXPECT_EQ(hp->ResultCode, run.code);
    EXPECT_EQ(server_.requestLines(), run.requests);
    if (!run.message.empty()) {
      // The message about the setting is the first box of the run; a box for the failed collection
      // may follow it.
      ASSERT_FALSE(sink_.shown.empty());
      EXPECT_EQ(U(sink_.shown[0]), run.message);
    }
    if (run.code == -2 && run.message.empty()) {
      EXPECT_NE(testing::ReadFileBytes("surf.err").find("-Message   : TLS Failed"), std::string::npos);
    }
    if (v6 && run.results == v6->hostPort()) {
      // The same nine requests as in an ordinary run, all on the IPv6 server.
      EXPECT_EQ(v6->requestLines().size(), 9u);
      EXPECT_EQ(hp->AddedCount, (std::array<int, 2>{1, 6}));
    }
  }
}

// A stop while a Loto6 page stalls: the MiniLoto draws already read are
// merged and saved, nothing further is asked, no box holds the user.
TEST_F(CollectionTest, AStopDuringAStalledPageKeepsTheDrawsAlreadyReadAndEndsTheRun) {
  RouteNewDraws();
  ServedReply stalled;
  stalled.stall = true;
  Route("/takarakuji/loto/backnumber/lt6-202402.html", stalled);
  const std::string before6 = testing::ReadFileBytes("OL6.dat");
  // The time-out of 30 s is far beyond the 10 s allowed for the run, so the run can end in time
  // only through the stop. A collection that ignored the request would fail here and not pass by
  // timing out.
  auto hp = NewCollection(30000);
  StopAtRequest(*hp, "GET /takarakuji/loto/backnumber/lt6-202402.html");
  RunWithin10s([&] { hp->FormActivate(); });
  // Lets go of the stalled reply once the run is over, so that the server is not left holding it.
  server_.Release();
  EXPECT_FALSE(server_.stallOver());
  EXPECT_TRUE(hp->Stopped);
  EXPECT_EQ(hp->ResultCode, -2);
  EXPECT_TRUE(sink_.shown.empty());
  DrawTable want5 = local5_;
  want5.push_back(all5_[11]);
  EXPECT_EQ(Read(0), want5);
  EXPECT_EQ(testing::ReadFileBytes("OL6.dat"), before6);
  // The stalled page is the last request: neither the current Loto6 page nor the test files are
  // asked for after the stop.
  EXPECT_EQ(server_.requestLines().back(), "GET /takarakuji/loto/backnumber/lt6-202402.html");
  EXPECT_EQ(U(hp->SummaryText),
            "■収集を中止しました。■ﾛﾄ６の結果ﾍﾟｰｼﾞ(2024年2月)を取得できませんでした。"
            "■ﾐﾆﾛﾄﾃﾞｰﾀを1件追加しﾌｧｲﾙに保存しました。■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  EXPECT_EQ(ErrLog(), Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", "収集を中止しました。"));
  ASSERT_EQ(view_.pops.size(), 0u);  // no summary pop-up after a stop
  ExpectNoLeftovers();
}

// A stop while the maker's server stalls a newer draw file: the local file
// stays as it was, no page is asked for, and the draws an earlier run of the
// same window read (and refused as not yet drawn) are not merged now.
TEST_F(CollectionTest, AStopDuringAMakerDownloadKeepsTheDrawFileAndMergesNoEarlierRunsDraws) {
  RouteNewDraws();
  // The MiniLoto page shows draw 13 a week ahead, with numbers of its own.
  std::vector<lottbl> page5 = Slice(all5_, 10, 13);
  // Gives the page's draw 13 the numbers 2, 4, 6, 8 and 10, so it can be told from the draw 13 in
  // the maker's file should either of them be stored.
  for (int i = 0; i < 5; ++i) page5.back().numbers[i] = 2 * (i + 1);
  Route("/takarakuji/loto/miniloto/index.html",
        testing::ResultPage(testing::CurrentMonthTables(page5, 0), true));
  auto hp = NewCollection(30000);
  hp->FormActivate();
  ASSERT_EQ(hp->ResultCode, -2);  // draw 13 refused as not yet drawn
  ASSERT_EQ(Read(0).back().drawNo, 12);

  // A week later the maker's server has a newer OL5.dat and stalls it.
  clock_.Set({2024, 3, 27, 21, 0, 0, 0});
  const std::string before5 = testing::ReadFileBytes("OL5.dat");
  const std::string before6 = testing::ReadFileBytes("OL6.dat");
  // Thirteen draws against the twelve stored since the first run make the served file larger, so
  // the HEAD leads to the GET that stalls.
  Route("/DataOrvLoto/OL5.dat", EncodeDrawFile(Slice(all5_, 1, 13), kDrawFilePositionOffset));
  stallGet_ = "/DataOrvLoto/OL5.dat";
  std::filesystem::remove("ErrLog.txt");
  server_.clearRequests();
  sink_.shown.clear();
  view_.pops.clear();
  // Set only now, after the first run has finished, because that run has to go through to its end.
  StopAtRequest(*hp, "GET /DataOrvLoto/OL5.dat");
  RunWithin10s([&] { hp->FormActivate(); });
  server_.Release();
  EXPECT_FALSE(server_.stallOver());
  EXPECT_TRUE(hp->Stopped);
  EXPECT_EQ(hp->ResultCode, -2);
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_TRUE(view_.pops.empty());
  EXPECT_EQ(server_.requestLines(),
            (std::vector<std::string>{"HEAD /DataOrvLoto/OL5.dat", "GET /DataOrvLoto/OL5.dat"}));
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), before5);
  EXPECT_EQ(testing::ReadFileBytes("OL6.dat"), before6);
  // The first run counted one added draw; the same object must start again from zero.
  EXPECT_EQ(hp->AddedCount, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(ErrLog(), Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", "収集を中止しました。", "2024/03/27 21:00:00"));
  EXPECT_EQ(U(hp->SummaryText),
            "■収集を中止しました。■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。"
            "■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  ExpectNoLeftovers();
}

// A stop while a fetched page is being read: the reading serves the window
// and ends at once, that page adds nothing, and the run ends.
TEST_F(CollectionTest, AStopWhileAPageIsReadEndsTheReadingAndTheRun) {
  RouteNewDraws();
  std::string filler;
  // Puts 20,000 small elements, 160,000 bytes, in front of the tables. The reader is then busy
  // long enough to report its count and serve the window before it reaches a draw.
  for (int i = 0; i < 20000; ++i) filler += "<b>x</b>";
  Route("/takarakuji/loto/miniloto/index.html",
        testing::ResultPage(filler + testing::CurrentMonthTables(Slice(all5_, 10, 12), 0), true));
  const std::string before5 = testing::ReadFileBytes("OL5.dat");
  auto hp = NewCollection();
  view_.onPump = [&] {
    // The extractor's count in the status bar: the page is being read.
    const std::string parsed = " elements parsed ";
    // The length is compared first because the subtraction in compare is unsigned and would wrap
    // on a shorter text. A strictly longer text also means that a count stands in front of the
    // words.
    if (!view_.status.empty() && view_.status.back().size() > parsed.size() &&
        view_.status.back().compare(view_.status.back().size() - parsed.size(), parsed.size(), parsed) == 0) {
      hp->RequestStop();
    }
  };
  RunWithin10s([&] { hp->FormActivate(); });
  EXPECT_TRUE(hp->Stopped);
  EXPECT_EQ(hp->ResultCode, -2);
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), before5);
  EXPECT_EQ(server_.requestLines(),
            (std::vector<std::string>{"HEAD /DataOrvLoto/OL5.dat", "GET /takarakuji/loto/miniloto/index.html"}));
  // The page arrived complete but was not read to its end, so its month counts as failed and can
  // be fetched again by a later run.
  EXPECT_EQ(hp->FailedMonths[0], (std::vector<int>{202403}));
  ExpectNoLeftovers();
}

// A draw file held by another program: the save waits with the window
// served, and a stop ends the wait; that file stays as it was, the other
// game's draws are saved, and no box holds the user.
TEST_F(CollectionTest, AStopWhileASaveWaitsForTheDrawFilesLockEndsTheRun) {
  RouteNewDraws();
  const std::string before5 = testing::ReadFileBytes("OL5.dat");
  // A second lock object in this same program plays the other program, and it must be held before
  // the run begins.
  FileLock other;
  ASSERT_EQ(other.Acquire("OL5.dat"), FileLock::Held);
  auto hp = NewCollection();
  view_.onPump = [&] {
    // The stop is tied to the exact status text of the waiting save. If that wording changes, the
    // hook does not fire and the run waits on until the 10 s limit ends it.
    if (!view_.status.empty() &&
        view_.status.back() == "OL5.datを他のプログラムが更新中です。終わるのを待っています．．．") {
      hp->RequestStop();
    }
  };
  RunWithin10s([&] { hp->FormActivate(); });
  other.Release();
  EXPECT_TRUE(hp->Stopped);
  EXPECT_EQ(hp->ResultCode, -2);
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_TRUE(view_.pops.empty());
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), before5);
  // The Loto6 pages had been read before the saves began, so their draws are still written
  // although the stop came during the MiniLoto save.
  EXPECT_EQ(Read(1), all6_);
  EXPECT_EQ(U(hp->SummaryText),
            "■収集を中止しました。■ﾐﾆﾛﾄﾃﾞｰﾀを1件取得しましたが、ﾌｧｲﾙに保存できませんでした。"
            "■ﾛﾄ６ﾃﾞｰﾀを6件追加しﾌｧｲﾙに保存しました。■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
  EXPECT_EQ(ErrLog(), Entry("ﾌｧｲﾙ保存", "OL5.datに保存できませんでした。") +
                          Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(B)", "収集を中止しました。"));
  ExpectNoLeftovers();
}

// Calls CollectResultPages directly with a chosen last draw, so neither draw files nor the maker's
// server take part. No page is routed; what counts is which pages are asked for and in what order.
TEST_F(CollectionTest, MonthListsFollowTheNextDrawAndTheClock) {
  auto hp = std::make_unique<HpMain>(http_, view_, dialup_, waiter_);
  hp->Timeouts.initialMs = 3000;
  hp->TempRoot = (tmpDir_.path() / "tmp").string();
  // FormActivate is not called in this test, so the address of the pages is set by hand.
  hp->PageBaseUrl = server_.base() + "/takarakuji/loto/";
  const std::string p = "GET /takarakuji/loto/";
  struct Case {
    const char* name;
    int game;
    lottbl last;
    LocalDateTime now;
    std::vector<std::string> requests;
  };
  // The first two rows differ by one second and fix 20:00:00 as the moment a draw becomes due.
  // Draw 700 of 2013-02-05 would call for February, but the list starts at March 2013. After
  // 2023-12-25 the next draw is still in December, so the clock's January needs that month's page
  // and then the current one.
  std::vector<Case> cases = {
      {"before 20:00 of the draw day", 0, testing::MakeDraw(0, 11, 2024, 3, 12), {2024, 3, 19, 19, 59, 59, 0}, {}},
      {"at 20:00:00", 0, testing::MakeDraw(0, 11, 2024, 3, 12), {2024, 3, 19, 20, 0, 0, 0},
       {p + "miniloto/index.html"}},
      {"never before March 2013", 0, testing::MakeDraw(0, 700, 2013, 2, 5), {2013, 4, 10, 12, 0, 0, 0},
       {p + "backnumber/loto-201303.html", p + "miniloto/index.html"}},
      {"December to January", 1, testing::MakeDraw(1, 1850, 2023, 12, 25), {2024, 1, 5, 21, 0, 0, 0},
       {p + "backnumber/lt6-202312.html", p + "loto6/index.html"}},
      {"an empty table lists from March 2013", 1, lottbl{}, {2013, 5, 1, 12, 0, 0, 0},
       {p + "backnumber/lt6-201303.html", p + "backnumber/lt6-201304.html", p + "loto6/index.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clearRequests();
    clock_.Set(c.now);
    hp->LastDraw[c.game] = c.last;
    bool ok = hp->CollectResultPages(c.game);
    EXPECT_EQ(ok, c.requests.empty());  // not due counts as success; 404 pages do not
    EXPECT_EQ(server_.requestLines(), c.requests);
  }
  EXPECT_TRUE(sink_.shown.empty());  // no date error for the empty table
}

// Only a MiniLoto page is due and no maker is set, so the run makes exactly one request, through
// the proxy and answered late. That keeps both the request line and the number of pumps easy to
// judge.
TEST_F(CollectionTest, ProxyGetsAbsoluteFormsAndTheEventLoopRunsDuringASlowReply) {
  WriteSetting("set.ini", "ResultsHost", "results.example");
  WriteSetting("set.ini", "MakerHost", "");
  WriteSetting("set.ini", "Proxy", "127.0.0.1");
  WriteSetting("set.ini", "ProxyPort", std::to_string(server_.port()));
  clock_.Set({2024, 3, 19, 21, 0, 0, 0});
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  ServedReply slow;
  slow.body = testing::ResultPage(testing::CurrentMonthTables(Slice(all5_, 11, 12), 0), false);
  // The reply is held back for 300 ms. The pumps expected below can add up only if the wait for it
  // goes on serving the window instead of blocking.
  slow.delayMs = 300;
  Route("/takarakuji/loto/miniloto/index.html", slow);
  auto hp = Run();
  EXPECT_EQ(server_.requestLines(),
            (std::vector<std::string>{"GET http://results.example/takarakuji/loto/miniloto/index.html"}));
  EXPECT_EQ(hp->ResultCode, 0);
  EXPECT_EQ(Read(0).back().drawNo, 12);
  EXPECT_GE(view_.pumps, 5);
}

// Runs the same four newer files past no check, a refusing check and an accepting one. Refused or
// unchecked files leave the local stores and their checksum files as they were and are logged one
// by one, yet the result code stays 0 in all three cases.
TEST_F(CollectionTest, NewerTestFilesAreFetchedAfterOnePopUpAndKeptOnlyWhenTheStoreCheckPasses) {
  clock_.Set({2024, 3, 19, 19, 0, 0, 0});  // no result page due
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  const std::string refusedLine = "をﾀﾞｳﾝﾛｰﾄﾞしましたが、次の理由で採用しませんでした：";
  // Records the arguments of one call to the check, so the order of the files and the history
  // passed with them can be examined after the run.
  struct Seen {
    int game;
    bool calendar;
    std::size_t historySize;
  };
  struct Case {
    const char* name;
    bool setCheck;
    bool accept;
  };
  for (const Case& c : {Case{"no check: nothing is accepted", false, false},
                        Case{"a check that refuses the junk", true, false},
                        Case{"a check that passes", true, true}}) {
    SCOPED_TRACE(c.name);
    for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
      testing::WriteFileBytes(bf, std::string(100, 'b'));
      testing::WriteFileBytes(std::string(bf) + ".sum", "sums of the local store");
      // The filler is the fourth character of the name, "y" or "n", and the size 300 beats the
      // local 100. The content read back later thus shows which file was stored under which name.
      Route(std::string("/DataOrvLoto/") + bf, std::string(300, bf[3]));
    }
    std::filesystem::remove("bf6n.dat");  // a missing file is fetched too
    std::filesystem::remove("ErrLog.txt");
    view_ = RecordingView();
    std::vector<Seen> seen;
    auto hp = NewCollection();
    if (c.setCheck) {
      hp->StoreCheck = [&](std::string_view bytes, int game, bool calendar, const DrawTable& history,
                           std::string& reason) {
        seen.push_back({game, calendar, history.size()});
        EXPECT_EQ(bytes.size(), 300u);
        // The reason is set even when the check passes; the accepting row expects no error log,
        // which shows that it is used for refusals only.
        reason = CP932("件数(3件)に対してファイルが短すぎます(0件分)");
        return c.accept;
      };
    }
    hp->FormActivate();
    EXPECT_EQ(hp->ResultCode, 0);
    for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
      // A store that takes a download's place leaves no checksum file of the
      // local one beside it; a refused one keeps its own.
      EXPECT_EQ(std::filesystem::exists(std::string(bf) + ".sum"), !c.accept) << bf;
      if (c.accept) {
        EXPECT_EQ(testing::ReadFileBytes(bf), std::string(300, bf[3])) << bf;
      } else if (std::string(bf) == "bf6n.dat") {
        EXPECT_FALSE(std::filesystem::exists(bf));
      } else {
        EXPECT_EQ(testing::ReadFileBytes(bf), std::string(100, 'b')) << bf;
      }
    }
    if (c.setCheck) {
      // One call per file, in the order bf5y, bf5n, bf6y, bf6n. The calendar flag goes with the
      // "y" files, and the history is the table of the file's own game.
      ASSERT_EQ(seen.size(), 4u);
      EXPECT_EQ(seen[0].game, 0);
      EXPECT_TRUE(seen[0].calendar);
      EXPECT_FALSE(seen[1].calendar);
      EXPECT_EQ(seen[3].game, 1);
      EXPECT_EQ(seen[0].historySize, local5_.size());
      EXPECT_EQ(seen[3].historySize, all6_.size());
    }
    // Four downloads are announced by a single pop-up; the second one is the summary.
    ASSERT_EQ(view_.pops.size(), 2u);
    EXPECT_EQ(view_.pops[0].text, "Kelvoranｻｰﾊﾞから、ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞします...");
    EXPECT_EQ(view_.pops[1].ms, 4000);
    if (c.accept) {
      EXPECT_EQ(view_.pops[1].text,
                "■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞし更新しました。");
      EXPECT_FALSE(std::filesystem::exists("ErrLog.txt"));
    } else {
      EXPECT_EQ(U(hp->SummaryText),
                "Kelvoranｻｰﾊﾞ上のﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの取得に失敗しました。"
                "■ﾐﾆﾛﾄ、ﾛﾄ6共に追加ﾃﾞｰﾀはありませんでした。■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
      const std::string why =
          c.setCheck ? "件数(3件)に対してファイルが短すぎます(0件分)" : "検査できません";
      std::string want;
      // Expects one entry for each file with its own reason, in download order, then one general
      // entry for the whole step.
      for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
        want += Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_BF)", std::string(bf) + refusedLine + why + "。",
                      "2024/03/19 19:00:00");
      }
      want += Entry("ｲﾝﾀｰﾈｯﾄｱｸｾｽ(S_BF)", "Kelvoranｻｰﾊﾞ上のﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの取得に失敗しました。",
                    "2024/03/19 19:00:00");
      EXPECT_EQ(ErrLog(), want);
    }
    ExpectNoLeftovers();
  }
}

// The local store's checksum file goes before a download takes the store's
// place; one that cannot go (a folder of its name) keeps the local store,
// which would otherwise sit beside the old store's checksums.
TEST_F(CollectionTest, ADownloadedStoreIsRefusedWhenTheLocalChecksumFileCannotGo) {
  clock_.Set({2024, 3, 19, 19, 0, 0, 0});  // no result page due
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  for (const char* bf : {"bf5y.dat", "bf5n.dat", "bf6y.dat", "bf6n.dat"}) {
    testing::WriteFileBytes(bf, std::string(100, 'b'));
    Route(std::string("/DataOrvLoto/") + bf, std::string(300, bf[3]));
  }
  // The folder inside keeps the outer one from being empty, so an ordinary remove of
  // "bf6y.dat.sum" fails.
  std::filesystem::create_directories("bf6y.dat.sum/inside");
  auto hp = NewCollection();
  hp->StoreCheck = [](std::string_view, int, bool, const DrawTable&, std::string&) { return true; };
  hp->FormActivate();
  EXPECT_EQ(testing::ReadFileBytes("bf6y.dat"), std::string(100, 'b'));
  // bf6n.dat comes after the refused file and is still replaced: a refusal concerns its own file
  // and does not end the step.
  EXPECT_EQ(testing::ReadFileBytes("bf6n.dat"), std::string(300, 'n'));
  EXPECT_NE(ErrLog().find("bf6y.datをﾀﾞｳﾝﾛｰﾄﾞしましたが、次の理由で採用しませんでした：bf6y.dat.sumを削除できません。"),
            std::string::npos)
      << ErrLog();
  std::filesystem::remove_all("bf6y.dat.sum");
  ExpectNoLeftovers();
}

// Dials before the collection and hangs up after it, and shows that a failed dial does not stop
// the run.
TEST_F(CollectionTest, DialsForTheCollectionAndHangsUpAfterwards) {
  WriteSetting("set.ini", "Connect", "collect");
  WriteSetting("set.ini", "RasEntryName", "MyISP");
  clock_.Set({2024, 3, 19, 19, 0, 0, 0});  // nothing due
  WriteDrawTable(all6_, kDrawFilePositionOffset, "L6");
  auto hp = Run();
  EXPECT_EQ(dialup_.dialed, (std::vector<std::string>{"MyISP"}));
  EXPECT_EQ(dialup_.hungUp, (std::vector<std::uint64_t>{101}));
  EXPECT_TRUE(sink_.shown.empty());

  // No entries: the failure is logged, a message says the run goes on.
  dialup_.entries.clear();
  dialup_.dialed.clear();
  // The recorded messages are not cleared between the runs. They were empty after the first, so
  // the two found below both belong to this one.
  hp = Run();
  EXPECT_TRUE(dialup_.dialed.empty());
  // The clock moved on by the first run's 2-second dial pause.
  EXPECT_EQ(ErrLog(), Entry("ﾀﾞｲｱﾙｱｯﾌﾟ接続", "RAS ENTRYNAME NOT FOUND", "2024/03/19 19:00:02"));
  ASSERT_EQ(sink_.shown.size(), 2u);
  EXPECT_EQ(U(sink_.shown[1]), "ダイアルアップ接続に失敗しましたが、LAN経由での接続を試みます。");
  EXPECT_EQ(hp->ResultCode, 0);
}

// The run's report for a log (a batch run writes it to the error log): the
// summary one "■" line each, then every failed page with the status its
// communication-log entry has, the server's reply number added.
TEST_F(CollectionTest, TheRunReportNamesEachFailedPageWithItsStatus) {
  RouteNewDraws();
  // A 500 for the MiniLoto page alone. Loto6 succeeds, so the report has to show a failed month,
  // saved draws and the general failure side by side.
  ServedReply broken;
  broken.status = 500;
  broken.reason = "Internal Server Error";
  Route("/takarakuji/loto/miniloto/index.html", broken);
  auto failed = Run();
  EXPECT_TRUE(failed->HadFailure);
  EXPECT_EQ(U(failed->RunReport()),
            "データ収集の結果:\n■ﾐﾆﾛﾄの結果ﾍﾟｰｼﾞ(2024年3月)を取得できませんでした。\n"
            "■ﾛﾄ６ﾃﾞｰﾀを6件追加しﾌｧｲﾙに保存しました。最新ﾃﾞｰﾀの入手に失敗しました。\n"
            "■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。\n取得できなかったページ:\n  http://" +
                server_.hostPort() + "/takarakuji/loto/miniloto/index.html : Get Failed (HTTP 500)");

  // The page answers again: nothing failed, no page is named.
  RouteNewDraws();
  // The first run has already stored the Loto6 draws, so this one adds only MiniLoto's draw 12 and
  // its report does not mention the other game.
  auto ok = Run();
  EXPECT_FALSE(ok->HadFailure);
  EXPECT_EQ(U(ok->RunReport()),
            "データ収集の結果:\n■ﾐﾆﾛﾄﾃﾞｰﾀを1件追加しﾌｧｲﾙに保存しました。\n"
            "■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙの更新は有りませんでした。");
}

}  // namespace
}  // namespace orvex
