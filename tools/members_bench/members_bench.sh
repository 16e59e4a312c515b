#!/usr/bin/env bash
# members_bench.sh -- many-member archives through the engines' exports, against the floor.
#
#   bash tools/members_bench/members_bench.sh [runs]
#
# Builds nothing: it needs the win32 build in $TK_BUILD_DIR/win32 (default build/win32) with
# tkcall.exe, the two engines and members_floor.exe. It makes the tree (5,000 files in 50
# folders from ../shared/corpus) under $TK_BUILD_DIR/members_bench, then times create, extract
# and test, with the status window and quiet, each the best of [runs] (default 3), and prints
#   members op=<create|extract|test> window=<0|1> ours_s=<n> floor_s=<n> ratio=<ours/floor>
# The floor program does the same file calls with the same codec over the same bytes; with
# the window it shows a status window too.
# This is a benchmark, not a test: ctest does not run it.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TK_BUILD_DIR:-$root/build}
runs=${1:-3}
bin=$build/win32/bin
work=$build/members_bench
corpus=${TK_CORPUS:-$root/../shared/corpus}
for f in tkcall.exe TK53NTI1.DLL TK53NTI2.DLL members_floor.exe; do
  [ -f "$bin/$f" ] || { echo "members_bench: $bin/$f is missing; build the win32 tree first" >&2; exit 1; }
done

source "$root/scripts/wine-env.sh"
tk_wine_setup "$build" || exit 1

winpath() { echo "Z:$1" | tr / '\\'; }
now() { date +%s.%N; }

mkdir -p "$work"
if [ ! -f "$work/tree.done" ]; then
  rm -rf "$work/tree"
  python3 "$root/tools/members_bench/make_tree.py" "$corpus" "$work/tree" || exit 1
  touch "$work/tree.done"
fi
tree=$(winpath "$work/tree")
arc="$work/OURS.ZIP"
floor_arc="$work/FLOOR.ZIP"
out="$work/out"

# Runs one command $runs times after a set-up command, in the tree (so that the stored names
# are DIR00/F0000.TXT and the like); prints the best wall time.
best_of() {
  local setup=$1
  shift
  local best=""
  for _ in $(seq 1 "$runs"); do
    eval "$setup"
    local t0 t1
    t0=$(now)
    (cd "$work/tree" && timeout 900 wine "$@") >"$work/last.txt" 2>&1
    local rc=$?
    t1=$(now)
    # zip gives 1 on success, unzip 0.
    if [ "$rc" -ne 0 ] && ! tr -d '\r' <"$work/last.txt" | grep -q "^result=1$"; then
      echo "members_bench: $* failed ($rc): $(tr -d '\r' <"$work/last.txt" | tail -n 2)" >&2
    fi
    local t
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf "%.2f" "$best"
}

line() {  # op window ours floor
  printf "members op=%s window=%s ours_s=%s floor_s=%s ratio=%.2f\n" "$1" "$2" "$3" "$4" "$(echo "$3 / $4" | bc -l)"
}

warc=$(winpath "$arc")
wout=$(winpath "$out")\\

echo "load: $(uptime | sed 's/.*load average/load average/')"
# With the window the floor shows one too, started from the same 500 ms timer (see members_floor.cpp).
for q in 1 0; do
  quiet=""; [ $q = 0 ] && quiet="|-q"
  win=""; [ $q = 1 ] && win=window
  f=$(best_of "rm -f '$floor_arc'" "$bin/members_floor.exe" create "$(winpath "$floor_arc")" "$tree" 5 $win)
  o=$(best_of "rm -f '$arc'" "$bin/tkcall.exe" zip "-r|-p$quiet|$warc|*.*")
  line create $q "$o" "$f"
done
# The archive the engine made is the one both sides extract and test.
for q in 1 0; do
  quiet=""; [ $q = 0 ] && quiet="|-q"
  win=""; [ $q = 1 ] && win=window
  f=$(best_of "rm -rf '$out'; mkdir -p '$out'" "$bin/members_floor.exe" extract "$warc" "$wout" $win)
  o=$(best_of "rm -rf '$out'; mkdir -p '$out'" "$bin/tkcall.exe" unzip "-o|-d$quiet|$warc|$wout")
  line extract $q "$o" "$f"
done
f=$(best_of ":" "$bin/members_floor.exe" test "$warc" window)
o=$(best_of ":" "$bin/tkcall.exe" unzip "-t|$warc")
line test 1 "$o" "$f"
echo "load: $(uptime | sed 's/.*load average/load average/')"
