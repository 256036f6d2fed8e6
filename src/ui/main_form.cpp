#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <system_error>

#include "collect/net_settings.h"
#include "collect/road.h"
#include "collect/windows/collect_window.h"
#include "collect/windows/net_option_dialog.h"
#include "core/batch/batch_start.h"
#include "core/cipher/cipher_keys.h"
#include "core/cipher/encrypted_archive.h"
#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"
#include "core/files/file_routines.h"
#include "core/files/held_files.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "platform/dialup.h"
#include "platform/http_client.h"
#include "platform/qt/desktop_opener.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/screen.h"
#include "platform/qt/sound_player.h"
#include "platform/qt/string_grid.h"
#include "ui/about_box.h"
#include "ui/chart_view_form.h"
#include "ui/main_road.h"
#include "ui/opening_form.h"
#include "ui/orvex_form.h"
#include "ui/pictures.h"
#include "widgets/control_routines.h"
#include "widgets/eliding_status.h"

#ifndef ORVEX_HELP_PAGE
#define ORVEX_HELP_PAGE "help.html"
#endif

namespace orvex::ui {

// ---- Constants and settings --------------------------------------------------

const std::string& ProductTitle() {
  static const std::string title = CP932("Orvex Loto 重回帰分析＆FFM");
  return title;
}

std::string ProductSubtitle() { return CipherKey(KeyKind::ProductSubtitle); }

std::string MainCaption(const std::string& subtitle) {
  return CP932(" 【 ") + ProductTitle() + CP932(" 】   -- ") + subtitle + " --";
}

const std::vector<std::string>& SeparatorNames() {
  static const std::vector<std::string> names{"tab", "comma"};
  return names;
}

const std::vector<std::string>& SoundSourcePaths() {
  static const std::vector<std::string> paths{
      "../../KvImgSnd/Sound/Start1.wav", "../../KvImgSnd/Sound/End1.wav",
      "../../KvImgSnd/Sound/se-dora1.wav", "../../KvImgSnd/Sound/sh-elepf.wav",
      "../../KvImgSnd/Sound/griss_up.wav"};
  return paths;
}

namespace {

// The key's value as a whole number within lo..hi, else the default.
int SettingInRange(const std::string& file, const char* key, int lo, int hi, int fallback) {
  std::string text;
  ReadSetting(file, key, text);
  const int v = cp932::IntOf(text, fallback);
  return v >= lo && v <= hi ? v : fallback;
}

const char* const kSettingsFile = "set.ini";
constexpr int kSoundCount = 5;

}  // namespace

MainWindowSettings ReadMainWindowSettings(const std::string& settingsFile) {
  MainWindowSettings s;
  s.game = SettingInRange(settingsFile, "LstLoto", 0, 1, 0);
  s.width = SettingInRange(settingsFile, "M_Width", 0, 2000, 539);
  s.height = SettingInRange(settingsFile, "M_Height", 0, 1600, 480);
  return s;
}

int EraseDrawRows(DrawTable& table, int from, int to) {
  const int last = static_cast<int>(table.size()) - 1;
  if (from < 0 || to < 0 || from > last || to > last) return -1;
  if (from <= to) table.erase(table.begin() + from, table.begin() + to + 1);
  return 0;
}

std::vector<std::vector<double>> ChartRowsOf(const DrawTable& table) {
  std::vector<DrawFields> rows;
  TableToStringRows(table, rows);
  std::vector<std::vector<double>> out(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out[i].reserve(rows[i].size());
    for (const std::string& field : rows[i]) {
      const std::string text = cp932::Trim(field);
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      out[i].push_back(!text.empty() && end && *end == '\0' ? v : 0.0);
    }
  }
  return out;
}

// ---- Small widgets -------------------------------------------------------------

ClickPanel::ClickPanel(const char* utf8, QWidget* parent) : QLabel(QString::fromUtf8(utf8), parent) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setCursor(Qt::PointingHandCursor);
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (onClick && rect().contains(event->position().toPoint())) onClick();
}

