// The main window's draw table editing in a temporary program folder made
// from data/: selecting rows, editing cells, adding and deleting rows, the
// checked save and the column charts.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <signal.h>
#include <sys/resource.h>

#include "child_process.h"
#include "collect/fake_dialup.h"
#include "core/draws/draw_file.h"
#include "core/draws/draw_table_keeper.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "draw_samples.h"
#include "platform/http_client.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/sound_player.h"
#include "platform/qt/string_grid.h"
#include "recording_message_sink.h"
#include "test_support.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "qt_test_app.h"
#include "widgets/timed_popup.h"

namespace orvex::ui {
namespace {

namespace fs = std::filesystem;

struct SilentPlayer : SoundPlayer {
  void Play(const std::string&, bool) override {}
  void Stop() override {}
};

struct NoHttp : HttpClient {
  HttpResponse Get(const HttpRequest&) override { return {}; }
  HttpResponse Head(const HttpRequest&) override { return {}; }
};

// Closes every timed pop-up as soon as it shows and keeps its text (UTF-8),
// so a test neither waits for the pop-ups nor misses them.
class PopupCatcher : public QObject {
 public:
  PopupCatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* pop = qobject_cast<TMsgPopForm*>(w);
        // Marked rather than remembered by address: a new pop-up may take
        // the address of the one deleted before it.
        if (pop && pop->isVisible() && !pop->property("caught").toBool()) {
          pop->setProperty("caught", true);
          texts.push_back(cp932::ToUtf8(pop->Msg));
          pop->done(0);
        }
      }
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// The program folder, the clock on 2025-09-30 21:00 (after the last shipped
// draws: MiniLoto 1331 on 2025-04-22, Loto6 2037 on 2025-09-25) and the window.
class MainFormEditingTest : public ::testing::Test {
 protected:
  MainFormEditingTest() : dir_(true) {
    for (const char* name : {"OL5.dat", "OL6.dat", "wav"})
      fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir_.path() / name);
    services_.programFolder = dir_.path().string();
    services_.http = &http_;
    services_.dialup = &dialup_;
    services_.player = &player_;
    services_.openUrl = [](const QUrl&) { return true; };
    services_.quit = [] {};
    services_.splashWait = [](int) {};  // the splash waits for nothing
  }
  ~MainFormEditingTest() override {
    form_.reset();
    delete chart_;
  }

  TMainForm& Start(int game = 0) {
    WriteSetting(dir_.file("set.ini"), "LstLoto", std::to_string(game));
    form_ = std::make_unique<TMainForm>(services_);
    form_->show();
    testing::Pump(30);
    return *form_;
  }

  TChartViewForm& Chart() {
    if (!chart_) {
      chart_ = new TChartViewForm();
      chart_->SettingsFile = dir_.file("set.ini");
      form_->SetChartWindow(chart_);
    }
    return *chart_;
  }

  StringGrid& Grid() { return *form_->StringGrid1; }
  std::string Status() { return cp932::ToUtf8(form_->StatusText()); }

  // Types into a cell through the grid's editor: the whole text replaced by
  // `text`, one key at a time (an empty text: the old one deleted).
  void Type(int col, int row, const QString& text) {
    Grid().SetCurrent(col, row);
    const QModelIndex index = Grid().model()->index(row - 1, col - 1);
    Grid().scrollTo(index);
    if (!Grid().indexWidget(index)) Grid().edit(index);
    auto* editor = qobject_cast<QLineEdit*>(Grid().indexWidget(index));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
    for (QChar c : text) {
      // Key events carry the text, so full-width characters are typed too.
      QKeyEvent press(QEvent::KeyPress, c.isDigit() && c.unicode() < 128 ? Qt::Key_0 + (c.unicode() - '0')
                                                                          : Qt::Key_unknown,
                      Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor, &release);
    }
    // A refused text pops up a hint, which closes the editor.
    QPointer<QLineEdit> alive(editor);
    testing::Pump(10);
    if (alive) QTest::keyClick(editor, Qt::Key_Return);
  }

