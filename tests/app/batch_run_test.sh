#!/usr/bin/env bash
# The unattended batch run as cron starts it: the real program, copied into a
# program folder staged from data/, the result pages served on a loopback
# port by page_server, the clock at 2025-04-23 21:00 (faketime), no display.
#
#   batch_run_test.sh <orvex-loto> <source folder> <draw_csv> <orvex_analyze>
#                     <page_server> <store cache> <case>
#
# The histories are cut: OL5.dat after draw 1329, OL6.dat after 1990, so the
# collection adds MiniLoto 1330-1331 and Loto6 1991-1992 from the index pages.
# The four back/forward-test stores of the cut histories are built once into
# the store cache (orvex_analyze --build) and copied into each folder.
#
# Every case: no line of Qt's own on standard error; nothing at all there
# after exit 0, the failure after any other code.
#
# Cases:
#   stores     builds the store cache afresh (the fixture step of CTest)
#   full       flock kv_auto.lock ./orvex-loto Nerk: exit 0, the draw files
#              extended, both CSV files, only the two index pages asked for,
#              no ErrLog.txt; AnalysisLog.txt of an earlier run replaced, Qt's
#              lines and the summary in it
#   scratch    Nerk 5 without the MiniLoto stores, while another instance
#              writes AnalysisLog.txt: both stores built, exit 0, no
#              ErrLog.txt; the regression's "MULREG ERROR" in AnalysisLog.txt
#              after the other instance's line
#   log-unwritable  Nerk 6 with an AnalysisLog.txt it cannot write (a folder
#              of that name): exit 0 and nothing on standard error still
#   failed-3   Nerk 5, ResultsHost at a closed port and no MakerHost (as
#              shipped): only miniloto.csv, the -3 answer on standard
#              error, the connection failure named in ErrLog.txt, exit 4
#   not-held   kv_auto.lock not held: no CSV, the notice, exit 2
#   unwritable a non-empty folder "miniloto.csv": loto6.csv still written, an
#              ErrLog.txt entry, exit 1
#   missing    no OL6.dat: no request, no CSV, exit 1
#   future     the shipped OL6.dat (draws after that day) shown (LstLoto=1):
#              exit 1, no CSV
#   other-run  orvex-batch.lock held by the test: exit 3, no CSV
#   page-500   the MiniLoto index page answers 500: both CSV files from the
#              data at hand, exit 4, the page and its status in ErrLog.txt
#              and on standard error
#   store-dir  a folder "bf6n.dat": the three [FFM] analyses of Loto6 without
#              the almanac give no forecast: exit 1, each of them named with
#              its reason in ErrLog.txt, the other lines still written
#   store-dir-500  the same with the MiniLoto index page answering 500: exit
#              1 still (it wins over 4)
#   other-account  kv_auto.lock and orvex-batch.lock left by another account
#              (the test's own, mode 0444; root's, 0644, with the runs as uid
#              65534 when the test runs as root): flock kv_auto.lock ./orvex-loto
#              Nerk 6 ends 0; a bare run ends 2; with the test holding both by
#              flock, a bare run ends 3
#   lock-unusable  orvex-batch.lock, then kv_auto.lock, a name that cannot
#              be opened: exit 1 before any request, the file named
#   display    DISPLAY and WAYLAND_DISPLAY at displays with no server: Nerk 6
#              ends 0 as without them, Qt's "could not connect" line in
#              AnalysisLog.txt; a start without the batch word ends 1 with
#              the notice instead of an abort
#   window-log a window started while the batch is stopped after its
#              collection opens AnalysisLog.txt before its platform (before
#              the splash); the batch, let go on, ends 0 with its log whole
#   extend-offline  Nerk 5 with the MiniLoto stores built at 400 draws and
#              ResultsHost at a closed port: the stores are extended and the
#              best formulas change (their pop-ups in AnalysisLog.txt), exit
#              4; standard error holds the summary and the -3 question with
#              its answer, no pop-up nor any other line of the log
#   refused    the MiniLoto index page serves draw 1331 with a repeated
#              number: 1330 is kept, exit 4, the ErrLog.txt entry that names
#              draw 1331 on standard error too
#   errlog-unwritable  the MiniLoto index page answers 500 and ErrLog.txt is
#              a folder: exit 4, the result files written, standard error says
#              once that ErrLog.txt cannot be appended to, and why
#   log-full   AnalysisLog.txt a symbolic link to /dev/full (every write fails
#              as on a full disk): Nerk 6 ends 0 and says nothing; then Nerk 5
#              with a folder "miniloto.csv" ends 1 and says why the result
#              file was not written, then that AnalysisLog.txt could not be
#              written (No space left on device) and the lines it lost
#   full-disk  the program folder on a full tmpfs (another account mounts it
#              as root of a user namespace of its own; exit 77, a skip, only
#              where neither works): Nerk 5 ends 1; standard error names the
#              draw file and the result file not written for want of space,
#              and says once each that ErrLog.txt and AnalysisLog.txt could
#              not be written
#
# KEEP_WORK=1 keeps the work folder for a look afterwards.
set -euo pipefail
exe=$1 src=$2 draw_csv=$3 analyze=$4 page_server=$5 cache=$6 case=$7

