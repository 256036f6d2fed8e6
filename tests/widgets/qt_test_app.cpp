/*
 * Registers, during static initialisation, the Qt application environment that googletest sets up
 * before the tests.
 */
#include "qt_test_app.h"

#include "qt_test_application.h"

namespace {

[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new orvex::testing::QtTestApplication("widgets_tests"));

}  // namespace
