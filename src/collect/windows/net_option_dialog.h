// The network settings dialog: the widgets of NetOptionForm (see
// collect/net_settings.h). The controls are filled from "set.ini" once per
// showing; OK stores them, refusing a proxy port outside 0..65535.
#pragma once

#include <QDialog>

#include "collect/net_settings.h"
#include "platform/dialup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orvex {

class RadioGroup;

class NetOptionDialog : public QDialog {
  Q_OBJECT

 public:
  // The backend lists the dial-up entries; it must outlive the dialog.
  NetOptionDialog(DialupBackend& dialup, QWidget* owner);

  NetOptionForm& Model() { return model_; }

  RadioGroup* rgErrLog;
  RadioGroup* rgErrRetry;
  RadioGroup* rgAccess;
  QLineEdit* edProxy;
  QLineEdit* edProxyPort;
  RadioGroup* rgConnect;
  QPushButton* Ras_hint;
  QComboBox* cbRas;
  QLabel* stReDialTimes;
  QSpinBox* udReDialTimes;
  QPushButton* bbOk;
  QPushButton* Option_FAQ;
  QLineEdit* edTempDir;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FillControls();
  void ReadControls();
  void ShowProxyEdits();
  void bbOkClick();

  DialupBackend& dialup_;
  NetOptionForm model_;
  bool shown_ = false;
};

}  // namespace orvex
