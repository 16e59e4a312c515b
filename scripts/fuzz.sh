#!/usr/bin/env bash
# fuzz.sh -- runs the libFuzzer targets for longer than the test suite does.
#   scripts/fuzz.sh [seconds-each] [name-filter]     (defaults: 300, every target)
# Each target keeps its corpus in build/native/fuzz-corpus/<name>, so runs build on each other.
# TK_FUZZ_JOBS=N runs N targets at once, each printing into build/native/fuzz-logs/<name>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TK_BUILD_DIR:-$root/build}
seconds=${1:-300}
filter=${2:-}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native"

jobs=${TK_FUZZ_JOBS:-1}
logs="$build/native/fuzz-logs"
mkdir -p "$logs"

run_one() {
  local fuzzer=$1 name
  name=$(basename "$fuzzer")
  local corpus="$build/native/fuzz-corpus/$name"
  mkdir -p "$corpus"
  local dict=()
  for d in "$root"/tests/fuzz/*.dict "$root"/tests/fuzz/*/*.dict; do
    [ -f "$d" ] && [[ "$(basename "$d" .dict)" == *"${name#fuzz_}"* ]] && dict=(-dict="$d")
  done
  local seeds=()
  [ "$name" = fuzz_zipdir ] && seeds=("$root/../shared/fixtures/zip/other")
  [ "$name" = fuzz_manager_listing ] && seeds=("$root/../shared/fixtures/zip/pkzip" "$root/../shared/fixtures/arj")
  for d in "$root"/tests/*/fuzz_seeds/"$name"; do [ -d "$d" ] && seeds+=("$d"); done
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${dict[@]}" "$corpus" "${seeds[@]}"
}

status=0
pids=() names=()
while IFS= read -r fuzzer; do
  [ -n "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  if [ "$jobs" -le 1 ]; then
    run_one "$fuzzer" || status=1
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$fuzzer" >"$logs/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done <<<"$(find "$build/native" -maxdepth 4 -type f -perm -u+x -name 'fuzz_*' | sort)"
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then r=passed; else r=FAILED; status=1; fi
  echo "${names[$i]}: $r, $(grep -Eo '^#[0-9]+' "$logs/${names[$i]}.log" | tail -n 1 | tr -d '#') runs"
done
exit $status
