/*
 * Dials through TRas against a scripted backend and checks when it waits, when it gives up and
 * which texts it leaves. The fixture holds one fixed clock that the waiter moves forward with each
 * tick, so a three-minute barrier costs no real time. Tests read the summed ticks in waitedMs, the
 * monitor texts in status_ and the entries and handles the backend recorded. A test has to script
 * the backend before the call it wants to steer, and to reset these records between calls where it
 * needs one call alone, since they add up.
 */
#include "collect/dialup_connection.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "fake_dialup.h"

namespace orvex {
namespace {

using testing::ClockWaiter;
using testing::FakeDialupBackend;

std::string U(const std::string& cp932Text) { return cp932::ToUtf8(cp932Text); }

// The monitor is class-wide and its lambda holds this, so the destructor has to clear it;
// otherwise a later TRas could write into a destroyed fixture. The first-dial state is class-wide
// too and is reset so that no test depends on which one ran before it.
class RasTest : public ::testing::Test {
 protected:
  RasTest() : clock_({2024, 3, 5, 19, 0, 0, 0}), scoped_(clock_), waiter_(clock_) {
    TRas::ResetFirstDial();
    TRas::SetMonitor([this](const std::string& t) { status_.push_back(U(t)); }, nullptr, false);
  }
  ~RasTest() override { TRas::SetMonitor(nullptr, nullptr, false); }

  // Declared first because scoped_ and waiter_ are built from it, and members are initialised in
  // declaration order.
  FixedClock clock_;
  ScopedClock scoped_;
  ClockWaiter waiter_;
  FakeDialupBackend backend_;
  std::vector<std::string> status_;
};

TEST_F(RasTest, FirstDialNeverWaitsButTheNextWithin180SecondsOfConstructionDoes) {
  TRas ras(backend_, waiter_);
  std::string text;
  ASSERT_TRUE(ras.DialWithRedial("MyISP", 3, 1, text));
  EXPECT_EQ(U(text), "接続");
  EXPECT_EQ(waiter_.waitedMs, 2000);  // one tick of the pause alone
  EXPECT_EQ(U(ras.StatusText), "(#0)");

  // 2 s after construction: 178 s of barrier plus the pause, in 2 s ticks.
  status_.clear();
  waiter_.waitedMs = 0;
  ASSERT_TRUE(ras.DialWithRedial("MyISP", 3, 1, text));
  // The countdown shows 178, 176 and so on down to 0, which makes 90 ticks of 2 s.
  EXPECT_EQ(waiter_.waitedMs, 180000);
  ASSERT_GE(status_.size(), 3u);
  EXPECT_EQ(status_.front(), "[ 1 回目/ 3 ] リダイアルまで2 分 58 秒 お待ち下さい。");
  EXPECT_EQ(status_[status_.size() - 2], "[ 1 回目/ 3 ] リダイアルまで0 分 0 秒 お待ち下さい。");
  EXPECT_EQ(status_.back(), "ダイアル中[ 1 回目/ 3 ]．．．");
  // The previous connection is hung up before dialling again.
  EXPECT_EQ(backend_.hungUp, (std::vector<std::uint64_t>{101}));
}

TEST_F(RasTest, ThreeFailuresSetTheMarkAndTheFourthDialWaitsForTheRest) {
  TRas ras(backend_, waiter_);
  backend_.dialResults = {651, 651, 651, 0};
  std::string text;
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 3, 1, text));
  EXPECT_EQ(U(text), "接続に失敗しました。\nThe dial-up connection could not be activated.(#651)");
  EXPECT_EQ(ras.FailCount, 3);
  EXPECT_EQ(ras.MarkTime, clock_.Now());
  EXPECT_EQ(backend_.hungUp.size(), 3u);  // every failed dial's handle
  EXPECT_EQ(waiter_.waitedMs, 3 * 2000);  // no barrier inside the call

  clock_.Set(testing::AddMs(clock_.Now(), 31000));  // 31 s later: 149 s to go
  waiter_.waitedMs = 0;
  status_.clear();
  EXPECT_TRUE(ras.DialWithRedial("MyISP", 3, 1, text));
  // From 149 down to 1 in steps of 2 is 75 ticks; one more at 0 makes 76, or 152000 ms.
  EXPECT_EQ(waiter_.waitedMs, (150 / 2 + 1) * 2000);
  EXPECT_EQ(status_.front(), "[ 1 回目/ 3 ] リダイアルまで2 分 29 秒 お待ち下さい。");
  // An odd count of seconds still ends on 0, not below.
  EXPECT_EQ(status_[status_.size() - 2], "[ 1 回目/ 3 ] リダイアルまで0 分 0 秒 お待ち下さい。");
  EXPECT_EQ(ras.FailCount, 0);
}

