/*
 * Puts the network settings on screen and carries them between the Qt controls and model_, which
 * holds the values and saves them. Each showing has the model load first and then copies it to the
 * controls; what the user types stays in the controls until ReadControls copies it back. That
 * happens when an access method is chosen and when OK is pressed, so leaving the dialog any other
 * way saves nothing. Texts are converted with ToQ and FromQ at this border.
 */
#include "collect/windows/net_option_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "collect/dialup_connection.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/screen.h"

namespace orvex {

namespace {

// Listing the entries never dials, so nothing ever waits here.
class NoWait : public DialWaiter {
 public:
  void Wait(int) override {}
};

// A hint "short|long": the short part is the tool tip, the long part the
// status-bar text; a hint without "|" serves as both.
void SetHint(QWidget* w, const std::string& hint) {
  // Pos counts from 1, so for "abc|def" bar is 4: the short part is the 3 bytes before the mark,
  // the long part starts at offset 4. A hint ending in "|" gets an empty status text.
  int bar = cp932::Pos("|", hint);
  std::string shortPart = bar > 0 ? hint.substr(0, static_cast<std::size_t>(bar - 1)) : hint;
  std::string longPart = bar > 0 ? hint.substr(static_cast<std::size_t>(bar)) : hint;
  w->setToolTip(ToQ(shortPart));
  w->setStatusTip(ToQ(longPart));
}

// The literal is UTF-8 and goes through CP932, the encoding ToQ is given everywhere in this
// dialog. The parent owns the label.
QLabel* Label(const char* utf8, QWidget* parent) {
  return new QLabel(ToQ(cp932::FromUtf8(utf8)), parent);
}

// The first item of the error-log choice; the second names the log of the day.
const std::string& FixedErrLogItem() { return CP932("ファイル名固定(\"SURF.ERR\")"); }

// A radio group with its items close together under the title.
void Pack(RadioGroup* group) {
  // Needs a group that already has its layout, so it is called after the items are set.
  group->layout()->setContentsMargins(6, 0, 6, 2);
  group->layout()->setSpacing(0);
}

}  // namespace

// Only builds and connects the controls. Their values come from the model in showEvent, so a
// dialog not yet shown holds placeholders.
NetOptionDialog::NetOptionDialog(DialupBackend& dialup, QWidget* owner)
    : QDialog(owner), dialup_(dialup) {
  setModal(true);
  // A small dialog: the form's 9-point Gothic, the groups and rows packed
  // tight, so that it fits a 640 x 480 screen with every text whole.
  setFont(JapaneseFont(FontPitch::Proportional, PointsToPixels(9, ScreenPixelsPerInch())));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 6);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  // The next free grid row. Where two controls share a row, the first uses row and the second
  // row++; a control added between them must keep to that.
  int row = 0;

  rgErrLog = new RadioGroup(this);
  rgErrLog->setTitle(ToQ(CP932("通信解析エラーログ ファイル名")));
  // The second text depends on the day and is empty until FillControls sets it from the model.
  rgErrLog->SetItems({FixedErrLogItem(), ""});
  Pack(rgErrLog);
  grid->addWidget(rgErrLog, row++, 0, 1, 2);

  rgErrRetry = new RadioGroup(this);
  rgErrRetry->setTitle(ToQ(CP932("通信エラー時の再試行回数")));
  // The item index is not the retry count throughout: index 4 stands for five retries.
  rgErrRetry->SetItems({CP932("０回"), CP932("１回"), CP932("２回"), CP932("３回"), CP932("５回")});
  rgErrRetry->SetColumns(5);
  Pack(rgErrRetry);
  grid->addWidget(rgErrRetry, row++, 0, 1, 2);

  rgAccess = new RadioGroup(this);
  rgAccess->setTitle(ToQ(CP932("アクセス方法")));
  rgAccess->SetItems({CP932("ダイレクト"), CP932("プロクシサーバ利用")});
  rgAccess->SetColumns(2);
  Pack(rgAccess);
  grid->addWidget(rgAccess, row++, 0, 1, 2);
  connect(rgAccess, &RadioGroup::itemChosen, this, [this](int item) {
    // The order matters. Reading first puts the proxy texts just typed into the model; otherwise
    // ShowProxyEdits would overwrite them with older ones. The model then reacts to the choice,
    // and only the proxy edits are written back.
    ReadControls();
    model_.rgAccessClick(item);
    ShowProxyEdits();
  });

