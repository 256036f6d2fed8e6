// Orvex Loto: entry point.
//
// Makes the application object, the message boxes and Qt's own texts in
// Japanese, then the main window (which enters the program folder, reads its
// settings, starts its sound and shows the splash), the analysis window and
// the chart window, and runs the event loop until the main window closes. The
// chart window lives for the whole run and is only hidden when the user
// closes it.
//
// "orvex-loto Nerk [5|6]" is the unattended batch run (core/batch/batch_session.h):
// one run per program folder, every box answered without showing and logged,
// the exit code saying how the run went. Standard error stays empty unless
// the run fails: Qt's own messages go to AnalysisLog.txt.
//
// A start whose windows find no display (none named, or one that cannot be
// opened) ends with 1 and a line saying so; a batch never does, it takes the
// offscreen platform instead.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#include "core/batch/batch_session.h"
#include "core/messages/message_sink.h"
#include "platform/qt/qt_message_sink.h"
#include "ui/analysis_grids.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "ui/orvex_application.h"
#include "ui/orvex_batch.h"
#include "ui/orvex_form.h"
#include "ui/pictures.h"
#include "widgets/long_text_window.h"

namespace {

// Set while the application object is made: a fatal message of Qt then
// means that none of the platforms asked for could be opened.
bool g_makingApplication = false;

// That start ends with 1 and a line saying what is missing, not with an abort.
void EndWithoutDisplay() {
  std::fprintf(stderr, "%s\n", orvex::NoDisplayNotice().c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// Qt's handler of a start without the batch word while the application
// object is made: its messages as Qt writes them, but no abort.
QtMessageHandler g_qtHandler = nullptr;
void StartQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && g_makingApplication) EndWithoutDisplay();
  if (g_qtHandler) g_qtHandler(type, context, text);
}

// A batch's handler of Qt's messages (a platform without window hints, no
// sound server, no runtime folder): each one a line of the detail log. Only
// a fatal one, after which Qt ends the process, goes to standard error too.
void BatchQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::string line = "[qt] ";
  if (context.category != nullptr && std::strcmp(context.category, "default") != 0)
    line += std::string(context.category) + ": ";
  line += text.toStdString();
  orvex::AppendDetailLine(line);
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (g_makingApplication) EndWithoutDisplay();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvex;
  // Before the application object: a batch start without a display takes the
  // offscreen platform, and a second run in the same folder ends here.
  BatchSession batch(argc, argv);
  if (!batch.Begin()) return batch.ExitCode();
  // Any start decides about AnalysisLog.txt of the program folder here, before
  // the splash (a batch did in Begin): a batch running now keeps its log
  // whole, however soon after this it ends.
  if (!batch.batch() && !OpenDetailLog(ExecutableFolder() + "/" + kDetailLogName))
    std::fprintf(stderr, "orvex-loto: cannot write %s; its lines go here\n", kDetailLogName);
  if (batch.batch())
    qInstallMessageHandler(BatchQtMessage);
  else
    g_qtHandler = qInstallMessageHandler(StartQtMessage);
  g_makingApplication = true;
  ui::OrvexApplication app(argc, argv);
  g_makingApplication = false;
  if (!batch.batch()) qInstallMessageHandler(g_qtHandler);
  // The caption of the message boxes. Not the display name: on Linux Qt
  // appends that to every window title.
  QApplication::setApplicationName(QStringLiteral("Orvex Loto"));
  // Number texts of the engine never see a decimal comma.
  std::setlocale(LC_NUMERIC, "C");

  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  ui::InitPictures();
  QApplication::setWindowIcon(ui::MainIcon());

  QtMessageSink sink;
  if (batch.batch())
    SetUnattendedWindows(true);  // the batch's own sink logs and answers
  else
    SetMessageSink(&sink);
  int code = 1;
  try {
    ui::TMainForm mainForm;
    // The analysis window and the chart window live as long as the main
    // window; the road shows the analysis window modally.
    ui::TOrvexForm orvexForm(mainForm, &mainForm);
    ui::AttachOrvexBatch(orvexForm);
    // Where the batch condition is not met and someone can answer, the
    // window is theirs: its boxes are shown again.
    orvexForm.BatchProbe = [&] {
      ui::OrvexBatchProbe(orvexForm, [&] {
        SetMessageSink(&sink);
        SetUnattendedWindows(false);
      });
    };
    if (batch.batch()) {
      mainForm.BatchStarted = true;
      mainForm.BatchStartGame = batch.batchGame();
      orvexForm.BatchStarted = true;
    }
    ui::TChartViewForm chartView;
    chartView.ReleaseOnClose = false;
    mainForm.SetAnalysisWindow(&orvexForm);
    mainForm.SetChartWindow(&chartView);
    ui::AttachAnalysisGrids(orvexForm, &chartView);
    mainForm.show();
    code = ui::RunMainLoop();
  } catch (const std::exception& e) {
    ui::ReportEscapedException(e.what());
    code = 1;
  } catch (...) {
    ui::ReportEscapedException(nullptr);
    code = 1;
  }
  if (&Messages() == &sink) SetMessageSink(nullptr);
  // A batch's log stays open until the session goes, after the
  // application object, so that Qt's last words find it too.
  if (!batch.batch()) OpenDetailLog("");
  return batch.Finish(code);
}
