#include <gtest/gtest.h>

#include <QCursor>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "qt_test_app.h"
#include "widgets/control_routines.h"
#include "widgets/long_text_window.h"
#include "widgets/timed_popup.h"

namespace orvex {
namespace {

using testing::WhenShown;

// ---- the timed pop-up --------------------------------------------------

TEST(MsgPop, ClosesItselfAfterItsTime) {
  for (int ms : {300, 0, -5}) {
    QElapsedTimer t;
    t.start();
    bool seen = false;
    WhenShown<TMsgPopForm>([&](TMsgPopForm*) { seen = true; }, 2000);
    EXPECT_EQ(ShowPopMessage(CP932("保存しました"), ms, 9, 3, TextAlignment::Center, false), 0);
    const qint64 took = t.elapsed();
    EXPECT_GE(took, std::max(ms, 0) - 5) << ms;
    // It must close by itself; the bound only catches a window that never does.
    EXPECT_LT(took, std::max(ms, 0) + 10000) << ms;
    EXPECT_TRUE(seen || ms <= 0);
  }
}

TEST(MsgPop, GeometryFollowsTheLinesAndMargins) {
  SetScreenPixelsPerInch(96);
  {
    // Empty text: the margins only, and still a wait.
    TMsgPopForm f(nullptr);
    f.Msg = "";
    f.Margin = 7;
    f.ShowTimeMs = 100;
    QElapsedTimer t;
    t.start();
    f.exec();
    EXPECT_GE(t.elapsed(), 95);
    EXPECT_EQ(f.size(), QSize(14, 14));
    EXPECT_TRUE(f.ClosedByTimer());
  }
  {
    // Three lines (CR LF, LF) at 9 pt = 12 px each; the first of the two
    // longest lines (in bytes: the kanji line has 4 bytes) sets the width.
    TMsgPopForm f(nullptr);
    f.Msg = CP932("ab\r\n日本\nxy");
    f.Margin = 10;
    f.ShowTimeMs = 50;
    f.exec();
    EXPECT_EQ(f.stMsg->height(), 3 * 12);
    EXPECT_EQ(f.stMsg->pos(), QPoint(10, 10));
    EXPECT_EQ(f.height(), 36 + 10 + 10);
    EXPECT_EQ(f.stMsg->width(), QFontMetrics(f.stMsg->font()).horizontalAdvance(ToQ(CP932("日本"))));
    EXPECT_EQ(f.width(), f.stMsg->width() + 20);
  }
  // Lines of equal byte length: the first is measured, however wide it draws.
  for (const char* text : {"iiii\nWWWW", "WWWW\niiii"}) {
    TMsgPopForm f(nullptr);
    f.Msg = text;
    f.ShowTimeMs = 10;
    f.exec();
    const QFontMetrics m(f.stMsg->font());
    EXPECT_EQ(f.stMsg->width(), m.horizontalAdvance(QString::fromLatin1(text, 4))) << text;
  }
  SetScreenPixelsPerInch(0);
}

// Shows the pop-up with its button and a wait of 10 s, clicks the button
// 50 ms after it appears, and gives the milliseconds until it closed.
qint64 ExecClickingNoMore(TMsgPopForm& f) {
  f.ShowNoMore = true;
  f.ShowTimeMs = 10000;
  WhenShown<TMsgPopForm>([](TMsgPopForm* p) {
    QTimer::singleShot(50, p, [p] { p->btNoMore->click(); });
  });
  QElapsedTimer t;
  t.start();
  f.exec();
  return t.elapsed();
}

TEST(MsgPop, NoMoreButtonEndsTheWaitAndSetsTheResult) {
  // With a result byte: cleared by the constructor, set by the click.
  unsigned char result = 7;
  {
    TMsgPopForm f(nullptr, &result);
    EXPECT_EQ(result, 0);
    f.Msg = "x";
    EXPECT_LT(ExecClickingNoMore(f), 5000);
    EXPECT_EQ(f.height(), 12 + 3 + 25);  // the button's band
  }
  EXPECT_EQ(result, 1);
  // Without one (first constructor): the click only ends the wait.
  TMsgPopForm f(nullptr);
  EXPECT_LT(ExecClickingNoMore(f), 5000);
}

TEST(MsgPop, FreeOnCloseWithTheCreatorDeletingIsOneFree) {
  QPointer<TMsgPopForm> p = new TMsgPopForm(nullptr);
  p->FreeOnClose = true;
  p->ShowTimeMs = 10;
  p->exec();
  delete p.data();  // the creator's delete; the scheduled one must not follow
  testing::Pump(30);
  EXPECT_TRUE(p.isNull());

  QPointer<TMsgPopForm> q = new TMsgPopForm(nullptr);
  q->FreeOnClose = true;
  q->ShowTimeMs = 10;
  q->exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(q.isNull());  // freed by closing alone
}

// ---- the long-text window ------------------------------------------------

struct FixCase {
  std::string text;
  std::string caption;
  bool panel;
  int points;
  int ppi;
  int scaledPoints;
  int lineHeight;
  int width;
  int height;
};

TEST(FixFnt, SizeRulesFromByteWidths) {
  const std::string longLine(100, 'x');
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += "line\n";
  tall += "end";
  const FixCase cases[] = {
      // 1 line of 5 bytes, 9 pt at 96 ppi: line height 12;
      // height 34 + 1*12*1.5 + 21 + 24 = 97; width 17 + 5*12*0.66 = 56.6
      {"hello", "", true, 9, 96, 9, 12, 56, 97},
      // the caption (10 bytes) is longer than the text, and no panel
      {"a", "0123456789", false, 9, 96, 9, 12, 96, 76},
      // full-width characters count two bytes each
      {CP932("日本語"), "", false, 9, 96, 9, 12, 64, 76},
      // CR LF line ends: the lines counted are the ones the text area holds
      // ("ab", "", "cd"), without the carriage returns
      {"ab\r\ncd", "", false, 9, 96, 9, 12, 32, 112},
      // 9 pt at 120 ppi becomes 7 pt: line height 7*120/72 = 11;
      // height 34 + 16.5 + 21 + 22 = 93.5
      {"hello", "", true, 9, 120, 7, 11, 53, 93},
      // 1 pt at 200 ppi would become 0 pt: it stays 1 (line height 2)
      {"x", "", false, 1, 200, 1, 2, 18, 41},
      // capped at 640 x 480
      {longLine, "", false, 9, 96, 9, 12, 640, 76},
      {tall, "", false, 9, 96, 9, 12, 17 + 31, 480},
  };
  for (const FixCase& c : cases) {
    SetScreenPixelsPerInch(c.ppi);
    TFixFntForm f(nullptr);
    f.Text = c.text;
    f.CaptionText = c.caption;
    f.ShowButtonPanel = c.panel;
    f.FontSize = c.points;
    f.ScrollHintMs = 1;
    f.show();
    testing::Pump(10);
    EXPECT_EQ(f.FontSize, c.scaledPoints) << c.text;
    EXPECT_EQ(f.LineHeight(), c.lineHeight) << c.text;
    EXPECT_EQ(std::min(f.NeededWidth(), 640), c.width) << c.text;
    EXPECT_EQ(std::min(f.NeededHeight(), 480), c.height) << c.text;
    EXPECT_EQ(f.size(), QSize(c.width, c.height));
    f.close();
  }
  SetScreenPixelsPerInch(0);
}

TEST(FixFnt, ScrollBarsAndTheHint) {
  auto textOfLines = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "row\n";
    return t;
  };
  SetScreenPixelsPerInch(96);
  // 9 pt: height = 34 + n*18 + 21 + 24 = 79 + 18n; 23 lines need 493
  // (bar, no hint), 29 lines need 601 (bar and hint).
  struct Case {
    int lines;
    bool bar;
    bool hint;
  };
  for (const Case& c : {Case{20, false, false}, Case{23, true, false}, Case{29, true, true}}) {
    TFixFntForm f(nullptr);
    f.Text = textOfLines(c.lines);
    f.ShowButtonPanel = true;
    f.ScrollHintMs = 300;
    bool hintSeen = false;
    QTimer::singleShot(150, &f, [&] {
      hintSeen = f.ScrollHintShown();
      f.close();
    });
    f.exec();
    EXPECT_EQ(f.RichEdit1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.bar) << c.lines;
    EXPECT_EQ(hintSeen, c.hint) << c.lines;
    EXPECT_FALSE(f.ScrollHintShown());
  }
  SetScreenPixelsPerInch(0);
}

TEST(FixFnt, WindowAtTheMouseStaysOpenUntilAClickIntoTheText) {
  TFixFntForm f(nullptr);
  f.Text = "factor 1\nfactor 2";
  f.Position = QPoint(40, 30);
  f.ShowButtonPanel = false;
  bool openAfterShow = false, textHadFocus = true;
  QTimer::singleShot(300, &f, [&] {
    openAfterShow = f.isVisible();
    textHadFocus = f.RichEdit1->hasFocus();
    QTest::mouseClick(f.RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  });
  QTimer::singleShot(3000, &f, [&] { f.done(99); });  // safety net
  const int r = f.exec();
  EXPECT_TRUE(openAfterShow);
  EXPECT_FALSE(textHadFocus);
  EXPECT_NE(r, 99);  // closed by the click, not by the safety net
  EXPECT_EQ(f.pos(), QPoint(40, 30));
}

TEST(FixFnt, WithThePanelTheTextDoesNotCloseIt) {
  for (bool keepOpen : {false, true}) {
    TFixFntForm f(nullptr);
    f.Text = "forecast";
    f.ShowButtonPanel = true;
    f.KeepOpen = keepOpen;
    bool open = false;
    QWidget* focus = nullptr;
    QTimer::singleShot(100, &f, [&] {
      QTest::mouseClick(f.RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      testing::Pump(50);
      open = f.isVisible();
      focus = QApplication::focusWidget();
      f.btOk->click();
    });
    f.exec();
    EXPECT_TRUE(open);
    if (keepOpen)
      EXPECT_EQ(focus, f.RichEdit1);
    else
      EXPECT_EQ(focus, f.btOk);
  }
}

TEST(FixFnt, EscapeDoesNotCloseIt) {
  // The window has no cancel button: O K, Enter, the close box or (without the
  // button panel) a click into the text close it, Escape does not.
  for (bool panel : {true, false}) {
    TFixFntForm f(nullptr);
    f.Text = "help";
    f.ShowButtonPanel = panel;
    bool openAfterEscape = false;
    QTimer::singleShot(100, &f, [&] {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Escape);
      testing::Pump(30);
      openAfterEscape = f.isVisible();
      f.btOk->click();
    });
    QTimer::singleShot(3000, &f, [&] { f.done(99); });  // safety net
    f.exec();
    EXPECT_TRUE(openAfterEscape) << panel;
  }
}

TEST(FixFnt, FixedFontIsAnInstalledJapaneseFamilyAndTheDownButtonStopsAtOne) {
  TFixFntForm f(nullptr);
  f.FontSize = 9;
  f.ShowButtonPanel = true;
  f.ShowFontButtons = true;
  f.show();
  testing::Pump(10);
  // IPAGothic is installed by the set-up script; its half-width characters
  // share one advance and a kanji takes two of them (a dual-width font).
  // Under a Japanese locale fontconfig gives the font its Japanese name.
  const QString family = QFontInfo(f.RichEdit1->font()).family();
  EXPECT_TRUE(family == "IPAGothic" || family == QString::fromUtf8("IPAゴシック")) << family.toStdString();
  const QFontMetrics m(f.RichEdit1->font());
  EXPECT_EQ(m.horizontalAdvance('i'), m.horizontalAdvance('W'));
  EXPECT_EQ(m.horizontalAdvance(ToQ(CP932("日"))), 2 * m.horizontalAdvance('W'));
  EXPECT_TRUE(f.btDown->isVisible());
  for (int i = 0; i < 12; ++i) f.btDown->click();
  EXPECT_EQ(f.TextFontPoints(), 1);
  f.btUp->click();
  EXPECT_EQ(f.TextFontPoints(), 2);
  f.close();
}

TEST(FixFnt, ShowFixedFontMessageDefaults) {
  std::string caption, text;
  bool panel = false;
  int lines = -1;
  WhenShown<TFixFntForm>([&](TFixFntForm* f) {
    caption = f->CaptionText;
    text = f->Text;
    panel = f->ShowButtonPanel;
    lines = f->RichEdit1->document()->isEmpty() ? 0 : f->RichEdit1->blockCount();
    f->btOk->click();
  });
  ShowFixedFontMessage("", "", 0, false, 9);
  EXPECT_EQ(caption, "widgets_tests");  // the program's name without folder
  EXPECT_EQ(text, " ");
  EXPECT_TRUE(panel);
  EXPECT_EQ(lines, 0);  // a lone blank makes no line

  // Mode 1: top-left corner at the mouse, no button panel; other modes:
  // centred, no button panel.
  struct ModeCase {
    int mode;
    bool atMouse;
  };
  for (const ModeCase& m : {ModeCase{1, true}, ModeCase{2, false}}) {
    QCursor::setPos(50, 40);
    QPoint pos, expected;
    bool panelShown = true;
    WhenShown<TFixFntForm>([&](TFixFntForm* f) {
      panelShown = f->ShowButtonPanel || f->Panel1->height() > 0;
      pos = f->pos();
      expected = m.atMouse ? QCursor::pos() : CenteredOnScreen(f);
      f->btOk->click();
    });
    ShowFixedFontMessage("x", "c", m.mode, false, 9);
    EXPECT_FALSE(panelShown) << m.mode;
    EXPECT_EQ(pos, expected) << m.mode;
  }

  // Unattended runs never open the window.
  SetUnattendedWindows(true);
  QElapsedTimer t;
  t.start();
  ShowFixedFontMessage("text", "caption", 0, false, 9);
  EXPECT_LT(t.elapsed(), 5000);
  SetUnattendedWindows(false);
}

}  // namespace
}  // namespace orvex
