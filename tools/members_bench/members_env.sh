# members_env.sh -- sourced by members_bench.sh and members_calls.sh (which set $root): the
# folders and programs they use, this build's Wine setup, and the trees they cut from the corpus.
build=${TK_BUILD_DIR:-$root/build}
bin=${TK_BENCH_BIN:-$build/win32/bin}
work=$build/members_bench
corpus=${TK_CORPUS:-$root/../shared/corpus}
for f in tkcall.exe TK53NTI1.DLL TK53NTI2.DLL members_floor.exe; do
  [ -f "$bin/$f" ] || { echo "$(basename "$0" .sh): $bin/$f is missing; build the win32 tree first" >&2; exit 1; }
done

source "$root/scripts/wine-env.sh"
tk_wine_setup "$build" || exit 1
trap tk_wine_teardown EXIT
mkdir -p "$work"

winpath() { echo "Z:$1" | tr / '\\'; }

# A tree under $work, made once and kept for later runs.
make_tree() {  # folder [folders files]
  [ -f "$work/$1.done" ] && return 0
  rm -rf "${work:?}/$1"
  python3 "$root/tools/members_bench/make_tree.py" "$corpus" "$work/$1" "${@:2}" || exit 1
  touch "$work/$1.done"
}
