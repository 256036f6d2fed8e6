// The main window in a temporary program folder made from data/: start-up,
// settings, the chart hint, the table display, the menus and the end.
#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "collect/fake_dialup.h"
#include "collect/windows/collect_window.h"
#include "collect/windows/net_option_dialog.h"
#include "core/draws/draw_file.h"
#include "core/files/file_routines.h"
#include "core/files/held_files.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "platform/http_client.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/screen.h"
#include "platform/qt/sound_player.h"
#include "platform/qt/string_grid.h"
#include "recording_message_sink.h"
#include "test_support.h"
#include "ui/about_box.h"
#include "ui/chart_view_form.h"
#include "ui/orvex_form.h"
#include "widgets/eliding_status.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

struct FakePlayer : SoundPlayer {
  struct Play_ {
    std::string image;
    bool synchronous;
  };
  std::vector<Play_> plays;
  void Play(const std::string& image, bool synchronous) override { plays.push_back({image, synchronous}); }
  void Stop() override {}
};

struct NoHttp : HttpClient {
  int requests = 0;
  HttpResponse Get(const HttpRequest&) override { ++requests; return {}; }
  HttpResponse Head(const HttpRequest&) override { ++requests; return {}; }
};

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() : dir_(true) {
    for (const char* name : {"OL5.dat", "OL6.dat", "wav", "help.html"})
      fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir_.path() / name);
    services_.programFolder = dir_.path().string();
    services_.http = &http_;
    services_.dialup = &dialup_;
    services_.player = &player_;
    services_.openUrl = [this](const QUrl& url) {
      opened_.push_back(url);
      statusWhileOpening_ = form_->StatusText();
      return true;
    };
    services_.quit = [this] { ++quits_; };
    // The splash waits for nothing; it notes whether the main window showed already.
    services_.splashWait = [this](int seconds) {
      splashSeconds_.push_back(seconds);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TMainForm*>(w) && w->isVisible()) mainVisibleDuringSplash_ = true;
    };
  }

  // Makes and shows the window and lets its first showing run.
  TMainForm& Start() {
    form_ = std::make_unique<TMainForm>(services_);
    form_->show();
    testing::Pump(30);
    return *form_;
  }

  std::string Stored(const std::string& key) {
    std::string v;
    ReadSetting(dir_.file("set.ini"), key, v);
    return v;
  }
  void Store(const std::string& key, const std::string& value) {
    ASSERT_TRUE(WriteSetting(dir_.file("set.ini"), key, value));
  }
  // The index of the sound slot an image belongs to, -1 for none.
  int SlotOf(const std::string& image) const {
    for (int i = 0; i < 5; ++i)
      if (form_->Sounds[static_cast<std::size_t>(i)] == image) return i;
    return -1;
  }

  testing::TempDir dir_;
  testing::AnsweringMessageSink sink_;
  NoHttp http_;
  testing::FakeDialupBackend dialup_;
  FakePlayer player_;
  MainFormServices services_;
  std::unique_ptr<TMainForm> form_;
  std::vector<QUrl> opened_;
  std::string statusWhileOpening_;
  std::vector<int> splashSeconds_;
  bool mainVisibleDuringSplash_ = false;
  int quits_ = 0;
};

