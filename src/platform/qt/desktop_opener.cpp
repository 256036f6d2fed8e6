#include "platform/qt/desktop_opener.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <memory>

namespace orvex {

void OpenWithDesktop(const QString& target, QObject* context, std::function<void()> failed,
                     const QString& opener) {
  // No parent: a process object with one would stop the viewer when the
  // window goes. It deletes itself once the opener has ended.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({target});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QPointer<QObject> guard(context);
  auto told = std::make_shared<bool>(false);  // one failure is told once
  // Told from the event loop, not from inside the process object's signal
  // (a box shown there would not be painted while the signal runs).
  auto report = [guard, failed, told] {
    if (*told || !guard || !failed) return;
    *told = true;
    QMetaObject::invokeMethod(guard.data(), failed, Qt::QueuedConnection);
  };
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, report](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     report();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, report](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) report();
                     process->deleteLater();
                   });
  process->start();
}

}  // namespace orvex
