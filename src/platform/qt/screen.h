// The screen as the windows see it: its resolution in pixels per inch and its
// size. The resolution can be pinned (tests, or a user who wants the layout of
// another screen); 0 returns to the real screen's logical resolution.
#pragma once

#include <QPoint>
#include <QSize>

namespace orvex {

// Logical pixels per inch of the primary screen (96 when there is none), or
// the pinned value.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);

// Size of the primary screen in pixels (640 x 480 when there is none).
QSize ScreenSize();

// Top-left corner that centres a window of the given size on the screen.
QPoint CenteredOnScreen(QSize windowSize);

// A size in points as pixels at the given resolution: |points x ppi / 72|,
// integer division.
constexpr int PointsToPixels(int points, int pixelsPerInch) {
  const long long v = static_cast<long long>(points) * pixelsPerInch / 72;
  return static_cast<int>(v < 0 ? -v : v);
}

}  // namespace orvex
