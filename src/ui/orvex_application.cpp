#include "ui/orvex_application.h"

#include <QThread>
#include <exception>
#include <string>

#include "core/batch/batch_start.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"

namespace orvex::ui {
namespace {

// Set by the first exception that escapes; the program ends with 1.
bool escaped = false;

}  // namespace

OrvexApplication::OrvexApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvexApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportEscapedException(e.what());
  } catch (...) {
    ReportEscapedException(nullptr);
  }
  return false;
}

void ReportEscapedException(const char* what) {
  MessageRequest r;
  r.text = CP932("予期しないエラーが発生しました。プログラムを終了します。");
  if (what && *what) r.text += std::string("\n") + what;
  r.icon = MsgIcon::Error;
  // A batch start ends with its failure (exit code 1), whatever it had done.
  CurrentBatchReport().failed = true;
  Messages().Show(r);
  escaped = true;
  // Only where a loop runs: with none, QCoreApplication::exit() would make
  // every loop until the next exec() return at once, and exec() would then
  // run the main loop to its ordinary end (exit code 0).
  if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(1);
}

int RunMainLoop() {
  if (escaped) return 1;
  const int code = QApplication::exec();
  return escaped ? 1 : code;
}

}  // namespace orvex::ui