  // Clicks a cell of the grid: a data cell, a row label (col 0) or a head
  // (row 0).
  void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {}) {
    StringGrid& g = Grid();
    if (row == 0) {
      QHeaderView* h = g.horizontalHeader();
      QTest::mouseClick(h->viewport(), button, modifiers,
                        QPoint(h->sectionViewportPosition(col - 1) + 4, 4));
    } else if (col == 0) {
      g.scrollTo(g.model()->index(row - 1, 0));
      QHeaderView* h = g.verticalHeader();
      QTest::mouseClick(h->viewport(), button, modifiers,
                        QPoint(4, h->sectionViewportPosition(row - 1) + 4));
    } else {
      const QModelIndex index = g.model()->index(row - 1, col - 1);
      g.scrollTo(index);
      QTest::mouseClick(g.viewport(), button, modifiers, g.visualRect(index).center());
    }
    testing::Pump(5);
  }

  // The grid row after the last with the fields of a draw.
  void AddRowWithDraw(const lottbl& d) {
    const int last = Grid().RowCount() - 1;
    Grid().SetCurrent(1, last);
    form_->miAddClick();
    std::vector<std::string> cells = DrawToFields(d);
    cells.insert(cells.begin(), std::string());
    Grid().SetRowTexts(last + 1, cells);
    form_->GridToTable();
  }

  std::set<std::string> FolderContent() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
    return names;
  }

  testing::TempDir dir_;
  FixedClock clock_{{2025, 9, 30, 21, 0, 0, 0}};
  ScopedClock scopedClock_{clock_};
  testing::AnsweringMessageSink sink_;
  NoHttp http_;
  testing::FakeDialupBackend dialup_;
  SilentPlayer player_;
  MainFormServices services_;
  std::unique_ptr<TMainForm> form_;
  TChartViewForm* chart_ = nullptr;
};

// MiniLoto's first editable row is 706, Loto6's 740: the row above it can
// only be looked at, that row can be edited but not deleted, the rows below
// both.
TEST_F(MainFormEditingTest, SelectingARowOpensEditingFromTheFirstEditableRow) {
  Start();
  struct Case {
    int game;
    int row;
    bool editable;
    std::string tail;
  };
  const std::string add = " ※右クリックで行の追加が可能です。";
  const std::string edit = "の[月]を修正できます。 ※右クリックでこの行の追加削除が可能です。";
  for (const Case& c : std::vector<Case>{{0, 705, false, ""}, {0, 706, true, add}, {0, 707, true, edit},
                                         {1, 739, false, ""}, {1, 740, true, add}, {1, 741, true, edit}}) {
    if (form_->Game() != c.game) (c.game == 0 ? form_->sbOpn5Click() : form_->sbOpn6Click());
    form_->miDel->setEnabled(true);
    Grid().SetCurrent(4, c.row);
    const int drawNo = form_->Tables(c.game)[c.row - 1].drawNo;
    const std::string name = std::to_string(c.game) + "/" + std::to_string(c.row);
    EXPECT_EQ(Status(), "[#" + std::to_string(c.game) + "]" + std::to_string(c.row) + "行目(" +
                            std::to_string(drawNo) + "回)" + c.tail) << name;
    EXPECT_EQ(Grid().Editable(), c.editable) << name;
    EXPECT_EQ(form_->PopupAuto, c.editable) << name;
    if (c.editable) EXPECT_EQ(form_->miDel->isEnabled(), !c.tail.empty() && c.tail == edit) << name;
  }
  // A right click opens the popup on an editable row only.
  form_->sbOpn5Click();
  Click(3, 705, Qt::RightButton);
  EXPECT_FALSE(form_->PopupMenu1->isVisible());
  Click(3, 707, Qt::RightButton);
  EXPECT_TRUE(form_->PopupMenu1->isVisible());
  form_->PopupMenu1->hide();
}

