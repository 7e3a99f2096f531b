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
folder=${1:-/home/会计/2026年/十二月份银行对账单明细}
source scripts/lib/virtual_screen.sh
# Sixty bank statements with enough cells that a merge lasts long enough to be seen.
/usr/bin/python3 - "$folder" <<'EOF'
import sys
row = ",".join(str(i * 7 % 1000) for i in range(200)) + "\n"
header = "交易日期,摘要," + ",".join(f"金额{i}" for i in range(198)) + "\n"
for month in range(1, 61):
    with open(f"{sys.argv[1]}/对账单{month:02d}.csv", "w", encoding="gbk") as f:
        f.write(header + row * 1000)
EOF

# The chooser opens in the program's working folder, where the month's folder lies.
start_window
pick_folder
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
