// The [FFM] method (forward-test feedback): the back/forward-test store of
// the shown game and almanac choice is read, extended by one record per new
// history window, ranked by BF score and written back; the three best
// formulas are then evaluated on every usable draw row and on the upcoming
// draw.
//
// History windows: window w is the first w usable rows of the shown game's
// DrawHistory, FactorTable and HitTable. A window's fit and back test read a
// view of those rows; the live tables are never cut, and the upcoming draw's
// factor row is evaluated on its own instead of being appended to the factor
// table, so every routine here leaves the tables as it found them, also when
// it fails.
//
// Feedback (status texts, pop-ups, sounds, the result screen) goes through the
// analysis host. In batch mode and in the continuous test's busy mode nothing
// waits or asks: the missing store is built without the question, pop-ups and
// messages are written to the log instead of shown, and the regression's
// failure report is logged once per build.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/context/analysis_state.h"
#include "engine/regression/analysis_regression.h"
#include "engine/regression/regression_host.h"
#include "engine/regression/stepwise_regression.h"
#include "engine/stores/bf_store.h"

namespace orvex {

class WindowFitAhead;  // engine/methods/window_fit_ahead.h

// LoadUpdateBfFile results besides the count of records added (>= 0).
inline constexpr int kBfReadFailed = -1;   // unreadable store and the user declined the build
// The updated store could not be written, or the store file cannot be
// replaced (a folder or FIFO of its name, a read-only folder): that is found
// before any window is fitted, and the store is then left as read (empty when
// it was to be built).
inline constexpr int kBfWriteFailed = -2;
inline constexpr int kBfCancelled = -3;    // the window closed during the build; nothing written

inline constexpr int kBfRankCount = 3;  // formulas No.1..No.3

// The three best records of a store by BF score, [0] before the update and
// [1] after it: indices into the returned store and their scores. Positions
// the store cannot fill keep index 0 and score 0.
struct BfRanking {
  std::array<std::vector<int>, 2> indices;
  std::array<std::vector<double>, 2> scores;
};

// The regression host of one store build: the analysis window's pump and
// messages, batch behaviour also in busy mode, and the regression's failure
// report shown (with its question) at most once per build, or in batch and
// busy mode logged at most once per build.
class BfBuildRegressionHost : public AnalysisRegressionHost {
 public:
  explicit BfBuildRegressionHost(AnalysisContext& ctx) : AnalysisRegressionHost(ctx) {}
  bool BatchMode() const override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void Log(const std::string& line) override;
  // The analysis window's CancelRequested (it is closing).
  bool Cancelled() const override;

 private:
  bool shown_ = false;      // the report was shown once in this build
  bool swallowing_ = false; // the current report is a repeat: no question either
  bool logged_ = false;
};

// Fits and back-tests the history window of the first windowRows usable rows
// of the shown game into record (which the caller passes zeroed), with the
// window's feedback in the analysis window (status texts, the back-test
// pop-up, sounds, the stake box at item 0, the result screen). False, with
// the record to be dropped, when the window holds fewer than MinRows rows, a
// factor id does not fit the record's byte-wide ids, or anything fails.
// With `ahead` the window's fit is taken from it (fitted ahead on all cores
// by the store build) instead of FitHistoryWindow (window_fit_ahead.h), and
// so are its picks and back test when a worker prepared them; false also when
// the build was cancelled while it fitted.
bool BackTestWindow(AnalysisContext& ctx, std::size_t windowRows, bftest& record,
                    RegressionHost& regression, WindowFitAhead* ahead = nullptr);
bool BackTestWindow(AnalysisContext& ctx, std::size_t windowRows, bftest& record);

// Extends the store: forward tests of the stored records on the usable draws
// after the last record, then one record per new history window (oldest
// first), each forward-tested on the draws after its window. False when the
// analysis window was closed during the build (the host's CancelRequested);
// the store is then partly extended and must not be written.
bool BuildBfTests(AnalysisContext& ctx, BfStore& store);

// Reads the store file of the shown game and almanac choice, ranks it, has it
// extended when draws were added since it was written (or built when it is
// missing or unreadable), ranks it again and writes it back atomically. The
// whole step holds the store's lock (core/files/store_lock.h): while another program
// holds it, a batch run waits without limit (a log line says so), a window
// shows a status text and serves its events, and returns kBfCancelled,
// writing nothing, when it is closed meanwhile.
// Returns kBfReadFailed, kBfWriteFailed, kBfCancelled, 0 when the file is up
// to date (the store is not written), or the count of records added.
//
// File handling: a missing file asks the question of a missing store (not in
// batch or busy mode) and the store is built from scratch. A file that cannot
// be read or deciphered, or whose image fails CheckStoreBytes
// (engine/stores/store_checks.h: 1 to 3 bytes, a negative count, shorter than its
// count says, a record that does not fit the file, a store that contradicts
// the usable draws), is damaged: it is never extended; the question names it
// damaged with the first fault (in batch or busy mode a log line says so) and
// the store is built from scratch. An empty file, or a count of 0, is an empty
// store built without the question. Bytes after the counted records are
// ignored. A store that held no records announces no former formula (both
// rankings are the new one).
//
// The checksum file beside the store (engine/stores/store_sums.h) is written
// with every store written here, under the same lock. A held store with
// records that no entry of its checksum file matches is damaged (above). An
// empty store is built from scratch without the question whatever its
// checksum file says.
//
// Before a held store is used, forward tests are re-run on the usable draws
// after each record's window, with the routine that made them, and compared
// exactly with the stored results: those of the three best records of the
// ranking that will be used (the stored one when up to date, the final one
// after an extension, before anything is written) when the checksum file
// matches the store and the draws it was built on; those of every record
// (on all cores) when there is no readable checksum file or the draws were
// edited since. A difference (a damaged store, the other almanac choice's
// store, or one built before draws were edited) takes the damaged path above,
// naming the record: any extension is dropped and only a store built from
// scratch is written. An up-to-date store that passes the re-run of every
// record gets its checksum file written (silently skipped where it cannot be
// written: the store is then checked in full on every read). A store whose
// last draw lies beyond the history is not re-run and gets no checksum file.
//
// A damaged store (either way above) in a folder that cannot be written gives
// kBfWriteFailed without the question, with its fault in `damaged` (when
// given; emptied otherwise) and the write error in LastWriteError().
int LoadUpdateBfFile(AnalysisContext& ctx, BfStore& store, std::string& fileName,
                     BfRanking& ranking, std::string* damaged = nullptr);

// The [FFM] formula step of the analysis run: updates the store, announces a
// changed formula among the three best, and fills FfmLastDraw, FfmFactorIds
// (max entries each) and FfmPicks (one row per usable draw plus the upcoming
// draw, game + 5 + ReferenceCount numbers each) of the shown game for No.1..3.
// On a store failure it reports it and leaves the outputs untouched.
void SelectOptimalFormulas(AnalysisContext& ctx);

}  // namespace orvex
