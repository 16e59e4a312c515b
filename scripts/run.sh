#!/usr/bin/env bash
# run.sh -- installs what is needed, builds the Windows deliverables and runs the main job.
# Until the manager exists that is one unzip engine call through the caller program:
#   scripts/run.sh [archive.zip] [output-folder] [extra unzip options, e.g. -t]
# Linux paths are handed to the engine as Wine sees them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build/win32" --target tk53nti1 tkcall

source "$root/scripts/wine-env.sh"
tk_wine_setup "$build"
trap tk_wine_teardown EXIT

archive=${1:-$root/../shared/fixtures/zip/pkzip/PKZ204E0.ZIP}
out=${2:-$build/run-out}
mkdir -p "$out"
shift $(( $# > 2 ? 2 : $# ))
text="-o"
for opt in "$@"; do text="$text|$opt"; done
text="$text|$(winepath -w "$(realpath "$archive")")|$(winepath -w "$(realpath "$out")")\\"
echo "unzip $text"
wine "$build/win32/bin/tkcall.exe" unzip "$text"
