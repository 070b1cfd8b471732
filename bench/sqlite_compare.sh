#!/usr/bin/env bash
# kanrenzu-tool summary, ranking and view against the sqlite3 command answering the same question
# on the same rows of a results file of 1,000,000 records (bench/sqlite_compare.cpp): builds the
# programs in a Release folder and runs the comparison, which prints the ratios and exits 1 when
# an answer differs.
#
# Usage: bench/sqlite_compare.sh [BUILD_DIR [ANOTHER-KANRENZU-TOOL...]]   (default: build-bench)
# Needs the sqlite3 command, for this benchmark only:  apt-get install -y sqlite3
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
if ! command -v sqlite3 >/dev/null; then
  echo "sqlite3 is not installed (apt-get install -y sqlite3)" >&2
  exit 1
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKZ_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target bench_sqlite_compare kanrenzu-tool >/dev/null
"$build/bench/bench_sqlite_compare" "$here" "$build/src/tool/kanrenzu-tool" "${@:2}"
