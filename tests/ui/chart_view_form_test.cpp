/*
 * Drives the chart window as its callers do: SetData picks columns from a table, ShowFor or
 * ShowTimeSeries builds the chart, and the tests read back series, axes, sizes and the settings
 * file. Options take effect when a chart is built, so they are set before the show call or
 * followed by FormActivate(). An activation replaces the chart but keeps the view, so form.Chart
 * is fetched afresh after one. Fixtures are not shared between cases, so a size saved by one
 * cannot reach the next. Later tests send mouse drags for zooming and check who owns the window
 * once it closes.
 */
#include "ui/chart_view_form.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QDialog>
#include <QLegend>
#include <QLineSeries>
#include <QPointer>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <functional>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"
#include "test_support.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

using Table = std::vector<std::vector<double>>;

// The numbers in the names count from 1 while the vector counts from 0: Names(3)[1] ends in 2, the
// name of column 2.
std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back(CP932("列") + std::to_string(i));
  return names;
}

// Fills the table with repeatable values that vary by row and column; column index c stays between
// c and c + 10. Row 2, column 1 gives (14 + 3) % 11 + 1 = 7.
Table Rows(int rows, int cols) {
  Table t(rows, std::vector<double>(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) t[r][c] = (r * 7 + c * 3) % 11 + c;
  return t;
}

int SettingInt(const std::string& ini, const char* key) {
  // A window size is never -1, so the start value can't be taken for a stored one.
  int v = -1;
  ReadSettingInt(ini, key, v);
  return v;
}

// A fresh chart window with its settings in a temporary folder.
struct ChartFixture {
  testing::TempDir dir;
  // The member order matters: dir must exist before ini is made from it, and form is destroyed
  // first, while dir is still alive.
  std::string ini = dir.file("set.ini");
  TChartViewForm form;
  ChartFixture() { form.SettingsFile = ini; }
};

TEST(ChartViewForm, EdgeCasesOfDataAndSizes) {
  // act sets up and shows the window, check looks at the result. Both get the fixture as an
  // argument, so the table can be written once and each case still run on a window of its own.
  struct Case {
    const char* name;
    std::function<void(ChartFixture&)> act;
    std::function<void(ChartFixture&)> check;
  };
  const QSize screen = ScreenSize();
  const std::vector<Case> cases = {
      {"no columns: empty chart, settings applied",
       [](ChartFixture& f) {
         f.form.SetData({}, Names(3), Rows(3, 3));
         f.form.LegendVisible = true;
         f.form.ChartTitle = "T";
         f.form.ShowFor(nullptr);
       },
       [](ChartFixture& f) {
         EXPECT_TRUE(f.form.Series.empty());
         EXPECT_TRUE(f.form.Chart->series().isEmpty());
         EXPECT_TRUE(f.form.Chart->legend()->isVisible());
         EXPECT_EQ(f.form.Chart->title(), "T");
       }},
      {"no rows: every series empty",
       [](ChartFixture& f) {
         f.form.SetData({1, 2}, Names(2), {});
         f.form.AutoAxes = true;
         f.form.ShowFor(nullptr);
       },
       [](ChartFixture& f) {
         ASSERT_EQ(f.form.Series.size(), 2u);
         EXPECT_EQ(f.form.Series[0]->count(), 0);
         EXPECT_EQ(f.form.Series[1]->count(), 0);
       }},
      {"eleven series: the palette in order, series 10 red again",
       [](ChartFixture& f) {
         f.form.SetData({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, Names(11), Rows(4, 11));
         f.form.ShowFor(nullptr);
       },
       [](ChartFixture& f) {
         // The palette has ten colours, so the eleventh series, index 10, starts over at red.
         const QRgb expected[] = {0xFF0000, 0x0000FF, 0x008000, 0x000000, 0xFF00FF, 0xA6CAF0,
                                  0x800000, 0x000080, 0x808000, 0x800080, 0xFF0000};
         ASSERT_EQ(f.form.Series.size(), 11u);
         // rgb() carries the opacity in its top byte, which the mask removes before the
         // comparison.
         for (int i = 0; i < 11; ++i)
           EXPECT_EQ(f.form.Series[i]->color().rgb() & 0xFFFFFF, expected[i]) << "series " << i;
       }},
      {"stored sizes above the screen are cut to it",
       [](ChartFixture& f) {
         WriteSettingInt(f.ini, "C_Height", 99999);
         WriteSettingInt(f.ini, "C_Width", 99999);
         f.form.ShowFor(nullptr);
       },
       [screen](ChartFixture& f) { EXPECT_EQ(f.form.OuterSize(), screen); }},
      {"a stored 0 and a missing key give 640 x 480",
       [](ChartFixture& f) {
         // Only the height is stored, as 0, and the width key is left out, so one case covers both
         // ways to the default size.
         WriteSettingInt(f.ini, "C_Height", 0);
         f.form.ShowFor(nullptr);
       },
       [](ChartFixture& f) { EXPECT_EQ(f.form.OuterSize(), QSize(640, 480)); }},
      {"a resize writes both keys, the next activation reads them",
       [](ChartFixture& f) {
         f.form.ShowFor(nullptr);
         f.form.resize(500, 300);
       },
       [](ChartFixture& f) {
         EXPECT_EQ(SettingInt(f.ini, "C_Height"), f.form.OuterSize().height());
         EXPECT_EQ(SettingInt(f.ini, "C_Width"), f.form.OuterSize().width());
         // Height and width differ from each other and from the sizes before, so swapped keys or
         // an unread file would show.
         WriteSettingInt(f.ini, "C_Height", 321);
         WriteSettingInt(f.ini, "C_Width", 432);
         QChart* before = f.form.Chart;
         f.form.activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(&f.form));
         EXPECT_NE(f.form.Chart, before);  // a new chart at the activation
         EXPECT_EQ(f.form.OuterSize(), QSize(432, 321));
       }},
      {"screen height 600, stored height 400: 300, the caller moved and cut to 300",
       [](ChartFixture& f) {
         WriteSettingInt(f.ini, "C_Height", 400);
         f.form.ShowFor(nullptr);
       },
       [](ChartFixture& f) {
         QWidget other;
         other.setGeometry(0, 100, 300, 500);
         other.show();
         // The frame's height is known only once the window is shown. It is needed below because
         // resizing sets the inner height, while the arrangement counts the frame as well.
         const int frame = other.frameGeometry().height() - other.height();
         // setGeometry places the inner area but move places the frame, so this puts the frame's
         // top edge at exactly 100.
         other.move(0, 100);
         // The screen height is passed in, which makes the result independent of the real screen.
         // Half of 600 is 300, so the chart shrinks from 400 to 300 and the other window gets the
         // lower half.
         f.form.ArrangeWith(&other, 600);
         EXPECT_EQ(f.form.OuterSize().height(), 300);
         EXPECT_EQ(SettingInt(f.ini, "C_Height"), 300);
         EXPECT_EQ(other.frameGeometry().top(), 300);
         EXPECT_EQ(other.frameGeometry().height(), 300);
         EXPECT_EQ(other.height(), 300 - frame);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    c.act(f);
    c.check(f);
  }
}

TEST(ChartViewForm, TheWindowBelowClearsTheChartsFrameOnceItArrives) {
  // Arranged before the chart has a frame; the offscreen platform frames a
  // window when it shows it, as a window manager does when it maps it.
  ChartFixture f;
  f.form.resize(400, 300);
  QWidget other;
  other.setGeometry(0, 100, 300, 200);
  other.show();
  testing::Pump(50);
  f.form.ArrangeWith(&other, 600);
  // The chart has no frame yet, so its 300 pixels of height end right where the other window
  // begins.
  EXPECT_EQ(other.frameGeometry().top(), 300);
  f.form.show();
  // Gives the frame time to arrive and the window below time to be moved clear of it.
  testing::Pump(200);
  const QRect chart = f.form.frameGeometry();
  // Equal sizes mean there is no frame, and then there is nothing for the lower window to make
  // room for.
  if (chart.size() == f.form.size()) GTEST_SKIP() << "this platform draws no frame";
  // bottom() of a QRect is its last row of pixels, so windows that just touch, say 299 and 300,
  // still pass.
  EXPECT_LT(chart.bottom(), other.frameGeometry().top())
      << chart.bottom() << " over " << other.frameGeometry().top();
  f.form.close();
}

TEST(ChartViewForm, ArrangeHeightsLeavesWhatFitsAlone) {
  struct Case {
    int screen, chart, top, height;
    Arrangement expected;
  };
  // In the first case 400 exceeds half of 600, so the chart is cut to 300 and the other window to
  // the 300 left. In the second the chart ends at 250, above 260, and 260 + 300 = 560 fits the
  // screen, so nothing changes. In the third, 601 is odd: the chart gets 300 and the other window
  // the remaining 301.
  for (const Case& c : {Case{600, 400, 100, 500, {300, 300, 300}},
                        Case{600, 250, 260, 300, {250, 260, 300}},
                        Case{601, 480, 0, 601, {300, 300, 301}}}) {
    const Arrangement a = ArrangeHeights(c.screen, c.chart, c.top, c.height);
    EXPECT_EQ(a.chartHeight, c.expected.chartHeight) << c.screen << " " << c.chart;
    EXPECT_EQ(a.otherTop, c.expected.otherTop) << c.screen << " " << c.chart;
    EXPECT_EQ(a.otherHeight, c.expected.otherHeight) << c.screen << " " << c.chart;
  }
}

TEST(ChartViewForm, ThreeRowsGiveRowNumbersTitlesAndTheSeriesType) {
  const Table table = {{1, 10, 100}, {2, 20, 200}, {3, 30, 300}};
  const std::vector<std::string> names = {CP932("数字Ⅰ"), CP932("数字Ⅱ"), CP932("ボーナス数字")};
  struct Case {
    const char* type;
    bool scatter;
    bool pointsShown;
  };
  // FastLine draws a bare line, Line adds its points, and Point is a scatter series without a
  // line.
  for (const Case& c : {Case{"FastLine", false, false}, Case{"Line", false, true},
                        Case{"Point", true, false}}) {
    SCOPED_TRACE(c.type);
    ChartFixture f;
    // Column numbers count from 1 and the series follow the order given, so column 3 comes first.
    // The x values are the row numbers, also from 1.
    f.form.SetData({3, 1}, names, table);
    f.form.SeriesType = c.type;
    f.form.AutoAxes = true;
    f.form.ShowFor(nullptr);
    ASSERT_EQ(f.form.Series.size(), 2u);
    EXPECT_EQ(f.form.Series[0]->name(), QString::fromUtf8("ボーナス数字"));
    EXPECT_EQ(f.form.Series[1]->name(), QString::fromUtf8("数字Ⅰ"));
    EXPECT_EQ(f.form.Series[0]->points(), (QList<QPointF>{{1, 100}, {2, 200}, {3, 300}}));
    EXPECT_EQ(f.form.Series[1]->points(), (QList<QPointF>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(qobject_cast<QScatterSeries*>(f.form.Series[0]) != nullptr, c.scatter);
    if (!c.scatter) {
      EXPECT_EQ(f.form.Series[0]->pointsVisible(), c.pointsShown);
    }
    // Automatic axes cover the data.
    EXPECT_EQ(f.form.AxisX()->min(), 1);
    EXPECT_EQ(f.form.AxisX()->max(), 3);
    // One axis serves both series, so its top is the largest value of column 3, not of column 1.
    EXPECT_EQ(f.form.AxisY()->max(), 300);
  }
  // An unknown type stops at the first series, before the settings.
  ChartFixture f;
  f.form.SetData({1, 2}, names, table);
  f.form.SeriesType = "Bar";
  f.form.ChartTitle = "T";
  f.form.ShowFor(nullptr);
  EXPECT_TRUE(f.form.Series.empty());
  EXPECT_EQ(f.form.Chart->title(), "");
}

TEST(ChartViewForm, FixedAxesTakeTheGivenRanges) {
  ChartFixture f;
  f.form.SetData({1}, Names(1), Rows(5, 1));
  // Five rows could not produce a range of -3 to 40, so these limits can only come from the given
  // values.
  f.form.XMin = -3;
  f.form.XMax = 40;
  f.form.YMin = 2;
  f.form.YMax = 9;
  f.form.ShowFor(nullptr);
  EXPECT_EQ(f.form.AxisX()->min(), -3);
  EXPECT_EQ(f.form.AxisX()->max(), 40);
  EXPECT_EQ(f.form.AxisY()->min(), 2);
  EXPECT_EQ(f.form.AxisY()->max(), 9);
}

// The values at an axis's grid lines, where its labels stand.
std::vector<double> GridValues(const QValueAxis* a) {
  std::vector<double> values;
  if (a->tickType() == QValueAxis::TicksDynamic) {
    const double step = a->tickInterval();
    // The loop ends only through the break, so the interval must be positive. The small allowance
    // keeps a line that falls exactly on either limit from being lost to rounding.
    for (double k = std::ceil((a->min() - a->tickAnchor()) / step - 1e-9);; ++k) {
      const double v = a->tickAnchor() + k * step;
      if (v > a->max() + 1e-9 * step) break;
      values.push_back(v);
    }
  } else {
    for (int i = 0; i < a->tickCount(); ++i)
      values.push_back(a->min() + i * (a->max() - a->min()) / (a->tickCount() - 1));
  }
  return values;
}

TEST(ChartViewForm, AxisLabelsAreTheValuesAtTheirGridLines) {
  struct Case {
    double lo, hi;  // the range the axis shows
    bool zoomed;    // set after the build, as a zoom drag does
  };
  for (const Case& c : {Case{1, 43, false}, Case{1, 2037, false}, Case{0.0012, 0.0044, false},
                        Case{-5, 5, false}, Case{3.2, 41.7, false}, Case{4.0066, 8.0132, true},
                        Case{1631.2, 1976.4, true}}) {
    SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
    ChartFixture f;
    // Two rows holding the limits make the automatic axis span just that range. A zoomed case
    // starts from 0 to 10000 instead and is narrowed after the build.
    f.form.SetData({1}, Names(1), c.zoomed ? Table{{0}, {10000}} : Table{{c.lo}, {c.hi}});
    f.form.AutoAxes = true;
    f.form.ShowFor(nullptr);
    QValueAxis* axis = f.form.AxisY();
    if (c.zoomed) axis->setRange(c.lo, c.hi);
    // The range must not have been widened to round numbers, or the labels would be tested on a
    // different one.
    ASSERT_EQ(axis->min(), c.lo);
    ASSERT_EQ(axis->max(), c.hi);
    const std::vector<double> grid = GridValues(axis);
    EXPECT_GE(grid.size(), 3u);
    for (double v : grid) {
      // Prints the value with the axis's own format and reads it back. A label rounded too far,
      // such as 12 at the line for 11.5, would not return the value.
      const QString label = QString::asprintf(axis->labelFormat().toLatin1().constData(), v);
      // The tolerance grows with the value but never falls below 1e-9: near 1976 it is about 2e-6.
      EXPECT_NEAR(label.toDouble(), v, 1e-9 * std::max(1.0, std::abs(v))) << label.toStdString();
    }
  }
}

// A point of the plot area at the fractions (fx, fy) of its width and height,
// in the chart window's coordinates.
QPoint PlotPoint(TChartViewForm& form, double fx, double fy) {
  QChart* chart = form.Chart;
  const QRectF plot = chart->plotArea();
  const QPointF p(plot.left() + fx * plot.width(), plot.top() + fy * plot.height());
  // mapFromScene gives viewport coordinates, so the step to the window has to start at the
  // viewport, not at the view.
  const QPoint inView = form.View()->mapFromScene(chart->mapToScene(p));
  return form.View()->viewport()->mapTo(&form, inView);
}

// afterPress runs between the press and the first move.
void Drag(TChartViewForm& form, QPoint from, QPoint to, const std::function<void()>& afterPress = {}) {
  // The events go to the native window, so Qt itself finds the widget under the pointer, and all
  // points must be in window coordinates.
  QWindow* w = form.windowHandle();
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  if (afterPress) afterPress();
  // A stop halfway makes the drag arrive as more than one move, as a real one does.
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
  QApplication::processEvents();
}

TEST(ChartViewForm, RightDragZoomsLeftDragRestores) {
  struct Case {
    const char* name;
    bool allowZoom;
    bool modalCaller;  // an application-modal dialog asked for the chart
    bool zooms;
    bool activatingPress = false;  // the press activates the window (a new chart)
  };
  for (const Case& c : {Case{"zoom allowed", true, false, true},
                        Case{"zoom not allowed", false, false, false},
                        Case{"from a modal caller", true, true, true},
                        Case{"begun with the click that activates the window", true, true, true, true}}) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    WriteSettingInt(f.ini, "C_Height", 400);
    QDialog caller;
    caller.setWindowModality(Qt::ApplicationModal);
    caller.setGeometry(0, 420, 300, 150);
    if (c.modalCaller) caller.show();
    // A visible application-modal dialog blocks input to windows that are not its children. The
    // chart must therefore be shown as the caller's child, or the drags below would not reach it.
    f.form.ShowTimeSeries(c.modalCaller ? &caller : nullptr, {1, 2}, Names(2), Rows(50, 2));
    f.form.AllowZoom = c.allowZoom;
    // AllowZoom was set after the chart was built, so the activation is run again to apply it to a
    // new one.
    f.form.FormActivate();
    QApplication::processEvents();
    const double x0 = f.form.AxisX()->min(), x1 = f.form.AxisX()->max();
    const double y0 = f.form.AxisY()->min(), y1 = f.form.AxisY()->max();
    // Two pixels expressed in axis units, since mouse positions are whole pixels. A range of 49
    // over 490 pixels allows 0.2.
    const double xTol = (x1 - x0) * 2 / f.form.Chart->plotArea().width();
    const double yTol = (y1 - y0) * 2 / f.form.Chart->plotArea().height();

    QChart* before = f.form.Chart;
    // The offscreen platform activates no window on a click, and a transient
    // window of the active caller counts as active already; the window system
    // activates it on the click, which is sent here.
    auto activate = [&] {
      QEvent activation(QEvent::WindowActivate);
      QApplication::sendEvent(&f.form, &activation);
    };
    // Goes right and down across the plot, from a quarter to three quarters of its width and from
    // 0.2 to 0.6 of its height.
    Drag(f.form, PlotPoint(f.form, 0.25, 0.2), PlotPoint(f.form, 0.75, 0.6),
         c.activatingPress ? std::function<void()>(activate) : std::function<void()>());
    // In the activating case the chart is replaced between press and release, and the drag must
    // still zoom the new one.
    EXPECT_EQ(f.form.Chart != before, c.activatingPress);
    if (c.zooms) {
      EXPECT_NEAR(f.form.AxisX()->min(), x0 + 0.25 * (x1 - x0), xTol);
      EXPECT_NEAR(f.form.AxisX()->max(), x0 + 0.75 * (x1 - x0), xTol);
      // Window coordinates grow downward and the axis upward, so the drag's start sets the upper
      // limit and its end the lower.
      EXPECT_NEAR(f.form.AxisY()->max(), y1 - 0.2 * (y1 - y0), yTol);
      EXPECT_NEAR(f.form.AxisY()->min(), y1 - 0.6 * (y1 - y0), yTol);
    } else {
      EXPECT_EQ(f.form.AxisX()->min(), x0);
      EXPECT_EQ(f.form.AxisX()->max(), x1);
    }
    // Leftward anywhere: the whole view.
    Drag(f.form, PlotPoint(f.form, 0.6, 0.5), PlotPoint(f.form, 0.1, 0.5));
    EXPECT_EQ(f.form.AxisX()->min(), x0);
    EXPECT_EQ(f.form.AxisX()->max(), x1);
    EXPECT_EQ(f.form.AxisY()->min(), y0);
    EXPECT_EQ(f.form.AxisY()->max(), y1);

    if (c.modalCaller) {
      // The caller closes: the chart window is nobody's child any more.
      QPointer<TChartViewForm> chart(&f.form);
      caller.reject();
      // caller is declared after f and so destroyed first, and a QWidget deletes its children. The
      // chart window is a plain member of f, so it must have left its parent by then.
      EXPECT_EQ(f.form.parentWidget(), nullptr);
      EXPECT_TRUE(f.form.isWindow());
    }
  }
}

TEST(ChartViewForm, ASecondShowRequestWhileVisibleChartsTheNewData) {
  ChartFixture f;
  QWidget caller;
  caller.setGeometry(0, 300, 300, 200);
  caller.show();
  f.form.ShowTimeSeries(&caller, {1}, Names(3), Rows(5, 3));
  ASSERT_TRUE(f.form.isVisible());
  ASSERT_EQ(f.form.Series.size(), 1u);
  // Remembered to show that the second request reuses the view and does not build another.
  ZoomChartView* view = f.form.View();
  f.form.ShowTimeSeries(&caller, {2, 3}, Names(3), Rows(5, 3));
  ASSERT_EQ(f.form.Series.size(), 2u);
  EXPECT_EQ(f.form.Series[0]->name(), ToQ(Names(3)[1]));
  EXPECT_EQ(f.form.Series[1]->name(), ToQ(Names(3)[2]));
  EXPECT_EQ(f.form.View(), view);  // one view, a new chart
  EXPECT_EQ(f.form.windowTitle(), QString::fromUtf8("時系列データの推移"));
  EXPECT_TRUE(f.form.Chart->legend()->isVisible());
  EXPECT_EQ(f.form.Chart->legend()->alignment(), Qt::AlignTop);
}

TEST(ChartViewForm, StaleColumnsAreSkipped) {
  // The choices of a game with 24 columns, then a table of 20 and names of 22.
  Table table = Rows(4, 24);
  // One row is shorter than the others, so a column must fit every row to be charted, not just the
  // first.
  table[2].resize(20);
  ChartFixture f;
  // Only 2 and 20 remain. 0 and -1 lie before the first column, 24 and 30 have no name among the
  // 22, and 21 has a name but no cell in the shortened row.
  f.form.SetData({2, 21, 0, 24, -1, 30, 20}, Names(22), table);
  ASSERT_EQ(f.form.XValues.size(), 2u);
  EXPECT_EQ(f.form.SeriesTitles, (std::vector<std::string>{Names(22)[1], Names(22)[19]}));
  EXPECT_EQ(f.form.YValues[1], (std::vector<double>{table[0][19], table[1][19], table[2][19], table[3][19]}));
  EXPECT_EQ(f.form.XValues[1], (std::vector<double>{1, 2, 3, 4}));
}

TEST(ChartViewForm, CloseHidesOrFreesTheWindow) {
  ChartFixture f;
  // Must be off before the close: this window is a member of the fixture, and the deferred
  // deletion sent below would otherwise free it.
  f.form.ReleaseOnClose = false;
  f.form.SetData({1}, Names(1), Rows(3, 1));
  f.form.ShowFor(nullptr);
  QChart* chart = f.form.Chart;
  f.form.close();
  // processEvents() leaves deferred deletions alone, so they are sent explicitly. Here this proves
  // that none was pending for the window.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f.form.isVisible());
  EXPECT_EQ(f.form.Chart, chart);  // kept until the next activation

  testing::TempDir dir;
  // This one lives on the heap and keeps the default, under which closing frees it. QPointer turns
  // null when its object is deleted, which the last check reads.
  QPointer<TChartViewForm> freed = new TChartViewForm;
  freed->SettingsFile = dir.file("set.ini");
  freed->ShowFor(nullptr);
  freed->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(freed.isNull());
}

}  // namespace
}  // namespace orvex::ui
