// What the window benchmarks share to time a click in a shown window as the
// user sees it: the screen they run on, and the time from the click to the
// last change of a window's picture.
//
// The screen is Qt's offscreen platform with one screen of the size
// ORVEX_BENCH_SCREEN names (WxH; 640x480 when unset), or the display
// QT_QPA_PLATFORM names. A window's picture changes when its backing store is
// painted: a paint request of the window, or a paint of one of its widgets
// (a direct repaint); the end of the last one is when the click has settled.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>

namespace orvex::bench {

// The screen's size: ORVEX_BENCH_SCREEN, 640x480 when unset or unreadable.
inline QSize BenchScreenSize() {
  const QByteArray size = qgetenv("ORVEX_BENCH_SCREEN");
  const int x = size.indexOf('x');
  const int width = x > 0 ? size.left(x).toInt() : 0;
  const int height = x > 0 ? size.mid(x + 1).toInt() : 0;
  return width > 0 && height > 0 ? QSize(width, height) : QSize(640, 480);
}

// Before the application is made: the offscreen platform with one screen of
// BenchScreenSize(), unless QT_QPA_PLATFORM names a platform. Gives the
// configuration file to remove once the application has read it.
inline QString UseBenchScreen() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
  const QSize size = BenchScreenSize();
  const QString config = QDir::temp().filePath(
      QStringLiteral("orvex_bench_screen_%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return {};
  }
  file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "bench",
      "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
      "dpr": 1}]})")
                 .arg(size.width())
                 .arg(size.height())
                 .toUtf8());
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  return config;
}

// The screen the windows are on, for the benchmarks' labels.
inline std::string ScreenLabel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize();
  return "screen " + std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The application of the window benchmarks: notes when the watched window's
// picture last changed.
class PaintClockApplication : public QApplication {
 public:
  using QApplication::QApplication;

  void Watch(const QWidget* window) {
    watched_ = window;
    paints_ = 0;
    lastPaintEndNs_ = -1;
    clock_.start();
  }
  // Since Watch: the end of the last paint (-1 without one), and their count.
  double LastPaintEndMs() const { return lastPaintEndNs_ < 0 ? -1.0 : lastPaintEndNs_ / 1e6; }
  int Paints() const { return paints_; }
  double ElapsedMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

  bool notify(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool painting =
        watched_ != nullptr && (type == QEvent::UpdateRequest || type == QEvent::Paint) &&
        (receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() == watched_
                                  : receiver == watched_->windowHandle());
    const bool result = QApplication::notify(receiver, event);
    if (painting) {
      ++paints_;
      lastPaintEndNs_ = clock_.nsecsElapsed();
    }
    return result;
  }

 private:
  const QWidget* watched_ = nullptr;
  QElapsedTimer clock_;
  qint64 lastPaintEndNs_ = -1;
  int paints_ = 0;
};

inline PaintClockApplication& PaintClock() { return *static_cast<PaintClockApplication*>(qApp); }

struct ClickFigures {
  double callMs = 0.0;    // until the click's handler returned
  double settleMs = 0.0;  // until the window's picture last changed (the
                          // handler may still run then)
  int paints = 0;         // paints of the window meanwhile
};

// Serves events until the watched window has not painted for quietMs since
// the later of its last paint and `from` (ms since Watch).
inline void ServeUntilQuiet(double from, int quietMs) {
  PaintClockApplication& app = PaintClock();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    const double last = std::max(from, app.LastPaintEndMs());
    if (app.ElapsedMs() - last >= quietMs) loop.quit();
  });
  check.start(2);
  loop.exec();
}

// Clicks the button of a shown window and serves the events until the
// window's picture has stopped changing.
inline ClickFigures TimedClick(QAbstractButton* button, int quietMs = 300) {
  PaintClockApplication& app = PaintClock();
  app.Watch(button->window());
  button->click();
  ClickFigures f;
  f.callMs = app.ElapsedMs();
  ServeUntilQuiet(f.callMs, quietMs);
  f.settleMs = app.LastPaintEndMs() < 0 ? f.callMs : app.LastPaintEndMs();
  f.paints = app.Paints();
  app.Watch(nullptr);
  return f;
}

// Serves events for ms milliseconds (what a step left pending, its paints
// among them).
inline void ServeFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace orvex::bench
