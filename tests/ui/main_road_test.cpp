// The road "データ収集→分析予想" up to the analysis window, on the main window
// with a scripted collection (a loopback server for the result pages and the
// maker's server) and sleeps that only record.
#include "ui/main_road.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "collect/fake_dialup.h"
#include "collect/result_page_fixture.h"
#include "collect/road.h"
#include "collect/windows/collect_window.h"
#include "collect/windows/net_option_dialog.h"
#include "core/batch/batch_start.h"
#include "core/draws/draw_file.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "draw_samples.h"
#include "loopback_http_server.h"
#include "platform/http_client.h"
#include "recording_message_sink.h"
#include "test_support.h"
#include "ui/main_form.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

// A program folder with twelve MiniLoto draws up to 2024-03-19 and 22 Loto6
// draws, at 21:00 of that Tuesday; the server answers what `serve` gives, 404
// for anything else.
class RoadTest : public ::testing::Test {
 protected:
  RoadTest() : dir_(true), clock_({2024, 3, 19, 21, 0, 0, 0}), scoped_(clock_) {
    all5_ = testing::MakeDraws(0, 1, 2024, 1, 2, 12);
    all6_ = testing::MakeDraws(1, 600, 2024, 1, 4, 22);
    CurrentBatchReport() = {};
    sink_.yesNoAnswer = MsgAnswer::No;
  }
  ~RoadTest() override {
    if (form_) form_->close();
    form_.reset();
    CurrentBatchReport() = {};
  }

  // Writes the draw files (without the newest draw of the games named) and
  // starts the main window on the shown game.
  TMainForm& Start(bool cut5, bool cut6, int shownGame = 0) {
    WriteDrawTable(DrawTable(all5_.begin(), all5_.end() - (cut5 ? 1 : 0)), kDrawFilePositionOffset, "L5");
    WriteDrawTable(DrawTable(all6_.begin(), all6_.end() - (cut6 ? 1 : 0)), kDrawFilePositionOffset, "L6");
    WriteSetting("set.ini", "ResultsHost", server_.hostPort());
    WriteSetting("set.ini", "Info_Chart", "NotForMe");
    WriteSetting("set.ini", "LstLoto", std::to_string(shownGame));
    MainFormServices services;
    services.programFolder = dir_.path().string();
    services.http = &http_;
    services.dialup = &dialup_;
    services.quit = [] {};
    services.splashWait = [](int) {};
    form_ = std::make_unique<TMainForm>(services);
    form_->BatchStarted = batchStart_;
    form_->show();
    testing::Pump(30);
    return *form_;
  }
  // The index page of a game holding its newest draw.
  void ServeNewest(int game) {
    const auto& all = game == 0 ? all5_ : all6_;
    pages_[game == 0 ? "/takarakuji/loto/miniloto/index.html" : "/takarakuji/loto/loto6/index.html"] =
        testing::ResultPage(testing::CurrentMonthTables({all[all.size() - 2], all.back()}, game), true);
  }
  // Answers the network question with `answer`; after a Yes the network
  // settings come up, are closed at once and `settingsShown` is set.
  void AnswerNetworkQuestion(MsgAnswer answer, bool& settingsShown) {
    sink_.yesNoAnswer = answer;
    settingsShown = false;
    if (answer == MsgAnswer::Yes)
      testing::WhenShown<NetOptionDialog>([&settingsShown](NetOptionDialog* d) {
        settingsShown = true;
        d->close();
      });
  }
  // Runs `act` once, as soon as the collection window is up and the server
  // has seen a request; polls for as long as the returned timer lives.
  std::unique_ptr<QTimer> WhenCollectionAsks(TMainForm& form, std::function<void()> act) {
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [this, &form, timer, act] {
      if (!server_.requests().empty() && form.HpMainForm->isVisible()) {
        timer->stop();
        act();
      }
    });
    poll->start(10);
    return poll;
  }
  bool Road() {
    return RoadBeforeAnalysis(*form_, [this](int ms) { sleeps_.push_back(ms); });
  }

  testing::TempDir dir_;
  FixedClock clock_;
  ScopedClock scoped_;
  testing::AnsweringMessageSink sink_;
  std::map<std::string, std::string> pages_;
  bool stall_ = false;
  testing::LoopbackHttpServer server_{[this](const testing::ServedRequest& q) {
    testing::ServedReply r;
    if (stall_) {
      r.stall = true;  // the page never comes (until released)
      return r;
    }
    const auto it = pages_.find(q.target);
    if (it != pages_.end()) r.body = it->second;
    else r.status = 404;
    return r;
  }};
  CurlHttpClient http_;
  testing::FakeDialupBackend dialup_;
  std::vector<lottbl> all5_, all6_;
  std::unique_ptr<TMainForm> form_;
  std::vector<int> sleeps_;
  bool batchStart_ = false;
};

