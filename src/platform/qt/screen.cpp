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
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#ifdef ORVEX_X11_FRAMES
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace orvex {
namespace {
std::atomic<int> pinnedPpi{0};

// The frame a window manager on X says it draws around a window
// (_NET_FRAME_EXTENTS); none where it says nothing, or off X.
std::optional<QMargins> PublishedFrame(const QWidget* window) {
#ifdef ORVEX_X11_FRAMES
  const QWindow* handle = window->windowHandle();
  // Other platforms (offscreen among them) may answer for X without being on it.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !handle || !handle->handle()) return std::nullopt;
  xcb_connection_t* c = x11->connection();
  if (!c) return std::nullopt;
  static const xcb_atom_t extents = [c] {
    constexpr char kName[] = "_NET_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  }();
  if (extents == XCB_ATOM_NONE) return std::nullopt;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
      xcb_get_property_reply(c,
                             xcb_get_property(c, 0, static_cast<xcb_window_t>(handle->winId()), extents,
                                              XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!r || r->type != XCB_ATOM_CARDINAL || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
    return std::nullopt;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // Left, right, top, bottom.
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
#else
  (void)window;
  return std::nullopt;
#endif
}

// The frame around the client area: none before the window manager has
// framed the window, and none at all without a window manager. A shown
// window's frame is asked of the window system: the widget's own copy of it
// is brought up to date only when the client area moves or is resized, and a
// window manager may frame a window without doing either. On X the frame the
// window manager publishes counts first: Qt keeps the frame it read once
// until the client area is configured again, and a window shown a second
// time is framed anew without that.
QMargins FrameMargins(const QWidget* window) {
  if (window->isVisible()) {
    if (const std::optional<QMargins> published = PublishedFrame(window)) return *published;
    if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
  }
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
  return FrameCorner(window->geometry().topLeft(), FrameMargins(window));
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
// shown window is also looked at a few times a second for a while. A frame
// may be seen half made (on X, the client area already inside a frame of its
// full size but not yet moved into it, which reads as a frame on the right
// and bottom only), so the window is placed again whenever its frame is seen
// to change while it is looked at.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
      Check();
      if (++polls_ * kPollMs < kPollForMs) return;
      poll_.stop();
      if (!placedBy_.isNull()) Disarm();
    });
  }

  // The window's watch while it is armed, else none.
  static FrameWatch* Armed(const QWidget* window) {
    for (QObject* child : window->children())
      if (auto* watch = dynamic_cast<FrameWatch*>(child)) return watch->armed_ ? watch : nullptr;
    return nullptr;
  }

  static FrameWatch& Arm(QWidget* window) {
    FrameWatch* watch = nullptr;
    for (QObject* child : window->children())
      if (!watch) watch = dynamic_cast<FrameWatch*>(child);
    if (!watch) watch = new FrameWatch(window);
    if (!watch->armed_) {
      watch->placedBy_ = QMargins();
      if (window->isVisible()) watch->StartPolling();
    }
    watch->armed_ = true;
    return *watch;
  }

  // What the window's owner does once the window has been placed with its
  // frame; a later one replaces it.
  std::function<void()> then;
  // Where the frame's corner is wanted, when the window was placed by it
  // before the frame was known (PlaceFrameAt), and the outer size wanted,
  // when the window was sized by it (ResizeFrameTo).
  std::optional<QPoint> frameAt;
  std::optional<QSize> frameSize;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ || watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show: StartPolling(); [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize: Check(); break;
      case QEvent::Hide:
        // The frame goes with the window; one shown again is framed anew.
        poll_.stop();
        if (!placedBy_.isNull()) Disarm();
        break;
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

  void Disarm() {
    armed_ = false;
    poll_.stop();
    frameAt.reset();
    frameSize.reset();
    then = nullptr;
  }

  void Check() {
    if (!armed_) return;
    const QMargins frame = FrameMargins(window_);
    if (frame.isNull() || frame == placedBy_) return;
    placedBy_ = frame;
    // Looked at for a while yet: the frame may still change.
    if (!poll_.isActive()) StartPolling();
    // After the event, so that the window's own handlers have seen its
    // geometry first.
    QMetaObject::invokeMethod(
        window_,
        [w = window_, next = std::move(then), at = frameAt, size = frameSize] {
          if (size) ResizeFrameTo(w, *size);
          if (at) PlaceFrameAt(w, *at);
          else KeepOnScreen(w);
          if (next) next();
        },
        Qt::QueuedConnection);
    then = nullptr;
  }

  QWidget* window_;
  QTimer poll_;
  int polls_ = 0;
  bool armed_ = false;
  QMargins placedBy_;  // the frame the window was last placed with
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

QRect ClientForFrameAt(QPoint frameTopLeft, QSize clientSize, const QMargins& frame,
                       QSize minimumClient, const QRect& area) {
  const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const WindowPlacement p = PlaceOnArea(frameTopLeft, clientSize, extra, minimumClient, area);
  return QRect(p.outerTopLeft + QPoint(frame.left(), frame.top()), p.clientSize);
}

QPoint FrameTopLeft(const QWidget* window) { return OuterTopLeft(window->window()); }

namespace {
// The window with its frame's corner at `frameTopLeft`, on the available
// area of its screen. Without a frame yet, the window is watched for it.
// While it is watched, `remember` keeps the corner it was placed at for
// when the frame comes or changes, and so does a corner kept before.
void PlaceOnScreen(QWidget* window, QPoint frameTopLeft, bool remember) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QRect area = AvailableArea();
  if (QScreen* s = window->screen()) {
    if (s->availableGeometry().width() > 0 && s->availableGeometry().height() > 0)
      area = s->availableGeometry();
  }
  const QMargins frame = FrameMargins(window);
  QRect client = ClientForFrameAt(frameTopLeft, SizeWhenShown(window), frame, window->minimumSize(), area);
  if (client.size() != window->size()) {
    window->resize(client.size());
    // A size the window refuses (its maximum) is placed as it is.
    if (window->size() != client.size())
      client = ClientForFrameAt(frameTopLeft, window->size(), frame, window->size(), area);
  }
  // Moved by the way its client area has to go: QWidget::move counts from
  // the widget's own copy of the frame, which may be older.
  const QPoint by = client.topLeft() - window->geometry().topLeft();
  if (!by.isNull()) window->move(window->pos() + by);
  if (frame.isNull() && !Frameless(window)) FrameWatch::Arm(window);
  if (FrameWatch* watch = FrameWatch::Armed(window); watch && (remember || watch->frameAt))
    watch->frameAt = FrameCorner(client.topLeft(), frame);
}
}  // namespace

QSize FrameSize(const QWidget* window) {
  window = window->window();
  return window->size() + FrameExtra(window);
}

void ResizeFrameTo(QWidget* window, QSize outer) {
  if (!window) return;
  window = window->window();
  const QSize extra = FrameExtra(window);
  window->resize((outer - extra).expandedTo(QSize(1, 1)));
  if (extra == QSize(0, 0) && !Frameless(window)) FrameWatch::Arm(window);
  if (FrameWatch* watch = FrameWatch::Armed(window)) watch->frameSize = outer;
}

void PlaceFrameAt(QWidget* window, QPoint frameTopLeft) {
  if (!window) return;
  PlaceOnScreen(window->window(), frameTopLeft, true);
}

void KeepOnScreen(QWidget* window) {
  if (!window) return;
  window = window->window();
  PlaceOnScreen(window, OuterTopLeft(window), false);
}

void WhenFramed(QWidget* window, std::function<void()> then) {
  if (!window) return;
  window = window->window();
  if (Framed(window) || Frameless(window)) return;
  FrameWatch::Arm(window).then = std::move(then);
}

}  // namespace orvex
