#!/usr/bin/env bash
# Installs what the suite needs, builds it, lays out an installation in $ORV_PATH
# (default ~/OrvSys) and starts Main. Existing databases and ini files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
orvpath=${ORV_PATH:-$HOME/OrvSys}
build=${ORV_RUN_BUILD:-build-release}

# Every process whose program file this user may see (root: every process; another user: their
# own) that runs a program of the suite: "pid uid program" a line. The program is the file the
# kernel runs (/proc/<pid>/exe), whatever name the process was started under; it ends in
# " (deleted)" once an upgrade has replaced that file.
suite_processes() {
    local dir exe name
    while IFS= read -r -d '' dir && IFS= read -r -d '' exe; do
        [ -n "$exe" ] || continue
        name=${exe% (deleted)}
        case ${name##*/} in Main | Master | Invoxa) ;; *) continue ;; esac
        echo "${dir#/proc/} $(stat -c %u -- "$dir") $exe"
    done < <(find /proc/[0-9]* -maxdepth 1 -name exe -printf '%h\0%l\0' 2>/dev/null)
}
user_name() { getent passwd "$1" | cut -d: -f1 | grep . || echo "$1"; }

# The processes that hold the installation, a number a line. Each program of the suite holds a
# shared flock on its installation's DB folder while it runs, whoever runs it and by whatever
# name: only the installation's users may open that folder, so no one else can fake a hold, and
# an upgrade never replaces it. Where an exclusive lock can be had, no one holds it; else the
# kernel's lock table names the holders.
installation_holders() {
    local db="$orvpath/DB" free=0 dev major minor
    [ -d "$db" ] || return 0
    { flock -n -x -E 75 9 || free=$?; } 2> /dev/null 9< "$db" || return 0
    [ "$free" = 75 ] || return 0
    dev=$(stat -L -c %d -- "$db") || return 0
    major=$(((dev >> 8) & 0xfff | (dev >> 32) & ~0xfff))
    minor=$((dev & 0xff | (dev >> 12) & ~0xff))
    # "1: FLOCK  ADVISORY  READ  <pid> <major>:<minor>:<inode> 0 EOF"; a waiter has "->" first.
    awk -v file="$(printf '%02x:%02x:%s' "$major" "$minor" "$(stat -L -c %i -- "$db")")" \
        '$2 == "FLOCK" && $6 == file { print $5 }' /proc/locks || true
}

# Programs that run from the installation's exe/, any user's, would be replaced under them: the
# run stops before it builds and again before it installs, naming each. They are the holders
# of the installation, and the programs of exe/ whose file this user may see (a user outside the
# installation's group holds nothing, but root sees what they run).
stop_if_installation_runs() {
    local exedir="$orvpath/exe" pid uid exe found=0 user name file gone
    while read -r pid; do
        uid=$(stat -c %u -- "/proc/$pid" 2> /dev/null) || continue # ended meanwhile
        found=1
        user=$(user_name "$uid")
        exe=$(readlink -- "/proc/$pid/exe" 2> /dev/null) || exe=
        file=${exe% (deleted)}
        gone=
        [ "$file" = "$exe" ] || gone=1
        name=${file##*/}
        # A program file this user may not see: the name the program gave itself.
        [ -n "$name" ] || name=$(cat -- "/proc/$pid/comm" 2> /dev/null) || name=?
        {
            printf '「%s」（ユーザー %s、プロセス番号 %s%s%s）が 起動中です。\n' \
                "$name" "$user" "$pid" "${file:+、$file}" "${gone:+、置き換えられる前の ファイル}"
            printf '%s is running (user %s, process %s%s%s).\n' \
                "$name" "$user" "$pid" "${file:+, $file}" "${gone:+, a file since replaced}"
        } >&2
    done < <({
        installation_holders
        while read -r pid uid exe; do
            [ "$(dirname -- "${exe% (deleted)}")" -ef "$exedir" ] || continue
            echo "$pid"
        done < <(suite_processes)
    } | sort -nu)
    [ "$found" = 1 ] || return 0
    {
        echo "「${orvpath}」の プログラムを 使っています。終了してから もう一度 実行して下さい" \
             "（プログラムは 置き換えていません）。"
        echo "They run the programs in ${orvpath}: end them and run again. No program was replaced."
    } >&2
    exit 3
}
stop_if_installation_runs

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
stop_if_installation_runs
cmake --install "$build" --prefix "$orvpath"

# The installation is this user's alone: DB and Ini hold the shop's customers, prices and
# vouchers, and a home is often open to every local user. Only this user's own folders and
# files are narrowed, never through a link; folders shared with a group (group-writable, or
# with an ACL: the README's sharing steps) keep their group and lose only others' rights.
acl_of() { [ "$(ls -ld -- "$1" 2>/dev/null | cut -c11)" = + ]; }
narrow() {
    local what=$1 keep=$2 me
    me=$(id -u)
    [ -e "$what" ] && [ ! -L "$what" ] && [ "$(stat -c %u -- "$what")" = "$me" ] || return 0
    if [ "$keep" = group ]; then chmod o-rwx -- "$what"; else chmod go-rwx -- "$what"; fi
}
for sub in DB Ini; do
    folder="$orvpath/$sub"
    [ -d "$folder" ] && [ ! -L "$folder" ] || continue
    keep=user
    if [ -n "$(find "$folder" -maxdepth 0 -perm -g+w)" ] || acl_of "$folder"; then keep=group; fi
    narrow "$folder" "$keep"
    for entry in "$folder"/* "$folder"/.[!.]*; do
        [ -f "$entry" ] || [ -d "$entry" ] || continue
        k=$keep
        acl_of "$entry" && k=group
        narrow "$entry" "$k"
    done
done

# ORVPATH of section [FileName] in a system ini (names compare without regard to case).
ini_orvpath() {
    tr -d '\r' < "$1" | awk '
        /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t\[\]]/, "", s); inside = (s == "filename"); next }
        inside { k = $0; sub(/=.*/, "", k); gsub(/[ \t]/, "", k)
                 if (tolower(k) == "orvpath" && index($0, "=")) {
                     v = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v)
                     print v; exit } }'
}

