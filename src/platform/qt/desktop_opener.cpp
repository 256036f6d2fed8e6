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
  auto report = [guard, failed, told] {
    if (*told) return;
    *told = true;
    if (guard && failed) failed();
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
