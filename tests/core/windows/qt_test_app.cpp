#include "qt_test_app.h"

#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "core_windows_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);  // lives until the process ends
  }
};

[[maybe_unused]] ::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Under AddressSanitizer: fontconfig keeps its pattern caches until the process
// ends, which LeakSanitizer reports as leaks of every test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
