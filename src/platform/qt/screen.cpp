#include "platform/qt/screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>

namespace orvex {
namespace {
std::atomic<int> pinnedPpi{0};

// The frame around the client area: none before the window manager has
// framed the window, and none at all without a window manager. A shown
// window's frame is asked of the window system: the widget's own copy of it
// is brought up to date only when the client area moves or is resized, and a
// window manager may frame a window without doing either.
QMargins FrameMargins(const QWidget* window) {
  if (window->isVisible())
    if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
  const QRect outer = window->frameGeometry();
  const QRect client = window->geometry();
  return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                  outer.bottom() - client.bottom());
}

// The frame's share of the window's outer size.
QSize FrameExtra(const QWidget* window) {
  const QMargins m = FrameMargins(window);
  return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The frame's top-left corner on the screen.
QPoint OuterTopLeft(const QWidget* window) {
  const QMargins m = FrameMargins(window);
  return window->geometry().topLeft() - QPoint(m.left(), m.top());
}

bool Framed(const QWidget* window) { return FrameExtra(window) != QSize(0, 0); }

// Windows the window manager never frames.
bool Frameless(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return true;
  switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return true;
    default: return false;
  }
}

// Places a window once more when its frame arrives: a window manager frames a
// window when it maps it, after the program has placed it by its client area.
// A frame that moves the client area comes with a move event; one that leaves
// the client area where it was comes with no event of the window's own, so a
// shown window is also looked at a few times a second for a while.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
      if (++polls_ * kPollMs >= kPollForMs) poll_.stop();
      Check();
    });
  }

  static FrameWatch& Arm(QWidget* window) {
    FrameWatch* watch = nullptr;
    for (QObject* child : window->children())
      if (!watch) watch = dynamic_cast<FrameWatch*>(child);
    if (!watch) watch = new FrameWatch(window);
    if (!watch->armed_ && window->isVisible()) watch->StartPolling();
    watch->armed_ = true;
    return *watch;
  }

  // What the window's owner does once the window has been placed with its
  // frame; a later one replaces it.
  std::function<void()> then;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ || watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show: StartPolling(); [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize: Check(); break;
      case QEvent::Hide: poll_.stop(); break;
      default: break;
    }
    return false;
  }

 private:
  static constexpr int kPollMs = 50;
  static constexpr int kPollForMs = 3000;

  void StartPolling() {
    polls_ = 0;
    poll_.start();
  }

  void Check() {
    if (!armed_ || !Framed(window_)) return;
    armed_ = false;
    poll_.stop();
    // After the event, so that the window's own handlers have seen its
    // geometry first.
    QMetaObject::invokeMethod(
        window_,
        [w = window_, next = std::move(then)] {
          KeepOnScreen(w);
          if (next) next();
        },
        Qt::QueuedConnection);
    then = nullptr;
  }

  QWidget* window_;
  QTimer poll_;
  int polls_ = 0;
  bool armed_ = false;
};
}  // namespace

int ScreenPixelsPerInch() {
  const int pinned = pinnedPpi.load();
  if (pinned > 0) return pinned;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const int ppi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    if (ppi > 0) return ppi;
  }
  return 96;
}

int PointToPixel(int size) { return PointsToPixels(size, ScreenPixelsPerInch()); }

void SetScreenPixelsPerInch(int ppi) { pinnedPpi.store(ppi > 0 ? ppi : 0); }

QSize ScreenSize() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QSize size = s->geometry().size();
    if (size.width() > 0 && size.height() > 0) return size;
  }
  return QSize(640, 480);
}

QSize SizeWhenShown(QWidget* window) {
  if (!window->isVisible()) {
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
  }
  return window->size();
}

QPoint CenteredOnScreen(QWidget* window) {
  const QSize outer = SizeWhenShown(window) + FrameExtra(window);
  QPoint origin(0, 0);
  if (QScreen* s = QGuiApplication::primaryScreen()) origin = s->geometry().topLeft();
  const QSize screen = ScreenSize();
  return origin + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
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

WindowPlacement PlaceOnArea(QPoint outerTopLeft, QSize clientSize, QSize frameExtra,
                            QSize minimumClient, const QRect& area) {
  const QRect outer(outerTopLeft, clientSize + frameExtra);
  const QRect fitted = FitInto(outer, area);
  QSize client = clientSize;
  if (fitted.size() != outer.size())
    client = (fitted.size() - frameExtra).expandedTo(minimumClient).expandedTo(QSize(1, 1));
  const QSize got = client + frameExtra;
  QPoint topLeft = FitInto(QRect(fitted.topLeft(), got), area).topLeft();
  if (got.width() > area.width()) topLeft.setX(area.left());
  if (got.height() > area.height()) topLeft.setY(area.top());
  return {topLeft, client};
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
  const QSize frameExtra = FrameExtra(window);
  WindowPlacement place = PlaceOnArea(OuterTopLeft(window), SizeWhenShown(window), frameExtra,
                                      window->minimumSize(), area);
  if (place.clientSize != window->size()) {
    window->resize(place.clientSize);
    // A size the window refuses (its maximum) is placed as it is.
    if (window->size() != place.clientSize)
      place = PlaceOnArea(OuterTopLeft(window), window->size(), frameExtra, window->size(), area);
  }
  // Moved by the way its frame has to go: QWidget::move counts from the
  // widget's own copy of the frame, which may be older.
  const QPoint outer = OuterTopLeft(window);
  if (place.outerTopLeft != outer) window->move(window->pos() + (place.outerTopLeft - outer));
  if (frameExtra == QSize(0, 0) && !Frameless(window)) FrameWatch::Arm(window);
}

void WhenFramed(QWidget* window, std::function<void()> then) {
  if (!window) return;
  window = window->window();
  if (Framed(window) || Frameless(window)) return;
  FrameWatch::Arm(window).then = std::move(then);
}

}  // namespace orvex