TEST_F(RoadTest, ABatchStartWithAFailingDrawFileFailsWithoutARequest) {
  batchStart_ = true;
  std::swap(all5_[3], all5_[4]);  // draw numbers no longer rise
  TMainForm& form = Start(false, false, 0);
  for (int i = 0; i < 100 && form.isVisible(); ++i) testing::Pump(10);
  EXPECT_FALSE(form.isVisible());  // closed without a road
  EXPECT_TRUE(CurrentBatchReport().failed);
  EXPECT_FALSE(CurrentBatchReport().batchRan);
  EXPECT_FALSE(form.Timer2->isActive());  // no chart hint
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 1);
  std::string width;
  ReadSetting("set.ini", "M_Width", width);
  EXPECT_EQ(width, "");  // no window settings saved
}

// A draw file that ends before its count says reads as a shorter table that
// passes every draw check: the road still stops before the collection.
TEST_F(RoadTest, ADrawFileCutShortStopsTheRoadBeforeTheCollection) {
  TMainForm& form = Start(false, false, 0);
  ServeNewest(0);
  const fs::path file = dir_.path() / "OL5.dat";
  fs::resize_file(file, fs::file_size(file) - 64);  // the last record gone, the count kept
  const std::string before = testing::ReadFileBytes(file);
  sink_.shown.clear();
  EXPECT_FALSE(Road());
  EXPECT_TRUE(server_.requests().empty());
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_NE(sink_.shown[0].text.find("OL5.dat"), std::string::npos);
  EXPECT_TRUE(CurrentBatchReport().failed);
  EXPECT_EQ(testing::ReadFileBytes(file), before);
  EXPECT_EQ(form.DrawTables[0].size(), all5_.size());  // what was read at start
}