namespace {

// The tool-bar glyphs, drawn here: 24 x 24 pictures on a transparent ground.
enum class Glyph { Exec, Open5, Open6, Save, Content, Get };

QIcon MakeGlyph(Glyph glyph) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  auto folder = [&p](const char* digit, QColor color) {
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    QPainterPath path;
    path.moveTo(2, 6);
    path.lineTo(9, 6);
    path.lineTo(11, 8);
    path.lineTo(21, 8);
    path.lineTo(21, 20);
    path.lineTo(2, 20);
    path.closeSubpath();
    p.drawPath(path);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(2, 8, 19, 12), Qt::AlignCenter, QString::fromLatin1(digit));
  };
  switch (glyph) {
    case Glyph::Exec: {
      // A globe and an arrow: fetch, then forecast.
      p.setPen(QPen(QColor(0x10, 0x50, 0x90), 1.5));
      p.setBrush(QColor(0x90, 0xC8, 0xF0));
      p.drawEllipse(QRectF(1.5, 3.5, 13, 13));
      p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
      p.drawEllipse(QRectF(5, 3.5, 6, 13));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x20, 0xA0, 0x30));
      QPolygonF arrow;
      arrow << QPointF(12, 13) << QPointF(18, 13) << QPointF(18, 9) << QPointF(23, 16)
            << QPointF(18, 23) << QPointF(18, 19) << QPointF(12, 19);
      p.drawPolygon(arrow);
      break;
    }
    case Glyph::Open5: folder("5", QColor(0x10, 0x30, 0xB0)); break;
    case Glyph::Open6: folder("6", QColor(0xB0, 0x10, 0x20)); break;
    case Glyph::Save: {
      p.setPen(QPen(QColor(0x20, 0x20, 0x50), 1));
      p.setBrush(QColor(0x40, 0x50, 0x90));
      p.drawRect(QRectF(3.5, 3.5, 17, 17));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6.5, 3.5, 11, 7));
      p.setBrush(QColor(0xC0, 0xC0, 0xC0));
      p.drawRect(QRectF(7.5, 14.5, 9, 6));
      break;
    }
    case Glyph::Content: {
      p.setPen(QPen(QColor(0x10, 0x40, 0x80), 1.5));
      p.setBrush(QColor(0x50, 0x90, 0xE0));
      p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
      QFont f = p.font();
      f.setBold(true);
      f.setPixelSize(15);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case Glyph::Get: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x20, 0x80, 0x30));
      QPolygonF arrow;
      arrow << QPointF(9, 2) << QPointF(15, 2) << QPointF(15, 11) << QPointF(20, 11)
            << QPointF(12, 20) << QPointF(4, 11) << QPointF(9, 11);
      p.drawPolygon(arrow);
      p.setBrush(QColor(0x60, 0x60, 0x60));
      p.drawRect(QRectF(3, 20, 18, 2));
      break;
    }
  }
  return QIcon(pm);
}

QToolButton* SpeedButton(QWidget* parent, Glyph glyph) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);  // flat until the mouse is over it
  b->setIcon(MakeGlyph(glyph));
  b->setIconSize(QSize(24, 24));
  b->setFixedSize(34, 34);
  return b;
}

// "short|long": the short part (or the whole hint when it has no "|").
std::string ShortHint(const std::string& hint) {
  const int bar = cp932::Pos("|", hint);
  return bar ? hint.substr(0, static_cast<std::size_t>(bar - 1)) : hint;
}
std::string LongHint(const std::string& hint) {
  const int bar = cp932::Pos("|", hint);
  return bar ? hint.substr(static_cast<std::size_t>(bar)) : hint;
}

// The executable's folder.
std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
}

}  // namespace

// ---- Construction --------------------------------------------------------------

TMainForm::TMainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  // 1.-2. The components; the developer controls stay hidden.
  BuildComponents();
  WaveSet->setText(QStringLiteral("Wave\nSet"));
  WaveSet->hide();
  sbGet->hide();
  Auto->hide();
  rgPosbit->SetItemIndex(1);
  rgPosbit->hide();

  // 3. The program folder is the working folder.
  ExeDir = services_.programFolder.empty() ? ExecutableFolder() : services_.programFolder;
  std::error_code ec;
  std::filesystem::current_path(ExeDir, ec);
  if (ec) Messages().Log("cannot enter the program folder " + ExeDir);
  RemoveLeftovers();

  // 4.-5.
  DataPrefix = "OL";
  ErrLogName = "ErrLog.txt";
  Unattended = 1;
  ShownGame = 0;
  CloseOnActivate = false;
  subtitle_ = ProductSubtitle();
  SetControlText(this, MainCaption(subtitle_));

  http_ = services_.http;
  if (!http_) {
    ownHttp_ = std::make_unique<CurlHttpClient>();
    http_ = ownHttp_.get();
  }
  dialup_ = services_.dialup;
  if (!dialup_) {
    ownDialup_ = MakeSystemDialupBackend();
    dialup_ = ownDialup_.get();
  }
  player_ = services_.player;
  if (!player_) {
    auto* own = new QtSoundPlayer(QtSoundPlayer::DeviceSource{});
    ownPlayer_.reset(own);
    player_ = own;
  }
  if (!services_.quit) services_.quit = [] { QCoreApplication::quit(); };

  // 7.-9. Settings, the start sound, the chart window's width.
  LoadWindowSettings();
  OfferOtherGame(ShownGame);
  move(CenteredOnScreen(this));
  KeepOnScreen(this);  // a size saved on a larger screen
  soundsLoaded_ = LoadSoundBundle();
  if (soundsLoaded_) PlaySound(SoundSlot::Start, false);
  if (!WriteSettingInt(kSettingsFile, "C_Width", ScreenSize().width()))
    Messages().Log("set.ini: C_Width not written");
  // 10.-11.
  GridLoading = false;
  {
    TOpeningForm splash(this);
    if (services_.splashWait) splash.Waiter = services_.splashWait;
    splash.exec();
  }

  // The end runs also when the application is told to quit (a future-dated
  // draw, the desktop session ending) without the window being closed.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainForm::EndProgram);
}

