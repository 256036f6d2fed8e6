// Holds a widget's painting for a burst of quick changes: while one is alive
// the widget paints nothing (a progress bar stepped row by row would repaint
// at once at every percent), and at its end it is painted once, through the
// event loop, with what it then shows.
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvex {

class PaintPause {
 public:
  explicit PaintPause(QWidget* widget) : widget_(widget) {
    if (widget_ && widget_->updatesEnabled()) {
      widget_->setUpdatesEnabled(false);
      held_ = true;
    }
  }
  ~PaintPause() {
    if (held_ && widget_) widget_->setUpdatesEnabled(true);  // schedules one repaint
  }
  PaintPause(const PaintPause&) = delete;
  PaintPause& operator=(const PaintPause&) = delete;

 private:
  QPointer<QWidget> widget_;
  bool held_ = false;
};

}  // namespace orvex
