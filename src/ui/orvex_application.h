// The application object of the windows: an exception that reaches the event
// loop is shown and ends the program with exit code 1 (a batch start too).
#pragma once

#include <QApplication>

namespace orvex::ui {

class OrvexApplication : public QApplication {
 public:
  OrvexApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception that escaped (its text, CP932 or ASCII; null for one
// that is no std::exception) through Messages() and marks a batch run failed.
// The program then ends with exit code 1: every event loop that runs returns
// 1 at once (and every one started later, up to the main loop's end), and
// RunMainLoop() gives 1, without running the loop when none ran yet (an
// exception while the windows are made).
void ReportEscapedException(const char* what);

// The application's main loop, as QApplication::exec() runs it; 1 when an
// exception escaped before it (the loop is not run) or while it ran.
int RunMainLoop();

}  // namespace orvex::ui
