#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own Wine prefix, made on
# first use, quietly. The tests give it as CMake's cross-compiling emulator.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${TAMSOREL_WINEPREFIX:-$HOME/.cache/tamsorel-windows/wineprefix-tests}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
