#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: the window where
# there is a display, the console front end where there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tamsorel
else
  echo "没有图形界面，启动控制台版本。"
  exec build/tamsorel-console
fi
