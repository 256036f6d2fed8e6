/*
 * Runs the page engine against a loopback HTTP server, a fixed clock and a fake dial-up backend,
 * and checks the parsed cells, the progress captions, the error log and the files left on disk.
 * The fixture's Engine() builds an engine around the shared client, view and backend, and
 * Collect() sends a list of addresses through CollectPages and returns one cell per page. Tests
 * that depend on settings write set.ini before they build the engine. Log and data files are named
 * relative to the working folder, so every check reads what the same test wrote.
 */
#include "collect/page_engine.h"
#include "core/files/store_lock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <stdexcept>

#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "fake_dialup.h"
#include "loopback_http_server.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

using testing::LoopbackHttpServer;
using testing::ServedReply;
using testing::ServedRequest;

// The engine's texts are CP932, while the literals in these tests are UTF-8; converting here lets
// both be compared directly.
std::string U(const std::string& cp932Text) { return cp932::ToUtf8(cp932Text); }

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The charset is only declared, never applied: the bytes stay UTF-8 unless the caller converts the
// result. That lets a test serve a page whose declaration and content disagree.
std::string Page(const std::string& cell, const char* charset) {
  return std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
         charset + "\"></head><body><table><tr><td>" + cell + "</td></tr></table></body></html>";
}

// Records the engine's captions in call order. One view serves all engines of a test, so a check
// of the whole list after a second collection needs the list cleared first.
class StateView : public CollectView {
 public:
  std::vector<std::string> state, button;
  bool shift = false;
  bool ShiftHeld() override { return shift; }
  void State(const std::string& t) override { state.push_back(U(t)); }
  void Button(const std::string& t) override { button.push_back(U(t)); }
};

class PageEngineTest : public ::testing::Test {
 protected:
  // With the clock fixed at 21:00:00 on 20 March 2024, the log texts can be compared whole, time
  // stamp included.
  PageEngineTest()
      : clock_({2024, 3, 20, 21, 0, 0, 0}),
        scoped_(clock_),
        server_([](const ServedRequest& q) {
          ServedReply r;
          if (q.target == "/utf8") {
            r.body = Page("当せん番号", "UTF-8");
          } else if (q.target == "/utf8-says-sjis") {
            // UTF-8 bytes under a Shift_JIS declaration, to show that the declaration does not
            // decide the conversion.
            r.body = Page("第1回", "Shift_JIS");
          } else if (q.target == "/sjis") {
            // Here the bytes really are CP932, matching the declaration.
            r.body = cp932::FromUtf8(Page("抽せん日", "Shift_JIS"));
          } else if (q.target == "/slow") {
            r.body = Page("x", "UTF-8");
            // Longer than the 200 ms limit set by the time-out test, but within the 3000 ms that
            // Engine() allows.
            r.delayMs = 1500;
          } else {
            r.status = 404;
          }
          return r;
        }),
        waiter_(clock_) {
    // The body runs after dir_ has been built, so this is the same folder that Engine() names as
    // TempRoot.
    std::filesystem::create_directory("tmp");
  }
  // Each call gives a new engine, but the client, view, dial-up backend and waiter are shared, so
  // what they recorded stays from one engine to the next.
  std::unique_ptr<HpMainBase> Engine(int errRetry = 1) {
    auto e = std::make_unique<HpMainBase>(http_, view_, dialup_, waiter_);
    e->TempRoot = dir_.file("tmp");
    e->Timeouts.initialMs = 3000;
    e->Net.ErrRetry = errRetry;
    return e;
  }
  // The first cell of each parsed page, as UTF-8.
  std::vector<std::string> Collect(HpMainBase& e, const std::vector<std::string>& urls) {
    e.UrlList = urls;
    std::vector<std::string> cells;
    e.CollectPages([&](const std::vector<page>& pages) {
      for (const page& p : pages) {
        // A page without tables still adds an empty string, so the number of cells equals the
        // number of pages handed to the callback.
        cells.push_back(p.Tables.empty() ? "" : U(p.Tables[0].at(0).at(0)));
      }
    }, false);
    return cells;
  }
  std::string Log() { return testing::ReadFileBytes("surf.err"); }

  // Members are built in this order and destroyed in reverse. The folder comes first so that it
  // outlives the rest, and clock_ must precede scoped_ and waiter_, which are built from it.
  testing::TempDir dir_{true};
  FixedClock clock_;
  ScopedClock scoped_;
  LoopbackHttpServer server_;
  CurlHttpClient http_;
  StateView view_;
  testing::FakeDialupBackend dialup_;
  testing::ClockWaiter waiter_;
};

