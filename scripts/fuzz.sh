#!/usr/bin/env bash
# Builds the fuzz targets of the readers with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS on its corpus.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 5)
#   TARGET   fieldreader cp932 roster catalogue leveltable worksheet results (default: all)
# KZ_FUZZ_RUNS stops each target after that many executions when it comes before SECONDS.
# KZ_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz/). Seeds come from the
# demonstration tree demo/ (text files converted to code page 932 with CR LF, as schools keep
# them); what a run finds worth keeping stays in build-fuzz/corpus/TARGET for the next run, and
# a finding is written to build-fuzz/findings/ (the script then fails).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-5}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fieldreader cp932 roster catalogue leveltable worksheet results)
fi

KZ_FUZZ=1 "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKZ_BUILD_FUZZ=ON -DKZ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kz_fuzz -j "$(nproc)"

# Seeds: the demonstration tree's files, as a school keeps them.
demo="$here/demo/tree/共有"
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
cp932() { iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/'; }
seed() { # TARGET FILE [PREFIX-BYTE-OCTAL]
  mkdir -p "$seeds/$1"
  local out
  out="$seeds/$1/$(basename "$2" | md5sum | cut -c1-12)"
  { [[ -n ${3:-} ]] && printf "\\$3"; cp932 "$2"; } >"$out"
}
for f in "$demo/関連図/data/"*.txt; do
  if [[ $(basename "$f") == 関連図目次.txt ]]; then
    seed catalogue "$f"
  else
    seed worksheet "$f"
    seed fieldreader "$f" 023  # 20 values a record
  fi
  seed cp932 "$f"
done
seed roster "$demo/新名簿.txt"
seed fieldreader "$demo/新名簿.txt" 007  # 8 values a record
seed cp932 "$demo/新名簿.txt"
for f in "$demo/関連図/"タイム回数データ*.txt; do
  seed leveltable "$f"
  seed fieldreader "$f" 013  # 12 values a record
done
mkdir -p "$seeds/results"
i=0
for f in "$demo/関連図/"成績累積データ*.dat; do
  i=$((i + 1))
  head -c $((44 * 40)) "$f" >"$seeds/results/demo$i"
  head -c $((44 * 3 + 17)) "$f" >"$seeds/results/cut$i"  # a last record cut short
done

mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz-$t.log"
  started=$(date +%s)
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" ${KZ_FUZZ_RUNS:+-runs="$KZ_FUZZ_RUNS"} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$seeds/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $t: ${runs:-?} executions in $(($(date +%s) - started)) s, no finding"
  else
    status=1
    echo "fuzz $t: FINDING (see $log and $build/findings/)" >&2
    tail -n 30 "$log" >&2
  fi
done
exit $status
