// Writes the screenshots of the help text "FFMとは？" and the past-data filter
// window kept in docs/. Not part of the normal run; from the source folder,
// with QT_QPA_PLATFORM=offscreen:
//   build/tests/ui_tests --gtest_also_run_disabled_tests --gtest_filter='HelpAndFilterScreenshots*'
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <QTimer>

#include "engine/draw_fixture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"
#include "test_support.h"
#include "ui/help_texts.h"
#include "ui/sel_form.h"
#include "widgets/long_text_window.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

class ShippedMainWindow : public MainWindowLink {
 public:
  const DrawTable& Tables(int game) const override { return testing::ShippedDrawTables()[game]; }
  int Game() const override { return 0; }
  void ShowDrawTable(int) override {}
  bool SoundsLoaded() const override { return false; }
  void PlaySound(SoundSlot, bool) override {}
};

TEST(HelpAndFilterScreenshots, DISABLED_WriteHelpAndFilterScreenshots) {
  SetScreenPixelsPerInch(96);
  testing::TempDir dir(true);  // the working folder: nothing lands in the source tree
  for (auto [item, file] : {std::pair{HelpItem::Ffm, "help_ffm.png"}, std::pair{HelpItem::TheoreticalPrize, "help_prizes.png"}}) {
    testing::WhenShown<TFixFntForm>([file = QString(file)](TFixFntForm* f) {
      QTimer::singleShot(2600, f, [f, file] {  // after the scroll hint
        EXPECT_TRUE(f->grab().save(kDocs + file));
        f->close();
      });
    });
    ShowHelpText(item);
  }
  {
    ShippedMainWindow main;
    AnalysisContext ctx;
    ctx.inputs.game = 1;
    TSelForm form(nullptr, {&ctx, &main, nullptr, QPoint(100, 100)});
    QTimer::singleShot(200, &form, [&] {
      form.cbPrz->setCurrentIndex(2);
      testing::Pump(50);
      EXPECT_TRUE(form.grab().save(kDocs + "filter_window.png"));
      form.close();
    });
    form.exec();
  }
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex::ui
