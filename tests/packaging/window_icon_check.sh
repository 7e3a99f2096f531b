#!/usr/bin/env bash
# Opens the window on a virtual X display and reads the icon it hands to the
# title bar, task bar and window switcher (_NET_WM_ICON): it must carry the
# sizes those ask for, drawn from the icon compiled into the program.
# Usage: window_icon_check.sh PROGRAM
set -euo pipefail
program=$1
unset QT_QPA_PLATFORM

# The server picks a display no other server holds and writes its number once
# it accepts clients (picking one by its lock file races with servers started
# at the same moment). Without -noreset it would reset as soon as its first
# client leaves, and a window program connecting during that reset ends at once.
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$display_file" 2>/dev/null &
server=$!
pid=
log=
trap 'kill $pid "$server" 2>/dev/null; wait $pid "$server" 2>/dev/null || true; rm -f $log "$display_file"' EXIT
for _ in $(seq 300); do
  [ -s "$display_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "FAIL: the virtual X server did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "FAIL: the virtual X server did not take clients within 30 s" >&2; exit 1; }
export DISPLAY=:$(tr -dc 0-9 <"$display_file")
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
