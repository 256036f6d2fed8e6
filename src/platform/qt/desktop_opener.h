// Hands a page to the desktop's opener (xdg-open) without waiting for it.
//
// The opener runs as a child process and the call returns at once. Without a
// desktop environment xdg-open runs the viewer in the foreground and ends
// only when the viewer is closed, so its end is handled when it comes, on the
// caller's thread: when the opener cannot be started, or ends with a non-zero
// status (xdg-open: 1 bad arguments, 2 no such file, 3 no program found,
// 4 the program failed), `failed` is called. It is never called after
// `context` is gone. The program is looked up in PATH at the time of the
// call. A viewer still open when this program ends stays open.
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace orvex {

void OpenWithDesktop(const QString& target, QObject* context, std::function<void()> failed,
                     const QString& opener = QStringLiteral("xdg-open"));

}  // namespace orvex
