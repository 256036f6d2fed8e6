#include "platform/qt/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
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

QRect AvailableArea() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    if (area.width() > 0 && area.height() > 0) return area;
  }
  return QRect(QPoint(0, 0), ScreenSize());
}

QRect FitInto(const QRect& rect, const QRect& area) {
  const int w = std::min(rect.width(), area.width());
  const int h = std::min(rect.height(), area.height());
  const int left = std::clamp(rect.left(), area.left(), area.left() + area.width() - w);
  const int top = std::clamp(rect.top(), area.top(), area.top() + area.height() - h);
  return QRect(left, top, w, h);
}

void KeepOnScreen(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QRect area = AvailableArea();
  if (QScreen* s = window->screen()) {
    if (s->availableGeometry().width() > 0 && s->availableGeometry().height() > 0)
      area = s->availableGeometry();
  }
  // The frame's share of the outer size; none before the window manager has
  // framed the window (and none at all without a window manager).
  const QSize frameExtra = window->frameGeometry().size() - window->size();
  const QRect outer(window->pos(), window->size() + frameExtra);
  const QRect fitted = FitInto(outer, area);
  if (fitted.size() != outer.size())
    window->resize(std::max(1, fitted.width() - frameExtra.width()),
                   std::max(1, fitted.height() - frameExtra.height()));
  // A window that cannot shrink as far (its minimum size) still starts at the
  // area's left and top edge.
  const QSize got = window->size() + frameExtra;
  const QRect placed = FitInto(QRect(fitted.topLeft(), got), area);
  QPoint topLeft = placed.topLeft();
  if (got.width() > area.width()) topLeft.setX(area.left());
  if (got.height() > area.height()) topLeft.setY(area.top());
  if (topLeft != window->pos()) window->move(topLeft);
}

}  // namespace orvex
