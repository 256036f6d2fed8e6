/*
 * Runs the network settings dialog and the collection window as real Qt widgets, with a loopback
 * server in place of the results host and a fake dial-up backend. The dialog tests press its
 * buttons and keys and then read set.ini back. The collection tests first write draw files and the
 * ResultsHost setting, then call exec(), which returns once the window has closed itself, and
 * check the result code, captions and files. The clock is fixed in those runs, because the date
 * decides which draws are due.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>

#include "collect/fake_dialup.h"
#include "collect/result_page_fixture.h"
#include "collect/windows/collect_window.h"
#include "collect/windows/net_option_dialog.h"
#include "core/draws/draw_file.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "engine/stores/bf_store.h"
#include "loopback_http_server.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "qt_test_application.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

// Registered during static initialisation, so that the application exists before the first test
// runs. GoogleTest takes ownership of the environment; the variable only gives the call a place to
// happen.
[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new testing::QtTestApplication("collect_windows_tests"));

// Reads the file again each time, so the tests see what was really stored and not what the dialog
// still holds.
std::string Stored(const std::string& key) {
  std::string v;
  ReadSetting("set.ini", key, v);
  return v;
}

TEST(NetOptionDialog, FillsFromTheFileAndRefusesABadPort) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  WriteSetting("set.ini", "ProxyPort", "8080");
  WriteSetting("set.ini", "TempDir", "/var/tmp");  // the hidden folder edit only carries it
  testing::FakeDialupBackend dialup;
  // Given out of order on purpose: the list must show them sorted, Alpha first.
  dialup.entries = {"Zeta", "Alpha"};
  NetOptionDialog dialog(dialup, nullptr);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.rgErrRetry->ItemIndex(), 1);  // the 1 retry in effect
  EXPECT_EQ(dialog.rgAccess->ItemIndex(), 1);
  EXPECT_EQ(dialog.edProxyPort->text(), "8080");
  EXPECT_EQ(dialog.cbRas->count(), 2);
  EXPECT_EQ(dialog.cbRas->itemText(0), "Alpha");
  // Above 65535, the highest port number. OK must then show one message, keep the dialog open and
  // leave the stored 8080 alone.
  dialog.edProxyPort->setText("70000");
  dialog.bbOk->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(Stored("ProxyPort"), "8080");
  dialog.edProxyPort->setText("3128");
  // After sorting, index 1 is Zeta, which is the name expected in the file below.
  dialog.cbRas->setCurrentIndex(1);
  dialog.bbOk->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Stored("ProxyPort"), "3128");
  EXPECT_EQ(Stored("ErrRetry"), "1");
  EXPECT_EQ(Stored("RasEntryName"), "Zeta");
  EXPECT_EQ(Stored("TempDir"), "/var/tmp");
}

// Return is the OK button's, wherever the focus is (not the first button's,
// the dial-up help "？").
TEST(NetOptionDialog, ReturnStoresAndClosesLikeOk) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  testing::FakeDialupBackend dialup;
  NetOptionDialog dialog(dialup, nullptr);
  dialog.show();
  QApplication::processEvents();
  dialog.rgErrRetry->SetItemIndex(3);
  // There may be no focused widget, for example when the window is not active; the key then goes
  // to the dialog itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(Stored("ErrRetry"), "3");
}

TEST(NetOptionDialog, HintsShowTheirShortPartAsTipAndTheLongPartInTheStatusBar) {
  testing::FakeDialupBackend dialup;
  NetOptionDialog dialog(dialup, nullptr);
  struct Case {
    QWidget* widget;
    const char* tip;
    const char* status;
  };
  // Ras_hint has only a short part, so its status text is empty. For edProxy the same text appears
  // in both places.
  for (const Case& c : std::vector<Case>{
           {dialog.cbRas, "ダイアルアップネットワーク接続名",
            "既登録のダイアルアップネットワークの接続名を指定します"},
           {dialog.udReDialTimes, "接続するまでのリダイアル回数",
            "接続するまでのリダイアル回数（リダイアル規制に対応しています）"},
           {dialog.stReDialTimes, "接続するまでのリダイアル回数",
            "接続するまでのリダイアル回数（リダイアル規制に対応しています）"},
           {dialog.Ras_hint, "ヒントを表示", ""},
           {dialog.edProxy, "プロクシーサーバーを使用する場合に設定",
            "プロクシーサーバーを使用する場合に設定"}}) {
    EXPECT_EQ(c.widget->toolTip(), QString::fromUtf8(c.tip));
    EXPECT_EQ(c.widget->statusTip(), QString::fromUtf8(c.status));
  }
}

TEST(CollectWindow, RunsTheCollectionWhenShownAndClosesItself) {
  testing::TempDir dir(true);
  FixedClock clock({2024, 3, 19, 21, 0, 0, 0});
  ScopedClock scoped(clock);
  auto all5 = testing::MakeDraws(0, 1, 2024, 1, 2, 12);  // up to 12 on 03-19
  auto all6 = testing::MakeDraws(1, 600, 2024, 1, 4, 22);
  // The last draw is left out, so draw 12 is the one missing from the local file. The page below
  // offers 11 and 12, and AddedCount must be 1 because 11 is already stored.
  WriteDrawTable(DrawTable(all5.begin(), all5.end() - 1), kDrawFilePositionOffset, "L5");
  WriteDrawTable(all6, kDrawFilePositionOffset, "L6");
  const std::string page = testing::ResultPage(testing::CurrentMonthTables({all5[10], all5[11]}, 0), true);
  testing::LoopbackHttpServer server([&](const testing::ServedRequest& q) {
    testing::ServedReply r;
    if (q.target == "/takarakuji/loto/miniloto/index.html") r.body = page;
    else r.status = 404;
    return r;
  });
  // Must be written before the window runs, or the collection would not ask the loopback server.
  WriteSetting("set.ini", "ResultsHost", server.hostPort());
  CurlHttpClient http;
  testing::FakeDialupBackend dialup;
  CollectWindow window(http, dialup, nullptr);
  window.Collection().ExportAfterCollect = false;
  std::vector<std::string> status;
  window.SetStatusSink([&](const std::string& t) { status.push_back(cp932::ToUtf8(t)); });
  // No input is sent: exec() returns only because the window closes itself when the run ends.
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_EQ(window.Collection().ResultCode, 0);
  EXPECT_EQ(window.Collection().AddedCount[0], 1);
  EXPECT_EQ(cp932::ToUtf8(FromQ(window.bbView->text())), "終  了");
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back().rfind("■ﾐﾆﾛﾄﾃﾞｰﾀを1件追加", 0), 0u);
}

// The button shows every step of a three-month page collection: the
// fetches, then the extractor's "解析中" and its "CAL i/n".
TEST(CollectWindow, TheButtonShowsTheParsersCaptionsOfAThreeFileParse) {
  testing::TempDir dir(true);
  FixedClock clock({2024, 3, 19, 21, 0, 0, 0});
  ScopedClock scoped(clock);
  auto all5 = testing::MakeDraws(0, 1, 2024, 1, 2, 12);  // Tuesdays 01-02 .. 03-19
  auto all6 = testing::MakeDraws(1, 600, 2024, 1, 4, 22);
  WriteDrawTable(DrawTable(all5.begin(), all5.begin() + 3), kDrawFilePositionOffset, "L5");
  WriteDrawTable(all6, kDrawFilePositionOffset, "L6");  // Loto6 not due
  auto slice = [&all5](std::size_t from, std::size_t to) {
    return std::vector<lottbl>(all5.begin() + static_cast<long>(from), all5.begin() + static_cast<long>(to));
  };
  // The slices 0 to 5, 5 to 9 and 9 to 12 match the months. The first two pages use the
  // back-number layout in CP932, the last the current-month layout in UTF-8, so one run covers
  // both.
  const std::map<std::string, std::string> pages = {
      {"/takarakuji/loto/backnumber/loto-202401.html",
       testing::ResultPage(testing::BackNumberTable(slice(0, 5), 0), false)},
      {"/takarakuji/loto/backnumber/loto-202402.html",
       testing::ResultPage(testing::BackNumberTable(slice(5, 9), 0), false)},
      {"/takarakuji/loto/miniloto/index.html",
       testing::ResultPage(testing::CurrentMonthTables(slice(9, 12), 0), false)},
  };
  testing::LoopbackHttpServer server([&](const testing::ServedRequest& q) {
    testing::ServedReply r;
    const auto it = pages.find(q.target);
    if (it != pages.end()) r.body = it->second;
    else r.status = 404;
    return r;
  });
  WriteSetting("set.ini", "ResultsHost", server.hostPort());
  CurlHttpClient http;
  testing::FakeDialupBackend dialup;
  CollectWindow window(http, dialup, nullptr);
  window.Collection().ExportAfterCollect = false;
  // Every caption the button paints, once each in a row.
  struct Captions : QObject {
    QPushButton* button;
    std::vector<std::string> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      // Reading the text on paint events records only captions that were drawn, not those replaced
      // before a repaint.
      if (e->type() == QEvent::Paint) {
        const std::string t = cp932::ToUtf8(FromQ(button->text()));
        // Repeated paints of the same caption are stored once.
        if (seen.empty() || seen.back() != t) seen.push_back(t);
      }
      // Returning false passes the event on, so the button still paints itself.
      return false;
    }
  } captions;
  // The filter reads this pointer on every paint, so it has to be set before the filter is
  // installed.
  captions.button = window.bbView;
  window.bbView->installEventFilter(&captions);
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_EQ(window.Collection().AddedCount[0], 9);
  // From the first fetch on (the window may not be painted before it).
  const auto first = std::find(captions.seen.begin(), captions.seen.end(), "GET 1/3");
  // If "GET 1/3" was never painted, the range is empty and the comparison fails. The expected list
  // goes from "解析中" straight to "CAL 2/3".
  EXPECT_EQ(std::vector<std::string>(first, captions.seen.end()),
            (std::vector<std::string>{"GET 1/3", "GET 2/3", "GET 3/3", "解析中", "CAL 2/3", "CAL 3/3",
                                      "終  了"}));
}

// The window's collection checks a newer store from the maker's server with
// the engine's store check: a store that decodes and fits the history may
// replace the local one, junk may not.
TEST(CollectWindow, DownloadedStoresGoThroughTheEnginesStoreCheck) {
  testing::TempDir dir(true);  // the check reads the store key from set.ini of the working folder
  CurlHttpClient http;
  testing::FakeDialupBackend dialup;
  CollectWindow window(http, dialup, nullptr);
  // A reference into the window's collection, valid only while the window exists.
  const StoreCheckFn& check = window.Collection().StoreCheck;
  // Calling an empty function object would throw, so the test stops here if none is set.
  ASSERT_TRUE(check);
  const DrawTable history = testing::MakeDraws(0, 1, 2024, 1, 2, 11);
  bftest record;
  // Equal to the last of the eleven draws in the history, so the store fits it.
  record.lastDrawNo = 11;
  std::string reason;
  EXPECT_TRUE(check(EncodeBfStore({record}), 0, false, history, reason)) << cp932::ToUtf8(reason);
  EXPECT_FALSE(check(std::string(300, 'y'), 0, true, history, reason));
  record.lastDrawNo = 5;
  EXPECT_FALSE(check(EncodeBfStore({record, record}), 0, false, history, reason));  // not rising
}

TEST(CollectWindow, EscapeOrCloseStopsAStalledTransferAndEndsTheRun) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "close (Alt+F4)");
    testing::TempDir dir(true);
    FixedClock clock({2024, 3, 19, 21, 0, 0, 0});
    ScopedClock scoped(clock);
    testing::RecordingMessageSink sink;
    auto all5 = testing::MakeDraws(0, 1, 2024, 1, 2, 11);
    auto all6 = testing::MakeDraws(1, 600, 2024, 1, 4, 22);
    WriteDrawTable(all5, kDrawFilePositionOffset, "L5");
    WriteDrawTable(all6, kDrawFilePositionOffset, "L6");
    // Kept to show that a stopped run leaves the draw file byte for byte as it was.
    const std::string before5 = testing::ReadFileBytes("OL5.dat");
    testing::LoopbackHttpServer server([&](const testing::ServedRequest& q) {
      testing::ServedReply r;
      r.stall = true;  // the page never comes (60 s)
      return r;
    });
    WriteSetting("set.ini", "ResultsHost", server.hostPort());
    CurlHttpClient http;
    testing::FakeDialupBackend dialup;
    CollectWindow window(http, dialup, nullptr);
    window.Collection().ExportAfterCollect = false;
    // Puts the page folders inside the test's own folder, so that the scan at the end would find
    // any left behind.
    window.Collection().TempRoot = dir.path().string();
    // Escape, or a close as the window manager sends for Alt+F4, once the
    // server holds the request.
    QTimer poll;
    // exec() blocks this function, so the stop has to come from a timer running in the window's
    // event loop. Waiting for the first request ensures that a transfer is under way when the key
    // or the close arrives.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!server.requests().empty()) {
        // Stopped first, so that the key or the close is sent only once.
        poll.stop();
        if (escape) {
          QTest::keyClick(&window, Qt::Key_Escape);
        } else {
          window.close();
        }
      }
    });
    poll.start(10);
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_FALSE(server.stallOver());  // the run ended long before the stall
    EXPECT_TRUE(window.Collection().Stopped);
    // The code is -2 here, yet no message box may appear, because the user ended the run.
    EXPECT_EQ(window.Collection().ResultCode, -2);
    EXPECT_TRUE(sink.shown.empty());  // no -2 message box
    EXPECT_EQ(server.requests().size(), 1u);  // nothing asked after the stop
    EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), before5);
    EXPECT_EQ(cp932::ToUtf8(window.Collection().SummaryText).rfind("■収集を中止しました。", 0), 0u);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      // Neither a temporary download, whose name starts with "~", nor a page folder may survive
      // the stop.
      EXPECT_TRUE(name[0] != '~' && name.rfind("orvex-pages-", 0) != 0) << name;
    }
    server.Release();
  }
}

}  // namespace
}  // namespace orvex
