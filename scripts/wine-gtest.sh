#!/usr/bin/env bash
# wine-gtest.sh <wine> <program.exe> [args...] -- runs a GoogleTest program under Wine, as ctest
# starts every Win32 test program, and fails it unless gtest reached its end: its result file
# written (gtest writes it last, with every case) and its summary line in the output. A program
# that ends before, even with exit code 0, or whose output was cut, fails.
#   The result file and the output of a run that failed stay in ./gtest-results/.
set -u
wine=$1 program=$2
shift 2
name=$(basename "$program")
name=${name%.*}
results="$PWD/gtest-results"
xml="$results/$name.xml" log="$results/$name.log"
mkdir -p "$results" && : >"$log" || exit 1
rm -f "$xml"

# The output goes to a file, not a pipe: a Wine service the program starts would hold a pipe
# open after the program ended. tail streams the file while the program runs.
GTEST_OUTPUT="xml:Z:${xml//\//\\}" "$wine" "$program" "$@" >"$log" 2>&1 </dev/null &
pid=$!
tail -n +1 -s 0.2 --pid="$pid" -f "$log"
wait "$pid"
rc=$?

fail() {
  echo "wine-gtest: $name: $*" >&2
  [ "$rc" -ne 0 ] || rc=1
}
failed_cases() {
  awk '/<testcase /{match($0, / name="[^"]*"/); n = substr($0, RSTART + 7, RLENGTH - 8)
                    match($0, / classname="[^"]*"/); c = substr($0, RSTART + 12, RLENGTH - 13)}
       /<failure /{if (!seen[c "." n]++) print "  failed: " c "." n}' "$xml" >&2
}

if [ ! -s "$xml" ] || ! grep -q '</testsuites>' "$xml"; then
  fail "ended (exit code $rc) before gtest's end: no result file; the last case started is the last [ RUN ] above"
elif ! grep -aqE '\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran' "$log"; then
  fail "its output ends before gtest's summary (something in the program broke its standard output); gtest's results:"
  grep -o '<testsuites [^>]*>' "$xml" >&2
  failed_cases
else
  header=$(grep -o '<testsuites [^>]*>' "$xml")
  failures=$(sed -nE 's/.* failures="([0-9]+)".*/\1/p' <<<"$header")
  errors=$(sed -nE 's/.* errors="([0-9]+)".*/\1/p' <<<"$header")
  if [ "$rc" -eq 0 ] && [ "${failures:-1}${errors:-1}" != 00 ]; then
    fail "exit code 0 with failed cases: $header"
    failed_cases
  fi
fi
if [ "$rc" -eq 0 ]; then
  rm -f "$xml" "$log"
else
  echo "wine-gtest: $name: the output and gtest's results are in $log and $xml" >&2
fi
exit "$rc"
