#include "widgets/timed_popup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"

namespace orvex {
namespace {

// The static text of the pop-up: its lines are drawn one line height apart
// (the point size in pixels), as the window's size was computed, whatever
// line spacing the font itself would ask for.
class PopText : public QLabel {
 public:
  explicit PopText(QWidget* parent) : QLabel(parent) {}
  int lineHeight = 12;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = text().split(QLatin1Char('\n'));
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(QRect(0, i * lineHeight, width(), lineHeight), h | Qt::AlignVCenter | Qt::TextDontClip,
                 lines[i]);
  }
};

// Splits a line into pieces ending where a break may follow: before each
// "■" (when with_mark) or after each blank (half-width, or the full-width
// one) otherwise. The pieces put together give the line.
std::vector<std::string> BreakPieces(const std::string& line, bool at_mark) {
  static const std::string mark = CP932("■");
  static const std::string wide_blank = CP932("　");
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t n = std::max<std::size_t>(1, cp932::CharLength(line, i));
    const std::string ch = line.substr(i, n);
    if (at_mark && ch == mark && !current.empty()) {
      pieces.push_back(std::move(current));
      current.clear();
    }
    current += ch;
    if (!at_mark && (ch == " " || ch == wide_blank)) {
      pieces.push_back(std::move(current));
      current.clear();
    }
    i += n;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

}  // namespace

std::vector<std::string> WrapToWidth(const std::vector<std::string>& lines, int maxWidth,
                                     const std::function<int(const std::string&)>& width) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (width(line) <= maxWidth) {
      out.push_back(line);
      continue;
    }
    std::vector<std::string> pieces;
    for (std::string& segment : BreakPieces(line, true)) {
      if (width(segment) <= maxWidth) {
        pieces.push_back(std::move(segment));
      } else {
        for (std::string& word : BreakPieces(segment, false)) pieces.push_back(std::move(word));
      }
    }
    std::string current;
    for (std::string& piece : pieces) {
      if (!current.empty() && width(current + piece) > maxWidth) {
        out.push_back(std::move(current));
        current.clear();
      }
      current += piece;
    }
    if (!current.empty()) out.push_back(std::move(current));
  }
  return out;
}

TMsgPopForm::TMsgPopForm(QWidget* owner)
    : QDialog(owner),
      stMsg(new PopText(this)),
      btNoMore(new QPushButton(ToQ(CP932("今後、このメッセージを表示しない")), this)) {
  btNoMore->resize(201, 25);
  connect(btNoMore, &QPushButton::clicked, this, &TMsgPopForm::btNoMoreClick);
  connect(this, &QDialog::finished, this, [this] {
    if (FreeOnClose) deleteLater();
  });
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));  // green
  setPalette(pal);
  stMsg->setAutoFillBackground(true);
  QPalette tip = stMsg->palette();
  tip.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
  stMsg->setPalette(tip);
  stMsg->setFont(JapaneseFont(FontPitch::Proportional, 12));
  setFont(JapaneseFont(FontPitch::Proportional, 12));
  ApplyDefaults();
}

TMsgPopForm::TMsgPopForm(QWidget* owner, unsigned char* result) : TMsgPopForm(owner) {
  NoMoreResult = result;
  if (NoMoreResult) *NoMoreResult = 0;
}

TMsgPopForm::~TMsgPopForm() = default;

void TMsgPopForm::ApplyDefaults() {
  FreeOnClose = false;
  Msg.clear();
  FontSize = 9;
  ShowTimeMs = 3000;
  Margin = 3;
  stMsg->move(3, 3);
  stMsg->setText(QString());
  stMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  ShowNoMore = false;
  btNoMore->setVisible(false);
}

void TMsgPopForm::SetCaption(const std::string& caption) { setWindowTitle(ToQ(caption)); }

void TMsgPopForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  // Sized before it is first drawn; the wait runs from the event loop. The
  // lines are the ones a list control holds for the text.
  const std::vector<std::string> wholeLines = SplitLines(Msg);
  const int ppi = ScreenPixelsPerInch();
  const int lineHeight = PointToPixel(FontSize, ppi);
  stMsg->setFont(JapaneseFont(FontPitch::Proportional, std::max(1, lineHeight)));
  static_cast<PopText*>(stMsg)->lineHeight = lineHeight;
  Qt::Alignment a = Qt::AlignLeft;
  if (MsgAlignment == TextAlignment::Right) a = Qt::AlignRight;
  if (MsgAlignment == TextAlignment::Center) a = Qt::AlignHCenter;
  stMsg->setAlignment(a | Qt::AlignTop);
  stMsg->move(Margin, Margin);

  // The first line of greatest byte length is measured for the width. A text
  // wider than the screen is wrapped to it first, and then its widest line
  // gives the width.
  const QFontMetrics metrics(stMsg->font());
  const auto measure = [&metrics](const std::string& text) { return metrics.horizontalAdvance(ToQ(text)); };
  const int room = AvailableArea().width() - 2 * Margin;
  std::vector<std::string> lines = WrapToWidth(wholeLines, room, measure);
  int width = 0;
  if (lines.size() != wholeLines.size()) {
    for (const std::string& line : lines) width = std::max(width, measure(line));
  } else if (!lines.empty()) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i].size() > lines[longest].size()) longest = i;
    width = measure(lines[longest]);
  }
  const int height = static_cast<int>(lines.size()) * lineHeight;
  stMsg->resize(width, height);
  std::string shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) shown += '\n';
    shown += lines[i];
  }
  stMsg->setText(ToQ(shown));
  stMsg->setVisible(height > 0);

  btNoMore->setVisible(ShowNoMore);
  const int band = std::max(Margin, ShowNoMore ? btNoMore->height() : 0);
  const QSize client(width + 2 * Margin, height + Margin + band);
  setFixedSize(client);
  if (ShowNoMore) btNoMore->move(0, client.height() - band);
  move(CenteredOnScreen(this));
  KeepOnScreen(this);
  QTimer::singleShot(0, this, &TMsgPopForm::FormActivate);
}

void TMsgPopForm::FormActivate() {
  activateWindow();
  raise();
  update();
  repaint();

  if (ShowTimeMs > 0 && !(ShowNoMore && noMoreClicked_)) {
    QEventLoop wait;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the pop-up must stay its full time.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    if (ShowNoMore) connect(btNoMore, &QPushButton::clicked, &wait, &QEventLoop::quit);
    timer.start(ShowTimeMs);
    wait.exec();
  } else {
    QCoreApplication::processEvents();
  }
  if (!isVisible()) return;  // closed meanwhile
  closedByTimer_ = true;
  QMetaObject::invokeMethod(this, [this] { done(0); }, Qt::QueuedConnection);
}

void TMsgPopForm::btNoMoreClick() {
  noMoreClicked_ = true;
  if (NoMoreResult) *NoMoreResult = 1;  // a window without a result byte only ends its wait
}

void TMsgPopForm::keyPressEvent(QKeyEvent* event) {
  // The pop-up has no cancel: Escape does not close it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

int ShowPopMessage(const std::string& text, int showTimeMs, int fontSize, int margin,
                   TextAlignment alignment, bool showButton) {
  unsigned char result = 0;
  QWidget* owner = nullptr;  // owned by the application
  TMsgPopForm* form = showButton ? new TMsgPopForm(owner, &result) : new TMsgPopForm(owner);
  form->Msg = text;
  form->ShowTimeMs = showTimeMs;
  form->FontSize = fontSize;
  form->Margin = margin;
  form->MsgAlignment = alignment;
  form->ShowNoMore = showButton;
  form->exec();
  delete form;
  return result;
}

}  // namespace orvex
