// The QApplication of a window test program: created once, before the first
// test, on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Include this header from exactly one source file of a test program and
// register the environment there:
//   const auto* const kQtApp =
//       ::testing::AddGlobalTestEnvironment(new orvex::testing::QtTestApplication("name"));
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

namespace orvex::testing {

class QtTestApplication : public ::testing::Environment {
 public:
  explicit QtTestApplication(const char* programName) { Name() = programName; }
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {Name().data(), nullptr};
    if (!qApp) new QApplication(argc, argv);  // lives until the process ends
  }

 private:
  static std::string& Name() {
    static std::string name;
    return name;
  }
};

}  // namespace orvex::testing

// Under AddressSanitizer: fontconfig keeps its pattern caches until the process
// ends, which LeakSanitizer reports as leaks of every test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
