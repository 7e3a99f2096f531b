#!/usr/bin/env bash
# Builds 合并表 for 64-bit Windows on Debian 12 and packs it into an installer:
# installs what is missing, cross-builds the libraries from Debian's source
# packages once into a cache folder (TAMSOREL_WINDOWS_CACHE, default
# ~/.cache/tamsorel-windows), cross-builds both programs and the tests, runs
# the tests under Wine, and builds the NSIS installer, whose path is the last
# line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${TAMSOREL_WINDOWS_CACHE:-$HOME/.cache/tamsorel-windows}
build=$root/build-windows
mkdir -p "$cache"
started=$(date +%s)

scripts/setup.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nasm m4 ninja-build \
  qt6-base-dev-tools qt6-l10n-tools wine64 nsis dpkg-dev icoutils librsvg2-bin fonts-noto-cjk xvfb

scripts/windows/deps.sh "$cache"
scripts/windows/build.sh "$cache" "$build"
scripts/windows/test.sh "$build"

# What the installer carries: both programs, the Qt and runtime DLLs they
# load, the platform and style plugins, Qt's Chinese translations and the icon.
stage=$build/stage
rm -rf "$stage" && mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
qt=$cache/qt
gcc_dlls=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp "$build/tamsorel.exe" "$build/tamsorel-console.exe" "$stage/"
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$stage/"
cp "$gcc_dlls/libstdc++-6.dll" "$gcc_dlls/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/translations/qtbase_zh_CN.qm" "$stage/translations/"
find "$stage" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded
scripts/windows/icon.sh packaging/tamsorel.svg "$stage/tamsorel.ico"

# One File line per file to install, one Delete line per file to remove.
(cd "$stage" && find . -type f | sort | sed 's|^\./||') > "$build/installed-files.txt"
awk -v stage="$stage" '{d=$0; if (!sub(/\/[^\/]*$/, "", d)) d=""; gsub("/", "\\", d);
      printf "SetOutPath \"$INSTDIR%s%s\"\nFile \"%s/%s\"\n", (d == "" ? "" : "\\"), d, stage, $0}' \
  "$build/installed-files.txt" > "$build/files.nsh"
awk '{f=$0; gsub("/", "\\", f); printf "Delete \"$INSTDIR\\%s\"\n", f}' "$build/installed-files.txt" > "$build/unfiles.nsh"

version=$(sed -n 's/^project(tamsorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$build/tamsorel-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DSTAGE="$stage" -DFILES="$build/files.nsh" -DUNFILES="$build/unfiles.nsh" \
  -DVERSION="$version" -DOUT="$installer" packaging/windows/installer.nsi >/dev/null
echo "windows: done in $(( $(date +%s) - started )) s; installer $(du -h "$installer" | cut -f1)"
echo "$installer"
