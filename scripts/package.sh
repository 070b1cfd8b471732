#!/usr/bin/env bash
# Builds the Debian package kanrenzu_<version>_amd64.deb (both programs, the menu entry, the icon
# and the manual pages) into the repository's folder, or into $KZ_PACKAGE_DIR.
#
# The installed programs use the school's program folder /srv/juku/関連図 (the folder whose
# parent holds パスデータ.txt) unless started with --app-folder DIR; KZ_SCHOOL_PROGRAM_FOLDER
# names another one for the package. The build folder is build-package/ (or $KZ_PACKAGE_BUILD_DIR),
# without the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_PACKAGE_BUILD_DIR:-$here/build-package}
out=${KZ_PACKAGE_DIR:-$here}
school=()
if [[ -n ${KZ_SCHOOL_PROGRAM_FOLDER:-} ]]; then
  school=("-DKZ_SCHOOL_PROGRAM_FOLDER=$KZ_SCHOOL_PROGRAM_FOLDER")
fi

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKZ_BUILD_TESTS=OFF "${school[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake -B "$build/package" >/dev/null)
mkdir -p "$out"
for deb in "$build"/package/kanrenzu_*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