TEST_F(MainFormTest, StartsWithSplashSoundCaptionAndTheLastPageOfTheLastGame) {
  Store("LstLoto", "1");
  TMainForm& form = Start();
  EXPECT_EQ(form.windowTitle(),
            QString::fromUtf8(" 【 Orvex Loto 重回帰分析＆FFM 】   -- 数字選択式宝くじ予想支援システム --"));
  EXPECT_EQ(splashSeconds_, std::vector<int>{4});  // once, before the window shows
  EXPECT_FALSE(mainVisibleDuringSplash_);
  EXPECT_FALSE(form.windowIcon().isNull());
  ASSERT_TRUE(form.SoundsLoaded());
  ASSERT_FALSE(player_.plays.empty());
  EXPECT_EQ(SlotOf(player_.plays[0].image), 0);
  EXPECT_FALSE(player_.plays[0].synchronous);
  EXPECT_EQ(Stored("C_Width"), std::to_string(ScreenSize().width()));
  EXPECT_EQ(fs::current_path(), dir_.path());
  EXPECT_TRUE(sink_.shown.empty());

  // Loto6, every draw in the grid, the last one in view.
  EXPECT_EQ(form.Game(), 1);
  const std::size_t n = form.Tables(1).size();
  ASSERT_GT(n, 1000u);
  EXPECT_GT(form.Tables(0).size(), 1000u);
  EXPECT_EQ(form.StringGrid1->RowCount(), static_cast<int>(n) + 1);
  EXPECT_EQ(form.StringGrid1->ColCount(), 25);
  EXPECT_EQ(form.StringGrid1->Cell(0, static_cast<int>(n)), "R" + std::to_string(n));
  EXPECT_EQ(form.StringGrid1->Cell(1, 1), "6");
  const int top = form.StringGrid1->TopRow();
  EXPECT_GE(top + form.StringGrid1->VisibleRowCount(), static_cast<int>(n));
  EXPECT_GT(top, 1);
  EXPECT_EQ(form.ChartTable.size(), n);
  EXPECT_EQ(form.ChartTable.back().size(), 24u);
  EXPECT_EQ(form.ChartTable.back()[1], form.Tables(1).back().drawNo);
  // The tool bar offers the other game; the road is open.
  EXPECT_TRUE(form.sbOpn5->isVisibleTo(&form));
  EXPECT_FALSE(form.sbOpn6->isVisibleTo(&form));
  EXPECT_TRUE(form.sbExec->isEnabled());
  EXPECT_TRUE(form.ExecItem->isEnabled());
  for (QWidget* hidden : std::vector<QWidget*>{form.sbGet, static_cast<QWidget*>(form.Auto), form.WaveSet, form.rgSep,
                                               form.rgPosbit, form.edDataLimit, form.Label1})
    EXPECT_FALSE(hidden->isVisibleTo(&form)) << hidden->metaObject()->className();
  EXPECT_EQ(form.PositionOffset(), kDrawFilePositionOffset);
  EXPECT_EQ(form.WaveSet->text(), "Wave\nSet");
  EXPECT_TRUE(form.Timer2->isActive());
  EXPECT_EQ(form.Timer2->interval(), 1000);
  EXPECT_EQ(form.ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  EXPECT_EQ(http_.requests, 0);

  // The end: settings written, the end sound to its end.
  form.resize(600, 500);
  form.ExitItem->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Stored("LstLoto"), "1");
  EXPECT_EQ(Stored("M_Width"), "600");
  EXPECT_EQ(Stored("M_Height"), "500");
  EXPECT_EQ(Stored("Sep"), "tab");
  ASSERT_EQ(player_.plays.size(), 2u);
  EXPECT_EQ(SlotOf(player_.plays[1].image), -1);  // the buffers are freed after it
  EXPECT_TRUE(player_.plays[1].synchronous);
  EXPECT_FALSE(form.SoundsLoaded());
}

TEST_F(MainFormTest, HintsAreToolTipsAndStatusTexts) {
  TMainForm& form = Start();
  struct Case {
    QObject* control;
    const char* tip;
    const char* status;
  };
  const Case cases[] = {
      {form.sbOpn5, "MiniLotoﾃﾞｰﾀを開く ", "MinitLotoﾃﾞｰﾀﾌｧｲﾙ ( OL5.DAT ) を開きます。 "},
      {form.sbExec, "データ収集→分析予想",
       "インターネットから最新のロトの抽せん結果を収集し、 「重回帰分析＆予想」画面を開きます。"},
      {form.sbGet, "最新データ収集", "インターネットから最新のナンバーズの抽せん結果を収集します。"},
      {form.sbSave, "ﾃﾞｰﾀ上書き", "現在表示中のﾃﾞｰﾀをﾃﾞｰﾀﾌｧｲﾙ(OL5.dat)に上書きします"},
      {form.ExitItem, "ｱﾌﾟﾘｹｰｼｮﾝの終了", "ｱﾌﾟﾘｹｰｼｮﾝの終了"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->property("toolTip").toString(), QString::fromUtf8(c.tip));
    EXPECT_EQ(c.control->property("statusTip").toString(), QString::fromUtf8(c.status));
  }
  // The save hint names the file of the game shown when the mouse comes.
  form.sbOpn6->click();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(form.sbSave, &enter);
  EXPECT_EQ(form.sbSave->statusTip(), QString::fromUtf8("現在表示中のﾃﾞｰﾀをﾃﾞｰﾀﾌｧｲﾙ(OL6.dat)に上書きします"));
}

