#!/usr/bin/env bash
# Installs the Debian packages Tarnwick needs to build, run and test; does nothing when
# all of them are there already. Run as root (or with sudo available).
set -euo pipefail

packages=(
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libxkbcommon-dev
  qt6-charts-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libqt6sql6-sqlite qt6-httpserver-dev qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev libgtest-dev libbenchmark-dev nlohmann-json3-dev libsimdjson-dev
  libcurl4-openssl-dev
  rclone xvfb xauth gnome-keyring dbus dbus-x11 libsecret-tools cmake g++ ninja-build
  clang libclang-rt-14-dev fonts-noto-cjk trayer fuse3 openssl
  xdotool openbox libxtst-dev                       # real gestures: a window manager and XTest input
  openssh-server                                    # a real SFTP server on loopback for tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
