#include "platform/qt/painting_sleep.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "qt_test_app.h"

namespace orvex {
namespace {

class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// The sleep lasts its time and runs no timer, posted call or other event of
// the program, but a repaint asked for before it is made in it.
TEST(PaintingSleep, PaintsButRunsNothingElseAndLastsItsTime) {
  PaintCounter window;
  window.resize(100, 100);
  window.show();
  testing::Pump(20);
  bool timerRan = false, postedRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  QMetaObject::invokeMethod(&window, [&] { postedRan = true; }, Qt::QueuedConnection);
  const int paintsBefore = window.paints;
  window.update();
  QElapsedTimer clock;
  clock.start();
  PaintingSleep(60);
  EXPECT_GE(clock.elapsed(), 60);
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_FALSE(timerRan);
  EXPECT_FALSE(postedRan);
  EXPECT_GT(window.paints, paintsBefore);
  testing::Pump(20);
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(postedRan);
  PaintingSleep(0);
  PaintingSleep(-5);
}

}  // namespace
}  // namespace orvex
