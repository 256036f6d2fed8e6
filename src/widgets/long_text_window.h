// TFixFntForm: the long-text window. A read-only text in the fixed-pitch
// Japanese font; the window's size follows the text (byte widths and the font
// size, not font metrics) up to 640 x 480 pixels of client area. Created for
// one message by ShowFixedFontMessage, shown modally and deleted.
//
// Without the button panel the window closes as soon as the user clicks into
// its text (a window shown at the mouse goes away with the next click). The
// text therefore never takes the focus by itself when the window opens: the
// focus starts on the (possibly folded) O K button, so Enter closes it too.
#pragma once

#include <QDialog>
#include <QPoint>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace orvex {

class TFixFntForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFixFntForm(QWidget* owner);
  ~TFixFntForm() override;

  std::string Text;          // CP932; line feeds separate the lines
  std::string CaptionText;   // the executable's full path by default
  bool ShowFontButtons = false;
  int FontSize = 9;          // points; scaled to the screen at activation
  bool ShowButtonPanel = false;
  QPoint Position{-1, 0};    // x below 0: centred on the screen
  bool KeepOpen = false;
  int ScrollHintMs = 2000;   // how long the scroll hint shows

  // Components.
  QFrame* Panel4;
  QLabel* StaticText1;
  QFrame* Panel2;
  QFrame* Panel3;
  QPlainTextEdit* RichEdit1;
  QFrame* Panel1;
  QLabel* lbFontSize;
  QPushButton* btUp;
  QPushButton* btDown;
  QPushButton* btOk;

  // What the activation computed (pixels), for the callers' layout and tests.
  int NeededWidth() const { return neededWidth_; }
  int NeededHeight() const { return neededHeight_; }
  int LineHeight() const { return lineHeight_; }
  // The text font's size in points now (the buttons change it).
  int TextFontPoints() const { return textPoints_; }
  // True while the scroll hint is up.
  bool ScrollHintShown() const;

  void btOkClick();
  void btUpClick();
  void btDownClick();
  void RichEdit1Enter();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void AfterShow();
  void ApplyTextFont();

  bool activated_ = false;
  int neededWidth_ = 0;
  int neededHeight_ = 0;
  int lineHeight_ = 0;
  int textPoints_ = 9;
};

// Shows text (a single blank when empty) with the caption (the executable's
// name without folder and extension when empty). Mode 0: centred with the
// button panel; mode 1: top-left corner at the mouse cursor, no button panel;
// any other mode: centred, no button panel. keepOpen keeps the focus in the
// text when it is entered with the panel shown; fontSize in points.
// In unattended runs (SetUnattendedWindows) the window, which never closes by
// itself, is not shown: the text goes to the message log instead.
void ShowFixedFontMessage(const std::string& text, const std::string& caption, int mode,
                          bool keepOpen, int fontSize);

// Unattended runs (the batch run) open no window that waits for the user.
void SetUnattendedWindows(bool unattended);
bool UnattendedWindows();

}  // namespace orvex
