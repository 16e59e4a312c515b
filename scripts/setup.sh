#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Does nothing when all is there.
set -euo pipefail

# Each package the build or the tests use is named: with --no-install-recommends nothing comes by chance.
# libclang-rt-14-dev: clang's sanitizer and libFuzzer runtimes, which clang only recommends.
# libarchive-tools: bsdtar, the independent reader of the tar, gzip and LZH test archives.
# libdeflate-dev: the native benchmark's second inflate yardstick; no deliverable links it.
packages=(cmake ninja-build make g++ clang libclang-rt-14-dev libarchive-tools
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386 fonts-wine xvfb xauth x11-apps
  googletest libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev
  libz-mingw-w64-dev p7zip-full python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
