// The QApplication of the small-screen window tests: Qt's offscreen platform
// with one screen of 640 x 480 pixels (its configuration file, written here),
// and the program's own application object. ORVEX_TEST_SCREEN=WxH gives
// another size, for the screenshots of docs/screenshots.md only.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "ui/orvex_application.h"

namespace {

class SmallScreenApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    const QString config = QDir::temp().filePath(
        QStringLiteral("orvex_small_screen_%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    int width = 640, height = 480;
    const QByteArray size = qgetenv("ORVEX_TEST_SCREEN");
    if (const int x = size.indexOf('x'); x > 0) {
      width = size.left(x).toInt();
      height = size.mid(x + 1).toInt();
    }
    file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "small",
        "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
        "dpr": 1}]})").arg(width).arg(height).toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    static int argc = 1;
    static char name[] = "ui_small_screen_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp) new orvex::ui::OrvexApplication(argc, argv);  // lives until the process ends
    QFile::remove(config);
  }
};

[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new SmallScreenApplication);

}  // namespace
