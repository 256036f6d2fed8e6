// Writes the analysis window's screenshots kept in docs/ (the factor screen,
// the [B] results with their balance, the enlarged forecast). Not part of the
// normal run; from the source folder, on a screen larger than the window
// (docs/screenshots.md gives the offscreen screen of 1280 x 1024 they are taken on):
//   QT_QPA_PLATFORM=offscreen:configfile=/tmp/big-screen.json build/tests/ui_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='AnalysisWindowScreenshots*'
#include <QPixmap>
#include <QToolButton>

#include "orvex_form_fixture.h"
#include "platform/qt/screen.h"
#include "ui/analysis_grids.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

TEST(AnalysisWindowScreenshots, DISABLED_WriteAnalysisWindowScreenshots) {
  SetScreenPixelsPerInch(96);
  testing::OrvexFormFixture f;
  f.Setting("isFFM", "0");
  f.Setting("O_Width", "1000");
  f.Setting("O_Height", "600");
  // The window as the program makes it: with its grids' drawing and handlers.
  f.form = std::make_unique<ui::TOrvexForm>(f.mainWindow);
  f.form->SetSleeper([](int) {});
  ui::AttachAnalysisGrids(*f.form, nullptr);
  ui::TOrvexForm& w = f.Show();
  testing::Pump(200);
  EXPECT_TRUE(w.grab().save(kDocs + "analysis_factor_screen.png"));

  // The run with the enlarged forecast really shown.
  SetUnattendedWindows(false);
  testing::WhenShown<TFixFntForm>([&](TFixFntForm* fix) {
    testing::Pump(300);
    EXPECT_TRUE(fix->grab().save(kDocs + "analysis_forecast_enlarged.png"));
    fix->close();
  });
  w.sbOrvex3->click();
  testing::Pump(200);
  EXPECT_TRUE(w.grab().save(kDocs + "analysis_results_b.png"));
}

}  // namespace
}  // namespace orvex
