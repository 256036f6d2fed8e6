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
