#include "platform/qt/qt_message_sink.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/qt/qt_text.h"

namespace orvex {

MsgAnswer QtMessageSink::Show(const MessageRequest& request) {
  QMessageBox box(QApplication::activeWindow());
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
  box.setTextFormat(Qt::PlainText);  // the text as it stands, never read as markup
  box.setText(ToQ(request.text));
  // Like the platform's own boxes, a line is broken only when it would not
  // fit on the screen: the text's label is made as wide as its longest line.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = QApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
    label->setMinimumWidth(std::min(widest + 2, limit));
  }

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
