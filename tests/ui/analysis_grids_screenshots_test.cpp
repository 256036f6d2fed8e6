// Writes the screenshots of the analysis window's tinted factor screen and of
// its [FFM] results with stars and a balance, kept in docs/. Not part of the
// normal run (it builds the MiniLoto store of the shipped history first, a
// few seconds); from the source folder, with QT_QPA_PLATFORM=offscreen:
//   build/tests/ui_tests --gtest_also_run_disabled_tests --gtest_filter='AnalysisGridsScreenshots*'
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>

#include "engine/analysis/analysis_run.h"
#include "engine/factors/factor_catalogue.h"
#include "orvex_form_fixture.h"
#include "platform/qt/screen.h"
#include "platform/qt/string_grid.h"
#include "ui/analysis_grids.h"
#include "ui/chart_view_form.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

TEST(AnalysisGridsScreenshots, DISABLED_WriteFactorScreenAndResults) {
  SetScreenPixelsPerInch(96);
  testing::OrvexFormFixture f;
  {
    // The [FFM] store of the whole shipped MiniLoto history, in the fixture's folder.
    QuietAnalysisHost quiet;
    quiet.tables = testing::ShippedDrawTables();
    AnalysisContext ctx;
    ctx.host = &quiet;
    ctx.inputs.ffm = true;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, quiet.tables);
    ctx.state.FactorWindows = FactorWindowsOfGame(0);
    BuildFactorCatalogue(ctx);
    ASSERT_EQ(RunAnalysis(ctx).status, AnalysisRunStatus::Shown);
  }
  f.Setting("isFFM", "1");
  ui::TChartViewForm chart;
  f.form = std::make_unique<ui::TOrvexForm>(f.mainWindow);
  f.form->SetSleeper([](int) {});
  const ui::AnalysisGrids grids = ui::AttachAnalysisGrids(*f.form, &chart);
  ui::TOrvexForm& w = f.Show();
  w.resize(1000, 560);
  QApplication::processEvents();
  grids.factor->MouseMove(5, 0, QPoint(10, 10));  // the heading's status texts
  testing::Pump(100);
  EXPECT_TRUE(w.grab().save(kDocs + "factor_screen_tinted.png"));

  w.sbOrvex3->click();
  w.StringGrid2->horizontalScrollBar()->setValue(w.StringGrid2->horizontalScrollBar()->maximum());
  grids.results->MouseMove(5, 0, QPoint(10, 10));
  testing::Pump(100);
  EXPECT_TRUE(w.grab().save(kDocs + "ffm_results_stars.png"));
  f.form->close();
  f.form.reset();
  chart.close();
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex
