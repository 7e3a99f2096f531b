#!/usr/bin/env bash
# Installs through apt-get whatever the build, the tests and the window need
# and is not there yet. Does nothing when everything is present.
# Usage: scripts/setup.sh [extra-package ...]
set -euo pipefail

packages=(
  build-essential cmake pkg-config g++-mingw-w64-x86-64
  libxml2-dev libzip-dev zlib1g-dev nettle-dev libisal-dev libxxhash-dev
  qt6-base-dev libgtest-dev
  librsvg2-bin help2man desktop-file-utils appstream-util man-db xvfb x11-utils
  python3 python3-xlrd python3-xlwt python3-openpyxl python3-lxml
  python3-olefile libgsf-bin python3-msoffcrypto-tool
  fonts-noto-cjk
  qt6-translations-l10n
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "正在安装缺少的软件包: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
