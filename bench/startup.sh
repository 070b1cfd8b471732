#!/usr/bin/env bash
# Start-up to the selection window, as a student at a classroom PC sees it: from starting the
# program to its second window (the one after the start-up screen) being mapped on the display,
# on the demonstration data under a private Xvfb display. The start-up screen's own wait is
# included. Prints every run and the median in seconds.
#   bench/startup.sh [BUILD_DIR] [RUNS]
# Needs Xvfb and xdotool (installed by scripts/install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-15}

work=$(mktemp -d)
xpid=
cleanup() {
  [[ -n $xpid ]] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$here/scripts/install-demo.sh" "$work/demo" --force >/dev/null
program="$work/demo/関連図"
install -m 755 "$build/src/app/kanrenzu" "$program/kanrenzu"

# A display of its own: Xvfb picks a free number and tells it. It must not reset when the last
# client leaves (each run's program is the only one), or the next run could not connect meanwhile.
exec {numberfd}<> <(:)
Xvfb -displayfd "$numberfd" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xpid=$!
read -r -t 10 number <&"$numberfd"
display=:$number
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

visible() { xdotool search --onlyvisible --name '^関連図$' 2>/dev/null | sort || true; }

times=()
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  "$program/kanrenzu" >"$work/run.log" 2>&1 &
  pid=$!
  first= seen=
  while :; do
    ids=$(visible)
    if [[ -z $first && -n $ids ]]; then
      first=$ids
    elif [[ -n $first ]] && comm -13 <(echo "$first") <(echo "$ids") | grep -q .; then
      seen=$(date +%s%N)
      break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run $run: the program ended before its selection window showed:" >&2
      cat "$work/run.log" >&2
      exit 1
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  t=$(awk -v a="$start" -v b="$seen" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  echo "run $run: $t s"
  times+=("$t")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median of %d runs: %.3f s\n", NR, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
