// Writes the screenshots of the main window kept in docs/: the window with the
// shipped Loto6 history, and the chart hint over it. Not part of the normal
// run; from the source folder:
//   QT_QPA_PLATFORM=offscreen build/tests/ui_tests --gtest_also_run_disabled_tests
//     --gtest_filter='MainFormScreenshots*'
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>
#include <filesystem>

#include "collect/fake_dialup.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "platform/http_client.h"
#include "platform/qt/qt_message_sink.h"
#include "platform/qt/screen.h"
#include "platform/qt/sound_player.h"
#include "test_support.h"
#include "ui/main_form.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

// ORVEX_SOURCE_DIR is a string literal joined at compile time; the closing slash lets a bare file
// name be appended.
const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

struct Silent : SoundPlayer {
  void Play(const std::string&, bool) override {}
  void Stop() override {}
};
struct NoHttp : HttpClient {
  HttpResponse Get(const HttpRequest&) override { return {}; }
  HttpResponse Head(const HttpRequest&) override { return {}; }
};

TEST(MainFormScreenshots, DISABLED_WriteScreenshots) {
  // Set before the window is made, so that its layout is built at this density.
  SetScreenPixelsPerInch(96);
  testing::TempDir dir(true);
  for (const char* name : {"OL5.dat", "OL6.dat", "wav", "help.html"})
    fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir.path() / name);
  // 1 selects Loto6. The window takes its game and size from the settings as it is constructed, so
  // these come first.
  WriteSetting("set.ini", "LstLoto", "1");
  WriteSetting("set.ini", "M_Width", "760");
  WriteSetting("set.ini", "M_Height", "520");
  QtMessageSink sink;
  SetMessageSink(&sink);
  {
    // The services keep plain pointers to these locals; declared before the form, they are
    // destroyed after it.
    NoHttp http;
    testing::FakeDialupBackend dialup;
    Silent player;
    MainFormServices services;
    services.programFolder = dir.path().string();
    services.http = &http;
    services.dialup = &dialup;
    services.player = &player;
    services.splashWait = [](int) {};
    TMainForm form(services);
    form.show();
    testing::Pump(200);
    // The timer's interval is 1000 ms and only about 200 have been pumped, so the hint has not yet
    // covered the first picture.
    form.Timer2->stop();
    EXPECT_TRUE(form.grab().save(kDocs + "main_window.png"));

    // Registered before the hint is raised, because Timer2Timer returns only once the box is
    // answered.
    testing::WhenShown<QMessageBox>([](QMessageBox* box) {
      testing::Pump(100);
      EXPECT_TRUE(box->grab().save(kDocs + "chart_hint.png"));
      // Clicking No closes the box and leaves the hint enabled in the settings.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8("いいえ(&N)")) b->click();
    });
    form.Timer2Timer();
    form.close();
  }
  // The sink is a local of this test, so its pointer is withdrawn before it goes.
  SetMessageSink(nullptr);
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex::ui
