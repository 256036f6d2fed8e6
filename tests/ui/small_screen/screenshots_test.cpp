// Writes the screenshots of the main window and the analysis window's two
// screens for both games on the screen size of the run (docs/screens/). Not
// part of the normal run; from the source folder, once per size:
//   build/tests/ui_small_screen_tests --gtest_also_run_disabled_tests \
//     --gtest_filter='ScreenSizeScreenshots*'
//   ORVEX_TEST_SCREEN=1280x1024 build/tests/ui_small_screen_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='ScreenSizeScreenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <filesystem>

#include "collect/fake_dialup.h"
#include "core/files/file_routines.h"
#include "platform/http_client.h"
#include "platform/qt/screen.h"
#include "platform/qt/sound_player.h"
#include "test_support.h"
#include "ui/analysis_grids.h"
#include "ui/main_form.h"
#include "ui/orvex_form_fixture.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

struct NoNet : HttpClient {
  HttpResponse Get(const HttpRequest&) override { return {}; }
  HttpResponse Head(const HttpRequest&) override { return {}; }
};
struct Mute : SoundPlayer {
  void Play(const std::string&, bool) override {}
  void Stop() override {}
};

TEST(ScreenSizeScreenshots, DISABLED_WriteMainAndAnalysisWindowsOfBothGames) {
  SetScreenPixelsPerInch(96);
  const QSize screen = AvailableArea().size();
  const QString dir = QStringLiteral(ORVEX_SOURCE_DIR "/docs/screens/");
  QDir().mkpath(dir);
  const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
  const bool small = screen.width() <= 640;
  const char* const games[2] = {"miniloto", "loto6"};
  for (int game = 0; game < 2; ++game) {
    const QString name = QStringLiteral("_%1_%2.png").arg(games[game]).arg(size);
    {
      // The main window at the size it opens with, the game shown last: on
      // the small screen the window (it takes the screen's height), on a
      // larger one the whole screen with the window where it opens.
      testing::TempDir folder(true);
      for (const char* file : {"OL5.dat", "OL6.dat", "wav", "help.html"})
        fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / file, folder.path() / file);
      ASSERT_TRUE(WriteSetting(folder.file("set.ini"), "LstLoto", std::to_string(game)));
      ASSERT_TRUE(WriteSetting(folder.file("set.ini"), "Info_Chart", "NotForMe"));
      NoNet http;
      testing::FakeDialupBackend dialup;
      Mute player;
      testing::AnsweringMessageSink sink;
      MainFormServices services;
      services.programFolder = folder.path().string();
      services.http = &http;
      services.dialup = &dialup;
      services.player = &player;
      services.openUrl = [](const QUrl&) { return true; };
      services.quit = [] {};
      services.splashWait = [](int) {};
      TMainForm form(services);
      form.show();
      testing::Pump(300);
      QPixmap shot = form.grab();
      if (!small) {
        QPixmap whole(screen);
        whole.fill(Qt::darkGray);
        QPainter(&whole).drawPixmap(form.geometry().topLeft() - AvailableArea().topLeft(), shot);
        shot = whole;
      }
      EXPECT_TRUE(shot.save(dir + "main" + name));
      form.close();
    }
    // The analysis window: the default size on the small screen, a larger
    // one on the large screen; the factor screen, then the [B] results.
    testing::OrvexFormFixture f;
    f.Setting("isFFM", "0");
    f.Setting("O_Width", small ? "640" : "1000");
    f.Setting("O_Height", small ? "480" : "720");
    f.form = std::make_unique<TOrvexForm>(f.mainWindow);
    f.form->SetSleeper([](int) {});
    AttachAnalysisGrids(*f.form, nullptr);
    TOrvexForm& w = f.Show();
    if (game == 1) w.sbOpn6->click();
    testing::Pump(200);
    EXPECT_TRUE(w.grab().save(dir + "factor" + name));
    w.sbOrvex3->click();
    testing::Pump(200);
    EXPECT_TRUE(w.grab().save(dir + "results" + name));
  }
}

}  // namespace
}  // namespace orvex::ui