  // The host's label is as wide as the dialog: its edit goes below it.
  grid->addWidget(Label("プロクシ設定", this), row++, 0, 1, 2);
  grid->addWidget(Label("ﾌﾟﾛｸｼｰｻｰﾊﾞのﾎｽﾄ名 又は、 I Pｱﾄﾞﾚｽ：", this), row++, 0, 1, 2);
  edProxy = new QLineEdit(this);
  SetHint(edProxy, CP932("プロクシーサーバーを使用する場合に設定"));
  grid->addWidget(edProxy, row++, 0, 1, 2);
  grid->addWidget(Label("ﾌﾟﾛｸｼｰﾎﾟｰﾄ番号：", this), row, 0);
  edProxyPort = new QLineEdit("0", this);
  SetHint(edProxyPort, CP932("接続先のプロクシーサーバーのポート番号を指定"));
  grid->addWidget(edProxyPort, row++, 1);

  rgConnect = new RadioGroup(this);
  rgConnect->setTitle(ToQ(CP932("ダイアルアップ接続")));
  rgConnect->SetItems({CP932("接続・切断処理をしない"), CP932("起動時に接続、終了時に切断"),
                       CP932("収集時に接続、収集完了時に切断")});
  Pack(rgConnect);
  grid->addWidget(rgConnect, row++, 0, 1, 2);

  grid->addWidget(Label("ダイアルアップ接続設定", this), row, 0);
  Ras_hint = new QPushButton(ToQ(CP932("？")), this);
  SetHint(Ras_hint, CP932("ヒントを表示|"));
  grid->addWidget(Ras_hint, row++, 1);
  connect(Ras_hint, &QPushButton::clicked, this, [] { ShowMessage(NetOptionForm::RasHintText()); });

  grid->addWidget(Label("接続名：", this), row, 0);
  cbRas = new QComboBox(this);
  SetHint(cbRas, CP932("ダイアルアップネットワーク接続名|既登録のダイアルアップネットワークの接続名を指定します"));
  grid->addWidget(cbRas, row++, 1);

  grid->addWidget(Label("最大ダイアル回数：", this), row, 0);
  auto* redial = new QHBoxLayout();
  stReDialTimes = new QLabel(this);
  udReDialTimes = new QSpinBox(this);
  // The arrows step through 3, 6, 9 up to 99. Other values can still be typed; ReadControls rounds
  // those down.
  udReDialTimes->setRange(3, 99);
  udReDialTimes->setSingleStep(3);
  udReDialTimes->setWrapping(false);
  const std::string& redialHint =
      CP932("接続するまでのリダイアル回数|接続するまでのリダイアル回数（リダイアル規制に対応しています）");
  SetHint(udReDialTimes, redialHint);
  SetHint(stReDialTimes, redialHint);
  redial->addWidget(stReDialTimes);
  redial->addWidget(udReDialTimes);
  grid->addLayout(redial, row++, 1);
  // Connected after setRange, which already raised the value from 0 to 3, so the label stays blank
  // until FillControls writes it.
  connect(udReDialTimes, &QSpinBox::valueChanged, this,
          [this](int v) { stReDialTimes->setText(QString::number(v)); });

  edTempDir = new QLineEdit(this);
  SetHint(edTempDir, CP932("無効な指定と無指定の場合は、ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘに設定されます。"));
  edTempDir->hide();
  // Only leaving the edit completes the folder text; hidden, it never is left.
  connect(edTempDir, &QLineEdit::editingFinished, this, [this] {
    // The model completes its own copy of the text, so the edit's text goes in before the call and
    // the result comes back after it.
    model_.TempDirText = FromQ(edTempDir->text());
    model_.edTempDirExit();
    edTempDir->setText(ToQ(model_.TempDirText));
  });

