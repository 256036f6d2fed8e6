// Draws the program's pictures into a folder (default src/ui/pictures):
//   BMPOPENING.png        the splash picture, 640 x 480
//   ABOUTBACK.png         the About box's background, 265 x 217
//   AMAINICON.png         the program icon, 64 x 64
// Their only texts are the program's name and its subtitle. The pictures are
// committed; run this again only to change them:
//   QT_QPA_PLATFORM=offscreen build/tools/draw_pictures src/ui/pictures
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

#include "platform/qt/fonts.h"

namespace {

const QString kName = QStringLiteral("Orvex Loto");
const QString kSubtitle = QString::fromUtf8("数字選択式宝くじ予想支援システム");

// A lottery ball of the given colour with a highlight.
void Ball(QPainter& p, QPointF centre, double radius, QColor colour) {
  QRadialGradient g(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
  g.setColorAt(0, colour.lighter(190));
  g.setColorAt(0.45, colour);
  g.setColorAt(1, colour.darker(220));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(centre, radius, radius);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(centre + QPointF(-radius * 0.2, -radius * 0.2), radius * 0.42, radius * 0.42);
}

// A time-series line through a fixed sequence, as the chart window draws it.
QPainterPath SeriesPath(QRectF area, int seed) {
  QPainterPath path;
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    const double v = 0.5 + 0.32 * std::sin(i * 0.55 + seed) + 0.14 * std::sin(i * 1.7 + 2 * seed);
    const QPointF pt(area.left() + area.width() * i / (n - 1), area.bottom() - area.height() * v);
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  return path;
}

QImage Opening() {
  QImage img(640, 480, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 480);
  sky.setColorAt(0, QColor(0x0B, 0x1E, 0x4A));
  sky.setColorAt(0.6, QColor(0x2A, 0x3F, 0x8C));
  sky.setColorAt(1, QColor(0x5A, 0x2C, 0x7A));
  p.fillRect(img.rect(), sky);
  // A faint grid and three series, as in the chart window.
  p.setPen(QPen(QColor(255, 255, 255, 28), 1));
  for (int x = 40; x < 640; x += 40) p.drawLine(x, 250, x, 440);
  for (int y = 250; y <= 440; y += 38) p.drawLine(20, y, 620, y);
  const QColor lines[] = {QColor(0xFF, 0x50, 0x50), QColor(0x60, 0xA0, 0xFF), QColor(0x50, 0xD0, 0x70)};
  for (int s = 0; s < 3; ++s) {
    p.setPen(QPen(lines[s], 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(SeriesPath(QRectF(20, 260, 600, 170), s * 2));
  }
  // Seven balls (six numbers and the bonus).
  const QColor balls[] = {QColor(0xE0, 0x30, 0x30), QColor(0x20, 0x60, 0xD0), QColor(0x20, 0xA0, 0x40),
                          QColor(0xE0, 0xA0, 0x10), QColor(0xC0, 0x30, 0xC0), QColor(0x10, 0xA0, 0xB0),
                          QColor(0xF0, 0x70, 0x20)};
  for (int i = 0; i < 7; ++i) Ball(p, QPointF(110 + i * 70, 95 + (i % 2) * 18), i == 6 ? 22 : 28, balls[i]);
  // The name and the subtitle.
  QFont title = orvex::JapaneseMinchoFont(64);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0, 0, 0, 120));
  p.drawText(QRect(3, 153, 640, 80), Qt::AlignCenter, kName);
  p.setPen(QColor(0xFF, 0xF4, 0xD0));
  p.drawText(QRect(0, 150, 640, 80), Qt::AlignCenter, kName);
  p.setFont(orvex::JapaneseMinchoFont(24));
  p.setPen(QColor(0xE8, 0xE8, 0xFF));
  p.drawText(QRect(0, 226, 640, 36), Qt::AlignCenter, kSubtitle);
  p.end();
  return img;
}

QImage AboutBackground() {
  QImage img(265, 217, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 265, 217);
  g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  g.setColorAt(1, QColor(0xDD, 0xE6, 0xF8));
  p.fillRect(img.rect(), g);
  // A pale chart along the bottom edge, below the texts of the box.
  p.setPen(QPen(QColor(0xD0, 0xDA, 0xF2), 1));
  for (int x = 15; x < 265; x += 25) p.drawLine(x, 192, x, 212);
  for (int y = 192; y <= 212; y += 10) p.drawLine(8, y, 257, y);
  const QColor lines[] = {QColor(0xF4, 0xB0, 0xB0), QColor(0xB0, 0xC8, 0xF4)};
  for (int s = 0; s < 2; ++s) {
    p.setPen(QPen(lines[s], 1.4));
    p.drawPath(SeriesPath(QRectF(8, 192, 249, 20), s * 3));
  }
  const QColor balls[] = {QColor(0xF0, 0xA0, 0xA0), QColor(0xA0, 0xC0, 0xF0), QColor(0xA0, 0xE0, 0xB0)};
  for (int i = 0; i < 3; ++i) Ball(p, QPointF(200 + i * 22, 30 + (i % 2) * 10), 10, balls[i]);
  p.end();
  return img;
}

QImage Icon() {
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x20, 0x30, 0x60), 2));
  p.setBrush(QColor(0xF4, 0xF7, 0xFF));
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
  p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(9, 48);
  path.lineTo(20, 38);
  path.lineTo(29, 44);
  path.lineTo(40, 26);
  path.lineTo(55, 32);
  p.drawPath(path);
  Ball(p, QPointF(22, 20), 11, QColor(0x20, 0x60, 0xD0));
  Ball(p, QPointF(44, 47), 9, QColor(0x20, 0xA0, 0x40));
  p.end();
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/ui/pictures");
  QDir().mkpath(dir);
  if (orvex::JapaneseMinchoFamily().isEmpty())
    std::fprintf(stderr, "no Japanese Mincho font installed (fonts-ipafont-mincho)\n");
  const bool ok = Opening().save(dir + "/BMPOPENING.png") &&
                  AboutBackground().save(dir + "/ABOUTBACK.png") && Icon().save(dir + "/AMAINICON.png");
  if (!ok) {
    std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir));
    return 1;
  }
  return 0;
}
