#!/usr/bin/env bash
# Opens the window on a virtual X display and reads the icon it hands to the
# title bar, task bar and window switcher (_NET_WM_ICON): it must carry the
# sizes those ask for, drawn from the icon compiled into the program.
# Usage: window_icon_check.sh PROGRAM
set -euo pipefail
program=$1
unset QT_QPA_PLATFORM

source "$(dirname "$0")/../../scripts/lib/x_server.sh"
x_server=
pid=
log=
trap 'kill $pid $x_server 2>/dev/null; wait $pid $x_server 2>/dev/null || true; rm -f $log' EXIT
start_x_server
log=$(mktemp)
"$program" 2>"$log" &
pid=$!

# Waits up to 30 s for the window (sanitizer builds start slowly), then up to
# 2 s more for its icon, which may reach the server just after its title.
icons=
found=0
for _ in $(seq 150); do
  if icons=$(xprop -len 10000000 -notype -name TamsorelV1.0 _NET_WM_ICON 2>/dev/null); then
    [[ $icons == *"Icon ("* ]] && break
    found=$((found + 1))
    [ "$found" -lt 10 ] || break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the window program exited early:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.2
done
for size in 16 24 32 48; do
  [[ $icons == *"Icon ($size x $size)"* ]] || { echo "FAIL: the window's icon has no ${size}x$size image" >&2; exit 1; }
done
echo "window icon OK"
