/*
 * Paints a splash picture and runs its timed showing once. The first show event queues
 * FormActivate, which waits, fades and posts the close in that order. The fade reads the unchanged
 * working copy and writes the image that the child widget paints. Events are served during the
 * wait and the fade, so the window may be deleted in between.
 */
#include "ui/opening_form.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "platform/qt/screen.h"
#include "ui/pictures.h"

namespace orvex::ui {

void SplashImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (!image.isNull()) p.drawImage(QPoint(0, 0), image);
}

TOpeningForm::TOpeningForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      Image1(new QLabel(this)),
      Image2(new SplashImage(this)) {
  InitPictures();
  setFixedSize(kWidth, kHeight);
  Image1->hide();
  Image1->setPixmap(QPixmap(kOpeningPicture));
  Image2->setGeometry(0, 0, kWidth, kHeight);
  move(CenteredOnScreen(this));
}

TOpeningForm::~TOpeningForm() = default;

void TOpeningForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as a restore after minimising, and
  // must not start the sequence again.
  if (e->spontaneous() || activated_) return;
  activated_ = true;
  // Runs inside the modal loop, once the window is on the screen.
  QTimer::singleShot(0, this, &TOpeningForm::FormActivate);
}

void TOpeningForm::FormActivate() {
  const QSize area = Image2->size();
  working_ = QImage(area, QImage::Format_RGB888);
  working_.fill(Qt::black);
  {
    QPainter p(&working_);
    p.drawPixmap(QRect(QPoint(0, 0), area), Image1->pixmap());  // stretched
  }
  Image2->image = working_.copy();
  Image2->repaint();

  // Becomes null if an event served below deletes the window; members must not be touched after
  // that.
  QPointer<TOpeningForm> self(this);
  WaitSeconds(kWaitSeconds);
  if (!self) return;
  FadeOutSplash();
  if (!self) return;
  working_ = QImage();
  // Queued, so the close runs only after this function has returned.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TOpeningForm::WaitSeconds(int seconds) {
  if (Waiter) {
    Waiter(seconds);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
}

void TOpeningForm::FadeOutSplash() {
  if (working_.isNull()) return;
  QImage& shown = Image2->image;
  // The loops below use one row length for both images, so size and format must match.
  if (shown.size() != working_.size() || shown.format() != working_.format()) shown = working_.copy();
  const int rowBytes = working_.width() * 3;
  QPointer<TOpeningForm> self(this);
  for (int t = 0; t < kFadeSteps; ++t) {
    // Subtracted from the original levels, so steps don't add up: the last takes 70, turning 200
    // into 130 and 50 into 0.
    const int minus = kFadeStep * t;
    for (int y = 0; y < working_.height(); ++y) {
      const uchar* src = working_.constScanLine(y);
      uchar* dst = shown.scanLine(y);
      for (int b = 0; b < rowBytes; ++b) dst[b] = static_cast<uchar>(std::max(0, src[b] - minus));
    }
    Image2->repaint();
    QCoreApplication::processEvents();
    if (!self) return;
  }
}

}  // namespace orvex::ui
