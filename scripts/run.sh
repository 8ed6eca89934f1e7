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
cd "$orvpath"
exec "$orvpath/exe/Main"
