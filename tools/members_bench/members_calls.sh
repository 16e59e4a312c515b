#!/usr/bin/env bash
# members_calls.sh -- what each further member costs in requests to the wineserver, ours against
# the floor: a count that the machine's load does not change, beside members_bench.sh's times.
#
#   bash tools/members_bench/members_calls.sh
#
# Needs what members_bench.sh needs (the win32 build, or $TK_BENCH_BIN). It makes a tree of 20
# files in 2 folders and the one-file tree under $TK_BUILD_DIR/members_bench, restarts this
# prefix's wineserver with its request trace on, and runs create (full paths), extract and
# test over both trees, ours and the floor, all with the status window. For every run it counts
# the requests of all threads but those that stay (the desktop's, busy before the runs), and
# prints per further member ((20-file run - one-file run) / 19):
#   calls op=<op> who=<ours|floor> per_member=<n> <request>=<n> ...
# File requests (create_file, get_handle_fd, close_handle, get_directory_cache_entry) are what
# a member's file calls cost; window requests (paints of the status line) go by time.
# This is a benchmark, not a test: ctest does not run it.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/members_bench/members_env.sh"
make_tree calls20 2 10 >/dev/null
make_tree one 1 1 >/dev/null

# The prefix's server again, with every request in its log; then the desktop and its keeper
# as the setup starts them.
log=$work/server.log
if [ -n "$TK_KEEPER_PID" ]; then
  kill "$TK_KEEPER_PID" 2>/dev/null
  wait "$TK_KEEPER_PID" 2>/dev/null
  TK_KEEPER_PID=""
fi
wineserver -k
wineserver -w
wineserver -d1 -f -p 2>"$log" &
# Its socket lies in a folder named by the prefix's device and inode.
server_dir=server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
up() { for s in /tmp/.wine-"$(id -u)"/"$server_dir"/socket /tmp/wine-*/"$server_dir"/socket; do [ -S "$s" ] && return 0; done; return 1; }
for _ in $(seq 1 100); do up && break; sleep 0.1; done
up || { echo "members_calls: the tracing wineserver did not start" >&2; exit 1; }
sleep 0.5
tk_wine_setup "$build" || exit 1
# The threads that stay (desktop, services, keeper) are those busy while nothing else runs;
# a finished run's thread ids may come again, so only these are left out of the counts.
idle_from=$(wc -l <"$log")
sleep 3
tail -n +"$((idle_from + 1))" "$log" | awk '{print $1}' | sort -u >"$work/old_threads.txt"

# Runs a command and counts the requests of its new threads into $work/calls_<name>.txt.
count() {  # name command...
  local name=$1
  shift
  local from
  from=$(wc -l <"$log")
  (cd "$work" && timeout 900 wine "$@") >/dev/null 2>&1
  sleep 0.5
  tail -n +"$((from + 1))" "$log" >"$work/slice.txt"
  awk 'NR == FNR { old[$1] = 1; next }
       !($1 in old) && match($0, /^[0-9a-f]+: [a-z_]+\( /) { split($2, r, "("); n[r[1]]++ }
       END { for (k in n) print k, n[k] }' "$work/old_threads.txt" "$work/slice.txt" >"$work/calls_$name.txt"
}

per_member() {  # op who
  awk -v op="$1" -v who="$2" '
    FNR == 1 { f++ }
    f == 1 { big[$1] = $2; next }
    { small[$1] = $2 }
    END {
      for (k in big) all[k] = 1
      for (k in small) all[k] = 1
      total = 0
      for (k in all) { d[k] = (big[k] - small[k]) / 19; total += d[k] }
      line = sprintf("calls op=%s who=%s per_member=%.1f", op, who, total)
      n = 0
      for (k in d) keys[++n] = k
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (d[keys[j]] > d[keys[i]]) { t = keys[i]; keys[i] = keys[j]; keys[j] = t }
      for (i = 1; i <= n && i <= 8; i++) if (d[keys[i]] >= 0.05) line = line sprintf(" %s=%.2f", keys[i], d[keys[i]])
      print line
    }' "$work/calls_$1_$2_calls20.txt" "$work/calls_$1_$2_one.txt"
}

out=$work/calls_out
for t in calls20 one; do
  arc=$work/CALLS-$t.ZIP
  rm -f "$arc" "$work/CALLS-FLOOR.ZIP"
  count "create_ours_$t" "$bin/tkcall.exe" zip "-r|-p|$(winpath "$arc")|$(winpath "$work/$t")\\*.*"
  count "create_floor_$t" "$bin/members_floor.exe" create "$(winpath "$work/CALLS-FLOOR.ZIP")" "$(winpath "$work/$t")" 5 window
  rm -rf "$out" && mkdir -p "$out"
  count "extract_ours_$t" "$bin/tkcall.exe" unzip "-o|-d|$(winpath "$arc")|$(winpath "$out")\\"
  rm -rf "$out" && mkdir -p "$out"
  count "extract_floor_$t" "$bin/members_floor.exe" extract "$(winpath "$arc")" "$(winpath "$out")\\" window
  count "test_ours_$t" "$bin/tkcall.exe" unzip "-t|$(winpath "$arc")"
  count "test_floor_$t" "$bin/members_floor.exe" test "$(winpath "$arc")" window
done
for op in create extract test; do
  per_member "$op" ours
  per_member "$op" floor
done