// Two of the four addresses fail: one with a 404, one for its protocol. Two cells come back, the
// captions stop at "GET 3/4", and the log gives the one-based position in the list, [2] and [4].
TEST_F(PageEngineTest, ProgressSkipsFailedGetsAndTheLogNamesTheAddress) {
  auto e = Engine();
  const std::string bad = server_.base() + "/gone";
  auto cells = Collect(*e, {server_.base() + "/utf8", bad, server_.base() + "/utf8-says-sjis", "ftp://x/y"});
  EXPECT_EQ(cells, (std::vector<std::string>{"当せん番号", "第1回"}));
  EXPECT_EQ(view_.state, (std::vector<std::string>{"GET 1/4", "GET 2/4", "GET 3/4", "HTML解析中..."}));
  EXPECT_EQ(Log(),
            "\n\nStatus:\n -Time      : 2024/03/20 21:00:00\n -ErrorURL  :[2]" + bad +
                "\n -Phase     : Fetching The HTML File\n -Message   : Get Failed"
                "\n\nStatus:\n -Time      : 2024/03/20 21:00:00\n -ErrorURL  :[4]ftp://x/y"
                "\n -Phase     : Fetching The HTML File"
                "\n -Message   : Invalid URL(supported protocol:\"http://\",\"file://\")");
  // The fetched pages' files must be gone by the time CollectPages returns.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("tmp")));
}

TEST_F(PageEngineTest, TheFirstAddressDecidesTheConversion) {
  auto e = Engine();
  // A first page in UTF-8 converts every page, whatever it declares.
  EXPECT_EQ(Collect(*e, {server_.base() + "/utf8", server_.base() + "/utf8-says-sjis"}),
            (std::vector<std::string>{"当せん番号", "第1回"}));
  // A first page that fails converts none: the UTF-8 page is read as CP932.
  auto cells = Collect(*e, {server_.base() + "/gone", server_.base() + "/utf8", server_.base() + "/sjis"});
  // Stops the test here if the count is wrong, because the next lines index into the vector.
  ASSERT_EQ(cells.size(), 2u);
  // UTF-8 bytes read as CP932 give some other text; only the difference is checked, not the exact
  // result.
  EXPECT_NE(cells[0], "当せん番号");
  EXPECT_EQ(cells[1], "抽せん日");
  // A single address shows no progress.
  view_.state.clear();
  EXPECT_EQ(Collect(*e, {server_.base() + "/sjis"}), (std::vector<std::string>{"抽せん日"}));
  EXPECT_EQ(view_.state, (std::vector<std::string>{"HTML解析中..."}));
}

TEST_F(PageEngineTest, LocalFilesAreConvertedIntoCopiesAndLeftAlone) {
  testing::WriteFileBytes("a.htm", Page("ロト6", "utf-8"));
  testing::WriteFileBytes("b.htm", Page("ミニロト", "utf-8"));
  auto e = Engine();
  // These addresses are relative to the working folder, where the two files were just written.
  EXPECT_EQ(Collect(*e, {"file://./a.htm", "file://./b.htm"}),
            (std::vector<std::string>{"ロト6", "ミニロト"}));
  EXPECT_EQ(testing::ReadFileBytes("a.htm"), Page("ロト6", "utf-8"));  // untouched
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("tmp")));
}

// The first two cases put the missing file in the middle, where it is parsed ErrRetry + 2 times: 0
// gives 2 and 5 gives 7. In the third it comes last and is parsed once, even with ErrRetry 5.
TEST_F(PageEngineTest, AFailingPageIsParsedErrRetryPlusTwoTimesAndALastOneOnce) {
  testing::WriteFileBytes("ok.htm", cp932::FromUtf8(Page("1", "Shift_JIS")));
  struct Case {
    int errRetry;
    std::vector<std::string> files;
    int parses;
    int pages;
  };
  for (const Case& c : std::vector<Case>{{0, {"ok.htm", "missing.htm", "ok.htm"}, 2, 2},
                                         {5, {"ok.htm", "missing.htm", "ok.htm"}, 7, 2},
                                         {5, {"ok.htm", "ok.htm", "missing.htm"}, 1, 2}}) {
    // The parses are counted from the log, so entries of the previous case must not remain.
    std::filesystem::remove("surf.err");
    auto e = Engine(c.errRetry);
    std::vector<std::string> urls;
    for (const auto& f : c.files) urls.push_back("file://./" + f);
    EXPECT_EQ(Collect(*e, urls).size(), static_cast<std::size_t>(c.pages));
    EXPECT_EQ(Count(Log(), "Parsing The HTML File"), c.parses) << c.errRetry;
  }
}

TEST_F(PageEngineTest, NoPageFileIsLeftWhenTheCallbackThrows) {
  auto e = Engine();
  e->UrlList = {server_.base() + "/utf8", server_.base() + "/sjis"};
  EXPECT_THROW(e->CollectPages([](const std::vector<page>&) { throw std::runtime_error("x"); }, false),
               std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("tmp")));
}

