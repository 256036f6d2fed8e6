// The screen as the windows see it: its resolution in pixels per inch and its
// size. The resolution can be pinned (tests, or a user who wants the layout of
// another screen); 0 returns to the real screen's logical resolution.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvex {

// Logical pixels per inch of the primary screen (96 when there is none), or
// the pinned value.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);

// Size of the primary screen in pixels (640 x 480 when there is none).
QSize ScreenSize();

// Top-left corner that centres a window of the given size on the screen.
QPoint CenteredOnScreen(QSize windowSize);

// The part of the primary screen that windows may use (the screen less the
// desktop's panels; the whole screen without a window manager).
QRect AvailableArea();

// The rectangle moved onto the area, and shrunk to it where it is wider or
// taller: a rectangle already inside stays where it is.
QRect FitInto(const QRect& rect, const QRect& area);

// Places a top-level window wholly on the available area of its screen, its
// frame included when the window manager has given it one: moved onto it,
// and shrunk to it when larger. A maximised or full-screen window is left to
// the window manager. Every window that restores or computes its position or
// size goes through here.
void KeepOnScreen(QWidget* window);

// A size in points as pixels at the given resolution: |points x ppi / 72|,
// integer division.
constexpr int PointsToPixels(int points, int pixelsPerInch) {
  const long long v = static_cast<long long>(points) * pixelsPerInch / 72;
  return static_cast<int>(v < 0 ? -v : v);
}

}  // namespace orvex
