// The QApplication of the window tests of src/ui: the program's own
// application object, so that an exception reaching the event loop is handled
// as in the program.
#include "qt_test_application.h"
#include "ui/orvex_application.h"

namespace {

class UiTestApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp) new orvex::ui::OrvexApplication(argc, argv);  // lives until the process ends
  }
};

[[maybe_unused]] const auto* const kQtApp = ::testing::AddGlobalTestEnvironment(new UiTestApplication);

}  // namespace
