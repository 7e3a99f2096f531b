#!/usr/bin/env bash
# Cross-builds the libraries the Windows build needs, from Debian's own source
# packages, into the cache folder given as $1: static zlib, nettle, libxml2,
# ISA-L and xxHash's header, with libzip and GoogleTest for the tests, under
# sysroot/; Qt (Core, Gui, Widgets, the qwindows plugin) under qt/, and Qt's
# Chinese translations under qt/translations.
# Each part is built once: a stamp file marks it done, and later runs skip it.
set -euo pipefail
shopt -s inherit_errexit
cache=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$here/packaging/windows/toolchain.cmake
sysroot=$cache/sysroot
qt=$cache/qt
src=$cache/src
mkdir -p "$sysroot" "$qt" "$src"
host=x86_64-w64-mingw32
cc=$host-gcc-posix
jobs=$(nproc)
export TAMSOREL_WIN_SYSROOT=$sysroot

# apt-get source needs the deb-src lines of the archive the machine already
# uses; they are added once, beside its own list.
ensure_deb_src() {
  if apt-get source --download-only --print-uris zlib >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "没有找到 $list，无法添加 deb-src 源" >&2; exit 1; }
  # Only the main archive: the security archive does not serve its sources.
  awk 'BEGIN{RS="";ORS="\n\n"} /URIs: http:\/\/deb.debian.org\/debian\n/' "$list" |
    sed -e 's/^Types: deb$/Types: deb-src/' -e 's/^Suites: .*/Suites: bookworm/' \
      > /etc/apt/sources.list.d/tamsorel-deb-src.sources
  apt-get update -q
}

