/*
 * Runs one collection each time the dialog is shown and reports its progress on a single button.
 * The window is itself the view handed to hp_, so progress calls come back here while
 * RunCollection is still on the stack. Pump serves events during the run, which is how Escape or a
 * close request gets through; both then only ask hp_ to stop, and the dialog closes once the run
 * has returned.
 */
#include "collect/windows/collect_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include "core/text/cp932.h"
#include "engine/stores/store_checks.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"
#include "widgets/timed_popup.h"

namespace orvex {

void QtDialWaiter::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  // Blocks the caller for the given time while events are still handled. The timer is set first,
  // because exec does not return until quit is called.
  loop.exec();
}

// hp_ keeps references to this window and to waiter_, so waiter_ must stay declared before hp_: it
// is then built earlier and destroyed later. bbView is not yet set while hp_ is being built, so
// that constructor must not call the view.
CollectWindow::CollectWindow(HttpClient& http, DialupBackend& dialup, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), hp_(http, *this, dialup, waiter_) {
  setWindowTitle(ToQ(CP932("データ収集")));
  setModal(true);
  bbView = new QPushButton(this);
  bbView->setGeometry(0, 0, 200, 40);
  // Without focus the button takes no key presses, so Space or Return cannot press it.
  bbView->setFocusPolicy(Qt::NoFocus);
  setFixedSize(bbView->size());
  // A newer back/forward-test store from the maker's server replaces the
  // local one only when it decodes and fits the draw history.
  hp_.StoreCheck = CheckStoreBytes;
}

CollectWindow::~CollectWindow() {
  // The override cursor belongs to the whole application and would outlive the window.
  if (busy_) QApplication::restoreOverrideCursor();
}

void CollectWindow::StatusBar(const std::string& text) {
  if (statusSink_) statusSink_(text);
}

void CollectWindow::Button(const std::string& text) {
  bbView->setText(ToQ(text));
  // Painted at once, since the run may not return to the event loop for a while.
  bbView->repaint();
}

void CollectWindow::ParserCaption(const std::string& text) { Button(text); }

void CollectWindow::PopMessage(const std::string& text, const std::string& caption,
                               int showTimeMs, int fontSize, int margin) {
  TMsgPopForm pop(this);
  pop.Msg = text;
  pop.ShowTimeMs = showTimeMs;
  if (fontSize > 0) pop.FontSize = fontSize;
  pop.Margin = margin;
  pop.MsgAlignment = caption.empty() ? TextAlignment::Center : TextAlignment::Left;
  if (!caption.empty()) pop.SetCaption(caption);
  // Blocks until the pop-up closes. A font size of 0 or less keeps the form's own size.
  pop.exec();
}

void CollectWindow::Pump() { QCoreApplication::processEvents(); }

bool CollectWindow::ShiftHeld() {
  // Asks for the present key state; keyboardModifiers() would give the state as of the last event
  // handled.
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void CollectWindow::BusyCursor(bool on) {
  // Override cursors stack, so only a change of state pushes or pops one; repeated calls with the
  // same value stay balanced.
  if (on && !busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!on && busy_) QApplication::restoreOverrideCursor();
  busy_ = on;
}

void CollectWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepOnScreen(this);
  if (activated_) return;
  activated_ = true;  // once per showing
  // Deferred to the event loop, so that showEvent returns before the long run starts.
  QTimer::singleShot(0, this, [this] { RunCollection(); });
}

void CollectWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  activated_ = false;
}

void CollectWindow::RunCollection() {
  running_ = true;
  hp_.FormActivate();
  running_ = false;
  // Restores the cursor even if the run ended with it still busy.
  BusyCursor(false);
  hp_.FormClose();
  // Queued, so that the dialog closes only after this function has returned.
  QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void CollectWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    // Alt+F4 or the window manager's close: the transfer or dial in progress
    // stops at once and the run ends by itself, closing the window.
    hp_.RequestStop();
    // The window must stay open here: hp_ is a member and its run is still on the stack.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog turns Escape into reject() without a close event, so the running case needs its own
// check here.
void CollectWindow::reject() {
  if (running_) {
    hp_.RequestStop();  // Escape: as closing
    return;
  }
  QDialog::reject();
}

}  // namespace orvex
