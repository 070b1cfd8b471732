#!/usr/bin/env bash
# The Debian package as this build makes it: its name, version, architecture and dependencies,
# and that it holds both programs, both manual pages, the menu entry and its icon.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack --config CPackConfig.cmake -B "$work" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack did not make the package"
}
deb="$work/kanrenzu_${version}_${arch}.deb"
[[ -f $deb ]] || fail "no $(basename "$deb") in: $(ls "$work")"

[[ $(dpkg-deb -f "$deb" Package) == kanrenzu ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version $(dpkg-deb -f "$deb" Version)"
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins libicu72 libsndfile1 \
         libasound2 libsodium23 libssl3 fonts-ipafont-gothic qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "$p is not among the dependencies: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/kanrenzu ./usr/bin/kanrenzu-tool ./usr/libexec/kanrenzu/kanrenzu-tool-pages \
         ./usr/share/applications/kanrenzu.desktop \
         ./usr/share/icons/hicolor/scalable/apps/kanrenzu.svg \
         ./usr/share/man/man1/kanrenzu.1.gz ./usr/share/man/man1/kanrenzu-tool.1.gz; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package: $contents"
done

# The packaged programs say the package's version; the manual page is the tool's own.
dpkg-deb -x "$deb" "$work/root"
[[ $("$work/root/usr/bin/kanrenzu" --version) == "kanrenzu $version" ]] || fail "kanrenzu --version"
[[ $("$work/root/usr/bin/kanrenzu-tool" --version) == "kanrenzu-tool $version" ]] || fail "kanrenzu-tool --version"
cmp -s <(gzip -dc "$work/root/usr/share/man/man1/kanrenzu-tool.1.gz") <("$work/root/usr/bin/kanrenzu-tool" --man) \
  || fail "kanrenzu-tool(1) is not what the packaged tool prints"
# A drawing command goes over to the packaged kanrenzu-tool-pages, which reads its arguments.
code=0
"$work/root/usr/bin/kanrenzu-tool" --app-folder "$work" graph 1 --no-such-option 2>"$work/pages.err" || code=$?
[[ $code == 2 ]] && grep -qF -- "--no-such-option" "$work/pages.err" \
  || fail "kanrenzu-tool did not hand graph over to kanrenzu-tool-pages ($code): $(cat "$work/pages.err")"
grep -qx 'Categories=Education;' "$work/root/usr/share/applications/kanrenzu.desktop" || fail "desktop categories"
echo "ok: $(basename "$deb")"
