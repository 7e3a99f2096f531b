# Sourced by the screenshot scripts: the program's window on a virtual screen
# with a window manager, in a folder made for the shots, driven by xdotool as
# a user would drive it. Everything it starts, and the folder, goes at exit.
# The caller has cd'd to the checkout and set `folder`.

repo=$PWD
source scripts/lib/x_server.sh
scripts/setup.sh xvfb openbox xdotool imagemagick x11-utils
[ -x build/tamsorel ] || scripts/build.sh build
if [ -e "$folder" ]; then
  echo "$folder 已经存在；请给一个还不存在的文件夹" >&2
  exit 2
fi

pids=()
made=$folder
while [ ! -e "$(dirname "$made")" ]; do made=$(dirname "$made"); done
cleanup() {
  # A program paused to be shot mid-merge must go on before it can end.
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  rm -rf "$made"
}
trap cleanup EXIT
mkdir -p "$folder"

# Starts the screen, the window manager and the window, whose chooser opens in
# the folder above `folder`. HOME two levels up (/home/会计 by default), so
# that the chooser's side bar shows that name and not the account taking the
# shots. Sets `app` (its process) and `window`.
start_window() {
  start_x_server
  pids+=("$x_server")
  openbox &
  pids+=($!)
  sleep 1
  (cd "$(dirname "$folder")" && exec env LANG=zh_CN.UTF-8 HOME="$(dirname "$(dirname "$folder")")" \
    QT_QPA_PLATFORM=xcb "$repo/build/tamsorel") &
  app=$!
  pids+=("$app")
  window=$(xdotool search --sync --onlyvisible --name '^TamsorelV1.0$' | head -1)
  sleep 0.5
}

# Opens the chooser from the window's folder button and clicks the one folder
# it lists. Sets `chooser`; "选择(C)" (alt+c) is the caller's to press.
pick_folder() {
  xdotool mousemove --window "$window" 40 78 click 1
  for _ in $(seq 50); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = 选择路径 ] && break
    sleep 0.1
  done
  chooser=$(xdotool getactivewindow)
  sleep 0.5
  xdotool mousemove --window "$chooser" 175 75 click 1
  sleep 0.5
}