TEST_F(MainFormTest, SettingsOutsideTheirRangesGiveTheDefaults) {
  struct Case {
    const char *lstLoto, *width, *height, *sep;
    int game, w, h;
    char separator;
  };
  const Case cases[] = {
      {"1", "0", "1600", "comma", 1, 0, 1600, ','},
      {"2", "2001", "", "Comma", 0, 539, 480, '\t'},
      {"-1", "x", "1601", "tab", 0, 539, 480, '\t'},
      {"x", "2000", "0", "", 0, 2000, 0, '\t'},
      {"0", "12.5", "-1", "comma", 0, 539, 480, ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lstLoto) + "/" + c.width + "/" + c.height + "/" + c.sep);
    Store("LstLoto", c.lstLoto);
    Store("M_Width", c.width);
    Store("M_Height", c.height);
    Store("Sep", c.sep);
    const MainWindowSettings s = ReadMainWindowSettings(dir_.file("set.ini"));
    EXPECT_EQ(s.game, c.game);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
    TMainForm form(services_);
    EXPECT_EQ(form.Game(), c.game);
    EXPECT_EQ(form.Separator, c.separator);
  }
}

TEST_F(MainFormTest, AZeroSavedSizeOpensCentredAtTheLayoutsMinimum) {
  Store("M_Width", "0");
  Store("M_Height", "0");
  TMainForm& form = Start();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect outer = form.frameGeometry();
  EXPECT_GE(form.width(), form.minimumSizeHint().width());
  EXPECT_GE(form.height(), form.minimumSizeHint().height());
  EXPECT_TRUE(screen.contains(outer));
  // Centred by the size it got (the frame may come only once it is shown).
  const int frame = outer.width() - form.width();
  EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), frame) << outer.x();
  EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), frame) << outer.y();
}

TEST_F(MainFormTest, AStatusTextTooLongForTheBarEndsInAnEllipsisAndIsWholeInTheToolTip) {
  TMainForm& form = Start();
  auto* bar = dynamic_cast<ElidingStatusBar*>(form.StatusBar1);
  ASSERT_NE(bar, nullptr);
  const std::string summary =
      CP932("■ﾐﾆﾛﾄの結果ﾍﾟｰｼﾞ(2025年4月、2025年5月、2025年6月)を取得できませんでした。"
            "■ﾛﾄ６の結果ﾍﾟｰｼﾞ(2025年4月、2025年5月、2025年6月)を取得できませんでした。");
  form.SetStatusText(summary);
  EXPECT_EQ(form.StatusText(), summary);
  const QString shown = bar->ShownText();
  ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(ToQ(summary).startsWith(shown.chopped(1)));
  EXPECT_EQ(bar->toolTip(), ToQ(summary));
  // A text that fits is shown whole, with no tool tip.
  form.SetStatusText(CP932("接続成功"));
  EXPECT_EQ(bar->ShownText(), QString::fromUtf8("接続成功"));
  EXPECT_TRUE(bar->toolTip().isEmpty());
}