TEST_F(PageEngineTest, ATimeOutIsLoggedAsSuch) {
  auto e = Engine();
  // Drops the ErrorURL line, which would otherwise hold the server's changing address.
  e->Parse.UrlInLog = false;
  e->Timeouts.initialMs = 200;
  EXPECT_TRUE(Collect(*e, {server_.base() + "/slow"}).empty());
  EXPECT_EQ(Log(),
            "\n\nStatus:\n -Time      : 2024/03/20 21:00:00\n -Phase     : Fetching The HTML File"
            "\n -Message   : Time Out");
}

// The log's name is fixed when the engine is built, while each entry's stamp is taken when it is
// written. An entry made five seconds after midnight therefore carries 21 March but goes into the
// file of 20 March.
TEST_F(PageEngineTest, TheDailyLogIsNamedAfterTheDayTheEngineWasMade) {
  WriteSetting("set.ini", "isYmdErFl", "true");
  clock_.Set({2024, 3, 20, 23, 59, 59, 0});
  auto e = Engine();
  EXPECT_EQ(e->ErrLogPath, "20240320.err");
  clock_.Set({2024, 3, 21, 0, 0, 5, 0});
  e->LogFetchError(0, "http://x/", "Get Failed");
  EXPECT_NE(testing::ReadFileBytes("20240320.err").find("2024/03/21 0:00:05"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("20240321.err"));
}

TEST_F(PageEngineTest, HeadReadsHeaderLinesByNameAtTheirStart) {
  LoopbackHttpServer head([](const ServedRequest&) {
    ServedReply r;
    // The body's 1234 bytes differ from the 4321 in the header, so the expected length can only
    // come from the header.
    r.body = std::string(1234, 'h');
    r.contentLength = -1;
    // The value contains another header's name; a search anywhere in the line would wrongly give
    // 5.
    r.headers = {{"X-Note", "content-length: 5"},
                 {"CONTENT-LENGTH", "   4321  "},
                 {"Content-Type", "Application/Octet-Stream"},
                 {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}};
    return r;
  });
  auto e = Engine();
  // A marker value: after a failed request it must still be there, which shows that the length is
  // left alone.
  int length = -7;
  std::string status, type;
  double modified = 0;
  e->HttpHeadInfo(head.base() + "/f", length, status, type, modified);
  EXPECT_EQ(status, "ok");
  // The header name matches in any case and the spaces around the number are ignored.
  EXPECT_EQ(length, 4321);
  EXPECT_EQ(type, "application/octet-stream");
  EXPECT_NE(modified, 0.0);
  length = -7;
  e->HttpHeadInfo(server_.base() + "/gone", length, status, type, modified);
  EXPECT_EQ(status, "Head Failed");
  EXPECT_EQ(length, -7);
}

TEST_F(PageEngineTest, DownloadsReplaceTheTargetOnlyWhenWholeAndChecked) {
  LoopbackHttpServer files([](const ServedRequest& q) {
    ServedReply r;
    r.body = std::string(1000, 'd');
    if (q.target == "/short.dat") r.sendBytes = 999;
    return r;
  });
  auto e = Engine();
  testing::WriteFileBytes("~1", "someone else's");  // a name in use is skipped, not touched
  for (const char* name : {"short.dat", "whole.dat", "checked.dat"}) testing::WriteFileBytes(name, "old");
  // Starts at -1 so that the 0 after the refused download is known to be set by the call.
  int size = -1;
  // Announced 1000, delivered 999: refused.
  EXPECT_FALSE(e->DownloadFile(files.base() + "/short.dat", "", true, size, 1000));
  EXPECT_EQ(size, 0);
  // Whole but another length than expected, or refused by the check.
  EXPECT_FALSE(e->DownloadFile(files.base() + "/whole.dat", "", true, size, 1001));
  // An expected length of 0 does not mean "any length" here: 1000 received bytes are refused.
  EXPECT_FALSE(e->DownloadFile(files.base() + "/whole.dat", "", false, size, 0));
  // The length is right this time, so only the check's answer can refuse the file.
  EXPECT_FALSE(e->DownloadFile(files.base() + "/checked.dat", "", true, size, 1000,
                               [](const std::string&) { return false; }));
  for (const char* name : {"short.dat", "whole.dat", "checked.dat"}) {
    EXPECT_EQ(testing::ReadFileBytes(name), "old") << name;
  }
  EXPECT_TRUE(e->DownloadFile(files.base() + "/whole.dat", "", false, size, 1000));
  EXPECT_EQ(size, 1000);
  EXPECT_EQ(testing::ReadFileBytes("whole.dat"), std::string(1000, 'd'));
  EXPECT_EQ(testing::ReadFileBytes("~1"), "someone else's");
  // With "~1" taken, the next free name would be "~2"; no such temporary may remain.
  EXPECT_FALSE(std::filesystem::exists("~2"));
}

// A download replaces its target under the target's lock: while another
// program holds it the engine waits, serving the window, and gives up on a
// stop, leaving the target and no temporary.
TEST_F(PageEngineTest, DownloadWaitsForTheTargetsLockAndGivesUpOnAStop) {
  LoopbackHttpServer files([](const ServedRequest&) {
    ServedReply r;
    r.body = std::string(1000, 'd');
    return r;
  });
  // Stops the run at the third pump of the wait (the transfer pumps too).
  class StoppingView : public CollectView {
   public:
    HpMainBase* engine = nullptr;
    bool waiting = false;
    int pumps = 0;
    // Once set, the flag stays set, whatever the status bar shows later.
    void StatusBar(const std::string& t) override {
      waiting = waiting || U(t) == "bf5n.datを他のプログラムが更新中です。終わるのを待っています．．．";
    }
    void Pump() override {
      // Pumps before the waiting message are not counted, so the stop falls inside the wait and
      // not in the transfer.
      if (waiting && ++pumps == 3) engine->RequestStop();
    }
  } view;
  // Built directly because Engine() would attach the fixture's view instead of this one.
  HpMainBase engine(http_, view, dialup_, waiter_);
  engine.Timeouts.initialMs = 3000;
  // Pump() calls through this pointer, so it must be set before the download starts.
  view.engine = &engine;
  testing::WriteFileBytes("bf5n.dat", "old");
  FileLock other;
  ASSERT_EQ(other.Acquire("bf5n.dat"), FileLock::Held);
  int size = -1;
  EXPECT_FALSE(engine.DownloadFile(files.base() + "/bf5n.dat", "", true, size, 1000));
  EXPECT_TRUE(view.waiting);
  // Exactly three: after the stop the engine does not pump again.
  EXPECT_EQ(view.pumps, 3);
  EXPECT_EQ(testing::ReadFileBytes("bf5n.dat"), "old");
  EXPECT_FALSE(std::filesystem::exists("~1"));
  other.Release();
  auto e = Engine();
  // With the lock released the same download succeeds, so the lock alone had held it back.
  EXPECT_TRUE(e->DownloadFile(files.base() + "/bf5n.dat", "", true, size, 1000));
  EXPECT_EQ(testing::ReadFileBytes("bf5n.dat"), std::string(1000, 'd'));
}

// Only "startup" with no active connection and Shift up dials. The call returns true in every
// case, dialled or not, and the hang-up afterwards ends only a connection that was dialled at
// startup.
TEST_F(PageEngineTest, StartupDialFollowsTheSettingTheShiftKeyAndAnActiveConnection) {
  WriteSetting("set.ini", "RasEntryName", "MyISP");
  struct Case {
    const char* connect;
    int active;
    bool shift;
    bool dials;
  };
  for (const Case& c : std::vector<Case>{{"startup", 0, false, true},
                                         {"startup", 0, true, false},
                                         {"startup", 1, false, false},
                                         {"collect", 0, false, false},
                                         {"non", 0, false, false}}) {
    WriteSetting("set.ini", "Connect", c.connect);
    dialup_.activeCount = c.active;
    // The backend is shared by all cases, so its records are cleared before each one.
    dialup_.dialed.clear();
    dialup_.hungUp.clear();
    view_.shift = c.shift;
    auto e = Engine();
    EXPECT_TRUE(e->StartupDialUp("ErrLog.txt", false));
    EXPECT_EQ(dialup_.dialed.size(), c.dials ? 1u : 0u) << c.connect << c.active << c.shift;
    e->HangUpStartupDialUp();
    EXPECT_EQ(dialup_.hungUp.size(), c.dials ? 1u : 0u);
  }
}

TEST_F(PageEngineTest, AFailedStartupDialIsShownWithoutTheLogFlag) {
  testing::RecordingMessageSink sink;
  WriteSetting("set.ini", "Connect", "startup");
  WriteSetting("set.ini", "RasEntryName", "MyISP");
  // Without entries the name in set.ini cannot be found, which makes the dial fail.
  dialup_.entries.clear();
  auto e = Engine();
  EXPECT_FALSE(e->StartupDialUp("ErrLog.txt", false));
  ASSERT_EQ(sink.shown.size(), 2u);
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the message.
  EXPECT_EQ(U(sink.shown[0]).rfind("本ソフトの起動時にﾀﾞｲｱﾙｱｯﾌﾟ接続を検索しましたが、", 0), 0u);
  EXPECT_NE(U(sink.shown[0]).find("nmcli con add type pppoe"), std::string::npos);  // how to make one here
  EXPECT_EQ(U(sink.shown[1]), "RAS ENTRYNAME NOT FOUND");
  EXPECT_FALSE(std::filesystem::exists("ErrLog.txt"));
}

}  // namespace
}  // namespace orvex
