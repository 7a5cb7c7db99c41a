#!/usr/bin/env bash
# Installs every Debian package that the build, the client and the tests need.
# Idempotent and quiet when everything is already there. Pass --fuzz for the fuzzing compiler,
# --bench for what only the hand-run comparisons need (bench/compare_all.py), never the tests.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libicu-dev libpcre2-dev libpng-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev
  xvfb openbox xdotool wmctrl trayer x11-utils imagemagick dbus dbus-bin
  python3 python3-gi python3-dbus gir1.2-gtk-3.0 gir1.2-webkit2-4.1
  fonts-wqy-microhei  # the tray menu and the pages are in Chinese; the smallest CJK font
  desktop-file-utils  # the autostart tests check every desktop entry they write
  libxml2-dev  # the toast tests read the toast document back with a real XML parser
  dunst  # a real notification server for the notification tests, driven by dunstctl
  # The Windows build: the cross compiler with POSIX threads, Wine to run its tests, and tools
  # that read its resources back.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 wine icoutils python3-pefile
)
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
    --bench) packages+=(chromium valgrind) ;;  # the browser arm; instruction counts
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done
command -v node >/dev/null 2>&1 || packages+=(nodejs)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
