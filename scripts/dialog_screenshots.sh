#!/usr/bin/env bash
# Takes the screenshots of the window's questions and outcomes from the real
# program on a virtual screen with a window manager, driven by xdotool as a
# user would drive it:
#   docs/question.png            a .csv merge past the .xls rows: the question
#   docs/question_earlier.png    the same with an earlier "合并表.xls" in the folder
#   docs/password_box.png        the password box for an encrypted workbook
#   docs/password_cancelled.png  what Cancel in that box ends in
# The folder shown is FOLDER (made for the shots and removed afterwards, so it
# must not exist yet).
# Usage: scripts/dialog_screenshots.sh [FOLDER]   (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
folder=${1:-/home/会计/2026年/全年流水}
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
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$made"
}
trap cleanup EXIT
mkdir -p "$folder"
# More rows than a .xls sheet holds, and a workbook with an opening password.
/usr/bin/python3 - "$folder" <<'PY'
import sys
with open(f"{sys.argv[1]}/全年.csv", "w", encoding="gbk") as f:
    f.write("交易日期,摘要,金额\n")
    for i in range(70000):
        f.write(f"2026-{i % 12 + 1:02d}-01,转账,{i % 1000}.50\n")
PY
cp tests/corpus/calamine/pass_protected.xlsx "$folder/工资表.xlsx"

display=:$(for n in $(seq 90 130); do [ -e /tmp/.X$n-lock ] || { echo "$n"; break; }; done)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox &
pids+=($!)
sleep 1

(cd "$(dirname "$folder")" && exec env LANG=zh_CN.UTF-8 HOME="$(dirname "$(dirname "$folder")")" \
  QT_QPA_PLATFORM=xcb "$repo/build/tamsorel") &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^TamsorelV1.0$' | head -1)
sleep 0.5

# The folder, picked in the chooser, which opens in the folder above it.
xdotool mousemove --window "$window" 40 78 click 1
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = 选择路径 ] && break
  sleep 0.1
done
chooser=$(xdotool getactivewindow)
sleep 0.5
xdotool mousemove --window "$chooser" 175 75 click 1
sleep 0.3
xdotool key alt+c  # 选择(C)
sleep 0.5

# Waits for the dialog titled $1, shoots it into $2, then presses $3.
shoot() {
  local dialog
  dialog=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -1)
  sleep 0.5
  import -frame -window "$dialog" "$2"
  xdotool windowactivate --sync "$dialog" key "$3"
  sleep 0.5
}

# Positions inside the window: "csv格式合并", "xls格式合并".
xdotool mousemove --window "$window" 140 78 click 1
shoot '超过 .xls 格式上限' docs/question.png Escape
echo "earlier" >"$folder/合并表.xls"
xdotool mousemove --window "$window" 140 78 click 1
shoot '超过 .xls 格式上限' docs/question_earlier.png Escape
xdotool mousemove --window "$window" 240 78 click 1
shoot 输入密码 docs/password_box.png Escape
shoot 错误提醒 docs/password_cancelled.png Return
echo "docs/question.png docs/question_earlier.png docs/password_box.png docs/password_cancelled.png"
