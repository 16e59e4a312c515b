#!/usr/bin/env bash
# test.sh -- sets up the machine, builds both builds, and runs every test (Win32 ones under Wine).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh" || { echo "setup failed" >&2; exit 1; }
source "$root/scripts/wine-env.sh"

native_cc=()
command -v clang++ >/dev/null && native_cc=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake -S "$root" -B "$build/native" -G Ninja "${native_cc[@]}" >/dev/null || exit 1
cmake --build "$build/native" || exit 1
cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
cmake --build "$build/win32" || exit 1

tk_wine_setup "$build" fresh || exit 1
trap tk_wine_teardown EXIT

status=0
summary=()
# Under Wine, at most eight programs at once.
jobs=$(nproc)
for b in native win32; do
  log="$build/$b/ctest.log"
  if [ "$b" = win32 ]; then
    [ "$jobs" -gt 8 ] && jobs=8
  fi
  (cd "$build/$b" && ctest --output-on-failure --timeout 300 -j "$jobs") 2>&1 | tee "$log"
  # Every test passes at the first try or the run fails: no rerun hides a race.
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  summary+=("$b: $(grep -E 'tests passed|tests failed out of' "$log" | tail -n 1)")
done

passed=0 failed=0
for b in native win32; do
  line=$(grep -E 'tests failed out of' "$build/$b/ctest.log" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*, ([0-9]+) tests failed.*/\1/' <<<"$line")
  [ -n "$total" ] && [ -n "$bad" ] || { status=1; continue; }
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo
printf '%s\n' "${summary[@]}"
echo "total: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ] || status=1
exit $status
