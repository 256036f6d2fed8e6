// Placing windows on the screen: the frame a window manager draws counts, and
// a window is centred by the size it really gets.
#include "platform/qt/screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "qt_test_app.h"

namespace orvex {
namespace {

const QRect kArea(0, 0, 640, 480);

TEST(PlaceOnArea, TheFrameLiesOnTheAreaForEachFrameSize) {
  // The frame's extra width and height: none (no window manager), thin
  // borders, a 20 px title bar with borders (openbox), a thick theme.
  struct Case {
    const char* what;
    QPoint at;
    QSize client, frame, minimum;
    QPoint wantAt;
    QSize wantClient;
  };
  const Case cases[] = {
      {"inside, no frame", {50, 0}, {539, 480}, {0, 0}, {150, 148}, {50, 0}, {539, 480}},
      {"inside with a frame", {50, 40}, {300, 200}, {2, 25}, {150, 148}, {50, 40}, {300, 200}},
      {"full height, title bar", {50, 0}, {539, 480}, {2, 25}, {150, 148}, {50, 0}, {539, 455}},
      {"full height, thick", {50, 0}, {539, 480}, {12, 40}, {150, 148}, {50, 0}, {539, 440}},
      {"full size, title bar", {0, 0}, {640, 480}, {2, 25}, {150, 148}, {0, 0}, {638, 455}},
      {"frame past the bottom", {50, 300}, {400, 200}, {2, 25}, {0, 0}, {50, 255}, {400, 200}},
      {"frame past the right", {300, 10}, {400, 200}, {10, 30}, {0, 0}, {230, 10}, {400, 200}},
      {"title above the top", {100, -20}, {300, 200}, {2, 25}, {0, 0}, {100, 0}, {300, 200}},
      {"larger than the screen", {-30, -30}, {2000, 1600}, {2, 25}, {0, 0}, {0, 0}, {638, 455}},
      {"minimum above the area", {100, 100}, {358, 576}, {2, 25}, {358, 576}, {100, 0}, {358, 576}},
      {"minimum wider than the area", {10, 10}, {700, 100}, {2, 25}, {700, 100}, {0, 10}, {700, 100}},
  };
  for (const Case& c : cases) {
    const WindowPlacement p = PlaceOnArea(c.at, c.client, c.frame, c.minimum, kArea);
    EXPECT_EQ(p.outerTopLeft, c.wantAt) << c.what;
    EXPECT_EQ(p.clientSize, c.wantClient) << c.what;
    const QRect outer(p.outerTopLeft, p.clientSize + c.frame);
    if (outer.width() <= kArea.width() && outer.height() <= kArea.height())
      EXPECT_TRUE(kArea.contains(outer)) << c.what;
  }
}

TEST(ClientForFrameAt, ThePlaceSavedIsThePlaceRestoredForEachFrame) {
  // A window's place is its frame's corner: the client area goes inside the
  // frame, and the corner read back from there is the one it was placed by,
  // so it stays however often the window is closed and opened again. A place
  // off the area comes onto it once and stays there from then on.
  const QRect screen(0, 0, 1024, 768);
  const QRect belowPanel(0, 30, 1024, 738);
  const QMargins none, openbox(1, 20, 1, 5), thick(6, 32, 6, 6);
  struct Case {
    const char* what;
    QPoint place;
    QSize client;
    QMargins frame;
    QRect area;
    QRect wantClient;
  };
  const Case cases[] = {
      {"top edge, openbox", {300, 0}, {677, 480}, openbox, screen, {301, 20, 677, 480}},
      {"inside, openbox", {60, 45}, {677, 480}, openbox, screen, {61, 65, 677, 480}},
      {"inside, thick frame", {60, 45}, {677, 480}, thick, screen, {66, 77, 677, 480}},
      {"no window manager", {300, 0}, {677, 480}, none, screen, {300, 0, 677, 480}},
      {"below a panel", {300, 0}, {677, 480}, openbox, belowPanel, {301, 50, 677, 480}},
      {"past the bottom right", {900, 700}, {677, 480}, openbox, screen, {346, 283, 677, 480}},
      {"above and left of the screen", {-40, -60}, {677, 480}, openbox, screen, {1, 20, 677, 480}},
      {"larger than the screen", {10, 10}, {1280, 1024}, openbox, screen, {1, 20, 1022, 743}},
  };
  for (const Case& c : cases) {
    const QRect client = ClientForFrameAt(c.place, c.client, c.frame, QSize(150, 148), c.area);
    EXPECT_EQ(client, c.wantClient) << c.what;
    const QPoint saved = FrameCorner(client.topLeft(), c.frame);
    if (c.area.contains(QRect(c.place, c.client.grownBy(c.frame)))) {
      EXPECT_EQ(saved, c.place) << c.what;
    }
    EXPECT_EQ(ClientForFrameAt(saved, client.size(), c.frame, QSize(150, 148), c.area), client)
        << c.what << ": the next start";
  }
}

// A window whose layout needs more than the size it was given.
struct LaidOutWindow : QWidget {
  LaidOutWindow() {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("x"), this);
    label->setMinimumSize(200, 120);
    layout->addWidget(label);
  }
};

TEST(CenteredOnScreen, CentresByTheSizeTheLayoutGivesAndKeepOnScreenAgrees) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const QSize& saved : {QSize(0, 0), QSize(10, 10), QSize(300, 200)}) {
    LaidOutWindow w;
    w.resize(saved);
    w.move(CenteredOnScreen(&w));
    KeepOnScreen(&w);
    const QRect placed = w.geometry();
    EXPECT_GE(placed.width(), 200) << saved.width();
    EXPECT_GE(placed.height(), 120) << saved.width();
    EXPECT_EQ(placed.center(), screen.center()) << saved.width() << "x" << saved.height();
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), placed.size()) << saved.width();  // the size it was centred by
  }
}

