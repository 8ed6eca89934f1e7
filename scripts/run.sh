#!/usr/bin/env bash
# Installs what the suite needs, builds it, lays out an installation in $ORV_PATH
# (default ~/OrvSys) and starts Main. Existing databases and ini files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
orvpath=${ORV_PATH:-$HOME/OrvSys}
build=${ORV_RUN_BUILD:-build-release}

# A Main of this user's that runs keeps the one this run would start from running (it would end
# at once, silently): the run stops before it replaces any program.
running_main() {
    local proc comm exe
    for proc in /proc/[0-9]*; do
        [ -O "$proc" ] || continue
        { read -r comm < "$proc/comm"; } 2>/dev/null || continue
        [ "$comm" = Main ] || continue
        exe=$(readlink "$proc/exe" 2>/dev/null) || continue
        exe=${exe% (deleted)}
        if [ "${exe##*/}" = Main ]; then
            echo "${proc#/proc/} $exe"
            return 0
        fi
    done
    return 1
}
stop_if_main_runs() {
    local found
    found=$(running_main) || return 0
    {
        echo "「Main」（プロセス番号 ${found%% *}、${found#* }）が 起動中です。" \
             "終了してから もう一度 実行して下さい（プログラムは 置き換えていません）。"
        echo "Main is already running (process ${found%% *}, ${found#* }): end it and run" \
             "again. No program was replaced."
    } >&2
    exit 3
}
stop_if_main_runs

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
stop_if_main_runs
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
cd "$orvpath"
exec "$orvpath/exe/Main"