windir=${ORV_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/orvane}
mkdir -p "$windir"
ini="$windir/Orvsys.ini"
if [ ! -e "$ini" ]; then
    sed "s|@ORVPATH@|$orvpath|" install/Orvsys.ini.in > "$ini"
    echo "システム設定ファイル「$ini」を 作りました。Main は「$orvpath」の インストールを 開きます。"
    echo "Wrote $ini: Main opens the installation in $orvpath."
elif [ ! -f "$ini" ] || [ ! -r "$ini" ]; then
    # Never opened here when it is no regular file (a FIFO would hold the run): Main names it.
    echo "システム設定ファイル「$ini」は このユーザーが ファイルとして 読めないため、そのままに" \
         "しました。何が いけないかは Main が 知らせます。"
    echo "Kept $ini, which this user cannot read as a file: Main will say what is wrong with it."
else
    # A kept file may name another installation: say which one Main will open.
    opens=$(ini_orvpath "$ini" || true)
    echo "システム設定ファイル「$ini」は そのままです。Main は そこの ORVPATH の インストールを" \
         "開きます：${opens:-（なし）}。"
    echo "Kept $ini: Main opens the installation ORVPATH names there: ${opens:-(none)}."
    if [ "${opens%/}" != "${orvpath%/}" ]; then
        echo "  この実行で プログラムを 入れた「$orvpath」では ありません。そこを 開くには、" \
             "「$ini」の [FileName] に ORVPATH=$orvpath と 書いて下さい（または ファイルを" \
             "消して もう一度 実行して下さい）。"
        echo "  That is not $orvpath, where this run installed the programs. To open it," \
             "set ORVPATH=$orvpath in section [FileName] of $ini (or remove the file and" \
             "run again)."
    fi
fi

if [ ! -x "$orvpath/exe/Main" ]; then
    {
        echo "Main は まだ ビルドされていません：「$orvpath」には ここまでに できたものが あります。"
        echo "Main is not built yet: the installation in $orvpath holds what exists so far."
    } >&2
    exit 1
fi
# The programs are windows: without a desktop session Qt would end them with its own English
# abort. A platform that needs no display (offscreen, a frame buffer, VNC) is left to Qt.
needs_display() {
    case "${QT_QPA_PLATFORM:-}" in
        offscreen* | minimal* | linuxfb* | eglfs* | vnc* | vkkhrdisplay*) return 1 ;;
    esac
    return 0
}
if needs_display && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    {
        echo "デスクトップ セッション が ありません（DISPLAY も WAYLAND_DISPLAY も 未設定）。" \
             "プログラム は デスクトップ で 起動して下さい。"
        echo "No desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set): the programs" \
             "need one. Built and installed in $orvpath; start $orvpath/exe/Main from a" \
             "desktop session."
    } >&2
    exit 2
fi
# One Main a user: while this user's Main of another installation runs, the one started here
# would end at once, silently. Each such Main is named.
own_mains() {
    local pid uid exe me
    me=$(id -u)
    while read -r pid uid exe; do
        exe=${exe% (deleted)}
        [ "$uid" = "$me" ] && [ "${exe##*/}" = Main ] || continue
        echo "$pid $exe"
    done < <(suite_processes)
}
running=$(own_mains)
if [ -n "$running" ]; then
    {
        while read -r pid exe; do
            echo "「Main」（プロセス番号 $pid、$exe）が 起動中です。"
            echo "Main is already running (process $pid, $exe)."
        done <<< "$running"
        echo "「${orvpath}」の Main は 起動していません：終了してから「${orvpath}/exe/Main」を" \
             "起動して下さい。"
        echo "The Main in ${orvpath} was not started: end each Main named above, then start" \
             "${orvpath}/exe/Main."
    } >&2
    exit 3
fi
cd "$orvpath"
exec "$orvpath/exe/Main"
