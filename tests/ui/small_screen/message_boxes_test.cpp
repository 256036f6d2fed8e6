// The message boxes on the test screen (640 x 480, and the usual screens of
// the AnyScreen runs, where Qt caps a box below three quarters of the
// screen): every line is shown whole, a line too long for the box being
// broken, never cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>

#include "core/draws/draw_checks.h"
#include "core/text/cp932.h"
#include "platform/qt/qt_message_sink.h"
#include "platform/qt/qt_text.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

struct Shown {
  QString text;
  int labelWidth = 0, labelHeight = 0;
  qreal widestLine = 0, neededHeight = 0;  // the text laid out as the label lays it out
  QRect outer, label, box;
};

Shown ShowAndLook(const std::string& text) {
  Shown seen;
  testing::WhenShown<QMessageBox>([&seen](QMessageBox* box) {
    QCoreApplication::processEvents();
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    seen.text = label->text();
    seen.labelWidth = label->contentsRect().width();
    seen.labelHeight = label->contentsRect().height();
    QString laid = seen.text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(seen.labelWidth);
      line.setPosition(QPointF(0, seen.neededHeight));
      seen.neededHeight += line.height();
      seen.widestLine = std::max(seen.widestLine, line.naturalTextWidth());
    }
    layout.endLayout();
    seen.outer = box->frameGeometry();
    seen.label = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
    seen.box = box->rect();
    box->buttons().front()->click();
  });
  QtMessageSink sink;
  MessageRequest request;
  request.text = text;
  request.icon = MsgIcon::Error;
  sink.Show(request);
  return seen;
}

// The text without the line breaks and the blanks at them.
QString Joined(QString text) { return text.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')); }

TEST(AnyScreen, AMessageBoxLineWiderThanTheBoxIsBrokenNeverCut) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::string repair = DrawFileRepairHint("OL6.dat", 1);
  const std::string cases[] = {
      // The start-up box of a damaged draw file.
      DrawFileFaultText("OL6.dat", DrawTableFault{}) + "\n" + repair,
      // Longer than three quarters of any screen.
      repair + repair + repair + repair,
      // A run with no place to break (a path).
      "/" + std::string(400, 'x') + "/OL6.dat",
  };
  for (const std::string& text : cases) {
    const Shown seen = ShowAndLook(text);
    SCOPED_TRACE(seen.text.toStdString());
    EXPECT_LE(seen.widestLine, seen.labelWidth);
    EXPECT_LE(seen.neededHeight, seen.labelHeight + 1);
    EXPECT_TRUE(seen.box.contains(seen.label)) << seen.label.right() << " in " << seen.box.width();
    EXPECT_EQ(Joined(seen.text), Joined(ToQ(text)));
    EXPECT_TRUE(screen.contains(seen.outer)) << seen.outer.width() << "x" << seen.outer.height();
  }
}

TEST(AnyScreen, AMessageBoxLineThatFitsTheScreenStaysWhole) {
  const std::string line = CP932("インターネットへのアクセスまたは、過去データの収集に失敗しました。");
  const Shown seen = ShowAndLook(line);
  EXPECT_EQ(seen.text, ToQ(line));
  EXPECT_LE(seen.widestLine, seen.labelWidth);
}

}  // namespace
}  // namespace orvex