TMainForm::~TMainForm() {
  // The collection window's dial-up object refers to the backend owned here.
  delete HpMainForm;
  HpMainForm = nullptr;
}

void TMainForm::RemoveLeftovers() {
  // What killed runs left: temporaries and page folders nobody holds (never
  // a lock file).
  RemoveLeftoverFiles(".");
  RemoveLeftoverPageFolders();
}

void TMainForm::BuildComponents() {
  // Menus.
  AppMenu = menuBar();
  QMenu* execMenu = AppMenu->addMenu(QString::fromUtf8("実行(&E)"));
  ExecItem = execMenu->addAction(QString::fromUtf8("データ収集→分析予想 (&G)"));
  Loto5OpenItem = execMenu->addAction(QString::fromUtf8("開く [MiniLoto] (&5)"));
  Loto6OpenItem = execMenu->addAction(QString::fromUtf8("開く [Loto6] (&6)"));
  execMenu->addSeparator();
  ExitItem = execMenu->addAction(QString::fromUtf8("終了(&X)"));
  ExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  ExitItem->setShortcutContext(Qt::ApplicationShortcut);
  QMenu* setMenu = AppMenu->addMenu(QString::fromUtf8("設定(&S)"));
  OptionItem = setMenu->addAction(QString::fromUtf8("ネットワーク設定(&N)"));
  QMenu* helpMenu = AppMenu->addMenu(QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
  AboutItem = helpMenu->addAction(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
  ContentItem = helpMenu->addAction(QString::fromUtf8("目次(&C)"));

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Tool bar.
  SpeedPanel = new QFrame(central);
  SpeedPanel->setFixedHeight(40);
  SpeedPanel->setFrameShape(QFrame::StyledPanel);
  auto* bar = new QHBoxLayout(SpeedPanel);
  bar->setContentsMargins(3, 2, 3, 2);
  bar->setSpacing(2);
  sbExec = SpeedButton(SpeedPanel, Glyph::Exec);
  sbOpn5 = SpeedButton(SpeedPanel, Glyph::Open5);
  sbOpn6 = SpeedButton(SpeedPanel, Glyph::Open6);
  sbSave = SpeedButton(SpeedPanel, Glyph::Save);
  sbContent = SpeedButton(SpeedPanel, Glyph::Content);
  sbGet = SpeedButton(SpeedPanel, Glyph::Get);
  for (QWidget* w : {static_cast<QWidget*>(sbExec), static_cast<QWidget*>(sbOpn5),
                     static_cast<QWidget*>(sbOpn6), static_cast<QWidget*>(sbSave),
                     static_cast<QWidget*>(sbContent), static_cast<QWidget*>(sbGet)})
    bar->addWidget(w);
  rgSep = new RadioGroup(SpeedPanel);
  SetControlText(rgSep, CP932("区切り文字"));
  rgSep->SetItems({CP932("[Ｔａｂ]"), CP932("[，]")});
  rgSep->SetColumns(2);
  rgSep->SetItemIndex(0);
  rgSep->hide();
  WaveSet = new QPushButton(SpeedPanel);
  Auto = new QPushButton(QStringLiteral("Auto"), SpeedPanel);
  rgPosbit = new RadioGroup(SpeedPanel);
  SetControlText(rgPosbit, "posbit(DEBUG)");
  rgPosbit->SetItems({"0", std::to_string(kDrawFilePositionOffset)});
  edDataLimit = new QLineEdit(QStringLiteral("-1"), SpeedPanel);
  edDataLimit->hide();
  for (QWidget* w : {static_cast<QWidget*>(rgSep), static_cast<QWidget*>(WaveSet),
                     static_cast<QWidget*>(Auto), static_cast<QWidget*>(rgPosbit),
                     static_cast<QWidget*>(edDataLimit)})
    bar->addWidget(w);
  bar->addStretch(1);
  column->addWidget(SpeedPanel);

  // The grid, and the scroll strip on its right.
  auto* body = new QWidget(central);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Label1 = new QLabel(body);  // lies under the grid: never seen
  SetControlText(Label1, CP932("ﾃﾞｰﾀ制限 [-1 = 制限無し] [n = n件以内に縮小]"));
  Label1->hide();
  StringGrid1 = new StringGrid(body);
  StringGrid1->SetEditable(false);
  StringGrid1->setContextMenuPolicy(Qt::NoContextMenu);  // no automatic popup
  row->addWidget(StringGrid1, 1);
  Panel2 = new QFrame(body);
  Panel2->setFixedWidth(17);
  pnlTop = new ClickPanel("▲", Panel2);
  pnlPageup = new ClickPanel("∧", Panel2);
  pnlPagedown = new ClickPanel("∨", Panel2);
  pnlBottom = new ClickPanel("▼", Panel2);
  row->addWidget(Panel2);
  column->addWidget(body, 1);
  setCentralWidget(central);

  PopupMenu1 = new QMenu(this);
  miDel = PopupMenu1->addAction(QString::fromUtf8("行削除"));
  miAdd = PopupMenu1->addAction(QString::fromUtf8("行追加"));

  // A collection summary longer than the bar ends in "…", whole in the tool tip.
  StatusBar1 = new ElidingStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  setStatusBar(StatusBar1);

  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  Timer2->setSingleShot(true);

  // Hints: the short part is the tool tip, the long one the status text.
  SetHint(sbExec, CP932("データ収集→分析予想|インターネットから最新のロトの抽せん結果を収集し、 「重回帰分析＆予想」画面を開きます。"));
  SetHint(sbOpn5, CP932("MiniLotoﾃﾞｰﾀを開く |MinitLotoﾃﾞｰﾀﾌｧｲﾙ ( OL5.DAT ) を開きます。 "));
  SetHint(sbOpn6, CP932("Loto6ﾃﾞｰﾀを開く |Loto6ﾃﾞｰﾀﾌｧｲﾙ ( OL6.DAT ) を開きます。 "));
  SetHint(sbContent, CP932("ﾍﾙﾌﾟを表示|弊社Ｗｅｂサイトから本ソフトの製品詳細ページを表示します。"));
  SetHint(sbGet, CP932("最新データ収集|インターネットから最新のナンバーズの抽せん結果を収集します。"));
  SetHint(Loto5OpenItem, CP932("取得済みデータを開く"));
  SetHint(Loto6OpenItem, CP932("取得済みデータを開く"));
  SetHint(ExitItem, CP932("ｱﾌﾟﾘｹｰｼｮﾝの終了"));
  SetHint(miDel, CP932("指定行を削除します"));
  SetHint(miAdd, CP932("指定行と次の行の間に行を追加します"));
  sbSaveMouseMove();

  connect(ExitItem, &QAction::triggered, this, &TMainForm::ExitItemClick);
  connect(OptionItem, &QAction::triggered, this, &TMainForm::OptionItemClick);
  connect(AboutItem, &QAction::triggered, this, &TMainForm::AboutItemClick);
  connect(ContentItem, &QAction::triggered, this, &TMainForm::ContentItemClick);
  connect(sbContent, &QToolButton::clicked, this, &TMainForm::ContentItemClick);
  connect(sbExec, &QToolButton::clicked, this, &TMainForm::sbExecClick);
  connect(ExecItem, &QAction::triggered, this, &TMainForm::sbExecClick);
  connect(sbOpn5, &QToolButton::clicked, this, &TMainForm::sbOpn5Click);
  connect(Loto5OpenItem, &QAction::triggered, this, &TMainForm::sbOpn5Click);
  connect(sbOpn6, &QToolButton::clicked, this, &TMainForm::sbOpn6Click);
  connect(Loto6OpenItem, &QAction::triggered, this, &TMainForm::sbOpn6Click);
  connect(sbSave, &QToolButton::clicked, this, &TMainForm::sbSaveClick);
  connect(WaveSet, &QPushButton::clicked, this, &TMainForm::WaveSetClick);
  connect(Auto, &QPushButton::clicked, this, [this] {
    if (auto* analysis = qobject_cast<TOrvexForm*>(OrvexForm)) StartBatchRun(*this, *analysis, 0);
  });
  connect(rgSep, &RadioGroup::itemChosen, this, [this](int) { rgSepClick(); });
  connect(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
  connect(StringGrid1, &StringGrid::cellSelected, this, &TMainForm::StringGrid1SelectCell);
  ConnectEditing();
  pnlTop->onClick = [this] { pnlTopClick(); };
  pnlPageup->onClick = [this] { pnlPageupClick(); };
  pnlPagedown->onClick = [this] { pnlPagedownClick(); };
  pnlBottom->onClick = [this] { pnlBottomClick(); };
  Panel2->installEventFilter(this);
  sbSave->installEventFilter(this);
  setWindowIcon(MainIcon());
  resize(531, 434);
}

void TMainForm::SetHint(QWidget* widget, const std::string& hint) {
  widget->setToolTip(ToQ(ShortHint(hint)));
  widget->setStatusTip(ToQ(LongHint(hint)));
}

void TMainForm::SetHint(QAction* action, const std::string& hint) {
  action->setToolTip(ToQ(ShortHint(hint)));
  action->setStatusTip(ToQ(LongHint(hint)));
}

// ---- Link ------------------------------------------------------------------------

const DrawTable& TMainForm::Tables(int game) const { return DrawTables[game == 0 ? 0 : 1]; }

QWidget& TMainForm::ExecButton() { return *sbExec; }

void TMainForm::PlaySound(SoundSlot slot, bool synchronous) {
  if (!soundsLoaded_) return;
  player_->Play(Sounds[static_cast<std::size_t>(slot)], synchronous);
}

void TMainForm::SetStatusText(const std::string& text) {
  if (text.empty())
    StatusBar1->clearMessage();
  else
    StatusBar1->showMessage(ToQ(text));
}

std::string TMainForm::StatusText() const { return FromQ(StatusBar1->currentMessage()); }

// ---- Settings and sounds -----------------------------------------------------

void TMainForm::LoadWindowSettings() {
  bool found = false;
  LoadRadioChoice(*rgSep, kSettingsFile, "Sep", SeparatorNames(), found);
  rgSepClick();
  const MainWindowSettings s = ReadMainWindowSettings(kSettingsFile);
  ShownGame = s.game;
  resize(s.width, s.height);
}

void TMainForm::SaveWindowSettings() {
  bool ok = SaveRadioChoice(*rgSep, kSettingsFile, "Sep", SeparatorNames());
  ok = WriteSettingInt(kSettingsFile, "LstLoto", ShownGame) && ok;
  ok = WriteSettingInt(kSettingsFile, "M_Width", width()) && ok;
  ok = WriteSettingInt(kSettingsFile, "M_Height", height()) && ok;
  if (!ok) Messages().Log("set.ini: the main window's settings could not be written");
}

bool TMainForm::LoadSoundBundle() {
  std::vector<std::string> buffers;
  const std::string path = ExeDir + "/" + "wav";
  if (!ReadEncryptedArchive(subtitle_, path, kSoundCount, buffers)) {
    // The program goes on without sounds; a notice says why, once (standard
    // error; a batch's detail log).
    if (!soundFailureSaid_) {
      soundFailureSaid_ = true;
      std::error_code ec;
      if (std::filesystem::exists(path, ec))
        Messages().Notice("orvex-loto: the sound bundle " + path +
                          " cannot be read with the key in force (ProductSubtitle of set.ini, or the "
                          "built-in one); a changed ProductSubtitle leaves it unreadable: no sounds are played");
      else
        Messages().Notice("orvex-loto: the sound bundle " + path + " is missing: no sounds are played");
    }
    return false;
  }
  for (int i = 0; i < kSoundCount; ++i) Sounds[static_cast<std::size_t>(i)] = std::move(buffers[static_cast<std::size_t>(i)]);
  return true;
}

void TMainForm::rgSepClick() { Separator = rgSep->ItemIndex() != 0 ? ',' : '\t'; }

void TMainForm::sbSaveMouseMove() {
  SetHint(sbSave, CP932("ﾃﾞｰﾀ上書き|現在表示中のﾃﾞｰﾀをﾃﾞｰﾀﾌｧｲﾙ(OL") + std::to_string(ShownGame + 5) +
                      CP932(".dat)に上書きします"));
}

void TMainForm::WaveSetClick() {
  std::vector<std::string> sources;
  for (const std::string& path : SoundSourcePaths()) sources.push_back(ExeDir + "/" + path);
  const bool ok = WriteEncryptedArchive(subtitle_, sources, ExeDir + "/" + "wav");
  ShowMessage(ok ? CP932("処理終了") : CP932("処理失敗"));
  soundsLoaded_ = LoadSoundBundle();
  for (int i = 0; i < kSoundCount; ++i) PlaySound(static_cast<SoundSlot>(i), true);
}

// ---- Start -----------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstShowQueued_) {
    firstShowQueued_ = true;
    QTimer::singleShot(0, this, &TMainForm::FormShow);
  }
}

void TMainForm::ReadTables() {
  for (int game = 0; game < 2; ++game) {
    DrawTables[static_cast<std::size_t>(game)].clear();
    // Through the keeper, which remembers what was read for the checked save.
    keeper_.Read(game, DrawTables[static_cast<std::size_t>(game)]);
    UnsavedEdits[static_cast<std::size_t>(game)] = false;
  }
}

int TMainForm::PositionOffset() const { return rgPosbit->ItemIndex() == 0 ? 0 : kDrawFilePositionOffset; }

void TMainForm::QueueQuit() {
  QTimer::singleShot(0, qApp, [quit = services_.quit] { quit(); });
}

namespace {

std::string FutureDrawText() {
  return CP932("PCの現在日付より新しい過去データあります。\nPCの内部時計かタイムゾーンを訂正した上で、再度起動して下さい。");
}

}  // namespace

bool TMainForm::FutureDrawShown(const DrawTable& table) {
  for (const lottbl& d : table) {
    if (IsFutureDraw(d)) {
      if (BatchStarted) CurrentBatchReport().failed = true;
      ShowMessage(FutureDrawText());
      QueueQuit();
      return true;
    }
  }
  return false;
}

bool TMainForm::CheckDrawFiles() {
  // Each file read once more, checked as a whole: a file cut short shows
  // fewer draws without a word otherwise. The grid shows the tables as read.
  for (int game = 0; game < 2; ++game) {
    DrawTable read;
    DrawTableFault fault;
    const std::string base = DrawFileBaseName(game);
    if (ReadCheckedDrawTable(read, game, PositionOffset(), base, fault) != DrawFileCheck::Failed) continue;
    // A batch start ends with its failure.
    if (BatchStarted) CurrentBatchReport().failed = true;
    if (fault.fault == DrawFault::Future) {
      ShowMessage(FutureDrawText());
      QueueQuit();
      return false;
    }
    // A file that could not be read at all (a folder, a FIFO, a device) ends
    // the program after this message, as a missing one does (step 7).
    if (fault.fault == DrawFault::Unreadable) unreadableDrawFile_ = true;
    const std::string name = DrawFileName(PositionOffset(), base);
    MessageRequest r;
    r.text = DrawFileFaultText(name, fault) + "\n\n" + DrawFileRepairHint(name, game);
    r.icon = MsgIcon::Warning;
    Messages().Show(r);
  }
  return true;
}

void TMainForm::FormShow() {
  if (ended_) return;
  // 1. The collection window.
  HpMainForm = new CollectWindow(*http_, *dialup_, this);
  HpMainForm->SetStatusSink([this](const std::string& text) { SetStatusText(text); });
  HpMainForm->Collection().PosBit = PositionOffset();
  HpMainForm->Collection().ExportAfterCollect = false;

  // 2. Both tables, checked: a draw dated after today ends the program, any
  // other fault is reported with its file.
  ReadTables();
  if (!CheckDrawFiles()) return;
  if (FutureDrawShown(DrawTables[0]) || FutureDrawShown(DrawTables[1])) return;
  // 3.
  ShowDrawTable(ShownGame);
  // 4. The hints reach the status bar as status tips; nothing to install.
  // 5. The start-up dial-up, when the settings ask for one.
  dialing_ = true;
  HpMainForm->Collection().StartupDialUp(ErrLogName, false);
  dialing_ = false;
  if (ended_) return;
  // 6.
  ScrollGridToEnd();
  // 7. Both draw files must be there, and readable: one that is there but
  // could not be read was named in step 2 and gets no second message.
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool missing = !fs::exists(DataPrefix + "5.dat", ec) || !fs::exists(DataPrefix + "6.dat", ec);
  if (missing || unreadableDrawFile_) {
    if (BatchStarted) CurrentBatchReport().failed = true;
    if (missing) ShowMessage(CP932("ﾃﾞｰﾀﾌｧｲﾙがありません\nｲﾝｽﾄｰﾙをやり直してください"));
    CloseOnActivate = true;
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // 8. A batch start runs instead of the chart hint, unless a table failed
  // its check (the batch then ends with its failure).
  if (BatchStarted) {
    if (!CurrentBatchReport().failed) QueueBatchStart();
    else QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  Timer2->start();
}

void TMainForm::QueueBatchStart() {
  QTimer::singleShot(0, this, [this] {
    if (ended_) return;
    if (auto* analysis = qobject_cast<TOrvexForm*>(OrvexForm)) StartBatchRun(*this, *analysis, BatchStartGame);
    close();
  });
}

// ---- Table display ------------------------------------------------------------

void TMainForm::ShowDrawTable(int game) {
  // The fill serves events row by row; a table asked for meanwhile (a click
  // during the first fill) is not shown inside it.
  if (filling_) return;
  struct Filling {
    bool& flag;
    explicit Filling(bool& f) : flag(f) { flag = true; }
    ~Filling() { flag = false; }
  } filling(filling_);
  game = game == 0 ? 0 : 1;
  ShownGame = game;
  DrawTable& table = DrawTables[static_cast<std::size_t>(game)];
  const int n = static_cast<int>(table.size());
  // The data limit of the hidden edit (-1: no limit).
  const int limit = cp932::IntOf(FromQ(edDataLimit->text()), -1);
  EraseDrawRows(table, limit, n - 1);
  if (static_cast<int>(table.size()) < n) {
    // The limit drops the newest draws on purpose, as deleted rows.
    keeper_.NoteDeletedRows(game, n - static_cast<int>(table.size()));
    sbSaveClick();
  }
  if (FutureDrawShown(table)) return;
  FillGridFromTable(table, *StringGrid1, DrawColumnHeads(game));
  OfferOtherGame(game);
  ScrollGridToEnd();
  ChartTable = ChartRowsOf(table);
  sbSaveMouseMove();
}

void TMainForm::OfferOtherGame(int game) {
  // The two game buttons share one place: the one of the game not shown.
  sbOpn5->setVisible(game == 1);
  sbOpn6->setVisible(game == 0);
}

void TMainForm::FillGridFromTable(const DrawTable& table, StringGrid& grid,
                                  const std::vector<std::string>& headings) {
  if (table.empty()) {
    // The game's headings and no rows: never the rows of the game shown before.
    const int f = grid.FontSize();
    grid.SetRowCount(1);
    grid.SetColCount(static_cast<int>(headings.size()) + 1);
    grid.SetCell(0, 0, "");
    grid.SetColWidth(0, 2 * f);
    for (std::size_t j = 0; j < headings.size(); ++j) {
      const std::string head = cp932::Trim(headings[j]);
      grid.SetColWidth(static_cast<int>(j) + 1, (f - 2) * std::max<int>(2, static_cast<int>(head.size())));
      grid.SetCell(static_cast<int>(j) + 1, 0, head);
    }
    return;
  }
  TextTable rows;
  rows.reserve(table.size());
  for (const lottbl& d : table) rows.push_back(DrawToFields(d));
  std::vector<std::string> columns = headings;
  std::vector<std::string> rowNames;
  // The fill serves the application's events once per row; a repaint of the
  // grid at each of them would make a long history take seconds.
  const bool updates = grid.updatesEnabled();
  grid.setUpdatesEnabled(false);
  TableToGrid(rows, grid, nullptr, true, false, columns, rowNames);
  grid.setUpdatesEnabled(updates);
}

void TMainForm::ScrollGridToEnd() {
  StringGrid1->SetTopRow(StringGrid1->RowCount() - 1);
  StringGrid1->scrollToBottom();
}

bool TMainForm::InBatch() const {
  if (BatchStarted) return true;
  const auto* analysis = qobject_cast<const TOrvexForm*>(OrvexForm);
  return analysis != nullptr && analysis->BatchMode();
}

bool TMainForm::SaveOrDropUnsavedEdits() {
  if (InBatch()) return true;
  for (int game = 0; game < 2; ++game) {
    if (!UnsavedEdits[static_cast<std::size_t>(game)]) continue;
    if (Messages().Show(UnsavedEditsQuestion(game)) != MsgAnswer::Yes) continue;
    // A refused or failed save has said why; the edits stay and the road ends.
    if (!SaveDrawTableChecked(game)) return false;
  }
  return true;
}

void TMainForm::sbExecClick() {
  // Edits not yet saved are saved first or left, as the user says; the
  // collection, the shake and the question after a collection that fetched
  // nothing; then the analysis window.
  if (!SaveOrDropUnsavedEdits()) return;
  if (!RoadBeforeAnalysis(*this, RoadSleep)) return;
  if (ChartViewForm != nullptr && ChartViewForm->isVisible()) ChartViewForm->close();
  if (OrvexForm != nullptr) OrvexForm->exec();
  // Closed while the analysis window built its first screen: that window
  // refused the end then (it closes once its work has unwound), so the end
  // comes now.
  if (ended_) QueueQuit();
  // The main window's hints are its widgets' status tips: nothing to install
  // again after the modal window.
}

// The fill serves events row by row: a game button clicked meanwhile is
// ignored, so one fill never runs inside another.
void TMainForm::sbOpn5Click() {
  if (GridLoading) return;
  GridLoading = true;
  ShowDrawTable(0);
  GridLoading = false;
}

void TMainForm::sbOpn6Click() {
  if (GridLoading) return;
  GridLoading = true;
  ShowDrawTable(1);
  GridLoading = false;
}

void TMainForm::pnlTopClick() { ScrollToTop(StringGrid1); }
void TMainForm::pnlPageupClick() { ScrollPageUp(StringGrid1); }
void TMainForm::pnlPagedownClick() { ScrollPageDown(StringGrid1); }
void TMainForm::pnlBottomClick() { ScrollGridToEnd(); }

void TMainForm::FormResize() {
  // Panel2 has neither bevel nor border: four equal parts, the last one
  // taking what the division leaves.
  const int w = Panel2->width();
  const int h = Panel2->height() / 4;
  pnlTop->setGeometry(0, 0, w, h);
  pnlPageup->setGeometry(0, h, w, h);
  pnlPagedown->setGeometry(0, 2 * h, w, h);
  pnlBottom->setGeometry(0, 3 * h, w, Panel2->height() - 3 * h);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) FormResize();
  if (watched == sbSave && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
    sbSaveMouseMove();
  return QMainWindow::eventFilter(watched, event);
}


// ---- Chart hint, menus -----------------------------------------------------------

void TMainForm::Timer2Timer() {
  Timer2->stop();
  std::string value;
  ReadSetting(kSettingsFile, "Info_Chart", value);
  if (value == "NotForMe") return;
  static const char* const lines[] = {
      "この画面及び次の「仮予測因子画面」において、",
      "キーボードの矢印キー[→][←]またはマウスクリックで表内のセルを指定すると、",
      "当該列の時系列データを折れ線グラフで見ることができます。",
      "",
      "また、[Alt]キーを押しながらこの操作をすると複数のグラフを同時表示できます。",
      "",
      "また、グラフ画面を１度クリック（アクティブ化の為）し、拡大させたい部分をマウスで",
      "右方向にドラッグして範囲指定をすると、その部分が拡大して表示されます。",
      "元に戻したい場合は、グラフの任意場所で左方向に範囲指定して下さい。",
      "",
      "以後この情報画面を表示しない場合は「はい(Y)」を、",
      "次回起動時にも表示する場合は「いいえ(N)を」を指定して下さい。",
  };
  MessageRequest r;
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    if (i) r.text += "\n";
    r.text += cp932::FromUtf8(lines[i]);
  }
  r.icon = MsgIcon::Information;
  r.buttons = MsgButtons::YesNo;
  r.nonInteractive = MsgAnswer::No;
  if (Messages().Show(r) == MsgAnswer::Yes && !WriteSetting(kSettingsFile, "Info_Chart", "NotForMe"))
    Messages().Log("set.ini: Info_Chart not written");
}

void TMainForm::ExitItemClick() { close(); }

void TMainForm::OptionItemClick() {
  NetOptionDialog dialog(*dialup_, this);
  dialog.Model().FormCaption = CP932("ネットワーク設定");
  dialog.exec();
  // Whatever closed it, the collection works with what the file holds now.
  if (HpMainForm) HpMainForm->Collection().Net = LoadNetSettings(kSettingsFile);
}

void TMainForm::AboutItemClick() {
  TAboutBox about(this, ProductTitle(), subtitle_);
  about.exec();
}

void TMainForm::ContentItemClick() {
  const std::string address = ORVEX_HELP_PAGE;
  const QUrl url = address.find("://") != std::string::npos
                       ? QUrl(QString::fromUtf8(address.c_str()))
                       : QUrl::fromLocalFile(QString::fromUtf8((ExeDir + "/" + address).c_str()));
  SetStatusText(CP932("ブラウザを起動しています。弊社Ｗｅｂサイトの") + address + CP932("を表示します。"));
  StatusBar1->repaint();
  if (services_.openUrl) {
    services_.openUrl(url);
  } else {
    // The opener ends when it likes (with no desktop, when its viewer
    // closes): a failure is told when it comes.
    const QString page = url.isLocalFile() ? url.toLocalFile() : url.toString();
    OpenWithDesktop(page, this, [page] {
      MessageRequest r;
      r.text = CP932("ヘルプを表示するプログラムが見つかりませんでした。\n"
                     "次のファイルをブラウザで開いてください。\n\n") +
               cp932::FromUtf8(page.toUtf8().toStdString());
      r.icon = MsgIcon::Warning;
      Messages().Show(r);
    });
  }
  SetStatusText("");
}

// ---- End ---------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  EndProgram();
  QMainWindow::closeEvent(event);
  // The program ends with this window. Qt's own end on the last window's
  // close is a posted event that a loop started before it is served drops
  // (the analysis window serves events while it builds its first screen,
  // before its loop begins): a timer's end is kept.
  QueueQuit();
}

void TMainForm::EndProgram() {
  if (ended_) return;
  ended_ = true;
  Timer2->stop();
  if (HpMainForm) {
    if (dialing_) HpMainForm->Collection().CancelDial();
    HpMainForm->Collection().HangUpStartupDialUp();
  }
  // A batch run leaves the user's window settings as they were.
  if (!BatchStarted) SaveWindowSettings();
  if (soundsLoaded_) {
    PlaySound(SoundSlot::End, true);
    soundsLoaded_ = false;
    for (std::string& s : Sounds) std::string().swap(s);
  }
  // The collection window goes with the main window (it may still be on the
  // stack of a dial that is being cancelled).
}

}  // namespace orvex::ui
