#include "platform/qt/qt_message_sink.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "platform/qt/qt_text.h"

namespace orvex {

QString WrapLongLines(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (metrics.horizontalAdvance(line) <= width) {
      lines << line;
      continue;
    }
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
      piece.setLineWidth(width);
      QString part = line.mid(piece.textStart(), piece.textLength());
      while (part.endsWith(QLatin1Char(' '))) part.chop(1);  // the blank at the break
      lines << part;
    }
    layout.endLayout();
  }
  return lines.join(QLatin1Char('\n'));
}

namespace {

QLabel* TextLabel(QMessageBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

// Gives the text's label the width of its longest line, up to the limit,
// and breaks the lines wider than that.
void FitText(QMessageBox& box, const QString& whole, int limit) {
  QLabel* label = TextLabel(box);
  if (!label) return;
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : whole.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int room = std::max(1, std::min(widest + 2, limit));
  const QString shown = widest + 2 > room ? WrapLongLines(whole, label->font(), room) : whole;
  if (label->text() != shown) label->setText(shown);
  label->setMinimumWidth(room);
}

// QMessageBox caps its own width below what the screen allows (a fraction of
// a wide screen); when its label gets less room than its lines need, the
// lines are broken again to the room it got instead of being cut.
class FittingMessageBox : public QMessageBox {
 public:
  FittingMessageBox(QWidget* parent, const QString& text) : QMessageBox(parent), whole_(text) {
    setTextFormat(Qt::PlainText);  // the text as it stands, never read as markup
    setText(text);
  }

  void FitTo(int limit) { FitText(*this, whole_, limit); }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    FitToRoomGot();
  }

  bool event(QEvent* event) override {
    const bool done = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible()) FitToRoomGot();
    return done;
  }

 private:
  // The label needs more than the box gives it (its lines would run past
  // the box's edge): its lines are broken to the room there is.
  void FitToRoomGot() {
    QLabel* label = TextLabel(*this);
    if (!label || !layout()) return;
    const int excess = layout()->totalMinimumSize().width() - width();
    if (excess > 0) FitTo(label->minimumWidth() - excess);
  }

  QString whole_;
};

}  // namespace

MsgAnswer QtMessageSink::Show(const MessageRequest& request) {
  FittingMessageBox box(QApplication::activeWindow(), ToQ(request.text));
  switch (request.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  QString caption = ToQ(request.caption);
  if (caption.isEmpty()) caption = QApplication::applicationDisplayName();
  box.setWindowTitle(caption);
  // Like the platform's own boxes, a line is broken only when it would not
  // fit on the screen: the text's label is made as wide as its longest line,
  // up to three quarters of the screen; a longer line is broken, never cut.
  const QScreen* screen = QApplication::primaryScreen();
  box.FitTo(screen ? screen->availableGeometry().width() * 3 / 4 : 480);

  struct Choice {
    QMessageBox::StandardButton button;
    const char* utf8;
    MsgAnswer answer;
  };
  static const Choice ok{QMessageBox::Ok, "OK", MsgAnswer::Ok};
  static const Choice cancel{QMessageBox::Cancel, "キャンセル", MsgAnswer::Cancel};
  static const Choice yes{QMessageBox::Yes, "はい(&Y)", MsgAnswer::Yes};
  static const Choice no{QMessageBox::No, "いいえ(&N)", MsgAnswer::No};
  std::vector<Choice> choices;
  MsgAnswer escape = MsgAnswer::Cancel;
  switch (request.buttons) {
    case MsgButtons::Ok: choices = {ok}; escape = MsgAnswer::Ok; break;
    case MsgButtons::OkCancel: choices = {ok, cancel}; break;
    case MsgButtons::YesNo: choices = {yes, no}; escape = MsgAnswer::No; break;
    case MsgButtons::YesNoCancel: choices = {yes, no, cancel}; break;
  }
  QMessageBox::StandardButtons all;
  for (const Choice& c : choices) all |= c.button;
  box.setStandardButtons(all);
  for (const Choice& c : choices) box.button(c.button)->setText(QString::fromUtf8(c.utf8));
  box.setDefaultButton(choices.front().button);

  const int pressed = box.exec();
  for (const Choice& c : choices)
    if (pressed == c.button) return c.answer;
  return escape;
}

void QtMessageSink::Log(const std::string& line) { log_.Log(line); }

}  // namespace orvex
