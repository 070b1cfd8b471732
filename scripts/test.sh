#!/usr/bin/env bash
# Installs what is needed, builds kanrenzu and its benchmarks (built so that they keep compiling,
# not run) and runs every test through CTest. When the fuzz build
# exists (scripts/fuzz.sh made it) or KZ_FUZZ=1 asks for it, each fuzz target then runs briefly
# (KZ_FUZZ_SECONDS, default 3) on its corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_BUILD_DIR:-$here/build}
fuzz_build=${KZ_FUZZ_BUILD_DIR:-$here/build-fuzz}
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKZ_BUILD_BENCH=ON
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
if [[ -f "$fuzz_build/CMakeCache.txt" || ${KZ_FUZZ:-0} == 1 ]]; then
  "$here/scripts/fuzz.sh" "${KZ_FUZZ_SECONDS:-3}"
fi
