/*
 * Paints status texts that may be too long: one that fits is left to the Qt base class, a cut one
 * is drawn here. The panel refreshes its tool tip while painting, the bar when its message or size
 * changes, so the bar's painting only measures.
 */
#include "widgets/eliding_status.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace orvex {

QString ElideWithTip(QWidget* widget, const QString& whole, int width) {
  const QString shown = widget->fontMetrics().elidedText(whole, Qt::ElideRight, width);
  const QString tip = shown == whole ? QString() : whole;
  // Runs on each paint of a panel, so an unchanged tip is not set again.
  if (widget->toolTip() != tip) widget->setToolTip(tip);
  return shown;
}

void ElidingPanel::paintEvent(QPaintEvent* event) {
  const QRect room = contentsRect().adjusted(margin(), 0, -margin(), 0);
  const QString whole = text();
  const QString shown = ElideWithTip(this, whole, room.width());
  if (shown == whole) {
    QLabel::paintEvent(event);
    return;
  }
  // Bypasses QLabel, which would draw the whole text, and precedes the painter, as a widget takes
  // one active painter at a time.
  QFrame::paintEvent(event);  // the sunken frame
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

ElidingStatusBar::ElidingStatusBar(QWidget* parent) : QStatusBar(parent) {
  connect(this, &QStatusBar::messageChanged, this, [this] { UpdateTip(); });
}

QRect ElidingStatusBar::TextRoom() const {
  // A bar 200 pixels wide leaves 188 for text.
  return rect().adjusted(6, 0, -6, 0);  // where QStatusBar draws its message
}

QString ElidingStatusBar::ShownText() const {
  return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, TextRoom().width());
}

void ElidingStatusBar::UpdateTip() { ElideWithTip(this, currentMessage(), TextRoom().width()); }

void ElidingStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  UpdateTip();
}

void ElidingStatusBar::paintEvent(QPaintEvent* event) {
  const QString whole = currentMessage();
  const QString shown = ShownText();
  if (shown == whole) {
    QStatusBar::paintEvent(event);
    return;
  }
  QPainter p(this);
  QStyleOption opt;
  opt.initFrom(this);
  // The base class would paint the uncut message along with this panel.
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(TextRoom(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace orvex
