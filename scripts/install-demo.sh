#!/usr/bin/env bash
# Installs the demonstration school data tree (demo/tree) into DEST as a classroom PC has it:
#   DEST/パスデータ.txt            path file; value 1 is the absolute path of DEST/共有/
#   DEST/関連図/                   the program folder (the program is installed there later)
#   DEST/起動/プログラムメニューc   a stand-in launcher that logs its calls to DEST/起動/launcher.log
#   DEST/共有/                     the shared data tree (roster, common data, sounds, 関連図 data)
# Text files are kept as UTF-8 with LF in the repository and written here as code page 932 with
# CR LF. Needs only bash, coreutils, iconv and sed (no python). Verifies the installed tree at the end.
#
# Usage: scripts/install-demo.sh [--force] DEST
#        scripts/install-demo.sh --check DEST
#   --force  replace the data tree, path file and launcher of a DEST that is not empty
#            (the program folder DEST/関連図/ is kept as it is).
#   --check  only verify a tree installed earlier (for instance after the program wrote to it).
set -euo pipefail
shopt -s globstar nullglob

usage() {
    echo "usage: $0 [--force] DEST | --check DEST" >&2
    exit 2
}

die() {
    echo "install-demo: $*" >&2
    exit 1
}

force=0
check_only=0
dest=""
for arg in "$@"; do
    case "$arg" in
        --force) force=1 ;;
        --check) check_only=1 ;;
        -h|--help) usage ;;
        -*) usage ;;
        *) [[ -z "$dest" ]] || usage; dest="$arg" ;;
    esac
done
[[ -n "$dest" ]] || usage

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)"
repo="$(cd "$here/.." && pwd -P)"
tree="$repo/demo/tree"
[[ -d "$tree/共有" ]] || die "demo tree not found at $tree"

dest="$(realpath -m -- "$dest")"
case "$dest/" in
    "$repo"/*) die "DEST must lie outside the repository ($repo)" ;;
esac
case "$repo/" in
    "$dest"/*) die "DEST must not contain the repository ($repo)" ;;
esac
[[ "$dest" != "/" && "$dest" != "${HOME:-/}" ]] || die "refusing to install into $dest"

# Copies the tree, writes the path file and the launcher stand-in.
install_tree() {
mkdir -p -- "$dest" || die "cannot make DEST: $dest"
[[ -w "$dest" ]] || die "DEST is not writable: $dest"

if [[ -n "$(ls -A -- "$dest")" ]]; then
    ((force)) || die "DEST is not empty: $dest (use --force to replace the demo data there)"
    echo "replacing the demo data in $dest"
    rm -rf -- "$dest/共有" "$dest/起動" "$dest/パスデータ.txt"
fi

# Text in code page 932 with CR LF; stops with the file name when a character has no CP932 form.
to_cp932() { # SOURCE TARGET
    if ! sed 's/$/\r/' "$1" | iconv -f UTF-8 -t CP932 > "$2"; then
        rm -f -- "$2"
        die "cannot convert to code page 932: $1"
    fi
}

texts=0
others=0
for src in "$tree"/**; do
    [[ -f "$src" ]] || continue
    rel="${src#"$tree"/}"
    target="$dest/$rel"
    mkdir -p -- "$(dirname -- "$target")"
    case "$rel" in
        *.txt) to_cp932 "$src" "$target"; texts=$((texts + 1)) ;;
        *) cp -- "$src" "$target"; others=$((others + 1)) ;;
    esac
done
echo "copied $texts text files (code page 932, CR LF) and $others binary files to $dest/共有"

# The path file: the data root with a trailing separator, then nine values the program skips.
data_root="$dest/共有/"
[[ "$data_root" != *'"'* ]] || die "the path of DEST cannot hold a double quote: $dest"
printf '%s' "$data_root" | iconv -f UTF-8 -t CP932 > /dev/null 2>&1 \
    || die "the path of DEST has characters without a code page 932 form: $dest"
path_tmp="$(mktemp)"
{
    printf '"%s"\n' "$data_root"
    for _ in 1 2 3 4 5 6 7 8 9; do printf '"0"\n'; done
} > "$path_tmp"
to_cp932 "$path_tmp" "$dest/パスデータ.txt"
rm -f -- "$path_tmp"
echo "wrote $dest/パスデータ.txt (data root $data_root)"

mkdir -p -- "$dest/関連図" "$dest/起動"
launcher="$dest/起動/プログラムメニューc"
cat > "$launcher" <<'LAUNCHER'
#!/bin/sh
# Stand-in for the program menu: records how it was started.
here=$(dirname "$0")
echo "$(date '+%Y-%m-%d %H:%M:%S') $*" >> "$here/launcher.log"
LAUNCHER
chmod +x -- "$launcher"
echo "made the program folder $dest/関連図/ and the launcher stand-in $launcher"
}

if ((check_only)); then
    [[ -d "$dest/共有" ]] || die "no installed demo tree in $dest"
else
    install_tree
fi

# ---- verification of the installed tree ----
problems=0
problem() {
    echo "install-demo: check failed: $*" >&2
    problems=$((problems + 1))
}

# Splits one record line (sequential-input rule: quoted texts or bare tokens) into FIELDS.
split_fields() {
    local s="$1" re_quoted='^[[:space:]]*"([^"]*)"[[:space:]]*(,?)(.*)$' re_bare='^([^,]*)(,?)(.*)$'
    FIELDS=()
    while :; do
        if [[ "$s" =~ $re_quoted ]]; then
            FIELDS+=("${BASH_REMATCH[1]}")
        elif [[ "$s" =~ $re_bare ]]; then
            local v="${BASH_REMATCH[1]}"
            v="${v#"${v%%[![:space:]]*}"}"
            v="${v%"${v##*[![:space:]]}"}"
            FIELDS+=("$v")
        fi
        [[ -n "${BASH_REMATCH[2]}" ]] || break
        s="${BASH_REMATCH[3]}"
    done
}

decoded() { # FILE: its text as UTF-8 without the CRs
    iconv -f CP932 -t UTF-8 "$1" | sed 's/\r$//'
}

for f in "$dest"/**/*.txt; do
    [[ -f "$f" ]] || continue
    if ! iconv -f CP932 -t UTF-8 "$f" > /dev/null 2>&1; then
        problem "not code page 932: $f"
    elif [[ -n "$(sed -n '/\r$/!p' "$f")" ]]; then
        problem "a line without CR LF in $f"
    fi