  bbOk = new QPushButton(ToQ(CP932("Ｏ Ｋ")), this);
  bbOk->setDefault(true);  // Return is OK's, not the first button's ("？")
  Option_FAQ = new QPushButton("FAQ", this);
  SetHint(Option_FAQ, CP932("ヒントを表示|"));
  grid->addWidget(bbOk, row, 0);
  grid->addWidget(Option_FAQ, row++, 1);
  connect(bbOk, &QPushButton::clicked, this, [this] { bbOkClick(); });
  connect(Option_FAQ, &QPushButton::clicked, this, [] { ShowMessage(NetOptionForm::FaqText()); });
}

void NetOptionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepOnScreen(this);
  if (shown_) return;  // filled once per showing: help boxes do not refill it
  shown_ = true;
  setWindowTitle(ToQ(model_.FormCaption));
  // Declared before ras, which is given a reference to it and so must be destroyed first. Both are
  // needed only to list the entry names.
  NoWait noWait;
  TRas ras(dialup_, noWait);
  // The model gets today's date as eight digits, such as "20240305", and the dial-up entry names.
  // This must precede FillControls, which shows what the model then holds.
  model_.FormActivate(FromQ(QDate::currentDate().toString("yyyyMMdd")), ras.EntryNames);
  FillControls();
}

void NetOptionDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // The next showing loads the model and refills the controls, replacing edits left behind by a
  // cancelled dialog.
  shown_ = false;
}

// Kept apart from FillControls so that a change of access method can refresh the proxy edits
// without touching the other controls.
void NetOptionDialog::ShowProxyEdits() {
  edProxy->setText(ToQ(model_.ProxyText));
  edProxyPort->setText(ToQ(model_.ProxyPortText));
  edProxy->setEnabled(model_.ProxyEditsEnabled);
  edProxyPort->setEnabled(model_.ProxyEditsEnabled);
}

void NetOptionDialog::FillControls() {
  // The texts are replaced before the index is set, so that the index refers to the final items.
  rgErrLog->SetItems({FixedErrLogItem(), model_.ErrLogItem1Text});
  rgErrLog->SetItemIndex(model_.ErrLogItem);
  rgErrRetry->SetItemIndex(model_.ErrRetryItem);
  rgAccess->SetItemIndex(model_.AccessItem);
  ShowProxyEdits();
  rgConnect->SetItemIndex(model_.ConnectItem);
  // Emptied first, because addItem appends and a second showing would list each entry twice. The
  // current index is set only after the items exist.
  cbRas->clear();
  for (const std::string& name : model_.RasEntries) cbRas->addItem(ToQ(name));
  cbRas->setCurrentIndex(model_.RasItem);
  // Opens the list tall enough for all entries without scrolling; the lower bound of 1 covers an
  // empty entry list.
  cbRas->setMaxVisibleItems(std::max(1, static_cast<int>(model_.RasEntries.size())));
  edTempDir->setText(ToQ(model_.TempDirText));
  udReDialTimes->setValue(model_.ReDialTimes);
  // Set directly as well, because valueChanged is not emitted when the new value equals the old
  // one, for instance 3 on the first showing.
  stReDialTimes->setText(QString::number(model_.ReDialTimes));
}

void NetOptionDialog::ReadControls() {
  model_.ErrLogItem = rgErrLog->ItemIndex();
  model_.ErrRetryItem = rgErrRetry->ItemIndex();
  model_.AccessItem = rgAccess->ItemIndex();
  model_.ProxyText = FromQ(edProxy->text());
  model_.ProxyPortText = FromQ(edProxyPort->text());
  model_.ConnectItem = rgConnect->ItemIndex();
  // currentIndex is -1 when the box has no entries, so the model must accept that value.
  model_.RasItem = cbRas->currentIndex();
  model_.TempDirText = FromQ(edTempDir->text());
  // Integer division rounds down to a multiple of 3: a typed 10 becomes 9. The spin box's minimum
  // of 3 keeps the result from reaching 0.
  model_.ReDialTimes = udReDialTimes->value() / 3 * 3;
}

void NetOptionDialog::bbOkClick() {
  ReadControls();
  std::string error;
  // When saving fails, the message is shown and the dialog stays open with the user's input in
  // place, so that it can be corrected.
  if (!model_.SaveNetSettings(error)) {
    ShowMessage(error);
    return;
  }
  accept();
}

}  // namespace orvex
