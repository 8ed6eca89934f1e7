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

windir=${ORV_WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/orvane}
mkdir -p "$windir"
if [ ! -e "$windir/Orvsys.ini" ]; then
    sed "s|@ORVPATH@|$orvpath|" install/Orvsys.ini.in > "$windir/Orvsys.ini"
    echo "Wrote $windir/Orvsys.ini"
fi

if [ ! -x "$orvpath/exe/Main" ]; then
    echo "Main is not built yet: the installation in $orvpath holds what exists so far." >&2
    exit 1
fi
cd "$orvpath"
exec "$orvpath/exe/Main"