TEST(KeepOnScreen, PlacesAgainWhenTheFrameArrives) {
  // The offscreen platform gives a shown window a thin frame, as a window
  // manager frames a window when it maps it.
  const QRect area = AvailableArea();
  QWidget w;
  w.resize(area.width() / 2, area.height());
  w.move(area.left() + 10, area.top());
  KeepOnScreen(&w);
  EXPECT_EQ(w.size(), QSize(area.width() / 2, area.height()));  // no frame known yet
  w.show();
  testing::Pump(50);
  if (w.frameGeometry().size() == w.size()) GTEST_SKIP() << "this platform draws no frame";
  EXPECT_TRUE(area.contains(w.frameGeometry()))
      << w.frameGeometry().y() << " " << w.frameGeometry().height();
  EXPECT_EQ(w.frameGeometry().left(), area.left() + 10);
}

TEST(PlaceFrameAt, TheFrameStandsAtThePlaceAndIsFoundThereWhenShownAgain) {
  // A window created before it is placed, as the analysis window places
  // itself while it is being shown; the offscreen platform frames it.
  const QRect area = AvailableArea();
  const QPoint place = area.topLeft() + QPoint(60, 45);
  QWidget w;
  w.resize(area.width() / 2, area.height() / 2);
  w.winId();
  PlaceFrameAt(&w, place);
  w.show();
  testing::Pump(100);
  const QMargins frame = w.windowHandle()->frameMargins();
  if (frame.isNull()) GTEST_SKIP() << "this platform draws no frame";
  EXPECT_EQ(FrameTopLeft(&w), place);
  EXPECT_EQ(w.geometry().topLeft(), place + QPoint(frame.left(), frame.top()));
  // Moved, closed, and opened again at the place it was left.
  const QPoint left = place + QPoint(30, 40);
  PlaceFrameAt(&w, left);
  testing::Pump(20);
  const QPoint saved = FrameTopLeft(&w);
  w.hide();
  testing::Pump(20);
  PlaceFrameAt(&w, saved);
  w.show();
  testing::Pump(100);
  EXPECT_EQ(saved, left);
  EXPECT_EQ(FrameTopLeft(&w), left);
}

TEST(WhenFramed, RunsTheLatestOnceTheFrameArrivesAndNothingForAFramedWindow) {
  QWidget w;
  w.resize(200, 100);
  std::vector<int> ran;
  WhenFramed(&w, [&ran] { ran.push_back(1); });
  WhenFramed(&w, [&ran] { ran.push_back(2); });  // replaces the first
  w.show();
  testing::Pump(100);
  if (w.frameGeometry().size() == w.size()) GTEST_SKIP() << "this platform draws no frame";
  EXPECT_EQ(ran, std::vector<int>{2});
  WhenFramed(&w, [&ran] { ran.push_back(3); });  // framed already
  w.move(w.pos() + QPoint(5, 5));
  testing::Pump(100);
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(PointToPixel, ScalesWithTheResolution) {
  EXPECT_EQ(PointToPixel(9, 96), 12);
  EXPECT_EQ(PointToPixel(9, 120), 15);
  EXPECT_EQ(PointToPixel(-9, 96), 12);
  SetScreenPixelsPerInch(120);
  EXPECT_EQ(PointToPixel(9), 15);
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex
