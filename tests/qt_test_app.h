// Small helpers of the window tests to act on modal windows from inside their
// event loops. The QApplication itself is qt_test_application.h's
// environment, registered once in each test program.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvex::testing {

// Runs fn on the first visible top-level widget of type W as soon as one
// shows up (polled every 10 ms for up to timeoutMs).
template <typename W>
void WhenShown(std::function<void(W*)> fn, int timeoutMs = 5000) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, fn, timeoutMs] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = qobject_cast<W*>(w); t && t->isVisible()) {
        timer->stop();
        timer->deleteLater();
        delete clock;
        fn(t);
        return;
      }
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
    }
  });
  timer->start(10);
}

// Serves events for about ms milliseconds, and at least a few rounds of them
// however long a round takes on a loaded machine: what a widget's layout asks
// of its parents' layouts, and a window's size that follows from them, arrive
// one round after another.
inline void Pump(int ms) {
  constexpr int kLeastRounds = 8;
  QElapsedTimer t;
  t.start();
  for (int round = 0; round < kLeastRounds || t.elapsed() < ms; ++round)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace orvex::testing
