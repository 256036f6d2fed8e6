#include "platform/qt/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace orvex {
namespace {
std::atomic<int> pinnedPpi{0};
}

int ScreenPixelsPerInch() {
  const int pinned = pinnedPpi.load();
  if (pinned > 0) return pinned;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const int ppi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    if (ppi > 0) return ppi;
  }
  return 96;
}

void SetScreenPixelsPerInch(int ppi) { pinnedPpi.store(ppi > 0 ? ppi : 0); }

QSize ScreenSize() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QSize size = s->geometry().size();
    if (size.width() > 0 && size.height() > 0) return size;
  }
  return QSize(640, 480);
}

QPoint CenteredOnScreen(QSize windowSize) {
  QPoint origin(0, 0);
  if (QScreen* s = QGuiApplication::primaryScreen()) origin = s->geometry().topLeft();
  const QSize screen = ScreenSize();
  return origin + QPoint((screen.width() - windowSize.width()) / 2,
                         (screen.height() - windowSize.height()) / 2);
}

}  // namespace orvex
