#!/usr/bin/env bash
# Installs what the suite needs, builds it, lays out an installation in $ORV_PATH
# (default ~/OrvSys) and starts Main. Existing databases and ini files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
orvpath=${ORV_PATH:-$HOME/OrvSys}
build=${ORV_RUN_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$orvpath"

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
    echo "Wrote $ini: Main opens the installation in $orvpath."
elif [ ! -f "$ini" ] || [ ! -r "$ini" ]; then
    # Never opened here when it is no regular file (a FIFO would hold the run): Main names it.
    echo "Kept $ini, which this user cannot read as a file: Main will say what is wrong with it."
else
    # A kept file may name another installation: say which one Main will open.
    opens=$(ini_orvpath "$ini" || true)
    echo "Kept $ini: Main opens the installation ORVPATH names there: ${opens:-(none)}."
    if [ "${opens%/}" != "${orvpath%/}" ]; then
        echo "  That is not $orvpath, where this run installed the programs. To open it," \
             "set ORVPATH=$orvpath in section [FileName] of $ini (or remove the file and" \
             "run again)."
    fi
fi

if [ ! -x "$orvpath/exe/Main" ]; then
    echo "Main is not built yet: the installation in $orvpath holds what exists so far." >&2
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
