#include "widgets/long_text_window.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"
#include "widgets/control_routines.h"

namespace orvex {
namespace {

constexpr int kPanel4Height = 17;
constexpr int kPanel3Width = 17;
constexpr int kPanel1Height = 21;
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;
constexpr int kHintHeight = 580;

std::atomic<bool> unattended{false};

// The lines a text control holds once it has been given these lines, each
// followed by CR LF: a carriage return inside a line ends a line of its own,
// as in the control (CR LF, CR and LF each end one line). What follows a
// piece's last line end is a line too: the empty one when nothing does.
std::vector<std::string> HeldLines(const std::vector<std::string>& pieces) {
  std::vector<std::string> held;
  for (const std::string& piece : pieces) {
    for (std::string& line : SplitLines(piece)) held.push_back(std::move(line));
    if (piece.empty() || piece.back() == '\r' || piece.back() == '\n') held.emplace_back();
  }
  return held;
}

QFrame* MakePanel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::NoFrame);
  return f;
}

}  // namespace

void SetUnattendedWindows(bool on) { unattended = on; }
bool UnattendedWindows() { return unattended; }

TFixFntForm::TFixFntForm(QWidget* owner) : QDialog(owner) {
  setFont(JapaneseFont(FontPitch::Proportional, 12));
  resize(640, 148);
  auto* outer = new QVBoxLayout(this);
  outer->setSizeConstraint(QLayout::SetNoConstraint);  // the size rules decide
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Panel4 = MakePanel(this);
  Panel4->setFixedHeight(kPanel4Height);
  StaticText1 = new QLabel(ToQ(CP932("スクロールバーを使用して下の部分もお読みください。")), Panel4);
  QPalette blue = StaticText1->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  StaticText1->setPalette(blue);
  StaticText1->move(2, 1);
  StaticText1->setVisible(false);
  outer->addWidget(Panel4);

  Panel2 = MakePanel(this);
  auto* middle = new QHBoxLayout(Panel2);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  Panel3 = MakePanel(Panel2);
  Panel3->setFixedWidth(kPanel3Width);
  RichEdit1 = new QPlainTextEdit(Panel2);
  RichEdit1->setFrameShape(QFrame::NoFrame);
  RichEdit1->setMinimumSize(1, 1);
  RichEdit1->setReadOnly(true);
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setFocusPolicy(Qt::ClickFocus);  // never reached by Tab or on opening
  RichEdit1->installEventFilter(this);
  RichEdit1->setFont(JapaneseFont(FontPitch::Fixed, 12));
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  middle->addWidget(Panel3);
  middle->addWidget(RichEdit1);
  outer->addWidget(Panel2, 1);

  Panel1 = MakePanel(this);
  Panel1->setFixedHeight(kPanel1Height);
  lbFontSize = new QLabel(ToQ(CP932("ﾌｫﾝﾄｻｲｽﾞ")), Panel1);
  lbFontSize->setGeometry(4, 3, 60, 16);
  btUp = new QPushButton(ToQ(CP932("▲")), Panel1);
  btUp->setGeometry(66, 0, 24, 21);
  btDown = new QPushButton(ToQ(CP932("▼")), Panel1);
  btDown->setGeometry(92, 0, 24, 21);
  btOk = new QPushButton(ToQ(CP932("O K")), Panel1);
  btOk->setGeometry(283, 0, 75, 21);
  btOk->setDefault(true);
  btOk->setAutoDefault(true);
  outer->addWidget(Panel1);

  connect(btOk, &QPushButton::clicked, this, &TFixFntForm::btOkClick);
  connect(btUp, &QPushButton::clicked, this, &TFixFntForm::btUpClick);
  connect(btDown, &QPushButton::clicked, this, &TFixFntForm::btDownClick);

  CaptionText = FromQ(QCoreApplication::applicationFilePath());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
}

TFixFntForm::~TFixFntForm() = default;

bool TFixFntForm::ScrollHintShown() const { return StaticText1->isVisible(); }

void TFixFntForm::showEvent(QShowEvent* event) {
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
  QDialog::showEvent(event);
}

