#!/usr/bin/env bash
# Installs the Debian 12 packages the suite needs (qt6-translations-l10n: Qt's own dialogs in
# Japanese). "test" adds the tools the tests use; the screen tests run the programs on Xvfb
# under openbox and use libX11 (screen grabs), xrefresh (x11-xserver-utils), xwininfo
# and xprop (x11-utils) and xdotool; strace kills a program at a chosen step; poppler-utils,
# zbar-tools and sqlite3 read what the programs print and store. acl (setfacl) shares an
# installation as the README's ACL steps do, on the machine the run sets up too.
# fonts-vlgothic draws what the IPA fonts lack (𠮷 and the like).
# The programs link fontconfig (libfontconfig-dev).
# Only real packages are listed (a virtual one is never reported installed), and nothing runs
# the package manager, sudo or the network unless a package is really missing.
set -euo pipefail
want=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev
      libsqlite3-dev libgl1-mesa-dev fonts-ipafont-gothic fonts-ipafont-mincho fonts-vlgothic
      fontconfig libfontconfig-dev
      qt6-translations-l10n acl)
if [ "${1:-}" = test ]; then
    want+=(libgtest-dev libgmock-dev googletest libbenchmark-dev socat zbar-tools poppler-utils
           xvfb sqlite3 python3
           openbox libx11-6 x11-xserver-utils x11-utils xdotool strace)
fi

# Installed as dpkg reports it: the package status "installed" (held packages included), for
# any of its architectures. One query for all of them.
declare -A installed=()
while read -r name status; do
    if [ "$status" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${want[@]}" 2>/dev/null || true)
missing=()
for p in "${want[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

{
    echo "足りない パッケージ：${missing[*]}"
    echo "Missing packages: ${missing[*]}"
} >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        {
            echo "管理者（root）で 入れて下さい：apt-get install ${missing[*]}"
            echo "Install them as root: apt-get install ${missing[*]}"
        } >&2
        exit 1
    fi
    SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
