#!/usr/bin/env bash
# fuzz.sh -- runs the libFuzzer targets for longer than the test suite does.
#   scripts/fuzz.sh [seconds-each] [name-filter]     (defaults: 300, every target)
# Each target keeps its corpus in build/native/fuzz-corpus/<name>, so runs build on each other.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}
seconds=${1:-300}
filter=${2:-}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native"

status=0
while IFS= read -r fuzzer; do
  name=$(basename "$fuzzer")
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  corpus="$build/native/fuzz-corpus/$name"
  mkdir -p "$corpus"
  dict=()
  for d in "$root"/tests/fuzz/*.dict "$root"/tests/fuzz/*/*.dict; do
    [ -f "$d" ] && [[ "$(basename "$d" .dict)" == *"${name#fuzz_}"* ]] && dict=(-dict="$d")
  done
  seeds=()
  [ "$name" = fuzz_zipdir ] && seeds=("$root/../shared/fixtures/zip/other")
  [ "$name" = fuzz_manager_listing ] && seeds=("$root/../shared/fixtures/zip/pkzip" "$root/../shared/fixtures/arj")
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${dict[@]}" "$corpus" "${seeds[@]}" || status=1
done < <(find "$build/native" -maxdepth 4 -type f -perm -u+x -name 'fuzz_*' | sort)
exit $status
