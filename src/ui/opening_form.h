// TOpeningForm: the splash window. Borderless, 640 x 480, centred on the
// screen; it shows the picture "BMPOPENING" stretched to the window, waits
// about four seconds while the application serves its events, darkens the
// picture in 15 quick steps and closes itself. The caller shows it modally:
//
//   TOpeningForm splash(mainWindow);
//   splash.exec();
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;

namespace orvex::ui {

// The widget that shows the splash's current image, unscaled, at its top-left.
class SplashImage : public QWidget {
  Q_OBJECT

 public:
  explicit SplashImage(QWidget* parent) : QWidget(parent) {}
  QImage image;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TOpeningForm : public QDialog {
  Q_OBJECT

 public:
  explicit TOpeningForm(QWidget* owner);
  ~TOpeningForm() override;

  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kWaitSeconds = 4;
  static constexpr int kFadeSteps = 15;
  static constexpr int kFadeStep = 5;  // levels of 255 darker per step

  QLabel* Image1;       // hidden; its pixmap holds the picture
  SplashImage* Image2;  // fills the window and shows the picture

  // The wait of WaitSeconds. Empty: a local event loop serves the
  // application's events for that many seconds. Tests put one here that
  // waits for nothing.
  std::function<void(int seconds)> Waiter;

  void WaitSeconds(int seconds);
  // Steps t = 0..14: every byte of the shown image := the working copy's byte
  // minus 5t, not below 0; repaint and serve the events after each step.
  void FadeOutSplash();

  // Activation: the 24-bit working copy of the picture stretched to Image2,
  // shown; the wait, the fade, the working copy freed and a close posted.
  void FormActivate();

  // The 24-bit working copy (null outside the showing) and the shown image.
  const QImage& WorkingCopy() const { return working_; }
  const QImage& ShownImage() const { return Image2->image; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QImage working_;
  bool activated_ = false;
};

}  // namespace orvex::ui