TEST_F(MainFormEditingTest, TypedDigitsReachTheTableAtOnceAndOtherTextsAreRefused) {
  Start();
  PopupCatcher popups;
  const int row = 1331;
  const DrawTable before = form_->Tables(0);
  // Class 4 winners of the newest draw (grid column 16).
  Type(16, row, "12");
  EXPECT_EQ(form_->Tables(0).back().winners[3], 12);
  EXPECT_TRUE(form_->UnsavedEdits[0]);
  EXPECT_TRUE(popups.texts.empty());

  const DrawTable accepted = form_->Tables(0);
  for (const QString& text : {QString::fromUtf8("２"), QString("-")}) {
    popups.texts.clear();
    Type(8, row, text);
    // The hint pops up once the key has been handled; a loaded machine may
    // take a while.
    for (int i = 0; i < 300 && popups.texts.empty(); ++i) testing::Pump(10);
    ASSERT_EQ(popups.texts.size(), 1u) << text.toStdString();
    EXPECT_EQ(popups.texts[0], "数字を半角文字で入力して下さい。");
    EXPECT_EQ(form_->Tables(0), accepted) << text.toStdString();
    EXPECT_EQ(Grid().Cell(8, row), FromQ(text));  // the cell keeps its text
  }
  Type(8, row, "");
  EXPECT_EQ(form_->Tables(0).back().numbers[1], 0);  // an emptied cell is 0
  EXPECT_EQ(form_->Tables(0).back().winners[3], 12);
  EXPECT_EQ(form_->Tables(0).size(), before.size());
}

TEST_F(MainFormEditingTest, AddingAndDeletingRows) {
  Start();
  const DrawTable before = form_->Tables(0);
  const std::size_t n = before.size();
  lottbl empty;
  FieldsToDraw(DrawFields(20), empty);

  // After the last row: an empty draw at the end, selected.
  Grid().SetCurrent(2, static_cast<int>(n));
  form_->miAddClick();
  EXPECT_EQ(Grid().RowCount(), static_cast<int>(n) + 2);
  ASSERT_EQ(form_->Tables(0).size(), n + 1);
  EXPECT_EQ(form_->Tables(0).back(), empty);
  EXPECT_EQ(Grid().Current().row, static_cast<int>(n) + 1);
  EXPECT_EQ(Grid().RowHeight(static_cast<int>(n) + 1), Grid().RowHeight(static_cast<int>(n)));
  // The empty row goes without a question.
  form_->miDelClick();
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_EQ(form_->Tables(0), before);

  // After a middle row: the empty draw there, the rows below moved down with
  // their labels (renewed only when a table is shown again).
  Grid().SetCurrent(2, 1000);
  form_->miAddClick();
  ASSERT_EQ(form_->Tables(0).size(), n + 1);
  EXPECT_EQ(form_->Tables(0)[1000], empty);
  EXPECT_EQ(form_->Tables(0)[1001], before[1000]);
  EXPECT_EQ(Grid().Cell(0, 1001), "");
  EXPECT_EQ(Grid().Cell(0, 1002), "R1001");

  // A row with data asks first; No keeps it, Yes deletes it.
  Grid().SetCurrent(2, 1002);
  form_->miDelClick();
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.LastText(), "データが有りますが、この行を本当に削除しますか？");
  EXPECT_EQ(form_->Tables(0).size(), n + 1);
  sink_.yesNoAnswer = MsgAnswer::Yes;
  form_->miDelClick();
  EXPECT_EQ(sink_.shown.size(), 2u);
  ASSERT_EQ(form_->Tables(0).size(), n);
  EXPECT_EQ(form_->Tables(0)[1001], before[1001]);
  EXPECT_TRUE(form_->UnsavedEdits[0]);
  // The first editable row is never deleted.
  Grid().SetCurrent(2, 706);
  form_->miDelClick();
  EXPECT_EQ(form_->Tables(0).size(), n);
}

// The fill of the grid serves events row by row. An add, a delete or an edit
// that arrives meanwhile (a popup menu or an editor opened just before) would
// copy the half-filled grid into the table: it is ignored, whether a game
// button fills the grid or the road or the analysis window does.
TEST_F(MainFormEditingTest, EditsArrivingWhileTheGridFillsAreIgnored) {
  // Short histories keep the fills quick: 745 draws of each game.
  for (int game : {0, 1}) {
    DrawTable t;
    const std::string base = game == 0 ? "L5" : "L6";
    ReadDrawTable(t, game, kDrawFilePositionOffset, base);
    t.resize(745);
    ASSERT_TRUE(WriteDrawTable(t, kDrawFilePositionOffset, base));
  }
  Start();
  sink_.yesNoAnswer = MsgAnswer::Yes;
  struct Case {
    const char* name;
    bool byButton;  // else as the road and the analysis window fill it
    std::function<void(TMainForm&)> act;
  };
  const std::vector<Case> cases = {
      {"add", true, [](TMainForm& f) { f.miAddClick(); }},
      {"delete", false, [](TMainForm& f) { f.miDelClick(); }},
      {"edit", false, [](TMainForm& f) { f.StringGrid1SetEditText(3, 742, "7"); }},
  };
  for (const Case& c : cases) {
    form_->ReadTables();
    const DrawTable loto6 = form_->Tables(1);
    form_->sbOpn5Click();
    Grid().SetCurrent(3, 742);
    QTimer::singleShot(0, form_.get(), [this, &c] { c.act(*form_); });
    c.byButton ? form_->sbOpn6Click() : form_->ShowDrawTable(1);
    testing::Pump(5);
    EXPECT_TRUE(form_->Tables(1) == loto6) << c.name;  // (no dump of the draws)
    EXPECT_FALSE(form_->UnsavedEdits[1]) << c.name;
    EXPECT_EQ(Grid().RowCount(), 746) << c.name;
  }
}