# Another account mounts the full disk's tmpfs as root of a user and mount
# namespace of its own (the mount goes with the namespace).
if [ "$case" = full-disk ] && [ "$(id -u)" != 0 ] && unshare --user --map-root-user --mount true 2>/dev/null; then
  exec unshare --user --map-root-user --mount bash "$0" "$@"
fi

work=$(mktemp -d)
# As root the case other-account runs the program as uid 65534, which must
# pass every folder above the work folder: below a TMPDIR that uid cannot
# pass (root's own, 0700) the work folder goes to /tmp.
if [ "$case" = other-account ] && [ "$(id -u)" = 0 ] &&
   ! setpriv --reuid 65534 --regid 65534 --clear-groups test -x "$(dirname "$work")"; then
  rmdir "$work"
  work=$(mktemp -d -p /tmp)
fi
server_pid=
mounted=
window=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  # A window the case started is not left running after a failure.
  if [ -n "$window" ]; then kill "$window" 2>/dev/null || true; wait "$window" 2>/dev/null || true; fi
  if [ -n "$mounted" ]; then umount "$mounted" || true; fi
  if [ -n "${KEEP_WORK:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*"; echo "--- stderr:"; cat "$work/stderr" 2>/dev/null || true; exit 1; }

# The cut histories, as CSV and as draw files.
cut_histories() {  # <folder>
  "$draw_csv" to-csv 5 "$src/data" | awk -F, 'NR == 1 || $1 <= 1329' > "$work/h5.csv"
  "$draw_csv" to-csv 6 "$src/data" | awk -F, 'NR == 1 || $1 <= 1990' > "$work/h6.csv"
  "$draw_csv" to-dat --force 5 "$work/h5.csv" "$1" > /dev/null
  "$draw_csv" to-dat --force 6 "$work/h6.csv" "$1" > /dev/null
}

# The stores of the cut histories, built once; and the MiniLoto stores of the
# first 400 draws, which a run extends.
if [ "$case" = stores ]; then rm -rf "$cache"; fi
if [ ! -f "$cache/bf6y.dat" ]; then
  mkdir -p "$cache"
  cut_histories "$cache"
  for game in 5 6; do
    for divine in "" --divine; do
      "$analyze" --folder "$cache" --game $game --build $divine > /dev/null
    done
  done
fi
if [ ! -f "$cache/at400/bf5y.dat" ]; then
  mkdir -p "$cache/at400"
  "$draw_csv" to-csv 5 "$src/data" | awk -F, 'NR == 1 || $1 <= 400' > "$work/h5-400.csv"
  "$draw_csv" to-dat --force 5 "$work/h5-400.csv" "$cache/at400" > /dev/null
  cp "$cache/OL6.dat" "$cache/at400/"  # the tool reads both draw files
  for divine in "" --divine; do
    "$analyze" --folder "$cache/at400" --game 5 --build $divine > /dev/null
  done
fi

if [ "$case" = stores ]; then echo "ok (stores)"; exit 0; fi

folder=$work/program
mkdir "$folder"
if [ "$case" = full-disk ]; then
  # Only root mounts a file system of its own (root of a user namespace too).
  if [ "$(id -u)" != 0 ]; then echo "skipped (full-disk): a tmpfs needs root or a user namespace"; exit 77; fi
  mount -t tmpfs -o size=128m tmpfs "$folder" || { echo "skipped (full-disk): no tmpfs mount"; exit 77; }
  mounted=$folder
