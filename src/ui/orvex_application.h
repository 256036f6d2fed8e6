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
// that is no std::exception) through Messages() and makes every running event
// loop of the application return 1.
void ReportEscapedException(const char* what);

}  // namespace orvex::ui
