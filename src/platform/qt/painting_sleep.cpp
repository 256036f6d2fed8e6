/*
 * Sleeps in short slices and refreshes the windows between them without running the event loop.
 * Outside the GUI thread, or without a QApplication, it is one plain sleep.
 */
#include "platform/qt/painting_sleep.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orvex {
namespace {

constexpr int kStepMs = 15;

// The repaints the widgets asked for, then every shown window's image
// (which holds them now) on the screen.
void PutWindowsOnScreen() {
  // A null receiver means all objects; the type filter leaves timers, input and other posted
  // events queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowHandle() == nullptr) continue;
    QBackingStore* store = w->backingStore();
    if (store == nullptr) continue;
    // Flushing copies the stored image to the window and calls no paint code.
    store->flush(QRegion(QRect(QPoint(0, 0), w->size())), w->windowHandle());
  }
}

}  // namespace

void PaintingSleep(int ms) {
  if (ms <= 0) return;
  const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
                   QThread::currentThread() == QCoreApplication::instance()->thread();
  if (!gui) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const qint64 left = ms - clock.elapsed();
    if (left <= 0) break;
    // For 40 ms the slices are about 15, 15 and 10, with no refresh after the last.
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kStepMs)));
    if (clock.elapsed() >= ms) break;
    PutWindowsOnScreen();
  }
}

}  // namespace orvex