TEST_F(RoadTest, OnlyLoto6AddedWhileMiniLotoIsShownShowsLoto6) {
  TMainForm& form = Start(false, true, 0);
  ServeNewest(1);
  EXPECT_TRUE(Road());
  EXPECT_EQ(form.HpMainForm->Collection().AddedCount, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(form.ShownGame, 1);
  EXPECT_EQ(form.DrawTables[1].size(), all6_.size());  // read again
  // The 2000 ms pause, then the shake's ten steps.
  EXPECT_EQ(sleeps_, (std::vector<int>{2000, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2}));
  EXPECT_EQ(CurrentBatchReport().collectionResult, 0);
}

TEST_F(RoadTest, NothingAddedReadsNothingAgain) {
  TMainForm& form = Start(false, false, 1);
  ServeNewest(0);
  ServeNewest(1);
  form.DrawTables[1].pop_back();  // an edit in memory only
  EXPECT_TRUE(Road());
  EXPECT_EQ(form.HpMainForm->Collection().AddedCount, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(form.DrawTables[1].size(), all6_.size() - 1);  // kept: no reread
  EXPECT_EQ(form.ShownGame, 1);
}

TEST_F(RoadTest, NothingFetchedAsksTheNetworkQuestion) {
  for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
    TMainForm& form = Start(true, true, 0);
    // The maker's server fails too: -3.
    WriteSetting("set.ini", "MakerHost", server_.hostPort());
    sink_.shown.clear();
    bool settingsShown = false;
    AnswerNetworkQuestion(answer, settingsShown);
    EXPECT_EQ(Road(), answer == MsgAnswer::No);
    EXPECT_EQ(form.HpMainForm->Collection().ResultCode, -3);
    ASSERT_FALSE(sink_.shown.empty());
    const MessageRequest& q = sink_.shown.back();
    EXPECT_EQ(q.text, NetworkFailureQuestion());
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_EQ(q.icon, MsgIcon::Warning);
    EXPECT_EQ(q.nonInteractive, MsgAnswer::No);
    EXPECT_EQ(settingsShown, answer == MsgAnswer::Yes);
    EXPECT_EQ(CurrentBatchReport().collectionResult, -3);
    form_->close();
    form_.reset();
    fs::remove("set.ini");
  }
}

// As shipped there is no maker's server: a result-pages host that refuses
// every connection ends -3, with no log entry, and the road asks; Yes opens
// the network settings.
TEST_F(RoadTest, NoMakerServerAndARefusedConnectionAskTheNetworkQuestion) {
  TMainForm& form = Start(true, true, 0);
  WriteSetting("set.ini", "ResultsHost", "127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()));
  bool settingsShown = false;
  AnswerNetworkQuestion(MsgAnswer::Yes, settingsShown);
  sink_.shown.clear();
  EXPECT_FALSE(Road());
  EXPECT_EQ(form.HpMainForm->Collection().ResultCode, -3);
  ASSERT_EQ(sink_.shown.size(), 1u);  // the question alone, no -2 box before it
  EXPECT_EQ(sink_.shown[0].text, NetworkFailureQuestion());
  EXPECT_TRUE(settingsShown);
  EXPECT_FALSE(fs::exists("ErrLog.txt"));
}

TEST_F(RoadTest, AStoppedCollectionOrAFailingTableEndsTheRoad) {
  {
    TMainForm& form = Start(true, true, 0);
    stall_ = true;
    // Closed (as for Alt+F4) once the first request arrives: no answer comes.
    const auto poll = WhenCollectionAsks(form, [&] { form.HpMainForm->close(); });
    EXPECT_FALSE(Road());
    EXPECT_TRUE(form.HpMainForm->Collection().Stopped);
    stall_ = false;
    server_.Release();
  }
  form_->close();
  form_.reset();
  {
    TMainForm& form = Start(false, false, 0);
    const std::size_t requests = server_.requests().size();
    std::swap(form.DrawTables[0][3], form.DrawTables[0][4]);  // draw numbers no longer rise
    sink_.shown.clear();
    EXPECT_FALSE(Road());
    EXPECT_EQ(server_.requests().size(), requests);  // no request
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(cp932::ToUtf8(sink_.shown[0].text).rfind("過去データファイル(OL5.dat)が正しくありません。", 0), 0u)
        << cp932::ToUtf8(sink_.shown[0].text);
    EXPECT_TRUE(CurrentBatchReport().failed);
  }
}

// sbExecClick: the whole road to the analysis window (a plain dialog here,
// closed as soon as it shows).
class ExecRoadTest : public RoadTest {
 protected:
  // Clicks sbExec; true when the analysis window was shown.
  bool Exec(TMainForm& form) {
    QDialog analysis(&form);
    form.SetAnalysisWindow(&analysis);
    form.RoadSleep = [this](int ms) { sleeps_.push_back(ms); };
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &analysis, [&] {
      if (!analysis.isVisible()) return;
      shown = true;
      analysis.reject();
    });
    poll.start(10);
    form.sbExecClick();
    form.SetAnalysisWindow(nullptr);
    return shown;
  }
  DrawTable StoredDraws(int game) {
    DrawTable t;
    ReadDrawTable(t, game, kDrawFilePositionOffset, game == 0 ? "L5" : "L6");
    return t;
  }
};

TEST_F(ExecRoadTest, AStoppedCollectionOrTheNetworkSettingsShowNoAnalysisWindow) {
  {
    SCOPED_TRACE("stopped");
    TMainForm& form = Start(true, true, 0);
    stall_ = true;
    const auto poll = WhenCollectionAsks(form, [&] { form.HpMainForm->close(); });
    EXPECT_FALSE(Exec(form));
    EXPECT_TRUE(form.HpMainForm->Collection().Stopped);
    stall_ = false;
    server_.Release();
    form_->close();
    form_.reset();
  }
  for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
    SCOPED_TRACE(answer == MsgAnswer::Yes ? "-3, Yes" : "-3, No");
    TMainForm& form = Start(true, true, 0);
    WriteSetting("set.ini", "MakerHost", server_.hostPort());
    bool settingsShown = false;
    AnswerNetworkQuestion(answer, settingsShown);
    EXPECT_EQ(Exec(form), answer == MsgAnswer::No);
    EXPECT_EQ(form.HpMainForm->Collection().ResultCode, -3);
    EXPECT_EQ(settingsShown, answer == MsgAnswer::Yes);
    form_->close();
    form_.reset();
    fs::remove("set.ini");
  }
}

