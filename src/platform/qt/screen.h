// The screen as the windows see it: its resolution in pixels per inch and its
// size. The resolution can be pinned (tests, or a user who wants the layout of
// another screen); 0 returns to the real screen's logical resolution.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace orvex {

// Logical pixels per inch of the primary screen (96 when there is none), or
// the pinned value.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);

// Size of the primary screen in pixels (640 x 480 when there is none).
QSize ScreenSize();

// The size a window has when it is shown: a window not yet shown is first
// raised to its layout's minimum, as showing it would do (a saved size of 0 x 0
// opens at that minimum).
QSize SizeWhenShown(QWidget* window);

// Top-left corner (the position QWidget::move takes) that centres the window
// on the screen by the size it really gets, its frame included when the
// window manager has given it one.
QPoint CenteredOnScreen(QWidget* window);

// The part of the primary screen that windows may use (the screen less the
// desktop's panels; the whole screen without a window manager).
QRect AvailableArea();

// The rectangle moved onto the area, and shrunk to it where it is wider or
// taller: a rectangle already inside stays where it is.
QRect FitInto(const QRect& rect, const QRect& area);

// Where a window goes so that its outer rectangle (the client area plus the
// frame the window manager draws around it) lies on the area.
struct WindowPlacement {
  QPoint outerTopLeft;  // the frame's top-left corner
  QSize clientSize;
};

// The outer rectangle moved onto the area and, where it is larger, the client
// shrunk until the frame fits (never below the client's minimum, nor below
// 1 x 1). An outer rectangle that still does not fit starts at the area's
// left or top edge, so that the title bar stays within reach.
WindowPlacement PlaceOnArea(QPoint outerTopLeft, QSize clientSize, QSize frameExtra,
                            QSize minimumClient, const QRect& area);

// The client area of a window whose frame (the margins a window manager
// draws around the client area; none without one) is wanted with its corner
// at `frameTopLeft`: the frame moved onto the area and, where it is larger,
// the client shrunk by PlaceOnArea.
QRect ClientForFrameAt(QPoint frameTopLeft, QSize clientSize, const QMargins& frame,
                       QSize minimumClient, const QRect& area);

// The corner of the frame around a client area: where a window stands for
// the user and the window manager, and the place a window's settings keep.
constexpr QPoint FrameCorner(QPoint clientTopLeft, const QMargins& frame) {
  return clientTopLeft - QPoint(frame.left(), frame.top());
}

// The frame's corner of a shown top-level window, as the window system has
// it (the client area's corner while the window has no frame).
QPoint FrameTopLeft(const QWidget* window);

// Puts a top-level window's frame at `frameTopLeft`, on the screen
// (KeepOnScreen). A window the window manager has not framed yet stands
// there with its client area until the frame arrives, and is then moved by
// the frame's margins, so that its frame stands where it was wanted.
void PlaceFrameAt(QWidget* window, QPoint frameTopLeft);

// The outer size of a top-level window: its client area and the frame
// around it, as the window system has it for a shown window.
QSize FrameSize(const QWidget* window);

// Gives a top-level window an outer size, its frame included: the client area
// gets the size less the frame (at least 1 x 1). A window the window manager
// has not framed yet gets the size as its client area's until the frame
// arrives, and is then sized again, so that its frame has the size.
void ResizeFrameTo(QWidget* window, QSize outer);

// Places a top-level window wholly on the available area of its screen, its
// frame included (PlaceOnArea). A maximised or full-screen window is left to
// the window manager. A window manager frames a window only once it is on the
// screen: until then the client area alone is placed, and the placement is
// made again when the frame's size arrives. Every window that restores or
// computes its position or size goes through here.
void KeepOnScreen(QWidget* window);

// Runs `then` once the window manager has framed the window and KeepOnScreen
// has placed it with its frame: for what is arranged around a window by its
// outer size. Nothing runs for a window that is framed already, or never will
// be (no window manager, a frameless window). A later call replaces an
// earlier one that has not run yet.
void WhenFramed(QWidget* window, std::function<void()> then);

// A size in points as pixels at the given resolution: |points x ppi / 72|,
// integer division.
constexpr int PointsToPixels(int points, int pixelsPerInch) {
  const long long v = static_cast<long long>(points) * pixelsPerInch / 72;
  return static_cast<int>(v < 0 ? -v : v);
}

// The same as the windows' routines name it: at the given resolution, or at
// the screen's.
constexpr int PointToPixel(int size, int pixelsPerInch) {
  return PointsToPixels(size, pixelsPerInch);
}
int PointToPixel(int size);

}  // namespace orvex
