#!/usr/bin/env bash
# Builds the libraries that the Windows build links and Windows itself does not offer (PCRE2,
# libpng, brotli; libxml2 for the toast tests) from Debian's source packages with mingw-w64, into
# build/mingw-deps/prefix.
# zlib comes from Debian's own mingw-w64 package; nlohmann-json and ICU's headers are the
# system's. Cached: a library is built again only when its Debian version changes.
set -euo pipefail
cd "$(dirname "$0")/.."

root="$PWD/build/mingw-deps"
prefix="$root/prefix"
toolchain="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake"
packages=(pcre2 libpng1.6 brotli libxml2)
mkdir -p "$root/apt/lists/partial" "$root/src" "$prefix/include"

# Header-only or header-only-for-us parts of the system, reached without putting /usr/include
# (the Linux C library's headers) on the cross compiler's path.
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sfn /usr/include/unicode "$prefix/include/unicode"

# Debian's source index in a private apt state, so the machine's own sources stay as they are.
apt_options=(
  -o "Dir::Etc::SourceList=$root/apt/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$root/apt/lists" -o "Dir::Cache=$root/apt/cache"
  -o "APT::Sandbox::User=root"
)
if [[ ! -f "$root/apt/sources.list" ]]; then
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$root/apt/sources.list"
fi
if [[ ! -f "$root/apt/updated" ]]; then
  apt-get "${apt_options[@]}" update -qq
  touch "$root/apt/updated"
fi

source_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

build_cmake() {  # <source dir> <name> <cmake options...>
  local source=$1 name=$2
  shift 2
  cmake -S "$source" -B "$root/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
  cmake --build "$root/build-$name" -j6 >/dev/null
  cmake --install "$root/build-$name" >/dev/null
}

for package in "${packages[@]}"; do
  version=$(source_version "$package")
  stamp="$root/$package.built"
  [[ -f "$stamp" && "$(cat "$stamp")" == "$version" ]] && continue
  echo "mingw-w64: building $package $version"
  rm -rf "$root/src/$package"
  mkdir -p "$root/src/$package"
  (cd "$root/src/$package" && apt-get "${apt_options[@]}" source -qq "$package=$version" >/dev/null 2>&1)
  source=$(find "$root/src/$package" -mindepth 1 -maxdepth 1 -type d | head -1)
  case "$package" in
    pcre2)
      build_cmake "$source" pcre2 -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
        -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_SUPPORT_UNICODE=ON
      # A static PCRE2 must be told so at every include, or its functions are taken for imports.
      sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-8.pc" ;;
    libpng1.6)
      build_cmake "$source" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include ;;
    brotli)
      build_cmake "$source" brotli -DBROTLI_DISABLE_TESTS=ON
      # Brotli 1.0 builds its DLLs whatever it is told; only the static archives are kept, under
      # the names its pkg-config files give.
      for part in common dec enc; do
        mv -f "$prefix/lib/libbrotli$part-static.a" "$prefix/lib/libbrotli$part.a"
        rm -f "$prefix/lib/libbrotli$part.dll.a" "$prefix/bin/libbrotli$part.dll"
      done ;;
    libxml2)
      build_cmake "$source" libxml2 -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICONV=OFF \
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICU=OFF \
        -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_THREADS=ON ;;
  esac
  echo "$version" >"$stamp"
done

# Everything links statically, so what a library needs privately its users need too.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
  sed -i 's/^Requires\.private:/Requires:/' "$pc"
  private=$(sed -n 's/^Libs\.private: *//p' "$pc")
  if [[ -n "${private// /}" ]]; then
    sed -i -e "s|^Libs: \(.*\)$|Libs: \1 $private|" -e '/^Libs\.private:/d' "$pc"
  fi
done