TEST_F(MainFormEditingTest, ClicksAndArrowKeysChartTheChosenColumns) {
  Start();
  TChartViewForm& chart = Chart();
  const std::vector<std::string>& titles = DrawColumnTitles(0);
  auto titlesShown = [&] {
    std::vector<std::string> t;
    for (const std::string& s : chart.SeriesTitles) t.push_back(cp932::ToUtf8(s));
    return t;
  };
  auto titlesOf = [&](std::vector<int> cols) {
    std::vector<std::string> t;
    for (int c : cols) t.push_back(cp932::ToUtf8(titles[c - 1]));
    return t;
  };
  Click(0, 1000);
  EXPECT_FALSE(chart.isVisible());
  EXPECT_FALSE(form_->PopupAssigned);
  Click(7, 1000);
  EXPECT_TRUE(chart.isVisible());
  EXPECT_EQ(chart.windowTitle(), QString::fromUtf8("時系列データの推移"));
  EXPECT_EQ(titlesShown(), titlesOf({7}));
  ASSERT_EQ(chart.Series.size(), 1u);
  Click(8, 1000, Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(titlesShown(), titlesOf({7, 8}));
  EXPECT_EQ(chart.Series.size(), 2u);
  Click(9, 1000, Qt::LeftButton, Qt::ControlModifier);
  Click(9, 1000, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(titlesShown(), titlesOf({7, 8, 9}));
  Click(3, 0);  // the heading row
  EXPECT_EQ(titlesShown(), titlesOf({3}));
  Grid().SetCurrent(5, 1331);
  QTest::keyClick(&Grid(), Qt::Key_Left);
  EXPECT_EQ(titlesShown(), titlesOf({4}));
  EXPECT_EQ(chart.YValues[0].back(), form_->Tables(0).back().month);
}

TEST_F(MainFormEditingTest, AnAddedDrawIsSavedAndThereAfterARestart) {
  Start();
  PopupCatcher popups;
  AddRowWithDraw(testing::MakeDraw(0, 1332, 2025, 4, 29));
  EXPECT_TRUE(form_->UnsavedEdits[0]);
  form_->sbSaveClick();
  EXPECT_EQ(popups.texts, std::vector<std::string>{"OL5.DATへ保存しました"});
  EXPECT_EQ(Status(), "OL5.DATへ保存しました");
  EXPECT_FALSE(form_->UnsavedEdits[0]);
  EXPECT_TRUE(sink_.shown.empty());
  const DrawTable saved = form_->Tables(0);
  form_.reset();
  Start();
  EXPECT_EQ(form_->Tables(0), saved);
  EXPECT_EQ(form_->Tables(0).back().drawNo, 1332);
}

// Every refused save leaves OL5.dat as it was and names the row.
TEST_F(MainFormEditingTest, RefusedSavesLeaveTheFileAsItWas) {
  Start();
  const std::string original = testing::ReadFileBytes("OL5.dat");
  struct Case {
    const char* name;
    std::function<void(StringGrid&, int row)> edit;
    int rowOffset;  // the row named, from the added row
  };
  const std::vector<Case> cases = {
      {"an added empty draw", [](StringGrid& g, int) {
         g.SetRowCount(g.RowCount() + 1); }, 1},
      {"a repeated draw number", [](StringGrid& g, int r) { g.SetCell(2, r, "01331"); }, 0},
      {"a falling date", [](StringGrid& g, int r) { g.SetCell(5, r, "15"); }, 0},
      {"a bonus equal to a main number", [](StringGrid& g, int r) { g.SetCell(12, r, g.Cell(7, r)); }, 0},
      {"month 3", [](StringGrid& g, int r) { g.SetCell(4, r, "4"); }, 0},
      {"a wrong weekday", [](StringGrid& g, int r) { g.SetCell(6, r, "4"); }, 0},
      {"tomorrow's date", [](StringGrid& g, int r) {
         g.SetCell(3, r, "2025"); g.SetCell(4, r, "10"); g.SetCell(5, r, "01"); g.SetCell(6, r, "4"); }, 0},
      {"a cell holding ３", [](StringGrid& g, int r) { g.SetCell(9, r, CP932("３")); }, 0},
      {"32 in MiniLoto", [](StringGrid& g, int r) { g.SetCell(10, r, "32"); }, 0},
  };
  const int rows = Grid().RowCount();
  for (const Case& c : cases) {
    Grid().SetRowCount(rows);  // back to the table as read
    AddRowWithDraw(testing::MakeDraw(0, 1332, 2025, 4, 29));
    const int row = Grid().RowCount() - 1;
    c.edit(Grid(), row);
    form_->GridToTable();
    sink_.shown.clear();
    form_->sbSaveClick();
    ASSERT_EQ(sink_.shown.size(), 1u) << c.name;
    const std::string text = sink_.LastText();
    EXPECT_NE(text.find(std::to_string(row + c.rowOffset) + "行目"), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(text.find("へ保存しました"), std::string::npos) << c.name;
    EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original) << c.name;
    EXPECT_TRUE(form_->UnsavedEdits[0]) << c.name;
  }
}

// A draw file that holds more draws than were read (its count lowered by 5,
// or cut by one byte) is never saved shorter: the save names the file, its
// fault and the repair, writes nothing, and the edits stay in the grid.
TEST_F(MainFormEditingTest, ADamagedDrawFileIsNeverSavedShorter) {
  for (int game : {0, 1}) {
    const std::string g = std::to_string(game + 5);
    const std::string name = "OL" + g + ".dat";
    const std::string whole = testing::ReadFileBytes(dir_.file(name));
    std::string lowered = whole;
    lowered[0] = static_cast<char>(lowered[0] - 5);
    for (const std::string& bytes : {lowered, whole.substr(0, whole.size() - 1)}) {
      SCOPED_TRACE(name + (bytes.size() == whole.size() ? ", count - 5" : ", cut by one byte"));
      testing::WriteFileBytes(dir_.file(name), bytes);
      sink_.shown.clear();
      Start(game);
      PopupCatcher popups;
      ASSERT_EQ(sink_.shown.size(), 1u);  // the start names the fault
      const int last = static_cast<int>(form_->Tables(game).size());
      Type(16, last, "12");
      sink_.shown.clear();
      form_->sbSaveClick();
      ASSERT_EQ(sink_.shown.size(), 1u);
      const std::string text = sink_.LastText();
      EXPECT_EQ(text.rfind("OL" + g + ".DATへ保存しませんでした。\n過去データファイル(" + name + ")が正しくありません。", 0), 0u)
          << text;
      EXPECT_NE(text.find("draw_csv to-dat " + g), std::string::npos) << text;
      EXPECT_TRUE(popups.texts.empty());
      EXPECT_EQ(testing::ReadFileBytes(dir_.file(name)), bytes);
      EXPECT_EQ(Grid().Cell(16, last), "12");
      EXPECT_EQ(cp932::Trim(DrawToFields(form_->Tables(game).back())[15]), "12");
      EXPECT_TRUE(form_->UnsavedEdits[static_cast<std::size_t>(game)]);
      form_.reset();
    }
    testing::WriteFileBytes(dir_.file(name), whole);
  }
}

// Rows added with 行の追加 and deleted again were never draws of the file:
// with its count lowered by 5, five of them deleted do not let the save drop
// the five draws the count hides. Five real draws deleted still save.
TEST_F(MainFormEditingTest, RowsAddedAndDeletedAgainDoNotUnlockAShorterSave) {
  const std::string whole = testing::ReadFileBytes(dir_.file("OL5.dat"));
  std::string lowered = whole;
  lowered[0] = static_cast<char>(lowered[0] - 5);
  testing::WriteFileBytes(dir_.file("OL5.dat"), lowered);
  Start();
  PopupCatcher popups;
  ASSERT_EQ(sink_.shown.size(), 1u);  // the start names the fault
  const std::size_t n = form_->Tables(0).size();
  ASSERT_EQ(n, 1326u);
  for (int i = 0; i < 5; ++i) {
    Grid().SetCurrent(2, static_cast<int>(n));
    form_->miAddClick();
    ASSERT_EQ(form_->Tables(0).size(), n + 1);
    form_->miDelClick();  // an empty row goes without a question
    ASSERT_EQ(form_->Tables(0).size(), n);
  }
  form_->sbSaveClick();
  ASSERT_EQ(sink_.shown.size(), 2u);
  EXPECT_EQ(sink_.LastText().rfind("OL5.DATへ保存しませんでした。\n過去データファイル(OL5.dat)が正しくありません。", 0), 0u)
      << sink_.LastText();
  EXPECT_TRUE(popups.texts.empty());
  EXPECT_TRUE(testing::ReadFileBytes(dir_.file("OL5.dat")) == lowered);  // byte-identical
  form_.reset();

  testing::WriteFileBytes(dir_.file("OL5.dat"), whole);
  sink_.shown.clear();
  Start();
  sink_.yesNoAnswer = MsgAnswer::Yes;  // each row with data is asked about
  const DrawTable before = form_->Tables(0);
  for (int i = 0; i < 5; ++i) {
    Grid().SetCurrent(2, static_cast<int>(before.size()) - i);
    form_->miDelClick();
  }
  EXPECT_EQ(sink_.shown.size(), 5u);
  form_->sbSaveClick();
  EXPECT_EQ(popups.texts, std::vector<std::string>{"OL5.DATへ保存しました"});
  DrawTable saved;
  ASSERT_EQ(ReadDrawTable(saved, 0, kDrawFilePositionOffset, "L5"), DrawFileState::Whole);
  EXPECT_EQ(saved, DrawTable(before.begin(), before.end() - 5));
}

// A file whose size and count agree but whose newest draw holds a number out
// of range is mended in the grid: once it is put right, the save writes it.
TEST_F(MainFormEditingTest, ADrawOutOfRangeInTheEditableRowsIsMendedInTheGrid) {
  const std::string shipped = testing::ReadFileBytes(dir_.file("OL5.dat"));
  DrawTable table;
  ASSERT_EQ(DecodeDrawFile(shipped, 0, kDrawFilePositionOffset, table), DrawFileState::Whole);
  const int good = table.back().numbers[4];
  table.back().numbers[4] = 32;  // MiniLoto's numbers end at 31
  testing::WriteFileBytes(dir_.file("OL5.dat"), EncodeDrawFile(table, kDrawFilePositionOffset));
  Start();
  PopupCatcher popups;
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_NE(sink_.LastText().find("過去データファイル(OL5.dat)が正しくありません。\n第1331回"), std::string::npos)
      << sink_.LastText();
  const int row = static_cast<int>(table.size());
  form_->sbSaveClick();  // not yet: the row is named
  ASSERT_EQ(sink_.shown.size(), 2u);
  EXPECT_NE(sink_.LastText().find(std::to_string(row) + "行目 [" + cp932::ToUtf8(DrawColumnHeads(0)[10]) + "]"),
            std::string::npos)
      << sink_.LastText();
  Type(11, row, QString::number(good));
  form_->sbSaveClick();
  EXPECT_EQ(sink_.shown.size(), 2u);
  EXPECT_EQ(popups.texts, std::vector<std::string>{"OL5.DATへ保存しました"});
  EXPECT_EQ(testing::ReadFileBytes(dir_.file("OL5.dat")), shipped);
}

// A draw file rewritten after the window read it (a batch run, a second
// instance) is never overwritten: the window asks to read it again; No keeps
// the edits, Yes shows the file, and the next save succeeds.
TEST_F(MainFormEditingTest, AFileChangedSinceTheReadIsNotOverwritten) {
  Start();
  PopupCatcher popups;
  const DrawTable read = form_->Tables(0);
  Type(16, 1331, "55");
  DrawTable theirs = read;
  theirs.push_back(testing::MakeDraw(0, 1332, 2025, 4, 29));
  ASSERT_TRUE(WriteDrawTable(theirs, kDrawFilePositionOffset, "L5"));
  const std::string written = testing::ReadFileBytes("OL5.dat");

  form_->sbSaveClick();
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_NE(sink_.LastText().find("読み込み直しますか"), std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), written);
  EXPECT_EQ(form_->Tables(0).back().winners[3], 55);  // No keeps the edits
  EXPECT_TRUE(form_->UnsavedEdits[0]);
  EXPECT_TRUE(popups.texts.empty());

  sink_.yesNoAnswer = MsgAnswer::Yes;
  form_->sbSaveClick();
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), written);
  EXPECT_EQ(form_->Tables(0), theirs);
  EXPECT_EQ(Grid().RowCount(), static_cast<int>(theirs.size()) + 1);
  EXPECT_FALSE(form_->UnsavedEdits[0]);
  Type(16, 1332, "56");
  form_->sbSaveClick();
  EXPECT_EQ(popups.texts, std::vector<std::string>{"OL5.DATへ保存しました"});
  DrawTable back;
  ReadDrawTable(back, 0, kDrawFilePositionOffset, "L5");
  EXPECT_EQ(back.back().winners[3], 56);
}