void TFixFntForm::FormActivate() {
  setWindowTitle(ToQ(CaptionText));
  if (!ShowButtonPanel) Panel1->setFixedHeight(0);

  // The text area takes the form's colour.
  QPalette pal = RichEdit1->palette();
  pal.setColor(QPalette::Base, palette().color(QPalette::Window));
  RichEdit1->setPalette(pal);

  std::vector<std::string> lines;
  SplitByChar(Text, lines, '\n');
  LinesToControlText(lines, RichEdit1);

  const std::vector<std::string> held = HeldLines(lines);
  std::size_t longest = 0;
  for (const auto& line : held) longest = std::max(longest, line.size());
  longest = std::max(longest, CaptionText.size());
  const int lineCount = static_cast<int>(held.size());

  const int ppi = ScreenPixelsPerInch();
  FontSize = std::max(1, FontSize * 96 / ppi);  // a size of 0 would be no font
  textPoints_ = FontSize;
  ApplyTextFont();
  lineHeight_ = PointToPixel(FontSize, ppi);

  const int panel1 = ShowButtonPanel ? kPanel1Height : 0;
  neededHeight_ = static_cast<int>(2 * kPanel4Height + lineCount * lineHeight_ * 1.5 + panel1 +
                                   2 * lineHeight_);
  neededWidth_ = static_cast<int>(kPanel3Width + longest * lineHeight_ * 3.3 * 0.2);
  const int height = std::min(neededHeight_, kMaxHeight);
  const int width = std::min(neededWidth_, kMaxWidth);
  resize(width, height);

  const bool tall = neededHeight_ > kMaxHeight, wide = neededWidth_ > kMaxWidth;
  // A direction the estimate says needs no bar still gets one should the real
  // font not fit after all, so no text is ever out of reach.
  RichEdit1->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  RichEdit1->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);

  lbFontSize->setVisible(ShowFontButtons);
  btUp->setVisible(ShowFontButtons);
  btDown->setVisible(ShowFontButtons);

  if (Position.x() < 0)
    move(CenteredOnScreen(this));
  else
    move(Position);
  KeepOnScreen(this);  // a text at the mouse near an edge, or a screen below 640 x 480
  btOk->move(this->width() / 2 - btOk->width() / 2, 0);

  // The focus starts on the O K button, never in the text (see the header).
  btOk->setFocus(Qt::OtherFocusReason);
  QTimer::singleShot(0, this, &TFixFntForm::AfterShow);
}

void TFixFntForm::AfterShow() {
  activateWindow();
  raise();
  if (neededHeight_ > kHintHeight) {
    StaticText1->setVisible(true);
    QEventLoop wait;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    timer.start(ScrollHintMs);
    wait.exec();
    StaticText1->setVisible(false);
  }
  if (isVisible()) activateWindow();
}

void TFixFntForm::ApplyTextFont() {
  RichEdit1->setFont(
      JapaneseFont(FontPitch::Fixed, PointToPixel(textPoints_, ScreenPixelsPerInch())));
}

void TFixFntForm::keyPressEvent(QKeyEvent* event) {
  // No cancel button: Escape does not close the window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFixFntForm::btOkClick() { close(); }

void TFixFntForm::btUpClick() {
  ++textPoints_;
  ApplyTextFont();
}

void TFixFntForm::btDownClick() {
  if (textPoints_ > 1) {
    --textPoints_;
    ApplyTextFont();
  }
}

void TFixFntForm::RichEdit1Enter() {
  if (ShowButtonPanel) {
    if (!KeepOpen) btOk->setFocus(Qt::OtherFocusReason);
    return;
  }
  btOk->setFocus(Qt::OtherFocusReason);
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

bool TFixFntForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichEdit1 && event->type() == QEvent::FocusIn) {
    // Focus that comes back with the window's activation is no entering.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      RichEdit1Enter();
  }
  return QDialog::eventFilter(watched, event);
}

void ShowFixedFontMessage(const std::string& text, const std::string& caption, int mode,
                          bool keepOpen, int fontSize) {
  if (UnattendedWindows()) {
    Messages().Log(caption + ": " + text);
    return;
  }
  std::string title = caption;
  if (title.empty()) title = FromQ(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  auto* form = new TFixFntForm(nullptr);  // owned by the application
  form->CaptionText = title;
  form->Text = text.empty() ? std::string(" ") : text;
  form->FontSize = fontSize;
  form->KeepOpen = keepOpen;
  if (mode == 0) {
    form->Position = QPoint(-1, 0);
    form->ShowButtonPanel = true;
  } else if (mode == 1) {
    form->Position = QCursor::pos();
    form->ShowButtonPanel = false;
  } else {
    form->Position = QPoint(-1, 0);
    form->ShowButtonPanel = false;
  }
  form->exec();
  delete form;
}

}  // namespace orvex
