#!/usr/bin/env bash
# Sets the owners and permissions of a school's kanrenzu tree so that students, through the
# shell, can neither delete nor replace the programs, the passcode, the catalogue, the worksheets,
# the level tables, the change logs or the results files, while the program still works for
# students and teachers. The README ("Folder permissions") explains every line.
#
# Usage (as root): scripts/school-permissions.sh PROGRAM_FOLDER DATA_ROOT STUDENTS TEACHERS
#   PROGRAM_FOLDER  the folder of the programs and the passcode, e.g. /srv/juku/関連図
#                   (the path file パスデータ.txt lies beside it)
#   DATA_ROOT       the shared data tree the path file names, e.g. /srv/juku/共有
#   STUDENTS        the group of every account that runs the program (students and teachers)
#   TEACHERS        the group of the teachers' accounts
# Groups may be given by name or number. Nothing is deleted and no file's content is changed.
set -euo pipefail

die() {
    echo "school-permissions: $*" >&2
    exit 1
}
[[ $# -eq 4 ]] || { echo "usage: $0 PROGRAM_FOLDER DATA_ROOT STUDENTS TEACHERS" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || die "run it as root"
program=$(cd "$1" && pwd) || die "no program folder $1"
root=$(cd "$2" && pwd) || die "no data root $2"
students=$3
teachers=$4
tree=$(dirname "$program")
results="$root/$(basename "$program")"
data="$results/data"
[[ -d "$results" && -d "$data" ]] || die "$results and $data must exist"

# Nothing odd may stand in the folders the program writes: a link, a pipe or a device there was
# planted by someone and is left for a person to look at.
# A file with a second name (a hard link) could be any file of the system: it is not given to a
# group either.
odd=$(find "$results" "$data" -maxdepth 1 \( ! -type f ! -type d \) -o \( -type f -links +1 \))
[[ -z "$odd" ]] || die "remove these first (not plain files, or with a second name): $odd"

# 1. The programs, the passcode and the path file: the administrator's alone.
chown root:root "$tree" "$tree/パスデータ.txt"
chmod 0755 "$tree"
chmod 0644 "$tree/パスデータ.txt"
chown -R root:root "$program"
find "$program" -type d -exec chmod 0755 {} +
find "$program" -type f -perm /111 -exec chmod 0755 {} +
find "$program" -type f ! -perm /111 -exec chmod 0644 {} +

# 2. The shared tree and the catalogue's folder: teachers write, everyone reads. New files there
#    take the teachers' group (setgid).
chown root:"$teachers" "$root"
chmod 2775 "$root"
chown -R root:"$teachers" "$data"
find "$data" -type d -exec chmod 2775 {} +
find "$data" -type f -exec chmod 0664 {} +

# 3. The results folder: teachers create and replace files there (level tables, change logs);
#    students write only the files given to their group below and can remove nothing.
chown root:"$teachers" "$results"
chmod 2775 "$results"
find "$results" -maxdepth 1 -type f -exec chown root:"$teachers" {} + -exec chmod 0664 {} +

# 4. The results files and the rewrite journal: every account of the students' group appends to
#    the first and may finish a teacher's correction cut short through the second.
journal="$results/成績累積データtemp.dat"
[[ -e "$journal" ]] || install -m 0664 -o root -g "$students" /dev/null "$journal"
find "$results" -maxdepth 1 -type f -name '成績累積データ*.dat' -exec chown root:"$students" {} + -exec chmod 0664 {} +
