#include "engine/methods/ffm_method.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/threads/parallel_parts.h"
#include "engine/context/analysis_host.h"
#include "engine/methods/regression_core.h"
#include "engine/methods/ticket_eval.h"
#include "engine/methods/window_fit_ahead.h"
#include "engine/regression/analysis_regression.h"
#include "engine/regression/stepwise_fast.h"
#include "engine/stores/store_checks.h"
#include "engine/stores/store_sums.h"

namespace orvex {

namespace {

int GameOf(const AnalysisContext& ctx) { return ctx.Game() == 0 ? 0 : 1; }

bool Unattended(const AnalysisContext& ctx) { return ctx.inputs.batchMode || ctx.inputs.busy; }

// A timed pop-up of the analysis window; in batch and busy mode it is logged
// and nothing waits.
void Popup(AnalysisContext& ctx, const PopupRequest& request) {
  if (Unattended(ctx))
    Messages().Log(request.caption + ": " + request.text);
  else
    ctx.Host().ShowPopup(request);
}

// A plain message box; in a batch run it goes to the host like any box (the
// batch's sink writes it to standard error and the error log), in busy mode
// it is logged.
void Notify(AnalysisContext& ctx, const std::string& text) {
  ctx.window.FfmStepMessage = text;
  if (ctx.inputs.busy && !ctx.inputs.batchMode) {
    Messages().Log(text);
    return;
  }
  MessageRequest request;
  request.text = text;
  ctx.Host().ShowMessage(request);
}

std::array<double, 2> Weights(const AnalysisState& s) { return {s.BackWeight, s.ForwardWeight}; }

// Forward test of a record's formulas on the given factor rows against the
// draws of the same rows (main numbers only). False when a draw is missing.
bool ForwardTest(int g, bftest& record, std::span<const FactorRow> rows,
                 std::span<const lottbl> draws) {
  std::vector<std::vector<double>> values;
  EvaluateStoredFormula(g, record, rows, values);
  PickTable picks;
  PickNumbers(g, MainNumberCount(g), values, picks);
  return AccumulateTestBalance(g, picks, draws, record, true);
}

// The record's formulas from a window's fit: per number its factor ids,
// coefficients and constant term. False when a number has more coefficients
// than the record holds, fewer ids than coefficients, or an id that does not
// fit the record's byte-wide ids (the window then gets no record rather than
// wrapped ids).
bool FillFormulas(int g, const WindowFit& fit, bftest& filled) {
  const int max = HighestNumber(g);
  for (int i = 0; i < max && i < kBfNumbers; ++i) {
    const auto& coefs = fit.coefficients[i];
    const auto& ids = fit.ids[i];
    if (coefs.size() > static_cast<std::size_t>(kBfMaxCoefficients) || ids.size() < coefs.size())
      return false;
    filled.coefCount[i] = static_cast<std::uint8_t>(coefs.size());
    filled.intercept[i] = fit.intercepts[i];
    for (std::size_t j = 0; j < coefs.size(); ++j) {
      if (ids[j] < 0 || ids[j] > 255) return false;
      filled.coef[i][j] = coefs[j];
      filled.factorId[i][j] = static_cast<std::uint8_t>(ids[j]);
    }
  }
  return true;
}

void Rank(int g, const BfStore& store, const AnalysisState& s, std::vector<int>& indices,
          std::vector<double>& scores) {
  WriteBfScoreReport(g, store, kBfRankCount, Weights(s), indices, scores);
}

// The usable draws: the rows common to the game's draw, factor and hit tables.
std::span<const lottbl> UsableDraws(const AnalysisState& s, int g) {
  const std::size_t rows =
      std::min({s.DrawHistory[g].size(), s.FactorTable[g].size(), s.HitTable[g].size()});
  return std::span<const lottbl>(s.DrawHistory[g]).first(rows);
}

// Which records' forward tests are re-run before a held store is used.
enum class Recheck {
  Best,   // the three best of the ranking that will be used
  Every,  // every record of the store
};

// Re-runs the forward test of the chosen records on the usable rows after
// each record's window, with the routine that gave them their forward results
// in BuildBfTests, and compares hits and balance exactly: the forward tests of
// a store's extensions add up to one test over all those rows (whole-yen
// amounts add exactly in doubles). Every record is re-run on all cores, each
// on a view of its rows. False with `damage` naming the first record that
// differs (in rank order, or in store order for every record): the store was
// damaged, belongs to the other almanac choice, or was built on draws since
// edited. A record that ends before the first usable draw is passed over, as
// its results hold draws that are not here.
bool ForwardResultsMatch(int g, const BfStore& store, const std::vector<int>& ranked,
                         Recheck which, const AnalysisState& s, std::string& damage) {
  const std::span<const lottbl> draws = UsableDraws(s, g);
  if (draws.empty()) return true;
  const std::span<const FactorRow> factors =
      std::span<const FactorRow>(s.FactorTable[g]).first(draws.size());
  std::vector<int> records;
  if (which == Recheck::Every) {
    records.resize(store.size());
    std::iota(records.begin(), records.end(), 0);
  } else {
    const int count = std::min<int>(kFfmFormulaCount, static_cast<int>(store.size()));
    for (int k = 0; k < count && k < static_cast<int>(ranked.size()); ++k)
      if (ranked[k] >= 0 && ranked[k] < static_cast<int>(store.size())) records.push_back(ranked[k]);
  }
  std::vector<unsigned char> differs(records.size(), 0);
  const auto recheck = [&](std::size_t i) {
    const bftest& stored = store[static_cast<std::size_t>(records[i])];
    if (stored.lastDrawNo < draws.front().drawNo) return;
    const std::size_t from = static_cast<std::size_t>(
        std::upper_bound(draws.begin(), draws.end(), stored.lastDrawNo,
                         [](int no, const lottbl& d) { return no < d.drawNo; }) -
        draws.begin());
    bftest rerun = stored;
    rerun.forwardHits = {};
    rerun.forwardBalance = 0.0;
    const bool tested = ForwardTest(g, rerun, factors.subspan(from), draws.subspan(from));
    differs[i] = !tested || rerun.forwardHits != stored.forwardHits ||
                 rerun.forwardBalance != stored.forwardBalance;
  };
  if (which == Recheck::Every) {
    // The early records test the most rows: the workers take records one at
    // a time, in order, so that none is left with the heavy ones.
    std::atomic<std::size_t> next{0};
    InParallelParts(static_cast<int>(records.size()), 16, [&](int, int, int) {
      for (std::size_t i = next++; i < records.size(); i = next++) recheck(i);
    });
  } else {
    for (std::size_t i = 0; i < records.size(); ++i) recheck(i);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!differs[i]) continue;
    const int index = records[i];
    damage = cp932::Format(
        CP932("第%d件(第%d回までの予想式): フォワードテストの結果が過去データと一致しません").c_str(),
        index + 1, store[static_cast<std::size_t>(index)].lastDrawNo);
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The regression host of a store build

bool BfBuildRegressionHost::Cancelled() const { return ctx_.Host().CancelRequested(); }

bool BfBuildRegressionHost::BatchMode() const { return Unattended(ctx_); }

void BfBuildRegressionHost::ShowMessage(const std::string& text) {
  if (shown_) {
    swallowing_ = true;
    return;
  }
  shown_ = true;
  swallowing_ = false;
  AnalysisRegressionHost::ShowMessage(text);
}

bool BfBuildRegressionHost::AskYesNo(const std::string& text) {
  if (swallowing_) return false;
  return AnalysisRegressionHost::AskYesNo(text);
}

void BfBuildRegressionHost::Log(const std::string& line) {
  if (logged_) return;
  logged_ = true;
  Messages().Log(line);
}

// ---------------------------------------------------------------------------
// One window

bool BackTestWindow(AnalysisContext& ctx, std::size_t windowRows, bftest& record,
                    RegressionHost& regression, WindowFitAhead* ahead) {
  AnalysisHost& host = ctx.Host();
  const AnalysisState& s = ctx.state;
  const int g = GameOf(ctx);
  ScreenCursor remembered = host.Cursor();
  try {
    const DrawTable& draws = s.DrawHistory[g];
    const std::size_t rows =
        std::min({windowRows, draws.size(), s.FactorTable[g].size(), s.HitTable[g].size()});
    if (rows == 0) return false;
    // 1-5. The window's tag, sound, status texts and pop-up.
    const lottbl& last = draws[rows - 1];
    const std::string tag = CP932("【第") + std::to_string(last.drawNo) + CP932("回(") +
                            std::to_string(last.year) + "/" + std::to_string(last.month) + "/" +
                            std::to_string(last.day) + CP932(")】");
    if (host.SoundsLoaded()) host.PlaySound(AnalysisSound::AnalysisStart);
    host.SetText(WindowText::Result, "");
    remembered = host.Cursor();
    host.SetCursor(ScreenCursor::HourGlass);
    const std::string status = ctx.window.GameNames[g] + CP932(" の") + tag +
                               CP932("までの過去データから、最適予想式を作成しています。");
    host.SetText(WindowText::StatusBar1, status);
    host.SetText(WindowText::StatusBar2, "");
    PopupRequest popup;
    popup.caption = CP932("重回帰分析でバックテスト中");
    popup.text = status;
    popup.margin = 10;
    popup.milliseconds = 3000;
    // Unattended, one line per window: the detail log's.
    if (Unattended(ctx))
      LogDetail(popup.caption + ": " + popup.text);
    else
      host.ShowPopup(popup);
    // Nobody watches a batch: its busy animation and progress bar, repaints
    // by the thousand in a store build, are left out.
    const bool watched = !ctx.inputs.batchMode;
    if (watched) host.AnimateBusy();
    // 6.
    if (static_cast<int>(rows) < s.MinRows) {
      host.SetText(WindowText::StatusBar1, "");
      host.SetText(WindowText::Result, "");
      host.SetCursor(remembered);
      return false;
    }
    // 7-8. The fit on the window's rows.
    host.SetText(WindowText::Result, CP932("重回帰分析でバックテスト中．．．"));
    WindowFit fit;
    // The fit goes back to the workers when this window is done with it:
    // they reuse its rows rather than this thread freeing them.
    struct GiveBack {
      WindowFitAhead* ahead;
      WindowFit& fit;
      ~GiveBack() {
        if (ahead != nullptr) ahead->Recycle(std::move(fit));
      }
    } giveBack{ahead, fit};
    AnalysisProgressBar windowBar(ctx);
    ProgressBar* bar = watched ? &windowBar : nullptr;
    if (ahead != nullptr) {
      if (!ahead->Take(rows, fit, bar)) {
        host.SetCursor(remembered);
        return false;
      }
    } else {
      FitHistoryWindow(g, s.FactorTable[g], s.HitTable[g], rows, fit, bar, regression);
    }
    // The picks and the back test, unless a worker prepared them already.
    const WindowTests* prepared =
        ahead != nullptr && ahead->TakenTests().ready ? &ahead->TakenTests() : nullptr;
    PickTable picks;
    if (prepared == nullptr) PickNumbers(g, MainNumberCount(g) + s.ReferenceCount, fit.fitted, picks);
    // 9-10. The back test: every row of the window priced at one ticket per
    // draw (stake item 0), predicted numbers only.
    host.SetCursor(ScreenCursor::MultiDrag);
    host.SetText(WindowText::StatusBar1,
                 CP932("過去データへの当てはまり具合と、次回の抽せん番号の予想を画面に転送中です"));
    SelectStake(ctx, 0);
    bftest tested;
    bool backOk = true;
    if (prepared != nullptr) {
      backOk = prepared->backOk;
      tested.backBalance = prepared->back.backBalance;
      tested.backHits = prepared->back.backHits;
    } else {
      backOk = AccumulateTestBalance(g, picks, std::span<const lottbl>(draws).first(rows), tested,
                                     false);
    }
    if (!backOk) {
      host.SetCursor(remembered);
      return false;
    }
    // 11-12. The result screen, then the sound of the balance.
    host.SetPanelHeights(0, ctx.window.ResultPanelHeight);
    host.SetText(WindowText::Caption, ctx.window.ScreenTitles[1] +
                                          (ctx.inputs.ffm ? ctx.window.FfmTitle : ctx.window.BTitle));
    if (watched) host.AnimateBusy();
    host.SetCursor(remembered);
    if (host.SoundsLoaded())
      host.PlaySound(tested.backBalance > 0 ? AnalysisSound::Gain : AnalysisSound::Loss);
    // 13. The record. Factor ids must fit its bytes: a window whose formulas
    // use a column beyond 255 gets no record rather than wrapped ids.
    bftest filled;
    filled.game = last.game;
    filled.lastDrawNo = last.drawNo;
    if (!FillFormulas(g, fit, filled)) return false;
    filled.backBalance = tested.backBalance;
    for (int k = 0; k < PrizeClassCount(g) && k < kBfClasses; ++k)
      filled.backHits[k] = tested.backHits[k];
    record = filled;
    return true;
  } catch (...) {
    try {
      host.SetCursor(remembered);
    } catch (...) {
    }
    return false;
  }
}

bool BackTestWindow(AnalysisContext& ctx, std::size_t windowRows, bftest& record) {
  BfBuildRegressionHost regression(ctx);
  return BackTestWindow(ctx, windowRows, record, regression);
}

// ---------------------------------------------------------------------------
// The extension

bool BuildBfTests(AnalysisContext& ctx, BfStore& store) {
  const AnalysisState& s = ctx.state;
  const int g = GameOf(ctx);
  const DrawTable& draws = s.DrawHistory[g];
  const int last = store.empty() ? 0 : store.back().lastDrawNo;
  // The usable rows common to the three tables (they are the same rows).
  const int rows = static_cast<int>(
      std::min({draws.size(), s.FactorTable[g].size(), s.HitTable[g].size()}));

  // The new windows end at the draws after the store's last record; every
  // window holds at least MinRows rows.
  int j = 0;
  while (j < rows - s.MinRows + 1 && last < draws[rows - 1 - j].drawNo) ++j;
  const int newWindows = j;
  const int first = rows - newWindows;

  // Forward tests of the stored records on the new draws.
  if (newWindows > 0) {
    const auto newRows = std::span<const FactorRow>(s.FactorTable[g]).subspan(first, newWindows);
    const auto newDraws = std::span<const lottbl>(draws).subspan(first, newWindows);
    for (bftest& r : store)
      if (!ForwardTest(g, r, newRows, newDraws)) Notify(ctx, CP932("エラー1"));
  }

  // One record per new window, oldest first, each forward-tested on the
  // draws after it.
  // The windows' fits are computed ahead, in parallel batches.
  BfBuildRegressionHost regression(ctx);
  WindowFitAhead ahead(g, s.FactorTable[g], s.HitTable[g], static_cast<std::size_t>(first + 1),
                       static_cast<std::size_t>(rows), regression);
  // The workers also prepare each window's picks, back test and forward test
  // (on copies of the rows: the pump may change the live tables).
  ahead.SetTester([g, rows, count = MainNumberCount(g) + s.ReferenceCount,
                   factors = FactorMatrix(s.FactorTable[g].begin(), s.FactorTable[g].begin() + rows),
                   history = DrawTable(draws.begin(), draws.begin() + rows)](
                      std::size_t w, const WindowFit& fit, WindowTests& t) {
    // Ranges of the build's own copies: nothing is copied per window.
    PickNumbers(g, count, fit.fitted, t.picks);
    const std::span<const lottbl> all(history);
    t.backOk = AccumulateTestBalance(g, t.picks, all.first(w), t.back, false);
    if (static_cast<int>(w) < rows) {
      bftest f;
      if (FillFormulas(g, fit, f)) {
        t.forwardOk =
            ForwardTest(g, f, std::span<const FactorRow>(factors).subspan(w), all.subspan(w));
        t.forward = f;
        t.haveForward = true;
      }
    }
    t.ready = true;
  });
  for (int l = 0; l < newWindows; ++l) {
    if (ctx.Host().CancelRequested()) return false;
    const int windowRows = first + l + 1;
    bftest rec;
    if (!BackTestWindow(ctx, static_cast<std::size_t>(windowRows), rec, regression, &ahead))
      continue;
    const WindowTests& prepared = ahead.TakenTests();
    if (windowRows < rows && prepared.ready && prepared.haveForward) {
      rec.forwardBalance = prepared.forward.forwardBalance;
      rec.forwardHits = prepared.forward.forwardHits;
      if (!prepared.forwardOk) Notify(ctx, CP932("エラー2"));
    } else if (windowRows < rows) {
      const std::size_t later = static_cast<std::size_t>(rows - windowRows);
      if (!ForwardTest(g, rec, std::span<const FactorRow>(s.FactorTable[g]).subspan(windowRows, later),
                       std::span<const lottbl>(draws).subspan(windowRows, later)))
        Notify(ctx, CP932("エラー2"));
    }
    store.push_back(rec);
  }
  return !ctx.Host().CancelRequested();
}

// ---------------------------------------------------------------------------
// The store file

int LoadUpdateBfFile(AnalysisContext& ctx, BfStore& store, std::string& fileName,
                     BfRanking& ranking, std::string* damaged) {
  const AnalysisState& s = ctx.state;
  if (damaged != nullptr) damaged->clear();
  const int g = GameOf(ctx);
  const int ioMode = ctx.inputs.ioMode;
  const std::string name = BfFileName(g, ctx.inputs.divine);
  fileName = name;
  const bool enciphered = BfReadsEnciphered(ioMode) || BfWritesEnciphered(ioMode);
  const std::string key = enciphered ? BfFileKey() : std::string();

  // The whole step, from the read to the write, holds the store's lock, so a
  // second writer (another run in this folder, a tool) waits and then reads
  // what this one wrote. A window serves its events while it waits and gives
  // up, writing nothing, when it is closed; a batch run waits without limit.
  const std::string label = CP932("バック＆フォワードテストファイル(") + name + ")";
  FileLock lock;
  {
    LockWait wait;
    AnalysisHost& host = ctx.Host();
    const bool window = !ctx.inputs.batchMode;
    wait.onWaiting = [&] {
      const std::string text = label + CP932("を他のプログラムが更新中です。終わるのを待っています．．．");
      if (window)
        host.SetText(WindowText::StatusBar1, text);
      else
        Messages().Log(text);
    };
    if (window) {
      wait.keepWaiting = [&host] {
        host.ProcessMessages();
        return !host.CancelRequested();
      };
    }
    if (lock.Acquire(NativePath(name), wait) == FileLock::GaveUp) {
      store.clear();
      return kBfCancelled;
    }
  }

  // Read and classify the file. A missing file asks the question of a
  // missing store; a file that cannot be read or deciphered, whose image
  // fails the store check (engine/stores/store_checks.h), or that no entry of
  // its checksum file matches, is damaged: it is never extended, and its
  // question (unattended: a log line) says so. Either way the store is built
  // from scratch.
  store.clear();
  std::string bytes;
  std::string envelope;  // the file's bytes in the enciphered modes
  std::string damage;
  bool readable = ReadBfStoreFile(name, ioMode, key, bytes, &envelope);
  if (!readable) {
    std::error_code ec;
    if (std::filesystem::exists(name, ec) || ec) damage = CP932("読み込めません");
  } else if (bytes.empty() && BfReadsEnciphered(ioMode)) {
    readable = false;  // a deciphered store without data
    damage = CP932("復号できません");
  } else if (!DecodeCheckedStore(bytes, g, ctx.inputs.divine, s.DrawHistory[g], store, damage)) {
    readable = false;
  }
  const std::string_view fileBytes = BfReadsEnciphered(ioMode) ? envelope : bytes;
  // The checksum file. An empty store is built from scratch whatever it says.
  const std::optional<std::vector<StoreSumEntry>> sums = ReadStoreSums(name);
  std::optional<StoreSumEntry> summed;
  // The store's entry as read; its draws' checksum is filled in below.
  StoreSumEntry held = readable && !store.empty() ? StoreSumOf(fileBytes, 0) : StoreSumEntry{};
  if (readable && !store.empty() && sums) {
    for (const StoreSumEntry& e : *sums)
      if (e.store == held.store && e.size == held.size) summed = e;
    if (!summed) {
      readable = false;
      store.clear();
      damage = CP932("チェックサムファイル ") + StoreSumFileName(name) +
               CP932(" のチェックサムと一致しません");
    }
  }
  const bool heldRecords = readable && !store.empty();
  // A store that will be built must be writable: a folder or FIFO of its name,
  // or a read-only folder, is found before hours of fitting, not after.
  const auto unwritable = [&] { return !CanReplaceFile(NativePath(name)); };
  // A damaged store that cannot be rebuilt where it lies: no question (there
  // is nothing to agree to), and its fault goes to the caller. Something
  // other than a file in its place is named by the write error alone.
  const auto cannotRebuild = [&](const std::string& fault) {
    store.clear();
    if (damaged != nullptr && LastWriteError() != kWriteErrorNotRegular) *damaged = fault;
    return kBfWriteFailed;
  };
  if (!heldRecords && unwritable()) return cannotRebuild(damage);
  // The question of a missing or damaged store (unattended: a log line for a
  // damaged one); false when the user declines the build.
  const auto agreesToBuild = [&](const std::string& fault) {
    if (Unattended(ctx)) {
      if (!fault.empty())
        Messages().Log(label + CP932("が壊れています: ") + fault + CP932("。作り直します。"));
      return true;
    }
    MessageRequest question;
    question.text =
        label +
        (fault.empty() ? CP932("が有りません。\n") : CP932("が壊れています。\n") + fault + "\n") +
        CP932("\nこのＰＣで計算して作成するか、再インストールする必要があります。\n"
              "前者の場合、データ毎に最適予想式を作成し、バック／フォワードテストをするため、\n"
              "ＰＣの性能にもよりますが、処理に数時間かかります。計算する場合は「はい」を、\n"
              "再インストールする場合は「いいえ」を選択して下さい。");
    question.icon = MsgIcon::Warning;
    question.buttons = MsgButtons::YesNo;
    question.nonInteractive = MsgAnswer::No;
    return ctx.Host().ShowMessage(question) == MsgAnswer::Yes;
  };
  if (!readable && !agreesToBuild(damage)) {
    store.clear();
    return kBfReadFailed;
  }
  if (!readable) store.clear();

  for (int i = 0; i < 2; ++i) {
    ranking.indices[i].assign(kBfRankCount, 0);
    ranking.scores[i].assign(kBfRankCount, 0.0);
  }
  const int oldCount = static_cast<int>(store.size());
  const std::span<const lottbl> usable = UsableDraws(s, g);
  const auto drawsChecksum = [&](const BfStore& st) {
    return DrawsChecksum(g, ctx.inputs.divine, usable, st.empty() ? 0 : st.back().lastDrawNo);
  };

  // Writes the store with its checksum file under the lock. While it is
  // replaced the checksum file lists the old store (when it is one that was
  // used, never a damaged one) and the new one, afterwards the new one alone,
  // so a kill at any moment leaves a store that matches. A checksum file that
  // cannot be written is removed (the store is then checked in full on its
  // next read); that is never reported.
  const auto writeStore = [&](const std::optional<StoreSumEntry>& old) {
    std::string image;
    if (!BfStoreFileBytes(ioMode, key, store, image)) return false;
    const StoreSumEntry next = StoreSumOf(image, drawsChecksum(store));
    std::vector<StoreSumEntry> during;
    if (old) during.push_back(*old);
    during.push_back(next);
    const bool listed = WriteStoreSums(name, during);
    if (!listed) RemoveStoreSums(name);
    if (!WriteBfStoreBytes(name, image)) return false;
    if (old || !listed) WriteStoreSums(name, {next});
    return true;
  };
  // A store built from scratch announces no change: both rankings are the
  // new one.
  const auto buildAnew = [&]() -> int {
    store.clear();
    if (!BuildBfTests(ctx, store)) {
      store.clear();
      return kBfCancelled;
    }
    Rank(g, store, s, ranking.indices[1], ranking.scores[1]);
    ranking.indices[0] = ranking.indices[1];
    ranking.scores[0] = ranking.scores[1];
    if (!writeStore(std::nullopt)) return kBfWriteFailed;
    return static_cast<int>(store.size());
  };
  // A held store whose forward results differ from the history is damaged
  // after all: whatever was added to it is dropped, and only a store built
  // from scratch is written.
  const auto rebuildUnmatched = [&](const std::string& fault) -> int {
    store.clear();
    if (unwritable()) return cannotRebuild(fault);
    if (!agreesToBuild(fault)) return kBfReadFailed;
    return buildAnew();
  };
  if (!heldRecords) return buildAnew();

  // A store whose last draw lies beyond the history counts as up to date and
  // is not re-run: its forward results hold draws that are not here. Its
  // checksum file is left as it is, so that it is checked in full once the
  // history reaches its last draw.
  const int newest = s.DrawHistory[g].empty() ? 0 : s.DrawHistory[g].back().drawNo;
  const bool ahead = newest < store.back().lastDrawNo;
  // The store as read, and how much of it is re-run: its three best records
  // when its checksum file vouches for its bytes and for the draws it was
  // built on, else every record.
  held.draws = drawsChecksum(store);
  const Recheck recheck = summed && summed->draws == held.draws ? Recheck::Best : Recheck::Every;
  std::string unmatched;
  Rank(g, store, s, ranking.indices[0], ranking.scores[0]);
  const bool rewritesForm = ioMode == 1 || ioMode == 2;
  if (!rewritesForm && newest <= store.back().lastDrawNo) {
    if (!ahead) {
      if (!ForwardResultsMatch(g, store, ranking.indices[0], recheck, s, unmatched))
        return rebuildUnmatched(unmatched);
      // Checked in full: the checksum file vouches for it from now on.
      if (recheck == Recheck::Every) WriteStoreSums(name, {held});
    }
    ranking.indices[1] = ranking.indices[0];
    ranking.scores[1] = ranking.scores[0];
    return 0;
  }

  if (unwritable()) return kBfWriteFailed;
  if (!BuildBfTests(ctx, store)) {
    store.clear();
    return kBfCancelled;
  }
  Rank(g, store, s, ranking.indices[1], ranking.scores[1]);
  if (!ahead && !ForwardResultsMatch(g, store, ranking.indices[1], recheck, s, unmatched))
    return rebuildUnmatched(unmatched);

  if (!writeStore(held)) return kBfWriteFailed;
  return static_cast<int>(store.size()) - oldCount;
}

// ---------------------------------------------------------------------------
// The formula choice

void SelectOptimalFormulas(AnalysisContext& ctx) {
  AnalysisState& s = ctx.state;
  const int g = GameOf(ctx);
  BfStore store;
  std::string name;
  BfRanking ranking;
  std::string damaged;
  const int result = LoadUpdateBfFile(ctx, store, name, ranking, &damaged);
  const std::string label = CP932("バック＆フォワードテストファイル(") + name + ")";
  if (result == kBfReadFailed) {
    Notify(ctx, label + CP932("の読込みに失敗しました。"));
    return;
  }
  if (result == kBfWriteFailed) {
    // A damaged store is named with its fault first, then why it was not
    // rebuilt.
    const std::string cause = WriteErrorText(LastWriteError());
    const std::string lead =
        damaged.empty() ? std::string()
                        : label + CP932("が壊れています。\n") + damaged + "\n" +
                              CP932("このフォルダでは作り直せないため、");
    Notify(ctx, lead + label + CP932("の更新に失敗しました。") + (cause.empty() ? "" : "\n" + cause));
    return;
  }
  if (result == kBfCancelled || store.empty()) return;

  const auto recordAt = [&](int index) -> const bftest& {
    return store[static_cast<std::size_t>(std::clamp<int>(index, 0, store.size() - 1))];
  };
  std::array<int, kFfmFormulaCount> lastDraws{};
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    const int before = ranking.indices[0][k];
    const int after = ranking.indices[1][k];
    if (before != after) {
      const std::string no = std::to_string(k + 1);
      PopupRequest popup;
      popup.caption = CP932("最適予想式が変更されました。");
      popup.text =
          CP932("今回のバックテスト＆フォワードテストフィードバック分析により、予想式の\n"
                "フォワードテスト結果の順序が入れ替わり、【最適予想式No.") +
          no + CP932("】が次の様に変更されます。\n\n  ※従来のNo.") + no +
          CP932("の予想式作成に使用された過去データの最終回号：") +
          std::to_string(recordAt(before).lastDrawNo) + CP932("\n  ※今後のNo.") + no +
          CP932("の予想式作成に使用された過去データの最終回号：") +
          std::to_string(recordAt(after).lastDrawNo) + "\n";
      popup.margin = 10;
      popup.milliseconds = 6000;
      Popup(ctx, popup);
    }
    lastDraws[k] = recordAt(after).lastDrawNo;
  }

  // Every usable row, then the upcoming draw's row, evaluated with each of
  // the three formulas (the factor table itself is not extended).
  const int max = HighestNumber(g);
  const FactorMatrix upcoming{s.NextFactorRow[g]};
  std::array<FormulaIds, kFfmFormulaCount> ids;
  std::array<PickTable, kFfmFormulaCount> picks;
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    const bftest& rec = recordAt(ranking.indices[1][k]);
    ids[k].assign(max, {});
    for (int i = 0; i < max; ++i)
      for (int j = 0; j < std::min<int>(rec.coefCount[i], kBfMaxCoefficients); ++j)
        ids[k][i].push_back(rec.factorId[i][j]);
    std::vector<std::vector<double>> values, next;
    EvaluateStoredFormula(g, rec, s.FactorTable[g], values);
    EvaluateStoredFormula(g, rec, upcoming, next);
    values.insert(values.end(), next.begin(), next.end());
    PickNumbers(g, MainNumberCount(g) + s.ReferenceCount, values, picks[k]);
  }
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    s.FfmLastDraw[g][k] = lastDraws[k];
    s.FfmFactorIds[g][k] = std::move(ids[k]);
    s.FfmPicks[g][k] = std::move(picks[k]);
  }
}

}  // namespace orvex
