#!/usr/bin/env bash
# Installs what is needed, builds kanrenzu, installs the demonstration data tree to a writable
# folder outside the repository and runs the program on it.
#   KZ_DEMO_DIR    where the demonstration tree goes (default: ~/kanrenzu-demo)
#   KZ_DEMO_RESET  set to 1 to replace an existing demonstration tree with a fresh copy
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

echo "== kanrenzu-tool check ($program)"
"$program/kanrenzu-tool" check || true
echo "== kanrenzu-tool contents"
"$program/kanrenzu-tool" contents
