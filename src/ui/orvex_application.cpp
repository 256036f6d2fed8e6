#include "ui/orvex_application.h"

#include <exception>
#include <string>

#include "core/batch/batch_start.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"

namespace orvex::ui {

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
  QCoreApplication::exit(1);
}

}  // namespace orvex::ui
