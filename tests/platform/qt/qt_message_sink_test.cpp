/*
 * Shows real message boxes through QtMessageSink and checks their captions, text format, layout
 * and returned answers, then tests WrapLongLines on its own. Show does not return until its box is
 * answered, so each test first arms a WhenShown handler, which inspects the box and clicks a
 * button from inside the box's event loop. The values it stored are compared after Show has
 * returned.
 */
#include "platform/qt/qt_message_sink.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

// Presses the button with the given caption in the next message box and
// records what the box showed.
struct Answerer {
  QString title, text;
  QStringList buttons;
  // Call this before Show. The handler runs later and writes into this object, which must
  // therefore outlive the box.
  void Press(const char* utf8) {
    const QString caption = QString::fromUtf8(utf8);
    testing::WhenShown<QMessageBox>([this, caption](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      // All captions are collected before the click, because the click ends the box. When no
      // caption matches, nothing is clicked and the box stays open.
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == caption) b->click();
    });
  }
};

TEST(QtMessageSink, ShowsJapaneseButtonsAndReturnsThePressedOne) {
  QtMessageSink sink;
  struct Case {
    MsgButtons buttons;
    const char* press;
    MsgAnswer expected;
  };
  const Case cases[] = {
      {MsgButtons::YesNo, "いいえ(&N)", MsgAnswer::No},
      {MsgButtons::YesNo, "はい(&Y)", MsgAnswer::Yes},
      {MsgButtons::OkCancel, "キャンセル", MsgAnswer::Cancel},
      {MsgButtons::Ok, "OK", MsgAnswer::Ok},
  };
  for (const Case& c : cases) {
    // A fresh Answerer for each case keeps the captions of earlier boxes out of the list.
    Answerer a;
    a.Press(c.press);
    MessageRequest req;
    req.text = CP932("データが有りますが、この行を本当に削除しますか？");
    req.caption = CP932("確認");
    req.icon = MsgIcon::Warning;
    req.buttons = c.buttons;
    EXPECT_EQ(sink.Show(req), c.expected) << c.press;
    EXPECT_EQ(a.text, ToQ(req.text));
    EXPECT_EQ(a.title, QString::fromUtf8("確認"));
    EXPECT_TRUE(a.buttons.contains(QString::fromUtf8(c.press)));
  }
}

TEST(QtMessageSink, ShowsTheTextAsItStands) {
  // Message texts may quote what a server sent; like the platform's message
  // boxes, the box shows markup as plain text.
  QtMessageSink sink;
  // Starts with a different value than the expected one, so the check passes only if the handler
  // really read the box.
  Qt::TextFormat format = Qt::RichText;
  testing::WhenShown<QMessageBox>([&](QMessageBox* box) {
    format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  MessageRequest req;
  req.text = "<html><b>404</b> Not Found</html>";
  EXPECT_EQ(sink.Show(req), MsgAnswer::Ok);
  EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtMessageSink, LinesThatFitTheScreenAreNotBroken) {
  // The box is as wide as its longest line (about 540 pixels here), so no
  // line wraps in the middle of a word.
  QtMessageSink sink;
  const QString longest = QString::fromUtf8(
      "設定方法については、「ネットワーク設定」画面の[？]ボタンと[FAQ]ボタンをクリック");
  int labelWidth = 0, lineWidth = 0, labelHeight = 0, lineSpacing = 0;
  // Measured while the box is up and with the label's own font, so the comparison holds for
  // whichever font the platform picks.
  testing::WhenShown<QMessageBox>([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    labelWidth = label->width();
    labelHeight = label->height();
    lineWidth = metrics.horizontalAdvance(longest);
    lineSpacing = metrics.lineSpacing();
    box->button(QMessageBox::Ok)->click();
  });
  MessageRequest req;
  req.text = CP932("インターネットへのアクセスまたは、過去データの収集に失敗しました。\n") +
             FromQ(longest);
  sink.Show(req);
  EXPECT_GE(labelWidth, lineWidth);
  // Two lines take about two line spacings; a single wrap would add a third and reach the limit.
  EXPECT_LT(labelHeight, 3 * lineSpacing);  // two lines, none wrapped
}

TEST(WrapLongLines, BreaksOnlyWhatIsTooWideAndKeepsEveryCharacter) {
  const QFont font;
  const QFontMetrics metrics(font);
  // The limit is derived from the font in use: twenty "x" wide, so the run of sixty needs at least
  // three lines whatever the font.
  const int width = metrics.horizontalAdvance(QStringLiteral("x")) * 20;
  struct Case {
    const char* what;
    QString text;
    // False for the Japanese text and the run of "x", which hold no spaces and can only be broken
    // inside the run.
    bool words;  // every piece is whole words of the line
  };
  const Case cases[] = {
      {"fits", QStringLiteral("short line\nnext"), true},
      {"words", QStringLiteral("draw_csv to-dat 6 OL6.csv then start the program again"), true},
      {"japanese", QString::fromUtf8("過去データのCSVファイルから作り直して下さい。もう一度起動して下さい。"), false},
      {"no break", QString(60, QLatin1Char('x')), false},
  };
  for (const Case& c : cases) {
    const QString wrapped = WrapLongLines(c.text, font, width);
    QString joined = wrapped;
    // A break may stand in place of a space or be added between characters, so both are removed
    // from both sides before comparing. remove() edits in place, hence the copies.
    EXPECT_EQ(joined.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
              QString(c.text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')))
        << c.what;
    for (const QString& line : wrapped.split(QLatin1Char('\n'))) {
      EXPECT_LE(metrics.horizontalAdvance(line), width) << c.what << ": " << line.toStdString();
      if (c.words)
        for (const QString& word : line.split(QLatin1Char(' ')))
          EXPECT_TRUE(c.text.split(QRegularExpression(QStringLiteral("[ \n]"))).contains(word))
              << c.what << ": " << word.toStdString();
    }
  }
  // The comparison in the loop ignores line breaks; this one proves that text that fits comes back
  // unchanged, its own line break included.
  EXPECT_EQ(WrapLongLines(QStringLiteral("short line\nnext"), font, width),
            QStringLiteral("short line\nnext"));
}

}  // namespace
}  // namespace orvex