done

datadir="$dest/共有/関連図/data"
worksheets=0
for f in "$datadir"/*.txt; do
    case "$(basename -- "$f")" in 関連図目次.txt) continue ;; esac
    worksheets=$((worksheets + 1))
    n=0
    while IFS= read -r line; do
        n=$((n + 1))
        split_fields "$line"
        ((${#FIELDS[@]} == 20)) || problem "$f line $n has ${#FIELDS[@]} fields, not 20"
        if [[ "${FIELDS[1]}" == "Image1" && ! -f "$datadir/${FIELDS[7]}" ]]; then
            problem "$f line $n names a missing picture ${FIELDS[7]}"
        fi
    done < <(decoded "$f")
done

entries=0
while IFS= read -r line; do
    split_fields "$line"
    name="${FIELDS[0]}"
    if [[ "$name" == *.txt ]]; then
        entries=$((entries + 1))
        [[ -f "$datadir/$name" ]] || problem "the catalogue names a missing worksheet $name"
    fi
done < <(decoded "$datadir/関連図目次.txt")

for f in "$dest"/共有/関連図/*.dat; do
    size=$(stat -c %s -- "$f")
    ((size % 44 == 0)) || problem "$f is $size bytes, not a multiple of 44"
done

while IFS= read -r line; do
    [[ "$line" == "*" ]] && continue
    split_fields "$line"
    w="${FIELDS[0]}"
    case "$w" in 正解音?|間違い音?|最高音?|自己最高音?|不合格音?|関連図ドリルの音) continue ;; esac
    [[ -f "$dest/共有/音フォルダ/$w.wav" ]] || problem "the sound list names a missing file $w.wav"
done < <(decoded "$dest/共有/音フォルダ/新音ファイル.txt")

((problems == 0)) || die "$problems problems in the installed tree"
echo "verified: all text files code page 932 with CR LF; $worksheets worksheets of 20-field records;" \
     "$entries catalogue entries and all pictures and sounds present; results files in 44-byte records"
