// The main window: the program's life from start to end, the draw table of
// one game in its grid, the game buttons and scroll panels, the menus, the
// window's settings in "set.ini" and the five sounds.
//
// The window owns the two draw tables for the whole run; the analysis window
// reaches them, the shown game, the table display and the sounds through
// MainWindowLink; the road to the analysis window reaches it through
// RoadHost (ui/main_road.h).
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/draws/draw_table_keeper.h"
#include "core/draws/lottery.h"
#include "ui/main_road.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QDialog;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace orvex {
class CollectWindow;
class DialupBackend;
class HttpClient;
class RadioGroup;
class SoundPlayer;
class StringGrid;
}  // namespace orvex

namespace orvex::ui {
class TChartViewForm;
}

namespace orvex::ui {

// "Orvex Loto 重回帰分析＆FFM" (CP932): the caption's and the About box's title.
const std::string& ProductTitle();
// The caption's subtitle and the key of the sound bundle: the product
// subtitle in force (core/cipher/cipher_keys.h), read from "set.ini" of the working
// folder.
std::string ProductSubtitle();
// The caption: " 【 " + title + " 】   -- " + subtitle + " --".
std::string MainCaption(const std::string& subtitle);

// The values of the separator setting "Sep", by item of the separator choice.
const std::vector<std::string>& SeparatorNames();
// The wave files the hidden bundle builder packs, relative to the program folder.
const std::vector<std::string>& SoundSourcePaths();

// The window's own settings as read from the settings file: `LstLoto` 0 or 1
// (anything else 0), `M_Width` 0..2000 (else 539), `M_Height` 0..1600 (else
// 480). A value that is no whole number counts as outside its range.
struct MainWindowSettings {
  int game = 0;
  int width = 539;
  int height = 480;
};
MainWindowSettings ReadMainWindowSettings(const std::string& settingsFile);

// Erases the draws at positions from..to (inclusive). 0 on success; -1, with
// nothing erased, when from or to is negative or beyond the last position.
int EraseDrawRows(DrawTable& table, int from, int to);

// The numeric copy of a table for the column charts: one row per draw, one
// value per draw field; a field that is no number counts 0.
std::vector<std::vector<double>> ChartRowsOf(const DrawTable& table);

// What the window takes from outside; tests replace each of them.
struct MainFormServices {
  // The program folder, made the working folder; "" = the executable's folder.
  std::string programFolder;
  // The collection's HTTP client and dial-up backend; null = the window makes
  // a libcurl client and the system's backend. Given ones must outlive the window.
  HttpClient* http = nullptr;
  DialupBackend* dialup = nullptr;
  // The sound output; null = the default audio output.
  SoundPlayer* player = nullptr;
  // Opens the help page; null = the desktop's opener as a child process
  // (platform/qt/desktop_opener.h), whose failure a box reports.
  std::function<bool(const QUrl&)> openUrl;
  // Ends the application (queued by the caller); null = QCoreApplication::quit.
  std::function<void()> quit;
  // The splash's wait (TOpeningForm::Waiter); null = its four seconds.
  std::function<void(int seconds)> splashWait;
};

// A panel of the scroll strip: a raised caption that acts on a click.
class ClickPanel : public QLabel {
 public:
  ClickPanel(const char* utf8, QWidget* parent);
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TMainForm : public QMainWindow, public RoadHost {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormServices services = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // MainWindowLink
  const DrawTable& Tables(int game) const override;
  int Game() const override { return ShownGame; }
  void ShowDrawTable(int game) override;
  bool SoundsLoaded() const override { return soundsLoaded_; }
  void PlaySound(SoundSlot slot, bool synchronous = false) override;
  // RoadHost (the rest of it below)
  CollectWindow* Collector() const override { return HpMainForm; }
  QWidget& ExecButton() override;

  // ---- Members other windows read -----------------------------------------
  std::string ExeDir;      // the program folder (the working folder)
  std::string ErrLogName;  // "ErrLog.txt"
  std::string DataPrefix;  // "OL"
  unsigned char Unattended = 1;
  int ShownGame = 0;
  std::array<DrawTable, 2> DrawTables;
  char Separator = '\t';
  std::array<std::string, 5> Sounds;  // the wave images of the five slots
  std::vector<std::vector<double>> ChartTable;
  std::vector<int> SelectedColumns;
  bool GridLoading = false;
  bool CloseOnActivate = false;
  // Per game: the table holds edits (an accepted cell, an added or deleted
  // row) that no save has written; cleared by a save and by ReadTables.
  std::array<bool, 2> UnsavedEdits{};
  // The popup menu's automatic popup (on while the selected row is editable)
  // and the grid's popup (assigned by a mouse press on a cell right of the
  // row labels): a right click opens PopupMenu1 only with both.
  bool PopupAuto = false;
  bool PopupAssigned = false;

  // The collection window (made at the first showing) and the chart window
  // (made at start after the main window, SetChartWindow).
  CollectWindow* HpMainForm = nullptr;
  TChartViewForm* ChartViewForm = nullptr;
  void SetChartWindow(TChartViewForm* chart) { ChartViewForm = chart; }
  // The analysis window, shown modally at the end of the road.
  QDialog* OrvexForm = nullptr;
  void SetAnalysisWindow(QDialog* analysis) { OrvexForm = analysis; }

  // A batch start ("Nerk"), set before the first showing: once the showing's
  // checks pass, the batch run (StartBatchRun with BatchStartGame) is queued
  // and the window closes after it; no question about unsaved edits, no
  // chart hint, no window settings saved. A missing or failing draw file and
  // a draw dated after today mark the batch report failed.
  bool BatchStarted = false;
  int BatchStartGame = 0;
  // A batch start, or the analysis window in batch mode.
  bool InBatch() const override;
  // The road's sleeps (the pause after the collection, the shake's steps);
  // null sleeps for real.
  std::function<void(int ms)> RoadSleep;

  // ---- Components ----------------------------------------------------------
  QMenuBar* AppMenu;
  QAction* ExecItem;
  QAction* Loto5OpenItem;
  QAction* Loto6OpenItem;
  QAction* ExitItem;
  QAction* OptionItem;
  QAction* AboutItem;
  QAction* ContentItem;
  QFrame* SpeedPanel;
  QToolButton* sbExec;
  QToolButton* sbOpn5;
  QToolButton* sbOpn6;
  QToolButton* sbSave;
  QToolButton* sbContent;
  QToolButton* sbGet;  // hidden: the collection, clicked by the road
  RadioGroup* rgSep;
  QPushButton* WaveSet;
  QPushButton* Auto;
  RadioGroup* rgPosbit;
  QLineEdit* edDataLimit;
  QLabel* Label1;
  QFrame* Panel2;
  ClickPanel* pnlTop;
  ClickPanel* pnlPageup;
  ClickPanel* pnlPagedown;
  ClickPanel* pnlBottom;
  StringGrid* StringGrid1;
  QMenu* PopupMenu1;
  QAction* miDel;
  QAction* miAdd;
  QStatusBar* StatusBar1;
  QTimer* Timer2;  // the chart hint, once, a second after the first showing

  // ---- Operations ----------------------------------------------------------
  // Reads both draw tables from "OL5.dat" and "OL6.dat" (a missing file gives
  // an empty table).
  void ReadTables() override;
  // Brings the last page of rows into view.
  void ScrollGridToEnd() override;
  // The position offset of the draw files (the chosen item of rgPosbit).
  int PositionOffset() const override;
  void LoadWindowSettings();
  void SaveWindowSettings();
  // Reads the sound bundle "wav" with the subtitle as its key; a failure is
  // said on standard error, the first time only.
  bool LoadSoundBundle();
  bool soundFailureSaid_ = false;
  // Fills the grid: row 0 the headings, then one row per draw, "R" row
  // numbers in column 0. An empty table leaves the headings alone.
  static void FillGridFromTable(const DrawTable& table, StringGrid& grid,
                                const std::vector<std::string>& headings);
  // The text of the status bar.
  void SetStatusText(const std::string& text) override;
  std::string StatusText() const;

  // ---- Handlers ------------------------------------------------------------
  void FormShow();
  void FormResize();
  void Timer2Timer();
  void ExitItemClick();
  void OptionItemClick() override;
  void AboutItemClick();
  void ContentItemClick();
  void WaveSetClick();
  void rgSepClick();
  void sbSaveMouseMove();
  // The road "データ収集→分析予想" (also ExecItem).
  void sbExecClick() override;
  void sbOpn5Click();
  void sbOpn6Click();
  void pnlTopClick();
  void pnlPageupClick();
  void pnlPagedownClick();
  void pnlBottomClick();
  // Table editing (main_form_editing.cpp). From FirstEditableRow(game) on
  // (core/draws/draw_table_keeper.h) a row can be edited and rows added after it;
  // below it rows can be deleted.
  void StringGrid1SelectCell(int col, int row);
  // Each change of the in-place editor: a text of half-width digits (after
  // trimming; the empty text too) copies the grid into the table, any other
  // pops up a hint and leaves the table as it was (the cell keeps its text).
  void StringGrid1SetEditText(int col, int row, const std::string& value);
  void miDelClick();
  void miAddClick();
  void sbSaveClick();
  // Column charts: a press of any mouse button on a cell (the heading row
  // too, not the row labels) or an arrow key chooses the column (with Alt or
  // Ctrl: adds it) and charts the chosen columns in the chart window.
  void StringGrid1MouseDown(int col, int row, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers);
  void StringGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers);
  void ShowColumnChart(std::vector<int> columns);
  // The shown table := the grid's rows (not sorted, not checked).
  void GridToTable();
  // The grid's data cells, row by row (row i = grid row i + 1).
  std::vector<DrawFields> GridRows() const;
  // The checked save of a game's table (the grid's cells too for the shown
  // game): the success pop-up and status text, or a message of ours that
  // names the refusal; nothing is written then. When the file changed since
  // it was read, Yes to the question reads it again (the edits dropped) and
  // shows it when it is the shown game. True when the file was written.
  bool SaveDrawTableChecked(int game);

