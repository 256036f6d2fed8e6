#include "ui/opening_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "ui/pictures.h"

namespace orvex::ui {
namespace {

// Shows the splash modally with a waiter that waits for nothing; gives the
// waits asked for and the working copy as it stood during the wait. A guard
// closes a splash that would not close itself.
struct SplashRun {
  std::vector<int> waits;
  QImage working;
  bool closedByItself = true;
};

SplashRun RunSplash(TOpeningForm& splash) {
  SplashRun run;
  splash.Waiter = [&](int seconds) {
    run.waits.push_back(seconds);
    run.working = splash.WorkingCopy().copy();
  };
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &splash, [&] {
    run.closedByItself = false;
    splash.reject();
  });
  guard.start(5000);
  splash.exec();
  return run;
}

TEST(OpeningForm, WaitsFourSecondsFadesBy70AndClosesItself) {
  TOpeningForm splash(nullptr);
  EXPECT_EQ(splash.size(), QSize(640, 480));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  const SplashRun run = RunSplash(splash);
  EXPECT_TRUE(run.closedByItself);
  EXPECT_EQ(run.waits, std::vector<int>{4});
  ASSERT_EQ(run.working.format(), QImage::Format_RGB888);
  ASSERT_EQ(run.working.size(), QSize(640, 480));
  // The picture itself is 640 x 480: the working copy is that picture.
  EXPECT_EQ(run.working, QImage(kOpeningPicture).convertToFormat(QImage::Format_RGB888));
  EXPECT_TRUE(splash.WorkingCopy().isNull());  // freed after the fade

  const QImage& shown = splash.ShownImage();
  ASSERT_EQ(shown.size(), run.working.size());
  bool anyLight = false;
  for (int y = 0; y < 480; y += 37) {
    const uchar* before = run.working.constScanLine(y);
    const uchar* after = shown.constScanLine(y);
    for (int b = 0; b < 640 * 3; b += 29) {
      ASSERT_EQ(after[b], std::max(0, before[b] - 70)) << "row " << y << " byte " << b;
      anyLight = anyLight || after[b] > 0;
    }
  }
  EXPECT_TRUE(anyLight);  // darker, not black
}

TEST(OpeningForm, StretchesAnotherPictureToTheWindow) {
  QImage small(4, 3, QImage::Format_RGB888);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) small.setPixelColor(x, y, QColor(40 + 50 * x, 30 + 80 * y, 200));
  TOpeningForm splash(nullptr);
  splash.Image1->setPixmap(QPixmap::fromImage(small));
  const SplashRun run = RunSplash(splash);
  ASSERT_EQ(run.working.size(), QSize(640, 480));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(run.working.pixelColor(x * 160 + 80, y * 160 + 80), small.pixelColor(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace orvex::ui