// The validated save of the game not shown: the table check without the grid.
TEST_F(MainFormEditingTest, TheGameNotShownIsSavedCheckedToo) {
  Start(1);
  PopupCatcher popups;
  const int last = static_cast<int>(form_->Tables(1).size());
  Type(20, last, "7");  // class 2 prize... of Loto6: grid column 20 is 金2
  const DrawTable edited = form_->Tables(1);
  form_->sbOpn5Click();
  ASSERT_EQ(form_->Game(), 0);
  EXPECT_TRUE(form_->SaveDrawTableChecked(1));
  DrawTable back;
  ReadDrawTable(back, 1, kDrawFilePositionOffset, "L6");
  EXPECT_EQ(back, edited);
  const std::string saved = testing::ReadFileBytes("OL6.dat");
  form_->DrawTables[1].back().bonus = form_->DrawTables[1].back().numbers[0];
  EXPECT_FALSE(form_->SaveDrawTableChecked(1));
  EXPECT_NE(sink_.LastText().find(std::to_string(last) + "行目 [ボ]"), std::string::npos) << sink_.LastText();
  EXPECT_EQ(testing::ReadFileBytes("OL6.dat"), saved);
}

// A write that fails (the file size limit, SIGXFSZ ignored; CI runs as root,
// so permissions cannot make it fail) leaves the old file whole and no
// temporary file, and says so instead of the success text.
TEST_F(MainFormEditingTest, AFailedWriteLeavesTheOldFileWhole) {
  Start();
  AddRowWithDraw(testing::MakeDraw(0, 1332, 2025, 4, 29));
  const std::string original = testing::ReadFileBytes("OL5.dat");
  const std::set<std::string> before = FolderContent();
  const int code = testing::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = form_->SaveDrawTableChecked(0);
    return !saved && sink_.LastText().find("OL5.DATへ保存できませんでした") == 0 &&
                   sink_.LastText().find("ファイルが大きすぎます") != std::string::npos
               ? 0
               : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original);
  std::set<std::string> after = FolderContent();
  after.erase("OL5.dat.lock");
  std::set<std::string> expected = before;
  expected.erase("OL5.dat.lock");
  EXPECT_EQ(after, expected);
}

// An empty MiniLoto file (count 0) shown after Loto6: clicks and arrow keys
// name no draw and leave the table empty.
TEST_F(MainFormEditingTest, AnEmptyTableShownAfterLoto6NamesNoDraw) {
  testing::WriteFileBytes("OL5.dat", EncodeDrawFile({}, kDrawFilePositionOffset));
  Start(1);
  Chart();
  Grid().SetCurrent(3, 2000);
  form_->sbOpn5Click();
  ASSERT_EQ(form_->Game(), 0);
  Click(3, 0);
  Click(0, 0);
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(&Grid(), key);
  form_->StringGrid1SelectCell(3, 5);  // a selection reported late
  EXPECT_EQ(Status().find("回)"), std::string::npos) << Status();
  EXPECT_TRUE(form_->Tables(0).empty());
  EXPECT_FALSE(Grid().Editable());
}

}  // namespace
}  // namespace orvex::ui
