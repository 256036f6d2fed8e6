// The windows on a 640 x 480 screen: positions and sizes saved on a larger
// screen (or pushed down by the chart window) open every window wholly on
// the screen, the analysis window's controls stay within reach, and the
// longest collection summary pop-up fits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <filesystem>

#include "collect/fake_dialup.h"
#include "collect/windows/net_option_dialog.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "platform/http_client.h"
#include "platform/qt/screen.h"
#include "platform/qt/sound_player.h"
#include "test_support.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "ui/orvex_form_fixture.h"
#include "ui/sel_form.h"
#include "widgets/long_text_window.h"
#include "qt_test_app.h"
#include "widgets/timed_popup.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;
using orvex::testing::OrvexFormFixture;

const QRect kScreen(0, 0, 640, 480);

// The window's outer rectangle, its frame included.
QRect Outer(const QWidget& w) { return w.frameGeometry(); }

TEST(SmallScreen, TheTestScreenIs640By480) {
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
  EXPECT_EQ(AvailableArea(), kScreen);
}

TEST(SmallScreen, FitIntoMovesOntoTheAreaAndShrinksOnlyWhatIsLarger) {
  struct Case {
    QRect in, out;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},     // inside: stays
      {{0, 480, 640, 480}, {0, 0, 640, 480}},       // below
      {{600, 100, 300, 200}, {340, 100, 300, 200}}, // past the right edge
      {{-500, -300, 300, 200}, {0, 0, 300, 200}},   // negative
      {{50, 50, 1280, 1024}, {0, 0, 640, 480}},     // larger: shrunk
      {{100, 470, 2000, 100}, {0, 380, 640, 100}},  // wider and below
  };
  for (const Case& c : cases) EXPECT_EQ(FitInto(c.in, kScreen), c.out) << c.in.x() << "," << c.in.y();
}

// The analysis window with the position and size a larger screen saved.
TEST(SmallScreen, AnalysisWindowOpensWhollyVisibleWithEveryControlWithinReach) {
  struct Case {
    const char* top;
    const char* left;
    const char* width;
    const char* height;
  } cases[] = {
      {"480", "0", "640", "480"},      // pushed down by the chart on a 1024-line screen
      {"0", "700", "753", "498"},      // right of the screen
      {"-300", "-500", "640", "480"},  // negative
      {"300", "200", "1280", "1024"},  // larger than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + "," + c.left + " " + c.width + "x" + c.height);
    OrvexFormFixture f;
    f.Setting("O_Top", c.top);
    f.Setting("O_Left", c.left);
    f.Setting("O_Width", c.width);
    f.Setting("O_Height", c.height);
    TOrvexForm& w = f.Show();
    EXPECT_TRUE(kScreen.contains(Outer(w))) << Outer(w).x() << "," << Outer(w).y() << " "
                                            << Outer(w).width() << "x" << Outer(w).height();
    auto* scroll = w.findChild<QScrollArea*>("scrollBody");
    ASSERT_NE(scroll, nullptr);
    // Every control of both bars and the scroll strip can be brought into
    // view inside the window, and so inside the screen.
    for (QWidget* control : std::initializer_list<QWidget*>{
             w.cbBF, w.cbB, w.cbDivine, w.btWord, w.spClipCopy, w.sbSave, w.sbSelect, w.btTest,
             w.pnlTop, w.pnlPageup, w.pnlPagedown, w.pnlBottom}) {
      if (!control->isVisibleTo(&w)) continue;
      scroll->ensureWidgetVisible(control, 0, 0);
      QApplication::processEvents();
      const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
      EXPECT_TRUE(w.geometry().contains(global)) << control->objectName().toStdString();
      EXPECT_TRUE(kScreen.contains(global)) << control->objectName().toStdString();
    }
  }
}

TEST(SmallScreen, AnalysisWindowKeepsItsSizeOverAGameSwitch) {
  OrvexFormFixture f;
  f.Setting("O_Width", "640");
  f.Setting("O_Height", "480");
  TOrvexForm& w = f.Show();
  const QSize before = w.size();
  w.sbOpn6->click();
  QApplication::processEvents();
  EXPECT_EQ(w.size(), before);
  EXPECT_TRUE(w.spClipCopy->isVisibleTo(&w));
  EXPECT_TRUE(w.Panel2->isVisibleTo(&w));
  w.sbOpn5->click();
  QApplication::processEvents();
  EXPECT_EQ(w.size(), before);
}

// The network settings: every control and text whole and inside the
// screen, the dialog no larger than it must be.
TEST(SmallScreen, NetworkSettingsFitWithEveryTextWhole) {
  testing::TempDir dir(true);
  testing::FakeDialupBackend dialup;
  NetOptionDialog d(dialup, nullptr);
  d.show();
  QApplication::processEvents();
  EXPECT_TRUE(kScreen.contains(Outer(d))) << Outer(d).width() << "x" << Outer(d).height();
  EXPECT_LE(d.width(), 320);
  EXPECT_LE(d.height(), 440);
  int count = 0;
  for (QWidget* c : d.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c) ||
                         qobject_cast<QGroupBox*>(c) || c->inherits("QLineEdit") ||
                         c->inherits("QComboBox") || c->inherits("QSpinBox");
    // The dialog's own controls and the groups' buttons, not the parts of
    // the entry list and the up-down.
    const bool own = c->parentWidget() == &d || qobject_cast<QGroupBox*>(c->parentWidget());
    if (!control || !own || !c->isVisibleTo(&d)) continue;
    ++count;
    const QRect inDialog(c->mapTo(&d, QPoint(0, 0)), c->size());
    EXPECT_TRUE(d.rect().contains(inDialog)) << c->metaObject()->className();
    // A text is never cut: each control is at least as large as it asks.
    const QSize least = c->minimumSizeHint();
    EXPECT_GE(c->width(), least.width()) << c->metaObject()->className();
    EXPECT_GE(c->height(), least.height()) << c->metaObject()->className();
  }
  // The 4 groups and their 12 radio buttons, 7 labels (the redial count
  // among them), 3 buttons, 2 edits, the entry list and the up-down.
  EXPECT_EQ(count, 4 + 12 + 7 + 3 + 2 + 1 + 1);
  d.close();
}

