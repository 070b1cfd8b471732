#!/usr/bin/env bash
# Installs kanrenzu and kanrenzu-tool into the program folder of an existing school tree, checks
# the tree with `kanrenzu-tool check` and says what is left to do.
#
# Usage: scripts/install.sh [--program-folder DIR] TREE
#   TREE  the folder that holds the path file "パスデータ.txt" (the parent of the program folder)
#   --program-folder DIR  the program folder (default: TREE/関連図); it must lie in TREE
#
# The school's data (roster, catalogue, worksheets, results) are never written here; an existing
# program is replaced by the new build. KZ_BUILD_DIR chooses the build folder (default: build/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_BUILD_DIR:-$here/build}

usage() {
    echo "usage: $0 [--program-folder DIR] TREE" >&2
    exit 2
}
die() {
    echo "install: $*" >&2
    exit 1
}

tree=""
program=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --program-folder) [[ $# -ge 2 ]] || usage; program="$2"; shift 2 ;;
        -h|--help) usage ;;
        -*) usage ;;
        *) [[ -z "$tree" ]] || usage; tree="$1"; shift ;;
    esac
done
[[ -n "$tree" ]] || usage
[[ -d "$tree" ]] || die "the school tree $tree does not exist"
tree=$(cd "$tree" && pwd)
[[ -f "$tree/パスデータ.txt" ]] || die "$tree holds no path file パスデータ.txt: give the folder above the program folder"
program=${program:-$tree/関連図}
[[ -d "$program" ]] || die "the program folder $program does not exist"
program=$(cd "$program" && pwd)
[[ "$(dirname "$program")" == "$tree" ]] || die "the program folder must lie directly in $tree (the path file is read from its parent)"

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

install -m 755 "$build/src/app/kanrenzu" "$program/kanrenzu"
install -m 755 "$build/src/tool/kanrenzu-tool" "$program/kanrenzu-tool"
echo "== installed kanrenzu and kanrenzu-tool into $program"

echo "== kanrenzu-tool check"
status=0
"$program/kanrenzu-tool" check || status=$?

# The data root: value 1 of the path file (code page 932, quoted or not).
data_root=$(iconv -f CP932 -t UTF-8 "$tree/パスデータ.txt" | tr -d '\r' | head -n 1 | sed 's/^[[:space:]]*"\{0,1\}\([^",]*\).*/\1/')
data_root=${data_root%/}
program_data="$data_root/$(basename "$program")"

echo
echo "== left to do"
n=0
todo() { n=$((n + 1)); echo "$n. $*"; }
if [[ ! -s "$program/先生パスコード.txt" ]]; then
    todo "Set the teachers' passcode (kept beside the programs): \"$program/kanrenzu-tool\" teacher-passcode"
fi
if [[ -f "$program_data/先生パスコード.txt" ]]; then
    todo "Delete the passcode file left in the shared data, which is no longer read: $program_data/先生パスコード.txt"
fi
if [[ -n "$(find "$program" -maxdepth 0 -perm -o+w)" ]]; then
    todo "Take away everyone's write right on the program folder (students need not write it): chmod o-w \"$program\""
fi
todo "Let every student's account write (and create files in) the results folder $program_data/ ; the rest of the shared tree ($data_root/) and the program folder $program/ need only be readable by students."
if [[ $status -ne 0 ]]; then
    todo "Correct the problems that check listed above (exit code $status), then run \"$program/kanrenzu-tool\" check again."
fi
echo "Start the program with: \"$program/kanrenzu\""