TEST_F(MainFormTest, ChartHintUntilTheUserAnswersYes) {
  struct Case {
    const char* stored;
    bool answerYes;
    bool shown;
    const char* storedAfter;
  };
  const Case cases[] = {
      {"", false, true, ""},
      {"", true, true, "NotForMe"},
      {" NotForMe ", true, false, "NotForMe"},
      {"notforme", false, true, "notforme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.stored + "'");
    Store("Info_Chart", c.stored);
    sink_.shown.clear();
    if (c.answerYes) sink_.yesNoAnswer = MsgAnswer::Yes;
    else sink_.yesNoAnswer.reset();
    TMainForm& form = Start();
    ASSERT_TRUE(form.Timer2->isActive());
    form.Timer2Timer();
    EXPECT_FALSE(form.Timer2->isActive());
    ASSERT_EQ(sink_.shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      const MessageRequest& r = sink_.shown[0];
      EXPECT_EQ(r.icon, MsgIcon::Information);
      EXPECT_EQ(r.buttons, MsgButtons::YesNo);
      EXPECT_EQ(r.nonInteractive, MsgAnswer::No);
      const std::string text = cp932::ToUtf8(r.text);
      EXPECT_EQ(text.rfind("この画面及び次の「仮予測因子画面」において、\nキーボード", 0), 0u);
      EXPECT_NE(text.find("。\n\nまた、[Alt]キー"), std::string::npos);
      EXPECT_NE(text.find("\n次回起動時にも表示する場合は「いいえ(N)を」を指定して下さい。"), std::string::npos);
      EXPECT_EQ(text.back(), "。"[2]);  // no line break after the last line
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
    }
    EXPECT_EQ(Stored("Info_Chart"), c.storedAfter);
    form_.reset();
  }
}

TEST_F(MainFormTest, MissingDrawFileShowsTheMessageThenEndsAsUsual) {
  fs::remove(dir_.path() / "OL6.dat");
  Store("LstLoto", "1");
  TMainForm& form = Start();
  testing::Pump(30);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(cp932::ToUtf8(sink_.shown[0].text), "ﾃﾞｰﾀﾌｧｲﾙがありません\nｲﾝｽﾄｰﾙをやり直してください");
  EXPECT_TRUE(form.CloseOnActivate);
  EXPECT_FALSE(form.isVisible());  // closed after the message
  EXPECT_FALSE(form.Timer2->isActive());
  // Loto6 was shown, empty: its headings without rows.
  EXPECT_EQ(form.StringGrid1->RowCount(), 1);
  EXPECT_EQ(form.StringGrid1->ColCount(), 25);
  EXPECT_GT(form.Tables(0).size(), 1000u);
  // The ordinary end.
  EXPECT_EQ(Stored("LstLoto"), "1");
  EXPECT_FALSE(Stored("M_Width").empty());
  ASSERT_EQ(player_.plays.size(), 2u);
  EXPECT_TRUE(player_.plays[1].synchronous);
}

// A draw file that is there but no file (a folder, a FIFO, a link to a
// device) is named once, with the repair; the program then closes as for a
// missing one, without the missing file's message.
TEST_F(MainFormTest, DrawFileThatIsNoFileIsNamedOnceThenEndsAsUsual) {
  const fs::path six = dir_.path() / "OL6.dat";
  const std::function<void()> makes[] = {
      [&] { fs::create_directory(six); },
      [&] { ASSERT_EQ(::mkfifo(six.c_str(), 0644), 0); },
      [&] { fs::create_symlink("/dev/zero", six); },
  };
  for (const auto& make : makes) {
    fs::remove(six);
    make();
    sink_.shown.clear();
    player_.plays.clear();
    TMainForm& form = Start();
    testing::Pump(30);
    ASSERT_EQ(sink_.shown.size(), 1u);
    const std::string text = cp932::ToUtf8(sink_.shown[0].text);
    EXPECT_EQ(text.rfind("過去データファイル(OL6.dat)が正しくありません。\n通常のファイルではありません\n\n"
                         "OL6.datを正しいデータファイルに置き換えるか、",
                         0),
              0u)
        << text;
    EXPECT_TRUE(form.CloseOnActivate);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer2->isActive());
    ASSERT_EQ(player_.plays.size(), 2u);  // the ordinary end: the end sound
    form_.reset();
  }
}

// The window closed while events are served just before another window's own
// loop begins (the analysis window builds its first screen as it is shown,
// before it blocks the main window): the program still ends, although Qt
// drops the end it had queued when a new loop starts.
TEST_F(MainFormTest, ClosingTheWindowEndsTheProgramAlsoWhenAnotherLoopStartsAtOnce) {
  services_.quit = [] { QCoreApplication::quit(); };
  TMainForm& form = Start();
  QTimer::singleShot(0, &form, [&form] {
    form.close();
    QEventLoop window;
    QTimer::singleShot(50, &window, [&window] { window.exit(0); });
    window.exec();
  });
  QTimer leftRunning;
  leftRunning.setSingleShot(true);
  QObject::connect(&leftRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  leftRunning.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form.isVisible());
}