  // The end of the run: hang-up, settings, end sound. Runs once, from the
  // close of the window or the application's end, whichever comes first.
  void EndProgram();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildComponents();
  void SetHint(QWidget* widget, const std::string& hint);
  void SetHint(QAction* action, const std::string& hint);
  bool FutureDrawShown(const DrawTable& table);
  void QueueQuit();
  // The check of both draw files as read; false when a future-dated draw
  // ends the program.
  bool CheckDrawFiles();
  void RemoveLeftovers();
  void OfferOtherGame(int game);
  bool SaveOrDropUnsavedEdits();
  void QueueBatchStart();
  void ConnectEditing();

  MainFormServices services_;
  std::unique_ptr<HttpClient> ownHttp_;
  std::unique_ptr<DialupBackend> ownDialup_;
  std::unique_ptr<SoundPlayer> ownPlayer_;
  HttpClient* http_ = nullptr;
  DialupBackend* dialup_ = nullptr;
  SoundPlayer* player_ = nullptr;
  std::string subtitle_;
  bool soundsLoaded_ = false;
  bool firstShowQueued_ = false;
  bool dialing_ = false;
  bool filling_ = false;
  bool ended_ = false;
  // A draw file that is there but could not be read (step 2 of the first
  // showing named it): the program closes as for a missing one.
  bool unreadableDrawFile_ = false;
  // What the window last read from or wrote to each draw file.
  DrawTableKeeper keeper_{kDrawFilePositionOffset};
  bool digitHintQueued_ = false;
};

}  // namespace orvex::ui
