#!/usr/bin/env bash
# Installs what is needed, builds kanrenzu, installs the demonstration data tree to a writable
# folder outside the repository and runs the program on it.
#   KZ_DEMO_DIR    where the demonstration tree goes (default: ~/kanrenzu-demo)
#   KZ_DEMO_RESET  set to 1 to replace an existing demonstration tree with a fresh copy
#   KZ_DEMO_HEADLESS  set to 1 to run the program under xvfb-run when no DISPLAY is set
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_BUILD_DIR:-$here/build}
dest=${KZ_DEMO_DIR:-$HOME/kanrenzu-demo}

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

if [[ ! -f "$dest/パスデータ.txt" || ${KZ_DEMO_RESET:-0} == 1 ]]; then
  "$here/scripts/install-demo.sh" "$dest" --force
fi
# The program folder of the tree is where the programs live, as on a school PC.
program="$dest/関連図"
install -m 755 "$build/src/tool/kanrenzu-tool" "$program/kanrenzu-tool"
install -m 755 "$build/src/tool/kanrenzu-tool-pages" "$program/kanrenzu-tool-pages"
install -m 755 "$build/src/app/kanrenzu" "$program/kanrenzu"

# The teachers' passcode (a hash in the program folder, beside the programs): a demonstration one,
# only when none is set yet.
if [[ ! -s "$program/先生パスコード.txt" ]]; then
  printf 'sensei\n' | "$program/kanrenzu-tool" teacher-passcode >/dev/null
  echo "== demo teacher passcode: sensei (change it with: \"$program/kanrenzu-tool\" teacher-passcode)"
else
  echo "== teacher passcode kept (change it with: \"$program/kanrenzu-tool\" teacher-passcode)"
fi

echo "== kanrenzu-tool check ($program)"
"$program/kanrenzu-tool" check || true
echo "== kanrenzu-tool contents"
"$program/kanrenzu-tool" contents

echo "== kanrenzu"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program/kanrenzu"
elif [[ ${KZ_DEMO_HEADLESS:-0} == 1 ]]; then
  echo "no DISPLAY: running kanrenzu under xvfb-run (nothing is shown; end it with Ctrl+C)"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program/kanrenzu"
else
  echo "no DISPLAY is set, so kanrenzu cannot open its window here."
  echo "Run it from a desktop session:  \"$program/kanrenzu\""
  echo "or set KZ_DEMO_HEADLESS=1 to run it under xvfb-run (needs the xvfb package)."
fi
