#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that the pieces a desktop
# and a package manager rely on are there and agree with one another: both
# programs, a menu entry whose command and icon resolve, AppStream data, and a
# manual page that renders and holds everything the console's --help says.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
usr=$root/usr
cmake --install "$build" --prefix "$usr" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

entry=$usr/share/applications/tamsorel.desktop
metainfo=$usr/share/metainfo/tamsorel.metainfo.xml
manual=$usr/share/man/man1/tamsorel-console.1.gz
for f in "$usr/bin/tamsorel" "$usr/bin/tamsorel-console"; do [ -x "$f" ] || fail "$f is not installed"; done
for f in "$entry" "$metainfo" "$manual"; do [ -f "$f" ] || fail "$f is not installed"; done

desktop-file-validate "$entry" || fail "desktop-file-validate rejects the menu entry"
appstream-util validate-relax --nonet "$metainfo" >/dev/null || fail "appstream-util rejects the metainfo"

value() { sed -n "s/^$1=//p" "$entry"; }
exec_program=$(value Exec | cut -d' ' -f1)
[ -x "$usr/bin/$exec_program" ] || fail "the menu entry runs '$exec_program', which is not installed"
icon=$(value Icon)
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the menu entry's icon '$icon' is not installed"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the installed menu entry"

# Rendered far wider than any line, so that only the layout's spaces differ
# from --help; any warning of man or groff means a broken page.
page=$(LC_ALL=C.UTF-8 MANWIDTH=2000 man --warnings -l "$manual" 2>"$root/warnings")
[ ! -s "$root/warnings" ] || fail "the manual page renders with warnings: $(cat "$root/warnings")"
flat_page=$(printf '%s' "$page" | tr -d ' \t\n')
while IFS= read -r line; do
  flat_line=$(printf '%s' "$line" | tr -d ' \t')
  [ -z "$flat_line" ] || [[ $flat_page == *"$flat_line"* ]] || fail "the manual page lacks the --help line: $line"
done < <("$usr/bin/tamsorel-console" --help)
# Left-aligned at a terminal's width: justified, the few blanks of a Chinese
# line open into wide gaps. The heading and footer lines are spaced on purpose.
gaps=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" 2>/dev/null | sed '1d;$d' | grep -E '[^ ]   +[^ ]' || true)
[ -z "$gaps" ] || fail "the manual page is justified: $gaps"
[[ $page == *"“合并表.xlsx”"* ]] || fail "the manual page does not describe the .xlsx output"
echo "installed layout OK"
