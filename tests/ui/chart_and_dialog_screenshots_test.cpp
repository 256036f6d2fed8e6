// Writes the screenshots of the chart window, the splash, the About box and
// the choice dialog kept in docs/. Not part of the normal run; from the
// source folder:
//   QT_QPA_PLATFORM=offscreen build/tests/ui_tests --gtest_also_run_disabled_tests
//     --gtest_filter='ChartAndDialogScreenshots*'
#include <gtest/gtest.h>

#include <QChart>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "platform/qt/screen.h"
#include "test_support.h"
#include "ui/about_box.h"
#include "ui/chart_view_form.h"
#include "ui/opening_form.h"
#include "ui/radio_group_menu_form.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

// Built from the source folder's path, so the pictures land in docs/ even though the test works in
// a temporary folder.
const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

// The Loto6 history shipped in data/ as the main window charts it: the draw
// fields of every draw as numbers.
std::vector<std::vector<double>> Loto6Rows() {
  DrawTable table;
  const std::string bytes = testing::ReadFileBytes(ORVEX_SOURCE_DIR "/data/OL6.dat");
  DecodeDrawFile(bytes, 1, kDrawFilePositionOffset, table);
  std::vector<DrawFields> rows;
  TableToStringRows(table, rows);
  std::vector<std::vector<double>> numbers;
  for (const DrawFields& row : rows) {
    std::vector<double> r;
    // strtod gives 0 for a cell that holds no number instead of throwing, so such a cell is
    // charted as 0.
    for (const std::string& cell : row) r.push_back(std::strtod(cell.c_str(), nullptr));
    numbers.push_back(r);
  }
  return numbers;
}

// Gives the column number counted from 1. An unknown title yields one more than the number of
// titles; the chart skips such a column, and the check for two series then fails.
int TitleColumn(const std::string& title) {
  const std::vector<std::string>& titles = DrawColumnTitles(1);
  return static_cast<int>(std::find(titles.begin(), titles.end(), title) - titles.begin()) + 1;
}

// Converts fractions of the plot area to window coordinates, passing from the chart to the scene,
// the view's viewport and the window. The fraction fy runs downward, so 0.05 lies near the top.
QPoint PlotPoint(TChartViewForm& form, double fx, double fy) {
  const QRectF plot = form.Chart->plotArea();
  const QPointF p(plot.left() + fx * plot.width(), plot.top() + fy * plot.height());
  return form.View()->viewport()->mapTo(&form, form.View()->mapFromScene(form.Chart->mapToScene(p)));
}

TEST(ChartAndDialogScreenshots, DISABLED_WriteScreenshots) {
  SetScreenPixelsPerInch(96);
  testing::TempDir dir(true);  // the working folder: nothing lands in the source tree
  {
    const std::vector<std::vector<double>> rows = Loto6Rows();
    ASSERT_GT(rows.size(), 100u);
    TChartViewForm chart;
    chart.SettingsFile = dir.file("set.ini");
    // Both sizes are stored before the window is shown, because showing it reads them.
    WriteSettingInt(chart.SettingsFile, "C_Width", 800);
    WriteSettingInt(chart.SettingsFile, "C_Height", 300);
    chart.ShowTimeSeries(nullptr, {TitleColumn(CP932("数字Ⅰ")), TitleColumn(CP932("数字Ⅵ"))},
                         DrawColumnTitles(1), rows);
    ASSERT_EQ(chart.Series.size(), 2u);
    testing::Pump(100);
    EXPECT_TRUE(chart.grab().save(kDocs + "chart_window.png"));
    QWindow* w = chart.windowHandle();
    // The drag runs left to right, which zooms; the opposite direction would restore the whole
    // view. It covers the right-hand part of the plot, from 80 to 97 percent of its width and
    // nearly all of its height.
    const QPoint from = PlotPoint(chart, 0.80, 0.05), to = PlotPoint(chart, 0.97, 0.95);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    testing::Pump(100);
    EXPECT_TRUE(chart.grab().save(kDocs + "chart_window_zoomed.png"));
  }
  {
    TOpeningForm splash(nullptr);
    // The picture must be taken from inside Waiter, because exec() returns only after the splash
    // has finished.
    splash.Waiter = [&](int) { EXPECT_TRUE(splash.grab().save(kDocs + "splash.png")); };
    splash.exec();
  }
  {
    TAboutBox about(nullptr, CP932("Orvex Loto 重回帰分析＆FFM"), CP932("数字選択式宝くじ予想支援システム"));
    about.show();
    testing::Pump(50);
    EXPECT_TRUE(about.grab().save(kDocs + "about_box.png"));
  }
  {
    // The menu holds the address of choice, so choice is declared first and thus outlives it.
    int choice = 0;
    TRadioGroupMenuForm menu(nullptr, &choice);
    menu.setWindowTitle(QString::fromUtf8("最適予想式選択"));
    menu.resize(100, menu.height());
    for (int i = 1; i <= 3; ++i) menu.Items.push_back(CP932("[収支累計] Ｎｏ．") + std::to_string(i));
    menu.show();
    testing::Pump(50);
    EXPECT_TRUE(menu.grab().save(kDocs + "choice_dialog.png"));
  }
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex::ui
