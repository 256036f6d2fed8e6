#!/usr/bin/env bash
# Configures (does not build) the tree without windows, as the README's fuzz
# build and a build for a machine without Qt do, so that a change to the CMake
# files cannot break them unseen: once with the README's fuzz line (tests and
# benchmarks off; clang when it is installed) and once with the tests on.
# Each in a scratch build folder, removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvex-configure-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

configure() {
  local name=$1
  shift
  if ! "$@" >"$scratch/$name.log" 2>&1; then
    cat "$scratch/$name.log" >&2
    echo "configure-without-windows: the $name configuration fails" >&2
    exit 1
  fi
}

fuzz_compilers=()
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  fuzz_compilers=(env CC=clang CXX=clang++)
fi
configure fuzz "${fuzz_compilers[@]}" cmake -S "$here" -B "$scratch/fuzz" -G Ninja -DORVEX_FUZZ=ON \
  -DORVEX_GUI=OFF -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF
configure tests cmake -S "$here" -B "$scratch/tests" -G Ninja -DORVEX_GUI=OFF
echo "the tree without windows configures (fuzz line, and with the tests)"
