// Status texts shown whole where they fit and otherwise cut with an ellipsis,
// the whole text then being the tool tip: a status line never cuts a text
// mid-word without saying so.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

class QWidget;

namespace orvex {

// The text as it fits the width, cut at its end with "…" when it does not.
// The widget's tool tip becomes the whole text when it is cut and is cleared
// when it fits.
QString ElideWithTip(QWidget* widget, const QString& whole, int width);

// A status panel (one of several in a status bar).
class ElidingPanel : public QLabel {
 public:
  explicit ElidingPanel(QWidget* parent) : QLabel(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A status bar that shows one message and no widgets of its own.
class ElidingStatusBar : public QStatusBar {
 public:
  explicit ElidingStatusBar(QWidget* parent);

  // The message as the bar shows it.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect TextRoom() const;
  void UpdateTip();
};

}  // namespace orvex
