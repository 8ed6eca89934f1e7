#!/usr/bin/env bash
# Installs what the suite needs, builds it, lays out an installation in $ORV_PATH
# (default ~/OrvSys) and starts Main. Existing databases and ini files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
orvpath=${ORV_PATH:-$HOME/OrvSys}
build=${ORV_RUN_BUILD:-build-release}

# Every process that runs a program of the suite, any user's: "pid uid program" a line. The
# program is the file the kernel runs (/proc/<pid>/exe), whatever name the process was started
# under; it ends in " (deleted)" once an upgrade has replaced that file. Another user's process,
# which only root may look into, counts where the absolute path it was started with is one of
# the programs in the folder $1.
suite_processes() {
    local exedir=$1 dir exe name
    while IFS= read -r -d '' dir && IFS= read -r -d '' exe; do
        if [ -z "$exe" ]; then
            started_from "$dir" "$exedir" || continue
            exe=$REPLY
        fi
        name=${exe% (deleted)}
        case ${name##*/} in Main | Master | Invoxa) ;; *) continue ;; esac
        echo "${dir#/proc/} $(stat -c %u -- "$dir") $exe"
    done < <(find /proc/[0-9]* -maxdepth 1 -name exe -printf '%h\0%l\0' 2>/dev/null)
}
started_from() {
    local argv0 name
    { IFS= read -r -d '' argv0 < "$1/cmdline"; } 2>/dev/null || return 1
    [[ $argv0 == /* ]] || return 1
    for name in Main Master Invoxa; do
        if [ "$argv0" -ef "$2/$name" ]; then
            REPLY=$2/$name
            return 0
        fi
    done
    return 1
}
user_name() { getent passwd "$1" | cut -d: -f1 | grep . || echo "$1"; }

# Programs that run from the installation's exe/, any user's, would be replaced under them: the
# run stops before it builds and again before it installs, naming each.
stop_if_installation_runs() {
    local exedir="$orvpath/exe" pid uid exe found=0 user gone
    while read -r pid uid exe; do
        [ "$(dirname -- "${exe% (deleted)}")" -ef "$exedir" ] || continue
        found=1
        user=$(user_name "$uid")
        gone=
        case $exe in *" (deleted)") gone=1 exe=${exe% (deleted)} ;; esac
        {
            printf '「%s」（ユーザー %s、プロセス番号 %s、%s%s）が 起動中です。\n' \
                "${exe##*/}" "$user" "$pid" "$exe" "${gone:+、置き換えられる前の ファイル}"
            printf '%s is running (user %s, process %s, %s%s).\n' \
                "${exe##*/}" "$user" "$pid" "$exe" "${gone:+, a file since replaced}"
        } >&2
    done < <(suite_processes "$exedir")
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
# would end at once, silently.
own_main() {
    local pid uid exe me
    me=$(id -u)
    while read -r pid uid exe; do
        exe=${exe% (deleted)}
        [ "$uid" = "$me" ] && [ "${exe##*/}" = Main ] || continue
        echo "$pid $exe"
        return 0
    done < <(suite_processes "$orvpath/exe")
    return 1
}
if found=$(own_main); then
    {
        echo "「Main」（プロセス番号 ${found%% *}、${found#* }）が 起動中です。「${orvpath}」の Main は" \
             "起動していません：終了してから「${orvpath}/exe/Main」を 起動して下さい。"
        echo "Main is already running (process ${found%% *}, ${found#* }): the Main in ${orvpath}" \
             "was not started; end it, then start ${orvpath}/exe/Main."
    } >&2
    exit 3
fi
cd "$orvpath"
exec "$orvpath/exe/Main"
