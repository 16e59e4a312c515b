#!/usr/bin/env bash
# members_bench.sh -- many-member archives through the engines' exports, against the floor.
#
#   bash tools/members_bench/members_bench.sh [runs]
#
# Builds nothing: it needs the win32 build in $TK_BUILD_DIR/win32 (default build/win32) with
# tkcall.exe, the two engines and members_floor.exe, or those four in $TK_BENCH_BIN. It makes
# the tree (5,000 files in 50 folders from ../shared/corpus) and a tree of its first file alone
# under $TK_BUILD_DIR/members_bench, then times create, extract and test over both, with the
# status window and quiet. Each time is the best of [runs] (default 3); every run times ours
# and the floor one after the other, so that both see the same load. It prints
#   members op=<op> form=<rel|full> window=<0|1> ours_s=<n> ours1_s=<n> floor_s=<n> floor1_s=<n>
#           ratio=<ours/floor> added_ratio=<(ours-ours1)/(floor-floor1)>
# where the 1 times are those of the one-file tree: the added ratio compares only what the
# further 4,999 members cost, without the fixed cost of a call. Create names its files
# relative to the tree from inside it (rel), or by full paths from outside it (full); the
# floor always opens them by full paths. $TK_BENCH_OPS picks the operations (default
# "create extract test"). The archives stay as OURS-rel.ZIP and OURS-full.ZIP, so that two
# builds' archives can be compared.
# The floor program does the same file calls with the same codec over the same bytes; with
# the window it shows a status window too.
# This is a benchmark, not a test: ctest does not run it.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
ops=${TK_BENCH_OPS:-create extract test}
source "$root/tools/members_bench/members_env.sh"

now() { date +%s.%N; }

make_tree tree
make_tree one 1 1

# One timed run of a command, after a set-up command, in a folder; prints the wall time.
timed() {  # setup folder command...
  eval "$1"
  local dir=$2
  shift 2
  local t0 t1
  t0=$(now)
  (cd "$dir" && timeout 900 wine "$@") >"$work/last.txt" 2>&1
  local rc=$?
  t1=$(now)
  # zip gives 1 on success, unzip 0.
  if [ "$rc" -ne 0 ] && ! tr -d '\r' <"$work/last.txt" | grep -q "^result=1$"; then
    echo "members_bench: $* failed ($rc): $(tr -d '\r' <"$work/last.txt" | tail -n 2)" >&2
  fi
  echo "$t1 - $t0" | bc -l
}

min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

# Times ours and the floor over both trees, $runs times in turn; sets o, o1, f, f1 to the best.
# The commands are given as functions of the tree's name: ours_cmd and floor_cmd print
# "setup<TAB>folder<TAB>argument..." lines, one word per line after the folder.
run_pair() {
  o="" o1="" f="" f1=""
  local t
  for _ in $(seq 1 "$runs"); do
    for which in floor ours; do
      for size in tree one; do
        mapfile -t cmd < <("${which}_cmd" "$size")
        t=$(timed "${cmd[0]}" "${cmd[1]}" "${cmd[@]:2}")
        case $which$size in
          ourstree) o=$(min "$o" "$t") ;;
          oursone) o1=$(min "$o1" "$t") ;;
          floortree) f=$(min "$f" "$t") ;;
          floorone) f1=$(min "$f1" "$t") ;;
        esac
      done
    done
  done
}

line() {  # op form window
  printf "members op=%s form=%s window=%s ours_s=%.2f ours1_s=%.2f floor_s=%.2f floor1_s=%.2f ratio=%.2f added_ratio=%.2f\n" \
    "$1" "$2" "$3" "$o" "$o1" "$f" "$f1" "$(echo "$o / $f" | bc -l)" "$(echo "($o - $o1) / ($f - $f1)" | bc -l)"
}

arc_of() { echo "$work/OURS-$form.ZIP"; }          # the archive of the tree
arc1_of() { echo "$work/OURS1-$form.ZIP"; }        # the archive of the one-file tree
pick() { [ "$1" = tree ] && arc_of || arc1_of; }
out="$work/out"

echo "load: $(uptime | sed 's/.*load average/load average/')"
for op in $ops; do
  case $op in
    create)
      for form in rel full; do
        for q in 1 0; do
          quiet=""; [ $q = 0 ] && quiet="|-q"
          win=""; [ $q = 1 ] && win=window
          ours_cmd() {
            local a
            a=$(pick "$1")
            echo "rm -f '$a'"
            if [ "$form" = rel ]; then
              printf '%s\n' "$work/$1" "$bin/tkcall.exe" zip "-r|-p$quiet|$(winpath "$a")|*.*"
            else
              printf '%s\n' "$work" "$bin/tkcall.exe" zip "-r|-p$quiet|$(winpath "$a")|$(winpath "$work/$1")\\*.*"
            fi
          }
          floor_cmd() {
            echo "rm -f '$work/FLOOR.ZIP'"
            printf '%s\n' "$work" "$bin/members_floor.exe" create "$(winpath "$work/FLOOR.ZIP")" "$(winpath "$work/$1")" 5 $win
          }
          run_pair
          line create "$form" "$q"
        done
      done
      ;;
    extract | test)
      # The archives the engine made by relative names are the ones both sides read.
      form=rel
      for a in "$(arc_of)" "$(arc1_of)"; do
        [ -f "$a" ] || { echo "members_bench: $a is missing; run create first" >&2; exit 1; }
      done
      windows="1 0"; [ "$op" = test ] && windows=1
      for q in $windows; do
        quiet=""; [ $q = 0 ] && quiet="|-q"
        win=""; [ $q = 1 ] && win=window
        if [ "$op" = extract ]; then
          ours_cmd() {
            echo "rm -rf '$out'; mkdir -p '$out'"
            printf '%s\n' "$work" "$bin/tkcall.exe" unzip "-o|-d$quiet|$(winpath "$(pick "$1")")|$(winpath "$out")\\"
          }
          floor_cmd() {
            echo "rm -rf '$out'; mkdir -p '$out'"
            printf '%s\n' "$work" "$bin/members_floor.exe" extract "$(winpath "$(pick "$1")")" "$(winpath "$out")\\" $win
          }
        else
          ours_cmd() { printf '%s\n' ":" "$work" "$bin/tkcall.exe" unzip "-t|$(winpath "$(pick "$1")")"; }
          floor_cmd() { printf '%s\n' ":" "$work" "$bin/members_floor.exe" test "$(winpath "$(pick "$1")")" window; }
        fi
        run_pair
        line "$op" rel "$q"
      done
      ;;
    *) echo "members_bench: unknown operation $op" >&2; exit 2 ;;
  esac
done
echo "load: $(uptime | sed 's/.*load average/load average/')"
