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
folder=${1:-/home/会计/2026年/全年流水}
source scripts/lib/virtual_screen.sh
# More rows than a .xls sheet holds, and a workbook with an opening password.
/usr/bin/python3 - "$folder" <<'PY'
import sys
with open(f"{sys.argv[1]}/全年.csv", "w", encoding="gbk") as f:
    f.write("交易日期,摘要,金额\n")
    for i in range(70000):
        f.write(f"2026-{i % 12 + 1:02d}-01,转账,{i % 1000}.50\n")
PY
cp tests/corpus/calamine/pass_protected.xlsx "$folder/工资表.xlsx"

start_window
pick_folder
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