TEST_F(RasTest, MarkOlderThan180SecondsMeansNoWaitAndNoReset) {
  TRas ras(backend_, waiter_);
  backend_.dialResults = {651, 651, 651, 651};
  std::string text;
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 3, 1, text));
  clock_.Set(testing::AddMs(clock_.Now(), 181000));
  waiter_.waitedMs = 0;
  // One try only, so the count goes from 3 to 4: an expired mark lifts the wait but does not clear
  // the failures.
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 1, 1, text));
  EXPECT_EQ(waiter_.waitedMs, 2000);
  EXPECT_EQ(ras.FailCount, 4);
}

TEST_F(RasTest, BusyStopsTheRedialsAndEntryNamesMustMatchExactly) {
  TRas ras(backend_, waiter_);
  backend_.dialResults = {602, 0};
  std::string text;
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 3, 1, text));
  // Code 602 ends the call after one dial, although two tries are left and the next scripted
  // result would succeed.
  EXPECT_EQ(backend_.dialed.size(), 1u);
  EXPECT_EQ(U(text), "接続に失敗しました。\nThe dial-up device is busy.(#602)");

  backend_.dialed.clear();
  EXPECT_FALSE(ras.DialWithRedial(" MyISP ", 3, 1, text));
  EXPECT_TRUE(backend_.dialed.empty());
  EXPECT_EQ(U(text), "接続に失敗しました。\nThe RAS-EntryName isn't found.");
  EXPECT_EQ(ras.FailCount, 1);  // only dial errors count

  EXPECT_FALSE(ras.DialWithRedial("  ", 3, 1, text));
  EXPECT_EQ(text, "RAS ENTRYNAME NOT SELECTED");
  EXPECT_EQ(U(ras.StatusText), "ダイアルアップネットワーク接続の指定がありません");
}

TEST_F(RasTest, ConstructionFindsEntriesAndTheSingleActiveConnection) {
  backend_.activeCount = 1;
  TRas one(backend_, waiter_);
  EXPECT_EQ(one.IpAddress, "10.1.2.3");
  EXPECT_EQ(one.Connection, 77u);
  EXPECT_EQ(one.EntryCount, 1);

  // The connection is looked up at construction, so each TRas sees the backend values set just
  // before it. With two active connections neither is taken over.
  backend_.activeCount = 2;
  TRas two(backend_, waiter_);
  EXPECT_EQ(two.IpAddress, "");
  EXPECT_EQ(two.Connection, 0u);

  // The fake still lists MyISP, so the entry count of 0 below comes from the missing service and
  // not from an empty list.
  backend_.available = false;
  TRas none(backend_, waiter_);
  EXPECT_EQ(none.StatusText, "RAS_DON'T_WORK(A)");
  EXPECT_EQ(none.EntryCount, 0);
  std::string text;
  EXPECT_FALSE(none.DialWithRedial("MyISP", 3, 1, text));
  EXPECT_EQ(text, "RAS ENTRYNAME NOT FOUND");
  int error = 0;
  EXPECT_EQ(none.DialEntry("MyISP", true, error), -1);

  NoDialupBackend nothing;
  TRas plain(nothing, waiter_);
  EXPECT_EQ(plain.EntryCount, 0);
}

TEST_F(RasTest, CancelStopsTheWaitAndTheDial) {
  TRas ras(backend_, waiter_);
  waiter_.onWait = [&] { ras.CancelDial = true; };
  std::string text;
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 3, 1, text));
  EXPECT_EQ(U(text), "リダイアル中断");
  EXPECT_TRUE(backend_.dialed.empty());

  waiter_.onWait = nullptr;
  // The flag is still true from the first call, so reaching the backend here shows that it is
  // cleared before the new dial. The fake runs duringDial before it asks keepGoing, which turns
  // the scripted success into a cancelled dial.
  backend_.duringDial = [&] { ras.CancelDial = true; };
  clock_.Set(testing::AddMs(clock_.Now(), 200000));
  EXPECT_FALSE(ras.DialWithRedial("MyISP", 3, 1, text));
  EXPECT_EQ(U(text), "リダイアル中断");
  EXPECT_EQ(backend_.dialed.size(), 1u);
  EXPECT_EQ(ras.Connection, 0u);  // the half-made connection is hung up
}

TEST(RasErrorText, KeepsTheCodeForm) {
  EXPECT_EQ(RasErrorText(0), "(#0)");
  EXPECT_EQ(RasErrorText(602), "The dial-up device is busy.(#602)");
  EXPECT_EQ(RasErrorText(999), "?(#999)");
  EXPECT_EQ(RasErrorText(-1), "?(#-1)");
}

}  // namespace
}  // namespace orvex