# Unpacks Debian's source package NAME (with Debian's patches applied) into
# $src/NAME and prints that folder.
unpack() {
  local name=$1 dir=$src/$1
  if [ ! -d "$dir" ]; then
    local dl=$src/download-$name
    rm -rf "$dl" && mkdir -p "$dl"
    (cd "$dl" && apt-get source --download-only "$name" >/dev/null)
    local dsc
    dsc=$(ls "$dl"/*.dsc | head -n1)
    dpkg-source --no-check -x "$dsc" "$dir.tmp" >/dev/null
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

done_already() { [ -f "$cache/stamps/$1" ]; }
mark_done() { mkdir -p "$cache/stamps" && touch "$cache/stamps/$1"; }

build_zlib() {
  done_already zlib && return
  local d; d=$(unpack zlib)
  (cd "$d" && make distclean >/dev/null 2>&1 || true
   CHOST=$host CC=$cc AR=$host-ar RANLIB=$host-ranlib ./configure --static --prefix="$sysroot" >/dev/null
   make -j"$jobs" libz.a >/dev/null && make install >/dev/null)
  mark_done zlib
}

build_nettle() {
  done_already nettle && return
  local d; d=$(unpack nettle)
  # A Debian patch leaves make wanting autoheader; the generated files are current.
  (cd "$d" && touch config.h.in stamp-h.in
   ./configure --host=$host CC=$cc --prefix="$sysroot" --disable-public-key --disable-shared \
     --disable-documentation --disable-openssl >/dev/null
   make -j"$jobs" >/dev/null && make install >/dev/null)
  mark_done nettle
}

build_libxml2() {
  done_already libxml2 && return
  local d; d=$(unpack libxml2)
  # Debian's patches touch Makefile.am: refresh the generated files' times in
  # the order make checks them rather than running autoreconf.
  (cd "$d" && touch aclocal.m4 && sleep 1 && touch configure && sleep 1 && touch config.h.in &&
   find . -name Makefile.in -exec touch {} + &&
   ./configure --host=$host CC=$cc --prefix="$sysroot" --enable-static --disable-shared --without-python \
     --without-iconv --without-icu --without-http --without-ftp --without-zlib --without-lzma \
     --without-readline --without-history >/dev/null
   make -j"$jobs" libxml2.la >/dev/null && make install-libLTLIBRARIES install-data >/dev/null 2>&1 ||
   make -j"$jobs" install >/dev/null)
  mark_done libxml2
}

build_isal() {
  done_already isal && return
  local d; d=$(unpack libisal)
  (cd "$d" && make -f Makefile.unx arch=mingw CC=$cc AR=$host-ar AS=nasm -j"$jobs" lib isa-l.h >/dev/null
   mkdir -p "$sysroot/lib" "$sysroot/include/isa-l"
   cp bin/isa-l.a "$sysroot/lib/libisal.a"
   cp isa-l.h "$sysroot/include/"
   cp include/*.h "$sysroot/include/isa-l/")
  mark_done isal
}

# libzip is only for the tests, which write .xlsx packages with it; without
# encryption or other compressors, none of which they use.
build_libzip() {
  done_already libzip && return
  local d; d=$(unpack libzip)
  cmake -S "$d" -B "$d/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DZLIB_ROOT="$sysroot" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$d/build-win" -j"$jobs" >/dev/null
  cmake --install "$d/build-win" >/dev/null
  mark_done libzip
}

# xxHash is used as a header only (XXH_INLINE_ALL): nothing to compile.
build_xxhash() {
  done_already xxhash && return
  local d; d=$(unpack xxhash)
  mkdir -p "$sysroot/include" && cp "$d/xxhash.h" "$sysroot/include/"
  mark_done xxhash
}

build_gtest() {
  done_already gtest && return
  local d; d=$(unpack googletest)
  cmake -S "$d" -B "$d/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF -DCMAKE_INSTALL_PREFIX="$sysroot" >/dev/null
  cmake --build "$d/build-win" -j"$jobs" >/dev/null
  cmake --install "$d/build-win" >/dev/null
  mark_done gtest
}

# Qt for Windows: Core, Gui, Widgets and the qwindows platform plugin, nothing
# more. Its host tools (moc, rcc, uic) come from Debian's own Qt of the same
# version, found through -qt-host-path.
build_qt() {
  done_already qt && return
  local d; d=$(unpack qt6-base)
  local b=$d/build-win
  mkdir -p "$b"
  # -no-feature-tabletevent: Debian's tarball drops the wintab headers that the
  # plugin's tablet code includes. Direct2D stays on: the plugin's DirectWrite
  # font database is built only with it.
  # A build cut short resumes where it stopped: configured once, ninja then
  # builds only what is missing.
  [ -f "$b/build.ninja" ] ||
  (cd "$b" && "$d/configure" -prefix "$qt" -xplatform win32-g++ -qt-host-path /usr \
     -release -shared -nomake tests -nomake examples \
     -no-opengl -no-dbus -no-icu -no-zstd -no-glib \
     -qt-zlib -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype -qt-pcre -qt-doubleconversion \
     -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-testlib \
     -no-feature-xml -no-feature-concurrent -no-feature-androiddeployqt \
     -no-feature-tabletevent -no-feature-vulkan \
     -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$cache/qt-configure.log" 2>&1)
  (cd "$b" && nice ninja -j"$jobs" >"$cache/qt-build.log" 2>&1 && cmake --install . >/dev/null)
  mark_done qt
}

# Qt's translations are data, the same file on every platform, and Debian
# does not serve their source package: the .qm that Debian's
# qt6-translations-l10n installs for Linux serves Windows as it is.
build_translations() {
  done_already translations && return
  mkdir -p "$qt/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$qt/translations/"
  mark_done translations
}

ensure_deb_src
t0=$(date +%s)
for part in zlib nettle libxml2 isal libzip xxhash gtest translations qt; do
  s=$(date +%s)
  "build_$part"
  echo "windows deps: $part ready ($(( $(date +%s) - s )) s)"
done
echo "windows deps: all ready in $(( $(date +%s) - t0 )) s"