TEST_F(ExecRoadTest, UnsavedEditsAreSavedOrLeftAsTheUserSaysAndNeverAskedInABatch) {
  struct Case {
    const char* name;
    MsgAnswer answer;
    bool batch;
    bool refused;  // the edit breaks the table: the save refuses it
    bool asked;
    bool saved;    // the file holds the edit afterwards
    bool analysis;
  };
  const Case cases[] = {
      {"Yes", MsgAnswer::Yes, false, false, true, true, true},
      {"No", MsgAnswer::No, false, false, true, false, true},
      {"Yes, refused", MsgAnswer::Yes, false, true, true, false, false},
      {"batch", MsgAnswer::Yes, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMainForm& form = Start(false, false, 0);
    ServeNewest(0);  // nothing new; the Loto6 page is not found
    // An edit of the table not shown: one more class-5 winner in its last
    // draw, or two draws swapped (their numbers no longer rise).
    if (c.refused) std::swap(form.DrawTables[1][3], form.DrawTables[1][4]);
    else form.DrawTables[1].back().winners[4] += 1;
    form.UnsavedEdits[1] = true;
    form.BatchStarted = c.batch;
    sink_.yesNoAnswer = c.answer;
    sink_.shown.clear();
    sleeps_.clear();
    EXPECT_EQ(Exec(form), c.analysis);
    const MessageRequest question = UnsavedEditsQuestion(1);
    const bool asked = std::any_of(sink_.shown.begin(), sink_.shown.end(),
                                   [&](const MessageRequest& r) { return r.text == question.text; });
    EXPECT_EQ(asked, c.asked);
    const DrawTable stored = StoredDraws(1);
    ASSERT_EQ(stored.size(), all6_.size());
    EXPECT_EQ(stored.back().winners[4] == all6_.back().winners[4] + 1, c.saved);
    EXPECT_EQ(!sleeps_.empty(), c.analysis);  // a refusal ends the road before the collection
    form.BatchStarted = false;
    form_->close();
    form_.reset();
  }
}

// Writes docs/collection_box.png: the collection box as the road shows it
// (borderless, only its progress button) while a page is on its way. Not part
// of the normal run; from the source folder, with QT_QPA_PLATFORM=offscreen:
//   build/tests/ui_tests --gtest_also_run_disabled_tests --gtest_filter='RoadTest.DISABLED_*'
TEST_F(RoadTest, DISABLED_WriteCollectionBoxScreenshot) {
  TMainForm& form = Start(true, true, 0);
  stall_ = true;
  bool saved = false;
  const auto poll = WhenCollectionAsks(form, [&] {
    testing::Pump(300);
    saved = form.HpMainForm->grab().save(QStringLiteral(ORVEX_SOURCE_DIR "/docs/collection_box.png"));
    form.HpMainForm->close();
  });
  Road();
  EXPECT_TRUE(saved);
  stall_ = false;
  server_.Release();
}

}  // namespace
}  // namespace orvex::ui
