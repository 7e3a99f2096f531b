# Sourced by the window icon test and the screenshot scripts.
# start_x_server: starts a virtual X server (Xvfb, 800x600) and returns once
# it accepts clients, with DISPLAY exported and `x_server` set to its process,
# which the caller ends (one that never takes clients is ended here). The
# server picks a display no other server holds and writes its number then
# (picking one by its lock file races with servers started at the same
# moment). Without -noreset it would reset as soon as its first client
# leaves, and a window program connecting during that reset ends at once.
start_x_server() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$display_file" 2>/dev/null &
  x_server=$!
  for _ in $(seq 300); do
    [ -s "$display_file" ] && break
    kill -0 "$x_server" 2>/dev/null || { rm -f "$display_file"; echo "FAIL: the virtual X server did not start" >&2; return 1; }
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    kill "$x_server" 2>/dev/null || true
    echo "FAIL: the virtual X server did not take clients within 30 s" >&2
    return 1
  fi
  DISPLAY=:$(tr -dc 0-9 <"$display_file")
  export DISPLAY
  rm -f "$display_file"
}
