#!/usr/bin/env bash
# Times the Loto6 back/forward-test stores (bf6n.dat, bf6y.dat) built from
# scratch by a batch run against the same stores built by
# `orvex_analyze --build`, and checks that both write the same bytes. The
# batch's store time is its run without stores minus its run with them (the
# collection and the analyses are the same in both). Prints both times, the
# ratio and the stores' sha256 sums; exit 1 when the bytes differ.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/batch" "$work/tool"
for d in batch tool; do cp "$build/bin/OL5.dat" "$build/bin/OL6.dat" "$work/$d/"; done
cp -r "$build/bin/." "$work/batch/"
rm -f "$work/batch"/bf*.dat

seconds() { local s; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; echo "$(date +%s.%N) - $s" | bc; }

cd "$work/batch"
without=$(seconds flock kv_auto.lock ./orvex-loto Nerk 6)
with=$(seconds flock kv_auto.lock ./orvex-loto Nerk 6)
tool=0
for divine in "" --divine; do
  t=$(seconds "$build/tools/orvex_analyze" --folder "$work/tool" --game 6 --method FFM --build $divine)
  tool=$(echo "$tool + $t" | bc)
done
batch=$(echo "$without - $with" | bc)
printf 'batch run without stores %.1f s, with them %.1f s: stores %.1f s\n' "$without" "$with" "$batch"
printf 'orvex_analyze --build bf6n + bf6y: %.1f s\n' "$tool"
printf 'batch-to-tool ratio: %.2f\n' "$(echo "$batch / $tool" | bc -l)"
same=0
for f in bf6n.dat bf6y.dat; do
  a=$(sha256sum < "$work/batch/$f" | cut -c1-64)
  b=$(sha256sum < "$work/tool/$f" | cut -c1-64)
  echo "$f batch $a"
  echo "$f tool  $b"
  [ "$a" = "$b" ] || same=1
done
[ "$same" = 0 ] && echo "stores identical" || echo "stores DIFFER"
exit "$same"
