#!/usr/bin/env bash
# Installs the Debian 12 packages the suite needs (qt6-translations-l10n: Qt's own dialogs in
# Japanese). "test" adds the tools the tests use; the screen tests run the programs on Xvfb
# under openbox and use libX11 (screen grabs), xrefresh (x11-xserver-utils), xwininfo
# (x11-utils) and xdotool. fonts-vlgothic draws what the IPA fonts lack (𠮷 and the like).
set -euo pipefail
want=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libqt6serialport6-dev
      libsqlite3-dev libgl1-mesa-dev fonts-ipafont-gothic fonts-ipafont-mincho fonts-vlgothic
      fontconfig
      qt6-translations-l10n)
if [ "${1:-}" = test ]; then
    want+=(libgtest-dev libgmock-dev googletest libbenchmark-dev socat zbar-tools poppler-utils
           xvfb sqlite3 python3
           openbox libx11-6 x11-xserver-utils x11-utils xdotool)
fi
missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