struct NoHttp : HttpClient {
  HttpResponse Get(const HttpRequest&) override { return {}; }
  HttpResponse Head(const HttpRequest&) override { return {}; }
};
struct SilentPlayer : SoundPlayer {
  void Play(const std::string&, bool) override {}
  void Stop() override {}
};

TEST(SmallScreen, MainWindowSavedLargerOpensOnTheScreen) {
  testing::TempDir dir(true);
  for (const char* name : {"OL5.dat", "OL6.dat", "wav", "help.html"})
    fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir.path() / name);
  ASSERT_TRUE(WriteSetting(dir.file("set.ini"), "M_Width", "2000"));
  ASSERT_TRUE(WriteSetting(dir.file("set.ini"), "M_Height", "1600"));
  NoHttp http;
  testing::FakeDialupBackend dialup;
  SilentPlayer player;
  testing::AnsweringMessageSink sink;
  MainFormServices services;
  services.programFolder = dir.path().string();
  services.http = &http;
  services.dialup = &dialup;
  services.player = &player;
  services.openUrl = [](const QUrl&) { return true; };
  services.quit = [] {};
  services.splashWait = [](int) {};
  TMainForm form(services);
  form.show();
  testing::Pump(30);
  EXPECT_TRUE(kScreen.contains(Outer(form)))
      << Outer(form).x() << "," << Outer(form).y() << " " << Outer(form).width() << "x"
      << Outer(form).height();
  form.close();
}

TEST(SmallScreen, ChartWindowAndTheWindowItPushesDownStayOnTheScreen) {
  testing::TempDir dir(true);
  ASSERT_TRUE(WriteSetting("set.ini", "C_Width", "1280"));
  ASSERT_TRUE(WriteSetting("set.ini", "C_Height", "300"));
  QWidget other;
  other.setGeometry(0, 300, 600, 400);
  other.show();
  TChartViewForm chart;
  chart.ShowTimeSeries(&other, {1}, {CP932("数字Ⅰ")}, {{1, 2, 3}});
  QApplication::processEvents();
  EXPECT_TRUE(kScreen.contains(Outer(chart))) << Outer(chart).width() << "x" << Outer(chart).height();
  EXPECT_TRUE(kScreen.contains(Outer(other))) << Outer(other).y() << " " << Outer(other).height();
  chart.close();
}

TEST(SmallScreen, FilterWindowAtTheButtonNearTheCornerOpensOnTheScreen) {
  OrvexFormFixture f;
  TOrvexForm& w = f.Show();
  SelFormLinks links;
  links.main = &f.mainWindow;
  links.place = QPoint(620, 470);
  TSelForm sel(&w, links);
  sel.show();
  QApplication::processEvents();
  EXPECT_TRUE(kScreen.contains(Outer(sel))) << Outer(sel).x() << "," << Outer(sel).y();
  sel.close();
}

TEST(SmallScreen, LongTextAtTheMouseNearTheCornerOpensOnTheScreen) {
  TFixFntForm form(nullptr);
  form.Text = CP932("次回予想の仮予測因子\n") + std::string(70, 'x');
  form.Position = QPoint(600, 450);
  QTimer::singleShot(300, &form, [&form] { form.close(); });
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(kScreen.contains(Outer(form))) << Outer(form).x() << "," << Outer(form).y();
  form.close();
}

// The longest summary the collection writes: both tables saved, the store
// downloaded, all on one line.
TEST(SmallScreen, LongestSummaryPopUpWrapsAtItsSegmentsAndFits) {
  const std::string summary =
      CP932("■収集を中止しました。■ﾐﾆﾛﾄﾃﾞｰﾀを12件取得しましたが、ﾌｧｲﾙに保存できませんでした。"
            "■ﾛﾄ６ﾃﾞｰﾀを1234件取得しましたが、ﾌｧｲﾙに保存できませんでした。"
            "■ﾊﾞｯｸ&ﾌｫﾜｰﾄﾞﾃｽﾄﾌｧｲﾙをﾀﾞｳﾝﾛｰﾄﾞし更新しました。");
  TMsgPopForm pop(nullptr);
  pop.Msg = summary;
  pop.ShowTimeMs = 0;
  pop.Margin = 3;
  pop.MsgAlignment = TextAlignment::Center;
  pop.show();
  QApplication::processEvents();
  EXPECT_TRUE(kScreen.contains(Outer(pop))) << Outer(pop).width();
  // The same words, now on several lines, each starting at a segment.
  const QStringList lines = pop.stMsg->text().split('\n');
  EXPECT_GT(lines.size(), 1);
  EXPECT_EQ(lines.join(QString()).toStdString(), cp932::ToUtf8(summary));
  for (const QString& line : lines) EXPECT_TRUE(line.startsWith(QString::fromUtf8("■"))) << line.toStdString();
  // The text area is as wide as its widest line: nothing cut.
  const QFontMetrics m(pop.stMsg->font());
  for (const QString& line : lines) EXPECT_LE(m.horizontalAdvance(line), pop.stMsg->width());
  pop.close();
}

}  // namespace
}  // namespace orvex::ui