// The same close served while the analysis window builds its first screen:
// the analysis window refuses the end while it works and closes after it,
// and the program ends then.
TEST_F(MainFormTest, ClosedWhileTheAnalysisWindowBuildsItsScreenTheProgramEnds) {
  services_.quit = [] { QCoreApplication::quit(); };
  TMainForm& form = Start();
  TOrvexForm analysis(form, &form);
  form.SetAnalysisWindow(&analysis);
  form.RoadSleep = [](int) {};
  // Queued as the window is shown, served by the build that follows.
  struct CloseOnShow : QObject {
    TMainForm* form;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show) QTimer::singleShot(0, form, [f = form] { f->close(); });
      return false;
    }
  } closer;
  closer.form = &form;
  analysis.installEventFilter(&closer);
  QTimer::singleShot(0, &form, [&form] { form.sbExecClick(); });
  QTimer leftRunning;
  leftRunning.setSingleShot(true);
  QObject::connect(&leftRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  leftRunning.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(analysis.isVisible());
  form.SetAnalysisWindow(nullptr);
}

TEST_F(MainFormTest, FutureDrawShowsTheMessageAndEndsWithTheGridUnfilled) {
  // Today is before the last draw of the shipped history.
  FixedClock clock({2019, 6, 1, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  TMainForm& form = Start();
  testing::Pump(20);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(cp932::ToUtf8(sink_.shown[0].text),
            "PCの現在日付より新しい過去データあります。\nPCの内部時計かタイムゾーンを訂正した上で、再度起動して下さい。");
  EXPECT_EQ(quits_, 1);
  EXPECT_LE(form.StringGrid1->RowCount(), 2);
  EXPECT_FALSE(form.Timer2->isActive());
}

// A draw file that fails its check is named with its first fault; the grid
// shows what was read and the start goes on.
TEST_F(MainFormTest, FaultyDrawFileIsNamedAndStillShown) {
  DrawTable table;
  ReadDrawTable(table, 0, kDrawFilePositionOffset, "L5");
  ASSERT_GT(table.size(), 10u);
  const std::string whole = testing::ReadFileBytes(dir_.file("OL5.dat"));
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string fault;  // how the text goes on after the file's name
    std::size_t rows;   // the draws shown
  };
  const Case cases[] = {
      {"a draw number repeated",
       [&] {
         DrawTable t = table;
         t[6].drawNo = t[5].drawNo;
         ASSERT_TRUE(WriteDrawTable(t, kDrawFilePositionOffset, "L5"));
       },
       "\n第" + std::to_string(table[5].drawNo) + "回: ", table.size()},
      {"cut in the middle of its last draw",
       [&] { testing::WriteFileBytes(dir_.file("OL5.dat"), whole.substr(0, whole.size() - 30)); },
       "\nファイルの大きさ(", table.size() - 1},
  };
  // The message comes before the table is shown: the tool bar offers only
  // the other game already.
  std::vector<bool> offered;
  sink_.onShow = [&] { offered = {form_->sbOpn5->isVisibleTo(form_.get()), form_->sbOpn6->isVisibleTo(form_.get())}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    sink_.shown.clear();
    TMainForm& form = Start();
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(offered, (std::vector<bool>{false, true}));
    EXPECT_EQ(sink_.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(cp932::ToUtf8(sink_.shown[0].text).rfind("過去データファイル(OL5.dat)が正しくありません。" + c.fault, 0),
              0u)
        << cp932::ToUtf8(sink_.shown[0].text);
    EXPECT_EQ(form.Tables(0).size(), c.rows);
    EXPECT_EQ(form.StringGrid1->RowCount(), static_cast<int>(c.rows) + 1);
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_EQ(quits_, 0);
    form_.reset();
  }
  sink_.onShow = nullptr;
}

// At start the leftovers of killed runs go: temporaries nobody holds in the
// program folder and page folders in the temporary folder; held ones and
// lock files stay.
TEST_F(MainFormTest, StartRemovesLeftoversNobodyHolds) {
  testing::TempDir temp;
  const std::string oldTmp = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  fs::create_directory(temp.path() / "orvex-pages-old001");
  testing::WriteFileBytes((temp.path() / "orvex-pages-old001" / "~0").string(), "page");
  fs::create_directory(temp.path() / "orvex-pages-held01");
  const int heldFolder = HoldFolder((temp.path() / "orvex-pages-held01").string());
  for (const char* name : {".orvex-tmp-old001", "~4", "OL5.dat.lock", ".orvex-tmp-held01"})
    testing::WriteFileBytes(dir_.file(name), "x");
  const int held = ::open(dir_.file(".orvex-tmp-held01").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_TRUE(HoldTemporary(held, dir_.file(".orvex-tmp-held01")));
  ASSERT_GE(heldFolder, 0);

  Start();
  if (oldTmp.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", oldTmp.c_str(), 1);
  EXPECT_FALSE(fs::exists(dir_.file(".orvex-tmp-old001")));
  EXPECT_FALSE(fs::exists(dir_.file("~4")));
  EXPECT_TRUE(fs::exists(dir_.file("OL5.dat.lock")));
  EXPECT_TRUE(fs::exists(dir_.file(".orvex-tmp-held01")));
  EXPECT_FALSE(fs::exists(temp.path() / "orvex-pages-old001"));
  EXPECT_TRUE(fs::exists(temp.path() / "orvex-pages-held01"));
  ::close(held);
  ::close(heldFolder);
}

TEST_F(MainFormTest, WithoutTheBundleNothingPlays) {
  fs::remove(dir_.path() / "wav");
  TMainForm& form = Start();
  EXPECT_FALSE(form.SoundsLoaded());
  form.PlaySound(SoundSlot::Gain);
  form.close();
  EXPECT_TRUE(player_.plays.empty());
  EXPECT_FALSE(Stored("M_Width").empty());
}

// ProductSubtitle is the captions' subtitle and the sound bundle's key: a
// changed one changes the caption and leaves the shipped bundle unreadable,
// which standard error says once (also when the bundle is loaded again).
TEST_F(MainFormTest, AChangedSubtitleChangesTheCaptionAndSaysTheSoundsCannotBeRead) {
  Store("ProductSubtitle", CP932("別の副題"));
  ::testing::internal::CaptureStderr();
  TMainForm& form = Start();
  form.LoadSoundBundle();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(form.SoundsLoaded());
  EXPECT_EQ(FromQ(form.windowTitle()), MainCaption(CP932("別の副題")));
  std::size_t count = 0;
  for (std::size_t at = said.find("cannot be read"); at != std::string::npos;
       at = said.find("cannot be read", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << said;
  EXPECT_NE(said.find("ProductSubtitle"), std::string::npos) << said;
  form.close();
}

TEST_F(MainFormTest, StartupDialIsHungUpAtTheEnd) {
  Store("Connect", "startup");
  Store("RasEntryName", "MyISP");
  TMainForm& form = Start();
  EXPECT_EQ(dialup_.dialed, std::vector<std::string>{"MyISP"});
  ASSERT_NE(form.HpMainForm, nullptr);
  EXPECT_TRUE(dialup_.hungUp.empty());
  form.close();
  EXPECT_EQ(dialup_.hungUp.size(), 1u);
}

TEST_F(MainFormTest, GameButtonsShowEitherTableAndAnEmptyOneShowsOnlyItsHeadings) {
  testing::WriteFileBytes(dir_.file("OL5.dat"), std::string(4, '\0'));  // no draws
  Store("LstLoto", "1");
  TMainForm& form = Start();
  ASSERT_EQ(form.Game(), 1);
  ASSERT_TRUE(sink_.shown.empty());
  QTest::mouseClick(form.sbOpn5, Qt::LeftButton);
  EXPECT_EQ(form.Game(), 0);
  EXPECT_FALSE(form.GridLoading);
  EXPECT_EQ(form.StringGrid1->RowCount(), 1);
  EXPECT_EQ(form.StringGrid1->ColCount(), 21);
  for (int col = 1; col <= 20; ++col)
    EXPECT_EQ(form.StringGrid1->Cell(col, 0), cp932::Trim(DrawColumnHeads(0)[static_cast<std::size_t>(col - 1)]));
  EXPECT_TRUE(form.ChartTable.empty());
  EXPECT_TRUE(form.sbOpn6->isVisibleTo(&form));
  EXPECT_FALSE(form.sbOpn5->isVisibleTo(&form));
  // MiniLoto clicked while the Loto6 rows are being filled: ignored, the fill
  // ends with the whole Loto6 table.
  QTimer::singleShot(0, form.sbOpn5, &QToolButton::click);
  form.Loto6OpenItem->trigger();
  testing::Pump(20);
  EXPECT_EQ(form.Game(), 1);
  const int n = static_cast<int>(form.Tables(1).size());
  EXPECT_EQ(form.StringGrid1->RowCount(), n + 1);
  EXPECT_EQ(form.StringGrid1->ColCount(), 25);
  std::vector<std::string> last{"R" + std::to_string(n)};
  for (const std::string& field : DrawToFields(form.Tables(1).back())) last.push_back(field);
  EXPECT_EQ(form.StringGrid1->RowTexts(n), last);
}

TEST_F(MainFormTest, TheRoadClosesTheChartWindowAndShowsTheAnalysisWindowModally) {
  TMainForm& form = Start();
  TChartViewForm chart;
  chart.ReleaseOnClose = false;  // a window of the test's own scope
  chart.show();
  QDialog analysis(&form);
  form.SetChartWindow(&chart);
  form.SetAnalysisWindow(&analysis);
  form.RoadSleep = [](int) {};
  std::vector<bool> seen;  // chart visible, analysis modal, for each showing
  // The road collects first (nothing can be fetched here; the question after
  // it is answered No): the analysis window comes after the collection box.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &analysis, [&] {
    if (!analysis.isVisible()) return;
    poll.stop();
    seen.push_back(chart.isVisible());
    seen.push_back(analysis.isModal());
    analysis.reject();
  });
  auto answer = [&] { poll.start(10); };
  answer();
  QTest::mouseClick(form.sbExec, Qt::LeftButton);
  answer();
  form.ExecItem->trigger();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
}

TEST_F(MainFormTest, DataLimitKeepsTheOldestDraws) {
  TMainForm& form = Start();
  const int n = static_cast<int>(form.Tables(0).size());
  struct Case {
    std::string limit;
    int kept;
  };
  for (const Case& c : {Case{"x", n}, Case{std::to_string(n), n}, Case{"-1", n}, Case{"10", 10}}) {
    form.edDataLimit->setText(QString::fromStdString(c.limit));
    form.ShowDrawTable(0);
    EXPECT_EQ(static_cast<int>(form.Tables(0).size()), c.kept) << c.limit;
    EXPECT_EQ(form.StringGrid1->RowCount(), c.kept + 1) << c.limit;
  }
  EXPECT_EQ(form.Tables(0).back().drawNo, 10);
}

TEST_F(MainFormTest, ScrollPanelsSplitTheStripAndScrollTheGrid) {
  TMainForm& form = Start();
  form.resize(540, 480);
  testing::Pump(20);
  const int h = form.Panel2->height() / 4;
  EXPECT_EQ(form.pnlTop->height(), h);
  EXPECT_EQ(form.pnlPagedown->geometry().top(), 2 * h);
  EXPECT_EQ(form.pnlBottom->geometry().bottom() + 1, form.Panel2->height());
  StringGrid& grid = *form.StringGrid1;
  const int last = grid.TopRow();
  const int page = grid.VisibleRowCount();
  ASSERT_GT(page, 3);
  QTest::mouseClick(form.pnlPageup, Qt::LeftButton);
  EXPECT_LT(grid.TopRow(), last);
  EXPECT_GE(grid.TopRow(), last - page - 1);
  QTest::mouseClick(form.pnlTop, Qt::LeftButton);
  EXPECT_EQ(grid.TopRow(), 1);
  QTest::mouseClick(form.pnlPagedown, Qt::LeftButton);
  EXPECT_GT(grid.TopRow(), 1);
  QTest::mouseClick(form.pnlBottom, Qt::LeftButton);
  EXPECT_EQ(grid.TopRow(), last);
}

TEST_F(MainFormTest, HelpPageStatusTextsAboutBoxAndNetworkSettings) {
  TMainForm& form = Start();

  form.sbContent->click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(dir_.file("help.html"))));
  EXPECT_EQ(cp932::ToUtf8(statusWhileOpening_),
            "ブラウザを起動しています。弊社Ｗｅｂサイトのhelp.htmlを表示します。");
  EXPECT_EQ(form.StatusText(), "");
  form.ContentItem->trigger();
  EXPECT_EQ(opened_.size(), 2u);

  QStringList about;
  testing::WhenShown<TAboutBox>([&about](TAboutBox* box) {
    about << box->windowTitle() << box->lbAppName->text() << box->lbAppSub->text();
    box->OKButton->click();
  });
  form.AboutItem->trigger();
  EXPECT_EQ(about, (QStringList{QString::fromUtf8("Orvex Loto 重回帰分析＆FFM のﾊﾞｰｼﾞｮﾝ情報"),
                                QString::fromUtf8("[ Orvex Loto 重回帰分析＆FFM ]"),
                                QString::fromUtf8("- 数字選択式宝くじ予想支援システム -")}));

  QString caption;
  testing::WhenShown<NetOptionDialog>([&caption](NetOptionDialog* d) {
    caption = d->windowTitle();
    d->udReDialTimes->setValue(d->udReDialTimes->value() + 3);
    d->bbOk->click();
  });
  form.OptionItem->trigger();
  EXPECT_EQ(caption, QString::fromUtf8("ネットワーク設定"));
  const int stored = cp932::IntOf(Stored("ReDialTimes"), -1);
  EXPECT_EQ(stored, 6);  // 3 + 3
  EXPECT_EQ(form.HpMainForm->Collection().Net.ReDialTimes, stored);
}

// 目次 hands the page to xdg-open as a child and returns at once; when the
// opener is missing or ends non-zero a box names the page, when it comes.
TEST_F(MainFormTest, HelpThatCannotBeShownNamesThePageWhenTheOpenerEnds) {
  struct Case {
    const char* name;
    const char* script;  // the xdg-open on PATH; null: none
    bool box;
  };
  const Case cases[] = {
      {"exits 0", "#!/bin/sh\nexit 0\n", false},
      {"exits 3", "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do /bin/sleep 0.02; done\nexit 3\n", true},
      {"none on PATH", nullptr, true},
  };
  services_.openUrl = nullptr;  // the desktop's opener
  Store("Info_Chart", "NotForMe");  // no chart hint comes in between
  TMainForm& form = Start();
  const QByteArray oldPath = qgetenv("PATH");
  const std::string page = dir_.file("help.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir bin;
    const std::string opener = bin.file("xdg-open");
    if (c.script) {
      std::ofstream(opener) << c.script;
      fs::permissions(opener, fs::perms::owner_all);
    }
    qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
    sink_.shown.clear();
    form.ContentItem->trigger();
    EXPECT_EQ(form.StatusText(), "");
    if (c.script && c.box) {
      // Back from the click while the opener still runs: nothing said yet.
      testing::Pump(50);
      EXPECT_TRUE(sink_.shown.empty());
      std::ofstream(opener + ".go") << "";
    }
    for (int i = 0; i < 500 && sink_.shown.empty(); ++i) testing::Pump(10);
    if (!c.box) testing::Pump(200);
    ASSERT_EQ(sink_.shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(sink_.LastText(),
                "ヘルプを表示するプログラムが見つかりませんでした。\n"
                "次のファイルをブラウザで開いてください。\n\n" + page);
    }
  }
  qputenv("PATH", oldPath);
}

TEST_F(MainFormTest, ExceptionFromAHandlerIsShownAndEndsWithCode1) {
  // In a process of its own: the program's event loop ends with the code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  services_.openUrl = [](const QUrl&) -> bool { throw std::runtime_error("no page opener"); };
  EXPECT_EXIT(
      {
        SetMessageSink(nullptr);  // messages go to standard error
        TMainForm& form = Start();
        QTimer::singleShot(0, form.sbContent, &QToolButton::click);
        std::exit(QApplication::exec());
      },
      ::testing::ExitedWithCode(1), "no page opener");
}

TEST(MainFormRoutines, EraseDrawRowsKeepsTheTableWhenARangeEndIsOutside) {
  auto table = [](int n) {
    DrawTable t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)].drawNo = i + 1;
    return t;
  };
  struct Case {
    int from, to, result;
    std::size_t left;
  };
  const Case cases[] = {
      {-1, 4, -1, 5}, {2, 4, 0, 2}, {0, 4, 0, 0}, {5, 4, -1, 5}, {4, 4, 0, 4}, {2, -1, -1, 5}, {1, 5, -1, 5},
  };
  for (const Case& c : cases) {
    DrawTable t = table(5);
    EXPECT_EQ(EraseDrawRows(t, c.from, c.to), c.result) << c.from << ".." << c.to;
    EXPECT_EQ(t.size(), c.left) << c.from << ".." << c.to;
    if (!t.empty()) EXPECT_EQ(t.front().drawNo, 1);
  }
  DrawTable empty;
  EXPECT_EQ(EraseDrawRows(empty, -1, -1), -1);
}

}  // namespace
}  // namespace orvex::ui
