// The data-collection window: a small borderless box whose only content is
// its progress button. Showing it runs one whole collection (HpMain) and
// closes it again; the main window then reads ResultCode and AddedCount.
// Escape or closing the box (Alt+F4) while the run goes on stops it: the
// request in progress is cancelled, the run ends as a stopped one
// (HpMain::Stopped) and the box closes. Downloaded back/forward-test stores
// are checked with the engine's CheckStoreBytes.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "collect/collection.h"

class QPushButton;

namespace orvex {

// Waits while the application keeps serving its events.
class QtDialWaiter : public DialWaiter {
 public:
  void Wait(int ms) override;
};

class CollectWindow : public QDialog, public CollectView {
  Q_OBJECT

 public:
  // The HTTP client and the dial-up backend must outlive the window.
  CollectWindow(HttpClient& http, DialupBackend& dialup, QWidget* owner);
  ~CollectWindow() override;

  // Where status texts go (the main window's status bar).
  void SetStatusSink(std::function<void(const std::string&)> sink) { statusSink_ = std::move(sink); }

  HpMain& Collection() { return hp_; }
  QPushButton* bbView;

  // CollectView
  void StatusBar(const std::string& text) override;
  void Button(const std::string& text) override;
  // The extractor's progress ("解析中", "CAL i/n") shows on the same button.
  void ParserCaption(const std::string& text) override;
  void PopMessage(const std::string& text, const std::string& caption, int showTimeMs,
                  int fontSize, int margin) override;
  void Pump() override;
  bool ShiftHeld() override;
  void BusyCursor(bool on) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void RunCollection();

  QtDialWaiter waiter_;
  HpMain hp_;
  std::function<void(const std::string&)> statusSink_;
  bool activated_ = false;
  bool running_ = false;
  bool busy_ = false;
};

}  // namespace orvex
