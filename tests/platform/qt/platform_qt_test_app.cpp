/*
 * Registers the shared QApplication environment before main runs the tests.
 */
#include "qt_test_application.h"

namespace {

[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new orvex::testing::QtTestApplication("platform_qt_tests"));

}  // namespace
