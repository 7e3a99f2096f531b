#!/usr/bin/env bash
# Takes the README's screenshots from the real program on a virtual screen
# with a window manager, driven by xdotool as a user would drive it:
#   docs/chooser.png  the folder chooser, in Chinese
#   docs/window.png   the window in the middle of a merge, showing its progress
# The folder shown is FOLDER (made for the shots and removed afterwards, so it
# must not exist yet); a neutral one by default, not a temporary path.
# Usage: scripts/screenshots.sh [FOLDER]   (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
folder=${1:-/home/会计/2026年/十二月份银行对账单明细}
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
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  rm -rf "$made"
}
trap cleanup EXIT
mkdir -p "$folder"
# Sixty bank statements with enough cells that a merge lasts long enough to be seen.
/usr/bin/python3 - "$folder" <<'EOF'
import sys
row = ",".join(str(i * 7 % 1000) for i in range(200)) + "\n"
header = "交易日期,摘要," + ",".join(f"金额{i}" for i in range(198)) + "\n"
for month in range(1, 61):
    with open(f"{sys.argv[1]}/对账单{month:02d}.csv", "w", encoding="gbk") as f:
        f.write(header + row * 1000)
EOF

display=:$(for n in $(seq 90 130); do [ -e /tmp/.X$n-lock ] || { echo "$n"; break; }; done)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox &
pids+=($!)
sleep 1

# The chooser opens in the program's working folder, where the month's folder lies.
# HOME two levels up (/home/会计 by default), so that the chooser's side bar
# shows that name and not the account taking the shots.
(cd "$(dirname "$folder")" && exec env LANG=zh_CN.UTF-8 HOME="$(dirname "$(dirname "$folder")")" \
  QT_QPA_PLATFORM=xcb "$repo/build/tamsorel") &
app=$!
pids+=("$app")
window=$(xdotool search --sync --onlyvisible --name '^TamsorelV1.0$' | head -1)
sleep 0.5

# Positions inside the window: the folder button and "csv格式合并".
xdotool mousemove --window "$window" 40 78 click 1
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = 选择路径 ] && break
  sleep 0.1
done
chooser=$(xdotool getactivewindow)
sleep 0.5
# The one folder listed, picked by a click on its row.
xdotool mousemove --window "$chooser" 175 75 click 1
sleep 0.5
import -frame -window "$chooser" docs/chooser.png
xdotool key alt+c  # 选择(C)
sleep 0.5

xdotool mousemove --window "$window" 140 78 click 1
# Slowed down by turns of pausing, so that the shot lands in the middle of
# the merge; the screen keeps what the window last painted.
for _ in $(seq 40); do
  kill -CONT "$app"; sleep 0.01; kill -STOP "$app"; sleep 0.05
done
import -frame -window "$window" docs/window.png
kill -CONT "$app"
echo "docs/chooser.png docs/window.png"