fi
cp "$exe" "$folder/orvex-loto"
for f in "$src"/data/*; do cp "$f" "$folder/"; done
cut_histories "$folder"
cp "$cache"/bf*.dat "$folder/"
declare -A store_size
for s in "$folder"/bf*.dat; do store_size[$(basename "$s")]=$(stat -c %s "$s"); done

# The result pages of 2025-04-23.
failing_page=()
case $case in
  page-500|store-dir-500|errlog-unwritable) failing_page=(/takarakuji/loto/miniloto/index.html) ;;
  refused) failing_page=(broken=5:1331) ;;
esac
"$page_server" "$src/data" 2025-04-23 "$work/port" "$work/requests.log" "${failing_page[@]}" &
server_pid=$!
for _ in $(seq 200); do [ -f "$work/port" ] && break; sleep 0.05; done
[ -f "$work/port" ] || fail "page_server did not start"
host=$(cat "$work/port")
printf 'ResultsHost=%s\r\n' "$host" > "$folder/set.ini"

# A port nobody listens on.
closed_port() {
  local p
  for p in $(seq 47000 47100); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "127.0.0.1:$p"; return; fi
  done
}

# More variables of a run's environment (VAR=value), and the command that
# runs it as another account.
run_env=()
run_as=()

# The environment and clock of a run, then the command. HOME is a folder of
# the run's own that it may write, as a crontab gives it (fontconfig and
# PulseAudio keep their files there), whatever home the test's account has.
mkdir "$work/home"
cron_env() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0 "${run_env[@]}" \
    "${run_as[@]}" timeout 600 faketime -f '@2025-04-23 21:00:00' "$@"
}

run() {  # [--no-lock] args...
  local lock=1
  if [ "$1" = --no-lock ]; then lock=0; shift; fi
  local cmd=(./orvex-loto "$@")
  if [ $lock = 1 ]; then cmd=(flock kv_auto.lock "${cmd[@]}"); fi
  set +e
  (cd "$folder" && cron_env "${cmd[@]}" > "$work/stdout" 2> "$work/stderr")
  code=$?
  set -e
  check_stderr
}

# Qt's own lines go to AnalysisLog.txt, never to standard error; a run that
# ends 0 writes nothing there.
check_stderr() {
  if grep -Eq 'QStandardPaths|XDG_RUNTIME_DIR|PulseAudio|propagateSizeHints|This plugin|^qt\.|^Q[A-Za-z]*:' "$work/stderr"; then
    fail "a line of Qt on standard error"
  fi
  if [ -f "$folder/AnalysisLog.txt" ]; then
    local line
    while IFS= read -r line; do
      if grep -qxF -- "$line" "$work/stderr"; then fail "Qt's \"$line\" on standard error"; fi
    done < <(sed -n 's/^\[qt\] //p' "$folder/AnalysisLog.txt")
  fi
  if [ "$code" = 0 ] && [ -s "$work/stderr" ]; then fail "exit 0 with standard error"; fi
  return 0
}

# The failure is named on standard error.
stderr_names() { grep -qF -- "$1" "$work/stderr" || fail "standard error does not say \"$1\""; }

check_csv() {  # <file> <draw> <date> <numbers>
  local f=$folder/$1
  [ -f "$f" ] || fail "$1 missing"
  local lines
  lines=$(wc -l < "$f")
  [ "$lines" -ge 1 ] && [ "$lines" -le 8 ] || fail "$1 has $lines lines"
  LC_ALL=C sort -c -u "$f" || fail "$1 not in byte order or not distinct"
  local more=$(( $4 - 1 ))
  if grep -Evq "^$2,$3,( [0-9]|[0-9][0-9])(,( [0-9]|[0-9][0-9])){$more}"$'\r'"$" "$f"; then
    fail "$1 has a line of another shape: $(cat -A "$f")"
  fi
}

no_csv() { [ ! -e "$folder/miniloto.csv" ] && [ ! -e "$folder/loto6.csv" ] || fail "a result file was written"; }

no_request() { [ ! -s "$work/requests.log" ] || fail "requests: $(cat "$work/requests.log")"; }

# A display number without a server.
free_display() {
  local n
  for n in $(seq 500 600); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo ":$n"; return; fi
  done
}

# The pid of the program started from the program folder (faketime and
# timeout run it as their child).
program_pid() {
  local p
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/exe" 2>/dev/null)" = "$folder/orvex-loto" ]; then basename "$p"; return; fi
  done
}

case $case in
  full)
    printf 'line of an earlier run\n' > "$folder/AnalysisLog.txt"
    run Nerk
    [ $code = 0 ] || fail "exit $code"
    cmp -s "$folder/OL5.dat" "$src/data/OL5.dat" || fail "OL5.dat is not the shipped one"
    "$draw_csv" to-csv 6 "$src/data" | awk -F, 'NR == 1 || $1 <= 1992' > "$work/h6-1992.csv"
    "$draw_csv" to-csv 6 "$folder" > "$work/h6-now.csv"
    cmp -s "$work/h6-1992.csv" "$work/h6-now.csv" || fail "OL6.dat does not hold the draws up to 1992"
    for s in "${!store_size[@]}"; do
      [ "$(stat -c %s "$folder/$s")" -gt "${store_size[$s]}" ] || fail "$s did not grow"
    done
    check_csv miniloto.csv 1332 2025/4/29 5
    check_csv loto6.csv 1993 2025/4/24 6
    [ "$(cat "$work/requests.log")" = "GET /takarakuji/loto/miniloto/index.html
GET /takarakuji/loto/loto6/index.html" ] || fail "requests: $(cat "$work/requests.log")"
    [ ! -e "$folder/ErrLog.txt" ] || fail "ErrLog.txt: $(cat "$folder/ErrLog.txt")"
    log=$folder/AnalysisLog.txt
    ! grep -q "earlier run" "$log" || fail "AnalysisLog.txt of the earlier run kept"
    grep -q '^\[qt\] ' "$log" || fail "no line of Qt in AnalysisLog.txt"
    grep -qF "データ収集の結果:" "$log" || fail "no summary in AnalysisLog.txt"
    ! grep -q "sound slot" "$log" || fail "sound lines in AnalysisLog.txt"
    ;;
  scratch)
    rm "$folder/bf5n.dat" "$folder/bf5y.dat"
    # The window of another start writes the log meanwhile.
    printf 'line of the window\n' > "$folder/AnalysisLog.txt"
    exec 8>> "$folder/AnalysisLog.txt"
    flock -s 8
    run Nerk 5
    exec 8>&-
    [ $code = 0 ] || fail "exit $code"
    [ -s "$folder/bf5n.dat" ] && [ -s "$folder/bf5y.dat" ] || fail "the stores were not built"
    check_csv miniloto.csv 1332 2025/4/29 5
    [ ! -e "$folder/ErrLog.txt" ] || fail "ErrLog.txt: $(iconv -f CP932 -t UTF-8 "$folder/ErrLog.txt")"
    [ "$(head -1 "$folder/AnalysisLog.txt")" = "line of the window" ] || fail "the window's line is gone"
    grep -qxF "[message] MULREG ERROR(insufficient data or some exception)" "$folder/AnalysisLog.txt" ||
      fail "the failed fit's notice is not in AnalysisLog.txt"
    ;;
  log-unwritable)
    mkdir "$folder/AnalysisLog.txt"
    run Nerk 6
    [ $code = 0 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    ;;
  failed-3)
    closed=$(closed_port)
    printf 'ResultsHost=%s\r\n' "$closed" > "$folder/set.ini"
    run Nerk 5
    [ $code = 4 ] || fail "exit $code"
    check_csv miniloto.csv 1330 2025/4/15 5
    [ ! -e "$folder/loto6.csv" ] || fail "loto6.csv written"
    grep -q -- "-> No" "$work/stderr" || fail "no answer of the -3 question on standard error"
    stderr_names "index.html : Connection Failed"
    grep -q "Connection Failed" "$folder/ErrLog.txt" || fail "the connection failure not named in ErrLog.txt"
    ;;
  not-held)
    run --no-lock Nerk
    [ $code = 2 ] || fail "exit $code"
    no_csv
    stderr_names "kv_auto.lock is not held"
    ;;
  unwritable)
    mkdir -p "$folder/miniloto.csv/inside"
    run Nerk
    [ $code = 1 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    grep -q "miniloto.csv" "$folder/ErrLog.txt" || fail "no ErrLog.txt entry"
    stderr_names "予想結果ファイル miniloto.csv を保存できませんでした。"
    ;;
  missing)
    rm "$folder/OL6.dat"
    run Nerk
    [ $code = 1 ] || fail "exit $code"
    no_csv
    [ ! -s "$work/requests.log" ] || fail "requests: $(cat "$work/requests.log")"
    stderr_names "ﾃﾞｰﾀﾌｧｲﾙがありません"
    ;;
  future)
    cp "$src/data/OL6.dat" "$folder/OL6.dat"
    printf 'ResultsHost=%s\r\nLstLoto=1\r\n' "$host" > "$folder/set.ini"
    run Nerk
    [ $code = 1 ] || fail "exit $code"
    no_csv
    stderr_names "PCの現在日付より新しい過去データあります。"
    ;;
  other-run)
    exec 9> "$folder/orvex-batch.lock"
    flock -n 9 || fail "cannot take orvex-batch.lock"
    run Nerk
    exec 9>&-
    [ $code = 3 ] || fail "exit $code"
    no_csv
    stderr_names "another batch run holds orvex-batch.lock"
    ;;
  page-500)
    run Nerk
    [ $code = 4 ] || fail "exit $code"
    check_csv miniloto.csv 1330 2025/4/15 5
    check_csv loto6.csv 1993 2025/4/24 6
    page="/takarakuji/loto/miniloto/index.html : Get Failed (HTTP 500)"
    grep -qF "$page" "$folder/ErrLog.txt" || fail "ErrLog.txt does not name the page: $(cat "$folder/ErrLog.txt")"
    stderr_names "$page"
    ;;
  store-dir|store-dir-500)
    rm "$folder/bf6n.dat"
    mkdir -p "$folder/bf6n.dat/inside"
    run Nerk
    [ $code = 1 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    iconv -f CP932 -t UTF-8 "$folder/ErrLog.txt" > "$work/errlog.utf8" || fail "ErrLog.txt is not CP932"
    reason="バック＆フォワードテストファイル(bf6n.dat)の更新に失敗しました。"
    grep -qF "ロト６の次の分析は予想を出せませんでした(loto6.csvにその行はありません):" "$work/errlog.utf8" ||
      fail "ErrLog.txt names no missing analysis: $(cat "$work/errlog.utf8")"
    for k in 1 2 3; do
      grep -qF "  [FFM] No.$k (暦占なし): $reason" "$work/errlog.utf8" || fail "[FFM] No.$k not named"
    done
    ! grep -qF "(暦占あり):" "$work/errlog.utf8" || fail "an almanac analysis named"
    ! grep -qF "[B] (" "$work/errlog.utf8" || fail "a [B] analysis named"
    stderr_names "  [FFM] No.1 (暦占なし): $reason"
    if [ $case = store-dir-500 ]; then
      grep -qF "miniloto/index.html : Get Failed (HTTP 500)" "$folder/ErrLog.txt" || fail "the page is not named"
    fi
    ;;
  other-account)
    # What a try-out as root leaves: lock files the batch's account may read
    # but not write.
    if [ "$(id -u)" = 0 ]; then
      chmod 755 "$work"
      mkdir "$work/tmp"
      chown -R 65534:65534 "$folder" "$work/home" "$work/tmp"
      run_as=(setpriv --reuid 65534 --regid 65534 --clear-groups)
      run_env=(TMPDIR="$work/tmp")
    fi
    for f in kv_auto.lock orvex-batch.lock; do
      : > "$folder/$f"
      chmod 444 "$folder/$f"
    done
    run Nerk 6
    [ $code = 0 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    rm "$folder/loto6.csv"
    run --no-lock Nerk 6
    [ $code = 2 ] || fail "bare run: exit $code"
    stderr_names "kv_auto.lock is not held"
    ! grep -q "lock file" "$work/stderr" || fail "a lock file not opened"
    exec 8< "$folder/kv_auto.lock" 9< "$folder/orvex-batch.lock"
    flock -n 8 && flock -n 9 || fail "cannot take the lock files"
    run --no-lock Nerk 6
    exec 8<&- 9<&-
    [ $code = 3 ] || fail "bare run beside the held locks: exit $code"
    stderr_names "another batch run holds orvex-batch.lock"
    no_csv
    for f in kv_auto.lock orvex-batch.lock; do
      [ "$(stat -c %a "$folder/$f")" = 444 ] || fail "$f changed"
    done
    ;;
  lock-unusable)
    # A name whose open fails for any account: a path through a file.
    for f in orvex-batch.lock kv_auto.lock; do
      ln -sfn OL5.dat/lock "$folder/$f"
      run --no-lock Nerk
      [ $code = 1 ] || fail "$f: exit $code"
      stderr_names "cannot open the lock file $folder/$f: Not a directory; the batch run does not start"
      no_request
      no_csv
      rm "$folder/$f"
    done
    ;;
  display)
    run_env=(DISPLAY="$(free_display)" WAYLAND_DISPLAY="orvex-no-wayland-$$")
    run Nerk 6
    [ $code = 0 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    [ ! -e "$folder/miniloto.csv" ] || fail "miniloto.csv written"
    [ ! -e "$folder/ErrLog.txt" ] || fail "ErrLog.txt: $(iconv -f CP932 -t UTF-8 "$folder/ErrLog.txt")"
    grep -q '^\[qt\] .*could not connect to display' "$folder/AnalysisLog.txt" ||
      fail "Qt's line on the display is not in AnalysisLog.txt"
    # A window start needs the display: it ends 1 and says so.
    run_env=(DISPLAY="$(free_display)")
    set +e
    (cd "$folder" && cron_env ./orvex-loto > "$work/stdout" 2> "$work/stderr")
    code=$?
    set -e
    [ $code = 1 ] || fail "a window start without its display: exit $code"
    stderr_names "orvex-loto: no display can be opened (DISPLAY=:"
    ;;
  window-log)
    log=$folder/AnalysisLog.txt
    exec 8> "$folder/kv_auto.lock"
    flock -n 8 || fail "cannot take kv_auto.lock"
    (cd "$folder" && cron_env ./orvex-loto Nerk 6 8>&- > "$work/stdout" 2> "$work/stderr") &
    batch=$!
    for _ in $(seq 1200); do grep -qF "データ収集の結果:" "$log" 2>/dev/null && break; sleep 0.1; done
    grep -qF "データ収集の結果:" "$log" || fail "the batch did not collect"
    pid=$(program_pid)
    [ -n "$pid" ] || fail "the batch's process not found"
    kill -STOP "$pid"
    size=$(stat -c %s "$log")
    (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ./orvex-loto \
       8>&- > "$work/window.out" 2> "$work/window.err") &
    window=$!
    # The window has the log open before it has made its platform (the
    # splash comes after that). The platform is looked for first: the log,
    # once open, stays open, so a log not open after the platform was seen
    # came after it, however slowly the two looks follow each other.
    # Waited for by the clock (two minutes), not by a count of looks: on a
    # busy machine a start may take long and each look longer.
    # No pipe from ls here: under pipefail a descriptor that the program
    # closes while ls reads the folder fails the whole look.
    has_open() {
      local fd
      for fd in "/proc/$1/fd/"*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
      done
      return 1
    }
    opened= platform=
    started=$SECONDS
    while [ $((SECONDS - started)) -lt 120 ]; do
      if grep -q libqoffscreen "/proc/$window/maps" 2>/dev/null; then platform=1; fi
      if has_open "$window" "$log"; then opened=1; break; fi
      if [ -n "$platform" ]; then break; fi
      sleep 0.05
    done
    if [ -z "$opened" ]; then
      kill -CONT "$pid"
      if [ -n "$platform" ]; then why="the window made its platform before it opened AnalysisLog.txt"
      else why="the window neither opened AnalysisLog.txt nor made its platform in $((SECONDS - started)) s"; fi
      fail "$why; its standard error: $(cat "$work/window.err" 2>/dev/null)"
    fi
    kill -CONT "$pid"
    set +e
    wait "$batch"
    code=$?
    set -e
    exec 8>&-
    check_stderr
    [ $code = 0 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    # The window, still on its splash or past it, leaves the log whole.
    kill "$window"
    wait "$window" 2>/dev/null || true
    window=
    [ "$(stat -c %s "$log")" -gt "$size" ] || fail "AnalysisLog.txt lost the batch's lines"
    grep -qF "データ収集の結果:" "$log" || fail "the batch's summary is gone from AnalysisLog.txt"
    ;;
  extend-offline)
    cp "$cache"/at400/bf5*.dat "$folder/"
    printf 'ResultsHost=%s\r\n' "$(closed_port)" > "$folder/set.ini"
    run Nerk 5
    [ $code = 4 ] || fail "exit $code"
    check_csv miniloto.csv 1330 2025/4/15 5
    [ "$(stat -c %s "$folder/bf5n.dat")" -gt "$(stat -c %s "$cache/at400/bf5n.dat")" ] ||
      fail "bf5n.dat was not extended"
    grep -qF "最適予想式が変更されました" "$folder/AnalysisLog.txt" || fail "no pop-up in AnalysisLog.txt"
    ! grep -qF "最適予想式が変更されました" "$work/stderr" || fail "a pop-up on standard error"
    ! grep -q '^\[log\]' "$work/stderr" || fail "a log line on standard error"
    stderr_names "[message] データ収集の結果:"
    grep -q -- "-> No$" "$work/stderr" || fail "no answer of the -3 question on standard error"
    # Every line is a box, a question or a line of their texts.
    boxes=$(grep -c '^\[message\] ' "$work/stderr")
    [ "$boxes" -ge 2 ] && [ "$boxes" -le 3 ] || fail "$boxes boxes on standard error"
    ;;
  refused)
    run Nerk
    [ $code = 4 ] || fail "exit $code"
    [ "$("$draw_csv" to-csv 5 "$folder" | tail -1 | cut -d, -f1)" = 1330 ] || fail "OL5.dat does not end at 1330"
    check_csv miniloto.csv 1331 2025/4/22 5
    check_csv loto6.csv 1993 2025/4/24 6
    entry="ﾐﾆﾛﾄの第1331回のﾃﾞｰﾀが欠けているか不正なため、これ以降のﾃﾞｰﾀを追加しませんでした。"
    iconv -f CP932 -t UTF-8 "$folder/ErrLog.txt" | grep -qF "$entry" || fail "ErrLog.txt does not name draw 1331"
    stderr_names "$entry"
    ;;
  errlog-unwritable)
    mkdir "$folder/ErrLog.txt"
    run Nerk
    [ $code = 4 ] || fail "exit $code"
    check_csv miniloto.csv 1330 2025/4/15 5
    check_csv loto6.csv 1993 2025/4/24 6
    stderr_names "index.html : Get Failed (HTTP 500)"
    said=$(grep -c "^orvex-loto: cannot append to $folder/ErrLog.txt: Is a directory$" "$work/stderr" || true)
    [ "$said" = 1 ] || fail "the unwritable ErrLog.txt said $said times"
    ;;
  log-full)
    ln -s /dev/full "$folder/AnalysisLog.txt"
    run Nerk 6
    [ $code = 0 ] || fail "exit $code"
    check_csv loto6.csv 1993 2025/4/24 6
    mkdir -p "$folder/miniloto.csv/inside"
    run Nerk 5
    [ $code = 1 ] || fail "exit $code"
    grep -A1 -xF "[message] 予想結果ファイル miniloto.csv を保存できませんでした。" "$work/stderr" |
      grep -qxF "通常のファイルではありません" || fail "the result file's failure gives no reason"
    said=$(grep -c "^orvex-loto: cannot write $folder/AnalysisLog.txt: No space left on device" "$work/stderr" || true)
    [ "$said" = 1 ] || fail "the full AnalysisLog.txt said $said times"
    sed -n '/cannot write .*AnalysisLog.txt/,$p' "$work/stderr" | grep -qF "重回帰分析でバックテスト中" ||
      fail "the lines AnalysisLog.txt lost do not follow"
    ;;
  full-disk)
    dd if=/dev/zero of="$folder/filler" bs=4096 2> /dev/null || true
    run Nerk 5
    [ $code = 1 ] || fail "exit $code"
    for box in "OL5.datに保存できませんでした。" "予想結果ファイル miniloto.csv を保存できませんでした。"; do
      grep -A1 -xF "[message] $box" "$work/stderr" |
        grep -qxF "ディスクの空きがありません(No space left on device)" || fail "\"$box\" does not say the disk is full"
    done
    for log in "cannot append to $folder/ErrLog.txt" "cannot write $folder/AnalysisLog.txt"; do
      said=$(grep -c "^orvex-loto: $log: No space left on device" "$work/stderr" || true)
      [ "$said" = 1 ] || fail "\"$log\" said $said times"
    done
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
echo "ok ($case)"
