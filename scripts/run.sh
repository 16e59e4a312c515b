#!/usr/bin/env bash
# run.sh -- installs what is needed, builds the manager and starts it under Wine:
#   scripts/run.sh [archive]
# On the user's display it runs until closed. Without a display it runs on Xvfb, saves a
# screenshot of the frame as a PNG, prints its path and ends the manager.
# Linux paths are handed to the manager as Wine sees them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build/win32" --target tk53intl tkkbdtrp tk5dintl tk53nti1 tk53nti2

# The program folder: the manager with its engines and what it starts.
program="$build/run/Tamrik"
mkdir -p "$program"
for f in TK53INTL.EXE TK53NTI1.DLL TK53NTI2.DLL TK5DINTL.DLL tkkbdtrp.exe; do
  cp "$build/win32/bin/$f" "$program/"
done

headless=1
if [ -n "${DISPLAY:-}" ] && xwd -root -silent >/dev/null 2>&1; then headless=0; fi
[ "$headless" = 1 ] && unset DISPLAY

source "$root/scripts/wine-env.sh"
tk_wine_setup "$build"
trap tk_wine_teardown EXIT

archive=${1:-$root/../shared/fixtures/zip/pkzip/PKZ204E0.ZIP}
args=()
[ -n "$archive" ] && args=("$(winepath -w "$(realpath "$archive")")")
cd "$(dirname "$(realpath "$archive")")"

if [ "$headless" = 0 ]; then
  wine "$program/TK53INTL.EXE" "${args[@]}"
  exit 0
fi

wine "$program/TK53INTL.EXE" "${args[@]}" &
manager=$!
sleep 8  # the splash closes after three seconds
shot="$build/run/tk53intl.png"
xwd -root -silent > "$build/run/screen.xwd"
python3 "$root/tools/screenshot/xwd_to_png.py" "$build/run/screen.xwd" "$shot"
rm -f "$build/run/screen.xwd"
echo "screenshot: $shot"
wineserver -k >/dev/null 2>&1 || true
wait "$manager" 2>/dev/null || true
